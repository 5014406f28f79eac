// The sound library: the twelve sound functions, forwarded to the thirteen functions of a
// sound module, with files resolved inside the sandbox and sounds handed out as handles.
// How the module is found and bound belongs to the platform's form of the library.
#pragma once

#include "libraries/localplugin.h"
#include "vm/idll_vornic_objectstore.h"

#include <memory>
#include <string>

class FilePathResolver;

// The sound module's functions in binding order, all null until a module is bound.
struct SoundModuleFunctions {
#define SOUND_MODULE_FUNCTION(result, name, parameters) result(*name) parameters = nullptr;
#include "soundmodule/vrncsound.def"
#undef SOUND_MODULE_FUNCTION
};

class SoundLibrary : public LocalPlugin, public IDLL_Vornic_ObjectStoreCallback {
public:
    explicit SoundLibrary(std::shared_ptr<FilePathResolver> resolver);
    ~SoundLibrary() override;

    // Registers, binds the module, starts it with its voices and creates the sound store;
    // false when no module could be bound, with soundError saying why.
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    void end() override;      // the sounds are gone already: the module stops what plays
    void unload() override;   // the module shuts down and is released
    void deleteObject(IDLL_Vornic_ObjectStore* store, void* object) override;

    static SoundLibrary* instance;

    // The voices the module mixes.
    static constexpr int voiceCount = 10;
    // "sounderror" reads the module's text into a buffer of this size.
    static constexpr int moduleErrorSize = 1024;

    std::shared_ptr<FilePathResolver> resolver;
    SoundModuleFunctions module;
    IDLL_Vornic_ObjectStore* sounds = nullptr;  // of module sound numbers; the host owns it
    // The text of the last failure, until the next function that clears it; load failures
    // report it too.
    std::string& soundError = errorText;

    // The file resolved inside the sandbox, in the file system's encoding; false with
    // soundError set when it is refused or is no regular file.
    bool resolveFile(const std::string& file, std::string& osPath);

protected:
    // Fills module; false with soundError set.
    virtual bool bindModule() = 0;
    virtual void releaseModule() = 0;

    bool moduleBound() const { return module.Init != nullptr; }
};
