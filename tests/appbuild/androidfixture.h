// What the Android builder's tests share: the player template in a temporary application
// folder, the program Ball.vrnm with two assets in its folder, stand-in SDK tools on PATH, the
// compiled program, and the dialog opened for it with an action run inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "appbuild/androidappdialog.h"
#include "appbuild/runprocess.h"
#include "tests/appbuild/kit/appbuildkit.h"

// The stand-ins record every call. The project tool needs the copied manifest; Ant writes the
// package and, when the project has an "ant.properties", keeps its text and mode in the tools'
// folder (the test's own record, outside every folder the system writes); adb needs the
// package in its folder to install it.
struct AndroidStandIns {
    StandInTools tools;
    QString android, ant, adb;

    explicit AndroidStandIns(int antExit = 0, int uninstallExit = 0) {
        StandInBehaviour project;
        project.script = "[ -f AndroidManifest.xml ] || exit 9";
        android = tools.add("android", project, "sdk/tools");
        setAnt(antExit);
        setAdb(uninstallExit);
    }
    void setAnt(int exitCode, const QByteArray& standardError = QByteArray()) {
        StandInBehaviour build;
        build.exitCode = exitCode;
        build.standardError = standardError;
        build.standardOutput = "BUILD DONE\n";
        build.script = "if [ -f ant.properties ]; then cp ant.properties " + shellQuoted(tools.path("ant-saw.properties")) +
                       "; stat -c %a ant.properties >" + shellQuoted(tools.path("ant-saw.mode")) + "; fi\n" +
                       "mkdir -p bin && printf 'package %s' \"$1\" >\"bin/androidapp-$1.apk\"";
        ant = tools.add("ant", build, "ant/bin");
    }
    void setAdb(int uninstallExit, int installExit = 0) {
        StandInBehaviour bridge;
        bridge.script = "case \"$1\" in\n  uninstall) exit " + QString::number(uninstallExit) +
                        ";;\n  install) [ -f \"$3\" ] || exit 8; exit " + QString::number(installExit) + ";;\nesac";
        adb = tools.add("adb", bridge, "sdk/platform-tools");
    }
    QByteArray antSaw() const { return tools.read("ant-saw.properties"); }
};

class AndroidFixture : public testing::Test {
protected:
    static constexpr const char* source = "language vornic\nprintr \"gfx/ball.png\"\nprintr \"snd/hit.wav\"\n";

    ScriptedDialogs dialogs;
    TemporaryAppFolder app;
    ProgramFolder program;
    AndroidStandIns standIns;
    ScopedEnvironment environment;
    CompiledProgram compiled;
    std::unique_ptr<AndroidAppDialog> dialog;

    void SetUp() override {
        clearSettingsStore();
        app.writeTemplate(TemporaryAppFolder::androidTemplate());
        // The stand-ins only through their variables: the tool environment's PATH holds the
        // shell's own commands alone, and no key tool is found.
        environment.set("android_sdk", standIns.tools.path("sdk"));
        environment.set("ant_home", standIns.tools.path("ant"));
        program.write("Ball.vrnm", source);
        program.write("gfx/ball.png", tinyPng());
        program.write("snd/hit.wav", "RIFF hit");
        ASSERT_TRUE(compiled.compile(source)) << compiled.errorText();
        setRunProcessTimeoutLimit(20000);
        dialog = std::make_unique<AndroidAppDialog>();
    }
    void TearDown() override { setRunProcessTimeoutLimit(0); }

    QString programPath() const { return program.path("Ball.vrnm"); }
    QString projectFolder() const { return program.path("build_Ball/vornicmobile_android_project/"); }

    // Opens the dialog for the program; action runs inside its modal loop, then it closes.
    void openAnd(const std::function<void()>& action, const QString& path = QString()) {
        QTimer::singleShot(0, dialog.get(), [&] {
            action();
            dialog->reject();
        });
        dialog->openForProgram(path.isEmpty() ? programPath() : path, compiled.vm.get(), compiled.compiler.get());
    }

    template <class Widget>
    Widget* find(const char* name) const {
        Widget* widget = dialog->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QTabWidget* tabs() const { return find<QTabWidget>("tabs"); }
    QTextEdit* log() const { return find<QTextEdit>("logTextEdit"); }
    QString currentTab() const { return tabs()->currentWidget()->objectName(); }
    QString focused() const { return dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(); }

    // Clicks "Create Android App" and waits for the build's end.
    void buildAndWait() {
        button("createAppButton")->click();
        ASSERT_TRUE(waitUntil([&] {
            QString text = shownText(log());
            return text.contains("Build succeeded") || text.contains("Build failed") || !dialogs.messages.empty();
        }, 60000));
        ASSERT_TRUE(waitUntil([&] { return button("createAppButton")->isEnabled(); }));
    }
    void chooseRelease(const QString& keyStore, const QString& password) {
        find<QRadioButton>("releaseBuildRadio")->click();
        edit("keyFilenameEdit")->setText(keyStore);
        edit("keyFilePasswordEdit")->setText(password);
    }
};

inline QStringList listItems(const QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
    return out;
}

// Every file below folder whose bytes hold text (as UTF-8 or Latin-1).
inline QStringList filesHolding(const QString& folder, const QString& text) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = file.readAll();
        if (bytes.contains(text.toUtf8()) || bytes.contains(text.toLatin1())) found << path;
    }
    return found;
}
