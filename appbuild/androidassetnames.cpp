// The packaging tool's asset name rules, and the check of a build's assets by them.
#include "appbuild/androidassetnames.h"

#include <QHash>
#include <stdexcept>

#include "appbuild/ilogger.h"
#include "base/qt/qtstrings.h"

namespace {

QString quoted(const QString& text) { return "\"" + text + "\""; }

// Compared in any case of letters (lower-casing differs from the tool's only outside ASCII,
// which it refuses).
const QStringList ignoredNames = {"cvs", "thumbs.db", "picasa.ini"};

[[noreturn]] void refuse(ILogger& logger, const QString& line, const char* failure) {
    logger.error(toStdStringLatin1(line));
    throw std::runtime_error(failure);
}

const char* const leftOutText = "An asset file would be left out of the app";
const char* const refusedText = "An asset file's name is refused by the packaging tool";

// What "assets/" holds, by each path in lower case: its spelling, whether it is a folder, and
// whose it is, for the line that names a clash.
struct Entry {
    QString spelling;
    bool isFolder = false;
    QString owner;  // "the template's ", "the build's " or "" for an asset
};

class AssetsFolder {
public:
    // The clash with what is there already, as the end of a sentence; "" when there is none.
    // The path and its folders are then there.
    QString add(const QString& path, const QString& owner) {
        const QStringList parts = path.split('/');
        QString prefix;
        for (int i = 0; i < parts.size(); ++i) {
            prefix += (i ? "/" : "") + parts[i];
            const bool isFolder = i + 1 < parts.size();
            const auto found = entries.constFind(prefix.toLower());
            if (found == entries.constEnd()) {
                entries.insert(prefix.toLower(), {prefix, isFolder, owner});
                continue;
            }
            if (found->spelling != prefix)
                return quoted(prefix) + " differs only in case from " + found->owner + quoted(found->spelling);
            if (found->isFolder != isFolder) return quoted(prefix) + " would be a file and a folder at once";
        }
        return QString();
    }

private:
    QHash<QString, Entry> entries;
};

}  // namespace

QString whyPackagingLeavesOut(const QString& part, bool isFolder) {
    const QString lower = part.toLower();
    if (part.startsWith('.')) return quoted(part) + " starts with \".\"";
    if (isFolder && part.startsWith('_')) return quoted(part) + " is a folder whose name starts with \"_\"";
    if (ignoredNames.contains(lower))
        return quoted(part) + " is a name it ignores (CVS, Thumbs.db and picasa.ini, in any case)";
    if (part.endsWith('~')) return quoted(part) + " ends in \"~\"";
    if (lower.endsWith(".scc")) return quoted(part) + " ends in \".scc\"";
    return QString();
}

QString whyPackagingRefuses(const QString& part) {
    for (int i = 0; i < part.size(); ++i) {
        const ushort code = part[i].unicode();
        if (code < 0x20 || code == 0x7f) return "a name may not hold a control character";
        if (code == ':' || code == '\\') return QString("a name may not hold '") + part[i] + "'";
        // A surrogate pair stands for one character: it is named whole.
        if (code > 0x7f)
            return "a name may hold only ASCII characters, not '" + part.mid(i, part[i].isHighSurrogate() ? 2 : 1) + "'";
    }
    return QString();
}

void requirePackagedAssets(const QStringList& assets, const QStringList& templateFiles, const QStringList& buildFiles,
                           ILogger& logger) {
    AssetsFolder folder;
    // The template's files and the build's own do not clash with each other: the template is
    // what the player was made with.
    for (const QString& file : templateFiles) folder.add(file, "the template's ");
    for (const QString& file : buildFiles) folder.add(file, "the build's ");
    for (const QString& key : assets) {
        const QStringList parts = key.split('/');
        for (int i = 0; i < parts.size(); ++i) {
            const QString leftOut = whyPackagingLeavesOut(parts[i], i + 1 < parts.size());
            if (!leftOut.isEmpty()) refuse(logger, "The packaging tool leaves out " + key + ": " + leftOut, leftOutText);
            const QString refused = whyPackagingRefuses(parts[i]);
            if (!refused.isEmpty()) refuse(logger, "The packaging tool refuses " + key + ": " + refused, refusedText);
        }
        if (buildFiles.contains(key))
            refuse(logger, "The build writes its own file where " + key + " would go",
                   "An asset file would be replaced by the build's own");
        const QString clash = folder.add(key, QString());
        if (!clash.isEmpty()) refuse(logger, "The packaging tool refuses " + key + ": " + clash, refusedText);
    }
}
