// The build thread's run and the slots that hand its lines to the target logger.
#include "appbuild/backgroundtask.h"

#include <exception>

#include "appbuild/buildstop.h"
#include "appbuild/logtosignal.h"
#include "base/qt/qtstrings.h"

BackgroundTask::BackgroundTask(TaskFunction task, ILogger* target, QObject* parent)
    : QThread(parent), task(std::move(task)), target(target), signalLogger(std::make_unique<LogToSignal>()) {
    connect(signalLogger.get(), &LogToSignal::log_info, this, &BackgroundTask::log_info);
    connect(signalLogger.get(), &LogToSignal::log_warn, this, &BackgroundTask::log_warn);
    connect(signalLogger.get(), &LogToSignal::log_error, this, &BackgroundTask::log_error);
    signalLogger->moveToThread(this);
}

// A thread destroyed while it runs ends the process: wait for it first.
BackgroundTask::~BackgroundTask() { wait(); }

void BackgroundTask::run() {
    const BuildStopScope stop(stopRequested);
    try {
        task(*signalLogger);
    } catch (const std::exception& e) {
        Q_EMIT failed(fromStdStringLatin1(e.what()));
        return;
    } catch (...) {
        // Builders throw standard exceptions only; anything else must not end the IDE.
        Q_EMIT failed("An exception occurred");
        return;
    }
    Q_EMIT succeeded();
}

void BackgroundTask::log_info(QString text) {
    if (target) target->info(toStdStringLatin1(text));
}

void BackgroundTask::log_warn(QString text) {
    if (target) target->warn(toStdStringLatin1(text));
}

void BackgroundTask::log_error(QString text) {
    if (target) target->error(toStdStringLatin1(text));
}
