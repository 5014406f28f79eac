// The resource writer for PE images, checked by readers that are not the system's own
// (pefile and wrestool): the new resource alone, the old ones gone, the file a valid image
// with a true checksum, nothing else moved; and a failed update leaves the file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "appbuild/peimage.h"
#include "appbuild/peresourceupdater.h"
#include "base/qt/qtstrings.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/appbuild/peinspection.h"

namespace {

QByteArray payload(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes += char(i * 7 + 3);
    return bytes;
}

// One resource BIN/101/0 with exactly the bytes, a checksum pefile agrees with, no warning.
void expectOnlyProgramResource(const QString& path, const QByteArray& data) {
    PeInspection pe = inspectWithPefile(path);
    ASSERT_TRUE(pe.parsed) << pe.output.toStdString();
    EXPECT_TRUE(pe.warnings.isEmpty()) << pe.warnings.join('\n').toStdString();
    EXPECT_EQ(pe.storedChecksum, pe.computedChecksum);
    ASSERT_EQ(pe.resources.size(), 1u) << pe.output.toStdString();
    EXPECT_EQ(pe.resources[0].type, "BIN");
    EXPECT_EQ(pe.resources[0].name, "101");
    EXPECT_EQ(pe.resources[0].language, 0);
    EXPECT_EQ(pe.resources[0].data, data);

    QStringList listing = wrestoolListing(path);
    ASSERT_EQ(listing.size(), 1) << listing.join('\n').toStdString();
    EXPECT_TRUE(listing[0].startsWith("--type='BIN' --name=101 --language=0 ")) << listing[0].toStdString();
    EXPECT_EQ(wrestoolExtract(path, "BIN", 101), data);
}

bool patch(const QString& path, const QByteArray& data, std::string* error = nullptr) {
    PeResourceUpdater updater;
    bool ok = updater.begin(path) && updater.update("BIN", 101, 0, data) && updater.commit();
    if (error) *error = updater.errorText();
    return ok;
}

struct PlayerCase {
    const char* name;
    std::function<QByteArray()> image;
    bool resourcesRewrittenInPlace;  // else a new ".rsrc" follows the last section
};

void PrintTo(const PlayerCase& c, std::ostream* out) { *out << c.name; }

class PeResourcePatch : public testing::TestWithParam<PlayerCase> {};

TEST_P(PeResourcePatch, LeavesExactlyTheProgramResourceInAValidImage) {
    TestFolder folder;
    const QByteArray original = GetParam().image();
    ASSERT_GT(original.size(), 0);
    folder.write("Game.exe", original);
    PeInspection before = inspectWithPefile(folder.path("Game.exe"));
    ASSERT_TRUE(before.parsed) << before.output.toStdString();
    ASSERT_FALSE(before.resources.empty());

    const QByteArray data = payload(533 + 4 + 1001);  // not a multiple of any alignment
    std::string error;
    ASSERT_TRUE(patch(folder.path("Game.exe"), data, &error)) << error;
    expectOnlyProgramResource(folder.path("Game.exe"), data);

    PeInspection after = inspectWithPefile(folder.path("Game.exe"));
    const size_t added = GetParam().resourcesRewrittenInPlace ? 0 : 1;
    ASSERT_EQ(after.sections.size(), before.sections.size() + added);
    EXPECT_EQ(after.sections.back().name, ".rsrc");
    // Every other section keeps its place and its bytes.
    const QByteArray patched = folder.read("Game.exe");
    for (size_t i = 0; i < before.sections.size(); ++i) {
        const InspectedSection& s = before.sections[i];
        if (GetParam().resourcesRewrittenInPlace && i + 1 == before.sections.size()) continue;
        EXPECT_EQ(after.sections[i].rawOffset, s.rawOffset) << s.name.toStdString();
        EXPECT_EQ(after.sections[i].virtualAddress, s.virtualAddress) << s.name.toStdString();
        EXPECT_EQ(patched.mid(int(s.rawOffset), int(s.rawSize)), original.mid(int(s.rawOffset), int(s.rawSize)))
            << s.name.toStdString();
    }

    // A patched image patches again (its new ".rsrc" is now its last section).
    const QByteArray second = payload(900);
    ASSERT_TRUE(patch(folder.path("Game.exe"), second, &error)) << error;
    expectOnlyProgramResource(folder.path("Game.exe"), second);
    EXPECT_EQ(inspectWithPefile(folder.path("Game.exe")).sections.size(), after.sections.size());
}

INSTANTIATE_TEST_SUITE_P(
    Players, PeResourcePatch,
    testing::Values(PlayerCase{"Pe32ResourcesLast", playerWithResourcesLast, true},
                    PlayerCase{"Pe32RelocationsLast", playerWithRelocationsLast, false},
                    PlayerCase{"Pe32PlusResourcesLast", [] { return pe32PlusImage(false); }, true},
                    PlayerCase{"Pe32PlusRelocationsLast", [] { return pe32PlusImage(true); }, false}),
    [](const testing::TestParamInfo<PlayerCase>& info) { return std::string(info.param.name); });

TEST(PeResourceUpdater, DropsTheCertificateTableAndKeepsOtherTrailingData) {
    TestFolder folder;
    // A certificate table ends a signed file; its directory entry gives its file offset.
    QByteArray signedImage = playerWithResourcesLast();
    const uint32_t certificateAt = uint32_t(signedImage.size());
    const QByteArray certificate = QByteArray("\x10\0\0\0\0\x02\x02\0", 8) + "SIGNATURE-BYTES!";
    signedImage += certificate;
    const uint32_t optional = peU32(signedImage, 0x3c) + 24;
    setPeU32(signedImage, optional + 96 + 4 * 8, certificateAt);
    setPeU32(signedImage, optional + 96 + 4 * 8 + 4, uint32_t(certificate.size()));
    folder.write("Signed.exe", signedImage);
    ASSERT_EQ(inspectWithPefile(folder.path("Signed.exe")).certificateSize, uint32_t(certificate.size()));

    // Data after the last section that is not a certificate stays where it is.
    const QByteArray trailer = "trailing data the patch must keep";
    folder.write("Trailer.exe", playerWithRelocationsLast() + trailer);
    const uint32_t trailerAt = uint32_t(playerWithRelocationsLast().size());

    const QByteArray data = payload(600);
    std::string error;
    ASSERT_TRUE(patch(folder.path("Signed.exe"), data, &error)) << error;
    ASSERT_TRUE(patch(folder.path("Trailer.exe"), data, &error)) << error;
    expectOnlyProgramResource(folder.path("Signed.exe"), data);
    expectOnlyProgramResource(folder.path("Trailer.exe"), data);

    PeInspection unsigned_ = inspectWithPefile(folder.path("Signed.exe"));
    EXPECT_EQ(unsigned_.certificateOffset, 0u);
    EXPECT_EQ(unsigned_.certificateSize, 0u);
    EXPECT_FALSE(folder.read("Signed.exe").contains("SIGNATURE-BYTES!"));
    EXPECT_EQ(folder.read("Trailer.exe").mid(int(trailerAt), trailer.size()), trailer);
}

TEST(PeResourceUpdater, AFailedUpdateLeavesTheFileAsItWas) {
    TestFolder folder;
    // Relocations follow the resources and the section table fills the headers: no room.
    QByteArray full = playerWithRelocationsLast();
    const uint32_t optional = peU32(full, 0x3c) + 24;
    const uint32_t table = optional + peU16(full, peU32(full, 0x3c) + 4 + 16);
    setPeU32(full, optional + 60, table + 40 * peU16(full, peU32(full, 0x3c) + 6));
    const struct {
        const char* file;
        QByteArray bytes;
        const char* failingStep;
        std::string reason;
    } cases[] = {
        {"Text.exe", "not yet a player image", "begin", " is not a usable program file: not a PE file"},
        {"Short.exe", QByteArray("MZ") + QByteArray(100, '\0'), "begin", " is not a usable program file: not a PE file"},
        {"Full.exe", full, "commit", "the headers have no room for another section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        folder.write(c.file, c.bytes);
        PeResourceUpdater updater;
        bool begun = updater.begin(folder.path(c.file));
        EXPECT_EQ(begun, std::string(c.failingStep) != "begin");
        if (begun) {
            EXPECT_TRUE(updater.update("BIN", 101, 0, payload(10)));
            EXPECT_FALSE(updater.commit());
            EXPECT_EQ(updater.errorText(), c.reason);
        } else {
            EXPECT_EQ(updater.errorText(), toStdStringLatin1(folder.path(c.file)) + c.reason);
        }
        EXPECT_EQ(folder.read(c.file), c.bytes);
    }
    // Nothing else is left in the folder (no half-written copy).
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A file that is not there, with a path longer than a Windows error text: the reason
    // after it stays.
    PeResourceUpdater updater;
    const QString missing = folder.path(QString(150, 'm') + "/" + QString(150, 'n') + "/Game.exe");
    EXPECT_FALSE(updater.begin(missing));
    EXPECT_EQ(updater.errorText(), "cannot open " + toStdStringLatin1(missing) + ": No such file or directory");
}

// A damaged player (cut short, or a byte of its headers changed) is refused with a reason
// and left as it was, or patched into an image that still reads as one with the resource's
// bytes in it: never read or written outside the file (the sanitizer build checks).
TEST(PeResourceUpdater, ADamagedImageIsRefusedOrPatchedButNeverMisread) {
    TestFolder folder;
    const QByteArray player = playerWithRelocationsLast();
    PeImage parsed;
    ASSERT_TRUE(parsed.parse(player));
    const QByteArray data = payload(300);
    const uint32_t peHeaderPointer = 0x3c;
    std::vector<QByteArray> damaged;
    for (uint32_t size = 0; size <= parsed.sizeOfHeaders + 64; ++size) damaged.push_back(player.left(int(size)));
    // Each byte the reader looks at, from the DOS header's pointer to the section table's end.
    const char values[] = {'\xff', '\x00', '\x80'};
    const uint32_t tableEnd = parsed.sectionHeaderOffset(parsed.sections.size());
    for (uint32_t at = peHeaderPointer; at < tableEnd; ++at) {
        QByteArray bytes = player;
        bytes[int(at)] = values[at % 3];
        damaged.push_back(bytes);
    }
    int patched = 0;
    for (const QByteArray& bytes : damaged) {
        folder.write("Game.exe", bytes);
        std::string error;
        if (patch(folder.path("Game.exe"), data, &error)) {
            ++patched;
            PeImage result;
            const QByteArray out = folder.read("Game.exe");
            EXPECT_TRUE(result.parse(out)) << result.errorText;
            EXPECT_TRUE(out.contains(data));
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(folder.read("Game.exe"), bytes) << error;
        }
    }
    // Fields the writer has no use for (versions, stack sizes) may hold anything.
    EXPECT_GT(patched, 0);
}

TEST(PeResourceUpdater, RefusesUpdatesOutsideAnUpdateOrTheNumbers) {
    TestFolder folder;
    folder.write("Game.exe", playerWithResourcesLast());
    PeResourceUpdater updater;
    EXPECT_FALSE(updater.update("BIN", 101, 0, "x"));
    EXPECT_EQ(updater.errorText(), "no resource update has begun");
    EXPECT_FALSE(updater.commit());
    ASSERT_TRUE(updater.begin(folder.path("Game.exe")));
    const struct {
        const char* type;
        int id, language;
    } refused[] = {{"", 101, 0}, {"BIN", -1, 0}, {"BIN", 65536, 0}, {"BIN", 101, 65536}};
    for (const auto& r : refused) EXPECT_FALSE(updater.update(r.type, r.id, r.language, "x")) << r.type << r.id;
    // A later update of the same resource replaces the earlier.
    EXPECT_TRUE(updater.update("BIN", 101, 0, "first"));
    EXPECT_TRUE(updater.update("BIN", 101, 0, "second"));
    ASSERT_TRUE(updater.commit()) << updater.errorText();
    expectOnlyProgramResource(folder.path("Game.exe"), "second");
}

}  // namespace
