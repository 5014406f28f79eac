// The runner's library table: the libraries that need no window, at their plug-in indexes.
#include "tests/runner/runnerlibraries.h"

#include "libraries/fileiolibrary/fileiolibrary.h"
#include "libraries/languagelibrary/languagelibrary.h"
#include "libraries/mobilemisclibrary/mobilemisclibrary.h"
#include "libraries/platforminfolibrary/platforminfolibrary.h"
#include "libraries/soundlibrary/soundlibrarywindows.h"
#include "libraries/standardlibrary/standardlibrary.h"
#include "libraries/triglibrary/triglibrary.h"
#include "platform/linuxclock.h"
#include "tests/runner/capturelibrary.h"

namespace {

constexpr int LIBRARY_COUNT = 13;

template <typename T>
RunnerLibrary own(T* library) {
    return RunnerLibrary(library, [](IDLL_Vornic_Plugin* plugin) { delete static_cast<T*>(plugin); });
}

// One row per library that needs no window, as libraries/CMakeLists.txt lists them, and the
// capture library in the text I/O library's place. No output window and no desktop: the
// standard library's screen functions answer 0 and the background colour goes nowhere.
const struct {
    int index;
    RunnerLibrary (*make)(const RunnerHost& host);
} LIBRARIES[] = {
    {0, [](const RunnerHost&) { return own(new StandardLibrary({}, std::make_shared<LinuxClock>())); }},
    {1, [](const RunnerHost&) { return own(new TrigLibrary); }},
    {2, [](const RunnerHost& host) { return own(new CaptureLibrary(host.utf8Terminal)); }},
    {4, [](const RunnerHost&) { return own(new PlatformInfoLibrary); }},
    {5, [](const RunnerHost&) { return own(new MobileMiscLibrary(nullptr)); }},
    {9, [](const RunnerHost& host) { return own(new SoundLibraryWindows(host.resolver)); }},
    {10, [](const RunnerHost& host) { return own(new FileIOLibrary(host.fileSystem)); }},
    {11, [](const RunnerHost& host) { return own(new LanguageLibrary(&host.vm)); }},
};

}  // namespace

std::vector<RunnerLibrary> makeRunnerLibraries(const RunnerHost& host) {
    std::vector<RunnerLibrary> libraries;
    for (int i = 0; i < LIBRARY_COUNT; ++i) libraries.push_back(own(new EmptyLibrary));
    for (const auto& row : LIBRARIES) libraries[size_t(row.index)] = row.make(host);
    return libraries;
}
