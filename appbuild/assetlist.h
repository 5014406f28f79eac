// Asset lists: the files a builder copies into its app, as file keys relative to the
// program's folder (the current folder while a saved program is open).
#pragma once

#include <QString>

class QListWidget;
class QWidget;

// A key that names something inside the program's folder and stays one line: not empty, no
// ".." in it, not starting with '/', no control characters and no line break (holdsLineBreak).
bool isAssetKey(const QString& key);

// The file key of a chosen file, or "" when it lies outside the program's folder.
QString assetKeyForFile(const QString& path);

// The Add button of every builder: a multi-file chooser ("Select file(s) to add", no start
// folder, "All files (*)": "*.*" would hide files without an extension here); each new key
// inside the folder joins the list, which is then sorted. Keys outside the folder and keys
// already listed are skipped without a message; files inside it whose names hold a line break
// or another control character are refused, one message naming them, and so are chosen entries
// that are not regular files (a FIFO, a device), in a message of their own.
void addChosenAssets(QWidget* parent, QListWidget* list);
// The Remove button: every selected item goes.
void removeSelectedAssets(QListWidget* list);
