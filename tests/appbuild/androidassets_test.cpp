// The Android build's assets against the packaging tool: its name rules held to what Debian's
// aapt does with each name, the build's check refusing every asset it would leave out or
// refuse before anything is removed, and, with Ant and aapt behind a stand-in SDK, a package
// that holds every asset its index lists.
#include "tests/appbuild/androidfixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "appbuild/androidassetnames.h"

namespace {

// Kept: aapt succeeded and lists the entry; LeftOut: aapt succeeded but its listing lacks the
// entry; Refused: aapt exited with a non-zero code.
enum class Packed { Kept, LeftOut, Refused };

// What aapt does with one name below "assets/" (a file, or a folder holding one), beside a
// file it keeps.
struct AaptOutcome {
    // Stays false when the files could not be written or aapt did not finish within 30 seconds;
    // packed is then meaningless, so callers assert on ran first.
    bool ran = false;
    Packed packed = Packed::Kept;
    QString output;
};
// Builds a fresh tree holding assets/keep.txt and the tested name, runs "aapt package" there, then
// reads "aapt list" of the result to see whether the tested entry made it in.
AaptOutcome packWithAapt(const QString& aapt, const QString& name, bool isFolder) {
    AaptOutcome outcome;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("assets");
    auto write = [&](const QString& relative) {
        QFile file(folder.filePath("assets/" + relative));
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    // A folder is tested through a file inside it: the folder "CVS" is looked for as
    // "assets/CVS/in.txt" in the listing.
    const QString file = isFolder ? name + "/in.txt" : name;
    // Short-circuits in order (keep.txt, then the folder, then the tested file), so a failure
    // names the file and returns with ran still false.
    if (!write("keep.txt") || (isFolder && !QDir(folder.filePath("assets")).mkpath(name)) || !write(file)) {
        outcome.output = "cannot write " + file;
        return outcome;
    }
    QProcess pack;
    pack.setWorkingDirectory(folder.path());
    // Merged, so the output shown on a failure carries what aapt wrote to stderr as well.
    pack.setProcessChannelMode(QProcess::MergedChannels);
    pack.start(aapt, {"package", "-f", "-A", "assets", "-F", "out.apk"});
    // A timeout returns with ran false and no output.
    if (!pack.waitForFinished(30000)) return outcome;
    outcome.output = QString::fromLocal8Bit(pack.readAll());
    outcome.ran = true;
    // A non-zero exit is taken as a refusal without listing, as a failed package need not exist.
    if (pack.exitCode() != 0) {
        outcome.packed = Packed::Refused;
        return outcome;
    }
    QProcess list;
    list.start(aapt, {"list", folder.filePath("out.apk")});
    // The listing's exit is not checked: an empty listing reads as LeftOut.
    list.waitForFinished(30000);
    const QStringList listed = QString::fromLocal8Bit(list.readAll()).split('\n', Qt::SkipEmptyParts);
    // aapt list prints one entry path per line, so an exact line match is needed;
    // "assets/x_/in.txt" must appear whole.
    outcome.packed = listed.contains("assets/" + file) ? Packed::Kept : Packed::LeftOut;
    return outcome;
}

// Words rather than enum values, so a mismatch in EXPECT_STREQ reads plainly.
const char* packedName(Packed packed) {
    return packed == Packed::Kept ? "kept" : packed == Packed::LeftOut ? "left out" : "refused";
}

// Each name's rule, and what aapt does with it: the two agree.
TEST(AndroidAssetNames, TheRulesAreWhatThePackagingToolDoes) {
    // Reasons shared by several cases; ascii ends at the opening quote, so each case appends the
    // character and the closing quote.
    const QString dotted = "starts with \".\"";
    const QString ignored = "is a name it ignores (CVS, Thumbs.db and picasa.ini, in any case)";
    const QString ascii = "a name may hold only ASCII characters, not '";
    const struct {
        QString name;
        bool isFolder;
        Packed packed;
        // For a left-out case the expected text is the quoted name, a space, then why: ".svn"
        // expects "\".svn\" starts with \".\"". A refused case expects why alone.
        QString why;  // after the quoted name for a name left out
    } cases[] = {
        {".hidden.png", false, Packed::LeftOut, dotted},
        {".svn", true, Packed::LeftOut, dotted},
        {".DS_Store", false, Packed::LeftOut, dotted},
        {"_priv", true, Packed::LeftOut, "is a folder whose name starts with \"_\""},
        {"_", true, Packed::LeftOut, "is a folder whose name starts with \"_\""},
        {"_file.txt", false, Packed::Kept, ""},
        {"x_", true, Packed::Kept, ""},
        {"Thumbs.db", false, Packed::LeftOut, ignored},
        {"THUMBS.DB", true, Packed::LeftOut, ignored},
        {"CVS", true, Packed::LeftOut, ignored},
        {"cvs", false, Packed::LeftOut, ignored},
        {"Picasa.ini", false, Packed::LeftOut, ignored},
        {"CVS.txt", false, Packed::Kept, ""},
        {"thumbs.db.bak", false, Packed::Kept, ""},
        {"picasa", false, Packed::Kept, ""},
        {"ball.png~", false, Packed::LeftOut, "ends in \"~\""},
        {"~", true, Packed::LeftOut, "ends in \"~\""},
        {"x~.txt", false, Packed::Kept, ""},
        {"vssver.scc", false, Packed::LeftOut, "ends in \".scc\""},
        {"X.SCc", true, Packed::LeftOut, "ends in \".scc\""},
        {"x.scc.txt", false, Packed::Kept, ""},
        {"desktop.ini", false, Packed::Kept, ""},
        {"RCS", true, Packed::Kept, ""},
        {"my assets", true, Packed::Kept, ""},
        {" lead and trail ", false, Packed::Kept, ""},
        {"a%b#c!d$e&f'g(h)i+j,k;l=m@n[o]p^q`r{s}t", false, Packed::Kept, ""},
        {"a\"b*c<d>e?f|g", false, Packed::Kept, ""},
        {"-x", false, Packed::Kept, ""},
        {"a:b.png", false, Packed::Refused, "a name may not hold ':'"},
        {"CVS:", true, Packed::Refused, "a name may not hold ':'"},
        {"a\\b.png", false, Packed::Refused, "a name may not hold '\\'"},
        {"tab\there", false, Packed::Refused, "a name may not hold a control character"},
        {"del\x7f", false, Packed::Refused, "a name may not hold a control character"},
        {QString::fromUtf8("cl\xc3\xa9.png"), false, Packed::Refused, ascii + QString::fromUtf8("\xc3\xa9'")},
        {QString::fromUtf8("gr\xc3\xbc\xc3\x9f"), true, Packed::Refused, ascii + QString::fromUtf8("\xc3\xbc'")},
        {QString::fromUtf8("\xf0\x9f\x8e\xb5.ogg"), false, Packed::Refused, ascii + QString::fromUtf8("\xf0\x9f\x8e\xb5'")},
        {QString::fromUtf8("nbsp\xc2\xa0.png"), false, Packed::Refused, ascii + QString::fromUtf8("\xc2\xa0'")},
        // A name it leaves out is not looked at further.
        {QString::fromUtf8("_cl\xc3\xa9"), true, Packed::LeftOut, "is a folder whose name starts with \"_\""},
        {".a:b", false, Packed::LeftOut, dotted},
        {"a:b~", false, Packed::LeftOut, "ends in \"~\""},
    };
    // An empty path means no aapt was found; the name rules are then checked alone.
    const QString aapt = QString::fromStdString(installedTool("aapt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.isFolder ? " (folder)" : " (file)"));
        const QString leftOut = whyPackagingLeavesOut(c.name, c.isFolder);
        // Refusal is only asked when the name is not left out, as aapt does: ".a:b" must give the
        // dotted reason and an empty refusal.
        const QString refused = leftOut.isEmpty() ? whyPackagingRefuses(c.name) : QString();
        // "_priv" as a folder must give "\"_priv\" is a folder whose name starts with \"_\"", and
        // a kept name an empty text from both functions.
        EXPECT_EQ(leftOut, c.packed == Packed::LeftOut ? "\"" + c.name + "\" " + c.why : QString());
        EXPECT_EQ(refused, c.packed == Packed::Refused ? c.why : QString());
        // Without aapt every case still gets its rule checks; the skip is reported only after the
        // loop, so those checks still count.
        if (aapt.isEmpty()) continue;
        const AaptOutcome tool = packWithAapt(aapt, c.name, c.isFolder);
        // ASSERT stops the whole test, since a run that never finished says nothing about the
        // name.
        ASSERT_TRUE(tool.ran) << tool.output.toStdString();
        EXPECT_STREQ(packedName(tool.packed), packedName(c.packed)) << tool.output.toStdString();
    }
    if (aapt.isEmpty()) GTEST_SKIP() << "the rules are not held to the tool: no aapt here (Debian's aapt brings it)";
}

// What aapt does with two names that differ only in case, or a file and a folder of one name.
TEST(AndroidAssetNames, NamesThatDifferOnlyInCaseAreRefusedAsThePackagingToolRefusesThem) {
    const QString aapt = QString::fromStdString(installedTool("aapt"));
    if (aapt.isEmpty()) GTEST_SKIP() << "no aapt here (Debian's aapt brings it)";
    // Three pairs: files differing only in case, folders differing only in case holding different
    // files, and the file "x" beside the folder "X".
    for (const QStringList& files : {QStringList{"A.png", "a.png"}, QStringList{"Gfx/a.png", "gfx/b.png"},
                                     QStringList{"x", "X/y"}}) {
        SCOPED_TRACE(files.join(", ").toStdString());
        QTemporaryDir folder;
        for (const QString& file : files) {
            // Makes the file's parent first: "assets" for "A.png", "assets/Gfx" for "Gfx/a.png".
            // The files are left empty.
            ASSERT_TRUE(QDir(folder.path()).mkpath(QFileInfo("assets/" + file).path()));
            QFile out(folder.filePath("assets/" + file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        QProcess pack;
        pack.setWorkingDirectory(folder.path());
        pack.start(aapt, {"package", "-f", "-A", "assets", "-F", "out.apk"});
        ASSERT_TRUE(pack.waitForFinished(30000));
        // Each pair must make aapt exit with an error; a zero exit means both names were packed.
        EXPECT_NE(pack.exitCode(), 0) << "aapt took both";
    }
}

class AndroidAssets : public AndroidFixture {
protected:
    // An empty array when the file is missing, so a comparison fails instead of the test stopping.
    QByteArray projectFile(const QString& relative) const {
        QFile file(projectFolder() + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Builds once with the fixture's assets and extra added to the list.
    QStringList buildWith(const QStringList& extra) {
        QStringList lines;
        // The log is cleared inside the session, so the returned lines are this build's alone.
        openAnd([&] {
            find<QListWidget>("assetList")->addItems(extra);
            log()->clear();
            buildAndWait();
            lines = shownText(log()).split('\n');
        });
        return lines;
    }
};

// Before anything is removed: the asset named with the rule, the last good package kept and no
// tool run. The template's "vornicmobile" folder and the build's own files are in "assets/" too.
TEST_F(AndroidAssets, AnAssetThePackagingToolWouldLeaveOutOrRefuseStopsTheBuildAndKeepsTheLastGoodOne) {
    const char* const leftOut = "An asset file would be left out of the app";
    const char* const refused = "An asset file's name is refused by the packaging tool";
    const struct {
        QString asset;
        QString line;
        const char* failure;
    } cases[] = {
        {"_priv/x.png", "The packaging tool leaves out _priv/x.png: \"_priv\" is a folder whose name starts with \"_\"",
         leftOut},
        {"gfx/.hidden.png", "The packaging tool leaves out gfx/.hidden.png: \".hidden.png\" starts with \".\"", leftOut},
        {".git/config", "The packaging tool leaves out .git/config: \".git\" starts with \".\"", leftOut},
        {"Thumbs.db",
         "The packaging tool leaves out Thumbs.db: \"Thumbs.db\" is a name it ignores (CVS, Thumbs.db and picasa.ini, "
         "in any case)",
         leftOut},
        {"levels/cvs/a.txt",
         "The packaging tool leaves out levels/cvs/a.txt: \"cvs\" is a name it ignores (CVS, Thumbs.db and picasa.ini, "
         "in any case)",
         leftOut},
        {"gfx/ball.png~", "The packaging tool leaves out gfx/ball.png~: \"ball.png~\" ends in \"~\"", leftOut},
        {"mssccprj.SCC", "The packaging tool leaves out mssccprj.SCC: \"mssccprj.SCC\" ends in \".scc\"", leftOut},
        {QString::fromUtf8("gfx/cl\xc3\xa9.png"),
         QString::fromUtf8("The packaging tool refuses gfx/cl\xc3\xa9.png: a name may hold only ASCII characters, not "
                           "'\xc3\xa9'"),
         refused},
        {"a:b.png", "The packaging tool refuses a:b.png: a name may not hold ':'", refused},
        {"back\\slash.png", "The packaging tool refuses back\\slash.png: a name may not hold '\\'", refused},
        {"GFX/other.png", "The packaging tool refuses GFX/other.png: \"GFX\" differs only in case from \"gfx\"", refused},
        {"VornicMobile/x.png",
         "The packaging tool refuses VornicMobile/x.png: \"VornicMobile\" differs only in case from the template's "
         "\"vornicmobile\"",
         refused},
        {"_INDEX.TXT", "The packaging tool refuses _INDEX.TXT: \"_INDEX.TXT\" differs only in case from the build's "
                       "\"_index.txt\"",
         refused},
        {"vornicmobile", "The packaging tool refuses vornicmobile: \"vornicmobile\" would be a file and a folder at once",
         refused},
        {"_index.txt", "The build writes its own file where _index.txt would go",
         "An asset file would be replaced by the build's own"},
        {"vornicmobile/program.vm", "The build writes its own file where vornicmobile/program.vm would go",
         "An asset file would be replaced by the build's own"},
    };
    // The first build adds no asset and must succeed; its package and index are what every failing
    // build below must leave untouched.
    openAnd([&] { buildAndWait(); });
    ASSERT_EQ(projectFile("bin/androidapp-debug.apk"), "package debug");
    const QByteArray index = projectFile("assets/_index.txt");
    // Read once and written back before each case, so every build starts from the same options.
    const QByteArray options = program.read("Ball.androidoptions");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset.toStdString());
        program.write("Ball.androidoptions", options);
        // The asset really exists, so the build can fail only on its name.
        program.write(c.asset, "asset");
        // Cleared so the emptiness check below sees only this case's tool runs.
        standIns.tools.clearCalls();
        const QStringList lines = buildWith({c.asset});
        // Exactly three lines: the reason naming the asset, "Build failed", and the kind of
        // failure.
        EXPECT_EQ(lines, QStringList({c.line, "Build failed", c.failure}));
        EXPECT_TRUE(standIns.tools.calls().empty());
        EXPECT_EQ(projectFile("bin/androidapp-debug.apk"), "package debug");
        EXPECT_EQ(projectFile("assets/_index.txt"), index);
        // Removed so the next case's tree holds only its own bad asset.
        QFile::remove(program.path(c.asset));
    }
}

// Ant and aapt build the package from the project the IDE made (the stand-in project tool writes
// the build file Ant runs, which packs "assets/" with aapt as the SDK's does): every line of the
// index is an entry of the package, names that look odd but that the tool takes included. An
// asset the tool would leave out or refuse never gets that far: the last good package, with the
// index it was built from, stays.
TEST_F(AndroidAssets, WithAntAndAaptThePackageHoldsEveryAssetTheIndexLists) {
    // An empty path means the tool is not installed; both are needed, so either missing skips the
    // test.
    const QString ant = QString::fromStdString(installedTool("ant"));
    const QString aapt = QString::fromStdString(installedTool("aapt"));
    if (ant.isEmpty() || aapt.isEmpty()) GTEST_SKIP() << "no ant or aapt here (Debian's ant and aapt bring them)";
    // Ant's launcher finds java in the machine's PATH.
    environment.set("PATH", QString::fromStdString(installedToolsPath()));
    StandInBehaviour project;
    // Exits with 9 when the IDE made no AndroidManifest.xml; otherwise writes a build.xml whose
    // debug target runs aapt over "assets/" into bin/androidapp-debug.apk, failonerror making a
    // refusal fail Ant too.
    project.script = "[ -f AndroidManifest.xml ] || exit 9\ncat >build.xml <<'EOF'\n"
                     "<project name=\"androidapp\" default=\"debug\">\n"
                     "  <target name=\"debug\">\n"
                     "    <mkdir dir=\"bin\"/>\n"
                     "    <exec executable=\"" + aapt + "\" failonerror=\"true\">\n"
                     "      <arg line=\"package -f -A assets -F bin/androidapp-debug.apk\"/>\n"
                     "    </exec>\n"
                     "  </target>\n"
                     "</project>\nEOF";
    // Registered as "android" under sdk/tools, where the build looks for the project tool.
    standIns.android = standIns.tools.add("android", project, "sdk/tools");
    // Every line of the index an entry of the package; answers how many lines.
    const auto expectPackageHoldsTheIndex = [&] {
        QProcess list;
        list.start(aapt, {"list", projectFolder() + "bin/androidapp-debug.apk"});
        EXPECT_TRUE(list.waitForFinished(30000));
        EXPECT_EQ(list.exitCode(), 0) << "no package";
        // One entry per line; the index is split on newlines alone, so names with spaces, like "
        // lead and trail ", keep them when looked up.
        const QStringList entries = QString::fromLocal8Bit(list.readAll()).split('\n', Qt::SkipEmptyParts);
        const QStringList indexed =
            QString::fromLocal8Bit(projectFile("assets/_index.txt")).split('\n', Qt::SkipEmptyParts);
        for (const QString& asset : indexed) EXPECT_TRUE(entries.contains("assets/" + asset)) << asset.toStdString();
        // The build's own files must be packed as well, not only the assets the index lists.
        for (const char* own : {"assets/_index.txt", "assets/vornicmobile/program.vm", "assets/vornicmobile/charset.png"})
            EXPECT_TRUE(entries.contains(own)) << own;
        return indexed.size();
    };
    const auto build = [&](const QStringList& extra) {
        QStringList shown;
        openAnd([&] {
            // Set inside each session so the build runs the installed Ant.
            edit("antPathEdit")->setText(ant);
            find<QListWidget>("assetList")->addItems(extra);
            log()->clear();
            buildAndWait();
            shown = shownText(log()).split('\n');
        });
        return shown;
    };

    // Names aapt keeps though they look odd; each matches a Kept case of the rules table, or sits
    // in a folder that does.
    const QStringList odd = {"my assets/tune one.txt", "x_/a.png", "_top.txt", "a%b#c!d$e&f'g(h)i+j,k;l=m@n.txt",
                             "levels/CVS.txt", "thumbs.db.bak", " lead and trail ", "x~.txt", "-dash.png"};
    // Each asset holds distinct content of its own name.
    for (const QString& asset : odd) program.write(asset, "asset " + asset.toUtf8());
    const QStringList lines = build(odd);
    ASSERT_EQ(lines.last(), "Build succeeded") << lines.join('\n').toStdString();
    // Proves Ant itself ran, not only that the IDE reported success.
    EXPECT_TRUE(lines.join('\n').contains("BUILD SUCCESSFUL"));  // Ant's own line
    // 11 lines: the nine names above and two more the index holds.
    EXPECT_EQ(expectPackageHoldsTheIndex(), odd.size() + 2);

    const QByteArray options = program.read("Ball.androidoptions");
    // Four names aapt leaves out (a "_" folder, a dotted name, an ignored name, a "~" ending) and
    // two it refuses (non-ASCII, ':').
    for (const QString& asset : {QString("_priv/x.png"), QString(".hidden.png"), QString("Thumbs.db"),
                                 QString("gfx/ball.png~"), QString::fromUtf8("gfx/cl\xc3\xa9.png"), QString("a:b.png")}) {
        SCOPED_TRACE(asset.toStdString());
        program.write("Ball.androidoptions", options);
        program.write(asset, "asset");
        // The second log line must be "Build failed"; the first is the reason, as in the test
        // above.
        EXPECT_EQ(build({asset}).mid(1, 1), QStringList{"Build failed"});
        // After each failed build the package still holds all 11 lines of the last good index.
        EXPECT_EQ(expectPackageHoldsTheIndex(), odd.size() + 2);
        // Removed so that only one bad asset is present in each build.
        QFile::remove(program.path(asset));
    }
}

}  // namespace
