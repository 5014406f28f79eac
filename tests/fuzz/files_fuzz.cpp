// Fuzz target: the file library on one file's bytes. A fixed program opens the file and takes
// each byte as an operation on it: read a value of some kind and write it to a second file,
// change byte order, seek, close, open another name, or use a handle for what it is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzzhost.h"

namespace {

constexpr uint64_t STEPS = 20000;

const char* const PROGRAM = R"(language vornic
dim f, g, op
f = OpenFileRead("data.bin")
g = OpenFileWrite("copy.bin")
while EndOfFile(f) = 0
  op = ReadByte(f) % 16
  if op = 0 then
    WriteByte(g, ReadByte(f))
  elseif op = 1 then
    WriteWord(g, ReadWord(f))
  elseif op = 2 then
    WriteInt(g, ReadInt(f))
  elseif op = 3 then
    WriteFloat(g, ReadFloat(f))
  elseif op = 4 then
    WriteDouble(g, ReadDouble(f))
  elseif op = 5 then
    WriteChar(g, ReadChar(f))
  elseif op = 6 then
    WriteLine(g, ReadLine(f))
  elseif op = 7 then
    WriteString(g, ReadLine(f) + FileError())
  elseif op = 8 then
    SetBigEndian(f, ReadByte(f))
    SetBigEndian(g, ReadByte(f))
  elseif op = 9 then
    Seek(f, ReadInt(f))
  elseif op = 10 then
    Seek(g, ReadWord(f))
  elseif op = 11 then
    CloseFile(g)
    g = OpenFileWrite(ReadLine(f))
  elseif op = 12 then
    WriteInt(g, ReadInt(g) + EndOfFile(g))
    WriteInt(f, ReadByte(f))
  elseif op = 13 then
    CloseFile(ReadByte(f))
  elseif op = 14 then
    CloseFile(f)
    f = OpenFileRead(ReadLine(f) + "data.bin")
  else
    CloseFile(f)
    f = OpenFileRead("data.bin")
    Seek(f, ReadWord(f))
  endif
wend
CloseFile(g)
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzHost host;
    host.files->files["data.bin"].assign(reinterpret_cast<const char*>(data), size);
    if (!host.compile(PROGRAM)) std::abort();  // the program itself is fixed
    host.run(STEPS);
    return 0;
}
