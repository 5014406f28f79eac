// The packaging tool's rules for the names below a package's "assets/", as the Ant-based SDK's
// aapt applies them (tried with Debian's): its default ignore list leaves some names out of the
// package without failing, its file name check refuses others and fails the build. The Android
// build holds every asset to them before anything is removed, so that the package holds every
// asset its index lists.
#pragma once

#include <QString>
#include <QStringList>

class ILogger;

// Why the packaging tool leaves out one part of an asset's path (a folder's name, or the file's
// own), as the end of a sentence ("\"_priv\" is a folder whose name starts with \"_\""); "" when
// it takes it. In any case of letters: a name that starts with "."; a folder's name that starts
// with "_"; "CVS", "Thumbs.db" and "picasa.ini"; a name that ends in "~" or in ".scc".
QString whyPackagingLeavesOut(const QString& part, bool isFolder);
// Why its file name check refuses a part: a character outside printable ASCII (a control
// character, or any that the file system's name spells with a byte above 127), ':' or '\';
// "" when it takes it.
QString whyPackagingRefuses(const QString& part);

// Each asset key in list order, part by part as the tool walks the folder (a part it leaves out
// is not looked into): the first one left out is named, "The packaging tool leaves out " + key
// + ": " + why, and the check stops with "An asset file would be left out of the app"; one
// refused, "The packaging tool refuses " + key + ": " + why, and "An asset file's name is
// refused by the packaging tool". So is a name that differs only in case from another below
// "assets/" (the template's files, the build's own and the assets before it), and a name that
// would be a file and a folder at once. An asset at the place of one of the build's own files
// (relative to "assets/": the program, the index) would be written over by it: "The build
// writes its own file where " + key + " would go", and "An asset file would be replaced by the
// build's own". The template's own files may be replaced by an asset of the same name.
void requirePackagedAssets(const QStringList& assets, const QStringList& templateFiles, const QStringList& buildFiles,
                           ILogger& logger);
