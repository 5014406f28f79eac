// The file I/O library: files inside the sandbox, held by programs as handles, read and
// written as bytes, 16- and 32-bit integers, floats, doubles, characters, strings and lines
// in either byte order. Errors never stop a program: "FileError" tells the last one.
#pragma once

#include "libraries/localplugin.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>

class IFileSystem;

// One open file: exactly one of the streams is set; deleting it closes the file.
struct OpenedFile {
    std::unique_ptr<std::istream> input;
    std::unique_ptr<std::ostream> output;
    bool bigEndian = false;   // multi-byte values have their bytes reversed

    virtual ~OpenedFile() = default;
};

class FileIOLibrary : public LocalPlugin, public IDLL_Vornic_ObjectStoreCallback {
public:
    // The longest line "ReadLine" keeps; the rest of the line is read and dropped.
    static constexpr std::size_t maxLineLength = 4095;

    explicit FileIOLibrary(std::shared_ptr<IFileSystem> fileSystem);
    ~FileIOLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    bool start() override;
    // The store frees a handle, or clears itself when a program stops: the file closes.
    void deleteObject(IDLL_Vornic_ObjectStore* store, void* object) override;

    static FileIOLibrary* instance;

    std::shared_ptr<IFileSystem> fileSystem;
    IDLL_Vornic_ObjectStore* files = nullptr;   // owned by the host
    std::string fileError;
};
