// Replacing a PE image's resources.
#include "appbuild/peresourceupdater.h"

#include <QFile>
#include <limits>

#include "base/qt/filereplacing.h"
#include "base/qt/qtstrings.h"

namespace {

// update holds ids, languages and type-name lengths to this bound, and the tree stores each type
// name's length as a 16-bit count.
constexpr uint32_t maximumResourceNumber = 0xffff;  // names and languages are 16-bit numbers
// Initialised data that is read: a resource section's characteristics.
constexpr uint32_t resourceSectionCharacteristics = 0x40000040u;
// Copied whole into the section header's 8-byte name field, NUL-padded.
const char resourceSectionName[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};

// The caller keeps offset + size inside bytes.
bool isZero(const QByteArray& bytes, uint32_t offset, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
        if (bytes[int(offset + i)] != '\0') return false;
    return true;
}

}  // namespace

// Whole: a long path must not cut off the reason after it.
bool PeResourceUpdater::fail(const std::string& reason) {
    error = reason;
    return false;
}

// begun is cleared first, so after a failed begin, update and commit refuse until a later begin
// succeeds. Resources queued earlier are dropped as well.
bool PeResourceUpdater::begin(const QString& programPath) {
    begun = false;
    resources.clear();
    QFile file(programPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot open " + toStdStringLatin1(programPath) + ": " + toStdStringLatin1(file.errorString()));
    // The file is kept whole in memory, and patchedImage builds each new file from this copy. The
    // disk file is untouched until commit.
    original = file.readAll();
    if (!image.parse(original)) return fail(toStdStringLatin1(programPath) + " is not a usable program file: " + image.errorText);
    path = programPath;
    begun = true;
    return true;
}

// Entries are keyed by type, then id, then language, and the same three keys again replace the
// earlier data. Nothing is written yet.
bool PeResourceUpdater::update(const QString& type, int id, int language, const QByteArray& data) {
    if (!begun) return fail("no resource update has begun");
    // The type is always stored as a name in the tree, so its length must fit the 16-bit count.
    if (type.isEmpty() || uint32_t(type.size()) > maximumResourceNumber) return fail("the resource type needs a name");
    if (id < 0 || uint32_t(id) > maximumResourceNumber || language < 0 || uint32_t(language) > maximumResourceNumber)
        return fail("resource numbers and languages go from 0 to 65535");
    resources[type][uint16_t(id)][uint16_t(language)] = data;
    return true;
}

// begun is cleared only after a successful write, so a failed commit can be tried again with the
// same queued resources.
bool PeResourceUpdater::commit() {
    if (!begun) return fail("no resource update has begun");
    QByteArray patched;
    if (!patchedImage(patched)) return false;
    const QString reason = writeFileReplacing(path, patched);
    if (!reason.isEmpty()) return fail("cannot write " + toStdStringLatin1(path) + ": " + toStdStringLatin1(reason));
    begun = false;
    return true;
}

// A certificate table signs the old bytes, and ends the file after every section.
void PeResourceUpdater::dropCertificate(QByteArray& out) const {
    const PeDataDirectory certificate = image.dataDirectory(out, PeImage::certificateDirectory);
    // An all-zero entry means the image has no certificate table.
    if (!certificate.address && !certificate.size) return;
    // The bytes are cut only when the table starts after all section data and reaches the file's
    // end. Otherwise they stay in place, and only the directory entry is cleared below.
    if (certificate.address >= image.sectionsRawEnd() && certificate.address < uint32_t(out.size()) &&
        uint64_t(certificate.address) + certificate.size >= uint64_t(out.size()))
        out.truncate(int(certificate.address));
    image.setDataDirectory(out, PeImage::certificateDirectory, {});
}

// The section of the old resource tree when nothing follows it, in memory or in the file, and
// its data lies past the headers (which the rewrite keeps).
int PeResourceUpdater::rewritableResourceSection(const QByteArray& out) const {
    // A tree of size 0 skips the loop and gives -1.
    const PeDataDirectory tree = image.dataDirectory(out, PeImage::resourceDirectory);
    const std::vector<PeSection>& sections = image.sections;
    for (size_t i = 0; i < sections.size() && tree.size; ++i) {
        const PeSection& old = sections[i];
        // This finds the section whose memory range holds the tree's RVA. virtualEnd falls back on
        // the raw size when VirtualSize is 0.
        if (tree.address < old.virtualAddress || tree.address >= old.virtualEnd()) continue;
        // The section is reused only when cutting the file at its data start loses nothing else:
        // it must be named .rsrc, have raw data past the headers and end the file exactly.
        if (old.name != ".rsrc" || !old.sizeOfRawData || old.pointerToRawData < image.sizeOfHeaders ||
            old.rawEnd() != uint64_t(out.size()))
            return -1;
        // Any other section at an equal or higher RVA, or with raw data ending past this one's
        // start, follows it and rules out the rewrite.
        for (const PeSection& other : sections)
            if (&other != &old && (other.virtualAddress >= old.virtualAddress ||
                                   (other.sizeOfRawData && other.rawEnd() > old.pointerToRawData)))
                return -1;
        return int(i);
    }
    return -1;
}

bool PeResourceUpdater::patchedImage(QByteArray& out) {
    // The work is done on a copy of original, so patchedImage can run again after a failure.
    out = original;
    // The certificate goes first, because dropping it can shorten out, and the rewrite test
    // compares section ends with the new size.
    dropCertificate(out);

    // The new tree replaces the old in its section when that is the last, else it goes into
    // a new section after the last one and the old stays as dead bytes.
    const std::vector<PeSection>& sections = image.sections;
    const int rewritten = rewritableResourceSection(out);
    uint32_t header, rawData, oldRawSize = 0;
    uint64_t address;
    if (rewritten >= 0) {
        const PeSection& old = sections[size_t(rewritten)];
        header = image.sectionHeaderOffset(size_t(rewritten));
        address = old.virtualAddress;
        rawData = old.pointerToRawData;
        oldRawSize = old.sizeOfRawData;
        // Cutting at the old raw data keeps the section's header slot, RVA and file offset for the
        // new tree.
        out.truncate(int(rawData));
    } else {
        header = image.sectionHeaderOffset(sections.size());
        const uint32_t end = header + PeImage::sectionHeaderSize;
        // The new header must fit within SizeOfHeaders, end before any section's raw data, and
        // land on 40 zero bytes, so that it covers nothing in use.
        if (end > image.sizeOfHeaders || end > image.firstRawData() || !isZero(out, header, PeImage::sectionHeaderSize))
            return fail("the headers have no room for another section");
        uint64_t imageEnd = image.sizeOfHeaders;
        for (const PeSection& s : sections) imageEnd = std::max(imageEnd, s.virtualEnd());
        // For example, a highest end of 0x5123 with SectionAlignment 0x1000 gives RVA 0x6000.
        address = peAlign(imageEnd, image.sectionAlignment);
        rawData = uint32_t(peAlign(uint64_t(out.size()), image.fileAlignment));
        // Only out changes here, so a failure further down leaves the file on disk as it was.
        setPeU16(out, image.numberOfSectionsOffset(), uint16_t(sections.size() + 1));
    }

    // The tree is laid out for its final RVA, because its data entries hold RVAs.
    const QByteArray tree = buildResourceSection(resources, uint32_t(address));  // used once checked
    const uint64_t rawSize = peAlign(uint64_t(tree.size()), image.fileAlignment);
    const uint64_t imageSize = peAlign(address + uint64_t(tree.size()), image.sectionAlignment);
    // QByteArray sizes are int and SizeOfImage is a 32-bit field, so both are checked before any
    // cast.
    if (uint64_t(rawData) + rawSize > uint64_t(std::numeric_limits<int>::max()) ||
        imageSize > std::numeric_limits<uint32_t>::max())
        return fail("the program file would grow too large");
    // This pads the file up to rawData. A reused section adds nothing here, since out was cut at
    // rawData.
    out.append(QByteArray(int(rawData) - out.size(), '\0'));
    out.append(tree);
    // The padding brings the section's raw size up to a multiple of FileAlignment.
    out.append(QByteArray(int(rawSize) - tree.size(), '\0'));

    // The slot is zeroed first, so every field not set below stays zero.
    out.replace(int(header), PeImage::sectionHeaderSize, QByteArray(PeImage::sectionHeaderSize, '\0'));
    out.replace(int(header), 8, QByteArray(resourceSectionName, 8));
    // VirtualSize is the exact tree size and SizeOfRawData the aligned size. For example, a
    // 0x1234-byte tree with FileAlignment 0x200 has a raw size of 0x1400.
    setPeU32(out, header + 8, uint32_t(tree.size()));
    setPeU32(out, header + 12, uint32_t(address));
    setPeU32(out, header + 16, uint32_t(rawSize));
    setPeU32(out, header + 20, rawData);
    setPeU32(out, header + 36, resourceSectionCharacteristics);

    setPeU32(out, image.sizeOfImageOffset(), uint32_t(imageSize));
    const uint32_t initialisedData = peU32(out, image.sizeOfInitializedDataOffset());
    // The old section's raw size is taken out before the new one is added, clamped at zero. For
    // example, 0x3000 with an old 0x1000 and a new 0x1400 gives 0x3400.
    const uint32_t otherData = initialisedData > oldRawSize ? initialisedData - oldRawSize : 0;
    setPeU32(out, image.sizeOfInitializedDataOffset(), otherData + uint32_t(rawSize));
    image.setDataDirectory(out, PeImage::resourceDirectory, {uint32_t(address), uint32_t(tree.size())});
    // The checksum goes last, over the finished bytes, with its own field counted as zero.
    setPeU32(out, image.checksumOffset(), peChecksum(out, image.checksumOffset()));
    return true;
}
