// The web server's process, and the check that its address is free before it starts.
#include "appbuild/localwebserver.h"

#include <QHostAddress>
#include <QTcpServer>

#include "appbuild/ilogger.h"
#include "appbuild/processlogger.h"
#include "appbuild/toolprocess.h"
#include "base/qt/qtstrings.h"

namespace {

// Binding the address is the one sure test: another program listening there, this IDE's
// server from an earlier run among them, makes it fail.
bool addressFree(const QString& address, int port, ILogger& logger) {
    QTcpServer probe;
    if (probe.listen(QHostAddress(address), quint16(port))) return true;
    const QString where = address + ":" + QString::number(port);
    logger.error(toStdStringLatin1(probe.serverError() == QAbstractSocket::AddressInUseError
                                       ? "Cannot start the web server: " + where + " is already in use"
                                       : "Cannot start the web server on " + where + ": " + probe.errorString()));
    return false;
}

}  // namespace

LocalWebServer::LocalWebServer() = default;

LocalWebServer::~LocalWebServer() {
    output.reset();  // nothing more reaches the log, which may be going too
    stop();
}

bool LocalWebServer::isRunning() const { return process && process->state() != QProcess::NotRunning; }

void LocalWebServer::stop() {
    if (isRunning()) endProcessGroup(*process);
    output.reset();
    process.reset();
}

bool LocalWebServer::start(const QString& program, const QStringList& arguments, const QString& folder,
                           const QString& address, int port, ILogger& logger) {
    stop();
    if (!addressFree(address, port, logger)) return false;
    process = std::make_unique<ToolProcess>();
    output = std::make_unique<ProcessLogger>(process.get(), &logger);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(folder);
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        logger.error(toStdStringLatin1(process->errorString()));
        stop();
        return false;
    }
    return true;
}
