// The asset list's Add and Remove buttons as every builder has them, and asset keys.
#include <gtest/gtest.h>

#include <QListWidget>

#include "appbuild/assetlist.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

// The row texts in list order, so a test can compare the list's contents and order in one
// comparison.
QStringList items(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
    return texts;
}

TEST(AssetList, KeysStayInsideTheProgramsFolder) {
    ProgramFolder program;
    // The key is the path relative to the program's folder in lower case, so "Gfx/Ball.png" gives
    // "gfx/ball.png"; a file outside the folder gives an empty key.
    EXPECT_EQ(assetKeyForFile(program.path("Gfx/Ball.png")), "gfx/ball.png");
    EXPECT_EQ(assetKeyForFile(program.path("../elsewhere.png")), "");
    EXPECT_EQ(assetKeyForFile("/etc/hostname"), "");
    for (const char* key : {"a.png", "gfx/ball.png", "a.b.png"}) EXPECT_TRUE(isAssetKey(key)) << key;
    // isAssetKey refuses any "..", even inside a name such as "a..b.png", any absolute path, and
    // every control character, C1 ones such as U+0085 included.
    for (const char* key : {"", "../a.png", "a/../../b", "a..b.png", "/etc/hostname", "a\nFile x.png", "gfx/\rb.png",
                            "tab\t.png", "bell\x07", "del\x7f", "c1\xc2\x85",
                            // The line and paragraph separators, which are no control characters.
                            "gfx/line\xe2\x80\xa8sep.png", "para\xe2\x80\xa9sep.png"})
        EXPECT_FALSE(isAssetKey(QString::fromUtf8(key))) << key;
    // A file inside the folder whose name holds a line break still gets no key.
    EXPECT_EQ(assetKeyForFile(program.path("line\nbreak.png")), "");
}

// A name with a line break would add lines to the asset index and the installer script.
TEST(AssetList, AddRefusesNamesWithControlCharactersAndNamesThem) {
    ProgramFolder program;
    TestFolder elsewhere;
    ScriptedDialogs dialogs;
    QListWidget list;
    const QString carriageReturn = program.path("gfx/ball\rSetOutPath x.png");
    const QString tab = program.path("tab\tname.png");
    // The scripted answer lists the chosen paths one per line; the outside file is dropped without
    // a word, so the message names only the two refused files inside the folder, one per line.
    dialogs.answers = {carriageReturn + "\n" + program.path("a.png") + "\n" + tab + "\n" + elsewhere.path("far\r.png")};
    addChosenAssets(nullptr, &list);
    EXPECT_EQ(items(list), QStringList({"a.png"}));
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>({"A file whose name holds a line break or another control character cannot "
                                        "be an asset:\n" +
                                        (carriageReturn + "\n" + tab).toStdString()}));
}

TEST(AssetList, AddTakesNewFilesInsideTheFolderSortedAndRemoveTakesTheSelection) {
    ProgramFolder program;
    TestFolder elsewhere;
    ScriptedDialogs dialogs;
    QListWidget list;
    list.addItem("snd/hit.wav");
    // The answer repeats the listed hit.wav and adds a file outside the folder: the duplicate is
    // skipped, the outside file dropped without a message, and the result is sorted by key.
    dialogs.answers = {program.path("snd/hit.wav") + "\n" + program.path("Gfx/Ball.png") + "\n" +
                       elsewhere.path("secret.txt") + "\n" + program.path("a.png")};
    addChosenAssets(nullptr, &list);
    EXPECT_EQ(items(list), QStringList({"a.png", "gfx/ball.png", "snd/hit.wav"}));
    // Exactly one open-files dialog is shown, with no starting text and a filter that takes every
    // file.
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    EXPECT_EQ(dialogs.dialogs[0].kind, IdeDialogKind::OpenFiles);
    EXPECT_EQ(dialogs.dialogs[0].title, "Select file(s) to add");
    EXPECT_EQ(dialogs.dialogs[0].text, "");
    EXPECT_EQ(dialogs.dialogs[0].filter, "All files (*)");
    EXPECT_TRUE(dialogs.messages.empty());

    addChosenAssets(nullptr, &list);  // cancelled: nothing changes
    EXPECT_EQ(list.count(), 3);

    // Multi-selection lets rows 0 and 2, a.png and snd/hit.wav after sorting, be selected
    // together, so one removal takes both and leaves gfx/ball.png.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    removeSelectedAssets(&list);
    EXPECT_EQ(items(list), QStringList({"gfx/ball.png"}));
}

}  // namespace
