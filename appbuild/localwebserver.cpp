// The web server's process, the check that its address is free before it starts, and the
// page opened once the server itself listens there.
#include "appbuild/localwebserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <set>

#include "appbuild/ilogger.h"
#include "appbuild/processlogger.h"
#include "appbuild/toolfailures.h"
#include "appbuild/toolprocess.h"
#include "base/qt/qtstrings.h"
#include "base/qt/shellopener.h"
#include "platform/linuxgrouplistener.h"

namespace {

// How often a server that does not listen yet is looked at, and for how long: the SDK's server
// listens within a second or two of its start.
constexpr int answerPollMs = 100;
constexpr int answerWaitMs = 30000;

// Every server object there is, for the IDE's quitting (all on the GUI thread).
std::set<LocalWebServer*>& everyServer() {
    static std::set<LocalWebServer*> servers;
    return servers;
}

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

LocalWebServer::LocalWebServer() {
    everyServer().insert(this);
    answerPoll.setInterval(answerPollMs);
    QObject::connect(&answerPoll, &QTimer::timeout, [this] { openPageOnceServed(); });
}

LocalWebServer::~LocalWebServer() {
    everyServer().erase(this);
    output.reset();  // nothing more reaches the log, which may be going too
    stop();
}

bool LocalWebServer::isRunning() const { return process && process->state() != QProcess::NotRunning; }

QString LocalWebServer::folder() const { return isRunning() ? process->workingDirectory() : QString(); }

void LocalWebServer::stop() {
    answerPoll.stop();
    if (isRunning()) endProcessGroup(*process);
    output.reset();
    process.reset();
}

void LocalWebServer::stopAll() {
    for (LocalWebServer* server : everyServer()) server->stop();
}

bool LocalWebServer::start(const QString& server, const QString& program, const QStringList& arguments,
                           const QString& folder, const QString& serverAddress, int serverPort,
                           const QString& servedPage, ILogger& logger) {
    stop();
    // A shell that cannot become the server would tell it in its own words, under its own name.
    if (const ToolStartProblem problem = toolStartProblem(server, folder); problem.exitCode != 0) {
        logger.error(toStdStringLatin1(toolStartFailedText(server, problem)));
        return false;
    }
    if (!addressFree(serverAddress, serverPort, logger)) return false;
    process = std::make_unique<ToolProcess>();
    output = std::make_unique<ProcessLogger>(process.get(), &logger);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(folder);
    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        logger.error(toStdStringLatin1(
            toolStartFailedText(program, failedStartProblem(program, folder, process->errorString()))));
        stop();
        return false;
    }
    log = &logger;
    page = QUrl("http://" + serverAddress + ":" + QString::number(serverPort) + "/" + servedPage);
    waiting.start();
    answerPoll.start();
    return true;
}

void LocalWebServer::openPageOnceServed() {
    // A server that ended has said why in the log.
    if (!isRunning()) {
        answerPoll.stop();
        return;
    }
    // Whoever else may have taken the port since it was found free, the page goes only to this
    // server.
    if (platform::processGroupListens(process->processId(), toStdStringLatin1(page.host()), page.port())) {
        answerPoll.stop();
        if (!openWithShell(page))
            log->error(toStdStringLatin1("Cannot open " + page.toString() + ": no browser was found"));
        return;
    }
    if (waiting.elapsed() >= answerWaitMs) {
        answerPoll.stop();
        log->warn(toStdStringLatin1("The web server does not answer at " + page.authority() +
                                    "; the page was not opened"));
    }
}
