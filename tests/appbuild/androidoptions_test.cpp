// The Android option record and its ".androidoptions" file, the package name's rule and the
// escapes of the values the build writes for other tools.
#include <gtest/gtest.h>

#include <limits>

#include "appbuild/androidappsettings.h"
#include "appbuild/androidescapes.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

AndroidAppSettings everyField() {
    AndroidAppSettings o;
    o.outputFolder = "/home/u/Games/build_Ball/";
    o.title = "Ball \"Deluxe\"";
    o.packageName = "com.mycompany.Ball";
    o.versionCode = 7;
    o.autoIncrement = false;
    o.versionName = "1.2";
    o.iconFile = "/home/u/icon.png";
    o.assetFiles = QStringList({"gfx/ball.png", "snd/hit.wav"});
    o.orientation = AndroidAppSettings::ORIENTATION_BOTH;
    o.releaseBuild = true;
    o.keyStoreFile = "/home/u/Ball.keystore";
    o.keyName = "Ball key";
    o.keyStorePassword = "store-secret";
    o.separateKeyPassword = true;
    o.keyPassword = "key-secret";
    o.apkFile = "/home/u/Games/build_Ball/vornicmobile_android_project/bin/androidapp-release.apk";
    return o;
}

void expectSameOptions(const AndroidAppSettings& a, const AndroidAppSettings& b) {
    EXPECT_EQ(a.outputFolder, b.outputFolder);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.packageName, b.packageName);
    EXPECT_EQ(a.versionCode, b.versionCode);
    EXPECT_EQ(a.autoIncrement, b.autoIncrement);
    EXPECT_EQ(a.versionName, b.versionName);
    EXPECT_EQ(a.iconFile, b.iconFile);
    EXPECT_EQ(a.assetFiles, b.assetFiles);
    EXPECT_EQ(a.orientation, b.orientation);
    EXPECT_EQ(a.releaseBuild, b.releaseBuild);
    EXPECT_EQ(a.keyStoreFile, b.keyStoreFile);
    EXPECT_EQ(a.keyName, b.keyName);
    EXPECT_EQ(a.keyStorePassword, b.keyStorePassword);
    EXPECT_EQ(a.separateKeyPassword, b.separateKeyPassword);
    EXPECT_EQ(a.keyPassword, b.keyPassword);
    EXPECT_EQ(a.apkFile, b.apkFile);
}

// The record is written and read back from the same path, so this checks the writer's layout and
// the reader's layout against each other, not just each on its own.
TEST(AndroidOptionFile, WritesVersionSixLineByLineWithoutPasswordsAndReadsItBack) {
    TestFolder folder;
    const QString path = folder.path("Ball.androidoptions");
    writeAndroidOptionFile(path, everyField());
    // Line order: version 6, output folder, title, package, version code, the auto-increment flag
    // as a word, version name, icon, build type as "release" or "debug", key store, key name,
    // package file, orientation as a number (2 for everyField's both), asset count, then one asset
    // per line; none of the three password fields reaches the file.
    EXPECT_EQ(folder.read("Ball.androidoptions"),
              "6\n/home/u/Games/build_Ball/\nBall \"Deluxe\"\ncom.mycompany.Ball\n7\nfalse\n1.2\n"
              "/home/u/icon.png\nrelease\n/home/u/Ball.keystore\nBall key\n"
              "/home/u/Games/build_Ball/vornicmobile_android_project/bin/androidapp-release.apk\n"
              "2\n2\ngfx/ball.png\nsnd/hit.wav\n");

    // The password fields are filled before the read so the test shows the read clears them rather
    // than keeping what was typed, with separateKeyPassword going back to false.
    AndroidAppSettings read;
    read.keyStorePassword = "typed before";
    read.separateKeyPassword = true;
    read.keyPassword = "typed before";
    ASSERT_TRUE(readAndroidOptionFile(path, read));
    AndroidAppSettings expected = everyField();
    expected.keyStorePassword.clear();
    expected.separateKeyPassword = false;
    expected.keyPassword.clear();
    expectSameOptions(read, expected);
}

