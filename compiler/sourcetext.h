// How a source file becomes text, the same for disk files and editor tabs: which files are
// read at all, how their bytes are decoded, and how the text splits into lines.
// Decoding: UTF-16 or UTF-32 (either byte order) when the file starts with that form's
// byte-order mark; else UTF-8 when the bytes are valid UTF-8 (a leading mark skipped); else
// the bytes taken as Latin-1. Lines end in LF, CR LF or a lone CR.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/linuxfiles.h"

// Source files larger than this are refused, by the editor and the compiler alike. A real
// program stays far below it (a million-line program is about 50 MB); a bigger file is data
// named by mistake, which would hold the IDE for many seconds and gigabytes to read and show.
constexpr size_t maxSourceFileBytes = size_t(128) << 20;

// Leading "#plugin " lines name plug-in DLLs, which this system cannot load: the editor and
// vornic-run skip them with this notice.
inline constexpr const char* pluginLinesSkippedText =
    "Program references plugin DLL(s).\nVornic Mobile Edition does not support plugin DLLs and has ignored the "
    "reference(s)";

bool isValidUtf8(const std::string& bytes);

// The file's text as Latin-1; characters outside Latin-1 become '?'.
std::string decodeSourceText(const std::string& bytes);

// The file's text as UTF-8, for an editor that keeps every character; units that do not
// decode become U+FFFD.
std::string decodeSourceTextUtf8(std::string bytes);

// One entry per line, without line ends; text ending in a line end yields a final empty line,
// and empty text one empty line (as an editor shows them).
std::vector<std::string> splitSourceLines(const std::string& text);

// A source file read from disk: its bytes, or why it was not read.
struct SourceFileRead {
    enum Status { Read, Missing, Refused };
    Status status = Refused;
    std::string bytes;
    std::string reason;  // for Missing and Refused, one line for a message box
    platform::FileStamp stamp;
};

// Reads the file by its operating-system name. Refused: anything but a regular file, a file
// over maxSourceFileBytes, one that cannot be read, and one whose text holds a NUL character
// (a binary file: no editor line could show it, and the compiler would read other lines).
SourceFileRead readSourceFile(const std::string& osPath);
