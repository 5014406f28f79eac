// The vornicmobile executable ended from outside (SIGTERM, SIGHUP or SIGINT, as a kill, a
// session's end or Ctrl+C in its terminal sends, and SIGKILL) while its WebAssembly dialog serves a page or builds one, or while a box
// of its start-up is shown, driven on an X server of the test's own with real key presses: the
// server and the build's tools, their children and grandchildren too, end with the IDE or at
// once, the browser the page was opened in stays, unsaved tabs are asked about as a close asks,
// and a signal during the start-up ends the IDE there.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ideenvironment.h"
#include "killedsave.h"
#include "platform/linuxfilewrite.h"
#include "privatexserver.h"
#include "tests/appbuild/kit/standinbrowser.h"

// After Qt's headers: Xlib defines macros (Bool, None) that Qt's would trip over.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Key presses on one X server, to the windows of one process found by their titles.
class Keyboard {
public:
    explicit Keyboard(const std::string& display) : connection(XOpenDisplay(display.c_str())) {}
    ~Keyboard() {
        if (connection) XCloseDisplay(connection);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool connected() const { return connection != nullptr; }

    // The viewable window of that process with that title; 0 when there is none.
    unsigned long windowOf(qint64 pid, const std::string& title) {
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        unsigned long found = find(DefaultRootWindow(connection), pid, title);
        XSync(connection, False);
        XSetErrorHandler(previous);
        return found;
    }
    void focus(unsigned long window) {
        XSetInputFocus(connection, window, RevertToParent, CurrentTime);
        XSync(connection, False);
        QThread::msleep(200);
    }
    // Each key pressed and let go in turn, holding the modifier (0: none).
    void press(const std::vector<KeySym>& keys, KeySym modifier = 0) {
        for (KeySym key : keys) {
            if (modifier) send(modifier, true);
            send(key, true);
            send(key, false);
            if (modifier) send(modifier, false);
            // Menus and focus changes take a moment to follow.
            QThread::msleep(250);
        }
    }

private:
    void send(KeySym key, bool down) {
        XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, key), down ? True : False, CurrentTime);
        XSync(connection, False);
    }
    long windowPid(Window window) {
        Atom pidAtom = XInternAtom(connection, "_NET_WM_PID", True);
        if (pidAtom == 0) return -1;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(connection, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    // Qt names its windows in _NET_WM_NAME (UTF-8).
    std::string windowTitle(Window window) {
        Atom nameAtom = XInternAtom(connection, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(connection, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(connection, window, nameAtom, 0, 256, False, utf8, &type, &format, &count, &after,
                               &data) == Success &&
            data)
            title.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return title;
    }
    unsigned long find(Window parent, qint64 pid, const std::string& title) {
        Window root, parentOut;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(connection, parent, &root, &parentOut, &children, &count)) return 0;
        unsigned long found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(connection, children[i], &attributes) && attributes.map_state == IsViewable &&
                windowPid(children[i]) == pid && windowTitle(children[i]) == title)
                found = children[i];
            if (!found) found = find(children[i], pid, title);
        }
        if (children) XFree(children);
        return found;
    }

    Display* connection;
};

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

