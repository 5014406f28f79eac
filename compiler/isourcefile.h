// A source of program lines: a file on disk or an open editor tab.
#pragma once

#include <cstdint>
#include <string>

class ISourceFile {
public:
    // The next line without its line end; empty at the end.
    virtual std::string getNextLine() = 0;
    // The name the file was opened by (a file key).
    virtual std::string filename() const = 0;
    // Lines read so far: before a read, the 0-based index of the line about to be read.
    virtual int32_t lineNumber() const = 0;
    virtual bool eof() const = 0;
    // Deletes the object; the holder calls it instead of delete.
    virtual void release() = 0;

protected:
    ~ISourceFile() = default;
};
