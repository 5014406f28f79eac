// Asset keys and the asset list's buttons.
#include "appbuild/assetlist.h"

#include <QFileInfo>
#include <QListWidget>

#include "appbuild/buildfiles.h"
#include "appbuild/optionfile.h"
#include "base/pathhelpers.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"

namespace {

bool insideProgramFolder(const QString& key) {
    return !key.isEmpty() && !key.contains("..") && !key.startsWith('/');
}

QString fileKey(const QString& path) {
    return fromStdStringPath(relativeToCurrentDirectory(toStdStringPath(path)));
}

}  // namespace

// A line break would add a line of the name's choosing to the option file, the asset index and
// the installer script.
bool isAssetKey(const QString& key) {
    return insideProgramFolder(key) && !containsControlCharacter(key) && !holdsLineBreak(key);
}

QString assetKeyForFile(const QString& path) {
    QString key = fileKey(path);
    return isAssetKey(key) ? key : QString();
}

void addChosenAssets(QWidget* parent, QListWidget* list) {
    const QStringList files = chooseOpenFiles(parent, "Select file(s) to add", QString(), "All files (*)");
    QStringList refused, notFiles;
    for (const QString& file : files) {
        const QString key = assetKeyForFile(file);
        if (key.isEmpty()) {
            if (insideProgramFolder(fileKey(file))) refused << file;  // a control character or line break
            continue;
        }
        // A FIFO or a device: the build could only refuse it, or wait on it.
        const QFileInfo info(file);
        if (info.exists() && !info.isFile()) {
            notFiles << file;
            continue;
        }
        if (!list->findItems(key, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) continue;
        list->addItem(key);
    }
    list->sortItems(Qt::AscendingOrder);
    if (!refused.isEmpty())
        showMessageBox(toStdStringLatin1("A file whose name holds a line break or another control character "
                                         "cannot be an asset:\n" +
                                         refused.join('\n')));
    if (!notFiles.isEmpty())
        showMessageBox(toStdStringLatin1("Not a regular file, so it cannot be an asset:\n" + notFiles.join('\n')));
}

void removeSelectedAssets(QListWidget* list) { qDeleteAll(list->selectedItems()); }
