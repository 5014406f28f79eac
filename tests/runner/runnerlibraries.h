// The function libraries the runner compiles and runs with, one per plug-in index 0 to 12.
#pragma once

#include <memory>
#include <vector>

#include "vm/idll_vornic_plugin.h"

// Libraries that exist and run without a window, in plug-in order (the standard and vector
// libraries in builds that have them); an empty library stands in for every other index, and
// the capture library for the text I/O library (index 2).
std::vector<std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>> makeRunnerLibraries();
