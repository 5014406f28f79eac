// The settings record against an isolated store: defaults, every key, fall-backs, sizes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "ide/appsettings.h"
#include "base/qt/screenresolutions.h"
#include "tests/restrictedchild.h"

namespace {

class AppSettingsTest : public testing::Test {
protected:
    // The store must lie under XDG_CONFIG_HOME, so these tests never touch settings outside the
    // test's own configuration folder; it is emptied so each test starts from defaults.
    void SetUp() override {
        QSettings store(settingsOrganisation, settingsApplication);
        ASSERT_TRUE(store.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/"))
            << store.fileName().toStdString();
        store.clear();
    }
};

const QStringList allKeys = {
    "window.screenMode", "window.isPortrait", "folder.saveLoadDefaultFolder",
    "folder.recentFileList", "editor.isAutocompleteEnabled",
    "editor.isFunctionSignatureEnabled", "isSandboxMode", "defaultSyntax",
    "createProgramVmOnSave"};

}  // namespace

TEST_F(AppSettingsTest, EmptyStoreGivesDefaultsAndDestructionWritesOnlyWhatChanged) {
    {
        AppSettings settings;
        settings.load();
        // These are the values load gives an empty store.
        EXPECT_EQ(settings.window.screenMode, 3);
        EXPECT_FALSE(settings.window.isPortrait);
        EXPECT_EQ(settings.folder.saveLoadDefaultFolder, QDir::homePath() + "/Documents/Vornic Mobile/");
        EXPECT_EQ(settings.folder.saveLoadDefaultFolder, defaultProgramFolder());
        EXPECT_TRUE(settings.folder.recentFileList.isEmpty());
        EXPECT_TRUE(settings.editor.isAutocompleteEnabled);
        EXPECT_TRUE(settings.editor.isFunctionSignatureEnabled);
        EXPECT_EQ(settings.defaultSyntax, 2);
        EXPECT_TRUE(settings.isSandboxMode);
        EXPECT_FALSE(settings.createProgramVmOnSave);
        EXPECT_TRUE(QSettings(settingsOrganisation, settingsApplication).allKeys().isEmpty())
            << "nothing is written before the record goes";
    }
    EXPECT_TRUE(QSettings(settingsOrganisation, settingsApplication).allKeys().isEmpty())
        << "a session that changed nothing writes nothing";
    {
        AppSettings settings;
        settings.load();
        // Only the two keys that end up different from what load read are written; defaultSyntax
        // goes to 1 and back to 2, its loaded value, so it is left out.
        settings.window.screenMode = 5;
        settings.isSandboxMode = false;
        settings.defaultSyntax = 1;
        settings.defaultSyntax = 2;  // and back: no change
    }
    QSettings store(settingsOrganisation, settingsApplication);
    QStringList written = store.allKeys();
    written.sort();
    EXPECT_EQ(written, (QStringList{"isSandboxMode", "window.screenMode"}));
    EXPECT_EQ(store.value("window.screenMode").toInt(), 5);
    EXPECT_EQ(store.value("isSandboxMode").toBool(), false);
}

// Two IDEs open at once over one store: each writes at its close only what it changed, so a
// change the other wrote meanwhile stays.
TEST_F(AppSettingsTest, TwoRecordsOverOneStoreKeepEachOthersChanges) {
    // Seeded before both records load, so each starts from screenMode 8.
    QSettings(settingsOrganisation, settingsApplication).setValue("window.screenMode", 8);
    auto first = std::make_unique<AppSettings>(), second = std::make_unique<AppSettings>();
    first->load();
    second->load();
    first->window.isPortrait = true;
    // Resetting a record runs its destructor, which writes its changes.
    first.reset();
    EXPECT_TRUE(QSettings(settingsOrganisation, settingsApplication).value("window.isPortrait").toBool());
    // second loaded before first wrote isPortrait, yet its close leaves it true: a field it never
    // changed is not written back.
    second.reset();  // changed nothing
    EXPECT_TRUE(QSettings(settingsOrganisation, settingsApplication).value("window.isPortrait").toBool());

    // Each changed a key of its own: both stay.
    first = std::make_unique<AppSettings>();
    second = std::make_unique<AppSettings>();
    first->load();
    second->load();
    // A different key in each record: the later close keeps the earlier one's key, and the
    // screenMode 8 seeded at the start is still there.
    first->defaultSyntax = 0;
    second->folder.saveLoadDefaultFolder = "/tmp/elsewhere/";
    first.reset();
    second.reset();
    AppSettings settings;
    settings.load();
    EXPECT_EQ(settings.defaultSyntax, 0);
    EXPECT_EQ(settings.folder.saveLoadDefaultFolder, "/tmp/elsewhere/");
    EXPECT_TRUE(settings.window.isPortrait);
    EXPECT_EQ(settings.window.screenMode, 8);
}

// The store's file behind a link into a folder that takes no file: the save says which file
// and why, and counts for nothing (the next save tries again); the record's close writes the
// same on standard error. In a child whose mount of that folder is read-only.
TEST_F(AppSettingsTest, AStoreThatCannotBeWrittenIsToldAndNotTakenForDone) {
    // The real file sits in locked, seeded with screenMode 8, and the store's file is replaced by
    // a link to it, so reading works but writing goes into locked.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString locked = elsewhere.path() + "/locked", target = locked + "/VornicMobile.conf";
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString storeFile = QSettings(settingsOrganisation, settingsApplication).fileName();
    {
        QSettings kept(target, QSettings::IniFormat);
        kept.setValue("window.screenMode", 8);
    }
    QFile::remove(storeFile);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storeFile).path()));
    ASSERT_TRUE(QFile::link(target, storeFile));
    const std::string stderrFile = (elsewhere.path() + "/stderr").toStdString();

    // The child sees locked read-only: load still reads 8, but every save fails.
    const ChildAnswer answer = runWithReadOnlyFolder(locked.toStdString(), [&] {
        std::string said;
        {
            AppSettings settings;
            settings.load();
            said += std::to_string(settings.window.screenMode) + "|";
            settings.window.isPortrait = true;
            // save returns the failure text; the second call gives the same text because the first
            // counted for nothing and the write is tried again.
            said += settings.save().toStdString() + "|";
            said += settings.save().toStdString() + "|";
            // The record's close, its standard error into a file.
            std::fflush(stderr);
            const int file = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, 2);
            close(file);
        }
        return said;
    });
    // The link is removed whatever the child's outcome, so later tests start with an ordinary
    // store file.
    QFile::remove(storeFile);
    if (!answer.ran) GTEST_SKIP() << "no mount namespace here: " << answer.whyNot;
    // The target is named by its canonical path, with the system's reason last.
    const std::string told = "Could not save the settings to " + storeFile.toStdString() + " (a link to " +
                             QFileInfo(target).canonicalFilePath().toStdString() + "): Read-only file system";
    EXPECT_EQ(answer.text, "8|" + told + "|" + told + "|");
    QFile lines(QString::fromStdString(stderrFile));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    EXPECT_EQ(lines.readAll().toStdString(), told + "\n");
    // The file in locked still lacks the change.
    EXPECT_FALSE(QSettings(target, QSettings::IniFormat).contains("window.isPortrait"));
}

