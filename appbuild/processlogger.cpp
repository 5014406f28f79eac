// The tool's output is taken in the system's text encoding and handed on as Latin-1.
#include "appbuild/processlogger.h"

#include <QProcess>

#include "appbuild/ilogger.h"
#include "base/qt/qtstrings.h"

// Both connections use this object as their context, so they end when it is destroyed. The process
// and the logger must outlive it.
ProcessLogger::ProcessLogger(QProcess* process, ILogger* logger, QObject* parent)
    : QObject(parent), process(process), logger(logger) {
    connect(process, &QProcess::readyReadStandardOutput, this,
            &ProcessLogger::process_readyReadStandardOutput);
    connect(process, &QProcess::readyReadStandardError, this,
            &ProcessLogger::process_readyReadStandardError);
}

void ProcessLogger::process_readyReadStandardOutput() {
    // Each signal reads everything buffered so far and decodes it in the local 8-bit encoding
    // before the Latin-1 conversion.
    logger->info(toStdStringLatin1(QString::fromLocal8Bit(process->readAllStandardOutput())));
}

void ProcessLogger::process_readyReadStandardError() {
    logger->error(toStdStringLatin1(QString::fromLocal8Bit(process->readAllStandardError())));
}
