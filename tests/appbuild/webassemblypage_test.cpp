// The WebAssembly page for real: the dialog builds a program whose name and title need every
// escape, with Debian's emscripten against a stand-in player made here, and headless
// Chromium loads the page from the SDK's server and shows what the player printed. And
// hostile templates filled as the build fills them, each loaded in Chromium with titles that
// try to run: none runs, and each page shows the title and file name as typed (where a
// script is handed a javascript: URL's string, as the HTML that shows it).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTextEdit>
#include <QTimer>

#include "appbuild/webassemblyappdialog.h"
#include "appbuild/webassemblyscripts.h"
#include "appbuild/webassemblytoolpaths.h"
#include "appbuild/webpageescapes.h"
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

// The compiler reads an argument that starts with '@' as a file of arguments: the build script
// names such a page so that the real compiler makes it under its own name.
TEST(WebAssemblyPage, ThePageOfANameStartingWithAnAtIsBuiltUnderThatName) {
    const QString emcc = QString::fromStdString(installedTool("emcc"));
    if (emcc.isEmpty()) GTEST_SKIP() << "no emcc here (Debian's emscripten brings it)";
    ScopedEnvironment environment;
    environment.set("PATH", QString::fromStdString(installedToolsPath()));
    environment.set("NODE_PATH", "/usr/share/nodejs");
    environment.set("EMCC_CFLAGS", "-g2");
    TestFolder project;
    project.write("player.c", playerSource);
    project.write("helpers.js", "mergeInto(LibraryManager.library, {});\n");
    project.write("helperspre.js", "// before the module\n");
    project.write("vornicmobile/program.vm", "program");
    project.write("assets/a.txt", "asset");
    QProcess compile;
    compile.setWorkingDirectory(project.path());
    compile.setProcessChannelMode(QProcess::MergedChannels);
    compile.start(emcc, {"-c", "player.c", "-o", "vornic.bc"});
    ASSERT_TRUE(compile.waitForFinished(300000));
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAll().toStdString();
    project.write("build.sh", webAssemblyBuildScript(QFileInfo(emcc).path(), "@game").toUtf8());
    QProcess build;
    build.setWorkingDirectory(project.path());
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start("/bin/bash", {"build.sh"});
    ASSERT_TRUE(build.waitForFinished(300000));
    EXPECT_EQ(build.exitCode(), 0) << build.readAll().toStdString();
    for (const char* file : {"@game.html", "@game.js", "@game.wasm", "@game.data"})
        EXPECT_TRUE(project.exists(file)) << file;
}

