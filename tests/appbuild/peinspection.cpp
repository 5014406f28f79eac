// Running the independent PE readers, and the images the tests patch.
#include "tests/appbuild/peinspection.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the program for at most 30 seconds and returns an empty string only when it exits with code
// zero. Otherwise it returns its standard output followed by its standard error, or "<program>
// failed" when both are empty. When it does not finish in time, it returns QProcess's error text.
// Standard output is handed back through the pointer even after a failing exit, so callers check
// the returned text first.
QString run(const QString& program, const QStringList& arguments, QByteArray* standardOutput = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return program + " did not run: " + process.errorString();
    QByteArray out = process.readAllStandardOutput();
    if (standardOutput) *standardOutput = out;
    QString text = QString::fromUtf8(out) + QString::fromUtf8(process.readAllStandardError());
    return process.exitCode() == 0 ? QString() : text.isEmpty() ? program + " failed" : text;
}

// A file that cannot be opened marks the running test failed with its path, but the function still
// returns to the caller.
QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// ---- a PE32+ image, field by field ----

void put16(QByteArray& b, int at, uint16_t v) {
    // Little-endian, low byte first: put16(b, at, 0x8664) stores 0x64 at at and 0x86 at at + 1.
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}
// put32 and put64 split the value into halves with put16 and put32, the low half at the lower
// offset.
void put32(QByteArray& b, int at, uint32_t v) {
    put16(b, at, uint16_t(v));
    put16(b, at + 2, uint16_t(v >> 16));
}
void put64(QByteArray& b, int at, uint64_t v) {
    put32(b, at, uint32_t(v));
    put32(b, at + 4, uint32_t(v >> 32));
}

// Fills one 40-byte section header. The raw size is fixed at 0x200, so each section takes exactly
// one 0x200 block of the file. This is why pe32PlusImage sizes its buffer as one block for the
// headers plus one per section.
void putSection(QByteArray& b, int at, const char* name, uint32_t address, uint32_t virtualSize, uint32_t raw,
                uint32_t characteristics) {
    b.replace(at, int(qstrlen(name)), name);
    put32(b, at + 8, virtualSize);
    put32(b, at + 12, address);
    put32(b, at + 16, 0x200);  // raw size: one file-alignment unit
    put32(b, at + 20, raw);
    put32(b, at + 36, characteristics);
}

}  // namespace

// Each output line is a keyword followed by space-separated fields, and lines with any other
// keyword are skipped. On a failed run, output holds the failure and parsed stays false.
PeInspection inspectWithPefile(const QString& path) {
    PeInspection inspection;
    QByteArray out;
    QString failure = run(VORNIC_SYSTEM_PYTHON, {VORNIC_PE_INSPECTOR, path}, &out);
    inspection.output = failure.isEmpty() ? QString::fromUtf8(out) : failure;
    if (!failure.isEmpty()) return inspection;
    inspection.parsed = true;
    for (const QString& line : inspection.output.split('\n', Qt::SkipEmptyParts)) {
        QStringList f = line.split(' ');
        if (f[0] == "checksum") {
            inspection.storedChecksum = f[1].toUInt();
            inspection.computedChecksum = f[2].toUInt();
        } else if (f[0] == "warning") {
            // mid(8) drops "warning " and keeps the rest of the line, inner spaces included.
            inspection.warnings << line.mid(8);
        } else if (f[0] == "section") {
            // The fields after the name come in the order of InspectedSection's members.
            inspection.sections.push_back({f[1], f[2].toUInt(), f[3].toUInt(), f[4].toUInt(), f[5].toUInt()});
        } else if (f[0] == "certificate") {
            inspection.certificateOffset = f[1].toUInt();
            inspection.certificateSize = f[2].toUInt();
        } else if (f[0] == "resource") {
            // value(5) yields an empty string on a shorter line, so data is then empty; field 4 is
            // not read.
            inspection.resources.push_back({f[1], f[2], f[3].toInt(), QByteArray::fromHex(f.value(5).toLatin1())});
        }
    }
    return inspection;
}

