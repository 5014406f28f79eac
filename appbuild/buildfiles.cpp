// The build file helpers over QFile and QDir.
#include "appbuild/buildfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "appbuild/buildstop.h"
#include "appbuild/ilogger.h"
#include "appbuild/toolfailures.h"
#include "base/pathhelpers.h"
#include "base/qt/filereplacing.h"
#include "base/qt/qtstrings.h"
#include "platform/linuxfileaccess.h"
#include "platform/linuxfiles.h"
#include "platform/linuxfilewrite.h"

namespace {

// Marked noreturn so that callers can end a branch with it, as the switch in placeholderFileText
// does without a break.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(toStdStringLatin1(text)); }

[[noreturn]] void copyFailed(const QString& source, const QString& destination, const QString& reason) {
    fail("Copy file failed. " + source + " => " + destination + ": " + reason);
}

// Why a copy refuses a source: it would lie outside the folder it is copied from.
QString notInside(const QString& folder) { return "Not inside " + withTrailingSeparator(folder); }

// The path is taken by value, so the replace changes only the copy: "a\b\c.txt" comes back as
// "a/b/c.txt".
QString slashed(QString path) { return path.replace('\\', '/'); }

// A relative name that stays below the folder it is joined to.
bool staysInside(const QString& name) {
    // Whole parts are compared, so "a..b/c" stays inside while "a/../c" does not. The name must
    // already be slashed, because only '/' splits it.
    return !name.startsWith('/') && !name.split('/').contains("..");
}

// The copies' source, refused with the copy's message when it would lie outside its folder.
QString sourceBelow(const QString& folder, const QString& name, const QString& destination) {
    // copyFailed never returns, so a caller never gets an empty source back.
    const QString source = fileBelow(folder, name);
    if (source.isEmpty()) copyFailed(folder + name, destination, notInside(folder));
    return source;
}

// The platform helpers hand back their reasons as bytes in the system's encoding.
QString reasonText(const std::string& reason) { return QString::fromLocal8Bit(reason.c_str()); }

// A file to fill is held whole, twice over: a text this long is no template.
constexpr size_t placeholderFileLimit = size_t(1) << 30;

// The folder is named without its trailing separator, so that the reason reads after its name.
[[noreturn]] void folderNotMade(const QString& folder, const std::string& reason) {
    // For example, folder "out/app/" fails as "Could not create folder: out/app: Permission
    // denied".
    fail("Could not create folder: " + withoutTrailingSeparator(folder) + ": " + reasonText(reason));
}

}  // namespace

QString fileBelow(const QString& folderPath, const QString& relative) {
    const QString folder = withTrailingSeparator(folderPath), name = slashed(relative);
    const QString given = folder + name;
    // The name alone is checked first, before anything on disk is touched.
    if (!staysInside(name)) return QString();
    const QString source =
        QFileInfo::exists(given)
            ? given
            : fromStdStringPath(resolveExistingPathBelow(toStdStringPath(folder), toStdStringPath(name)));
    // canonicalFilePath is empty for a path that does not exist. When either side is empty, the
    // containment test is skipped and the path goes back as given, so a missing file fails later
    // with the copy's own reason.
    const QString real = QFileInfo(source).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // The trailing '/' keeps a sibling from passing: "/p/ab/x" does not start with "/p/a/".
    if (!real.isEmpty() && !realFolder.isEmpty() && !real.startsWith(withTrailingSeparator(realFolder)))
        return QString();
    return source;
}

// An empty reason means the folder is there, whether it was made now or already existed.
void makeFolder(const QString& folder) {
    const std::string reason = platform::makeFolderPath(toStdStringPath(folder));
    if (!reason.empty()) folderNotMade(folder, reason);
}

void requireFolderCanBeMade(const QString& folder) {
    const std::string reason = platform::whyFolderCannotBeMade(toStdStringPath(folder));
    if (!reason.empty()) folderNotMade(folder, reason);
}

QString withTrailingSeparator(const QString& path) {
    QString out = slashed(path);
    if (!out.endsWith('/')) out += '/';
    return out;
}

