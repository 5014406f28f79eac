// Finding a player template's files in any case and copying them into a project.
#include "appbuild/playertemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <stdexcept>

#include "appbuild/buildfiles.h"
#include "appbuild/ilogger.h"
#include "base/qt/applicationfolder.h"
#include "base/qt/qtstrings.h"

namespace {

// As the look-up below the application folder compares names: ASCII letters in any case.
bool sameIgnoringAsciiCase(const QString& a, const QString& b) {
    // Code units are compared one by one and only A to Z are lowered, so non-ASCII letters must
    // match exactly and the lengths must be equal.
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        const ushort x = a[i].unicode(), y = b[i].unicode();
        auto lower = [](ushort c) { return c >= 'A' && c <= 'Z' ? ushort(c - 'A' + 'a') : c; };
        if (lower(x) != lower(y)) return false;
    }
    return true;
}

}  // namespace

// found is looked up once here, and path() returns it without searching again.
PlayerTemplate::PlayerTemplate(const QString& folder, const QStringList& names)
    : folder(folder), names(names), found(withTrailingSeparator(applicationFolderPath(folder))) {}

QString PlayerTemplate::pathOf(const QString& name) const {
    // A trailing '/' marks a folder, and the found path keeps it.
    const bool isFolder = name.endsWith('/');
    const QString path = applicationFolderPath(folder + "/" + name);
    return isFolder ? withTrailingSeparator(path) : path;
}

void PlayerTemplate::copyFile(const QString& name, const QString& destinationFolder,
                              const QString& destinationName) const {
    // The twin is the found path without the name's parts, which a match in any case keeps
    // as long as they are.
    const QString found = pathOf(name);
    // A match that ignores ASCII case has the same length, so the found path ends in exactly
    // name.size() characters. For example, ".../Standalone/android/lib/a.so" for "lib/a.so" leaves
    // ".../Standalone/android/".
    copyFileBetweenFolders(found.left(found.size() - name.size()), destinationFolder, name, destinationName);
}

namespace {

const char* const missingText = "The player template is missing or incomplete";
const char* const uncopiedText = "The player template cannot be copied";

}  // namespace

void PlayerTemplate::require(const QStringList& needed, ILogger& logger) const {
    // A folder whose look-up is refused is there, but cannot be copied.
    auto stop = [&](const QString& folder) {
        QString refusal;
        // An empty refusal is taken to mean the folder is simply absent, and anything else means
        // its look-up was refused.
        nothingAt(withoutTrailingSeparator(folder), &refusal);
        throw std::runtime_error(refusal.isEmpty() ? missingText : uncopiedText);
    };
    // The template folder itself is checked before any name.
    if (!folderPresent(found, logger)) stop(found);
    for (const QString& name : needed) {
        const QString path = pathOf(name);
        if (name.endsWith('/')) {
            if (!folderPresent(path, logger)) stop(path);
            continue;
        }
        // As copyFile takes it: from the twin that holds it, and only from inside that twin.
        const QString twin = path.left(path.size() - name.size());
        // A file that exists but that fileBelow does not find inside its twin is told as not
        // copyable, not as missing.
        if (QFileInfo::exists(path) && fileBelow(twin, name).isEmpty()) {
            logger.error(toStdStringLatin1("Not inside " + twin + ": " + path));
            throw std::runtime_error(uncopiedText);
        }
        requireReadable(path, missingText, uncopiedText, logger);
    }
}

void PlayerTemplate::requireWhole(const QStringList& needed, ILogger& logger) const {
    require(needed, logger);
    // The project-side spellings of every file that copyTo takes.
    QSet<QString> names;
    for (const Copy& copy : copies()) {
        requireReadable(withTrailingSeparator(copy.twin) + copy.file, missingText, uncopiedText, logger);
        names.insert(copy.name);
    }
    for (const QString& name : needed) {
        // copies() stores spelt names, so each needed file is looked up in its spelt form. Folders
        // are skipped.
        if (name.endsWith('/') || names.contains(spelt(name))) continue;
        logger.error(toStdStringLatin1("Left out of the copy, as a symbolic link: " + pathOf(name)));
        throw std::runtime_error(uncopiedText);
    }
}

std::vector<PlayerTemplate::Copy> PlayerTemplate::copies() const {
    std::vector<Copy> list;
    QSet<QString> taken;
    // The first twin to give a spelt name keeps it, and later twins with the same spelt name are
    // skipped.
    for (const QString& twin : applicationFolderPaths(folder)) {
        for (const QString& file : listFolderFiles(twin)) {
            const QString name = spelt(file);
            if (taken.contains(name)) continue;  // the exact spelling's twin came first
            taken.insert(name);
            list.push_back({twin, file, name});
        }
    }
    return list;
}

void PlayerTemplate::copyTo(const QString& projectFolder) const {
    // Made before the loop, so it exists even when there is nothing to copy.
    makeFolder(projectFolder);
    for (const Copy& copy : copies()) copyFileBetweenFolders(copy.twin, projectFolder, copy.file, copy.name);
}

QStringList PlayerTemplate::projectFiles() const {
    QStringList names;
    for (const Copy& copy : copies()) names << copy.name;
    return names;
}

QString PlayerTemplate::spelt(const QString& relative) const {
    // Empty parts are kept, so the parts line up position by position with each known name.
    QStringList parts = relative.split('/');
    int bestCount = 0;
    QStringList best;
    // Picks the name with the longest leading run of parts matching in any case, and a tie keeps
    // the earlier name. For example, "lib/foo.so" against "Lib/" and "Lib/Foo.so" counts 1 and 2,
    // giving "Lib/Foo.so".
    for (const QString& name : names) {
        const QStringList known = name.split('/', Qt::SkipEmptyParts);
        int count = 0;
        while (count < known.size() && count < parts.size() && sameIgnoringAsciiCase(parts[count], known[count]))
            ++count;
        if (count > bestCount) {
            bestCount = count;
            best = known;
        }
    }
    // Only the matched leading parts are respelt, and the rest keep the spelling they came with.
    for (int i = 0; i < bestCount; ++i) parts[i] = best[i];
    return parts.join('/');
}
