// One QApplication for an app builder test program, with a settings store and home folder of
// its own, so no test reads or writes the user's tool paths.
#include "tests/isolatedhome.h"

int main(int argc, char** argv) { return runWithIsolatedHome(argc, argv, nullptr); }
