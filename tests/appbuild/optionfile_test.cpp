// Option files: what is written, how lines read back (trimmed, missing ones empty), flags,
// numbers, and asset lists that drop keys leaving the program's folder or holding control
// characters.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include "appbuild/optionfile.h"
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

TEST(OptionFile, LinesAreTrimmedAndReadStrictly) {
    TestFolder f;
    f.write("o.txt", " 12 \r\n+5\n1a\n0x10\n true \nTrue\n  kept text  \n");
    OptionFileReader in;
    ASSERT_TRUE(in.open(f.path("o.txt")));
    EXPECT_EQ(in.number(), 12);
    EXPECT_EQ(in.number(), 5);
    EXPECT_EQ(in.number(), 0);
    EXPECT_EQ(in.number(), 0);
    EXPECT_TRUE(in.flag());
    EXPECT_FALSE(in.flag());
    EXPECT_EQ(in.text(), "kept text");
    EXPECT_FALSE(in.open(f.path("missing.txt")));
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

}  // namespace
