// The binding through the dynamic linker: one dlopen, then a dlsym per row of the table.
#include "soundmodule/sdlbinding.h"

#include <dlfcn.h>

#include <type_traits>

// A row that differs from the function's declaration fails the build, not the call.
#define SOUND_SDL_FUNCTION(result, name, parameters)                               \
    static_assert(std::is_same_v<decltype(&::name), decltype(SdlFunctions::name)>, \
                  #name " differs from its declaration in the SDL headers");
#include "soundmodule/sdlfunctions.def"
#undef SOUND_SDL_FUNCTION

namespace {

std::string loaderText() {
    const char* text = dlerror();
    return text ? text : "the dynamic linker gave no reason";
}

}  // namespace

bool SdlBinding::bind(std::string& error) {
    if (handle) return true;
    // Local: the module's SDL stays out of the host's name look-ups. The mixer's handle also
    // finds SDL2's functions, as dlsym searches a library's dependencies too.
    void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
        error = loaderText();
        return false;
    }
    // In the table's order: the first function missing is the one the text names.
    std::string missing;
    auto find = [&](const char* name) -> void* {
        if (!missing.empty()) return nullptr;
        void* address = dlsym(loaded, name);
        if (!address) missing = loaderText();
        return address;
    };
    SdlFunctions bound;
#define SOUND_SDL_FUNCTION(result, name, parameters) \
    bound.name = reinterpret_cast<decltype(bound.name)>(find(#name));
#include "soundmodule/sdlfunctions.def"
#undef SOUND_SDL_FUNCTION
    if (!missing.empty()) {
        error = missing;
        dlclose(loaded);
        return false;
    }
    handle = loaded;
    functions = bound;
    return true;
}
