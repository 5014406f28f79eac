// The recording sound module. Built twice: complete, and as an older module without
// GetError (FAKE_SOUND_WITHOUT_GETERROR).
#include "tests/libraries/fakesoundmodule.h"

#include "soundmodule/vrncsound.h"

#include <algorithm>
#include <cstring>
#include <sstream>

// Created on the first call and the same object after it.
FakeSoundModule& fakeSoundModule() {
    static FakeSoundModule module;
    return module;
}

namespace {

// written is zero only for the first argument, so the separator goes between arguments:
// record("DoPlaySound", 100, 0.5f, true) logs "DoPlaySound(100, 0.5, 1)", a bool streaming as 1 or
// 0.
template <typename... Args>
void record(const char* name, const Args&... args) {
    std::ostringstream call;
    call << name << '(';
    int written = 0;
    ((call << (written++ ? ", " : "") << args), ...);
    call << ')';
    fakeSoundModule().calls.push_back(call.str());
}

}  // namespace

int Init(int voices) {
    record("Init", voices);
    return 1;
}
void Shutdown() { record("Shutdown"); }
void Reset() { record("Reset"); }
int LoadSound(const char* path) {
    record("LoadSound", path);
    FakeSoundModule& m = fakeSoundModule();
    // With nextSound at 0 every load answers 0; otherwise loads answer 100, 101, 102 and so on.
    return m.nextSound == 0 ? 0 : m.nextSound++;
}
void DeleteSound(int sound) { record("DeleteSound", sound); }
int DoPlaySound(int sound, float volume, bool looped) {
    record("DoPlaySound", sound, volume, looped);
    return fakeSoundModule().voice;
}
void StopSounds() { record("StopSounds"); }
void PlayMusic(const char* path, float volume, bool looped) { record("PlayMusic", path, volume, looped); }
void StopMusic() { record("StopMusic"); }
bool MusicPlaying() {
    record("MusicPlaying");
    return fakeSoundModule().musicPlaying;
}
void SetMusicVolume(float volume) { record("SetMusicVolume", volume); }
void StopSoundVoice(int voice) { record("StopSoundVoice", voice); }

#ifndef FAKE_SOUND_WITHOUT_GETERROR
void GetError(char* buffer, int size) {
    record("GetError", size);
    const std::string& text = fakeSoundModule().error;
    // With the unterminated flag all size bytes are filled by repeating the text, or with 'x' when
    // it is empty, and no NUL is written.
    if (fakeSoundModule().unterminatedError) {
        for (int i = 0; i < size; ++i) buffer[i] = text.empty() ? 'x' : text[size_t(i) % text.size()];
        return;
    }
    // Otherwise the text is cut to leave room for the NUL: "disk" with a size of 3 writes "di" and
    // a NUL.
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
#endif
