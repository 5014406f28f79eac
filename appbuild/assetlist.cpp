// Asset keys and the asset list's buttons.
#include "appbuild/assetlist.h"

#include <QListWidget>

#include "base/pathhelpers.h"
#include "base/qt/idedialogs.h"
#include "base/qt/qtstrings.h"

bool isAssetKey(const QString& key) {
    return !key.isEmpty() && !key.contains("..") && !key.startsWith('/');
}

QString assetKeyForFile(const QString& path) {
    QString key = fromStdStringLatin1(relativeToCurrentDirectory(toStdStringLatin1(path)));
    return isAssetKey(key) ? key : QString();
}

void addChosenAssets(QWidget* parent, QListWidget* list) {
    const QStringList files = chooseOpenFiles(parent, "Select file(s) to add", QString(), "All files (*)");
    for (const QString& file : files) {
        QString key = assetKeyForFile(file);
        if (key.isEmpty() || !list->findItems(key, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            continue;
        list->addItem(key);
    }
    list->sortItems(Qt::AscendingOrder);
}

void removeSelectedAssets(QListWidget* list) { qDeleteAll(list->selectedItems()); }
