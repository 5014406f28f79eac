// The desktop sound library: the sound module is the shared module beside the running
// executable, loaded by its full path and bound function by function.
#pragma once

#include "libraries/soundlibrary/soundlibrary.h"
#include "platform/linuxsharedmodule.h"

class SoundLibraryWindows : public SoundLibrary {
public:
    // Tests name a module of their own; the system always takes the default.
    explicit SoundLibraryWindows(std::shared_ptr<FilePathResolver> resolver,
                                 std::string modulePath = defaultModulePath());

    static constexpr const char* moduleFileName = "libVrncSound.so";
    // The application folder + "/" + moduleFileName.
    static std::string defaultModulePath();

    const std::string modulePath;

protected:
    bool bindModule() override;
    void releaseModule() override;

private:
    LinuxSharedModule sharedModule;
};
