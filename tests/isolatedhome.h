// Test programs with Qt windows run with a home folder and settings store of their own, so
// no test reads or writes the user's settings.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Before the QApplication exists: QSettings and the standard folders read these once.
inline void useIsolatedHome(const QString& home) {
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}
