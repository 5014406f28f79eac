// The quit signals' pipe watched by the event loop.
#include "ide/quitsignalwatcher.h"

#include <QSocketNotifier>

#include "platform/linuxquitsignals.h"

// Without a pipe (a negative descriptor) no notifier is made, so quitRequested is never emitted.
QuitSignalWatcher::QuitSignalWatcher(QObject* parent) : QObject(parent) {
    const int readEnd = platform::watchQuitSignals();
    if (readEnd < 0) return;
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, readEnd] {
        // The notice is given only when takeQuitSignals answers true for this wake.
        if (platform::takeQuitSignals(readEnd)) Q_EMIT quitRequested();
    });
}
