// The file library's registration table, the steps its functions share, and the functions.
#include "libraries/fileiolibrary/fileiolibrary.h"

#include "host/ifilesystem.h"
#include "libraries/functiontable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

FileIOLibrary* FileIOLibrary::instance = nullptr;

FileIOLibrary::FileIOLibrary(std::shared_ptr<IFileSystem> fileSystem)
    : fileSystem(std::move(fileSystem)) {
    instance = this;
}

FileIOLibrary::~FileIOLibrary() {
    if (instance == this) instance = nullptr;
}

bool FileIOLibrary::start() {
    fileError.clear();
    return true;
}

void FileIOLibrary::deleteObject(IDLL_Vornic_ObjectStore*, void* object) {
    delete static_cast<OpenedFile*>(object);
}

namespace {

FileIOLibrary& lib() { return *FileIOLibrary::instance; }
std::string& fileError() { return FileIOLibrary::instance->fileError; }

// ---- shared steps ----

// "OpenFileRead" and "OpenFileWrite": the new handle, or 0 with the error set.
int openFile(const std::string& path, bool forWriting) {
    fileError().clear();
    auto file = std::make_unique<OpenedFile>();
    if (forWriting)
        file->output = lib().fileSystem->openForOutput(path);
    else
        file->input = lib().fileSystem->openForInput(path);
    if (!file->input && !file->output) {
        fileError() = (forWriting ? "Unable to open file for writing: " : "Unable to open file for reading: ") + path;
        return 0;
    }
    return lib().files->add(file.release());
}

// Every function with a handle but "CloseFile" starts here, so "FileError" tells of the
// most recent one.
OpenedFile* anyFile(int handle) {
    fileError().clear();
    auto* file = static_cast<OpenedFile*>(lib().files->get(handle));
    if (!file) fileError() = "Invalid file handle";
    return file;
}

OpenedFile* inputFile(int handle) {
    OpenedFile* file = anyFile(handle);
    if (file && !file->input) {
        fileError() = "Not an input file";
        return nullptr;
    }
    return file;
}

OpenedFile* outputFile(int handle) {
    OpenedFile* file = anyFile(handle);
    if (file && !file->output) {
        fileError() = "Not an output file";
        return nullptr;
    }
    return file;
}

// The end of the file is no error; any other failure is, and stays: flags are never reset.
bool checkStreams(const OpenedFile& file) {
    if (file.input && file.input->fail() && !file.input->eof()) {
        fileError() = "Error reading from file";
        return false;
    }
    if (file.output && file.output->fail()) {
        fileError() = "Error writing to file";
        return false;
    }
    return true;
}

// ---- values in the file's byte order ----

// Little-endian, the bytes reversed for a big-endian file.
template <typename Word>
void writeWord(OpenedFile& file, Word value) {
    unsigned char bytes[sizeof(Word)];
    for (std::size_t i = 0; i < sizeof(Word); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    if (file.bigEndian) std::reverse(bytes, bytes + sizeof(Word));
    file.output->write(reinterpret_cast<const char*>(bytes), sizeof(Word));
    checkStreams(file);
}

// A read that the end of the file cuts short gives the bytes it got, the missing ones 0
// (before the reversal); false only when the stream failed otherwise.
template <typename Word>
bool readWord(OpenedFile& file, Word& value) {
    unsigned char bytes[sizeof(Word)] = {};
    file.input->read(reinterpret_cast<char*>(bytes), sizeof(Word));
    if (!checkStreams(file)) return false;
    if (file.bigEndian) std::reverse(bytes, bytes + sizeof(Word));
    value = 0;
    for (std::size_t i = 0; i < sizeof(Word); ++i) value |= static_cast<Word>(Word(bytes[i]) << (8 * i));
    return true;
}

// The word read from an input handle, or 0 (no file, or a failed read).
template <typename Word>
Word readFrom(IDLL_Vornic_Runtime& rt) {
    Word value = 0;
    OpenedFile* file = inputFile(rt.getIntParam(1));
    if (file && !readWord(*file, value)) value = 0;
    return value;
}

// The value in the file's byte order at the handle (the first parameter), when that is an
// output file.
template <typename Word>
void writeTo(IDLL_Vornic_Runtime& rt, Word value) {
    OpenedFile* file = outputFile(rt.getIntParam(2));
    if (file) writeWord(*file, value);
}

template <typename To, typename From>
To bitsOf(From from) {
    static_assert(sizeof(To) == sizeof(From), "the same size");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// ---- opening and closing ----

void fnOpenFileRead(IDLL_Vornic_Runtime& rt) { rt.setIntResult(openFile(rt.getStringParam(1), false)); }
void fnOpenFileWrite(IDLL_Vornic_Runtime& rt) { rt.setIntResult(openFile(rt.getStringParam(1), true)); }

// Leaves "FileError" as it is; a handle not in use is ignored.
void fnCloseFile(IDLL_Vornic_Runtime& rt) { lib().files->free(rt.getIntParam(1)); }

void fnFileError(IDLL_Vornic_Runtime& rt) { rt.setStringResult(fileError().c_str()); }

void fnSetBigEndian(IDLL_Vornic_Runtime& rt) {
    OpenedFile* file = anyFile(rt.getIntParam(2));
    if (file) file->bigEndian = rt.getIntParam(1) != 0;
}

// Set only once a read has tried to go past the last byte.
void fnEndOfFile(IDLL_Vornic_Runtime& rt) {
    OpenedFile* file = anyFile(rt.getIntParam(1));
    bool atEnd = file && (file->input ? file->input->eof() : file->output->eof());
    rt.setIntResult(truth(atEnd));
}

// A stream that has reached the end keeps its fail flag, so seeking it fails: a program
// reopens a file to read it again.
void fnSeek(IDLL_Vornic_Runtime& rt) {
    OpenedFile* file = anyFile(rt.getIntParam(2));
    if (!file) return;
    const std::streampos position(rt.getIntParam(1));
    if (file->input)
        file->input->seekg(position);
    else
        file->output->seekp(position);
    checkStreams(*file);
}

// ---- writing ----

// Only the low byte or word of the integer is written.
void fnWriteByte(IDLL_Vornic_Runtime& rt) { writeTo(rt, static_cast<uint8_t>(rt.getIntParam(1))); }
void fnWriteWord(IDLL_Vornic_Runtime& rt) { writeTo(rt, static_cast<uint16_t>(rt.getIntParam(1))); }
void fnWriteInt(IDLL_Vornic_Runtime& rt) { writeTo(rt, static_cast<uint32_t>(rt.getIntParam(1))); }
void fnWriteFloat(IDLL_Vornic_Runtime& rt) { writeTo(rt, bitsOf<uint32_t>(rt.getRealParam(1))); }

void fnWriteDouble(IDLL_Vornic_Runtime& rt) {
    writeTo(rt, bitsOf<uint64_t>(static_cast<double>(rt.getRealParam(1))));
}

// The text's first count bytes, and then the ending; nothing at all for an empty text
// without an ending.
void writeText(IDLL_Vornic_Runtime& rt, std::size_t maxCount, const char* ending) {
    OpenedFile* file = outputFile(rt.getIntParam(2));
    const char* text = rt.getStringParam(1);
    if (!file) return;
    const std::size_t count = std::min(std::strlen(text), maxCount);
    if (count == 0 && *ending == '\0') return;
    file->output->write(text, std::streamsize(count));
    file->output->write(ending, std::streamsize(std::strlen(ending)));
    checkStreams(*file);
}

void fnWriteChar(IDLL_Vornic_Runtime& rt) { writeText(rt, 1, ""); }
void fnWriteString(IDLL_Vornic_Runtime& rt) { writeText(rt, SIZE_MAX, ""); }
void fnWriteLine(IDLL_Vornic_Runtime& rt) { writeText(rt, SIZE_MAX, "\r\n"); }

// ---- reading ----

void fnReadByte(IDLL_Vornic_Runtime& rt) { rt.setIntResult(readFrom<uint8_t>(rt)); }
void fnReadWord(IDLL_Vornic_Runtime& rt) { rt.setIntResult(static_cast<int16_t>(readFrom<uint16_t>(rt))); }
void fnReadInt(IDLL_Vornic_Runtime& rt) { rt.setIntResult(static_cast<int32_t>(readFrom<uint32_t>(rt))); }
void fnReadFloat(IDLL_Vornic_Runtime& rt) { rt.setRealResult(bitsOf<float>(readFrom<uint32_t>(rt))); }

void fnReadDouble(IDLL_Vornic_Runtime& rt) {
    rt.setRealResult(static_cast<float>(bitsOf<double>(readFrom<uint64_t>(rt))));
}

// A zero byte, like the end of the file, gives the empty string.
void fnReadChar(IDLL_Vornic_Runtime& rt) {
    const char text[2] = {static_cast<char>(readFrom<uint8_t>(rt)), '\0'};
    rt.setStringResult(text);
}

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// Line ends before the line are skipped (the LF of a CR LF too, and blank lines); the
// line end after it is consumed.
void fnReadLine(IDLL_Vornic_Runtime& rt) {
    OpenedFile* file = inputFile(rt.getIntParam(1));
    if (!file) {
        rt.setStringResult("");
        return;
    }
    std::istream& in = *file->input;
    int c = in.get();
    while (c != std::char_traits<char>::eof() && isLineEnd(c)) c = in.get();
    std::string line;
    while (c != std::char_traits<char>::eof() && !isLineEnd(c)) {
        if (line.size() < FileIOLibrary::maxLineLength) line += static_cast<char>(c);
        c = in.get();
    }
    rt.setStringResult(checkStreams(*file) ? line.c_str() : "");
}

// In registration order, which fixes each function's index; the names are found in any case.
const FunctionRow functions[] = {
    {"OpenFileRead", fnOpenFileRead, DLL_BASIC_INT, "s", FN_TIMESHARE},
    {"OpenFileWrite", fnOpenFileWrite, DLL_BASIC_INT, "s", FN_TIMESHARE},
    {"CloseFile", fnCloseFile, FN_NO_RESULT, "i", FN_TIMESHARE},
    {"FileError", fnFileError, DLL_BASIC_STRING, ""},
    {"SetBigEndian", fnSetBigEndian, FN_NO_RESULT, "ii"},
    {"EndOfFile", fnEndOfFile, DLL_BASIC_INT, "i", FN_TIMESHARE},
    {"WriteChar", fnWriteChar, FN_NO_RESULT, "is", FN_TIMESHARE},
    {"WriteString", fnWriteString, FN_NO_RESULT, "is", FN_TIMESHARE},
    {"WriteLine", fnWriteLine, FN_NO_RESULT, "is", FN_TIMESHARE},
    {"WriteByte", fnWriteByte, FN_NO_RESULT, "ii", FN_TIMESHARE},
    {"WriteWord", fnWriteWord, FN_NO_RESULT, "ii", FN_TIMESHARE},
    {"WriteInt", fnWriteInt, FN_NO_RESULT, "ii", FN_TIMESHARE},
    {"WriteFloat", fnWriteFloat, FN_NO_RESULT, "ir", FN_TIMESHARE},
    {"WriteDouble", fnWriteDouble, FN_NO_RESULT, "ir", FN_TIMESHARE},
    {"ReadChar", fnReadChar, DLL_BASIC_STRING, "i", FN_TIMESHARE},
    {"ReadLine", fnReadLine, DLL_BASIC_STRING, "i", FN_TIMESHARE},
    {"ReadByte", fnReadByte, DLL_BASIC_INT, "i", FN_TIMESHARE},
    {"ReadWord", fnReadWord, DLL_BASIC_INT, "i", FN_TIMESHARE},
    {"ReadInt", fnReadInt, DLL_BASIC_INT, "i", FN_TIMESHARE},
    {"ReadFloat", fnReadFloat, DLL_BASIC_REAL, "i", FN_TIMESHARE},
    {"ReadDouble", fnReadDouble, DLL_BASIC_REAL, "i", FN_TIMESHARE},
    {"Seek", fnSeek, FN_NO_RESULT, "ii", FN_TIMESHARE},
};

}  // namespace

bool FileIOLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool /*flag*/) {
    registerFunctionRows(registry, functions);
    files = registry.createObjectStore(this);
    return true;
}
