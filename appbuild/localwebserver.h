// The local web server that Run starts for a built page: at most one at a time, in a process
// group of its own, its output in the given log as it arrives. The one started before is
// ended (with everything it started) before the next starts, and when this object goes. The
// page opens in the desktop's browser once the server listens: started apart from the server,
// so ending the server ends nothing the user goes on using.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <memory>

class ILogger;
class ProcessLogger;
class ToolProcess;

class LocalWebServer {
public:
    LocalWebServer();
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // Ends the server started before; then, when server can be started and address:port is
    // free, runs program with the arguments in folder, and once a process of the server's own
    // listens at address:port opens http://address:port/page with the desktop's handler
    // (openWithShell); another program that took the port meanwhile never gets the page.
    // server is the program that serves: program itself, or the one a shell program becomes.
    // A server that cannot be started is told as the tool runner tells it ("Could not start "
    // + server + ": " + the reason, exit code 127 or 126), a port still taken by an error line
    // naming the address; then nothing is started. False when nothing was started. A server
    // that does not listen within a while, or a page that nothing could open, is told in the log.
    bool start(const QString& server, const QString& program, const QStringList& arguments, const QString& folder,
               const QString& address, int port, const QString& page, ILogger& logger);
    // Ends the running server's process group; nothing when none runs.
    void stop();
    bool isRunning() const;
    // The folder the running server was started in; "" when none runs.
    QString folder() const;
    // Ends every server that runs, whichever object started it: the IDE is quitting.
    static void stopAll();

private:
    void openPageOnceServed();

    std::unique_ptr<ToolProcess> process;
    std::unique_ptr<ProcessLogger> output;
    // The running server's log and the page it serves, http://address:port/page.
    ILogger* log = nullptr;
    QUrl page;
    QTimer answerPoll;       // while the server has not answered yet
    QElapsedTimer waiting;   // since the server started
};
