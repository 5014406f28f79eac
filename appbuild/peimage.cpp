// Reading a PE image's headers and section table, and its checksum.
#include "appbuild/peimage.h"

#include <algorithm>

namespace {

// The DOS header's pointer to the "PE\0\0" signature, then the COFF header after it.
constexpr uint32_t dosHeaderSize = 64;
constexpr uint32_t peHeaderPointerOffset = 0x3c;
constexpr uint32_t coffHeaderSize = 20;
constexpr uint16_t pe32Magic = 0x10b;
constexpr uint16_t pe32PlusMagic = 0x20b;

// Zero is refused before the bit test, because 0 & (0 - 1) is also 0. For example, 0x200 & 0x1ff
// is 0 and passes, while 0x300 & 0x2ff is 0x200 and fails.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

// Reads two bytes, low byte first, with no bounds check, so the caller keeps offset + 1 below
// bytes.size(). For example, bytes 0x4c 0x01 give 0x014c.
uint16_t peU16(const QByteArray& bytes, uint32_t offset) {
    auto b = reinterpret_cast<const uint8_t*>(bytes.constData()) + offset;
    return uint16_t(b[0] | b[1] << 8);
}

// Joins two 16-bit reads with the low half at offset. For example, bytes 01 00 02 00 give
// 0x00020001.
uint32_t peU32(const QByteArray& bytes, uint32_t offset) {
    return uint32_t(peU16(bytes, offset)) | uint32_t(peU16(bytes, offset + 2)) << 16;
}

// Writes through QByteArray::operator[], so offset + 1 must already lie inside the array.
void setPeU16(QByteArray& bytes, uint32_t offset, uint16_t value) {
    bytes[int(offset)] = char(value & 0xff);
    bytes[int(offset + 1)] = char(value >> 8);
}

void setPeU32(QByteArray& bytes, uint32_t offset, uint32_t value) {
    setPeU16(bytes, offset, uint16_t(value & 0xffff));
    setPeU16(bytes, offset + 2, uint16_t(value >> 16));
}

// Keeps the reason and returns false, so each check can end with return fail(...).
bool PeImage::fail(const std::string& reason) {
    errorText = reason;
    return false;
}

// Every bound is compared in 64 bits, so a huge offset read from the file cannot wrap around and
// pass. Fields are set as the checks go, so after a failure some of them hold values from the
// refused bytes.
bool PeImage::parse(const QByteArray& bytes) {
    const uint64_t size = uint64_t(bytes.size());
    if (size < dosHeaderSize || bytes[0] != 'M' || bytes[1] != 'Z') return fail("not a PE file");
    const uint32_t peOffset = peU32(bytes, peHeaderPointerOffset);
    // The file must hold the 4-byte signature, the 20-byte COFF header and the 2-byte
    // optional-header magic. For example, peOffset 0x80 needs at least 0x80 + 26 = 0x9a bytes.
    if (uint64_t(peOffset) + 4 + coffHeaderSize + 2 > size || bytes.mid(int(peOffset), 4) != QByteArray("PE\0\0", 4))
        return fail("not a PE file");

    const uint32_t coff = peOffset + 4;
    // NumberOfSections lies 2 bytes into the COFF header and SizeOfOptionalHeader 16 bytes in. The
    // optional header follows the COFF header directly.
    const uint16_t numberOfSections = peU16(bytes, coff + 2);
    const uint16_t sizeOfOptionalHeader = peU16(bytes, coff + 16);
    optionalHeaderOffset = coff + coffHeaderSize;
    const uint16_t magic = peU16(bytes, optionalHeaderOffset);
    if (magic != pe32Magic && magic != pe32PlusMagic) return fail("unknown optional header (neither PE32 nor PE32+)");
    isPe32Plus = magic == pe32PlusMagic;

    // The data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one,
    // because PE32+ widens some fields. NumberOfRvaAndSizes is the 4 bytes just before them.
    const uint32_t directoriesStart = isPe32Plus ? 112 : 96;
    if (sizeOfOptionalHeader < directoriesStart || uint64_t(optionalHeaderOffset) + sizeOfOptionalHeader > size)
        return fail("the optional header is cut short");
    numberOfRvaAndSizes = peU32(bytes, optionalHeaderOffset + directoriesStart - 4);
    // The resource entry is index 2, so a count of 2 or less leaves it out. With 16 entries, the
    // next check needs 96 + 16 * 8 = 224 bytes of PE32 optional header.
    if (numberOfRvaAndSizes <= resourceDirectory) return fail("the image has no resource directory entry");
    if (directoriesStart + uint64_t(numberOfRvaAndSizes) * 8 > sizeOfOptionalHeader)
        return fail("the data directories do not fit the optional header");

    sectionAlignment = peU32(bytes, optionalHeaderOffset + 32);
    fileAlignment = peU32(bytes, optionalHeaderOffset + 36);
    sizeOfHeaders = peU32(bytes, optionalHeaderOffset + 60);
    // These alignments go to peAlign, whose mask rounds correctly only for powers of two.
    if (!isPowerOfTwo(fileAlignment) || !isPowerOfTwo(sectionAlignment) || sectionAlignment < fileAlignment)
        return fail("the section or file alignment is not valid");
    if (sizeOfHeaders > size) return fail("the headers are cut short");

    // The table starts at the size the COFF header declares for the optional header, not where the
    // directories end.
    sectionTableOffset = optionalHeaderOffset + sizeOfOptionalHeader;
    const uint64_t tableEnd = sectionTableOffset + uint64_t(numberOfSections) * sectionHeaderSize;
    // For example, 3 sections at table offset 0x178 end at 0x178 + 120 = 0x1f0, which must lie
    // within both the file and SizeOfHeaders.
    if (tableEnd > size || tableEnd > sizeOfHeaders) return fail("the section table lies outside the headers");
    sections.clear();
    for (uint16_t i = 0; i < numberOfSections; ++i) {
        const uint32_t header = sectionHeaderOffset(i);
        PeSection s;
        // constData stops at the first NUL, so ".text" padded with NULs gives ".text". A name that
        // fills all 8 bytes still ends there, because QByteArray keeps a NUL after its data.
        s.name = bytes.mid(int(header), 8).constData();  // NUL-padded
        s.virtualSize = peU32(bytes, header + 8);
        s.virtualAddress = peU32(bytes, header + 12);
        s.sizeOfRawData = peU32(bytes, header + 16);
        s.pointerToRawData = peU32(bytes, header + 20);
        // A section without raw data may carry any PointerToRawData, so only sections with raw
        // bytes are checked against the file size.
        if (s.sizeOfRawData && s.rawEnd() > size) return fail("the data of section " + s.name + " lies outside the file");
        sections.push_back(s);
    }
    errorText.clear();
    return true;
}

// The COFF header ends where the optional header starts, so NumberOfSections lies 20 - 2 = 18
// bytes before optionalHeaderOffset.
uint32_t PeImage::numberOfSectionsOffset() const { return optionalHeaderOffset - coffHeaderSize + 2; }

uint32_t PeImage::dataDirectoryOffset(int index) const {
    // Each entry is 8 bytes, address then size. For example, PE32 entry 4 lies at
    // optionalHeaderOffset + 96 + 32.
    return optionalHeaderOffset + (isPe32Plus ? 112 : 96) + uint32_t(index) * 8;
}

PeDataDirectory PeImage::dataDirectory(const QByteArray& bytes, int index) const {
    // The unsigned cast turns a negative index into a large value, which also reads as absent.
    if (uint32_t(index) >= numberOfRvaAndSizes) return {};
    return {peU32(bytes, dataDirectoryOffset(index)), peU32(bytes, dataDirectoryOffset(index) + 4)};
}

void PeImage::setDataDirectory(QByteArray& bytes, int index, PeDataDirectory value) const {
    setPeU32(bytes, dataDirectoryOffset(index), value.address);
    setPeU32(bytes, dataDirectoryOffset(index) + 4, value.size);
}

uint64_t PeImage::sectionsRawEnd() const {
    // The scan starts at SizeOfHeaders, so an image without raw section data ends where its
    // headers end.
    uint64_t end = sizeOfHeaders;
    for (const PeSection& s : sections)
        if (s.sizeOfRawData) end = std::max(end, s.rawEnd());
    return end;
}

uint32_t PeImage::firstRawData() const {
    // The scan only lowers the SizeOfHeaders start, so the result never exceeds it. A zero pointer
    // is skipped, like a section without raw data.
    uint32_t first = sizeOfHeaders;
    for (const PeSection& s : sections)
        if (s.sizeOfRawData && s.pointerToRawData) first = std::min(first, s.pointerToRawData);
    return first;
}

uint32_t peChecksum(const QByteArray& bytes, uint32_t checksumOffset) {
    auto data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const uint32_t size = uint32_t(bytes.size());
    uint32_t sum = 0;
    // Bytes past the end read as zero, which pads the last word of an odd-sized file. The four
    // checksum bytes also read as zero.
    auto byteAt = [&](uint32_t i) -> uint32_t {
        // i - checksumOffset is evaluated only when i >= checksumOffset, so it cannot wrap.
        bool inField = i >= checksumOffset && i - checksumOffset < 4;
        return i < size && !inField ? data[i] : 0;
    };
    for (uint32_t i = 0; i < size; i += 2) {
        // Each step adds one little-endian 16-bit word.
        sum += byteAt(i) | byteAt(i + 1) << 8;
        // Carries are folded back in after every add. For example, 0xffff + 0x0002 = 0x10001
        // becomes 0x0001 + 1 = 0x0002.
        sum = (sum & 0xffff) + (sum >> 16);
    }
    // The length is added to the folded sum. For example, sum 0x1234 over 0x2000 bytes gives
    // 0x3234.
    return sum + size;
}
