// The vornicmobile executable started with "-r" as a user starts it, on the X server: which
// of its windows a person would see, checked with an X client of the test's own.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include "ideenvironment.h"
#include "xinputlock.h"

// After Qt's headers: Xlib defines macros (Bool, None) that Qt's would trip over.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

const char* const outputWindowTitle = "Vornimo Windows Runtime";

// The mapped top-level windows of one process, by their _NET_WM_PID.
class XClient {
public:
    XClient() : display(XOpenDisplay(nullptr)) {}
    ~XClient() {
        if (display) XCloseDisplay(display);
    }
    bool connected() const { return display != nullptr; }

    struct Found {
        Window window;
        std::string name;
    };

    std::vector<Found> viewableWindowsOf(qint64 pid) {
        // Other tests' windows come and go between the tree query and the questions about
        // each window: an error about a vanished window is no failure here. The handler is
        // set for each walk, since GLFW puts Xlib's default one back whenever it releases its
        // own, and the default one ends the process.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        std::vector<Found> found;
        collect(DefaultRootWindow(display), pid, found);
        XSync(display, False);
        XSetErrorHandler(previous);
        return found;
    }

    // What the window manager sends when the close button is clicked.
    void requestClose(Window window) {
        Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

private:
    Display* display;

    long windowPid(Window window) {
        Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
        if (pidAtom == None) return -1;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    void collect(Window parent, qint64 pid, std::vector<Found>& found) {
        Window root, parentOut;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.c_class == InputOutput &&
                windowPid(children[i]) == pid) {
                char* name = nullptr;
                XFetchName(display, children[i], &name);
                found.push_back({children[i], name ? name : ""});
                if (name) XFree(name);
            }
            collect(children[i], pid, found);
        }
        if (children) XFree(children);
    }
};

class RunBinaryTest : public testing::Test {
protected:
    XInputLock lock;  // the executable's windows take the focus as they open
    QTemporaryDir home;
    QTemporaryDir work;
    QProcess process;
    XClient x;

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-xvfb.sh";
        ASSERT_TRUE(x.connected());
    }

    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    void writeProgram(const QString& name, const QByteArray& text) {
        QFile file(work.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Started from the work folder with a relative program name, the IDE drawn on X.
    void start(const QString& program) {
        process.setProcessEnvironment(ideEnvironmentOnX(home.path()));
        process.setWorkingDirectory(work.path());
        process.start(VORNICMOBILE_BINARY, {"-r", program});
        ASSERT_TRUE(process.waitForStarted());
    }

    // The process's viewable windows once one satisfies found, or what there is at the end.
    std::vector<XClient::Found> waitForWindow(bool wantOutput, int timeoutMs = 20000) {
        QDeadlineTimer deadline(timeoutMs);
        std::vector<XClient::Found> windows;
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            windows = x.viewableWindowsOf(process.processId());
            for (const auto& w : windows)
                if ((w.name == outputWindowTitle) == wantOutput) return windows;
            process.waitForFinished(50);
        }
        return windows;
    }

    static bool hasIde(const std::vector<XClient::Found>& windows) {
        for (const auto& w : windows)
            if (w.name != outputWindowTitle) return true;
        return false;
    }

    static const XClient::Found* outputOf(const std::vector<XClient::Found>& windows) {
        for (const auto& w : windows)
            if (w.name == outputWindowTitle) return &w;
        return nullptr;
    }

    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
};

}  // namespace

TEST_F(RunBinaryTest, AProgramThatEndsShowsOnlyItsWindowAndTheProcessQuitsWhenItCloses) {
    writeProgram("hello.vrnm", "language vornic\nprintr \"hello\"\n");
    start("hello.vrnm");
    std::vector<XClient::Found> windows = waitForWindow(true);
    const XClient::Found* output = outputOf(windows);
    ASSERT_NE(output, nullptr) << errors().toStdString();
    // Long enough for a hidden IDE to have been mapped, were it shown.
    QThread::msleep(700);
    windows = x.viewableWindowsOf(process.processId());
    EXPECT_FALSE(hasIde(windows));
    ASSERT_NE(outputOf(windows), nullptr);

    x.requestClose(outputOf(windows)->window);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(errors().contains("DIALOG:"));
}

TEST_F(RunBinaryTest, ARunTimeErrorCompileErrorOrUnreadableFileShowsTheIde) {
    struct Case {
        const char* name;
        QByteArray program;  // empty: no file
        bool outputWindow;
        const char* stderrText;
    };
    const Case cases[] = {
        {"run-time error", "language vornic\ndim a(2)\na(5) = 1\n", true, nullptr},
        {"compile error", "language vornic\nprintr (\n", false, nullptr},
        {"unreadable file", QByteArray(), false, "DIALOG: Error: Could not open file:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.program.isEmpty()) writeProgram("prog.vrnm", c.program);
        start(c.program.isEmpty() ? "absent.vrnm" : "prog.vrnm");
        std::vector<XClient::Found> windows = waitForWindow(false);
        EXPECT_TRUE(hasIde(windows)) << errors().toStdString();
        EXPECT_EQ(outputOf(windows) != nullptr, c.outputWindow);
        EXPECT_EQ(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        if (c.stderrText) {
            EXPECT_TRUE(errors().contains(c.stderrText));
        }
        QFile::remove(work.path() + "/prog.vrnm");
    }
}
