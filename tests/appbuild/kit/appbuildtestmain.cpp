// One QApplication for an app builder test program, with a settings store and home folder of
// its own, so no test reads or writes the user's tool paths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "tests/isolatedhome.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    useIsolatedHome(home.path());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