bool alive(long pid) {
    if (pid <= 0 || kill(pid_t(pid), 0) != 0) return false;
    const QByteArray stat = fileText(QString("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) != "Z";
}

std::vector<long> pidsIn(const QString& path) {
    std::vector<long> pids;
    for (const QByteArray& word : fileText(path).simplified().split(' '))
        if (long pid = word.toLong()) pids.push_back(pid);
    return pids;
}

bool portFree(int port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, quint16(port));
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

const char* const dialogTitle = "Create WebAssembly App";

// The IDE started with the quit signals at their default, as an interactive shell starts a
// program: a test run from a script's background job (SIGINT ignored) or under nohup (SIGHUP
// ignored) would hand its own on, and the IDE keeps a signal it finds ignored.
class IdeProcess : public QProcess {
protected:
    void setupChildProcess() override {
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, SIG_DFL);
    }
};

class EndedFromOutsideTest : public testing::Test {
protected:
    PrivateXServer server;
    QTemporaryDir home, work, sdk, app, desktopFolder;
    std::unique_ptr<StandInBrowser> desktop;
    std::unique_ptr<Keyboard> keys;
    IdeProcess ide;
    QProcessEnvironment extraEnvironment;  // for the next startIde
    int port = 0;
    const QByteArray programText = "language vornic\nprintr 1\n";

    void SetUp() override {
        if (!server.installed()) GTEST_SKIP() << server.failure();
        ASSERT_TRUE(server.started()) << server.failure();
        desktop = std::make_unique<StandInBrowser>(desktopFolder.path());
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();

        // The SDK: a server that listens as the SDK's does, and a compiler that runs until
        // it is ended, with a child of its own and a child that has one, as the SDK's has.
        writeFile(sdk.path() + "/emrun",
                  ("#!/bin/sh\n" + desktop->serverScript("/usr/bin/python3", sdk.path() + "/server.pids") + "\n").toUtf8(),
                  true);
        const QByteArray pids = shellQuoted(sdk.path() + "/emcc.pids").toUtf8();
        writeFile(sdk.path() + "/emcc",
                  "#!/bin/sh\nsleep 60 &\nchild=$!\n(sleep 60 & echo $! >>" + pids + "; wait) &\n"
                  "echo \"$$ $child $!\" >>" + pids + "\nwait\n",
                  true);
        QSettings settings(home.path() + "/config/vornicmobile.com/VornicMobile.conf", QSettings::IniFormat);
        settings.setValue("webassembly.emsdkpath", sdk.path() + "/");
        settings.sync();

        // The application folder: the character set and the page's template.
        ASSERT_TRUE(QFile::copy(QFileInfo(VORNICMOBILE_BINARY).path() + "/charset.png", app.path() + "/charset.png"));
        const QString t = app.path() + "/Standalone/webassembly/";
        for (const char* name : {"template.html", "fullscreen.png", "helpers.js", "helperspre.js", "vornic.bc",
                                 "vornicmobile/readme.txt"})
            writeFile(t + name, "stand-in\n");

        // A program with a page built before, so Run is at hand.
        writeFile(work.path() + "/prog.vrnm", programText);
        writeFile(work.path() + "/built/distributed/index.html", "<html/>");
        writeFile(work.path() + "/prog.webassemblyoptions",
                  ("1\n" + work.path() + "/build_prog/\nprog\nprog\n2\n0\ntrue\nfalse\nfalse\n" + work.path() +
                   "/built/\n0\n")
                      .toUtf8());
    }

    void TearDown() override {
        if (ide.state() != QProcess::NotRunning) {
            ide.kill();
            ide.waitForFinished();
        }
        for (const QString& file : {QString("/server.pids"), QString("/emcc.pids"), QString("/adb.pids")})
            for (long pid : pidsIn(sdk.path() + file)) kill(pid_t(pid), SIGKILL);
    }

    // The IDE with the arguments (by default the program to edit). Its boxes are real windows
    // when asked for, otherwise answered at once on its standard error.
    void startIde(const QStringList& arguments = {"-e", "prog.vrnm"}, bool realBoxes = false) {
        QProcessEnvironment environment = ideEnvironmentOnX(home.path());
        environment.insert("DISPLAY", QString::fromStdString(server.name()));
        environment.insert("VORNIC_APP_DIR", app.path());
        environment.insert("VORNIC_WEB_SERVER_PORT", QString::number(port));
        environment.insert("PATH", desktop->openerFolder() + ":" + environment.value("PATH"));
        if (realBoxes) environment.remove("VORNIC_HEADLESS_DIALOGS");
        environment.insert(extraEnvironment);
        ide.setProcessEnvironment(environment);
        ide.setWorkingDirectory(work.path());
        ide.start(VORNICMOBILE_BINARY, arguments);
        ASSERT_TRUE(ide.waitForStarted());
        keys = std::make_unique<Keyboard>(server.name());
        ASSERT_TRUE(keys->connected());
    }
    // The IDE on a fresh prog.vrnm with real boxes, a space typed at the program's end.
    void startWithUnsavedTab() {
        writeFile(work.path() + "/prog.vrnm", programText);
        ASSERT_NO_FATAL_FAILURE(startIde({"-e", "prog.vrnm"}, true));
        const unsigned long window = windowOfIde("vornicmobile");
        ASSERT_NE(window, 0u) << ide.readAllStandardError().toStdString();
        keys->focus(window);
        keys->press({XK_End}, XK_Control_L);
        keys->press({XK_space});
    }
    // The IDE's window of that title once it shows (0 when none does in time).
    unsigned long windowOfIde(const std::string& title, int timeoutMs = 20000) {
        unsigned long window = 0;
        waitUntil([&] { return (window = keys->windowOf(ide.processId(), title)) != 0; }, timeoutMs);
        return window;
    }
    // The running IDE's WebAssembly dialog opened from the File menu, and the dialog's button
    // that many steps back from where its focus starts pressed.
    void pressInDialog(int stepsBack) {
        const unsigned long window = windowOfIde("vornicmobile");
        ASSERT_NE(window, 0u) << ide.readAllStandardError().toStdString();
        keys->focus(window);
        // File, up to its last entry (Create App), into it, down to WebAssembly...
        keys->press({XK_f}, XK_Alt_L);
        keys->press({XK_Up, XK_Right, XK_Down, XK_Return});
        const unsigned long dialog = windowOfIde(dialogTitle, 10000);
        ASSERT_NE(dialog, 0u);
        keys->focus(dialog);
        keys->press(std::vector<KeySym>(size_t(stepsBack), XK_Tab), XK_Shift_L);
        keys->press({XK_space});
    }
    void openDialogAndPress(int stepsBack) {
        ASSERT_NO_FATAL_FAILURE(startIde());
        ASSERT_NO_FATAL_FAILURE(pressInDialog(stepsBack));
    }
    // Within a second of the signal the port is free and the server gone. The port frees as the
    // server's files close, a moment before its process has ended: the two are waited for together.
    void expectServerEndsAtOnce(long server) {
        waitUntil([&] { return portFree(port) && !alive(server); }, 1000);
        EXPECT_TRUE(portFree(port)) << "the port is still held";
        EXPECT_FALSE(alive(server));
    }
    // The key pressed in the IDE's "Unsaved changes" question, which must show.
    void answerTheQuestion(KeySym key) {
        const unsigned long question = windowOfIde("Unsaved changes", 10000);
        ASSERT_NE(question, 0u) << "the IDE did not ask";
        keys->focus(question);
        keys->press({key});
    }
};

// Back from the dialog's first focus: Close, Run, Show Web Files, Create WebAssembly App.
constexpr int runButton = 2, createButton = 4;

TEST_F(EndedFromOutsideTest, TheServerEndsWithTheIdeHoweverItEndsAndTheBrowserStays) {
    struct Case {
        const char* name;
        int signal;
    };
    for (const Case& c :
         {Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}, Case{"SIGINT", SIGINT}, Case{"SIGKILL", SIGKILL}}) {
        SCOPED_TRACE(c.name);
        // Every case's server stays in the file, for TearDown to end any that outlived its case.
        const size_t before = pidsIn(sdk.path() + "/server.pids").size();
        ASSERT_NO_FATAL_FAILURE(openDialogAndPress(runButton));
        ASSERT_TRUE(waitUntil([&] { return desktop->pids().size() == 1; }, 10000)) << "no browser opened the page";
        const QString page = "http://127.0.0.1:" + QString::number(port) + "/index.html";
        EXPECT_EQ(desktop->opened(), QStringList{page});
        const std::vector<long> servers = pidsIn(sdk.path() + "/server.pids");
        ASSERT_EQ(servers.size(), before + 1);
        const long server = servers.back();
        EXPECT_FALSE(portFree(port));

        ::kill(pid_t(ide.processId()), c.signal);
        expectServerEndsAtOnce(server);
        ASSERT_TRUE(ide.waitForFinished(10000));
        if (c.signal != SIGKILL) {
            // Ended as a close ends it, not by the signal.
            EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ide.exitCode(), 0);
        }
        // The browser the page opened in goes on, never asked to end.
        EXPECT_TRUE(alive(desktop->pids().at(0)));
        EXPECT_TRUE(desktop->ended().empty());
        kill(pid_t(desktop->pids().at(0)), SIGKILL);
        QFile::remove(desktopFolder.path() + "/browser.log");
        QFile::remove(desktopFolder.path() + "/opener.log");
    }
}

