// The local web server that Run starts for a built page: at most one at a time, in a process
// group of its own, its output in the given log as it arrives. The one started before is
// ended (with everything it started) before the next starts, and when this object goes.
#pragma once

#include <QString>
#include <QStringList>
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

    // Ends the server started before; then, when address:port is free, runs program with the
    // arguments in folder. A port still taken gives an error line naming the address, and
    // nothing is started. False when nothing was started.
    bool start(const QString& program, const QStringList& arguments, const QString& folder,
               const QString& address, int port, ILogger& logger);
    // Ends the running server's process group; nothing when none runs.
    void stop();
    bool isRunning() const;

private:
    std::unique_ptr<ToolProcess> process;
    std::unique_ptr<ProcessLogger> output;
};
