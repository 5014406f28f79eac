// The WebAssembly page for real: the dialog builds a program whose name and title need every
// escape, with Debian's emscripten against a stand-in player made here, and headless
// Chromium loads the page from the SDK's server and shows what the player printed.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTextEdit>
#include <QTimer>

#include "appbuild/webassemblyappdialog.h"
#include "appbuild/webassemblytoolpaths.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

// The stand-in player: it reads the program the page preloads and says how long it is.
const char* const playerSource =
    "#include <stdio.h>\n"
    "int main(void) {\n"
    "    FILE* program = fopen(\"/vornicmobile/program.vm\", \"rb\");\n"
    "    long size = -1;\n"
    "    if (program) { fseek(program, 0, SEEK_END); size = ftell(program); fclose(program); }\n"
    "    printf(\"player ran, program.vm %ld bytes\\n\", size);\n"
    "    return 0;\n"
    "}\n";

// The page puts the title and the file name into text, a script's strings and a src.
const char* const pageTemplate =
    "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>[TITLE]</title></head>\n<body>\n"
    "<h1 id=\"heading\">[TITLE]</h1>\n<p id=\"strings\"></p>\n<pre id=\"output\"></pre>\n"
    "<script>\n"
    "var Module = {\n"
    "  print: function (text) { document.getElementById('output').textContent += text + '\\n'; },\n"
    "  printErr: function (text) { document.getElementById('output').textContent += 'error: ' + text + '\\n'; }\n"
    "};\n"
    "document.getElementById('strings').textContent = '[TITLE]' + \" / \" + \"[FILENAME]\";\n"
    "</script>\n<script src=\"[FILENAME].js\"></script>\n</body></html>\n";

TEST(WebAssemblyPage, ANameAndTitleThatNeedEveryEscapeGiveAWorkingPage) {
    const QString emcc = QString::fromStdString(installedTool("emcc"));
    const QString emrun = QString::fromStdString(installedTool("emrun"));
    if (emcc.isEmpty() || emrun.isEmpty()) GTEST_SKIP() << "no emcc and emrun here (Debian's emscripten brings them)";
    if (chromiumPath().isEmpty()) GTEST_SKIP() << "no Chromium here (Debian's chromium brings it)";

    ScopedEnvironment environment;
    // The compiler runs the machine's node, clang and linker, as the machine's PATH finds them.
    environment.set("PATH", QString::fromStdString(installedToolsPath()));
    // Debian's emscripten finds its JavaScript optimizer's acorn in Debian's node folder, which
    // a node from elsewhere does not search; and its HTML minifier fails (it hands htmlmin a
    // list) unless debug level 2 keeps the page as it is.
    environment.set("NODE_PATH", "/usr/share/nodejs");
    environment.set("EMCC_CFLAGS", "-g2");
    TemporaryAppFolder app;
    ProgramFolder program;
    ScriptedDialogs dialogs;
    clearSettingsStore();
    app.writeTemplate({{"Standalone/webassembly/template.html", pageTemplate},
                       {"Standalone/webassembly/fullscreen.png", tinyPng()},
                       {"Standalone/webassembly/helpers.js", "mergeInto(LibraryManager.library, {});\n"},
                       {"Standalone/webassembly/helperspre.js", "// before the module\n"},
                       {"Standalone/webassembly/vornicmobile/readme.txt", "the player's files\n"}});
    TestFolder source;
    source.write("player.c", playerSource);
    QProcess player;
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(emcc, {"-c", source.path("player.c"), "-o", app.path("Standalone/webassembly/vornic.bc")});
    ASSERT_TRUE(player.waitForFinished(300000));
    ASSERT_EQ(player.exitCode(), 0) << player.readAll().toStdString();
    {
        WebAssemblyToolPaths stored;  // saved when it goes
        stored.emsdkPath = QFileInfo(emcc).path();
    }

    const QString name = QString::fromUtf8("it's \"ball\" $x \xc3\xbc");
    const QString title = "Tom & \"Jerry\" <b>bold</b>";
    CompiledProgram compiled;
    ASSERT_TRUE(compiled.compile("language vornic\nprintr \"hello\"\n")) << compiled.errorText();
    WebAssemblyAppDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.findChild<QLineEdit*>("filenameEdit")->text(), name);  // the program's own name
        dialog.findChild<QLineEdit*>("titleEdit")->setText(title);
        dialog.findChild<QPushButton*>("createAppBtn")->click();
        EXPECT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 600000));
        dialog.reject();
    });
    dialog.openForProgram(program.path(name + ".vrnm"), compiled.vm.get(), compiled.compiler.get());
    const QString log = shownText(dialog.findChild<QTextEdit*>("logTextEdit"));
    ASSERT_TRUE(log.endsWith("Build succeeded")) << log.toStdString();
    EXPECT_TRUE(dialogs.messages.empty());

    const QString distributed = program.path("build_" + name + "/vornicmobile_webassembly_project/distributed");
    const LoadedPage page = loadServedPage(emrun, distributed, "index.html");
    ASSERT_EQ(page.problem, "");
    // Chromium writes text with & < > as entities; any markup from the title would be an element.
    const QString titleText = "Tom &amp; \"Jerry\" &lt;b&gt;bold&lt;/b&gt;";
    EXPECT_TRUE(page.dom.contains("<title>" + titleText + "</title>")) << page.dom.toStdString();
    EXPECT_TRUE(page.dom.contains("<h1 id=\"heading\">" + titleText + "</h1>")) << page.dom.toStdString();
    EXPECT_FALSE(page.dom.contains("<b>")) << page.dom.toStdString();
    EXPECT_TRUE(page.dom.contains("<p id=\"strings\">" + titleText + " / " + name + "</p>")) << page.dom.toStdString();
    EXPECT_TRUE(page.dom.contains("<pre id=\"output\">player ran, program.vm " +
                                  QString::number(compiled.programVm().size()) + " bytes\n</pre>"))
        << page.dom.toStdString();
}

}  // namespace