TEST_F(EndedFromOutsideTest, ABuildsToolsAndTheirChildrenEndWithTheIdeHoweverItEnds) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        // Every case's pids stay in the file, for TearDown to end any that outlived its case.
        const size_t before = pidsIn(sdk.path() + "/emcc.pids").size();
        ASSERT_NO_FATAL_FAILURE(openDialogAndPress(createButton));
        // The compiler, its child, and its other child with the grandchild.
        ASSERT_TRUE(waitUntil([&] { return pidsIn(sdk.path() + "/emcc.pids").size() == before + 4; }, 20000))
            << "the build's compiler never started";
        const std::vector<long> all = pidsIn(sdk.path() + "/emcc.pids");
        const std::vector<long> tools(all.begin() + long(before), all.end());
        for (long pid : tools) ASSERT_TRUE(alive(pid)) << pid;

        ::kill(pid_t(ide.processId()), signal);
        ASSERT_TRUE(ide.waitForFinished(10000)) << "the IDE did not end";
        // A killed IDE's tools are asked to end by their group's guardian, within its grace.
        EXPECT_TRUE(waitUntil([&] { return std::none_of(tools.begin(), tools.end(), alive); }, 3000));
        for (long pid : tools) EXPECT_FALSE(alive(pid)) << pid;
        if (signal == SIGKILL) continue;
        EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
        // The build ended as a failed one: the options no longer name a built page.
        const QList<QByteArray> options = fileText(work.path() + "/prog.webassemblyoptions").split('\n');
        ASSERT_GT(options.size(), 9);
        EXPECT_EQ(options[9].toStdString(), "");
        writeFile(work.path() + "/prog.webassemblyoptions",
                  ("1\n" + work.path() + "/build_prog/\nprog\nprog\n2\n0\ntrue\nfalse\nfalse\n" + work.path() +
                   "/built/\n0\n")
                      .toUtf8());
    }
}

