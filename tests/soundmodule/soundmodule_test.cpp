// The sound module through its thirteen functions, mixing into SDL's "disk" driver: what a
// person would hear is read back from the file of raw samples the driver writes (44100
// frames a second, two 16-bit channels), after Shutdown has closed it.
#include "soundmodule/vrncsound.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// The rate the disk driver's file is read at: a count of frames divided by it gives seconds.
constexpr int outputRate = 44100;
constexpr double beepSeconds = 0.1;


// Appends the low byte first; with bytes 2, 0x1234 becomes 0x34 then 0x12.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// A mono 16-bit WAV file of a 440 Hz tone at about a third of full scale.
std::string toneWave(double seconds) {
    // The tone is written at 22050 frames a second, half the output rate, so 0.1 s is 2205 frames
    // here.
    const uint32_t rate = 22050, frames = uint32_t(seconds * rate);
    std::string samples;
    for (uint32_t i = 0; i < frames; ++i)
        putLittleEndian(samples, uint16_t(int16_t(12000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
    std::string wave = "RIFF";
    // The RIFF size counts everything after it: "WAVE" (4), the fmt header (8), its body (16) and
    // the data header (8) make the 36, plus the samples.
    putLittleEndian(wave, 36 + uint32_t(samples.size()), 4);
    wave += "WAVEfmt ";
    putLittleEndian(wave, 16, 4);
    putLittleEndian(wave, 1, 2);         // PCM
    putLittleEndian(wave, 1, 2);         // mono
    putLittleEndian(wave, rate, 4);
    // 22050 frames of 2 bytes give 44100 bytes a second.
    putLittleEndian(wave, rate * 2, 4);  // bytes a second
    putLittleEndian(wave, 2, 2);         // bytes a frame
    // Bits per sample.
    putLittleEndian(wave, 16, 2);
    wave += "data";
    putLittleEndian(wave, uint32_t(samples.size()), 4);
    return wave + samples;
}

// What the driver wrote: a frame is heard when either channel is not 0.
struct Heard {
    std::vector<int16_t> samples;  // interleaved left and right

    size_t frames() const { return samples.size() / 2; }
    bool frameHeard(size_t f) const { return samples[2 * f] != 0 || samples[2 * f + 1] != 0; }
    double seconds() const {
        size_t heard = 0;
        for (size_t f = 0; f < frames(); ++f) heard += frameHeard(f);
        // Counts heard frames, not the recording's length: 4410 non-silent frames give 0.1 s
        // however much silence surrounds them.
        return double(heard) / outputRate;
    }
    int peak() const {
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    // Whether anything is heard in the last stretch of that length.
    bool heardAtTheEnd(double seconds) const {
        // Clamped to frames() so that frames() - tail cannot wrap around when the recording is
        // shorter than the stretch asked for.
        size_t tail = std::min(frames(), size_t(seconds * outputRate));
        for (size_t f = frames() - tail; f < frames(); ++f)
            if (frameHeard(f)) return true;
        return false;
    }
};

// Each open starts a new numbered file of samples through SDL_DISKAUDIOFILE, and close shuts the
// module down and reads that file back, so open and close must come in pairs around the sounds
// measured.
class SoundModuleTest : public testing::Test {
protected:
    std::string folder;
    std::string beep;
    // Numbers the files; open increments it before naming, so outputFile always names the current
    // recording.
    int recordings = 0;

    void SetUp() override {
        char name[] = "/tmp/vornic-soundmodule-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        beep = writeFile("beep.wav", toneWave(beepSeconds));
        setenv("SDL_AUDIODRIVER", "disk", 1);
    }

    void TearDown() override {
        // Also covers tests that open without close.
        Shutdown();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "/" + name;
    }

    std::string outputFile() const { return folder + "/heard" + std::to_string(recordings) + ".raw"; }

    // Lets the open device play ms of sound. The disk driver writes as fast as it is given the
    // processor, which on a busy machine falls behind the clock: the wait is for the sound it
    // wrote, not for the time that passed.
    void listen(int ms) {
        const auto written = [&] {
            struct stat status {};
            return stat(outputFile().c_str(), &status) == 0 ? status.st_size : off_t(0);
        };
        // A frame is 4 bytes (two channels of 2 bytes): 400 ms gives 400 * 44100 / 1000 = 17640
        // frames, or 70560 bytes past what was already written. Multiplying before dividing keeps
        // whole milliseconds exact.
        const off_t wanted = written() + off_t(ms) * outputRate / 1000 * 4;
        // A stalled driver ends the wait after 10 s, and the checks that follow then fail rather
        // than hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (written() < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Opens the device into a new file of samples.
    void open() {
        ++recordings;
        // Set before anything opens the device, so the driver writes into this recording's file.
        setenv("SDL_DISKAUDIOFILE", outputFile().c_str(), 1);
        // Ten voices, the number the voice test fills.
        ASSERT_EQ(Init(10), 1) << error();
    }

    // What the device was given since open.
    Heard close() {
        // Shuts down first, so the device is closed before its file is read.
        Shutdown();
        std::ifstream in(outputFile(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Heard heard;
        // Two bytes a sample; an odd trailing byte is dropped.
        heard.samples.resize(bytes.size() / 2);
        std::memcpy(heard.samples.data(), bytes.data(), heard.samples.size() * 2);
        return heard;
    }

    Heard record(const std::function<void()>& play) {
        open();
        play();
        return close();
    }

    std::string error() {
        char buffer[1024] = {};
        GetError(buffer, sizeof buffer);
        return buffer;
    }
};

TEST_F(SoundModuleTest, ASoundIsHeardOnceAtItsLengthAndALoopedOneGoesOn) {
    Heard once = record([&] {
        int sound = LoadSound(beep.c_str());
        // ASSERT inside the lambda only leaves the lambda; close still runs.
        ASSERT_GT(sound, 0) << error();
        EXPECT_GT(DoPlaySound(sound, 1, false), 0) << error();
        listen(400);
    });
    // The recording covers at least most of the 400 ms waited, so a beep of 0.1 s heard within
    // 0.02 s is its real length.
    EXPECT_GT(once.frames(), size_t(0.3 * outputRate));
    EXPECT_NEAR(once.seconds(), beepSeconds, 0.02);
    // Full volume keeps the tone near its amplitude of 12000.
    EXPECT_GT(once.peak(), 8000);
    // The last 0.2 s is silent: the beep ended and was not repeated.
    EXPECT_FALSE(once.heardAtTheEnd(0.2));

    Heard looped = record([&] {
        EXPECT_GT(DoPlaySound(LoadSound(beep.c_str()), 1, true), 0) << error();
        listen(400);
    });
    // More than three beep lengths in 400 ms shows the sound started again after it ended.
    EXPECT_GT(looped.seconds(), 3 * beepSeconds);
    EXPECT_TRUE(looped.heardAtTheEnd(0.05));
}

TEST_F(SoundModuleTest, EachWayOfStoppingSilencesALoopedSound) {
    struct Case {
        const char* name;
        std::function<void(int sound, int voice)> stop;
    };
    const Case cases[] = {
        {"StopSoundVoice", [](int, int voice) { StopSoundVoice(voice); }},
        {"StopSounds", [](int, int) { StopSounds(); }},
        {"DeleteSound", [](int sound, int) { DeleteSound(sound); }},
        {"Reset", [](int, int) { Reset(); }},
    };
    // Each way gets its own recording, with the sound loaded again after the device reopens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard = record([&] {
            int sound = LoadSound(beep.c_str());
            int voice = DoPlaySound(sound, 1, true);
            listen(300);
            c.stop(sound, voice);
            listen(250);
        });
        // More than two beep lengths heard in the 300 ms before the stop, then silence for the
        // last 150 ms of the 250 ms after it.
        EXPECT_GT(heard.seconds(), 2 * beepSeconds);
        EXPECT_FALSE(heard.heardAtTheEnd(0.15));
    }
}

// Voice numbers stay distinct even when the channel is reused, so stopping the first voice, 0 or
// -1 must leave the second playing: the 500 ms heard before stopping it gives more than 0.4 s.
TEST_F(SoundModuleTest, AnOldVoiceNumberNeverStopsALaterSoundOnItsChannel) {
    Heard heard = record([&] {
        int sound = LoadSound(beep.c_str());
        int first = DoPlaySound(sound, 1, true);
        StopSounds();
        int second = DoPlaySound(sound, 1, true);  // on the channel the first one left
        EXPECT_GT(second, 0);
        EXPECT_NE(second, first);
        StopSoundVoice(first);
        StopSoundVoice(0);
        StopSoundVoice(-1);
        listen(500);
        StopSoundVoice(second);
        listen(250);
    });
    EXPECT_GT(heard.seconds(), 0.4);
    EXPECT_FALSE(heard.heardAtTheEnd(0.15));
}

TEST_F(SoundModuleTest, TenVoicesSoundAtOnceAndAnEleventhWaitsForOneToStop) {
    open();
    int sound = LoadSound(beep.c_str());
    std::vector<int> voices;
    for (int i = 0; i < 10; ++i) {
        voices.push_back(DoPlaySound(sound, 0.1f, true));
        EXPECT_GT(voices.back(), 0) << i;
    }
    std::sort(voices.begin(), voices.end());
    // Sorting then unique shows all ten voices are distinct.
    EXPECT_EQ(std::unique(voices.begin(), voices.end()), voices.end());
    EXPECT_EQ(DoPlaySound(sound, 1, false), -1);
    EXPECT_EQ(error(), "Unable to play sound: all 10 voices are playing");
    StopSoundVoice(voices[3]);
    // Stopping a voice does not empty the text; the successful play after it does.
    EXPECT_EQ(error(), "Unable to play sound: all 10 voices are playing");  // kept
    EXPECT_GT(DoPlaySound(sound, 1, false), 0);
    EXPECT_EQ(error(), "");
}

TEST_F(SoundModuleTest, VolumesRunFromSilenceToFullAndAreClamped) {
    // Records one unlooped beep at the given volume and returns its peak.
    auto peakAt = [&](float volume) {
        return record([&] {
                   DoPlaySound(LoadSound(beep.c_str()), volume, false);
                   listen(200);
               })
            .peak();
    };
    const int full = peakAt(1);
    EXPECT_GT(full, 8000);
    // Volume 2 peaks like 1, so volumes above full are clamped.
    EXPECT_EQ(peakAt(2), full);
    // Half volume gives about half the peak: from 12000 full, 6000 within 600.
    EXPECT_NEAR(peakAt(0.5f), full / 2, full / 20);
    // Zero, negative and NaN volumes all mix to silence.
    for (float silent : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) EXPECT_EQ(peakAt(silent), 0) << silent;
}

TEST_F(SoundModuleTest, MusicPlaysUntilItEndsOrIsStoppedAndItsVolumeChanges) {
    Heard heard = record([&] {
        PlayMusic(beep.c_str(), 1, true);
        EXPECT_EQ(error(), "");
        EXPECT_TRUE(MusicPlaying());
        listen(300);
        // 300 ms is three times the music's length, so it is still playing only because it loops.
        EXPECT_TRUE(MusicPlaying());  // looped past its length
        StopMusic();
        // MusicPlaying turns false straight after StopMusic, without waiting for the mixer.
        EXPECT_FALSE(MusicPlaying());

        PlayMusic(beep.c_str(), 1, false);
        EXPECT_TRUE(MusicPlaying());
        listen(400);
        EXPECT_FALSE(MusicPlaying());  // played once and ended
    });
    EXPECT_GT(heard.seconds(), 0.3);

    // Silent for 300 ms at volume 0, loud for 300 ms, then silent after Reset: the total heard
    // falls between 0.15 and 0.45 s only if just the middle stretch sounded.
    Heard quietThenLoud = record([&] {
        PlayMusic(beep.c_str(), 0, true);
        listen(300);
        SetMusicVolume(1);
        listen(300);
        Reset();
        EXPECT_FALSE(MusicPlaying());
        listen(200);
    });
    EXPECT_GT(quietThenLoud.seconds(), 0.15);
    EXPECT_LT(quietThenLoud.seconds(), 0.45);
    EXPECT_FALSE(quietThenLoud.heardAtTheEnd(0.1));
}

TEST_F(SoundModuleTest, FailuresAnswerNothingAndLeaveATextThatOnlyTheNextCallEmpties) {
    open();
    const std::string missing = folder + "/missing.wav";
    const std::string notSound = writeFile("notes.txt", "not a sound at all\n");

    EXPECT_EQ(LoadSound(missing.c_str()), 0);
    EXPECT_EQ(error(), "Unable to open " + missing);
    EXPECT_EQ(LoadSound(notSound.c_str()), 0);
    // rfind with position 0 tests that the text starts with the prefix; what the decoder adds
    // after it is not pinned down.
    EXPECT_EQ(error().rfind("Unable to load sound " + notSound + ": ", 0), 0u) << error();
    EXPECT_EQ(DoPlaySound(9999, 1, false), -1);
    EXPECT_EQ(error(), "Unable to play sound 9999: no such sound");
    PlayMusic(missing.c_str(), 1, true);
    EXPECT_EQ(error(), "Unable to open " + missing);
    PlayMusic(notSound.c_str(), 1, true);
    EXPECT_EQ(error().rfind("Unable to load music " + notSound + ": ", 0), 0u) << error();
    StopSoundVoice(12345);
    // Stopping an unknown voice leaves the text set by the failed music load; MusicPlaying after
    // it leaves the text empty.
    EXPECT_EQ(error().rfind("Unable to load music", 0), 0u);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_EQ(error(), "");

    // At most size - 1 characters and a NUL; a buffer of no size is left alone.
    EXPECT_EQ(LoadSound(missing.c_str()), 0);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // Size 5 copies four characters and a NUL.
    GetError(buffer, 5);
    EXPECT_STREQ(buffer, "Unab");
    GetError(buffer, 1);
    // Size 1 leaves only the NUL.
    EXPECT_STREQ(buffer, "");
    buffer[0] = '#';
    GetError(buffer, 0);
    // Size 0 leaves the first byte as it was.
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(SoundModuleTest, WithoutAUsableDeviceSoundsMixIntoSilenceAndTheEnvironmentStays) {
    const std::string log = folder + "/debug.log";
    setenv("VORNIC_DEBUG_LOG", log.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    // Init succeeds although the named driver does not exist.
    ASSERT_EQ(Init(10), 1) << error();
    // The module left the variable as the test set it.
    EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "nosuchdriver");
    int sound = LoadSound(beep.c_str());
    EXPECT_GT(sound, 0) << error();
    // Without a device the sound still loads and gets a voice.
    EXPECT_GT(DoPlaySound(sound, 1, false), 0) << error();
    Shutdown();
    unsetenv("VORNIC_DEBUG_LOG");

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Shutdown comes before the log is read; the failed device adds exactly one line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR: No audio device, sounds play silently: ", 0), 0u) << lines[0];
}

TEST_F(SoundModuleTest, TheDeviceOpensWithTheFirstSoundOrMusicLoaded) {
    struct Case {
        const char* name;
        std::function<void(const std::string& beep)> load;
    };
    const Case cases[] = {
        {"LoadSound", [](const std::string& beep) { EXPECT_GT(LoadSound(beep.c_str()), 0); }},
        {"PlayMusic", [](const std::string& beep) { PlayMusic(beep.c_str(), 1, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // After open and after every call that needs no device, SDL audio is still not
        // initialised; playing sound 1 answers -1 without opening it.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        StopSounds();
        StopSoundVoice(1);
        SetMusicVolume(1);
        EXPECT_FALSE(MusicPlaying());
        EXPECT_EQ(DoPlaySound(1, 1, false), -1);
        Reset();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        c.load(beep);
        EXPECT_EQ(error(), "");
        // The first load opens the device, and Shutdown closes it again, so the next case starts
        // from nothing.
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        Shutdown();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

TEST_F(SoundModuleTest, OpenDevicesDecodeWaveAndOggVorbis) {
    open();
    ASSERT_GT(LoadSound(beep.c_str()), 0) << error();  // the device opens with the first sound
    std::vector<std::string> decoders;
    // The list is read after the first sound has opened the device.
    for (int i = 0; i < Mix_GetNumChunkDecoders(); ++i) decoders.push_back(Mix_GetChunkDecoder(i));
    EXPECT_NE(std::find(decoders.begin(), decoders.end(), "WAVE"), decoders.end());
    EXPECT_NE(std::find(decoders.begin(), decoders.end(), "OGG"), decoders.end());
}

}  // namespace
