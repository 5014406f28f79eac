// The main window's app actions: each stops a running program, compiles quietly and opens its
// builder dialog for the program (a stand-in dialog that closes itself), or shows why not;
// the WebAssembly and Windows actions open the real dialogs.
#include "ideharness.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

#include "appbuild/webassemblyappdialog.h"
#include "appbuild/windowsappdialog.h"

namespace {

// Records what it was opened for and closes as soon as it shows.
class OpenedDialog final : public AppDialogBase {
public:
    // The program path and code size seen at the last opening, and how many openings there were.
    QString openedFor;
    size_t codeSize = 0;
    int openings = 0;

protected:
    // The log widget is a member, so it lives exactly as long as the dialog.
    QTextEdit* logWidget() override { return &log; }
    bool loadOptions() override { return true; }
    void setDefaultOptions() override {}
    // Each call counts as one opening and reads the path and compiled code then; reject is queued
    // rather than called, so the dialog closes on the event loop's next turn, once it is showing.
    void optionsToWidgets() override {
        ++openings;
        openedFor = programPath;
        codeSize = vm->code.size();
        QTimer::singleShot(0, this, &QDialog::reject);
    }
    void setControlsEnabled(bool) override {}
    bool validateOptions() override { return true; }
    void widgetsToOptions() override {}
    void saveOptions() override {}
    void checkBuild(ILogger&) override {}
    QString projectFolder() override { return QString(); }
    void recordBuildOutput() override {}
    void clearBuildOutput() override {}
    void runBuild(ILogger&) override {}

private:
    QTextEdit log;
};

class AppActionsTest : public IdeFixture {
protected:
    // Raw pointers to the dialogs installed in SetUp; the main window's slots own them.
    OpenedDialog *android = nullptr, *webAssembly = nullptr, *windows = nullptr;

    void SetUp() override {
        IdeFixture::SetUp();
        android = install(access->androidAppDialog());
        webAssembly = install(access->webAssemblyAppDialog());
        windows = install(access->windowsAppDialog());
    }
    // Moving into the slot destroys whatever dialog it held before; the returned pointer stays
    // valid while the slot keeps this one.
    OpenedDialog* install(std::unique_ptr<AppDialogBase>& slot) {
        auto dialog = std::make_unique<OpenedDialog>();
        OpenedDialog* raw = dialog.get();
        slot = std::move(dialog);
        return raw;
    }
};

TEST_F(AppActionsTest, EachActionOpensItsDialogForTheCompiledProgram) {
    // Each action name paired with the fixture member that holds its dialog.
    const std::pair<const char*, OpenedDialog**> actions[] = {
        {"actionAndroidApp", &android}, {"actionWebAssemblyApp", &webAssembly}, {"actionWindowsApp", &windows}};
    setProgram("language vornic\nprintr \"ball\"\n");
    for (const auto& [name, dialog] : actions) {
        trigger(name);
        EXPECT_EQ((*dialog)->openings, 1) << name;
        // An unsaved program is opened as unnamed.vrnm in the current folder, with the path
        // cleaned of redundant separators.
        EXPECT_EQ((*dialog)->openedFor, QDir::cleanPath(QDir::currentPath()) + "/unnamed.vrnm") << name;
        // More than one code element shows the program was compiled before the dialog opened.
        EXPECT_GT((*dialog)->codeSize, 1u) << name;
    }

    // A saved program opens its dialog for its own file.
    writeFile("Ball.vrnm", "language vornic\nprintr \"saved\"\n");
    access->openFile(path("Ball.vrnm"));
    trigger("actionAndroidApp");
    EXPECT_EQ(android->openedFor, path("Ball.vrnm"));
    // No message box was shown.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppActionsTest, ARunningProgramStopsFirstAndAFaultyOneOpensNothing) {
    // do and loop make a program that runs until it is stopped.
    run("language vornic\ndo\nloop\n");
    ASSERT_EQ(access->runState(), running);
    trigger("actionWindowsApp");
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_EQ(windows->openings, 1);

    // A program that fails to compile, then one with no code: neither opens the dialog, and each
    // shows its own message, in that order.
    setProgram("language vornic\nprintr (\n");
    trigger("actionWebAssemblyApp");
    setProgram("");
    trigger("actionWebAssemblyApp");
    EXPECT_EQ(webAssembly->openings, 0);
    EXPECT_EQ(boxes, std::vector<std::string>(
                         {"Program does not compile.\nPlease fix the problem and try again.",
                          "Program does not produce any executable code.\nPlease fix the problem and try again."}));
}

// The main window's own builders: made once, without a parent, and opened by their actions.
class BuilderDialogsTest : public IdeFixture {};

TEST_F(BuilderDialogsTest, TheWebAssemblyActionOpensTheWebAssemblyBuilder) {
    auto* dialog = dynamic_cast<WebAssemblyAppDialog*>(access->webAssemblyAppDialog().get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), nullptr);

    setProgram("language vornic\nprintr \"ball\"\n");
    QString title;
    QTimer closer;
    // The timer's context is the dialog; each tick does nothing until the dialog is visible, then
    // reads its title field and closes it, so the test goes on however long the dialog takes to
    // show.
    QObject::connect(&closer, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible()) return;
        title = dialog->findChild<QLineEdit*>("titleEdit")->text();
        dialog->reject();
    });
    closer.start(10);
    trigger("actionWebAssemblyApp");
    // The title field starts as the unsaved program's name.
    EXPECT_EQ(title, "unnamed");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BuilderDialogsTest, TheWindowsActionOpensTheWindowsDialogMadeWithoutAParent) {
    AppDialogBase* dialog = access->windowsAppDialog().get();
    ASSERT_NE(dynamic_cast<WindowsAppDialog*>(dialog), nullptr);
    EXPECT_EQ(dialog->parent(), nullptr);
    setProgram("language vornic\nprintr \"ball\"\n");
    bool shown = false;
    // Queued before the action, so it runs on the event loop's next turn, once the action has
    // shown the dialog; it checks the dialog is up with its own title and closes it.
    QTimer::singleShot(0, dialog, [&] {
        shown = dialog->isVisible() && dialog->windowTitle() == "Create Windows Program";
        dialog->reject();
    });
    trigger("actionWindowsApp");
    EXPECT_TRUE(shown);
}

}  // namespace