// A quit signal while the build copies a large asset (a slow disk here) stops the copy between
// its chunks: the IDE ends within two seconds, as for any quit signal, the build recorded as
// failed. A kill cannot be heard; the option file already names no output, since the record
// went before the last page did, so the next opening offers no Show Web Files or Run.
TEST_F(EndedFromOutsideTest, AQuitSignalDuringACopyEndsTheBuildAtOnceAndAKilledOneRecordsNoOutput) {
    // Sixteen chunks of 64 KiB, each read taking half a second: eight seconds of copying.
    writeFile(work.path() + "/big.slow", QByteArray(1 << 20, 'b'));
    extraEnvironment.insert("LD_PRELOAD", VORNIC_SLOW_READ);
    extraEnvironment.insert("VORNIC_TEST_SLOW_READ_SUFFIX", ".slow");
    extraEnvironment.insert("VORNIC_TEST_SLOW_READ_MS", "500");
    const QByteArray recorded = ("1\n" + work.path() + "/build_prog/\nprog\nprog\n2\n0\ntrue\nfalse\nfalse\n" +
                                 work.path() + "/built/\n1\nbig.slow\n")
                                    .toUtf8();
    const QString copying = work.path() + "/build_prog/vornicmobile_webassembly_project/assets/.big.slow.vornic-saving";
    for (int signal : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        writeFile(work.path() + "/prog.webassemblyoptions", recorded);
        ASSERT_NO_FATAL_FAILURE(openDialogAndPress(createButton));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(copying); }, 20000)) << "the copy never began";

        QDeadlineTimer twoSeconds(2000);
        ::kill(pid_t(ide.processId()), signal);
        ASSERT_TRUE(ide.waitForFinished(10000)) << "the IDE did not end";
        if (signal != SIGKILL) {
            EXPECT_FALSE(twoSeconds.hasExpired()) << "the copy was waited for";
            EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ide.exitCode(), 0);
            EXPECT_FALSE(QFileInfo::exists(copying));
        }
        // No output recorded: the next session opens with Show Web Files and Run off.
        const QList<QByteArray> options = fileText(work.path() + "/prog.webassemblyoptions").split('\n');
        ASSERT_GT(options.size(), 9);
        EXPECT_EQ(options[9].toStdString(), "");
    }
}

