// SDL2 and SDL2_mixer bound at run time, when the mixer first needs a device: the module
// links neither, so a program that plays nothing never loads them (some 70 libraries).
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <utility>

// The functions of sdlfunctions.def, one pointer each, named as the function.
struct SdlFunctions {
#define SOUND_SDL_FUNCTION(result, name, parameters) result(SDLCALL* name) parameters = nullptr;
#include "soundmodule/sdlfunctions.def"
#undef SOUND_SDL_FUNCTION
};

class SdlBinding {
public:
    // Loading it loads SDL2 too, a library it depends on.
    static constexpr const char* mixerLibrary = "libSDL2_mixer-2.0.so.0";

    // The library the dynamic linker looks for: a soname, or a path.
    explicit SdlBinding(std::string library = mixerLibrary) : library(std::move(library)) {}

    // Loads the library and binds every function, the first time; false: error holds the
    // loader's text, every pointer stays null and the next call tries again.
    bool bind(std::string& error);

    // The bound functions: sdl->Mix_HaltChannel(-1).
    const SdlFunctions* operator->() const { return &functions; }

private:
    std::string library;
    void* handle = nullptr;  // never closed: a module loaded again in this process binds at once
    SdlFunctions functions;
};
