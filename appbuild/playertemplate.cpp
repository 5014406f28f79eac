// Finding a player template's files in any case and copying them into a project.
#include "appbuild/playertemplate.h"

#include <QDir>
#include <QSet>
#include <stdexcept>

#include "appbuild/buildfiles.h"
#include "base/qt/applicationfolder.h"

namespace {

// As the look-up below the application folder compares names: ASCII letters in any case.
bool sameIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        const ushort x = a[i].unicode(), y = b[i].unicode();
        auto lower = [](ushort c) { return c >= 'A' && c <= 'Z' ? ushort(c - 'A' + 'a') : c; };
        if (lower(x) != lower(y)) return false;
    }
    return true;
}

}  // namespace

PlayerTemplate::PlayerTemplate(const QString& folder, const QStringList& names)
    : folder(folder), names(names), found(withTrailingSeparator(applicationFolderPath(folder))) {}

QString PlayerTemplate::pathOf(const QString& name) const {
    const bool isFolder = name.endsWith('/');
    const QString path = applicationFolderPath(folder + "/" + name);
    return isFolder ? withTrailingSeparator(path) : path;
}

void PlayerTemplate::copyFile(const QString& name, const QString& destinationFolder,
                              const QString& destinationName) const {
    // The twin is the found path without the name's parts, which a match in any case keeps
    // as long as they are.
    const QString found = pathOf(name);
    copyFileBetweenFolders(found.left(found.size() - name.size()), destinationFolder, name, destinationName);
}

void PlayerTemplate::require(const QStringList& needed, ILogger& logger) const {
    auto stop = [&] { throw std::runtime_error("The player template is missing or incomplete"); };
    if (!folderPresent(found, logger)) stop();
    for (const QString& name : needed) {
        const bool there = name.endsWith('/') ? folderPresent(pathOf(name), logger) : filePresent(pathOf(name), logger);
        if (!there) stop();
    }
}

void PlayerTemplate::copyTo(const QString& projectFolder) const {
    makeFolder(projectFolder);
    QSet<QString> copied;
    for (const QString& twin : applicationFolderPaths(folder)) {
        for (const QString& file : listFolderFiles(twin)) {
            const QString name = spelt(file);
            if (copied.contains(name)) continue;  // the exact spelling's twin came first
            copied.insert(name);
            copyFileBetweenFolders(twin, projectFolder, file, name);
        }
    }
}

QString PlayerTemplate::spelt(const QString& relative) const {
    QStringList parts = relative.split('/');
    int bestCount = 0;
    QStringList best;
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
    for (int i = 0; i < bestCount; ++i) parts[i] = best[i];
    return parts.join('/');
}
