// The IDE's main window and the composition root of the system: it owns the machine, the
// compiler's front end, the libraries, the output window and its GL objects, the tabs and the
// timers, builds them in a fixed order and tears them down in the reverse of their use.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "compiler/comppreprocessor.h"
#include "compiler/sourcetext.h"
#include "compiler/velbasiccompiler.h"
#include "host/glfweventpump.h"
#include "host/glfwkeyboard.h"
#include "host/glfwwindowdisplay.h"
#include "host/presentedframecopy.h"
#include "ide/appsettings.h"
#include "ide/iappsettings.h"
#include "ide/isourcefileformhost.h"
#include "ide/isourcefilehost.h"
#include "ide/runwatchdog.h"
#include "platform/linuxinplacewrite.h"
#include "vm/debugger.h"
#include "vm/ivmlongrunningfndonenotified.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

class AboutDialog;
class AppDialogBase;
class Basic2DShader;
class FilePathResolver;
class FileSystem;
class FindDialog;
class Graphics2DManager;
class MobileOptionsDialog;
class MobileSourceFileForm;
class OpenGLSpriteEngine;
class OpenGLTextGrid;
class QCloseEvent;
class QCompleter;
class QListWidgetItem;
class Ui_VornicMobileEditor;
class VrncTextureStore;

