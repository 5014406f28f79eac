// Small list-widget helpers.
#pragma once

class QListWidget;
class QListWidgetItem;

// The row of item in list, or -1 when either is null or the item is not in that list.
int listWidgetIndexOf(const QListWidget* list, const QListWidgetItem* item);
