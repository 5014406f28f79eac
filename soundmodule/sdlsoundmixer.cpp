// SDL2_mixer behind the sound module, called through the binding. Every call comes from the
// host's one thread; SDL mixes on its own audio thread and calls nothing of ours back, so the
// voices' bookkeeping needs no lock.
#include "soundmodule/sdlsoundmixer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/debuglog.h"

namespace {

constexpr int sampleRate = 44100;
constexpr int outputChannels = 2;  // stereo
constexpr int bufferFrames = 1024;  // about 23 ms of latency
// Decoders beyond the built-in WAV ones; any the installed SDL2_mixer lacks stays off.
constexpr int decoders = MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_OPUS | MIX_INIT_MOD;

int mixerVolume(float volume) {
    if (!(volume > 0)) return 0;  // NaN as well
    if (volume >= 1) return MIX_MAX_VOLUME;
    return int(volume * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

// ---- the device ----

// The device opens when the first sound or music is loaded: a program that plays nothing
// loads no SDL and costs no audio thread, and closing a device never opened does not wait
// for one.
bool SdlSoundMixer::init(int voices) {
    shutdown();
    voices = std::clamp(voices, 1, maxVoices);
    generations.assign(size_t(voices), 0);
    return true;
}

bool SdlSoundMixer::ready() {
    if (open) return true;
    std::string why;
    if (!sdl.bind(why)) return audioFailed(why);
    // SIGINT and SIGTERM stay the host's to handle.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!openDevice()) return false;
    sdl->Mix_Init(decoders);
    sdl->Mix_AllocateChannels(int(generations.size()));
    return true;
}

bool SdlSoundMixer::openDevice() {
    auto openMixer = [&] {
        return sdl->Mix_OpenAudio(sampleRate, MIX_DEFAULT_FORMAT, outputChannels, bufferFrames) == 0;
    };
    audioStarted = sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    open = audioStarted && openMixer();
    if (open) return true;
    debugOutputError(std::string("No audio device, sounds play silently: ") + sdl->SDL_GetError());
    if (audioStarted) sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The driver is chosen inside SDL alone: the programs the host starts later inherit
    // its environment unchanged.
    sdl->SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    audioStarted = sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    sdl->SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    open = audioStarted && openMixer();
    if (open) return true;
    std::string why = sdl->SDL_GetError();
    if (audioStarted) sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    return audioFailed(why);
}

bool SdlSoundMixer::audioFailed(const std::string& why) {
    fail("Unable to open audio: " + why);
    debugOutputError(error);
    return false;
}

void SdlSoundMixer::shutdown() {
    reset();
    for (auto& sound : sounds) sdl->Mix_FreeChunk(sound.second);
    sounds.clear();
    generations.clear();
    if (open) {
        sdl->Mix_CloseAudio();
        sdl->Mix_Quit();
        open = false;
    }
    if (audioStarted) sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

void SdlSoundMixer::reset() {
    if (open) sdl->Mix_HaltChannel(-1);
    freeMusic();
}

// ---- sounds and voices ----

int SdlSoundMixer::loadSound(const char* path) {
    if (!ready()) return 0;
    SDL_RWops* file = sdl->SDL_RWFromFile(path, "rb");
    if (!file) {
        fail(std::string("Unable to open ") + path);
        return 0;
    }
    Mix_Chunk* chunk = sdl->Mix_LoadWAV_RW(file, 1);
    if (!chunk) {
        fail(std::string("Unable to load sound ") + path + ": " + sdl->SDL_GetError());
        return 0;
    }
    do
        lastSound = lastSound == INT_MAX ? 1 : lastSound + 1;
    while (sounds.count(lastSound));
    sounds[lastSound] = chunk;
    return lastSound;
}

void SdlSoundMixer::deleteSound(int sound) {
    auto found = sounds.find(sound);
    if (found == sounds.end()) return;
    sdl->Mix_FreeChunk(found->second);  // halts the voices playing it first
    sounds.erase(found);
}

int SdlSoundMixer::playSound(int sound, float volume, bool looped) {
    auto found = sounds.find(sound);
    if (found == sounds.end()) {
        fail("Unable to play sound " + std::to_string(sound) + ": no such sound");
        return -1;
    }
    // The channel is picked here, so its volume is set before the sound starts on it.
    int channel = 0;
    while (channel < int(generations.size()) && sdl->Mix_Playing(channel)) ++channel;
    if (channel == int(generations.size())) {
        fail("Unable to play sound: all " + std::to_string(generations.size()) + " voices are playing");
        return -1;
    }
    sdl->Mix_Volume(channel, mixerVolume(volume));
    // Mix_PlayChannel is a macro for this, with no time limit (-1).
    if (sdl->Mix_PlayChannelTimed(channel, found->second, looped ? -1 : 0, -1) < 0) {
        fail(std::string("Unable to play sound: ") + sdl->SDL_GetError());
        return -1;
    }
    int& generation = generations[size_t(channel)];
    generation = generation % maxGeneration + 1;
    return generation << channelBits | channel;
}

void SdlSoundMixer::stopSounds() {
    if (open) sdl->Mix_HaltChannel(-1);
}

void SdlSoundMixer::stopVoice(int voice) {
    if (voice <= 0) return;
    size_t channel = size_t(voice & (maxVoices - 1));
    if (open && channel < generations.size() && generations[channel] == voice >> channelBits)
        sdl->Mix_HaltChannel(int(channel));
}

// ---- music ----

void SdlSoundMixer::playMusic(const char* path, float volume, bool looped) {
    freeMusic();
    if (!ready()) return;
    SDL_RWops* file = sdl->SDL_RWFromFile(path, "rb");
    if (!file) {
        fail(std::string("Unable to open ") + path);
        return;
    }
    music = sdl->Mix_LoadMUS_RW(file, 1);
    if (!music) {
        fail(std::string("Unable to load music ") + path + ": " + sdl->SDL_GetError());
        return;
    }
    sdl->Mix_VolumeMusic(mixerVolume(volume));
    if (sdl->Mix_PlayMusic(music, looped ? -1 : 1) != 0) {
        fail(std::string("Unable to play music ") + path + ": " + sdl->SDL_GetError());
        freeMusic();
    }
}

void SdlSoundMixer::stopMusic() { freeMusic(); }

bool SdlSoundMixer::musicPlaying() const { return open && sdl->Mix_PlayingMusic() != 0; }

void SdlSoundMixer::setMusicVolume(float volume) {
    if (open) sdl->Mix_VolumeMusic(mixerVolume(volume));
}

void SdlSoundMixer::freeMusic() {
    if (!music) return;
    sdl->Mix_HaltMusic();
    sdl->Mix_FreeMusic(music);
    music = nullptr;
}

// ---- errors ----

void SdlSoundMixer::fail(const std::string& text) { error = text; }

void SdlSoundMixer::copyError(char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    size_t n = std::min(error.size(), size_t(size - 1));
    std::memcpy(buffer, error.data(), n);
    buffer[n] = '\0';
}
