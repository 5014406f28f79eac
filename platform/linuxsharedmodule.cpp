// Shared modules through dlopen: bound at once and kept to themselves, so a module's names
// never stand in for another's.
#include "platform/linuxsharedmodule.h"

#include <dlfcn.h>

#include "platform/linuxfiles.h"

namespace {

std::string linkerError() {
    const char* text = dlerror();
    return text ? platform::fromOsName(text) : std::string();
}

}  // namespace

bool LinuxSharedModule::open(const std::string& path) {
    close();
    // A bare name would send the linker searching its folders: only a full path is opened.
    if (!platform::isAbsolutePath(path)) {
        lastError = platform::fromOsName(path) + ": not a full path";
        return false;
    }
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) lastError = linkerError();
    return handle != nullptr;
}

void* LinuxSharedModule::function(const std::string& name) {
    if (!handle) return nullptr;
    dlerror();
    void* address = dlsym(handle, name.c_str());
    if (!address) lastError = linkerError();
    return address;
}

void LinuxSharedModule::close() {
    if (handle) dlclose(handle);
    handle = nullptr;
}
