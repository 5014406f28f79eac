// The window manager's mark on a display of the test's own: a mark that names a window without
// one of its own is removed, a live window manager's stays.
#include <gtest/gtest.h>

#include "platform/windowmanagermark.h"
#include "privatexserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The root window's mark made to name window, as a window manager writes it.
void markRoot(const std::string& display, Window window) {
    // Opens a connection of its own, so the write does not depend on the test's other clients;
    // closing it at the end sends the request.
    Display* connection = XOpenDisplay(display.c_str());
    ASSERT_NE(connection, nullptr);
    Atom mark = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    // The mark is a single 32-bit window-typed value that replaces whatever was there; Xlib reads
    // format-32 data as longs, which is the size of Window.
    XChangeProperty(connection, DefaultRootWindow(connection), mark, XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    XCloseDisplay(connection);
}

}  // namespace

// The blocks share one server and run in order, so each one starts from the mark the block before
// it left.
TEST(WindowManagerMarkTest, OnlyAMarkNamingAWindowWithoutOneOfItsOwnIsRemoved) {
    PrivateXServer server;
    // A machine without the server skips the test; one that has it but cannot start it fails.
    if (!server.installed()) GTEST_SKIP() << server.failure();
    ASSERT_TRUE(server.started()) << server.failure();
    const std::string& name = server.name();

    {
        SCOPED_TRACE("no window manager ever ran");
        // With no mark on the root there is nothing to drop, so the call returns false and the
        // mark reads 0.
        EXPECT_FALSE(platform::dropStaleWindowManagerMark(name.c_str()));
        EXPECT_EQ(server.windowManagerMark(), 0u);
    }
    {
        SCOPED_TRACE("a window manager runs, then goes");
        StandInWindowManager manager(name);
        ASSERT_TRUE(manager.running());
        EXPECT_FALSE(platform::dropStaleWindowManagerMark(name.c_str()));
        EXPECT_EQ(server.windowManagerMark(), manager.checkWindow());

        // Ending the manager leaves its mark naming its check window, so the first drop removes it
        // and returns true, and a second finds nothing and returns false.
        manager.end();
        ASSERT_EQ(server.windowManagerMark(), manager.checkWindow());
        EXPECT_TRUE(platform::dropStaleWindowManagerMark(name.c_str()));
        EXPECT_EQ(server.windowManagerMark(), 0u);
        EXPECT_FALSE(platform::dropStaleWindowManagerMark(name.c_str()));
    }
    {
        SCOPED_TRACE("the window it names is another client's, without a mark");
        Display* other = XOpenDisplay(name.c_str());
        ASSERT_NE(other, nullptr);
        Window plain = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        XSync(other, False);
        // A live window that lacks a mark of its own is treated as stale, the same as a window
        // that has gone.
        markRoot(name, plain);
        EXPECT_TRUE(platform::dropStaleWindowManagerMark(name.c_str()));
        EXPECT_EQ(server.windowManagerMark(), 0u);
        XCloseDisplay(other);
    }
    {
        SCOPED_TRACE("a window manager started again over the mark of one that has gone");
        StandInWindowManager gone(name);
        gone.end();
        // The new manager replaces the old mark with its own live check window, so nothing is
        // dropped.
        StandInWindowManager again(name);
        EXPECT_FALSE(platform::dropStaleWindowManagerMark(name.c_str()));
        EXPECT_EQ(server.windowManagerMark(), again.checkWindow());
    }
}