// "a//" becomes "a", while "/" stays "/" because the loop stops at one character.
QString withoutTrailingSeparator(const QString& path) {
    QString out = slashed(path);
    while (out.size() > 1 && out.endsWith('/')) out.chop(1);
    return out;
}

QString parentFolder(const QString& path) {
    QString out = slashed(path);
    // "img/icons/a.png" gives "img/icons", and "a.png" gives "".
    int last = out.lastIndexOf('/');
    return last < 0 ? QString() : out.left(last);
}

bool containsControlCharacter(const QString& text) {
    // Each UTF-16 unit is tested on its own: tab, LF, CR, ESC, DEL and the C1 range all fall in
    // Other_Control.
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == "." || name == ".." || containsControlCharacter(name)) return false;
    return !name.contains('/') && !name.contains('\\');
}

void copyFileOverwrite(const QString& source, const QString& destination) {
    // A stop asked for earlier ends the copy here, before the destination is removed.
    stopIfBuildStopped();
    // The remove's result is not checked; copyFileReplacing's status decides the outcome.
    if (QFileInfo::exists(destination)) QFile::remove(destination);
    // A large file is looked at between its chunks: a quitting IDE does not wait for the end.
    const platform::FileWrite copy =
        platform::copyFileReplacing(toStdStringPath(source), toStdStringPath(destination),
                                    [] { return buildStopRequested(); });
    // While the stop flag is still set, a Stopped copy ends as a build stop and not as "Copy file
    // failed".
    if (copy.status == platform::FileWriteStatus::Stopped) stopIfBuildStopped();
    if (!copy.written()) copyFailed(source, destination, fileWriteReason(copy));
}

void copyFileBetweenFolders(const QString& sourceFolder, const QString& destinationFolder,
                            const QString& sourceName, const QString& destinationName) {
    QString from = withTrailingSeparator(sourceFolder);
    QString to = withTrailingSeparator(destinationFolder);
    // The destination folder is made before the names are checked, so it exists even when the copy
    // is then refused.
    makeFolder(to);
    QString fromName = slashed(sourceName), toName = slashed(destinationName);
    // The destination may not exist yet, so only the name is checked here, not the disk as
    // fileBelow would.
    if (!staysInside(toName)) copyFailed(from + fromName, to + toName, notInside(to));
    QString source = sourceBelow(from, fromName, to + toName);
    // For toName "img/a.png", the folder to + "img" is made first.
    if (!parentFolder(toName).isEmpty()) makeFolder(to + parentFolder(toName));
    copyFileOverwrite(source, to + toName);
}

void copyFileList(const QString& sourceFolder, const QString& destinationFolder,
                  const QStringList& files) {
    QString from = withTrailingSeparator(sourceFolder);
    QString to = withTrailingSeparator(destinationFolder);
    makeFolder(to);
    for (const QString& file : files) {
        QString name = slashed(file);
        // The destination reuses the same slashed name that sourceBelow has checked, so one check
        // covers both sides.
        QString source = sourceBelow(from, name, to + name);
        if (!parentFolder(name).isEmpty()) makeFolder(to + parentFolder(name));
        copyFileOverwrite(source, to + name);
    }
}

void listFilesRecursive(const QDir& folder, QStringList& list, const QString& prefix) {
    // Without QDir::Hidden, dot-files and dot-folders are not listed.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // A link is skipped before isDir is asked, because isDir follows the link and would walk
        // into its target.
        if (entry.isSymLink()) continue;
        // A folder holding "a.txt" and "img/b.png" gives prefix + "a.txt" and prefix +
        // "img/b.png".
        if (entry.isDir())
            listFilesRecursive(QDir(entry.filePath()), list, prefix + entry.fileName() + "/");
        else
            list << prefix + entry.fileName();
    }
}

QStringList listFolderFiles(const QString& folder) {
    QStringList files;
    QDir dir(folder);
    if (dir.exists()) listFilesRecursive(dir, files, QString());
    return files;
}