class VornicMobileEditor : public QMainWindow,
                           public ISourceFileFormHost,
                           public ISourceFileHost,
                           public IVMLongRunningFnDoneNotified,
                           public IAppSettings {
    Q_OBJECT
    friend class VornicMobileEditorTestAccess;
    friend class DebugViewsTestAccess;
    friend class RunControllerTestAccess;

public:
    // Machine sizes: data words, and the value stack.
    static constexpr int32_t maxDataSize = 100000000;
    static constexpr int32_t stackSize = 250000;
    static constexpr int pollIntervalMs = 200;
    // The text screen: rows and columns of cells, and the glyph sheet's cells.
    static constexpr int textRows = 48, textColumns = 64;
    static constexpr int glyphSheetRows = 16, glyphSheetColumns = 16;

    // Throws std::runtime_error when the system cannot start ("Failed to load charset.png",
    // "glfwInit() failed", "Error initialising plugin libraries: ...").
    explicit VornicMobileEditor(QWidget* parent = nullptr);
    ~VornicMobileEditor() override;

    // The entry's commands 1 and 2. Opening answers whether the file was read and may run (a
    // failure shows its error box and leaves an unnamed tab; a file whose kept text the user
    // chose to see beside it does not run unseen).
    bool openFileFromCommandLine(const QString& path);
    void compileAndRunFromCommandLine();

    // ---- ISourceFileFormHost ----
    void onFormChanged() override;
    VelBasicCompiler& compiler() override { return basicCompiler; }
    void onFormSaved(bool isMainProgram) override;
    void openOrSelectFile(QString path) override;
    bool isBreakpoint(QString file, int line) override;
    std::vector<int> breakpointLines(QString file) override;
    void toggleBreakpoint(QString file, int line) override;
    bool isCurrentExecutionLine(QString file, int line) override;
    QString evaluateMouseHint(QString expression, bool canCallFunctions) override;
    bool isRunning() override;
    void beforeSaveText(QTextStream& stream) override;
    QCompleter* completer() override;
    QString functionSignatureHtml(QString name, int parameterIndex) override;
    bool isAutocompleteEnabled() override;
    bool isFunctionSignatureEnabled() override;

    // ---- ISourceFileHost ----
    int fileCount() override;
    QString fileName(int index) override;
    QString fileText(int index) override;

    // ---- IVMLongRunningFnDoneNotified ----
    void longRunningFnDone(bool dropped) override;

    // ---- IAppSettings ----
    bool isSandboxMode() const override;
    int defaultSyntax() const override;

    // Tab titles, editors and actions after any change of the program or its run state.
    void updateUi();

    // The session ends or the IDE is told to end (SIGTERM, SIGHUP). What the IDE started is no
    // user data and ends at once: the tools, the builds that run them (as failed builds) and
    // the web server. Then the window closes as its close button closes it, asking first about
    // unsaved changes; once closed, every dialog closes too. Answers whether the window closed
    // (the caller then quits); after a Cancel the IDE goes on, and tools may run again. While
    // a close already asks its question, that question decides.
    bool closeForQuitSignal();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;  // status tips

private Q_SLOTS:
    void IdleTimerTimeout();
    void PollTimerTimeout();
    void on_sourceTabs_currentChanged(int index);
    void on_sourceTabs_tabCloseRequested(int index);

    // Files and editing (vornicmobileeditortabs.cpp).
    void on_actionNew_Program_triggered();
    void on_actionOpen_Program_triggered();
    void on_actionSave_triggered();
    void on_actionSave_As_triggered();
    void on_actionSave_All_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionFind_triggered();
    void on_actionFind_next_triggered();
    void on_actionReplace_triggered();
    void on_actionAbout_triggered();
    void on_actionBASIC_runtime_settings_triggered();
    void on_actionGetting_started_triggered();
    void on_actionProgrammer_s_guide_triggered();
    void on_actionLanguage_guide_triggered();
    void on_actionOpenGL_guide_triggered();
    void on_actionSymbolic_debugger_triggered();
    void on_actionSprite_library_guide_triggered();
    void on_actionMobile_device_commands_triggered();
    void on_actionAndroid_App_triggered();
    void on_actionWebAssembly_Web_App_triggered();
    void on_actionWindows_Application_triggered();

    // Running and debugging (vornicmobileeditorrun.cpp).
    void on_actionRun_triggered();
    void on_actionPause_triggered();
    void on_actionStep_Into_triggered();
    void on_actionStep_Over_triggered();
    void on_actionStep_Out_Of_triggered();
    void on_actionRecreate_OpenGL_window_triggered();
    void on_action_Compile_for_Mobile_triggered();
    void on_actionAndroidApp_triggered();
    void on_actionWebAssemblyApp_triggered();
    void on_actionWindowsApp_triggered();

    // Watches, the call stack and breakpoints (vornicmobileeditordebug.cpp).
    void on_actionDebug_Mode_toggled(bool on);
    void on_actionCreate_Edit_watch_triggered();
    void on_watchList_itemDoubleClicked(QListWidgetItem* item);
    void on_actionDelete_watch_triggered();
    void on_actionAdd_watch_at_cursor_triggered();
    void on_actionShow_Gosub_Function_call_triggered();
    void on_stackList_itemDoubleClicked(QListWidgetItem* item);
    void on_actionToggle_Breakpoint_triggered();

private:
    enum RunState { Stopped = 0, Paused = 1, Running = 2 };

    // ---- program tabs and files (vornicmobileeditortabs.cpp) ----
    // diskPath: the file the text was read from, when its name differs from fileName; stamp:
    // that file as it was read.
    void addSourceTab(const QString& fileName, const QString& text,
                      const QString& diskPath = QString(),
                      const platform::FileStamp& stamp = platform::FileStamp());
    void newProgram();
    void openProgramDialog();
    // True when the user chose to see the kept text of an unfinished save beside the file.
    bool openFile(const QString& path);
    // A file read for a tab by the compiler's rule (readSourceFile in compiler/sourcetext.h),
    // or why it was not.
    struct TabText {
        SourceFileRead::Status status = SourceFileRead::Refused;
        QString text;
        QString readFrom;  // the file's real path
        QString reason;
        platform::FileStamp stamp;
    };
    // The file is found case-insensitively when its exact name is missing.
    TabText readSourceFile(const QString& path, bool skipPluginLines);
    // The tab of the file, read first when no tab has it; false, after a box saying why, when
    // the file exists but cannot be read.
    bool showFileTab(const QString& path);
    // Leading "#plugin " lines dropped (and reported once).
    QString skipPluginDirectives(const QString& text);
    // The box at opening a file of which an unfinished save left a whole backup, asked before
    // the file's tab exists; it changes no file. The backups it named, and whether the user
    // chose to see their text in tabs of their own.
    struct KeptBackupAnswer {
        std::vector<platform::KeptBackup> backups;
        bool openKeptText = false;
    };
    KeptBackupAnswer askAboutKeptBackups(const QString& diskPath);
    void addKeptTextTabs(const std::vector<platform::KeptBackup>& backups);
    // After a tab's text was saved whole to path: the backups its box named go, but for one
    // another tab still shows.
    void removeKeptBackups(MobileSourceFileForm* form, const QString& path);
    bool maybeSave();
    bool saveAll();
    // The current folder, the sandbox root and the Open dialog's folder: path's folder.
    void setCurrentFolder(const QString& path);
    void openHelpPage(const QString& name);
    MobileSourceFileForm* currentForm() const;
    void removeAllTabs();

    // ---- the run controller (vornicmobileeditorrun.cpp) ----
    bool compileProgram(bool quiet);
    bool compileForBuild();
    // An app action: the program stopped and compiled quietly, then the dialog opened for it
    // (the first tab's file, or the current folder's "unnamed.vrnm"). Without a dialog the
    // program is only checked.
    void openAppDialog(AppDialogBase* dialog);
    void startProgram();
    void stopProgram();
    void pauseProgram();
    void resumeProgram();
    // A pause from the program's side (Pause key, breakpoint, step target): a run from the
    // command line shows the IDE then.
    void pauseAndShow();
    void runTimeSlice();
    void endOfProgram();
    void writeProgramVmBesideSource();
    void writeProgramVm(const QString& path);  // throws the writer's std::runtime_error
    void showSourcePosition(int mainLine, int column);
    void showCurrentVmPosition();
    // What the output window shows again when exposed after the run (before the libraries
    // are told that it ended).
    void keepLastFrame();
    // A compile or run message in the status bar, until the next replaces it.
    void showStatus(const QString& text);
    bool outputWindowAsksToClose() const;
    // Not from inside GLFW's callbacks: then once the poll is over.
    void destroyOutputWindow();
    void quitIfRunOnly();
    // ---- watches, hints, the call stack and breakpoints (vornicmobileeditordebug.cpp) ----
    // Compiled after the program in the paused function's scope and run on the machine;
    // the caller saves and restores the machine's state.
    std::string evaluateExpression(const std::string& expression, bool canCallFunctions);
    std::string valueToTextGuarded(const vmValType& type);
    void refreshDebugPanes();
    void editWatch(QListWidgetItem* item);
    void showStackFramePosition(QListWidgetItem* item);
    void toggleBreakpoint(const std::string& key, int32_t line);
    const std::string& breakpointFileKey(const QString& file);

    void registerFunctionLibraries();
    template <typename Library, typename... Args>
    void addLibrary(Args&&... args);
    QStringList buildCompleterWords() const;

    // The output window's hooks.
    void outputWindowCreated();
    void outputWindowClosing();
    void outputWindowFocusChanged(bool focused);
    void outputWindowRefreshNeeded();

    // Declared first so the library objects outlive the manager's unloading of them, also
    // when construction fails half-way.
    std::vector<std::shared_ptr<void>> libraryObjects;

    std::unique_ptr<Ui_VornicMobileEditor> ui;
    QIcon runIcon, stopIcon, pauseIcon, continueIcon;
    PluginManager pluginManager;
    compPreprocessor preprocessor;
    Debugger debugger;  // the breakpoint list, over the preprocessor's line map
    VelVM vm;
    RunWatchdog watchdog{vm};  // ends ticks and evaluations at their time budget
    VelBasicCompiler basicCompiler;

    // The run controller's state.
    bool compiledOk = false;
    // The compiled code was started: only then does the machine's ip name a line that ran.
    bool compiledCodeStarted = false;
    int runState = Stopped;
    bool resumePending = false;
    QString statusText;  // the message showStatus put up last
    std::vector<MobileSourceFileForm*> forms;  // in tab order; the tab widget owns them
    QStringList watches;
    // The last file key isBreakpoint worked out, with the file and current folder it is for.
    QString breakpointKeyFile;
    std::string breakpointKeyFolder, breakpointKey;
    bool breakpointKeyValid = false;

    AppSettings settings;
    bool askingToClose = false;  // a close is asking about unsaved changes
    bool closedForQuit = false;  // a quit signal closed the window: an open under way goes no further
    bool runOnly = false;
    bool recreatingWindow = false;  // the closing hook keeps texture files for reloading

    // Built after the settings are loaded: a failing GLFW start must not write defaults
    // over the user's settings.
    std::unique_ptr<GlfwWindowDisplay> display;
    std::unique_ptr<GlfwKeyboard> keyboard;
    std::unique_ptr<GlfwEventPump> eventPump;  // GLFW's events reach no Qt loop on their own

    std::shared_ptr<Basic2DShader> shader;
    std::shared_ptr<OpenGLTextGrid> textGrid;
    std::shared_ptr<OpenGLSpriteEngine> spriteEngine;
    std::shared_ptr<Graphics2DManager> graphics2D;
    unsigned int vertexArray = 0;  // 0 while no output window is open
    // What the window shows again once its program no longer draws.
    PresentedFrameCopy presentedFrame;
    std::shared_ptr<FilePathResolver> pathResolver;
    std::shared_ptr<FileSystem> fileSystem;
    std::shared_ptr<VrncTextureStore> textureStore;

    QTimer idleTimer;
    QTimer pollTimer;

    // The dialogs live as long as the window (its children), so they keep their values.
    MobileOptionsDialog* optionsDialog = nullptr;
    AboutDialog* aboutDialog = nullptr;
    FindDialog* findDialog = nullptr;
    // The app builder dialogs, each created once without a parent; declared after the machine
    // and the compiler that a build reads.
    std::unique_ptr<AppDialogBase> androidAppDialog;
    std::unique_ptr<AppDialogBase> webAssemblyAppDialog;
    std::unique_ptr<AppDialogBase> windowsAppDialog;

    QStringList completerWords;
    QCompleter* wordCompleter = nullptr;  // the main window is its parent
};

template <typename Library, typename... Args>
void VornicMobileEditor::addLibrary(Args&&... args) {
    auto library = std::make_shared<Library>(std::forward<Args>(args)...);
    libraryObjects.push_back(library);
    if (!pluginManager.addLibrary(library.get()))
        throw std::runtime_error("Error initialising plugin libraries: " + pluginManager.errorText);
}