// A quit signal with a tab holding unsaved changes: the server ends at once, then the IDE asks
// as its close button asks, and the answer decides. Cancel keeps the IDE with the text; a later
// signal asks again, and Yes saves the text before the IDE ends; No ends it without saving.
TEST_F(EndedFromOutsideTest, UnsavedChangesAreAskedAboutAndTheAnswerDecidesWhileTheServerEndsAtOnce) {
    struct Case {
        const char* name;
        int signal;
        bool cancelFirst;  // Cancel, then the signal again
        KeySym answer;     // the answer that ends the IDE
        bool saved;
    };
    for (const Case& c : {Case{"Cancel, then Yes", SIGTERM, true, XK_y, true}, Case{"No", SIGHUP, false, XK_n, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startWithUnsavedTab());
        ASSERT_NO_FATAL_FAILURE(pressInDialog(runButton));
        ASSERT_TRUE(waitUntil([&] { return desktop->pids().size() == 1; }, 10000)) << "no browser opened the page";
        const long webServer = pidsIn(sdk.path() + "/server.pids").back();

        ::kill(pid_t(ide.processId()), c.signal);
        expectServerEndsAtOnce(webServer);
        if (c.cancelFirst) {
            ASSERT_NO_FATAL_FAILURE(answerTheQuestion(XK_Escape));
            EXPECT_TRUE(waitUntil([&] { return keys->windowOf(ide.processId(), "Unsaved changes") == 0; }, 5000));
            EXPECT_FALSE(ide.waitForFinished(1000)) << "Cancel ended the IDE";
            EXPECT_NE(keys->windowOf(ide.processId(), dialogTitle), 0u) << "the dialog went";
            ::kill(pid_t(ide.processId()), c.signal);
        }
        ASSERT_NO_FATAL_FAILURE(answerTheQuestion(c.answer));
        ASSERT_TRUE(ide.waitForFinished(10000)) << "the IDE did not end";
        EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ide.exitCode(), 0);
        EXPECT_EQ(fileText(work.path() + "/prog.vrnm"), c.saved ? programText + " " : programText);
        EXPECT_TRUE(alive(desktop->pids().at(0)));
        kill(pid_t(desktop->pids().at(0)), SIGKILL);
        QFile::remove(desktopFolder.path() + "/browser.log");
    }
}

