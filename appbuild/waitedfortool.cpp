// The waited-for tool's thread, and the event loop that runs while it works.
#include "appbuild/waitedfortool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

#include "appbuild/ilogger.h"
#include "appbuild/logtosignal.h"
#include "appbuild/runprocess.h"
#include "base/qt/qtstrings.h"

WaitedForTool::WaitedForTool(std::function<void(bool running)> runningChanged)
    : runningChanged(std::move(runningChanged)) {}

void WaitedForTool::stop() {
    if (current) current->request();
}

void WaitedForTool::run(const Work& work, ILogger& logger) {
    ToolStop stop;
    // Emitted on the work's thread, delivered here as queued calls, in the order sent.
    LogToSignal lines;
    QObject receiver;
    QObject::connect(&lines, &LogToSignal::log_info, &receiver, [&](QString text) { logger.info(toStdStringLatin1(text)); });
    QObject::connect(&lines, &LogToSignal::log_warn, &receiver, [&](QString text) { logger.warn(toStdStringLatin1(text)); });
    QObject::connect(&lines, &LogToSignal::log_error, &receiver,
                     [&](QString text) { logger.error(toStdStringLatin1(text)); });
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(lines, stop);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    current = &stop;
    if (runningChanged) runningChanged(true);
    thread->start();
    loop.exec();
    // Ended early, the application quitting: no loop runs any more, so nothing is left running.
    if (!thread->isFinished()) stop.request();
    thread->wait();
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    current = nullptr;
    if (runningChanged) runningChanged(false);
    if (failure) std::rethrow_exception(failure);
}