TEST(AndroidOptionFile, VersionFiveLoadsLandscapeAndWrongVersionsLeaveTheRecord) {
    TestFolder folder;
    const QString path = folder.path("Ball.androidoptions");
    // A version-five file has no orientation line: the asset count follows the package-file line
    // at once, and the read sets landscape whatever the record held (portrait here).
    folder.write("Ball.androidoptions", "5\n/out/\nBall\ncom.a.b\n3\ntrue\n1.0\n\ndebug\n/k.keystore\nk\n\n1\ngfx/a.png\n");
    AndroidAppSettings options;
    options.orientation = AndroidAppSettings::ORIENTATION_PORTRAIT;
    ASSERT_TRUE(readAndroidOptionFile(path, options));
    EXPECT_EQ(options.orientation, AndroidAppSettings::ORIENTATION_LANDSCAPE);
    EXPECT_EQ(options.versionCode, 3);
    EXPECT_EQ(options.assetFiles, QStringList({"gfx/a.png"}));
    writeAndroidOptionFile(path, options);
    EXPECT_EQ(folder.read("Ball.androidoptions"),
              "6\n/out/\nBall\ncom.a.b\n3\ntrue\n1.0\n\ndebug\n/k.keystore\nk\n\n0\n1\ngfx/a.png\n");

    // A version above six or below five, an empty file and a non-numeric version are each refused,
    // and the record keeps every field, passwords included.
    for (const char* bytes : {"7\n/out/\n", "4\n", "", "six\n/out/\n"}) {
        folder.write("Other.androidoptions", bytes);
        AndroidAppSettings untouched = everyField();
        EXPECT_FALSE(readAndroidOptionFile(folder.path("Other.androidoptions"), untouched)) << bytes;
        expectSameOptions(untouched, everyField());
    }
    // A file that cannot be opened is refused the same way and leaves the record whole.
    AndroidAppSettings none = everyField();
    EXPECT_FALSE(readAndroidOptionFile(folder.path("Missing.androidoptions"), none));
    expectSameOptions(none, everyField());
}

// Numbers, flags and the build type are read trimmed, texts as written (the key name keeps its
// spaces), the flag exactly "true".
TEST(AndroidOptionFile, NumbersAndFlagsAreTrimmedTextsKeptFlagsExactAndMissingLinesEmpty) {
    // Each case pairs raw file bytes with the fields the read must yield; the other fields are not
    // checked here.
    struct Case {
        const char* bytes;
        int32_t versionCode;
        bool autoIncrement;
        bool releaseBuild;
        QString keyName;
        QStringList assets;
    };
    // Case one trims " 12 ", " true " and " release " but keeps the key name's spaces; case two
    // shows the comparisons are case-sensitive, so "True" and "Release" read as false and debug;
    // case three strips "\r" from CRLF line ends and reads the version code "1a" as 0, not 1.
    const Case cases[] = {
        {"6\n o \nt\np\n 12 \n true \n1\n\n release \nks\n  key  \n\n1\n0\n", 12, true, true, "  key  ", {}},
        {"6\no\nt\np\n12\nTrue\n1\n\nRelease\nks\nk\n\n0\n0\n", 12, false, false, "k", {}},
        {"6\r\no\r\nt\r\np\r\n1a\r\ntrue\r\n1\r\n\r\ndebug\r\nks\r\nk\r\n\r\n0\r\n1\r\na.png\r\n", 0, true, false, "k",
         {"a.png"}},
        // Cut short: the rest reads as empty, 0 and false.
        {"6\no\nt\np\n9", 9, false, false, "", {}},
        // The count promises more than the file holds.
        {"6\no\nt\np\n1\ntrue\n1\n\ndebug\nks\nk\n\n0\n2147483647\nb.png\n", 1, true, false, "k", {"b.png"}},
        // Keys outside the program's folder are dropped, Windows separators read as '/'.
        {"6\no\nt\np\n1\ntrue\n1\n\ndebug\nks\nk\n\n0\n6\n../secret.txt\n/etc/passwd\ngfx\\ball.png\n"
         "gfx\\..\\..\\x\n\nsnd/hit.wav\n",
         1, true, false, "k", {"gfx/ball.png", "snd/hit.wav"}},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        folder.write("x.androidoptions", c.bytes);
        // Each read starts from everyField, so a field the file lacks must be overwritten, not
        // kept: the cut-short case expects an empty key name and no assets although the record
        // held both.
        AndroidAppSettings options = everyField();
        ASSERT_TRUE(readAndroidOptionFile(folder.path("x.androidoptions"), options)) << c.bytes;
        EXPECT_EQ(options.versionCode, c.versionCode) << c.bytes;
        EXPECT_EQ(options.autoIncrement, c.autoIncrement) << c.bytes;
        EXPECT_EQ(options.releaseBuild, c.releaseBuild) << c.bytes;
        EXPECT_EQ(options.keyName, c.keyName) << c.bytes;
        EXPECT_EQ(options.assetFiles, c.assets) << c.bytes;
    }
}

// 41 becomes 42; at the int32 maximum the code stays put instead of overflowing.
TEST(AndroidOptions, TheVersionCodeRisesByOneAndStopsAtTheLargest) {
    AndroidAppSettings options;
    options.versionCode = 41;
    options.raiseVersionCode();
    EXPECT_EQ(options.versionCode, 42);
    options.versionCode = std::numeric_limits<int32_t>::max();
    options.raiseVersionCode();
    EXPECT_EQ(options.versionCode, std::numeric_limits<int32_t>::max());
}

