// The environment a test starts the vornicmobile executable in: drawn on X, its boxes answered
// on standard error, and a home and settings store of the test's own.
#pragma once

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment ideEnvironmentOnX(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("VORNIC_HEADLESS_DIALOGS", "1");
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    return environment;
}
