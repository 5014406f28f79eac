// Every builder dialog opens at once when a FIFO stands where it looks: named by one of the
// program's string constants (the referenced assets), listed as an asset, or (Android) given
// as the icon. Nothing is opened to learn that it exists; what is not a regular file is
// refused by name. A reader that wrongly opened the FIFO would wait for a writer: the FIFO's
// watchdog then ends the test program with a message.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "appbuild/androidappdialog.h"
#include "appbuild/assetlist.h"
#include "appbuild/webassemblyappdialog.h"
#include "appbuild/windowsappdialog.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/writefailures.h"

namespace {

QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

class DialogsBesideAFifo : public testing::Test {
protected:
    ScriptedDialogs dialogs;
    TemporaryAppFolder app;
    ProgramFolder program;
    CompiledProgram compiled;
    std::unique_ptr<HeldFifo> fifo;

    void SetUp() override {
        clearSettingsStore();
        for (const TemplateFiles& files : {TemporaryAppFolder::androidTemplate(), TemporaryAppFolder::webAssemblyTemplate(),
                                           TemporaryAppFolder::windowsTemplate()})
            app.writeTemplate(files);
        program.write("Ball.vrnm", "language vornic\n");
        program.write("gfx/ball.png", tinyPng());
        fifo = std::make_unique<HeldFifo>(program.path("gfx/fifo.png").toStdString(), 20);
        ASSERT_TRUE(fifo->ready());
        ASSERT_TRUE(compiled.compile("language vornic\nprintr \"gfx/fifo.png\"\nprintr \"gfx/ball.png\"\n"))
            << compiled.errorText();
    }
    void TearDown() override {
        EXPECT_TRUE(fifo->stillAFifo());
        EXPECT_EQ(fifo->received(), "");
        clearSettingsStore();
    }

    // Opens the dialog for Ball.vrnm and closes it from inside its loop: how long that took,
    // and the assets it listed.
    qint64 openAndClose(AppDialogBase& dialog, QStringList& assets) {
        QTimer::singleShot(0, &dialog, [&] {
            assets = items(dialog.findChild<QListWidget*>(
                dialog.findChild<QListWidget*>("assetList") ? "assetList" : "assetList_2"));
            dialog.reject();
        });
        QElapsedTimer clock;
        clock.start();
        dialog.openForProgram(program.path("Ball.vrnm"), compiled.vm.get(), compiled.compiler.get());
        return clock.elapsed();
    }
};

struct DialogKind {
    const char* name;
    const char* optionFile;
    std::function<std::unique_ptr<AppDialogBase>()> make;
    // The option file's text listing the FIFO as the one asset (and, for Android, as the icon).
    std::function<QByteArray(const QString& program, const QString& fifo)> listing;
};

const DialogKind kinds[] = {
    {"Android", "Ball.androidoptions", [] { return std::make_unique<AndroidAppDialog>(); },
     [](const QString& program, const QString& fifo) {
         return ("6\n" + program + "/build_Ball/\nBall\ncom.a.ball\n1\ntrue\n1.0\n" + fifo + "\ndebug\n\nball\n\n0\n1\n" +
                 "gfx/fifo.png\n")
             .toUtf8();
     }},
    {"WebAssembly", "Ball.webassemblyoptions", [] { return std::make_unique<WebAssemblyAppDialog>(); },
     [](const QString& program, const QString&) {
         return ("1\n" + program + "/build_Ball/\nBall\nBall\n2\n0\ntrue\nfalse\nfalse\n\n1\ngfx/fifo.png\n").toUtf8();
     }},
    {"Windows", "Ball.windowsoptions", [] { return std::make_unique<WindowsAppDialog>(); },
     [](const QString& program, const QString&) {
         return ("1\n" + program + "/build_Ball/\nBall\nBall\n3\nfalse\n0\nfalse\nfalse\ntrue\nfalse\ntrue\n1\n0\ntrue\n\n" +
                 "1\ngfx/fifo.png\n")
             .toUtf8();
     }},
};

TEST_F(DialogsBesideAFifo, EachDialogOpensAtOnceWithAFifoAsIconAssetAndReferencedConstant) {
    for (const DialogKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<AppDialogBase> dialog = kind.make();
        QStringList assets;
        // No option file: the program's constants give the assets, and the FIFO is no file.
        QFile::remove(program.path(kind.optionFile));
        EXPECT_LT(openAndClose(*dialog, assets), 2000);
        EXPECT_EQ(assets, QStringList{"gfx/ball.png"});
        // The option file lists the FIFO (and gives it as the icon).
        program.write(kind.optionFile, kind.listing(program.path(), program.path("gfx/fifo.png")));
        EXPECT_LT(openAndClose(*dialog, assets), 2000);
        EXPECT_EQ(assets, QStringList{"gfx/fifo.png"});
        if (std::string(kind.name) == "Android") {
            const QString log = dialog->findChild<QTextEdit*>("logTextEdit")->toPlainText();
            EXPECT_EQ(log, "Icon file is not a regular file: " + program.path("gfx/fifo.png"));
        }
    }
}

// The tool search the Android and WebAssembly dialogs run as they open finds FIFOs where the
// tools' variables point: neither is a tool, and neither is opened.
TEST_F(DialogsBesideAFifo, TheToolSearchAtOpeningPassesOverFifos) {
    program.makeFolder("sdk/tools");
    HeldFifo emsdk(program.path("sdk/emsdk").toStdString(), 20), android(program.path("sdk/tools/android").toStdString(), 20);
    ASSERT_TRUE(emsdk.ready() && android.ready());
    ScopedEnvironment environment;
    environment.set("EMSDK", program.path("sdk"));
    environment.set("android_sdk", program.path("sdk"));
    for (const DialogKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<AppDialogBase> dialog = kind.make();
        QStringList assets;
        EXPECT_LT(openAndClose(*dialog, assets), 2000);
    }
    EXPECT_EQ(storedSetting("android.AndroidPath"), "");
    EXPECT_EQ(emsdk.received() + android.received(), "");
}

// Chosen with Add, a FIFO is refused by name; files beside it are taken.
TEST_F(DialogsBesideAFifo, AddRefusesWhatIsNotARegularFileByName) {
    QListWidget list;
    dialogs.answers = {program.path("gfx/fifo.png") + "\n" + program.path("gfx/ball.png")};
    addChosenAssets(nullptr, &list);
    EXPECT_EQ(items(&list), QStringList{"gfx/ball.png"});
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Not a regular file, so it cannot be an asset:\n" +
                                                         program.path("gfx/fifo.png").toStdString()});
}

}  // namespace
