// One QApplication for the IDE tests, with a settings store and home folder of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ide/ideresources.h"
#include "tests/isolatedhome.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    useIsolatedHome(home.path());
    QApplication app(argc, argv);
    initIdeResources();
    return RUN_ALL_TESTS();
}
