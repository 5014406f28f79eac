// One QApplication for the IDE tests, with a settings store and home folder of their own.
#include "ide/ideresources.h"
#include "tests/isolatedhome.h"

int main(int argc, char** argv) { return runWithIsolatedHome(argc, argv, initIdeResources); }
