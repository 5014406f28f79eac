// The sound library's registration table and its functions: every one forwards to the bound
// module; none raises a function error, failures wait in soundError for "sounderror".
#include "libraries/soundlibrary/soundlibrary.h"

#include "host/filepathresolver.h"
#include "libraries/functiontable.h"
#include "platform/linuxfiles.h"

#include <cstdint>

SoundLibrary* SoundLibrary::instance = nullptr;

SoundLibrary::SoundLibrary(std::shared_ptr<FilePathResolver> resolver) : resolver(std::move(resolver)) {
    instance = this;
}

SoundLibrary::~SoundLibrary() {
    if (instance == this) instance = nullptr;
}

namespace {

using Runtime = IDLL_Vornic_Runtime;

SoundLibrary& lib() { return *SoundLibrary::instance; }

// The store keeps module sound numbers as its objects; 0 is never one, so null means none.
void* asObject(int sound) { return reinterpret_cast<void*>(static_cast<intptr_t>(sound)); }
int asSound(void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }

void fnLoadSound(Runtime& rt) {
    SoundLibrary& l = lib();
    l.soundError.clear();
    std::string path;
    int handle = 0;
    if (l.resolveFile(rt.getStringParam(1), path)) {
        int sound = l.module.LoadSound(path.c_str());
        if (sound != 0) handle = l.sounds->add(asObject(sound));
    }
    rt.setIntResult(handle);
}

void fnDeleteSound(Runtime& rt) {
    lib().soundError.clear();
    lib().sounds->free(rt.getIntParam(1));
}

void playSound(Runtime& rt, int handle, float volume, bool looped) {
    SoundLibrary& l = lib();
    l.soundError.clear();
    void* sound = l.sounds->get(handle);
    rt.setIntResult(sound ? l.module.DoPlaySound(asSound(sound), volume, looped) : -1);
}

void fnPlaySound(Runtime& rt) { playSound(rt, rt.getIntParam(1), 1.0f, false); }

void fnPlaySoundWith(Runtime& rt) {
    playSound(rt, rt.getIntParam(3), rt.getRealParam(2), rt.getIntParam(1) != 0);
}

// A pending error stays for "sounderror" to report.
void fnStopSoundVoice(Runtime& rt) { lib().module.StopSoundVoice(rt.getIntParam(1)); }

void fnStopSounds(Runtime&) {
    lib().soundError.clear();
    lib().module.StopSounds();
}

void playMusic(const char* file, float volume, bool looped) {
    SoundLibrary& l = lib();
    l.soundError.clear();
    std::string path;
    if (l.resolveFile(file, path)) l.module.PlayMusic(path.c_str(), volume, looped);
}

void fnPlayMusic(Runtime& rt) { playMusic(rt.getStringParam(1), 1.0f, false); }

void fnPlayMusicWith(Runtime& rt) {
    playMusic(rt.getStringParam(3), rt.getRealParam(2), rt.getIntParam(1) != 0);
}

void fnStopMusic(Runtime&) {
    lib().soundError.clear();
    lib().module.StopMusic();
}

void fnMusicPlaying(Runtime& rt) {
    lib().soundError.clear();
    rt.setIntResult(truth(lib().module.MusicPlaying()));
}

void fnSetMusicVolume(Runtime& rt) {
    lib().soundError.clear();
    lib().module.SetMusicVolume(rt.getRealParam(1));
}

// The module is asked only while no text is pending, and its answer is kept until cleared.
void fnSoundError(Runtime& rt) {
    SoundLibrary& l = lib();
    if (l.soundError.empty()) {
        char buffer[SoundLibrary::moduleErrorSize] = {};
        l.module.GetError(buffer, SoundLibrary::moduleErrorSize);
        buffer[SoundLibrary::moduleErrorSize - 1] = '\0';
        // The module speaks the file system's encoding, as the paths it was given.
        l.soundError = platform::fromOsName(buffer);
    }
    rt.setStringResult(l.soundError.c_str());
}

// ---- the registration table ----

// The order fixes each function's index in compiled code; file access and music end the slice.
const FunctionRow functions[] = {
    {"loadsound", fnLoadSound, DLL_BASIC_INT, "s", FN_TIMESHARE},
    {"deletesound", fnDeleteSound, FN_NO_RESULT, "i"},
    {"playsound", fnPlaySound, DLL_BASIC_INT, "i"},
    {"playsound", fnPlaySoundWith, DLL_BASIC_INT, "iri"},
    {"stopsoundvoice", fnStopSoundVoice, FN_NO_RESULT, "i"},
    {"stopsounds", fnStopSounds, FN_NO_RESULT, ""},
    {"playmusic", fnPlayMusic, FN_NO_RESULT, "s", FN_TIMESHARE},
    {"playmusic", fnPlayMusicWith, FN_NO_RESULT, "sri", FN_TIMESHARE},
    {"stopmusic", fnStopMusic, FN_NO_RESULT, ""},
    {"musicplaying", fnMusicPlaying, DLL_BASIC_INT, ""},
    {"setmusicvolume", fnSetMusicVolume, FN_NO_RESULT, "r"},
    {"sounderror", fnSoundError, DLL_BASIC_STRING, ""},
};

}  // namespace

bool SoundLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    registerFunctionRows(r, functions);
    if (!bindModule()) return false;
    module.Init(voiceCount);
    sounds = r.createObjectStore(this);
    return true;
}

void SoundLibrary::end() {
    if (moduleBound()) module.Reset();
}

void SoundLibrary::unload() {
    if (!moduleBound()) return;
    module.Shutdown();
    module = SoundModuleFunctions();
    releaseModule();
}

void SoundLibrary::deleteObject(IDLL_Vornic_ObjectStore*, void* object) {
    if (moduleBound()) module.DeleteSound(asSound(object));
}

bool SoundLibrary::resolveFile(const std::string& file, std::string& osPath) {
    std::string resolved;
    if (!resolver->resolve(file, resolved, nullptr)) {
        soundError = resolver->errorText;
        return false;
    }
    // Looked at without opening, so a folder or a FIFO never reaches the module.
    if (!platform::isRegularFile(resolved)) {
        soundError = "Unable to open " + platform::fromOsName(resolved);
        return false;
    }
    osPath = resolved;
    return true;
}
