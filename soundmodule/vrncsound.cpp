// The sound module's exported functions over the one mixer of the process. The clearing of
// the error text happens here, in one place, for every function it applies to.
#include "soundmodule/vrncsound.h"

#include "soundmodule/sdlsoundmixer.h"

namespace {

SdlSoundMixer& mixer() {
    static SdlSoundMixer instance;
    return instance;
}

// The mixer of a call that starts with an empty error text.
SdlSoundMixer& cleared() {
    mixer().clearError();
    return mixer();
}

}  // namespace

int Init(int voices) { return cleared().init(voices) ? 1 : 0; }
void Shutdown() { cleared().shutdown(); }
void Reset() { cleared().reset(); }
int LoadSound(const char* path) { return cleared().loadSound(path); }
void DeleteSound(int sound) { cleared().deleteSound(sound); }
int DoPlaySound(int sound, float volume, bool looped) { return cleared().playSound(sound, volume, looped); }
void StopSounds() { cleared().stopSounds(); }
void PlayMusic(const char* path, float volume, bool looped) { cleared().playMusic(path, volume, looped); }
void StopMusic() { cleared().stopMusic(); }
bool MusicPlaying() { return cleared().musicPlaying(); }
void SetMusicVolume(float volume) { cleared().setMusicVolume(volume); }
// A failure reported before it stays readable through a voice being stopped.
void StopSoundVoice(int voice) { mixer().stopVoice(voice); }
void GetError(char* buffer, int size) { mixer().copyError(buffer, size); }
