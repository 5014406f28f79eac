// Binary file streams on Linux that open regular files only: a folder, FIFO, device or
// socket fails like a missing file, and opening never blocks on a FIFO.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace platform {

std::unique_ptr<std::istream> openRegularFileForInput(const std::string& path);
// Creates the file or truncates the existing one.
std::unique_ptr<std::ostream> openRegularFileForOutput(const std::string& path);

}  // namespace platform