// Blank lines are dropped, so the list's size is the number of lines the tool printed.
QStringList wrestoolListing(const QString& path) {
    QByteArray out;
    QString failure = run(VORNIC_WRESTOOL, {"-l", path}, &out);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

QByteArray wrestoolExtract(const QString& path, const QString& type, int name) {
    QByteArray out;
    QString failure = run(VORNIC_WRESTOOL, {"-x", "--raw", "--type=" + type, "--name=" + QString::number(name), path}, &out);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return out;
}

// Both read files prebuilt into the folder named by VORNIC_TEST_PLAYERS, joined to the file name
// as adjacent literals.
QByteArray playerWithResourcesLast() { return readFile(VORNIC_TEST_PLAYERS "/player-resources-last.exe"); }
QByteArray playerWithRelocationsLast() { return readFile(VORNIC_TEST_PLAYERS "/player-relocations-last.exe"); }

QByteArray pe32PlusImage(bool relocationsLast) {
    // The optional header begins 24 bytes after the PE offset: the 4-byte signature plus the
    // 20-byte file header. Its size is 112 bytes of fixed fields plus 16 directories of 8 bytes,
    // 240 in all.
    constexpr int peOffset = 0x40, optional = peOffset + 24, optionalSize = 112 + 16 * 8;
    const int sectionCount = relocationsLast ? 3 : 2;
    QByteArray b(0x200 * (1 + sectionCount), '\0');
    b.replace(0, 2, "MZ");
    put32(b, 0x3c, peOffset);
    b.replace(peOffset, 4, QByteArray("PE\0\0", 4));
    put16(b, peOffset + 4, 0x8664);  // x86-64
    put16(b, peOffset + 6, uint16_t(sectionCount));
    put16(b, peOffset + 20, optionalSize);
    put16(b, peOffset + 22, 0x22);   // an executable, large addresses
    put16(b, optional, 0x20b);
    put32(b, optional + 4, 0x200);   // code
    put32(b, optional + 8, 0x200 * uint32_t(sectionCount - 1));  // initialised data
    put32(b, optional + 16, 0x1000); // entry point
    put32(b, optional + 20, 0x1000); // base of code
    put64(b, optional + 24, 0x140000000ull);
    put32(b, optional + 32, 0x1000); // section alignment
    put32(b, optional + 36, 0x200);  // file alignment
    put16(b, optional + 40, 6);      // operating system 6.0
    put16(b, optional + 48, 6);      // subsystem 6.0
    // Virtual addresses step by 0x1000 from 0x1000, so three sections give 0x4000.
    put32(b, optional + 56, 0x1000 * uint32_t(1 + sectionCount));  // image size
    put32(b, optional + 60, 0x200);  // headers
    put16(b, optional + 68, 3);      // console
    put64(b, optional + 72, 0x100000);
    put64(b, optional + 80, 0x1000);
    put64(b, optional + 88, 0x100000);
    put64(b, optional + 96, 0x1000);
    put32(b, optional + 108, 16);    // data directories
    // Directory 2 sits at 112 + 2 × 8 and spans the resource tree, 0x58 bytes from 0x2000.
    put32(b, optional + 112 + 2 * 8, 0x2000);  // resources
    put32(b, optional + 112 + 2 * 8 + 4, 0x58);

    const int table = optional + optionalSize;
    putSection(b, table, ".text", 0x1000, 1, 0x200, 0x60000020);
    putSection(b, table + 40, ".rsrc", 0x2000, 0x58, 0x400, 0x40000040);
    for (int i = 0; i < 0x200; ++i) b[0x200 + i] = char(i * 13 + 1);  // code of a sort
    // type 10 -> name 1 -> language 1033 -> 3 bytes at RVA 0x2050
    const int r = 0x400;
    // Three levels follow, at 0x00, 0x18 and 0x30, each holding one entry with a subdirectory
    // offset flagged by the high bit. The language entry points without that bit to the data entry
    // at 0x40. Its RVA 0x2050 lies at file offset 0x400 + 0x50, because .rsrc maps 0x2000 to
    // 0x400.
    put16(b, r + 14, 1);
    put32(b, r + 16, 10);
    put32(b, r + 20, 0x80000000u | 0x18);
    put16(b, r + 0x18 + 14, 1);
    put32(b, r + 0x18 + 16, 1);
    put32(b, r + 0x18 + 20, 0x80000000u | 0x30);
    put16(b, r + 0x30 + 14, 1);
    put32(b, r + 0x30 + 16, 1033);
    put32(b, r + 0x30 + 20, 0x40);
    put32(b, r + 0x40, 0x2050);
    put32(b, r + 0x44, 3);
    b.replace(r + 0x50, 3, "old");
    for (int i = 0x60; i < 0x200; ++i) b[r + i] = char(i * 11 + 5);  // padding, so pefile sees no empty file
    if (relocationsLast) {
        putSection(b, table + 80, ".reloc", 0x3000, 12, 0x600, 0x42000040);
        put32(b, optional + 112 + 5 * 8, 0x3000);
        put32(b, optional + 112 + 5 * 8 + 4, 12);
        put32(b, 0x600, 0x1000);  // one block: a 64-bit address at 0x1010, then padding
        put32(b, 0x604, 12);
        // The page 0x1000 plus the low 12 bits, 0x010, give 0x1010. The block size 12 is the
        // 8-byte block header plus this 2-byte entry and 2 bytes of padding.
        put16(b, 0x608, 0xa010);
    }
    return b;
}
