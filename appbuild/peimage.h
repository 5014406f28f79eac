// A PE image (PE32 or PE32+) as the resource writer sees it: where its headers, data
// directories and section table lie in the file, read from the PE/COFF layout.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian fields of a byte image; offsets are checked by the caller.
uint16_t peU16(const QByteArray& bytes, uint32_t offset);
uint32_t peU32(const QByteArray& bytes, uint32_t offset);
void setPeU16(QByteArray& bytes, uint32_t offset, uint16_t value);
void setPeU32(QByteArray& bytes, uint32_t offset, uint32_t value);

// Rounds up to a power-of-two alignment.
inline uint64_t peAlign(uint64_t value, uint32_t alignment) {
    return (value + alignment - 1) & ~uint64_t(alignment - 1);
}

struct PeSection {
    std::string name;  // up to 8 bytes
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;

    // The end of the section in memory (a section without a virtual size takes its raw size).
    uint64_t virtualEnd() const { return uint64_t(virtualAddress) + (virtualSize ? virtualSize : sizeOfRawData); }
    uint64_t rawEnd() const { return uint64_t(pointerToRawData) + sizeOfRawData; }
};

struct PeDataDirectory {
    uint32_t address = 0;  // an RVA; for the certificate table a file offset
    uint32_t size = 0;
};

class PeImage {
public:
    static constexpr int resourceDirectory = 2;
    static constexpr int certificateDirectory = 4;
    static constexpr uint32_t sectionHeaderSize = 40;

    // False with errorText when the bytes are not a PE image whose sections lie in the file.
    bool parse(const QByteArray& bytes);
    std::string errorText;

    bool isPe32Plus = false;
    uint32_t optionalHeaderOffset = 0;
    uint32_t sectionTableOffset = 0;
    uint32_t fileAlignment = 0;
    uint32_t sectionAlignment = 0;
    uint32_t sizeOfHeaders = 0;
    uint32_t numberOfRvaAndSizes = 0;
    std::vector<PeSection> sections;

    // Fields the writer changes, as file offsets.
    uint32_t numberOfSectionsOffset() const;
    uint32_t sizeOfInitializedDataOffset() const { return optionalHeaderOffset + 8; }
    uint32_t sizeOfImageOffset() const { return optionalHeaderOffset + 56; }
    uint32_t checksumOffset() const { return optionalHeaderOffset + 64; }
    uint32_t dataDirectoryOffset(int index) const;
    uint32_t sectionHeaderOffset(size_t index) const { return sectionTableOffset + uint32_t(index) * sectionHeaderSize; }

    // An absent entry (beyond NumberOfRvaAndSizes) reads as empty.
    PeDataDirectory dataDirectory(const QByteArray& bytes, int index) const;
    void setDataDirectory(QByteArray& bytes, int index, PeDataDirectory value) const;
    // The end of the last section's raw data in the file.
    uint64_t sectionsRawEnd() const;
    // The lowest file offset at which a section's raw data starts (SizeOfHeaders when none has any).
    uint32_t firstRawData() const;

private:
    bool fail(const std::string& reason);
};

// The image checksum: the 16-bit one's-complement sum of the file, its checksum field
// counted as zero, plus the file's length.
uint32_t peChecksum(const QByteArray& bytes, uint32_t checksumOffset);
