// What independent readers find in a PE file: Debian's pefile (through player/peinspect.py)
// and icoutils' wrestool; and the program images the Windows builder's tests patch.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct InspectedResource {
    QString type;  // a name, or a number as text
    QString name;
    int language = 0;
    QByteArray data;
};

struct InspectedSection {
    QString name;
    uint32_t rawOffset = 0, rawSize = 0, virtualAddress = 0, virtualSize = 0;
};

struct PeInspection {
    bool parsed = false;  // false: output holds pefile's complaint
    QString output;
    uint32_t storedChecksum = 0, computedChecksum = 0;
    QStringList warnings;
    std::vector<InspectedSection> sections;
    uint32_t certificateOffset = 0, certificateSize = 0;
    std::vector<InspectedResource> resources;
};

PeInspection inspectWithPefile(const QString& path);

// wrestool: the listing's lines, and the bytes of one resource of a named type.
QStringList wrestoolListing(const QString& path);
QByteArray wrestoolExtract(const QString& path, const QString& type, int name);

// The 32-bit stand-in players the build made with the mingw-w64 cross tools, with a version,
// a manifest and a data resource of their own: one whose ".rsrc" is its last section, one
// whose ".rsrc" is followed by ".reloc".
QByteArray playerWithResourcesLast();
QByteArray playerWithRelocationsLast();
// A PE32+ image made here: ".text", then ".rsrc" holding one data resource (type 10, name 1,
// language 1033: "old"), then, when asked, ".reloc".
QByteArray pe32PlusImage(bool relocationsLast);
