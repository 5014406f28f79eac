// A main window built as the entry builds it, driven the way a user drives it: actions
// triggered, the event loop run until the IDE reaches a state, dialogs answered by the test,
// and the output window's keys, typing and close requests delivered through GLFW.
#pragma once

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appbuild/appdialogbase.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "host/filepathresolver.h"
#include "host/opengltextgrid.h"
#include "ide/mobilesourcefileform.h"
#include "ide/vornicmobileeditor.h"
#include "ide/vornictextedit.h"

class RunControllerTestAccess {
public:
    explicit RunControllerTestAccess(VornicMobileEditor& editor) : e(editor) {}

    VelVM& vm() { return e.vm; }
    Debugger& debugger() { return e.debugger; }
    GlfwWindowDisplay& display() { return *e.display; }
    OpenGLTextGrid& textGrid() { return *e.textGrid; }
    FilePathResolver& resolver() { return *e.pathResolver; }
    AppSettings& settings() { return e.settings; }
    VelBasicCompiler& compiler() { return e.basicCompiler; }
    std::vector<MobileSourceFileForm*>& forms() { return e.forms; }
    QTimer& idleTimer() { return e.idleTimer; }
    int runState() const { return e.runState; }
    bool runOnly() const { return e.runOnly; }
    bool openFileFromCommandLine(const QString& path) { return e.openFileFromCommandLine(path); }
    bool compileProgram() { return e.compileProgram(true); }
    void openFile(const QString& path) { e.openFile(path); }
    void openOrSelectFile(const QString& path) { e.openOrSelectFile(path); }
    void addSourceTab(const QString& name, const QString& text) { e.addSourceTab(name, text); }
    std::unique_ptr<AppDialogBase>& androidAppDialog() { return e.androidAppDialog; }
    std::unique_ptr<AppDialogBase>& webAssemblyAppDialog() { return e.webAssemblyAppDialog; }
    std::unique_ptr<AppDialogBase>& windowsAppDialog() { return e.windowsAppDialog; }

private:
    VornicMobileEditor& e;
};

class IdeFixture : public testing::Test {
protected:
    static constexpr int stopped = 0, paused = 1, running = 2;

    QTemporaryDir folder;
    std::unique_ptr<VornicMobileEditor> editor;
    std::unique_ptr<RunControllerTestAccess> access;
    std::vector<std::string> boxes;          // plain message boxes
    std::vector<IdeDialogRequest> dialogs;   // questions, error boxes and file dialogs
    std::deque<QString> answers;             // given to dialogs in turn; "Cancel" or "" after

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-xvfb.sh";
        ASSERT_TRUE(folder.isValid());
        setMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
        setIdeDialogHook([this](const IdeDialogRequest& request) {
            dialogs.push_back(request);
            if (!answers.empty()) {
                QString answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return request.kind == IdeDialogKind::Question ? QString("Cancel") : QString();
        });
        editor = std::make_unique<VornicMobileEditor>();
        access = std::make_unique<RunControllerTestAccess>(*editor);
        // The output windows of tests run side by side on one X server do not take each
        // other's focus (GLFW is set up by now).
        glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    }

    void TearDown() override {
        access.reset();
        editor.reset();
        setIdeDialogHook(nullptr);
        setMessageBoxHook(nullptr);
        // A test that made the IDE quit (a run from the command line ended) leaves Qt turning
        // away every later event loop, the dialogs' too; one application loop clears that, so
        // the tests that follow in the same process run as they would alone.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    QString path(const QString& name) const { return folder.path() + "/" + name; }

    void writeFile(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }

    QByteArray readFile(const QString& name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QAction* action(const char* name) {
        QAction* found = editor->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void trigger(const char* name) {
        QAction* a = action(name);
        ASSERT_TRUE(a->isEnabled()) << name << " is disabled";
        a->trigger();
    }

    QString status() const { return editor->statusBar()->currentMessage(); }
    MobileSourceFileForm* form(size_t i) { return access->forms().at(i); }
    QTabWidget* tabs() { return editor->findChild<QTabWidget*>("sourceTabs"); }

    void setProgram(const QString& text) { form(0)->editor()->setPlainText(text); }

    // Runs the event loop (timers, slices, GLFW's events) until done() or the time is up.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    bool waitForStatus(const QString& text, int timeoutMs = 10000) {
        return waitFor([&] { return status() == text; }, timeoutMs);
    }

    // Run pressed; the program's own start.
    void run(const QString& program) {
        setProgram(program);
        trigger("actionRun");
    }

    // The text screen's row as characters, trailing spaces removed.
    std::string row(int y) {
        OpenGLTextGrid& grid = access->textGrid();
        auto begin = grid.chars.begin() + ptrdiff_t(y) * grid.columns;
        std::string text(begin, begin + grid.columns);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    GLFWwindow* outputWindow() { return access->display().window; }

    // As a person's typing and keys arrive at the output window.
    void pressKey(int glfwKey) {
        sendKey(glfwKey, GLFW_PRESS);
        sendKey(glfwKey, GLFW_RELEASE);
    }

    // Pressed and not let go.
    void holdKey(int glfwKey) { sendKey(glfwKey, GLFW_PRESS); }

    void sendKey(int glfwKey, int action) {
        GLFWkeyfun callback = installedCallback(glfwSetKeyCallback);
        ASSERT_NE(callback, nullptr);
        callback(outputWindow(), glfwKey, 0, action, 0);
    }

    void type(const std::string& text) {
        GLFWcharfun callback = installedCallback(glfwSetCharCallback);
        ASSERT_NE(callback, nullptr);
        for (unsigned char c : text) callback(outputWindow(), c);
    }

    // What the window system asks when the window's pixels were lost (exposed, resized).
    void askWindowToRedraw() {
        GLFWwindowrefreshfun callback = installedCallback(glfwSetWindowRefreshCallback);
        ASSERT_NE(callback, nullptr);
        callback(outputWindow());
    }

    // The callback installed on the output window, through GLFW's setter (it has no getter);
    // none without a window.
    template <typename Callback>
    Callback installedCallback(Callback (*set)(GLFWwindow*, Callback)) {
        GLFWwindow* window = outputWindow();
        if (!window) return nullptr;
        Callback callback = set(window, nullptr);
        set(window, callback);
        return callback;
    }

    // What the window manager does when the user clicks the close button.
    void askWindowToClose() {
        ASSERT_NE(outputWindow(), nullptr);
        glfwSetWindowShouldClose(outputWindow(), GLFW_TRUE);
    }
};