// Install and run with an adb whose start hangs (no device answers): the Android dialog keeps
// taking keys while it waits, and its Close (Escape) or a quit signal to the IDE ends adb with
// its group within two seconds; after the signal the IDE closes as for any quit signal.
TEST_F(EndedFromOutsideTest, AHangingAdbEndsAtTheDialogsCloseAndAtAQuitSignal) {
    const QString adb = sdk.path() + "/adb";
    writeFile(adb,
              "#!/bin/sh\ncase \"$1\" in shell) ;; *) exit 0;; esac\nsleep 60 &\necho \"$$ $!\" >>" +
                  shellQuoted(sdk.path() + "/adb.pids").toUtf8() + "\nwait\n",
              true);
    writeFile(work.path() + "/built/app.apk", "package");
    writeFile(work.path() + "/prog.androidoptions",
              ("6\n" + work.path() + "/build_prog/\nprog\ncom.mycompany.prog\n1\ntrue\n1.0\n\ndebug\n\nprog\n" +
               work.path() + "/built/app.apk\n0\n0\n")
                  .toUtf8());
    {
        QSettings settings(home.path() + "/config/vornicmobile.com/VornicMobile.conf", QSettings::IniFormat);
        settings.setValue("android.adbPath", adb);
    }
    for (bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "the dialog's Close");
        const size_t before = pidsIn(sdk.path() + "/adb.pids").size();
        ASSERT_NO_FATAL_FAILURE(startIde({"-e", "prog.vrnm"}, true));
        const unsigned long window = windowOfIde("vornicmobile");
        ASSERT_NE(window, 0u) << ide.readAllStandardError().toStdString();
        keys->focus(window);
        // File, up to its last entry (Create App), into it: Android... is the first.
        keys->press({XK_f}, XK_Alt_L);
        keys->press({XK_Up, XK_Right, XK_Return});
        const unsigned long dialog = windowOfIde("Create Android App", 10000);
        ASSERT_NE(dialog, 0u);
        keys->focus(dialog);
        // Back from the first focus: Close, Install and run.
        keys->press({XK_Tab, XK_Tab}, XK_Shift_L);
        keys->press({XK_space});
        const unsigned long question = windowOfIde("Android device required", 10000);
        ASSERT_NE(question, 0u) << "the device question did not come";
        keys->focus(question);
        keys->press({XK_Return});
        ASSERT_TRUE(waitUntil([&] { return pidsIn(sdk.path() + "/adb.pids").size() == before + 2; }, 10000))
            << "adb's start never ran";
        const std::vector<long> all = pidsIn(sdk.path() + "/adb.pids");
        const std::vector<long> started(all.begin() + long(before), all.end());

        QElapsedTimer sinceEnd;
        if (bySignal) {
            ::kill(pid_t(ide.processId()), SIGTERM);
        } else {
            keys->focus(dialog);
            keys->press({XK_Escape});
        }
        sinceEnd.start();
        EXPECT_TRUE(waitUntil([&] { return std::none_of(started.begin(), started.end(), alive); }, 2000))
            << "adb ran on " << sinceEnd.elapsed() << " ms";
        if (bySignal) {
            ASSERT_TRUE(ide.waitForFinished(10000)) << "the IDE did not end";
            EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ide.exitCode(), 0);
        } else {
            EXPECT_TRUE(waitUntil([&] { return keys->windowOf(ide.processId(), "Create Android App") == 0; }, 5000))
                << "the dialog stayed";
            EXPECT_NE(keys->windowOf(ide.processId(), "vornicmobile"), 0u);
            EXPECT_EQ(ide.state(), QProcess::Running);
            ide.kill();
            ide.waitForFinished();
        }
    }
}

// Ctrl+C in the terminal (SIGINT) with a tab holding unsaved changes asks as the close button
// asks, and Yes, No and Cancel each do what they say; a second Ctrl+C while the question is up
// leaves it up. The IDE ends as a close ends it, never by the signal (status 130).
TEST_F(EndedFromOutsideTest, CtrlCWithUnsavedChangesAsksAndTheAnswerDecides) {
    struct Case {
        const char* name;
        KeySym answer;
        bool ends, saved;
    };
    for (const Case& c : {Case{"Yes", XK_y, true, true}, Case{"No", XK_n, true, false},
                          Case{"Cancel", XK_Escape, false, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startWithUnsavedTab());

        ::kill(pid_t(ide.processId()), SIGINT);
        ASSERT_NE(windowOfIde("Unsaved changes", 10000), 0u) << "the IDE did not ask";
        ::kill(pid_t(ide.processId()), SIGINT);
        EXPECT_FALSE(ide.waitForFinished(1000)) << "the second Ctrl+C ended the IDE";
        EXPECT_NE(keys->windowOf(ide.processId(), "Unsaved changes"), 0u) << "the second Ctrl+C dropped the question";
        ASSERT_NO_FATAL_FAILURE(answerTheQuestion(c.answer));
        if (c.ends) {
            ASSERT_TRUE(ide.waitForFinished(10000)) << "the IDE did not end";
            EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ide.exitCode(), 0);
        } else {
            EXPECT_TRUE(waitUntil([&] { return keys->windowOf(ide.processId(), "Unsaved changes") == 0; }, 5000));
            EXPECT_FALSE(ide.waitForFinished(1000)) << "Cancel ended the IDE";
            // The tab still holds its changes: the next Ctrl+C asks again.
            ::kill(pid_t(ide.processId()), SIGINT);
            ASSERT_NO_FATAL_FAILURE(answerTheQuestion(XK_n));
            ASSERT_TRUE(ide.waitForFinished(10000)) << "the IDE did not end";
            EXPECT_EQ(ide.exitCode(), 0);
        }
        EXPECT_EQ(fileText(work.path() + "/prog.vrnm"), c.saved ? programText + " " : programText);
    }
}

