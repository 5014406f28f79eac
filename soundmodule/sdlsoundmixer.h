// The sound module's work on SDL2_mixer: the device and its mixing channels as voices,
// sounds kept by number, one streamed music, and the text of the last failure.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "soundmodule/sdlbinding.h"

class SdlSoundMixer {
public:
    // A voice number holds its channel in the low bits and the channel's generation above.
    static constexpr int channelBits = 8;
    static constexpr int maxVoices = 1 << channelBits;
    static constexpr int maxGeneration = 0x7FFFFFFF >> channelBits;

    // SDL is loaded through the binding when the device first opens.
    explicit SdlSoundMixer(SdlBinding sdl = SdlBinding()) : sdl(std::move(sdl)) {}

    // Takes the number of voices; the device opens with the first sound or music loaded,
    // and until then nothing calls SDL. Without a usable device the voices are mixed into
    // silence (SDL's "dummy" driver); without SDL itself nothing loads.
    bool init(int voices);
    void shutdown();
    void reset();

    int loadSound(const char* path);
    void deleteSound(int sound);
    int playSound(int sound, float volume, bool looped);
    void stopSounds();
    void stopVoice(int voice);

    void playMusic(const char* path, float volume, bool looped);
    void stopMusic();
    bool musicPlaying() const;
    void setMusicVolume(float volume);

    void clearError() { error.clear(); }
    void copyError(char* buffer, int size) const;

private:
    bool ready();   // the device is open, SDL loaded and it opened now if need be; false: error
    bool openDevice();
    bool audioFailed(const std::string& why);   // false, with the error set and logged
    void fail(const std::string& text);
    void freeMusic();

    SdlBinding sdl;
    bool audioStarted = false;   // the audio subsystem is ours to quit
    bool open = false;           // the mixer is open
    std::map<int, Mix_Chunk*> sounds;
    int lastSound = 0;
    std::vector<int> generations;   // per channel: of the voice started on it last
    Mix_Music* music = nullptr;
    std::string error;
};
