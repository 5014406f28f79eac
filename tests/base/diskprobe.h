// Stands between the file writer and the C library in this test program: one file can be
// made to fail past an offset with an I/O error, as a failing disk does, the folders flushed
// to the disk are seen, and the steps taken on the files of a folder are recorded in order.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// While it lives, writes into the file at path (by its inode, whatever name opened it) take
// nothing past failFrom: a write that would cross it is cut there, the next fails with EIO.
class FailingDisk {
public:
    FailingDisk(const std::string& path, off_t failFrom);
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
};

// The folders (device and inode) that fsync was called on since the last clear.
struct FlushedFolders {
    static void clear();
    static bool includes(const std::string& folder);
};

// While it lives, the steps this program takes on the files in folder (not below it), in
// order, each with the names it touched: "write NAME" (once for a run of writes into one
// file), "fsync NAME" (the folder's own as "fsync ."), "truncate NAME", "rename FROM TO",
// "unlink NAME". Those in cacheFolder too, named "cache/NAME" (the folder itself "cache").
class DiskSteps {
public:
    explicit DiskSteps(const std::string& folder, const std::string& cacheFolder = std::string());
    ~DiskSteps();
    DiskSteps(const DiskSteps&) = delete;
    DiskSteps& operator=(const DiskSteps&) = delete;
    std::vector<std::string> steps() const;
};
