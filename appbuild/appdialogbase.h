// The base of every app builder dialog: opened for the program the IDE has just compiled, it
// loads or defaults the program's build options, shows, validates and saves them, checks what
// the build needs, forgets the last build's output and deletes the previous project folder
// only then, runs the build on a thread of its own and shows the build's log in coloured lines
// while the dialog stays responsive; only a build that succeeded records its output.
// Each dialog supplies the options, the widgets and the build through the operations below.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "appbuild/ilogger.h"
#include "appbuild/waitedfortool.h"

class BackgroundTask;
class QCloseEvent;
class QColor;
class QLineEdit;
class QTextEdit;
class VelBasicCompiler;
class VelVM;

class AppDialogBase : public QDialog, public ILogger {
    Q_OBJECT

public:
    explicit AppDialogBase(QWidget* parent = nullptr);
    // Waits for a build that still runs (openForProgram returns only once none does).
    ~AppDialogBase() override;

    // Modal, for a freshly compiled program (an unsaved one arrives as the current folder's
    // "unnamed.vrnm"); returns when the user has closed the dialog and no build runs.
    void openForProgram(const QString& programPath, VelVM* vm, VelBasicCompiler* compiler);
    // The create-app button of every dialog ends here.
    void build();
    // The IDE is asked to quit: the tools stop (stopTools), and a build that runs ends with
    // them and is waited for and finished as any failed build; the dialog stays.
    void endBuildForQuit();
    // The IDE is quitting: the build ends as above, and the dialog closes without asking.
    void endForQuit();

    // ---- ILogger: a paragraph in dark blue, dark yellow or dark red ----
    void info(const std::string& text) override;
    void warn(const std::string& text) override;
    void error(const std::string& text) override;

    // The program's folder + "/build_" + programBaseName() + "/".
    QString defaultBuildFolder() const;
    // The program file's name without its last extension.
    QString programBaseName() const;
    // Replaces the list by the files the program's string constants name: file keys relative
    // to the current folder (the program's), existing files only, each once, none outside
    // the folder (no key holding "..").
    void addReferencedAssets(QStringList& assets) const;

    // While a build runs the controls are off and the dialog does not close.
    bool isBuilding() const { return buildTask != nullptr; }

    // Close, Escape and the window's close: while a tool the dialog waits for runs, that tool is
    // ended (WaitedForTool::stop) and the dialog closes once it has.
    void reject() override;

protected:
    // ---- what each dialog supplies ----
    virtual QTextEdit* logWidget() = 0;
    // Reloads the tool paths from the settings store and fills empty ones by the tool search;
    // a dialog without tools keeps this empty one.
    virtual void loadToolPaths() {}
    // Reads the program's option file into the option record; false when there is none or
    // it cannot be read.
    virtual bool loadOptions() = 0;
    virtual void setDefaultOptions() = 0;
    // Tool paths and option record into the widgets.
    virtual void optionsToWidgets() = 0;
    // False while a build runs.
    virtual void setControlsEnabled(bool on) = 0;
    // On the first problem: a message, the tab that holds the field selected, the field
    // focused, and false.
    virtual bool validateOptions() = 0;
    virtual void widgetsToOptions() = 0;
    // The option file beside the program, with reportOptionFileSave; nothing for an unnamed
    // program.
    virtual void saveOptions() = 0;
    // Before the previous project folder goes, on the GUI thread: what the build needs (the
    // template, the files it copies, a place for the project folder), with the dialog as the
    // logger. The first problem logs its line and throws as the build would; the build then
    // does not start and the last one stays.
    virtual void checkBuild(ILogger& logger) = 0;
    // The folder a build creates, deleted before each build.
    virtual QString projectFolder() = 0;
    // Just before the previous project folder is removed: let go of what still uses it.
    virtual void releaseProjectFolder() {}
    // After a successful build: where the output is. Before a build removes anything, and
    // after a failed or aborted one: forget it.
    virtual void recordBuildOutput() = 0;
    virtual void clearBuildOutput() = 0;
    // The build, on the build thread: it writes every step to the logger (never to the
    // dialog or a message box), reads only what the GUI thread leaves alone during a build
    // (the option record and tool paths, the machine and the compiler), and fails by throwing
    // a std::exception whose text is the message.
    virtual void runBuild(ILogger& logger) = 0;

    // Refuses to close while a build runs.
    void closeEvent(QCloseEvent* event) override;

    // ---- for the dialogs ----
    // Only a program whose file name is exactly "unnamed.vrnm" is unnamed.
    bool isUnnamedProgram() const;
    // Beside the program, named after it: ".androidoptions" gives <folder>/<base>.androidoptions.
    QString optionFilePath(const QString& extension) const;
    // What runs the tools the dialog waits for (WaitedForTool::run, with the dialog as logger or
    // another): the window keeps painting, the controls are off meanwhile, and Close ends the tool.
    WaitedForTool& toolWait() { return waitedForTool; }
    // Every save of the option file is told here: a failed one (reason not empty) as an error
    // line in the log, "Could not save option file " + path + ": " + reason.
    void reportOptionFileSave(const QString& path, const QString& reason);
    // The output folder's "..." button: a folder chooser ("Select output folder") starting at
    // the field's text; a chosen folder replaces it, Cancel changes nothing.
    void chooseOutputFolder(QLineEdit* outputFolderEdit);

    QString programPath;
    VelVM* vm = nullptr;                     // not owned
    VelBasicCompiler* compiler = nullptr;    // not owned

protected Q_SLOTS:
    void buildTask_succeeded();
    void buildTask_failed(QString message);
    void buildTask_finished();

private:
    // The record of the last build's output cleared and saved; false (the build then does not
    // start) when the option file is there but could not be saved.
    bool forgetBuildOutput();
    // "Removing previous folder: " and the folder, only when there is one; when it cannot be
    // removed, the user's answer to "Build anyway?".
    bool removePreviousFolder(const QString& folder);
    void appendLogLine(const std::string& text, const QColor& colour);

    BackgroundTask* buildTask = nullptr;  // a child of the dialog while a build runs
    WaitedForTool waitedForTool;
    bool closeWhenToolEnds = false;  // Close came while a waited-for tool ran
    // The last save of the option file as reportOptionFileSave heard of it: why it failed ("").
    QString lastOptionFilePath, lastOptionFileSave;
};
