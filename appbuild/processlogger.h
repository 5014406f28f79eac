// Forwards an external tool's output to a logger as it arrives: standard output as info
// lines, standard error as error lines. A chunk goes as it came, so one line of the log may
// hold several lines of output or part of one.
#pragma once

#include <QObject>

class ILogger;
class QProcess;

class ProcessLogger : public QObject {
    Q_OBJECT

public:
    ProcessLogger(QProcess* process, ILogger* logger, QObject* parent = nullptr);

private Q_SLOTS:
    void process_readyReadStandardOutput();
    void process_readyReadStandardError();

private:
    QProcess* process;  // not owned
    ILogger* logger;    // not owned
};
