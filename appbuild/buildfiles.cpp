// The build file helpers over QFile and QDir.
#include "appbuild/buildfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <stdexcept>

#include "appbuild/ilogger.h"
#include "base/pathhelpers.h"
#include "base/qt/filereplacing.h"
#include "base/qt/qtstrings.h"
#include "platform/linuxfiles.h"
#include "platform/linuxfilewrite.h"

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(toStdStringLatin1(text)); }

[[noreturn]] void copyFailed(const QString& source, const QString& destination) {
    fail("Copy file failed. " + source + " => " + destination);
}

QString slashed(QString path) { return path.replace('\\', '/'); }

// A relative name that stays below the folder it is joined to.
bool staysInside(const QString& name) {
    return !name.startsWith('/') && !name.split('/').contains("..");
}

// The copies' source, refused with the copy's message when it would lie outside its folder.
QString sourceBelow(const QString& folder, const QString& name, const QString& destination) {
    const QString source = fileBelow(folder, name);
    if (source.isEmpty()) copyFailed(folder + name, destination);
    return source;
}

QString reasonText(const std::string& reason) { return QString::fromLocal8Bit(reason.c_str()); }

// The folder is named without its trailing separator, so that the reason reads after its name.
[[noreturn]] void folderNotMade(const QString& folder, const std::string& reason) {
    fail("Could not create folder: " + withoutTrailingSeparator(folder) + ": " + reasonText(reason));
}

}  // namespace

QString fileBelow(const QString& folderPath, const QString& relative) {
    const QString folder = withTrailingSeparator(folderPath), name = slashed(relative);
    const QString given = folder + name;
    if (!staysInside(name)) return QString();
    const QString source =
        QFileInfo::exists(given)
            ? given
            : fromStdStringLatin1(resolveExistingPathBelow(toStdStringLatin1(folder), toStdStringLatin1(name)));
    const QString real = QFileInfo(source).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty() && !realFolder.isEmpty() && !real.startsWith(withTrailingSeparator(realFolder)))
        return QString();
    return source;
}

void makeFolder(const QString& folder) {
    const std::string reason = platform::makeFolderPath(QFile::encodeName(folder).toStdString());
    if (!reason.empty()) folderNotMade(folder, reason);
}

void requireFolderCanBeMade(const QString& folder) {
    const std::string reason = platform::whyFolderCannotBeMade(QFile::encodeName(folder).toStdString());
    if (!reason.empty()) folderNotMade(folder, reason);
}

QString withTrailingSeparator(const QString& path) {
    QString out = slashed(path);
    if (!out.endsWith('/')) out += '/';
    return out;
}

QString withoutTrailingSeparator(const QString& path) {
    QString out = slashed(path);
    while (out.size() > 1 && out.endsWith('/')) out.chop(1);
    return out;
}

QString parentFolder(const QString& path) {
    QString out = slashed(path);
    int last = out.lastIndexOf('/');
    return last < 0 ? QString() : out.left(last);
}

bool containsControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == "." || name == ".." || containsControlCharacter(name)) return false;
    return !name.contains('/') && !name.contains('\\');
}

void copyFileOverwrite(const QString& source, const QString& destination) {
    if (QFileInfo::exists(destination)) QFile::remove(destination);
    const platform::FileWrite copy =
        platform::copyFileReplacing(QFile::encodeName(source).toStdString(), QFile::encodeName(destination).toStdString());
    if (copy.status == platform::FileWriteStatus::SourceNotRead) copyFailed(source, destination);
    if (!copy.written()) fail("Copy file failed. " + source + " => " + destination + ": " + fileWriteReason(copy));
}

void copyFileBetweenFolders(const QString& sourceFolder, const QString& destinationFolder,
                            const QString& sourceName, const QString& destinationName) {
    QString from = withTrailingSeparator(sourceFolder);
    QString to = withTrailingSeparator(destinationFolder);
    makeFolder(to);
    QString fromName = slashed(sourceName), toName = slashed(destinationName);
    if (!staysInside(toName)) copyFailed(from + fromName, to + toName);
    QString source = sourceBelow(from, fromName, to + toName);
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
        QString source = sourceBelow(from, name, to + name);
        if (!parentFolder(name).isEmpty()) makeFolder(to + parentFolder(name));
        copyFileOverwrite(source, to + name);
    }
}

void listFilesRecursive(const QDir& folder, QStringList& list, const QString& prefix) {
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;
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
    QFileInfo info(path);
    if (info.isSymLink()) {
        if (!QFile::remove(path)) fail("Could not remove folder: " + folder);
        return;
    }
    if (!info.isDir()) return;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            deleteFolderRecursive(entry.filePath());
        } else if (!QFile::remove(entry.filePath())) {
            fail("Could not delete file: " + entry.absoluteFilePath());
        }
    }
    if (!QDir().rmdir(path)) fail("Could not remove folder: " + folder);
}

QString placeholdersFilled(const QString& text, const QMap<QString, QString>& placeholders,
                           const PlaceholderPut& put) {
    const QStringList keys = placeholders.keys();
    QVector<int> next;  // where each key is found next, -1 when nowhere
    for (const QString& key : keys) next.append(key.isEmpty() ? -1 : text.indexOf(key, 0, Qt::CaseSensitive));
    QString filled;
    int from = 0;
    for (;;) {
        int found = -1;
        for (int k = 0; k < keys.size(); ++k) {
            if (next[k] >= 0 && next[k] < from) next[k] = text.indexOf(keys[k], from, Qt::CaseSensitive);
            if (next[k] >= 0 && (found < 0 || next[k] < next[found] ||
                                 (next[k] == next[found] && keys[k].size() > keys[found].size())))
                found = k;
        }
        if (found < 0) break;
        const QString& key = keys[found];
        const QString before = text.mid(from, next[found] - from);
        filled += before + (put ? put(before, key, placeholders.value(key)) : placeholders.value(key));
        from = next[found] + key.size();
    }
    return filled + text.mid(from);
}

void replacePlaceholdersInFile(const QString& file, const QMap<QString, QString>& placeholders,
                               const PlaceholderPut& put) {
    // Only a regular file is opened: a FIFO would hold the build until something wrote to it.
    const QFileInfo info(file);
    if (info.exists() && !info.isFile()) fail("Failed to open file: " + file + ": " + platform::notRegularFileReason);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) fail("Failed to open file: " + file);
    const QString text = QString::fromLocal8Bit(in.readAll());
    in.close();
    const QString reason = writeFileReplacing(file, placeholdersFilled(text, placeholders, put).toLocal8Bit());
    if (!reason.isEmpty()) fail("Failed to open file for write: " + file + ": " + reason);
}

bool folderPresent(const QString& folder, ILogger& logger) {
    if (QFileInfo(folder).isDir()) return true;
    logger.error(toStdStringLatin1("Folder not found: " + folder));
    return false;
}

bool filePresent(const QString& file, ILogger& logger) {
    if (QFileInfo(file).isFile()) return true;
    logger.error(toStdStringLatin1("File not found: " + file));
    return false;
}

void requireFile(const QString& file, const char* message, ILogger& logger) {
    if (!filePresent(file, logger)) throw std::runtime_error(message);
}

void requireFilesBelow(const QString& folder, const QStringList& names, ILogger& logger) {
    for (const QString& name : names) {
        const QString found = fileBelow(folder, name);
        requireFile(found.isEmpty() ? withTrailingSeparator(folder) + name : found, "An asset file is missing", logger);
    }
}
