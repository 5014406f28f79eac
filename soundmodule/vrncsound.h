// The sound module's interface: plain C functions that the sound library finds by name in
// libVrncSound.so. Every function but StopSoundVoice and GetError empties the module's
// error text as it starts; a call that fails sets it.
//
//   Init(voices)              mixes that many voices on the audio device, opened with the first
//                             sound or music loaded; 1, or 0 failed
//   Shutdown()                stops everything, frees every sound, closes the device
//   Reset()                   stops every voice and the music, and frees the music
//   LoadSound(path)           a sound number above 0, or 0 failed
//   DeleteSound(sound)        stops its voices and frees it; an unknown number: nothing
//   DoPlaySound(sound, v, l)  a voice number above 0, or -1 when no voice started
//   StopSounds()              stops every voice
//   PlayMusic(path, v, l)     replaces the music and plays it (looped: until stopped)
//   StopMusic()               stops and frees the music
//   MusicPlaying()            whether music is heard
//   SetMusicVolume(v)         the music's volume
//   StopSoundVoice(voice)     stops that voice, never a later sound on its channel
//   GetError(buffer, size)    the last failure's text: at most size - 1 characters and a NUL
//
// Volumes run from 0 to 1; values outside are clamped, NaN counts as 0. Paths are in the
// file system's encoding. SDL2 and SDL2_mixer are loaded as the device opens; where they
// cannot be, LoadSound and PlayMusic fail with "Unable to open audio: " and the loader's text.
#pragma once

#define VRNC_SOUND_EXPORT __attribute__((visibility("default")))

extern "C" {
#define SOUND_MODULE_FUNCTION(result, name, parameters) VRNC_SOUND_EXPORT result name parameters;
#include "soundmodule/vrncsound.def"
#undef SOUND_MODULE_FUNCTION
}
