// SDL2_mixer behind the sound module. Every call comes from the host's one thread; SDL
// mixes on its own audio thread and calls nothing of ours back, so the voices' bookkeeping
// needs no lock.
#include "soundmodule/sdlsoundmixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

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

bool openMixer() { return Mix_OpenAudio(sampleRate, MIX_DEFAULT_FORMAT, outputChannels, bufferFrames) == 0; }

}  // namespace

// ---- the device ----

bool SdlSoundMixer::init(int voices) {
    shutdown();
    // SIGINT and SIGTERM stay the host's to handle.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!openDevice()) return false;
    Mix_Init(decoders);
    voices = std::clamp(voices, 1, maxVoices);
    Mix_AllocateChannels(voices);
    generations.assign(size_t(voices), 0);
    return true;
}

bool SdlSoundMixer::openDevice() {
    audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    open = audioStarted && openMixer();
    if (open) return true;
    debugOutputError(std::string("No audio device, sounds play silently: ") + SDL_GetError());
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The driver is chosen inside SDL alone: the programs the host starts later inherit
    // its environment unchanged.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    open = audioStarted && openMixer();
    if (open) return true;
    fail(std::string("Unable to open audio: ") + SDL_GetError());
    debugOutputError(error);
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    return false;
}

void SdlSoundMixer::shutdown() {
    reset();
    for (auto& sound : sounds) Mix_FreeChunk(sound.second);
    sounds.clear();
    generations.clear();
    if (open) {
        Mix_CloseAudio();
        Mix_Quit();
        open = false;
    }
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

void SdlSoundMixer::reset() {
    if (open) Mix_HaltChannel(-1);
    freeMusic();
}

// ---- sounds and voices ----

int SdlSoundMixer::loadSound(const char* path) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file) {
        fail(std::string("Unable to open ") + path);
        return 0;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
    if (!chunk) {
        fail(std::string("Unable to load sound ") + path + ": " + Mix_GetError());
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
    Mix_FreeChunk(found->second);  // halts the voices playing it first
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
    while (channel < int(generations.size()) && Mix_Playing(channel)) ++channel;
    if (channel == int(generations.size())) {
        fail("Unable to play sound: all " + std::to_string(generations.size()) + " voices are playing");
        return -1;
    }
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, found->second, looped ? -1 : 0) < 0) {
        fail(std::string("Unable to play sound: ") + Mix_GetError());
        return -1;
    }
    int& generation = generations[size_t(channel)];
    generation = generation % maxGeneration + 1;
    return generation << channelBits | channel;
}

void SdlSoundMixer::stopSounds() {
    if (open) Mix_HaltChannel(-1);
}

void SdlSoundMixer::stopVoice(int voice) {
    if (voice <= 0) return;
    size_t channel = size_t(voice & (maxVoices - 1));
    if (channel < generations.size() && generations[channel] == voice >> channelBits)
        Mix_HaltChannel(int(channel));
}

// ---- music ----

void SdlSoundMixer::playMusic(const char* path, float volume, bool looped) {
    freeMusic();
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file) {
        fail(std::string("Unable to open ") + path);
        return;
    }
    music = Mix_LoadMUS_RW(file, 1);
    if (!music) {
        fail(std::string("Unable to load music ") + path + ": " + Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixerVolume(volume));
    if (Mix_PlayMusic(music, looped ? -1 : 1) != 0) {
        fail(std::string("Unable to play music ") + path + ": " + Mix_GetError());
        freeMusic();
    }
}

void SdlSoundMixer::stopMusic() { freeMusic(); }

bool SdlSoundMixer::musicPlaying() const { return open && Mix_PlayingMusic() != 0; }

void SdlSoundMixer::setMusicVolume(float volume) {
    if (open) Mix_VolumeMusic(mixerVolume(volume));
}

void SdlSoundMixer::freeMusic() {
    if (!music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music);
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
