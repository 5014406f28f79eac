// Log reading, waiting and the settings store of the tests.
#include "tests/appbuild/kit/buildlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "base/qt/settingsstore.h"

std::vector<std::string> RecordingLogger::texts() const {
    std::vector<std::string> out;
    for (const LoggedLine& line : lines) out.push_back(line.text);
    return out;
}

std::vector<std::string> RecordingLogger::errorTexts() const {
    std::vector<std::string> out;
    for (const LoggedLine& line : lines)
        if (line.level == LoggedLine::Error) out.push_back(line.text);
    return out;
}

std::string RecordingLogger::joined() const {
    std::string out;
    for (const LoggedLine& line : lines) out += line.text + "\n";
    return out;
}

std::vector<ShownLine> shownLines(const QTextEdit* log) {
    std::vector<ShownLine> lines;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
        QColor colour = block.charFormat().foreground().color();
        // The text's own format, where the paragraph has text.
        if (block.begin() != block.end()) colour = block.begin().fragment().charFormat().foreground().color();
        lines.push_back({block.text(), colour});
    }
    return lines;
}

QString shownText(const QTextEdit* log) { return log->document()->toPlainText(); }

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The loop sleeps until an event comes; the tick wakes it to look again at what no event
    // tells (a thread's flag, a file), so a wait does not keep a core busy.
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void clearSettingsStore() { QSettings(settingsOrganisation, settingsApplication).clear(); }

QString storedSetting(const QString& key) {
    return QSettings(settingsOrganisation, settingsApplication).value(key).toString();
}
