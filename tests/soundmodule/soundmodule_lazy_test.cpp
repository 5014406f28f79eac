// The sound module loads SDL2 and SDL2_mixer with the first sound or music, never before.
// This executable links the module alone, so whatever SDL is mapped the module loaded.
#include "soundmodule/vrncsound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Whether a library whose file name starts so is mapped into this process.
bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + library) != std::string::npos) return true;
    return false;
}

[[noreturn]] void failChild(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::_Exit(1);
}

// Runs in a child process: every call that needs no device, then the load; exits 0 when SDL
// came with the load and not before.
[[noreturn]] void callThenLoad(const std::function<void(const char* path)>& load) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (Init(4) != 1) failChild("Init failed");
    StopSounds();
    StopSoundVoice(1);
    SetMusicVolume(0.5f);
    MusicPlaying();
    DeleteSound(1);
    DoPlaySound(1, 1, false);
    StopMusic();
    Reset();
    Shutdown();
    if (Init(4) != 1) failChild("Init failed again");
    if (mapped("libSDL2")) failChild("SDL loaded before the first sound or music");

    const std::string missing = "/nonexistent/vornic/beep.wav";
    load(missing.c_str());
    if (!mapped("libSDL2_mixer-2.0.so") || !mapped("libSDL2-2.0.so")) failChild("SDL not loaded by the load");
    // The device opened: what failed is the file.
    char text[512] = {};
    GetError(text, sizeof text);
    if (text != "Unable to open " + missing) failChild(std::string("unexpected error: ") + text);
    Shutdown();
    std::exit(0);
}

TEST(SoundModuleLoading, SdlComesWithTheFirstSoundOrMusicAndNotBefore) {
    ASSERT_FALSE(mapped("libSDL2")) << "the test itself must link no SDL";
    struct Case {
        const char* name;
        std::function<void(const char* path)> load;
    };
    const Case cases[] = {
        {"LoadSound", [](const char* path) { LoadSound(path); }},
        {"PlayMusic", [](const char* path) { PlayMusic(path, 1, false); }},
    };
    // Each in a process of its own: SDL once loaded stays.
    for (const Case& c : cases) EXPECT_EXIT(callThenLoad(c.load), testing::ExitedWithCode(0), "") << c.name;
}

}  // namespace
