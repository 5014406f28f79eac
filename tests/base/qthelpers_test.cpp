// Helpers that need Qt: interface strings, list rows, message boxes and the shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>

#include "base/qt/applicationfolder.h"
#include "base/qt/listwidgethelpers.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "base/qt/shellfolders.h"
#include "base/qt/shellopener.h"

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "qthelpers_test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}
}  // namespace

// toStdStringLatin1 writes a character outside Latin-1 as "?", and an embedded QChar(0) ends the
// text, so "ab", NUL, "cd" comes back as "ab".
TEST(QtHelpers, ToStdStringLatin1) {
    EXPECT_EQ(toStdStringLatin1(QString::fromUtf8("caf\xc3\xa9")), "caf\xe9");
    EXPECT_EQ(toStdStringLatin1(QString::fromUtf8("\xe2\x82\xac")), "?");
    EXPECT_EQ(toStdStringLatin1(QString("ab") + QChar(0) + "cd"), "ab");
    EXPECT_EQ(fromStdStringLatin1("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(QtHelpers, ListWidgetIndexOf) {
    // Widgets can only be made once a QApplication exists, so the shared one is created first.
    app();
    QListWidget list, other;
    list.addItem("a");
    list.addItem("b");
    other.addItem("c");
    EXPECT_EQ(listWidgetIndexOf(&list, list.item(1)), 1);
    // An item of another list, a null item and a null list all give -1 rather than a row.
    EXPECT_EQ(listWidgetIndexOf(&list, other.item(0)), -1);
    EXPECT_EQ(listWidgetIndexOf(&list, nullptr), -1);
    EXPECT_EQ(listWidgetIndexOf(nullptr, list.item(0)), -1);
}

TEST(QtHelpers, TheApplicationFolderAndPathsBelowIt) {
    app();
    // With VORNIC_APP_DIR unset the folder is the executable's own folder; once set, the
    // variable's folder is used instead, each with a '/' appended.
    qunsetenv("VORNIC_APP_DIR");
    EXPECT_EQ(applicationFolder(), QCoreApplication::applicationDirPath() + "/");

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/standalone/Android/res");
    QFile(dir.path() + "/standalone/Android/res/Icon.png").open(QIODevice::WriteOnly);
    qputenv("VORNIC_APP_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(applicationFolder(), dir.path() + "/");
    // Each part exactly, else in any case; a backslash is read as '/'; what matches nothing stays.
    EXPECT_EQ(applicationFolderPath("Standalone\\Android\\res\\icon.png"),
              dir.path() + "/standalone/Android/res/Icon.png");
    // "standalone" and "Android" exist and are found in any case, and the trailing slash is kept.
    EXPECT_EQ(applicationFolderPath("/standalone/android/"), dir.path() + "/standalone/Android/");
    // "webassembly" matches nothing on disk, so it stays as written after the resolved
    // "standalone".
    EXPECT_EQ(applicationFolderPath("Standalone/webassembly"), dir.path() + "/standalone/webassembly");

    // Only names below the application folder match in any case: a copy of it beside it, its
    // name differing only in case, is another installation.
    QDir().mkpath(dir.path() + "/vornic/Standalone/webassembly");
    QDir().mkpath(dir.path() + "/Vornic/Standalone/webassembly");
    QDir().mkpath(dir.path() + "/vornic/standalone/WebAssembly");
    QFile(dir.path() + "/Vornic/Standalone/webassembly/other.js").open(QIODevice::WriteOnly);
    // Three twins now exist, and only the two below "vornic" are returned, the exact spelling
    // first; the "Vornic" sibling is never searched.
    qputenv("VORNIC_APP_DIR", QFile::encodeName(dir.path() + "/vornic"));
    EXPECT_EQ(applicationFolderPaths("Standalone/webassembly"),
              QStringList({dir.path() + "/vornic/Standalone/webassembly",
                           dir.path() + "/vornic/standalone/WebAssembly"}));
    EXPECT_EQ(applicationFolderPath("Standalone/webassembly/other.js"),
              dir.path() + "/vornic/Standalone/webassembly/other.js");
    // other.js lies only below "Vornic", so no spelling below "vornic" reaches it and the list is
    // empty.
    EXPECT_EQ(applicationFolderPaths("standalone/webassembly/other.js"), QStringList());
    qunsetenv("VORNIC_APP_DIR");
}

TEST(QtHelpers, ShowInExplorerOpensTheFolder) {
    QTemporaryDir dir;
    QString file = dir.path() + "/Getting Started.html";
    QFile(file).open(QIODevice::WriteOnly);
    QList<QUrl> opened;
    // The hook records URLs instead of asking the desktop to open them; a folder and a file inside
    // it both open that folder.
    setShellOpenHook([&](const QUrl& url) { opened << url; return true; });
    showInExplorer(dir.path());
    showInExplorer(file);
    setShellOpenHook(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), dir.path());
    EXPECT_EQ(opened[1].toLocalFile(), dir.path());

    // The tests' hooks see the path itself, and detached starts.
    QStringList shown;
    // The show hook takes over showInExplorer entirely and receives the file path unchanged.
    setShowInExplorerHook([&](const QString& path) { shown << path; });
    showInExplorer(file);
    setShowInExplorerHook(nullptr);
    EXPECT_EQ(shown, QStringList{file});
    QStringList started;
    // The hook's false result is what startDetached returns, and it receives each argument whole,
    // "a b" included.
    setStartDetachedHook([&](const QString& program, const QString& folder, const QStringList& arguments) {
        started << program << folder << arguments;
        return false;
    });
    EXPECT_FALSE(startDetached(dir.path() + "/run.sh", dir.path(), {"a b", "c"}));
    setStartDetachedHook(nullptr);
    EXPECT_EQ(started, QStringList({dir.path() + "/run.sh", dir.path(), "a b", "c"}));

    // A real start gets each argument whole, in its working folder, and no shell reads them.
    const QString marker = "$(touch pwned); 'x'";
    // sh -c receives "sh" as $0 and the marker as $1, and printf writes $1 verbatim; only a shell
    // reading the marker would run its $(touch pwned).
    ASSERT_TRUE(startDetached("/bin/sh", dir.path(), {"-c", "printf '%s' \"$1\" >started", "sh", marker}));
    QFile startedFile(dir.path() + "/started");
    // The child runs detached, so its output file is polled for up to 200 × 10 ms = 2 s.
    for (int i = 0; i < 200 && startedFile.size() < marker.size(); ++i) QThread::msleep(10);
    ASSERT_TRUE(startedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(startedFile.readAll()), marker);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/pwned"));
}

TEST(QtHelpers, MessageBoxGoesThroughTheHook) {
    std::string shown;
    // With the hook set, the text goes to the lambda instead of to a dialog.
    setMessageBoxHook([&](const std::string& text) { shown = text; });
    showMessageBox("Failed to load charset.png");
    setMessageBoxHook(nullptr);
    EXPECT_EQ(shown, "Failed to load charset.png");
}

// Installed in a folder named in another script (a clone into "~/Загрузки"), the player
// templates below it are found as in any other.
TEST(QtHelpers, TheApplicationFolderMayBeNamedInAnyScript) {
    app();
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Загрузки/ヴォルニック";
    QDir().mkpath(folder + "/standalone/Android/res");
    QFile(folder + "/standalone/Android/res/Icon.png").open(QIODevice::WriteOnly);
    // encodeName turns the Cyrillic and Japanese folder name into the file system's bytes, the
    // form the variable is read in.
    qputenv("VORNIC_APP_DIR", QFile::encodeName(folder));
    EXPECT_EQ(applicationFolderPath("Standalone/Android/res/icon.png").toStdString(),
              (folder + "/standalone/Android/res/Icon.png").toStdString());
    EXPECT_EQ(applicationFolderPaths("Standalone/android").join('\n').toStdString(),
              (folder + "/standalone/Android").toStdString());
    qunsetenv("VORNIC_APP_DIR");
    // A path reaches the engine as the file system's bytes and comes back whole.
    EXPECT_EQ(toStdStringPath(folder), QFile::encodeName(folder).toStdString());
    EXPECT_EQ(fromStdStringPath(toStdStringPath(folder)).toStdString(), folder.toStdString());
}

TEST(QtHelpers, DocumentsFolderStandsInForBothKinds) {
    app();
    // The flag makes no difference to the documents folder, which is never empty.
    EXPECT_FALSE(documentsFolder(false).empty());
    EXPECT_EQ(documentsFolder(true), documentsFolder(false));
    // An id that names no special folder gives an empty string.
    EXPECT_EQ(specialFolderPath(12345), "");
}
