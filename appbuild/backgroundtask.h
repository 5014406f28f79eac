// The build thread: runs a build function with a logger whose lines travel to the GUI thread
// as queued signals, and reports succeeded() or failed(message) when the function ends.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "appbuild/ilogger.h"

class LogToSignal;

class BackgroundTask : public QThread {
    Q_OBJECT

public:
    // Fails by throwing a std::exception whose text is the whole message.
    using TaskFunction = std::function<void(ILogger& logger)>;

    // The task object stays on the creating (GUI) thread; its signal logger moves to the
    // task's own thread, so each line reaches the slots below as a queued call.
    BackgroundTask(TaskFunction task, ILogger* target, QObject* parent = nullptr);
    ~BackgroundTask() override;

    // The IDE is quitting: the build's own steps end it at their next chunk (buildstop.h).
    void requestStop() { stopRequested = true; }

Q_SIGNALS:
    void succeeded();
    void failed(QString message);

public Q_SLOTS:
    void log_info(QString text);
    void log_error(QString text);
    void log_warn(QString text);

protected:
    void run() override;

private:
    TaskFunction task;
    ILogger* target;  // not owned: the dialog
    std::unique_ptr<LogToSignal> signalLogger;
    std::atomic<bool> stopRequested{false};
};