void deleteFolderRecursive(const QString& folder) {
    // "lnk/" names the folder a link leads to: the link itself is the path without the '/'.
    const QString path = withoutTrailingSeparator(folder);
    auto removed = [](const QString& text, const std::string& reason) {
        if (!reason.empty()) fail(text + ": " + reasonText(reason));
    };
    QFileInfo info(path);
    // isSymLink looks at the entry itself, so only the link is removed and its target stays
    // untouched.
    if (info.isSymLink()) {
        removed("Could not remove folder: " + folder, platform::removeFileEntry(toStdStringPath(path)));
        return;
    }
    // A path that is missing, or that is not a folder, returns here without removing anything.
    if (!info.isDir()) return;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // isDir follows links, so a link to a folder is removed here as a single entry instead of
        // being entered.
        if (entry.isDir() && !entry.isSymLink())
            deleteFolderRecursive(entry.filePath());
        else
            removed("Could not delete file: " + entry.absoluteFilePath(),
                    platform::removeFileEntry(toStdStringPath(entry.filePath())));
    }
    // Everything inside has been removed by now, so the empty-folder removal can succeed.
    removed("Could not remove folder: " + folder, platform::removeEmptyFolder(toStdStringPath(path)));
}

QString placeholdersFilled(const QString& text, const QMap<QString, QString>& placeholders,
                           const PlaceholderPut& put) {
    // The QMap gives its keys in sorted order, and next[k] tracks keys[k].
    const QStringList keys = placeholders.keys();
    QVector<int> next;  // where each key is found next, -1 when nowhere
    // An empty key would match at every position without moving from forward, so it is never
    // searched.
    for (const QString& key : keys) next.append(key.isEmpty() ? -1 : text.indexOf(key, 0, Qt::CaseSensitive));
    QString filled;
    int from = 0;
    for (;;) {
        int found = -1;
        for (int k = 0; k < keys.size(); ++k) {
            // Only a key whose last match was overlapped by a filled one is searched again,
            // starting at from. A key that is nowhere stays at -1 and is never searched again.
            if (next[k] >= 0 && next[k] < from) next[k] = text.indexOf(keys[k], from, Qt::CaseSensitive);
            // Earliest match wins, and a tie goes to the longer key. For "%NAME!" with keys "%N"
            // and "%NAME", both match at 0, "%NAME" is chosen, and from moves to 5.
            if (next[k] >= 0 && (found < 0 || next[k] < next[found] ||
                                 (next[k] == next[found] && keys[k].size() > keys[found].size())))
                found = k;
        }
        if (found < 0) break;
        const QString& key = keys[found];
        const QString before = text.mid(from, next[found] - from);
        // Values are appended to filled, never to text, so a value holding "%N" is not filled
        // again.
        filled += before + (put ? put(before, key, placeholders.value(key)) : placeholders.value(key));
        from = next[found] + key.size();
    }
    // The text after the last placeholder is kept as it is.
    return filled + text.mid(from);
}

QString placeholderFileText(const QString& file) {
    // Only a regular file is opened: a FIFO would hold the build until something wrote to it.
    const platform::FileRead in = platform::readRegularFile(toStdStringPath(file), placeholderFileLimit);
    switch (in.status) {
    case platform::FileReadStatus::Read: break;
    case platform::FileReadStatus::NotRegular: fail("Failed to open file: " + file + ": " + platform::notRegularFileReason);
    // A file over the limit is reported with the system's text for EFBIG.
    case platform::FileReadStatus::TooLarge: fail("Failed to open file: " + file + ": " + reasonText(std::strerror(EFBIG)));
    default: fail("Failed to open file: " + file + ": " + reasonText(std::strerror(in.error)));
    }
    // The limit keeps the size within int, so the cast cannot overflow.
    return QString::fromLocal8Bit(in.bytes.data(), int(in.bytes.size()));
}

