// The log of a build: every builder, the tool runner and the tool search write their lines
// here. A line is narrow (Latin-1) text; a builder dialog shows each as a paragraph.
#pragma once

#include <string>

class ILogger {
public:
    virtual void info(const std::string& text) = 0;
    virtual void warn(const std::string& text) = 0;
    virtual void error(const std::string& text) = 0;

protected:
    ~ILogger() = default;  // loggers are never deleted through this interface
};
