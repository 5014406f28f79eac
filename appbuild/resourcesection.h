// The resource section of a PE image: the tree of directory tables (type, name, language)
// over the resources' data, laid out as the PE/COFF format describes it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

// Resources by named type ("BIN"), then numeric name (101), then language (0).
using ResourceTable = std::map<QString, std::map<uint16_t, std::map<uint16_t, QByteArray>>>;

// The section's bytes for an image that maps it at sectionAddress (an RVA): the directory
// tables, then the type names (a 16-bit length and UTF-16 code units), the data entries, and
// the resources' data, each aligned to 8. Time stamps, versions and characteristics are 0.
QByteArray buildResourceSection(const ResourceTable& resources, uint32_t sectionAddress);
