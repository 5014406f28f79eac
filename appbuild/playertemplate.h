// A player template in the application folder as a build reads it: its folder and every name
// in it found in any case, also across twin folders below the application folder whose names
// differ only in case (as a copy from Windows may bring), and the names the build relies on
// spelt the build's way in the project, so that the build and the tools it runs find them
// there.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class ILogger;

class PlayerTemplate {
public:
    // folder: below the application folder ("Standalone/Android"); names: the files the
    // build relies on below it, and its folders with a trailing '/', in the order it uses them.
    PlayerTemplate(const QString& folder, const QStringList& names);

    // The folder as found (as given when there is none), ending in '/'.
    QString path() const { return found; }
    // A file or folder below it, found as path() is (as given when it is not there), in the
    // twin that holds it.
    QString pathOf(const QString& name) const;
    // The file name copied to destinationFolder + destinationName from the twin that holds it.
    void copyFile(const QString& name, const QString& destinationFolder, const QString& destinationName) const;

    // Before the build writes anything: the folder, then each of needed (names, in their
    // order). At the first one missing its line goes to the log, "Folder not found: " or
    // "File not found: " and its path, and the build stops there with "The player template is
    // missing or incomplete". A file the copy would refuse or could not read, or a folder whose
    // look-up is refused (a folder on the way that may not be entered), is told as
    // requireReadable and folderPresent (buildfiles.h) and the copy's refusal tell it, and the
    // build stops with "The player template cannot be copied".
    void require(const QStringList& needed, ILogger& logger) const;
    void require(ILogger& logger) const { require(names, logger); }
    // For a build that copies the whole template (copyTo): the same, then every file the copy
    // takes is tried, and a needed file the copy leaves out (a symbolic link, or in a linked
    // folder) is told: "Left out of the copy, as a symbolic link: " and its path.
    void requireWhole(const QStringList& needed, ILogger& logger) const;
    void requireWhole(ILogger& logger) const { requireWhole(names, logger); }

    // Every file of the folder and its twins into the project folder, once each: a name the
    // build relies on (or a file in a folder it relies on) is spelt as in names, the others as
    // the disk spells them. The project folder is made also when there is nothing to copy.
    void copyTo(const QString& projectFolder) const;
    // The names copyTo gives its files in the project folder, in its order.
    QStringList projectFiles() const;

    // relative, its leading parts that match a name ignoring case spelt as in names.
    QString spelt(const QString& relative) const;

private:
    struct Copy {
        QString twin;  // the folder it comes from
        QString file;  // below it, as the disk spells it
        QString name;  // in the project, spelt
    };
    // What copyTo copies, in its order.
    std::vector<Copy> copies() const;

    QString folder;  // as given, below the application folder
    QStringList names;
    QString found;
};
