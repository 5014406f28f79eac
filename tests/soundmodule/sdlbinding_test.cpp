// The mixer's SDL binding: every function found in the installed SDL2_mixer, the loader's text
// when the library or a function is missing, and the mixer's failure to open audio then.
#include "soundmodule/sdlbinding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/debuglog.h"
#include "soundmodule/sdlsoundmixer.h"

namespace {

// Checks the length first so that text.size() - end.size() cannot wrap around when text is the
// shorter; for "abc" and "bc" it compares the two characters from position 1.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Expands the function table once per entry, so each function reached through sdl-> is checked to
// be still null, and its name is printed if not.
void expectNothingBound(const SdlBinding& sdl) {
#define SOUND_SDL_FUNCTION(result, name, parameters) EXPECT_EQ(sdl->name, nullptr) << #name;
#include "soundmodule/sdlfunctions.def"
#undef SOUND_SDL_FUNCTION
}

TEST(SdlBinding, FindsEveryFunctionInTheInstalledMixerOnce) {
    SdlBinding sdl;
    std::string error;
    ASSERT_TRUE(sdl.bind(error)) << error;
#define SOUND_SDL_FUNCTION(result, name, parameters) EXPECT_NE(sdl->name, nullptr) << #name;
#include "soundmodule/sdlfunctions.def"
#undef SOUND_SDL_FUNCTION
    // Binding a second time on the bound object must also succeed and leave the error text empty.
    EXPECT_TRUE(sdl.bind(error));
    EXPECT_EQ(error, "");
}

TEST(SdlBinding, AMissingLibraryOrFunctionFailsWithTheLoadersTextAndBindsNothing) {
    struct Case {
        const char* library;
        const char* textEnd;
    };
    const Case cases[] = {
        {"libVrncNoSuchMixer.so.0",
         "libVrncNoSuchMixer.so.0: cannot open shared object file: No such file or directory"},
        // a library without SDL: the first row of the table is the one named
        {"libc.so.6", "libc.so.6: undefined symbol: SDL_InitSubSystem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        SdlBinding sdl(c.library);
        std::string error;
        EXPECT_FALSE(sdl.bind(error));
        // Only the end of the text is compared, so whatever the binding writes before the loader's
        // own words is not pinned down.
        EXPECT_TRUE(endsWith(error, c.textEnd)) << error;
        expectNothingBound(sdl);
    }
}

class SdlBindingMixer : public testing::Test {
protected:
    std::string folder;
    std::vector<std::string> log;

    void SetUp() override {
        // mkdtemp writes the created folder's name over the XXXXXX in place, so name holds the
        // path afterwards.
        char name[] = "/tmp/vornic-sdlbinding-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The sink captures this, so TearDown sets an empty sink before the fixture goes away.
        setDebugSink([this](const std::string& line) { log.push_back(line); });
    }

    void TearDown() override {
        setDebugSink({});
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    static std::string error(const SdlSoundMixer& mixer) {
        char buffer[1024] = {};
        mixer.copyError(buffer, sizeof buffer);
        return buffer;
    }
};

TEST_F(SdlBindingMixer, WithoutItsLibraryAudioFailsToOpenAndTheNextSoundTriesAgain) {
    const std::string library = folder + "/libSDL2_mixer-2.0.so.0";
    const std::string missing = folder + "/beep.wav";
    SdlSoundMixer mixer{SdlBinding(library)};
    // Init succeeds with no library present; the library is looked for only when a sound or music
    // is loaded.
    ASSERT_TRUE(mixer.init(4));

    const std::string why = "Unable to open audio: " + library +
                            ": cannot open shared object file: No such file or directory";
    EXPECT_EQ(mixer.loadSound(missing.c_str()), 0);
    EXPECT_EQ(error(mixer), why);
    // Emptied first, so the same text after playMusic shows that playMusic failed again itself
    // rather than leaving the old text.
    mixer.clearError();
    mixer.playMusic(missing.c_str(), 1, false);
    EXPECT_EQ(error(mixer), why);
    EXPECT_FALSE(mixer.musicPlaying());
    // Each failed attempt to open audio logs one ERROR line, so the two calls leave exactly two
    // identical lines.
    EXPECT_EQ(log, std::vector<std::string>(2, "ERROR: " + why + "\n"));

    // Once the library is there, the next sound binds it and opens the device.
    ASSERT_EQ(symlink(VORNIC_SDL_MIXER_LIBRARY, library.c_str()), 0);
    mixer.clearError();
    EXPECT_EQ(mixer.loadSound(missing.c_str()), 0);
    // The failure is now the missing file, which shows that binding and opening the device
    // succeeded on this call.
    EXPECT_EQ(error(mixer), "Unable to open " + missing);
    mixer.shutdown();
    // The file failure adds no line to the debug log.
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
