// The quit signals' pipe watched by the event loop.
#include "ide/quitsignalwatcher.h"

#include <QSocketNotifier>

#include "platform/linuxquitsignals.h"

QuitSignalWatcher::QuitSignalWatcher(QObject* parent) : QObject(parent), readEnd(platform::watchQuitSignals()) {
    if (readEnd < 0) return;
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (platform::takeQuitSignals(readEnd)) Q_EMIT quitRequested();
    });
}
