// The runner's library table.
#include "tests/runner/runnerlibraries.h"

#include "tests/runner/capturelibrary.h"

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
        else
            libraries.emplace_back(new EmptyLibrary, destroy<EmptyLibrary>);
    }
    return libraries;
}
