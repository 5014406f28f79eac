// A logger whose lines leave as Qt signals, so that lines written on the build thread reach
// the GUI thread through queued connections.
#pragma once

#include <QObject>
#include <QString>

#include "appbuild/ilogger.h"

class LogToSignal : public QObject, public ILogger {
    Q_OBJECT

public:
    void info(const std::string& text) override;
    void warn(const std::string& text) override;
    void error(const std::string& text) override;

Q_SIGNALS:
    void log_info(QString text);
    void log_error(QString text);
    void log_warn(QString text);
};
