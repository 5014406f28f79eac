// The file helpers every builder assembles its project with: path shaping, copying files and
// lists of files between folders, listing a template's files, deleting a project folder and
// filling placeholders. Paths use '/' (a '\' written on Windows is read as '/'); folders end
// in one '/'. Every failure throws std::runtime_error whose text is the whole message.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class ILogger;
class QDir;

// The path with '/' separators, ending in exactly one (appended when it does not end in one).
QString withTrailingSeparator(const QString& path);
// The path with '/' separators and none at its end ("/" stays), as a folder's own name: a link
// to a folder is the path without its '/'.
QString withoutTrailingSeparator(const QString& path);
// The path up to, not including, its last separator; "" when it has none.
QString parentFolder(const QString& path);

// Any character of the control category (C0, DEL, C1): line breaks, tabs, escapes.
bool containsControlCharacter(const QString& text);

// A name that stays a file in the folder it is joined to: not empty, no '/' or '\', not "."
// or "..", no control characters.
bool isPlainFileName(const QString& name);

// Replaces the destination: "Copy file failed. " + source + " => " + destination + ": " and the
// system's reason (the source not read, the destination not made or not written). A build told
// to stop (buildstop.h) stops it between chunks, the destination as it was.
void copyFileOverwrite(const QString& source, const QString& destination);

// Makes the folder with its missing parents: "Could not create folder: " + folder (without its
// trailing separator) + ": " and the system's reason ("Permission denied", "Read-only file system").
void makeFolder(const QString& folder);
// The same failure before anything is written, when the folder is not there and could not be
// made.
void requireFolderCanBeMade(const QString& folder);

// The file that name (relative) names below folder: found case-insensitively (exact name
// first) in name's own parts, the folder taken as it is written; as given when nothing
// matches. "" when it would not lie inside the folder: a ".." part, a leading '/', or a
// symbolic link that leads out.
QString fileBelow(const QString& folder, const QString& name);

// The two folder copies create the destination folder and the sub-folders of the names
// (failing as makeFolder does). A source is found by fileBelow; one outside its folder is
// refused with the copy's message and "Not inside " + the folder. The destination keeps the
// name's own spelling.
// One file whose name may change on the way:
void copyFileBetweenFolders(const QString& sourceFolder, const QString& destinationFolder,
                            const QString& sourceName, const QString& destinationName);
// Each relative path from the source folder to the same path below the destination folder;
// the first failure ends the copy, files copied before it stay.
void copyFileList(const QString& sourceFolder, const QString& destinationFolder,
                  const QStringList& files);

// Files below folder as prefix + relative path, in the file system's order. Hidden entries
// (dot-files: a template's ".htaccess" is not copied) and symbolic links are left out, and
// so are folders: an empty template folder is not copied.
void listFilesRecursive(const QDir& folder, QStringList& list, const QString& prefix);
QStringList listFolderFiles(const QString& folder);  // [] for an empty or missing folder

// Removes the folder and everything in it, hidden entries too. A symbolic link is removed
// as a link and never entered, also when the folder itself is one. A missing folder is no
// error. "Could not delete file: " + path or "Could not remove folder: " + path, then ": " and
// the system's reason.
void deleteFolderRecursive(const QString& folder);

// text with every placeholder filled in one pass from its start, case-sensitive, so that a
// value is never searched for placeholders; where two begin at one place, the longer. put,
// when given, gives what goes in for each placeholder, handed the text since the one before
// (a reader of the file's language follows it so); otherwise the value itself.
using PlaceholderPut =
    std::function<QString(const QString& textBefore, const QString& placeholder, const QString& value)>;
QString placeholdersFilled(const QString& text, const QMap<QString, QString>& placeholders,
                           const PlaceholderPut& put = PlaceholderPut());

// The file with its placeholders so filled. The text is read and written in the system's
// encoding with its line ends as they are; the file is the old bytes or the new, never a part.
// "Failed to open file: " + path and "Failed to open file for write: " + path, each followed by
// ": " and the system's reason (or "Not a regular file").
void replacePlaceholdersInFile(const QString& file, const QMap<QString, QString>& placeholders,
                               const PlaceholderPut& put = PlaceholderPut());
// The text such a file is filled from, read as the fill reads it, failing as it fails.
QString placeholderFileText(const QString& file);

// Whether nothing is at the path (the entry itself: a dangling link is there). A look-up that
// is refused is no absence: refusal, when given, then gets the system's reason ("Permission
// denied" for a folder on the way that may not be entered), and "" otherwise.
bool nothingAt(const QString& path, QString* refusal = nullptr);

// What a build needs from the template or the user: when it is not there, an error line
// "Folder not found: " + folder or "File not found: " + file, so that the log names it
// before the failure it leads to; answers whether it is there. One whose look-up is refused is
// named with the system's reason instead, as the copy would name it: "Could not open folder: "
// or "Could not read file: ", the path, ": Permission denied" (a folder on the way that may not
// be entered).
bool folderPresent(const QString& folder, ILogger& logger);
bool filePresent(const QString& file, ILogger& logger);
// The same for a file the build cannot go on without: after the line the build stops with
// message.
void requireFile(const QString& file, const char* message, ILogger& logger);

// What the build will do with a file, tried: one it reads must be there ("File not found: "
// and the path, as filePresent says, only where nothing is there) and be a regular file this
// user may open for reading, else "Could not read file: " + file + ": " + the reason ("Not a
// regular file", "Permission denied", also for a folder on the way that may not be entered);
// the build then stops with missing or with unreadable.
void requireReadable(const QString& file, const char* missing, const char* unreadable, ILogger& logger);
// One it runs (a tool, the compiler) must be there and be a regular file this user may run,
// else "Could not start " + tool + ": " + the reason, as the tool runner would say it.
void requireRunnable(const QString& tool, const char* missing, const char* unrunnable, ILogger& logger);
// The files a build copies from folder (the program's assets), found and read as the copies
// find and read them: the first one missing gives its line and "An asset file is missing";
// one outside the folder (a link out of it), "Not inside " + folder + ": " + its path, and one
// that cannot be read its line as requireReadable's, each then "An asset file cannot be copied".
void requireFilesBelow(const QString& folder, const QStringList& names, ILogger& logger);
