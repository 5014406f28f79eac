// Loading the sound module: the two failure texts keep the module's historical name, as
// users and their notes know it.
#include "libraries/soundlibrary/soundlibrarywindows.h"

#include "platform/linuxfiles.h"

namespace {

// The loader's text is cut as the system's message text was.
constexpr size_t loaderTextLimit = 255;

}  // namespace

SoundLibraryWindows::SoundLibraryWindows(std::shared_ptr<FilePathResolver> resolver,
                                         std::string modulePath)
    : SoundLibrary(std::move(resolver)), modulePath(std::move(modulePath)) {}

std::string SoundLibraryWindows::defaultModulePath() {
    return platform::applicationFolder() + "/" + moduleFileName;
}

bool SoundLibraryWindows::bindModule() {
    if (!sharedModule.open(modulePath)) {
        soundError = "Error loading VrncSound.dll: " + sharedModule.lastError.substr(0, loaderTextLimit);
        return false;
    }
    // In the table's order: the first function missing is the one the text names.
    bool complete = true;
#define SOUND_MODULE_FUNCTION(result, name, parameters)                          \
    if (complete) {                                                               \
        void* address = sharedModule.function(#name);                             \
        complete = address != nullptr;                                            \
        module.name = reinterpret_cast<decltype(module.name)>(address);          \
    }
#include "soundmodule/vrncsound.def"
#undef SOUND_MODULE_FUNCTION
    if (complete) return true;
    soundError = "Unable to find sound functions in VrncSound.dll. Wrong version?: " +
                 sharedModule.lastError.substr(0, loaderTextLimit);
    module = SoundModuleFunctions();
    sharedModule.close();
    return false;
}

void SoundLibraryWindows::releaseModule() { sharedModule.close(); }
