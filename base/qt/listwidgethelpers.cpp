// List-widget helpers.
#include "base/qt/listwidgethelpers.h"

#include <QListWidget>

int listWidgetIndexOf(const QListWidget* list, const QListWidgetItem* item) {
    // Checking that the item belongs to this list first means a foreign or null item gives -1
    // rather than a row.
    if (!list || !item || item->listWidget() != list) return -1;
    return list->row(item);
}
