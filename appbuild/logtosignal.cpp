// Each line becomes a signal carrying the interface's string.
#include "appbuild/logtosignal.h"

#include "base/qt/qtstrings.h"

void LogToSignal::info(const std::string& text) { Q_EMIT log_info(fromStdStringLatin1(text)); }
void LogToSignal::warn(const std::string& text) { Q_EMIT log_warn(fromStdStringLatin1(text)); }
void LogToSignal::error(const std::string& text) { Q_EMIT log_error(fromStdStringLatin1(text)); }