// A valid name has at least two dot-separated parts, each starting with an ASCII letter and going
// on with letters, digits or underscores; upper case and a trailing underscore pass, while a
// single part, an empty part, a leading digit or underscore, and any hyphen, space, line break,
// quote, semicolon, slash or non-ASCII letter fail.
TEST(AndroidOptions, PackageNamesAreJavaPackagesOfTwoOrMoreParts) {
    for (const char* name : {"com.company.product", "a.b", "com.my_company.Ball2", "A.B9.c_"})
        EXPECT_TRUE(isJavaPackageName(name)) << name;
    for (const char* name : {"", "myapp", "com.", ".com.a", "com..a", "com.1a", "_a.b", "com.a-b", "com.a b",
                             "com.a\n", "com.a\" android:debuggable=\"true", "com.a;touch PWNED", "com.a/b",
                             "com.\xc3\xa4pp"})
        EXPECT_FALSE(isJavaPackageName(QString::fromUtf8(name))) << name;
}

TEST(AndroidEscapes, EachReaderGetsItsOwnEscapesAndPlainTextStaysAsTyped) {
    struct Case {
        QString text, xml, attribute, androidString, properties, ant, distinguishedName;
    };
    const QString umlauts = QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac");
    const Case cases[] = {
        {"Ball Game 1.0", "Ball Game 1.0", "Ball Game 1.0", "Ball Game 1.0", "Ball Game 1.0", "Ball Game 1.0",
         "Ball Game 1.0"},
        {"Tom's \"Ball\" & <Co>", "Tom&apos;s &quot;Ball&quot; &amp; &lt;Co&gt;",
         "Tom&apos;s &quot;Ball&quot; &amp; &lt;Co&gt;", "Tom\\'s \\\"Ball\\\" &amp; &lt;Co&gt;",
         "Tom's \"Ball\" & <Co>", "Tom's \"Ball\" & <Co>", "Tom's \\\"Ball\\\" & \\<Co\\>"},
        // A leading @ or ? is a reference to the packaging tool, in a string and an attribute.
        {"@string/x", "@string/x", "\\@string/x", "\\@string/x", "@string/x", "@string/x", "@string/x"},
        {"?attr a@b?", "?attr a@b?", "\\?attr a@b?", "\\?attr a@b?", "?attr a@b?", "?attr a@b?", "?attr a@b?"},
        {"back\\slash", "back\\slash", "back\\\\slash", "back\\\\slash", "back\\\\slash", "back\\\\slash",
         "back\\\\slash"},
        // The packaging tool trims a string and collapses its spaces.
        {" lead  and trail ", " lead  and trail ", " lead  and trail ", "\\u0020lead \\u0020and trail\\u0020",
         "\\ lead  and trail ", "\\ lead  and trail ", "\\ lead  and trail\\ "},
        {umlauts, umlauts, umlauts, umlauts, "p\\u00e4ss\\u20ac", "p\\u00e4ss\\u20ac", umlauts},
        {"Smith, John", "Smith, John", "Smith, John", "Smith, John", "Smith, John", "Smith, John", "Smith\\, John"},
        {"#1+2=3;x", "#1+2=3;x", "#1+2=3;x", "#1+2=3;x", "#1+2=3;x", "#1+2=3;x", "\\#1\\+2\\=3\\;x"},
        {"pa=ss:#!", "pa=ss:#!", "pa=ss:#!", "pa=ss:#!", "pa=ss:#!", "pa=ss:#!", "pa\\=ss:#!"},
        // Ant reads "$$" as one '$' and expands "${name}"; the packaging tool refuses two
        // '%' in a string as a format without positions.
        {"Pa$$word99", "Pa$$word99", "Pa$$word99", "Pa$$word99", "Pa$$word99", "Pa$$$$word99", "Pa$$word99"},
        {"x${user.name}y", "x${user.name}y", "x${user.name}y", "x${user.name}y", "x${user.name}y",
         "x$${user.name}y", "x${user.name}y"},
        {"50% and 20% `off`", "50% and 20% `off`", "50% and 20% `off`", "50\\u0025 and 20\\u0025 `off`",
         "50% and 20% `off`", "50% and 20% `off`", "50% and 20% `off`"},
        // A line break in a properties value would start a property of its own; the XML
        // files keep no raw control character.
        {"mykey\rkey.store=/elsewhere", "mykey\rkey.store=/elsewhere", "mykey\\u000dkey.store=/elsewhere",
         "mykey\\u000dkey.store=/elsewhere", "mykey\\rkey.store=/elsewhere", "mykey\\rkey.store=/elsewhere",
         "mykey\rkey.store\\=/elsewhere"},
        {"a\nb\tc\fd\r\n", "a\nb\tc\fd\r\n", "a\\u000ab\\u0009c\\u000cd\\u000d\\u000a",
         "a\\u000ab\\u0009c\\u000cd\\u000d\\u000a", "a\\nb\\tc\\fd\\r\\n", "a\\nb\\tc\\fd\\r\\n", "a\nb\tc\fd\r\n"},
        {QString::fromUtf8("\x01\x1b\x7f\xc2\x85"), QString::fromUtf8("\x01\x1b\x7f\xc2\x85"),
         "\\u0001\\u001b\\u007f\\u0085", "\\u0001\\u001b\\u007f\\u0085", "\\u0001\\u001b\\u007f\\u0085",
         "\\u0001\\u001b\\u007f\\u0085", QString::fromUtf8("\x01\x1b\x7f\xc2\x85")},
    };
    // Every escaper sees every row, so a failure names both the text and the escaper that got it
    // wrong.
    for (const Case& c : cases) {
        const std::string text = c.text.toStdString();
        EXPECT_EQ(xmlEscaped(c.text), c.xml) << text;
        EXPECT_EQ(androidAttributeEscaped(c.text), c.attribute) << text;
        EXPECT_EQ(androidStringEscaped(c.text), c.androidString) << text;
        EXPECT_EQ(propertiesEscaped(c.text), c.properties) << text;
        EXPECT_EQ(antPropertiesEscaped(c.text), c.ant) << text;
        EXPECT_EQ(distinguishedNameEscaped(c.text), c.distinguishedName) << text;
    }
}