// A quit signal while a box of the start-up's open is shown ("Could not open file", or the
// "Unfinished save" of a large file a cut-short save tore) ends the IDE there within a second:
// the main window never comes, the file's text is not shown first, and no file changes.
TEST_F(EndedFromOutsideTest, AQuitSignalEndsTheIdeWhileTheStartUpsOpenBoxIsShown) {
    ASSERT_EQ(mkfifo(QFile::encodeName(work.path() + "/fifo.vrnm").constData(), 0600), 0);
    const QString cacheHome = home.path() + "/cache";
    extraEnvironment.insert("XDG_CACHE_HOME", cacheHome);
    const QByteArray old = QByteArray("printr \"the old text\"\n").repeated(1000000);  // 21 MB
    const QByteArray torn = QByteArray("printr \"the new text\"\n").repeated(1200000).left(old.size() + 4000000);
    writeFile(work.path() + "/torn.vrnm", old);
    ASSERT_EQ(link(QFile::encodeName(work.path() + "/torn.vrnm").constData(),
                   QFile::encodeName(work.path() + "/other.vrnm").constData()),
              0);
    ASSERT_TRUE(killedSave(work.path() + "/torn.vrnm", rlim_t(torn.size()), torn + torn, cacheHome));
    const QStringList kept = QDir(cacheHome + "/vornicmobile").entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(fileText(cacheHome + "/vornicmobile/" + kept[0]), old);
    ASSERT_EQ(fileText(work.path() + "/torn.vrnm"), torn);
    struct Case {
        const char* name;
        QStringList arguments;
        const char* box;
    };
    for (const Case& c : {Case{"-e of a missing file", {"-e", "nul.vrnm"}, "Error"},
                          Case{"-e of a FIFO", {"-e", "fifo.vrnm"}, "Error"},
                          Case{"-r of a missing file", {"-r", "nul.vrnm"}, "Error"},
                          Case{"-e of a torn file with a kept backup", {"-e", "torn.vrnm"}, "Unfinished save"},
                          Case{"-r of it by its other name", {"-r", "other.vrnm"}, "Unfinished save"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startIde(c.arguments, true));
        ASSERT_NE(windowOfIde(c.box), 0u) << "no box: " << ide.readAllStandardError().toStdString();
        EXPECT_EQ(keys->windowOf(ide.processId(), "vornicmobile"), 0u);

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(ide.processId()), SIGTERM);
        const bool withinASecond = ide.waitForFinished(1000);
        EXPECT_TRUE(withinASecond) << "the IDE went on past a second";
        if (!withinASecond) {
            ASSERT_TRUE(ide.waitForFinished(60000)) << "the IDE went on";
        }
        EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ide.exitCode(), 0);
        std::printf("%s: ended %lld ms after the signal\n", c.name, static_cast<long long>(sinceSignal.elapsed()));
    }
    EXPECT_TRUE(fileText(work.path() + "/torn.vrnm") == torn);
    EXPECT_TRUE(fileText(cacheHome + "/vornicmobile/" + kept[0]) == old);
}

}  // namespace
