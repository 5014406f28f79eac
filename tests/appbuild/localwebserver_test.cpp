// Run's local web server: the page goes to the browser only once a process of the server's own
// listens at the address, never to another program that took the port after it was found free;
// a page that no browser could open is told in the log.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include "appbuild/localwebserver.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/appbuild/kit/standinbrowser.h"

namespace {

int freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

TEST(LocalWebServer, ThePageOpensOnlyOnceTheServerItselfListens) {
    struct Case {
        const char* name;
        bool serverListens;    // else it fails to bind, late, as a server that lost its port does
        bool otherTakesPort;   // another program listens there just after the start
        bool browserFound;     // the desktop's opener can open the page
    };
    const Case cases[] = {
        {"the server listens", true, false, true},
        {"another program took the port", false, true, true},
        {"no browser opens the page", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        StandInBrowser desktop(folder.path("desktop"));
        const QString listens = desktop.serverScript(VORNIC_SYSTEM_PYTHON, folder.path("server.pids"));
        const QString loses = "sleep 1.5; echo 'socket.error: [Errno 98] Address already in use' >&2; exit 1";
        folder.write("server", ("#!/bin/bash\n" + (c.serverListens ? listens : loses) + "\n").toUtf8(), 0755);
        const int port = freePort();
        ASSERT_GT(port, 0);
        ScriptedDialogs dialogs;
        dialogs.onOpen = [&](const QUrl&) { return c.browserFound; };
        RecordingLogger log;
        LocalWebServer server;
        ASSERT_TRUE(server.start(folder.path("server"), folder.path("server"),
                                 {"--no_browser", "--port=" + QString::number(port)}, folder.path(), "127.0.0.1", port,
                                 "index.html", log));
        QTcpServer other;
        if (c.otherTakesPort) {
            ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(port)));
        }

        const QString page = "http://127.0.0.1:" + QString::number(port) + "/index.html";
        if (c.serverListens) {
            ASSERT_TRUE(waitUntil([&] { return dialogs.openedUrls.size() == 1; })) << log.joined();
            EXPECT_EQ(dialogs.openedUrls[0].toString(), page);
            const std::string notOpened = "Cannot open " + page.toStdString() + ": no browser was found";
            EXPECT_EQ(log.joined().find(notOpened) != std::string::npos, !c.browserFound) << log.joined();
        } else {
            ASSERT_TRUE(waitUntil([&] { return !server.isRunning(); })) << log.joined();
            waitUntil([] { return false; }, 200);  // one more look, had there been one
            EXPECT_TRUE(dialogs.openedUrls.empty()) << dialogs.openedUrls[0].toString().toStdString();
            EXPECT_NE(log.joined().find("Address already in use"), std::string::npos) << log.joined();
        }
        server.stop();
    }
}

}  // namespace
