// The runner's library table.
#include "tests/runner/runnerlibraries.h"

#include "tests/runner/capturelibrary.h"

#ifdef VORNIC_RUNNER_BUILTIN_LIBRARIES
#include "libraries/standardlibrary/standardlibrarywindows.h"
#include "libraries/triglibrary/triglibrary.h"
#endif

namespace {

constexpr int LIBRARY_COUNT = 13;
constexpr int TEXT_IO_INDEX = 2;

template <typename T>
void destroy(IDLL_Vornic_Plugin* plugin) {
    delete static_cast<T*>(plugin);
}

}  // namespace

std::vector<std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>> makeRunnerLibraries() {
    std::vector<std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>> libraries;
    for (int i = 0; i < LIBRARY_COUNT; ++i) {
        if (i == TEXT_IO_INDEX)
            libraries.emplace_back(new CaptureLibrary, destroy<CaptureLibrary>);
#ifdef VORNIC_RUNNER_BUILTIN_LIBRARIES
        else if (i == 0)   // no output window, no arguments
            libraries.emplace_back(new StandardLibraryWindows(nullptr, {}), destroy<StandardLibraryWindows>);
        else if (i == 1)
            libraries.emplace_back(new TrigLibrary, destroy<TrigLibrary>);
#endif
        else
            libraries.emplace_back(new EmptyLibrary, destroy<EmptyLibrary>);
    }
    return libraries;
}