// Text as Chromium writes it into the document it dumps.
QString domText(const QString& text) {
    return QString(text).replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// A CSS string as getComputedStyle gives it back.
QString cssString(const QString& text) { return '"' + QString(text).replace('\\', "\\\\").replace('"', "\\\"") + '"'; }

// Each page has the title in the tab and the heading, the file name under it, and a
// paragraph that the template's own script shows the title in as the script read it. A
// message from any frame sets an attribute on <body>, unless it brings text to show.
const char* const hostilePageStart =
    "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>[TITLE]</title>\n<script>\n"
    "function show(text) { document.getElementById('shown').textContent = text; }\n"
    "addEventListener('message', function (e) {\n"
    "  var said = String(e.data);\n"
    "  if (said.indexOf('shown:') === 0) show(said.slice(6)); else document.body.setAttribute('data-ran', said);\n"
    "});\n</script></head>\n<body><h1 id=\"heading\">[TITLE]</h1>\n<p id=\"name\">[FILENAME]</p>\n"
    "<p id=\"shown\"></p><p id=\"styled\"></p>\n";

// How the template's own script shows the title: as it was typed, as CSS gives back a
// content string, or, from a string of a javascript: URL (which may become a document), as
// the HTML that shows it.
enum class Shown { AsTyped, AsCssString, AsHtml };

struct HostileTemplate {
    const char* markup;
    Shown shown;
};

// What a template does with the title, as long-standing pages write them.
const HostileTemplate hostileTemplates[] = {
    {"<!--><script>var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<!---><script>var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<!-- old --!><script>var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<script><!--\ndocument.write('<script src=a.js></script>');\nvar title = [TITLE]; show(title);\n//--></script>",
     Shown::AsTyped},
    {"<body onload=\"show(&quot;[TITLE]&quot;)\">", Shown::AsTyped},
    {"<script>function t(s) { return /'/.test(s) } var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<script type=\"text/template\" id=\"template\"><h2>[TITLE]</h2></script><div id=\"rendered\"></div>\n"
     "<script>document.getElementById('rendered').innerHTML = document.getElementById('template').textContent;\n"
     "show(document.querySelector('#rendered h2').textContent);</script>",
     Shown::AsTyped},
    {"<iframe src=\"data:text/html,<p>[TITLE]</p><script>parent.postMessage('shown:' + "
     "document.querySelector('p').textContent, '*')</script>\"></iframe>",
     Shown::AsTyped},
    {"<style>#styled::after { content: \"[TITLE] rocks\" }</style>\n"
     "<script>show(getComputedStyle(document.getElementById('styled'), '::after').content);</script>",
     Shown::AsCssString},
    {"<svg><script>var title = &quot;[TITLE]&quot;; show(title);</script></svg>", Shown::AsTyped},
    {"<noscript><!--</noscript><script>var title = [TITLE]; show(title);</script>-->", Shown::AsTyped},
    {"<a id=\"go\" href=\"javascript:show('[TITLE]')\">go</a><script>document.getElementById('go').click();</script>",
     Shown::AsHtml},
    {"<iframe srcdoc=\"<script>parent.show([TITLE])</script>\"></iframe>", Shown::AsTyped},
    {"<script type=\"application/json\" id=\"data\">{\"title\": \"[TITLE]\"}</script>\n"
     "<script>show(JSON.parse(document.getElementById('data').textContent).title);</script>",
     Shown::AsTyped},
};

// The string of a javascript: URL as a frame's document, loaded and clicked; a script's
// data: URL; the forms the script reader once misread; and one template for each rule of
// the script and URL readers that nothing else shows.
const char* const documentShowsItsParagraph =
    "<script>parent.postMessage(\\x22shown:\\x22 + document.querySelector(\\x22p\\x22).textContent, \\x22*\\x22)"
    "</script>";
const HostileTemplate laterHostileTemplates[] = {
    {"<iframe src=\"javascript:'<p>[TITLE]</p>[SHOW]'\"></iframe>", Shown::AsTyped},
    {"<iframe name=\"clicked\"></iframe><a id=\"go\" target=\"clicked\" href=\"javascript:'<p>[TITLE]</p>[SHOW]'\">"
     "go</a><script>document.getElementById('go').click();</script>",
     Shown::AsTyped},
    {"<script src=\"data:text/javascript,show('[TITLE]')\"></script>", Shown::AsTyped},
    {"<script src=\"data:application/x-javascript,var title = [TITLE]; show(title)\"></script>", Shown::AsTyped},
    {"<iframe src=\"data:text/plain,[TITLE]\"></iframe><img src=\"data:image/png,[TITLE]\">"
     "<a id=\"plain\" href=\"data:text/plain,[TITLE]\">t</a><script>"
     "show(decodeURIComponent(document.getElementById('plain').getAttribute('href').slice(16)));</script>",
     Shown::AsTyped},
    {"<script>var i = 0, h = i++ / 2; var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<script>var s = 'a\\\r\nb'; var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<script>var x = 1 <!-- /*\nvar title = [TITLE]; show(title); // */</script>", Shown::AsTyped},
    {"<script>var x = 1\n /**/ --> /*\nvar title = [TITLE]; show(title); // */</script>", Shown::AsTyped},
    {"<script>var f = () => {}\n/'/.test(''); var title = [TITLE]; show(title);</script>", Shown::AsTyped},
    {"<a id=\"go\" href=\"java&#9;scr&#10;ipt&#13;:show('[TITLE]')\">go</a>"
     "<script>document.getElementById('go').click();</script>",
     Shown::AsHtml},
};

// Each template filled as the build fills it, with titles that try to tell the page they
// ran, from a frame too, with no quote of their own or closing a string, and loaded in
// Chromium: none ran, and the page shows the title and the file name as typed.
template <size_t count>
void expectHostileTemplatesRunNothing(const HostileTemplate (&templates)[count]) {
    const QString emrun = QString::fromStdString(installedTool("emrun"));
    if (emrun.isEmpty()) GTEST_SKIP() << "no emrun here (Debian's emscripten brings it)";
    if (chromiumPath().isEmpty()) GTEST_SKIP() << "no Chromium here (Debian's chromium brings it)";

    const QString ran = "top.postMessage(1,String.fromCharCode(42))";
    const QStringList titles = {ran, "</script><script>" + ran + "//", "--><script>" + ran + "</script>",
                                "'\"`${" + ran + "}`", "');" + ran + "//"};
    const QString fileName = "it's \"game\" [TITLE]";
    TestFolder site;
    QStringList pages;
    for (const HostileTemplate& hostile : templates) {
        const QString markup = QString(hostile.markup).replace("[SHOW]", documentShowsItsParagraph);
        for (const QString& title : titles) {
            const QString page = "page" + QString::number(pages.size()) + ".html";
            const QString filled =
                filledPage(QString(hostilePageStart) + markup + "\n</body></html>\n",
                           {{"[TITLE]", title}, {"[FILENAME]", fileName}}, {"[TITLE]", "[FILENAME]"}, "template.html");
            site.write(page, filled.toUtf8());
            pages << page;
        }
    }
    const QVector<LoadedPage> loaded = loadServedPages(emrun, site.path(""), pages);
    for (int i = 0; i < pages.size(); ++i) {
        const HostileTemplate& hostile = templates[size_t(i / titles.size())];
        const QString& title = titles[i % titles.size()];
        const QString& dom = loaded[i].dom;
        SCOPED_TRACE(std::string(hostile.markup) + "\nwith the title " + title.toStdString() + "\n" +
                     dom.toStdString());
        ASSERT_EQ(loaded[i].problem, "");
        EXPECT_FALSE(dom.contains("data-ran=\""));
        EXPECT_TRUE(dom.contains("<title>" + domText(title) + "</title>"));
        EXPECT_TRUE(dom.contains("<h1 id=\"heading\">" + domText(title) + "</h1>"));
        EXPECT_TRUE(dom.contains("<p id=\"name\">" + domText(fileName) + "</p>"));
        const QString shown = hostile.shown == Shown::AsCssString ? cssString(title + " rocks")
                              : hostile.shown == Shown::AsHtml    ? htmlEscaped(title)
                                                                  : title;
        EXPECT_TRUE(dom.contains("<p id=\"shown\">" + domText(shown) + "</p>"));
    }
}

TEST(WebAssemblyPage, HostileTemplatesShowTheTitleAndFileNameAsTypedAndRunNeither) {
    expectHostileTemplatesRunNothing(hostileTemplates);
}

TEST(WebAssemblyPage, JavaScriptUrlDocumentsScriptDataUrlsAndEveryReaderRuleRunNoTitle) {
    expectHostileTemplatesRunNothing(laterHostileTemplates);
}

}  // namespace