void replacePlaceholdersInFile(const QString& file, const QMap<QString, QString>& placeholders,
                               const PlaceholderPut& put) {
    // A stop is checked before the file is read, so a stopped build leaves the file as it was.
    stopIfBuildStopped();
    const QString text = placeholderFileText(file);
    const QString reason = writeFileReplacing(file, placeholdersFilled(text, placeholders, put).toLocal8Bit());
    // writeFileReplacing answers "" on success and otherwise the reason.
    if (!reason.isEmpty()) fail("Failed to open file for write: " + file + ": " + reason);
}

bool nothingAt(const QString& path, QString* refusal) {
    bool absent = false;
    const std::string why = platform::whyEntryCannotBeFound(toStdStringPath(path), absent);
    // The refusal stays "" both when the look-up worked and when it found nothing; only a refused
    // look-up gives a reason.
    if (refusal) *refusal = why.empty() || absent ? QString() : reasonText(why);
    return absent;
}

bool folderPresent(const QString& folder, ILogger& logger) {
    // isDir follows links, so a link to a folder counts as present.
    if (QFileInfo(folder).isDir()) return true;
    QString refusal;
    nothingAt(withoutTrailingSeparator(folder), &refusal);
    // A missing folder gives "Folder not found: out/", and a refused look-up gives "Could not open
    // folder: out/: Permission denied".
    logger.error(toStdStringLatin1(refusal.isEmpty() ? "Folder not found: " + folder
                                                     : "Could not open folder: " + folder + ": " + refusal));
    return false;
}

bool filePresent(const QString& file, ILogger& logger) {
    if (QFileInfo(file).isFile()) return true;
    QString refusal;
    nothingAt(file, &refusal);
    logger.error(toStdStringLatin1(refusal.isEmpty() ? "File not found: " + file
                                                     : "Could not read file: " + file + ": " + refusal));
    return false;
}

void requireFile(const QString& file, const char* message, ILogger& logger) {
    // The error line is logged by filePresent before the exception carries message.
    if (!filePresent(file, logger)) throw std::runtime_error(message);
}

void requireReadable(const QString& file, const char* missing, const char* unreadable, ILogger& logger) {
    const std::string why = platform::whyFileCannotBeRead(toStdStringPath(file));
    if (why.empty()) return;
    // Only when nothing is there does requireFile log "File not found" and throw missing. A file
    // that is there but unreadable falls through to the read reason.
    if (nothingAt(file)) requireFile(file, missing, logger);
    logger.error(toStdStringLatin1("Could not read file: " + file + ": " + reasonText(why)));
    throw std::runtime_error(unreadable);
}

void requireRunnable(const QString& tool, const char* missing, const char* unrunnable, ILogger& logger) {
    // The start's own check, so that the refusal reads as a start that failed would.
    const ToolStartProblem problem = toolStartProblem(tool);
    // An exit code of 0 means the tool could start.
    if (problem.exitCode == 0) return;
    // The not-found code leads to "File not found" only when nothing is at the path. Otherwise the
    // start's own reason is logged.
    if (problem.exitCode == toolNotFoundCode && nothingAt(tool)) requireFile(tool, missing, logger);
    logger.error(toStdStringLatin1("Could not start " + tool + ": " + problem.reason));
    throw std::runtime_error(unrunnable);
}

void requireFilesBelow(const QString& folder, const QStringList& names, ILogger& logger) {
    const char* const missing = "An asset file is missing";
    const char* const unusable = "An asset file cannot be copied";
    for (const QString& name : names) {
        // The path as written is used for the messages, since found is empty when the name leads
        // out.
        const QString given = withTrailingSeparator(folder) + slashed(name);
        const QString found = fileBelow(folder, name);
        if (found.isEmpty()) {
            // Outside the folder, or a name that leaves it: the copy refuses it.
            if (nothingAt(given)) requireFile(given, missing, logger);
            logger.error(toStdStringLatin1(notInside(folder) + ": " + given));
            throw std::runtime_error(unusable);
        }
        // A file inside the folder must still be readable, and the same missing message is kept.
        requireReadable(found, missing, unusable, logger);
    }
}
