// Laying out a resource section.
#include "appbuild/resourcesection.h"

#include <vector>

#include "appbuild/peimage.h"

namespace {

constexpr uint32_t directoryHeaderSize = 16;
constexpr uint32_t directoryEntrySize = 8;
constexpr uint32_t dataEntrySize = 16;
// In a directory entry: the name is a string's offset, the target a table's offset.
constexpr uint32_t nameIsString = 0x80000000u;
constexpr uint32_t targetIsDirectory = 0x80000000u;

// A directory is a 16-byte header plus 8 bytes per entry, so 3 entries take 40 bytes.
uint32_t directorySize(size_t entries) { return directoryHeaderSize + uint32_t(entries) * directoryEntrySize; }

// Only the entry counts at bytes 12 and 14 are set, and the other header fields stay zero from the
// buffer.
void writeDirectory(QByteArray& out, uint32_t offset, size_t namedEntries, size_t idEntries) {
    setPeU16(out, offset + 12, uint16_t(namedEntries));
    setPeU16(out, offset + 14, uint16_t(idEntries));
}

void writeEntry(QByteArray& out, uint32_t directory, size_t index, uint32_t name, uint32_t target) {
    const uint32_t entry = directory + directoryHeaderSize + uint32_t(index) * directoryEntrySize;
    setPeU32(out, entry, name);
    setPeU32(out, entry + 4, target);
}

}  // namespace

// A first pass fixes every offset, and a second pass walks the table in the same order over a
// zeroed buffer, so t, n and leaf index the offset lists in step.
QByteArray buildResourceSection(const ResourceTable& resources, uint32_t sectionAddress) {
    // Where each part goes, in the order of the layout; every list follows the table's order.
    uint32_t size = directorySize(resources.size());
    std::vector<uint32_t> typeTables, nameTables, typeNames, dataEntries, data;
    for (const auto& type : resources) {
        typeTables.push_back(size);
        size += directorySize(type.second.size());
    }
    for (const auto& type : resources)
        for (const auto& name : type.second) {
            nameTables.push_back(size);
            size += directorySize(name.second.size());
        }
    for (const auto& type : resources) {
        typeNames.push_back(size);
        // A type name is a 16-bit length followed by its UTF-16 units, so "ICON" takes 2 + 8 = 10
        // bytes.
        size += 2 + 2 * uint32_t(type.first.size());
    }
    // The data entries hold 32-bit fields, so the string area is padded to a 4-byte boundary.
    size = uint32_t(peAlign(size, 4));
    for (const auto& type : resources)
        for (const auto& name : type.second)
            for (size_t i = 0; i < name.second.size(); ++i) {
                dataEntries.push_back(size);
                size += dataEntrySize;
            }
    for (const auto& type : resources)
        for (const auto& name : type.second)
            for (const auto& language : name.second) {
                // Each resource's bytes start on an 8-byte boundary, and the gaps stay zero.
                size = uint32_t(peAlign(size, 8));
                data.push_back(size);
                size += uint32_t(language.second.size());
            }

    QByteArray out(int(size), '\0');
    writeDirectory(out, 0, resources.size(), 0);
    size_t t = 0, n = 0, leaf = 0;
    for (const auto& type : resources) {
        // Every root entry is named, so the root's id count is 0. Its name and its target both
        // carry the high bit.
        writeEntry(out, 0, t, nameIsString | typeNames[t], targetIsDirectory | typeTables[t]);
        setPeU16(out, typeNames[t], uint16_t(type.first.size()));
        for (int c = 0; c < type.first.size(); ++c) setPeU16(out, typeNames[t] + 2 + 2 * uint32_t(c), type.first[c].unicode());
        writeDirectory(out, typeTables[t], 0, type.second.size());
        size_t i = 0;
        for (const auto& name : type.second) {
            // Ids are at most 0xffff, so the high bit stays clear and the entry reads as a number.
            writeEntry(out, typeTables[t], i++, name.first, targetIsDirectory | nameTables[n]);
            writeDirectory(out, nameTables[n], 0, name.second.size());
            size_t j = 0;
            for (const auto& language : name.second) {
                // The target has no directory bit, so it points at a data entry.
                writeEntry(out, nameTables[n], j++, language.first, dataEntries[leaf]);
                // Data entries hold RVAs, so sectionAddress is added. For example, data at 0x90 in
                // a section at 0x6000 gives 0x6090.
                setPeU32(out, dataEntries[leaf], sectionAddress + data[leaf]);
                setPeU32(out, dataEntries[leaf] + 4, uint32_t(language.second.size()));
                // The same number of bytes is replaced, so the buffer keeps its size.
                out.replace(int(data[leaf]), language.second.size(), language.second);
                ++leaf;
            }
            ++n;
        }
        ++t;
    }
    return out;
}
