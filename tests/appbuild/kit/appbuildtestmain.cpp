// One QApplication for an app builder test program, with a settings store, home folder and
// tool environment of its own, so no test reads or writes the user's tool paths or finds a tool
// the machine has.
#include "tests/isolatedhome.h"

int main(int argc, char** argv) { return runWithIsolatedHome(argc, argv, nullptr); }