// "values.properties" in the folder, a key for each value written through escape; the keys
// with the values as typed.
template <size_t N>
QMap<QString, QString> writeProperties(TestFolder& folder, const QString (&values)[N],
                                       QString (*escape)(const QString&)) {
    // The leading comment line must be skipped by each reader, since the test then compares the
    // full key list; plain keys value0, value1 and so on mean only the values need escaping.
    QByteArray file = "# escaped values\n";
    QMap<QString, QString> expected;
    int n = 0;
    for (const QString& value : values) {
        const QString key = "value" + QString::number(n++);
        file += (key + "=" + escape(value) + "\n").toLatin1();
        expected.insert(key, value);
    }
    folder.write("values.properties", file);
    return expected;
}

// Java's own reader, which Ant uses, gets every value back whole, as one property each.
TEST(AndroidEscapes, JavaReadsEveryPropertiesValueBackAsOneProperty) {
    const QString values[] = {
        "mykey\rkey.store=/elsewhere",
        "line\nkey.alias=other",
        "\r\n",
        "\ttab and form\ffeed",
        "  two leading spaces",
        "trailing space ",
        QString::fromUtf8("ctl\x01\x1b\x7f\xc2\x85 p\xc3\xa4ss\xe2\x82\xac"),
        "back\\slash\\",
        "#!=:\\u0041",
        "",
    };
    TestFolder folder;
    const QMap<QString, QString> expected = writeProperties(folder, values, propertiesEscaped);
    const JavaProperties java = readPropertiesWithJava(folder.path("values.properties"));
    // Without a Java runtime the test is skipped rather than failed, since the check depends on
    // Java's own reader.
    if (!java.read) GTEST_SKIP() << java.whyNot.toStdString();
    // Equal key lists show that no value spilled into an extra property or swallowed the next
    // line.
    EXPECT_EQ(java.values.keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_EQ(java.values.value(key), expected.value(key)) << key.toStdString();
}

// Ant reads the file as Java does and then expands "${name}" and "$$": every value, dollars
// and all, comes back from the real Ant as typed.
TEST(AndroidEscapes, AntReadsEveryValueBackAsTyped) {
    // Dollar cases cover "$$", a full "${...}", an unclosed "${", a lone '$' and runs of them,
    // each of which Ant would otherwise expand or shorten.
    const QString values[] = {
        "Pa$$word99",
        "x${user.name}y",
        "k${",
        "k$$s.keystore",
        "$",
        "${basedir}$$${ant.file}$",
        "line\nkey.alias=${user.home}",
        "  back\\slash\\ and trail ",
        QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac %s `x`"),
        "",
    };
    TestFolder folder;
    const QMap<QString, QString> expected = writeProperties(folder, values, antPropertiesEscaped);
    const JavaProperties ant = readPropertiesWithAnt(folder.path("values.properties"), expected.keys());
    // Only a missing Ant skips the test; once Ant is there, a failed read fails the test.
    if (ant.toolMissing) GTEST_SKIP() << ant.whyNot.toStdString();
    ASSERT_TRUE(ant.read) << ant.whyNot.toStdString();
    EXPECT_EQ(ant.values.keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_EQ(ant.values.value(key), expected.value(key)) << key.toStdString();
}

}  // namespace