// The store's file behind a link that leads where no file can be made: the save names the
// file, where the link leads (the chain's end, as the link says it) and the system's reason;
// nothing is made there and the link stays. A link in a folder that takes no file (its lock
// goes beside it) is told by that folder's reason, in a child whose mount of it is read-only.
TEST_F(AppSettingsTest, AStoreBehindALinkThatLeadsNowhereWritableIsToldWithWhereAndWhy) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString storeFile = QSettings(settingsOrganisation, settingsApplication).fileName();
    const QString storeFolder = QFileInfo(storeFile).path();
    ASSERT_TRUE(QDir().mkpath(storeFolder));
    QFile plain(elsewhere.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // hop is a link that itself leads into the missing folder gone.
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/gone/VornicMobile.conf", elsewhere.path() + "/hop"));
    struct Case {
        const char* name;
        QString link;    // what the store's file says
        QString leadsTo; // the chain's end, as told
        const char* reason;
    };
    // Each case's link, where the message says it leads, and the system's reason; the relative
    // case resolves from the store's folder through hop, so the message names the chain's last
    // target, not hop.
    const Case cases[] = {
        {"into a folder that is not there", elsewhere.path() + "/gone/VornicMobile.conf",
         elsewhere.path() + "/gone/VornicMobile.conf", "No such file or directory"},
        {"through a file", elsewhere.path() + "/plain/VornicMobile.conf", elsewhere.path() + "/plain/VornicMobile.conf",
         "Not a directory"},
        {"relative, to a link into a folder that is not there", QDir(storeFolder).relativeFilePath(elsewhere.path() + "/hop"),
         elsewhere.path() + "/gone/VornicMobile.conf", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(storeFile);
        ASSERT_TRUE(QFile::link(c.link, storeFile));
        QString said;
        {
            AppSettings settings;
            settings.load();
            settings.window.isPortrait = true;
            said = settings.save();
        }
        EXPECT_EQ(said.toStdString(), "Could not save the settings to " + storeFile.toStdString() + " (a link to " +
                                          c.leadsTo.toStdString() + "): " + c.reason);
        // The failed save leaves the link in place and makes no folder along the way.
        EXPECT_TRUE(QFileInfo(storeFile).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/gone"));
    }

    // A link to a file that may be written, in a folder that takes no file.
    const QString target = elsewhere.path() + "/VornicMobile.conf";
    QFile::remove(storeFile);
    ASSERT_TRUE(QFile::link(target, storeFile));
    // The target's own folder is writable; it is the store's folder, read-only in the child, that
    // the failure comes from.
    const ChildAnswer answer = runWithReadOnlyFolder(QFile::encodeName(storeFolder).toStdString(), [&] {
        AppSettings settings;
        settings.load();
        settings.window.isPortrait = true;
        return settings.save().toStdString();
    });
    QFile::remove(storeFile);
    if (!answer.ran) GTEST_SKIP() << "no mount namespace here: " << answer.whyNot;
    EXPECT_EQ(answer.text, "Could not save the settings to " + storeFile.toStdString() + " (a link to " +
                               target.toStdString() + "): Read-only file system");
}

TEST_F(AppSettingsTest, EveryFieldRoundTrips) {
    {
        // Fields set without a load; the destructor still writes each one, as the load below reads
        // them back.
        AppSettings settings;
        settings.window.screenMode = 15;
        settings.window.isPortrait = true;
        settings.folder.saveLoadDefaultFolder = "/tmp/progs/";
        settings.folder.recentFileList = QStringList{"/a/one.vrnm", "/b/two.vrnm"};
        settings.editor.isAutocompleteEnabled = false;
        settings.editor.isFunctionSignatureEnabled = false;
        settings.defaultSyntax = 0;
        settings.isSandboxMode = false;
        settings.createProgramVmOnSave = true;
    }
    AppSettings settings;
    settings.load();
    EXPECT_EQ(settings.window.screenMode, 15);
    EXPECT_TRUE(settings.window.isPortrait);
    EXPECT_EQ(settings.folder.saveLoadDefaultFolder, "/tmp/progs/");
    EXPECT_EQ(settings.folder.recentFileList, QStringList({"/a/one.vrnm", "/b/two.vrnm"}));
    EXPECT_FALSE(settings.editor.isAutocompleteEnabled);
    EXPECT_FALSE(settings.editor.isFunctionSignatureEnabled);
    EXPECT_EQ(settings.defaultSyntax, 0);
    EXPECT_FALSE(settings.isSandboxMode);
    EXPECT_TRUE(settings.createProgramVmOnSave);
}

TEST_F(AppSettingsTest, RecentFilesSurviveARunUnchanged) {
    // A path with a space checks that the list comes back as the same strings after a load and
    // close.
    QStringList recent = {"/x/Main.vrnm", "/y/other file.vrnm"};
    QSettings(settingsOrganisation, settingsApplication).setValue("folder.recentFileList", recent);
    {
        AppSettings settings;
        settings.load();
    }
    EXPECT_EQ(QSettings(settingsOrganisation, settingsApplication).value("folder.recentFileList")
                  .toStringList(),
              recent);
}

TEST_F(AppSettingsTest, AbsentKeysKeepTheFieldsAndPresentOnesWin) {
    QSettings(settingsOrganisation, settingsApplication).setValue("window.isPortrait", true);
    AppSettings settings;
    // Set before load: the absent key leaves it at 7 instead of the default 3.
    settings.window.screenMode = 7;
    settings.load();
    EXPECT_TRUE(settings.window.isPortrait);
    EXPECT_EQ(settings.window.screenMode, 7);
}

TEST_F(AppSettingsTest, OutOfRangeValuesFallBackToDefaults) {
    struct Case {
        QVariant screenMode;
        int expectedMode;
        QVariant syntax;
        int expectedSyntax;
    };
    // Screen modes 0 to 15 and syntaxes 0 to 3 are kept and anything else gives the defaults 3 and
    // 2, so {16, 3, 4, 2} falls back on both; strings that read as numbers, such as "12", are
    // taken as those numbers.
    const Case cases[] = {
        {0, 0, 0, 0},        {15, 15, 3, 3},     {16, 3, 4, 2},
        {-1, 3, -1, 2},      {1000000, 3, 99, 2}, {"12", 12, "1", 1},
    };
    for (const Case& c : cases) {
        {
            QSettings store(settingsOrganisation, settingsApplication);
            store.setValue("window.screenMode", c.screenMode);
            store.setValue("defaultSyntax", c.syntax);
        }
        AppSettings settings;
        settings.load();
        EXPECT_EQ(settings.window.screenMode, c.expectedMode) << c.screenMode.toString().toStdString();
        EXPECT_EQ(settings.defaultSyntax, c.expectedSyntax) << c.syntax.toString().toStdString();
        // Every fall-back mode still gives a usable width.
        EXPECT_GT(settings.window.width(), 0);
    }
}

TEST(WindowSettings, SizeFollowsModeAndOrientation) {
    struct Case {
        int mode;
        bool portrait;
        int width, height;
    };
    // Portrait swaps width and height: mode 3 is 1152x864 landscape and 864x1152 portrait, and
    // mode 15, 2560x1600, turns into 1600x2560.
    const Case cases[] = {
        {3, false, 1152, 864}, {3, true, 864, 1152}, {0, false, 640, 480},
        {6, false, 1366, 768}, {15, true, 1600, 2560},
    };
    for (const Case& c : cases) {
        WindowSettings window;
        window.screenMode = c.mode;
        window.isPortrait = c.portrait;
        EXPECT_EQ(window.width(), c.width) << c.mode << " " << c.portrait;
        EXPECT_EQ(window.height(), c.height) << c.mode << " " << c.portrait;
    }
    // A fresh WindowSettings is mode 3, landscape.
    EXPECT_EQ(WindowSettings().width(), 1152);
    EXPECT_EQ(WindowSettings().height(), 864);
}

TEST(ScreenResolutions, ComboLabelsInIndexOrder) {
    // Index i of the combo is screen mode i, matching the sizes in the previous test: index 0 is
    // 640x480, index 6 is 1366x768.
    const char* const labels[screenResolutionCount] = {
        "640x480 (4:3)",    "800x600 (4:3)",     "1024x768 (4:3)",    "1152x864 (4:3)",
        "1600x1200 (4:3)",  "1280x720 (16:9)",   "1366x768 (683:384)", "1600x900 (16:9)",
        "1920x1080 (16:9)", "2560x1440 (16:9)",  "3840x2160 (16:9)",  "1280x800 (16:10)",
        "1440x900 (16:10)", "1680x1050 (16:10)", "1920x1200 (16:10)", "2560x1600 (16:10)",
    };
    QComboBox combo;
    fillResolutionCombo(&combo);
    ASSERT_EQ(combo.count(), screenResolutionCount);
    for (int i = 0; i < screenResolutionCount; ++i) {
        EXPECT_EQ(combo.itemText(i).toStdString(), labels[i]) << i;
        // Items carry text only, with no icon and no data.
        EXPECT_TRUE(combo.itemIcon(i).isNull());
        EXPECT_FALSE(combo.itemData(i).isValid());
    }
    // Index 3, the default mode, is made current.
    EXPECT_EQ(combo.currentIndex(), 3);
}

TEST(ScreenResolutions, ComboWithALeadingItemMakesItsItemThreeCurrent) {
    QComboBox combo;
    // An item added first shifts the resolutions down by one, yet index 3 is still made current,
    // which is now the 1024x768 entry.
    combo.addItem("Use desktop resolution");
    fillResolutionCombo(&combo);
    ASSERT_EQ(combo.count(), screenResolutionCount + 1);
    EXPECT_EQ(combo.itemText(1), "640x480 (4:3)");
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(combo.currentText(), "1024x768 (4:3)");
}
