// Test programs with Qt windows run under one QApplication with a home folder, settings store
// and tool environment of their own, so no test reads or writes the user's settings or finds
// the machine's tools by chance.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "tests/toolenvironment.h"

// The test program's whole run; prepare (or null) runs once the application exists.
inline int runWithIsolatedHome(int argc, char** argv, void (*prepare)()) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    // Before the application exists: QSettings and the standard folders read these once. The
    // system-wide settings folders are the home's too, so no store of the machine's shows through.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (home.path() + "/config-dirs").toLocal8Bit());
    if (!enterToolEnvironmentOfItsOwn(home.path() + "/commands")) return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare) prepare();
    return RUN_ALL_TESTS();
}
