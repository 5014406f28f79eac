// Reading a build's log: a logger that keeps its lines, the lines a dialog's log widget
// shows with their colours, and waiting for the GUI thread to get somewhere.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "appbuild/ilogger.h"

class QTextEdit;

struct LoggedLine {
    enum Level { Info, Warn, Error };
    Level level;
    std::string text;
    bool operator==(const LoggedLine& other) const { return level == other.level && text == other.text; }
};

// Keeps every line; usable from one thread at a time.
class RecordingLogger final : public ILogger {
public:
    void info(const std::string& text) override { lines.push_back({LoggedLine::Info, text}); }
    void warn(const std::string& text) override { lines.push_back({LoggedLine::Warn, text}); }
    void error(const std::string& text) override { lines.push_back({LoggedLine::Error, text}); }
    std::vector<std::string> texts() const;
    std::vector<std::string> errorTexts() const;  // the error lines' texts only
    std::string joined() const;  // all texts, each followed by '\n'

    std::vector<LoggedLine> lines;
};

struct ShownLine {
    QString text;
    QColor colour;
};
// Each paragraph of the log widget with the colour its text is drawn in.
std::vector<ShownLine> shownLines(const QTextEdit* log);
QString shownText(const QTextEdit* log);  // the paragraphs joined by '\n'

// Runs the GUI thread's events until done() or the time is up; false on time-out.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// The settings store of the test program (isolated by the kit's main): emptied, and read.
void clearSettingsStore();
QString storedSetting(const QString& key);
