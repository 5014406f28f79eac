// Headless Chromium driven over its DevTools pipe: one browser for many pages, each in a tab
// of its own, so that a page costs a tab rather than a browser's start.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class DevToolsBrowser final : public QProcess {
public:
    // Starts browser headless with a profile of its own and the protocol on its fds 3 and 4;
    // whyNotStarted() says when it did not start.
    DevToolsBrowser(const QString& browser, const QProcessEnvironment& environment, const QString& profile);
    // Asks the browser to close, then ends it.
    ~DevToolsBrowser() override;
    DevToolsBrowser(const DevToolsBrowser&) = delete;
    DevToolsBrowser& operator=(const DevToolsBrowser&) = delete;

    QString whyNotStarted() const { return notStarted; }
    // Sends a command, to a tab's session where one is given; answers the command's id, which
    // its answer carries.
    int send(const QString& method, const QJsonObject& params = QJsonObject(), const QString& session = QString());
    // The next answer or event, waiting up to ms for it (the GUI thread's events run
    // meanwhile); an empty object when none came, or when the browser ended.
    QJsonObject next(int ms);
    // Whether the browser still answers: it has not ended nor closed its side of the pipe.
    bool answering() const { return fromBrowser >= 0 && state() != QProcess::NotRunning; }

protected:
    // In the child: the protocol's two ends become its fds 3 (commands) and 4 (answers).
    void setupChildProcess() override;

private:
    void closeChildEnds();

    QString notStarted;
    int toBrowser = -1, fromBrowser = -1;   // this side's ends
    int childCommands = -1, childAnswers = -1;
    QByteArray received;  // what came after the last whole message
    int lastId = 0;
};
