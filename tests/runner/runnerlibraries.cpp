// The runner's library table: the display-free libraries of the build at their indexes.
#include "tests/runner/runnerlibraries.h"

#include "tests/runner/capturelibrary.h"

#ifdef VORNIC_RUN_WITH_LIBRARIES
#include "libraries/standardlibrary/standardlibrarywindows.h"
#include "libraries/triglibrary/triglibrary.h"
#endif

namespace {

constexpr int LIBRARY_COUNT = 13;
constexpr int STANDARD_INDEX = 0;
constexpr int TRIG_INDEX = 1;
constexpr int TEXT_IO_INDEX = 2;

template <typename T>
void destroy(IDLL_Vornic_Plugin* plugin) {
    delete static_cast<T*>(plugin);
}

}  // namespace

std::vector<std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>> makeRunnerLibraries() {
    std::vector<std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>> libraries;
    for (int i = 0; i < LIBRARY_COUNT; ++i) {
#ifdef VORNIC_RUN_WITH_LIBRARIES
        // No output window: the standard library's mouse and screen functions see none.
        if (i == STANDARD_INDEX) {
            libraries.emplace_back(new StandardLibraryWindows(nullptr, {}), destroy<StandardLibraryWindows>);
            continue;
        }
        if (i == TRIG_INDEX) {
            libraries.emplace_back(new TrigLibrary, destroy<TrigLibrary>);
            continue;
        }
#else
        (void)STANDARD_INDEX;
        (void)TRIG_INDEX;
#endif
        if (i == TEXT_IO_INDEX)
            libraries.emplace_back(new CaptureLibrary, destroy<CaptureLibrary>);
        else
            libraries.emplace_back(new EmptyLibrary, destroy<EmptyLibrary>);
    }
    return libraries;
}
