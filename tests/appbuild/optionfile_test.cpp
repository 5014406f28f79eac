// Option files: what is written, how lines read back (texts as written, numbers and flags
// trimmed, missing ones empty), flags, numbers, and asset lists that drop keys leaving the
// program's folder or holding control characters.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include "appbuild/androidappsettings.h"
#include "appbuild/optionfile.h"
#include "appbuild/webassemblyappsettings.h"
#include "appbuild/windowsappsettings.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/writefailures.h"

namespace {

TEST(OptionFile, WrittenOneValueALineAndReadBack) {
    TestFolder f;
    OptionFileWriter out;
    out.number(6);
    out.text("/home/u/Games/build_Ball/");
    out.flag(true);
    out.flag(false);
    out.list({"gfx/ball.png", "snd/hit.wav"});
    out.list({});
    out.text("B\xc3\xa4ll");
    ASSERT_EQ(out.save(f.path("Ball.androidoptions")), QString());
    EXPECT_EQ(f.read("Ball.androidoptions"),
              "6\n/home/u/Games/build_Ball/\ntrue\nfalse\n2\ngfx/ball.png\nsnd/hit.wav\n0\nB\xc3\xa4ll\n");

    OptionFileReader in;
    ASSERT_TRUE(in.open(f.path("Ball.androidoptions")));
    EXPECT_EQ(in.number(), 6);
    EXPECT_EQ(in.text(), "/home/u/Games/build_Ball/");
    EXPECT_TRUE(in.flag());
    EXPECT_FALSE(in.flag());
    EXPECT_EQ(in.assetList(), QStringList({"gfx/ball.png", "snd/hit.wav"}));
    EXPECT_TRUE(in.assetList().isEmpty());
    EXPECT_EQ(in.text(), QString::fromUtf8("B\xc3\xa4ll"));
    // Past the end every line reads empty.
    EXPECT_EQ(in.text(), "");
    EXPECT_EQ(in.number(), 0);
    EXPECT_FALSE(in.flag());
}

// Numbers, flags and the file's own words are read trimmed; a text as it was written, its
// spaces kept, but for the CR of a line end written on Windows.
TEST(OptionFile, TextsReadAsWrittenAndNumbersAndFlagsTrimmed) {
    TestFolder f;
    f.write("o.txt", " 12 \r\n+5\n1a\n0x10\n true \nTrue\n  kept text  \n\tTab\t\r\n release \r\nBall\r\n");
    OptionFileReader in;
    ASSERT_TRUE(in.open(f.path("o.txt")));
    EXPECT_EQ(in.number(), 12);
    EXPECT_EQ(in.number(), 5);
    EXPECT_EQ(in.number(), 0);
    EXPECT_EQ(in.number(), 0);
    EXPECT_TRUE(in.flag());
    EXPECT_FALSE(in.flag());
    EXPECT_EQ(in.text(), "  kept text  ");
    EXPECT_EQ(in.text(), "\tTab\t");
    EXPECT_EQ(in.word(), "release");
    EXPECT_EQ(in.text(), "Ball");
    EXPECT_FALSE(in.open(f.path("missing.txt")));
}

// Every text field of the three option files written with spaces at its ends and within reads
// back as typed; a file written before, without such spaces, reads as it always did.
TEST(OptionFile, EveryTextFieldKeepsItsSpacesThroughTheFile) {
    TestFolder f;
    const QString spaced = "  Ball  Game  ";
    AndroidAppSettings android;
    android.outputFolder = " /out/ ";
    android.title = spaced;
    android.packageName = "com.my.ball";
    android.versionName = " 1.0 beta ";
    android.iconFile = "/icons/ ball .png";
    android.keyStoreFile = " /k/Ball.keystore ";
    android.keyName = " my key ";
    android.apkFile = "/out/ a .apk";
    android.releaseBuild = true;
    ASSERT_EQ(writeAndroidOptionFile(f.path("Ball.androidoptions"), android), QString());
    AndroidAppSettings androidRead;
    ASSERT_TRUE(readAndroidOptionFile(f.path("Ball.androidoptions"), androidRead));
    EXPECT_EQ(androidRead.outputFolder, android.outputFolder);
    EXPECT_EQ(androidRead.title, spaced);
    EXPECT_EQ(androidRead.versionName, android.versionName);
    EXPECT_EQ(androidRead.iconFile, android.iconFile);
    EXPECT_EQ(androidRead.keyStoreFile, android.keyStoreFile);
    EXPECT_EQ(androidRead.keyName, android.keyName);
    EXPECT_EQ(androidRead.apkFile, android.apkFile);
    EXPECT_TRUE(androidRead.releaseBuild);

    WebAssemblyAppSettings web;
    web.outputFolder = " /out/ ";
    web.title = spaced;
    web.fileName = "ball game ";
    web.builtProjectFolder = " /built/ ";
    ASSERT_EQ(web.save(f.path("Ball.webassemblyoptions")), QString());
    WebAssemblyAppSettings webRead;
    ASSERT_TRUE(webRead.load(f.path("Ball.webassemblyoptions")));
    EXPECT_EQ(webRead.outputFolder, web.outputFolder);
    EXPECT_EQ(webRead.title, spaced);
    EXPECT_EQ(webRead.fileName, web.fileName);
    EXPECT_EQ(webRead.builtProjectFolder, web.builtProjectFolder);

    WindowsAppSettings windows;
    windows.outputFolder = " /out/ ";
    windows.title = spaced;
    windows.fileName = " Ball";
    windows.exeFile = "/out/ Ball.exe ";
    ASSERT_EQ(windows.save(f.path("Ball.windowsoptions")), QString());
    WindowsAppSettings windowsRead;
    ASSERT_TRUE(windowsRead.load(f.path("Ball.windowsoptions")));
    EXPECT_EQ(windowsRead.outputFolder, windows.outputFolder);
    EXPECT_EQ(windowsRead.title, spaced);
    EXPECT_EQ(windowsRead.fileName, windows.fileName);
    EXPECT_EQ(windowsRead.exeFile, windows.exeFile);

    // Written before: values without spaces at their ends, Windows line ends.
    f.write("Old.androidoptions", "6\r\n/out/\r\nBall Game\r\ncom.my.ball\r\n3\r\ntrue\r\n1.0\r\n\r\nrelease\r\n"
                                  "/k.keystore\r\nkey\r\n\r\n1\r\n1\r\na.png\r\n");
    AndroidAppSettings old;
    ASSERT_TRUE(readAndroidOptionFile(f.path("Old.androidoptions"), old));
    EXPECT_EQ(old.outputFolder, "/out/");
    EXPECT_EQ(old.title, "Ball Game");
    EXPECT_EQ(old.versionCode, 3);
    EXPECT_TRUE(old.autoIncrement);
    EXPECT_TRUE(old.releaseBuild);
    EXPECT_EQ(old.keyName, "key");
    EXPECT_EQ(old.orientation, 1);
    EXPECT_EQ(old.assetFiles, QStringList{"a.png"});
}

TEST(OptionFile, AssetListsDropKeysThatLeaveTheProgramsFolder) {
    TestFolder f;
    f.write("o.txt", "6\ngfx\\ball.png\n../../.ssh/id_rsa\n/etc/passwd\nsnd/../../x\n\ndata/a.txt\n"
                     "-1\n3\nonly.png\n");
    OptionFileReader in;
    ASSERT_TRUE(in.open(f.path("o.txt")));
    EXPECT_EQ(in.assetList(), QStringList({"gfx/ball.png", "data/a.txt"}));
    EXPECT_TRUE(in.assetList().isEmpty());  // a count below one
    // A list cut short: the missing lines read empty and are dropped.
    EXPECT_EQ(in.assetList(), QStringList({"only.png"}));

    // A carriage return or other control character inside a line stays in it: such a key
    // would add lines to the asset index and the installer script.
    f.write("controls.txt", "4\ngfx/a\rSetOutPath C:\\x.png\nb\x01.png\nc\td.png\nkept.png\n");
    ASSERT_TRUE(in.open(f.path("controls.txt")));
    EXPECT_EQ(in.assetList(), QStringList({"kept.png"}));

    // A key is read as it stands: a space at either end is part of a name (which the Windows
    // builder then refuses by its own rule), a CR at its end is a line end written on Windows.
    f.write("spaces.txt", "4\ngfx/trailing \n lead.png\ncrlf.png\r\ngfx\\tab\t\n");
    ASSERT_TRUE(in.open(f.path("spaces.txt")));
    EXPECT_EQ(in.assetList(), QStringList({"gfx/trailing ", " lead.png", "crlf.png"}));

    // However large the count, the reading ends with the file.
    f.write("huge.txt", "2147483647\nonly.png\n");
    ASSERT_TRUE(in.open(f.path("huge.txt")));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(in.assetList(), QStringList({"only.png"}));
    EXPECT_LT(clock.elapsed(), 1000);
}

// The old file stays whole when the new one cannot be written, and the answer says why.
TEST(OptionFile, AFileThatCannotBeWrittenIsLeftAsItWasAndTheReasonIsGiven) {
    TestFolder f;
    OptionFileWriter out;
    out.number(1);
    EXPECT_EQ(out.save(f.path("no/such/folder/x.webassemblyoptions")), "No such file or directory");
    f.makeFolder("folder.windowsoptions");
    EXPECT_EQ(out.save(f.path("folder.windowsoptions")), "Not a regular file");
    EXPECT_EQ(out.save(f.path(QString(250, 'n') + ".androidoptions")), "File name too long");

    const QByteArray old = "1\nold\n";
    f.write("big.windowsoptions", old);
    OptionFileWriter big;
    big.number(1);
    QStringList assets;
    for (int i = 0; i < 400; ++i) assets << QString(40, 'a');
    big.list(assets);
    QString failure;
    {
        FileSizeLimit limit(8192);
        failure = big.save(f.path("big.windowsoptions"));
    }
    EXPECT_EQ(failure, "File too large");
    EXPECT_EQ(f.read("big.windowsoptions"), old);
    EXPECT_EQ(QDir(f.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.windowsoptions"});
}

// Neither the reader nor the writer opens a FIFO: the held reader keeps a faulty one from
// hanging the test.
TEST(OptionFile, AFifoIsNeitherReadNorWritten) {
    TestFolder f;
    HeldFifo fifo(f.path("prog.webassemblyoptions").toStdString());
    ASSERT_TRUE(fifo.ready());
    OptionFileReader in;
    EXPECT_FALSE(in.open(f.path("prog.webassemblyoptions")));
    OptionFileWriter out;
    out.number(1);
    EXPECT_EQ(out.save(f.path("prog.webassemblyoptions")), "Not a regular file");
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");
}

// The line breaks a line edit keeps.
const ushort lineBreaks[] = {'\n', '\r', '\v', '\f', 0x85, 0x2028, 0x2029};

// A value with a line break would move every field after it one line down: nothing is written,
// the old file stays, and the answer names the line.
TEST(OptionFile, AValueHoldingALineBreakIsNotWrittenAndTheOldFileStays) {
    TestFolder f;
    const QByteArray old = "6\nBall\n1\n";
    for (ushort c : lineBreaks) {
        SCOPED_TRACE(c);
        f.write("Ball.androidoptions", old);
        OptionFileWriter out;
        out.number(6);
        out.text(QString("Ball") + QChar(c) + "com.evil.app");
        out.number(1);
        EXPECT_EQ(out.save(f.path("Ball.androidoptions")), "line 2 holds a line break");
        EXPECT_EQ(f.read("Ball.androidoptions"), old);

        OptionFileWriter list;
        list.number(1);
        list.list({"a.png", QString("b") + QChar(c) + ".png"});
        EXPECT_EQ(list.save(f.path("list.windowsoptions")), "line 4 holds a line break");
        EXPECT_FALSE(f.exists("list.windowsoptions"));
    }
    EXPECT_FALSE(holdsLineBreak("Ball\tGame \x01"));  // tabs and other controls break no line
    // Through the three option records: the one with the title refused, no file made.
    AndroidAppSettings android;
    android.title = "A\nB";
    EXPECT_EQ(writeAndroidOptionFile(f.path("A.androidoptions"), android), "line 3 holds a line break");
    WebAssemblyAppSettings web;
    web.title = QString("A") + QChar(0x2028) + "B";
    EXPECT_EQ(web.save(f.path("A.webassemblyoptions")), "line 3 holds a line break");
    WindowsAppSettings windows;
    windows.title = "A\rB";
    EXPECT_EQ(windows.save(f.path("A.windowsoptions")), "line 3 holds a line break");
    EXPECT_EQ(QDir(f.path()).entryList(QDir::Files), QStringList({"Ball.androidoptions"}));
}

// The files are split at line feeds alone: any other break a line holds stays in its field,
// and every field after it is read in its place, in each of the three option files.
TEST(OptionFile, ABreakInsideALineMovesNoFieldOfAnyOptionFile) {
    TestFolder f;
    for (ushort c : lineBreaks) {
        if (c == '\n') continue;
        SCOPED_TRACE(c);
        const QString title = QString("A") + QChar(c) + "B";
        f.write("Ball.androidoptions", ("6\n/out/\n" + title + "\ncom.my.ball\n5\ntrue\n2.0\n\nrelease\n/k.keystore\n"
                                        "key\n\n1\n1\na.png\n").toUtf8());
        AndroidAppSettings android;
        ASSERT_TRUE(readAndroidOptionFile(f.path("Ball.androidoptions"), android));
        EXPECT_EQ(android.title, title);
        EXPECT_EQ(android.packageName, "com.my.ball");
        EXPECT_EQ(android.versionCode, 5);
        EXPECT_TRUE(android.autoIncrement);
        EXPECT_EQ(android.versionName, "2.0");
        EXPECT_EQ(android.keyName, "key");
        EXPECT_EQ(android.orientation, 1);
        EXPECT_EQ(android.assetFiles, QStringList{"a.png"});

        f.write("Ball.webassemblyoptions",
                ("1\n/out/\n" + title + "\nball\n1\n4\nfalse\ntrue\ntrue\n\n1\na.png\n").toUtf8());
        WebAssemblyAppSettings web;
        ASSERT_TRUE(web.load(f.path("Ball.webassemblyoptions")));
        EXPECT_EQ(web.title, title);
        EXPECT_EQ(web.fileName, "ball");
        EXPECT_EQ(web.displayMode, 1);
        EXPECT_EQ(web.resolutionIndex, 4);
        EXPECT_FALSE(web.fullscreenAllowed);
        EXPECT_TRUE(web.fullscreenHideCursor);
        EXPECT_EQ(web.assetFiles, QStringList{"a.png"});

        f.write("Ball.windowsoptions", ("1\n/out/\n" + title + "\nBall.exe\n5\ntrue\n2\nfalse\ntrue\nfalse\nfalse\n"
                                        "false\n2\n1\nfalse\n\n1\na.png\n").toUtf8());
        WindowsAppSettings windows;
        ASSERT_TRUE(windows.load(f.path("Ball.windowsoptions")));
        EXPECT_EQ(windows.title, title);
        EXPECT_EQ(windows.fileName, "Ball.exe");
        EXPECT_EQ(windows.resolutionIndex, 5);
        EXPECT_TRUE(windows.portrait);
        EXPECT_EQ(windows.colourDepth, 2);
        EXPECT_TRUE(windows.fullScreen);
        EXPECT_EQ(windows.finishMode, 2);
        EXPECT_EQ(windows.errorMode, 1);
        EXPECT_FALSE(windows.escQuits);
        EXPECT_EQ(windows.assetFiles, QStringList{"a.png"});
    }
}

}  // namespace
