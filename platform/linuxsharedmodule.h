// A shared module loaded from one full path with the dynamic linker, its functions found by
// name: the stand-in for loading a library module by name on the original platform.
#pragma once

#include <string>

class LinuxSharedModule {
public:
    LinuxSharedModule() = default;
    LinuxSharedModule(const LinuxSharedModule&) = delete;
    LinuxSharedModule& operator=(const LinuxSharedModule&) = delete;
    ~LinuxSharedModule() { close(); }

    // A full path, in the file system's bytes; no search path is ever tried. False: lastError.
    bool open(const std::string& path);
    // Null when the module lacks the function: lastError.
    void* function(const std::string& name);
    void close();

    std::string lastError;  // the dynamic linker's text of the last failure, as Latin-1 text

private:
    void* handle = nullptr;
};
