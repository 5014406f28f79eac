// SIGTERM, SIGHUP and SIGINT reach the IDE as a Qt signal on the GUI thread, so that a kill, a
// session's end or Ctrl+C in its terminal closes the IDE as its close button does, once the
// tools and servers it started end.
#pragma once

#include <QObject>

class QuitSignalWatcher : public QObject {
    Q_OBJECT

public:
    // Takes the three signals over from their default for the life of the process (one that
    // was ignored at start stays ignored); without a pipe for them they keep ending the
    // process at once.
    explicit QuitSignalWatcher(QObject* parent = nullptr);

Q_SIGNALS:
    // One of the signals arrived (several that arrive together give one notice).
    void quitRequested();
};
