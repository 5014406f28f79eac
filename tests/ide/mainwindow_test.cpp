// The main window built as the entry builds it, under an X server: the start-up state, the
// library registry, the completion words, the output window's hooks and the tear-down.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QListWidget>
#include <QSettings>
#include <QSplitter>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolBar>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>

#include "base/pathhelpers.h"
#include "base/qt/messagebox.h"
#include "host/basic2dshader.h"
#include "host/filepathresolver.h"
#include "host/opengltextgrid.h"
#include "host/vrnctexturestore.h"
#include "ide/editorsourcefile.h"
#include "ide/mobilesourcefileform.h"
#include "vm/emptylibrary.h"
#include "ide/vornicmobileeditor.h"
#include "ide/vornictextedit.h"
#include "libraries/fileiolibrary/fileiolibrary.h"
#include "libraries/gleslibrary/gleslibrary2.h"
#include "libraries/graphicslibrary/graphicslibrary.h"
#include "libraries/languagelibrary/languagelibrary.h"
#include "libraries/mobilekeyboardlibrary/mobilekeyboardlibrary.h"
#include "libraries/mobilemisclibrary/mobilemisclibrary.h"
#include "libraries/mobiletouchlibrary/mobiletouchlibrarywindows.h"
#include "libraries/platforminfolibrary/platforminfolibrary.h"
#include "libraries/soundlibrary/soundlibrarywindows.h"
#include "libraries/spritelibrary/spritelibrary.h"
#include "libraries/standardlibrary/standardlibrarywindows.h"
#include "libraries/textiolibrary/textiolibrary.h"
#include "libraries/triglibrary/triglibrary.h"
#include "tests/libraries/functionreference.h"
#include "vm/vmopcodes.h"

// Exposes the editor's members to the tests so they can check the editor and drive it directly.
// Each getter that dereferences a pointer member assumes that member is set, which holds once the
// editor's constructor has run.
class VornicMobileEditorTestAccess {
public:
    explicit VornicMobileEditorTestAccess(VornicMobileEditor& editor) : e(editor) {}

    PluginManager& plugins() { return e.pluginManager; }
    VelVM& vm() { return e.vm; }
    Debugger& debugger() { return e.debugger; }
    VelBasicCompiler& compiler() { return e.basicCompiler; }
    compPreprocessor& preprocessor() { return e.preprocessor; }
    GlfwWindowDisplay& display() { return *e.display; }
    GlfwEventPump& eventPump() { return *e.eventPump; }
    FilePathResolver& resolver() { return *e.pathResolver; }
    AppSettings& settings() { return e.settings; }
    VrncTextureStore& textures() { return *e.textureStore; }
    Basic2DShader& shader() { return *e.shader; }
    OpenGLTextGrid& textGrid() { return *e.textGrid; }
    unsigned int vertexArray() const { return e.vertexArray; }
    std::vector<MobileSourceFileForm*>& forms() { return e.forms; }
    void addSourceTab(const QString& name, const QString& text) { e.addSourceTab(name, text); }
    void newProgram() { e.newProgram(); }
    QStringList buildCompleterWords() const { return e.buildCompleterWords(); }
    template <typename Library>
    void addLibrary() { e.addLibrary<Library>(); }
    void setShader(std::shared_ptr<Basic2DShader> shader) { e.shader = std::move(shader); }

private:
    // The wrapper holds a reference and no ownership, so it must be destroyed before the editor it
    // wraps; TearDown and the closing tests reset it first for that reason.
    VornicMobileEditor& e;
};

namespace {

// Collects Qt log messages, but only while the editor is being constructed, because SetUp installs
// the handler just around that one call.
QStringList capturedWarnings;

// Drops the message type and context and keeps only the text, since the tests only search the
// wording.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    capturedWarnings << text;
}

class MainWindowTest : public testing::Test {
protected:
    // The window under test, rebuilt for every test so no state passes from one test to the next.
    std::unique_ptr<VornicMobileEditor> editor;
    std::unique_ptr<VornicMobileEditorTestAccess> access;
    // Texts of message boxes the code raised, captured through the hook so that no modal box
    // blocks a test.
    std::vector<std::string> boxes;

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-xvfb.sh";
        // Routes message boxes into boxes so that tests can assert on them. A box raised during
        // construction is caught too, because the hook is installed before the editor is built.
        setMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
        capturedWarnings.clear();
        // The previous handler is kept and restored right after construction, so warnings from
        // later steps go back to the normal output.
        QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        editor = std::make_unique<VornicMobileEditor>();
        qInstallMessageHandler(previous);
        access = std::make_unique<VornicMobileEditorTestAccess>(*editor);
        // Tests beside this one on the X server keep their focus (GLFW is set up by now).
        glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    }

    // Reverses SetUp: the access wrapper goes first because it refers to the editor. The hook is
    // cleared last, so boxes raised while the editor is torn down still land in this fixture's
    // vector.
    void TearDown() override {
        access.reset();
        editor.reset();
        setMessageBoxHook(nullptr);
    }

    // The program compiled the way the tabs give it to the preprocessor.
    bool compileMainTab(const QString& text) {
        // Replaces the first tab's text. The source is then read back through fileText(0), the
        // same route the tabs use to hand text to the preprocessor.
        access->forms()[0]->editor()->setPlainText(text);
        VelBasicCompiler& compiler = access->compiler();
        // The main file's name is the current directory made relative, and the current directory
        // is the program folder.
        auto* main = new EditorSourceFile(relativeToCurrentDirectory(""), editor->fileText(0));
        // A preprocessor failure is recorded as a test failure with its message and stops the
        // compile, so the compiler never sees partial lines.
        if (!access->preprocessor().Preprocess(main, compiler.parser.lines)) {
            ADD_FAILURE() << access->preprocessor().getError();
            return false;
        }
        // The compiler takes the editor's syntax choice. The error flag is cleared so the result
        // reflects only this compile.
        compiler.defaultSyntax = editor->defaultSyntax();
        compiler.error = false;
        if (!compiler.compile()) {
            ADD_FAILURE() << compiler.getError();
            return false;
        }
        return true;
    }

    template <typename T>
    T* child(const char* name) {
        // A missing child is recorded as a failure, not an abort, and null is returned. Callers
        // that dereference the result at once rely on the failure showing in the output.
        T* found = editor->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// Which library object sits at a plug-in index.
std::string libraryAt(PluginManager& plugins, size_t index) {
    // Identifies a plug-in by trying each known class in turn. A library derived from EmptyLibrary
    // reports its own name field; anything unmatched gives "?", so a wrong slot shows up in the
    // failure message.
    IDLL_Vornic_Plugin* plugin = plugins.libraries.at(index)->plugin;
    if (auto* pending = dynamic_cast<EmptyLibrary*>(plugin)) return pending->name;
    if (dynamic_cast<StandardLibraryWindows*>(plugin)) return "StandardLibraryWindows";
    if (dynamic_cast<TrigLibrary*>(plugin)) return "TrigLibrary";
    if (dynamic_cast<TextIOLibrary*>(plugin)) return "TextIOLibrary";
    if (dynamic_cast<SpriteLibrary*>(plugin)) return "SpriteLibrary";
    if (dynamic_cast<PlatformInfoLibrary*>(plugin)) return "PlatformInfoLibrary";
    if (dynamic_cast<MobileMiscLibrary*>(plugin)) return "MobileMiscLibrary";
    if (dynamic_cast<MobileTouchLibraryWindows*>(plugin)) return "MobileTouchLibraryWindows";
    if (dynamic_cast<MobileKeyboardLibrary*>(plugin)) return "MobileKeyboardLibrary";
    if (dynamic_cast<GraphicsLibrary*>(plugin)) return "GraphicsLibrary";
    if (dynamic_cast<FileIOLibrary*>(plugin)) return "FileIOLibrary";
    if (dynamic_cast<LanguageLibrary*>(plugin)) return "LanguageLibrary";
    if (dynamic_cast<SoundLibraryWindows*>(plugin)) return "SoundLibraryWindows";
    if (dynamic_cast<GLESLibrary2*>(plugin)) return "GLESLibrary2";
    return "?";
}

// Registers an overloaded function and names that differ only in case.
class WordsLibrary final : public EmptyLibrary {
public:
    // Registers the constant X and the function x, which differ only in case, and the constant
    // Alpha. Beep is registered twice, the second time followed by an int parameter, giving two
    // overloads under one name.
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool) override {
        registry.registerIntConstant("X", 1);
        registry.registerIntConstant("Alpha", 2);
        registry.registerVoidFunction("Beep", noop);
        registry.registerVoidFunction("Beep", noop);
        registry.addParam(VTP_INT);
        registry.registerVoidFunction("x", noop);
        return true;
    }

private:
    // A do-nothing body, because only the names reach the completion list.
    static void noop(IDLL_Vornic_Runtime&) {}
};

// A library whose load fails with its own text.
class RefusingLibrary final : public EmptyLibrary {
public:
    // Every load fails, which makes the editor ask for the error text.
    bool load(IDLL_Vornic_FunctionRegistry&, bool) override { return false; }
    // Writes the message into the caller's buffer and returns its length (15). The editor's
    // exception text is expected to be this message after the "Error initialising plugin
    // libraries: " prefix.
    int getError(char* buffer) override {
        std::strcpy(buffer, "no sound device");
        return int(std::strlen(buffer));
    }
};

class BrokenShader final : public Basic2DShader {
public:
    BrokenShader() : Basic2DShader(false) {}

protected:
    // Only the vertex source is replaced, with text that cannot compile, so building the program
    // fails when the window hook runs.
    const char* vertexShaderSource() const override { return "this is not GLSL"; }
};

}  // namespace

TEST_F(MainWindowTest, StartsWithOneUnnamedTabAndTheDebugViewsHidden) {
    // A "No matching signal" warning during construction would mean an automatic slot connection
    // found nothing to connect to.
    for (const QString& warning : capturedWarnings)
        EXPECT_FALSE(warning.contains("No matching signal")) << warning.toStdString();
    EXPECT_TRUE(boxes.empty());

    auto* tabs = child<QTabWidget>("sourceTabs");
    ASSERT_NE(tabs, nullptr);
    // The designer form brought its own page. After start-up only the editor's single "unnamed"
    // tab remains.
    ASSERT_EQ(tabs->count(), 1);  // the form's own page is gone
    EXPECT_EQ(tabs->tabText(0), "unnamed");
    ASSERT_EQ(access->forms().size(), 1u);
    EXPECT_EQ(tabs->widget(0), access->forms()[0]);
    EXPECT_TRUE(access->forms()[0]->isMainProgram);

    auto* watches = child<QListWidget>("watchList");
    ASSERT_EQ(watches->count(), 1);
    // The watch list starts with one empty entry rather than none.
    EXPECT_EQ(watches->item(0)->text(), "");
    EXPECT_TRUE(child<QToolBar>("debugToolbar")->isHidden());
    EXPECT_TRUE(child<QSplitter>("debugSplitter")->isHidden());
    EXPECT_EQ(watches->actions(),
              (QList<QAction*>{child<QAction>("actionCreate_Edit_watch"),
                               child<QAction>("actionDelete_watch")}));
    EXPECT_EQ(child<QListWidget>("stackList")->actions(),
              QList<QAction*>{child<QAction>("actionShow_Gosub_Function_call")});

    // The stopped state's actions.
    auto* run = child<QAction>("actionRun");
    EXPECT_EQ(run->text(), "Run");
    EXPECT_EQ(run->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_FALSE(child<QAction>("actionPause")->isEnabled());
    EXPECT_FALSE(child<QAction>("actionStep_Into")->isEnabled());
    EXPECT_FALSE(child<QAction>("actionRecreate_OpenGL_window")->isEnabled());
    EXPECT_TRUE(child<QAction>("actionNew_Program")->isEnabled());
    // Nothing is modified yet, so Save All starts disabled; typing into a tab enables it, as
    // TabsServeThePreprocessorByFileKey shows.
    EXPECT_FALSE(child<QAction>("actionSave_All")->isEnabled());

    auto* idle = child<QTimer>("idleTimer");
    auto* poll = child<QTimer>("pollTimer");
    EXPECT_FALSE(idle->isActive());
    // The idle timer has a 0 ms interval but is stopped at rest, while the poll timer already runs
    // every 200 ms.
    EXPECT_EQ(idle->interval(), 0);
    EXPECT_TRUE(poll->isActive());
    EXPECT_EQ(poll->interval(), 200);
}

TEST_F(MainWindowTest, TheProgramFolderIsCreatedAndIsTheCurrentFolderAndSandboxRoot) {
    QString folder = defaultProgramFolder();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(QDir::current(), QDir(folder));
    // The file resolver's sandbox root is the same folder as the current directory, compared as a
    // std::string.
    EXPECT_EQ(access->resolver().root, folder.toStdString());
}

TEST_F(MainWindowTest, LibrariesSitAtTheirPluginIndexes) {
    const char* const expected[] = {
        "StandardLibraryWindows", "TrigLibrary",       "TextIOLibrary",
        "SpriteLibrary",          "PlatformInfoLibrary", "MobileMiscLibrary",
        "MobileTouchLibraryWindows", "MobileKeyboardLibrary", "GraphicsLibrary",
        "SoundLibraryWindows",    "FileIOLibrary",     "LanguageLibrary",
        "GLESLibrary2"};
    PluginManager& plugins = access->plugins();
    // Thirteen libraries are expected. Their positions are the indexes that compiled calls carry,
    // so any change to the order changes compiled code.
    ASSERT_EQ(plugins.libraries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(libraryAt(plugins, i), expected[i]) << "index " << i;
    // The editor itself is notified when long-running VM functions finish, and the VM reports to
    // the editor's debugger.
    EXPECT_EQ(access->vm().doneNotifier, static_cast<IVMLongRunningFnDoneNotified*>(editor.get()));
    EXPECT_EQ(access->vm().debugger, static_cast<IVMDebugger*>(&access->debugger()));
}

// docs/functions.md is written from its own list of the libraries: it holds exactly the IDE's,
// at the same indexes, so no library the IDE registers goes undocumented.
TEST_F(MainWindowTest, TheFunctionReferenceDocumentsExactlyTheLibrariesTheIdeRegisters) {
    const std::vector<RegisteredNames> documented = documentedLibraryNames();
    PluginManager& plugins = access->plugins();
    ASSERT_EQ(documented.size(), plugins.libraries.size())
        << "tests/libraries/functionreference.cpp lists other libraries than the IDE registers";
    // Only the documented names are lower-cased. The registry's keys are compared as they are, so
    // the test passes only if the registry stores them in lower case.
    auto lowered = [](const std::vector<std::string>& names) {
        std::set<std::string> set;
        for (std::string name : names) {
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            set.insert(name);
        }
        return set;
    };
    for (size_t i = 0; i < documented.size(); ++i) {
        // Each failure is labelled with the index and the library's class.
        SCOPED_TRACE("library " + std::to_string(i) + ", " + libraryAt(plugins, i));
        std::set<std::string> constants, functions;
        for (const auto& constant : plugins.libraries[i]->constants) constants.insert(constant.first);
        for (const auto& function : plugins.libraries[i]->functionNames) functions.insert(function.first);
        EXPECT_EQ(lowered(documented[i].constants), constants);
        EXPECT_EQ(lowered(documented[i].functions), functions);
    }
}

TEST_F(MainWindowTest, CompiledLibraryCallsCarryTheLibrarysIndex) {
    // The mixed "\n" and "\r\n" endings check that both count as line breaks.
    ASSERT_TRUE(compileMainTab("dim x\nx = abs(-3)\r\nglClear(GL_COLOR_BUFFER_BIT)\n"));

    std::vector<std::pair<int, int>> calls;  // (library index, source line)
    for (const vmInstruction& instruction : access->vm().code)
        if (instruction.opcode == OP_CALL_DLL)
            calls.emplace_back(instruction.operand >> 24, instruction.sourceLine);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {12, 2}}));
}

TEST_F(MainWindowTest, CompletionWordsAreUniqueAndKeepNamesThatDifferInCase) {
    auto* model = qobject_cast<QStringListModel*>(editor->completer()->model());
    ASSERT_NE(model, nullptr);
    QStringList words = model->stringList();
    EXPECT_TRUE(words.contains("abs"));
    EXPECT_TRUE(words.contains("glclear"));
    EXPECT_TRUE(words.contains("GL_COLOR_BUFFER_BIT"));
    // removeDuplicates returns how many entries it dropped, so 0 means every word was already
    // unique.
    EXPECT_EQ(words.removeDuplicates(), 0);
    EXPECT_EQ(editor->completer()->modelSorting(), QCompleter::CaseInsensitivelySortedModel);

    // Only the extra library's names, once the others are gone.
    WordsLibrary extra;
    PluginManager& plugins = access->plugins();
    // The built-in libraries are removed so that only WordsLibrary's names feed the list.
    plugins.unloadAll();
    ASSERT_TRUE(plugins.addLibrary(&extra));
    // Constants come out upper case and functions lower case. Beep's two overloads collapse to one
    // word, and x and X both stay because they differ in case. The order follows the
    // case-insensitive sorting checked above.
    EXPECT_EQ(access->buildCompleterWords(), (QStringList{"ALPHA", "beep", "x", "X"}));
    plugins.unloadAll();  // before the library goes
}

TEST_F(MainWindowTest, TabsServeThePreprocessorByFileKey) {
    QString folder = defaultProgramFolder();
    // A file under the program folder gets a tab titled with its path relative to that folder, in
    // lower case. That title is also the key the preprocessor uses to look it up.
    access->addSourceTab(folder + "Lib/Util.INC", "a\r\nb");
    auto* tabs = child<QTabWidget>("sourceTabs");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "lib/util.inc");
    EXPECT_FALSE(access->forms()[1]->isMainProgram);

    // The preprocessor gets the tab's live text through openFile, split at "\r\n" into lines.
    ISourceFile* file = access->preprocessor().openFile("lib/util.inc");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->filename(), "lib/util.inc");
    EXPECT_EQ(file->getNextLine(), "a");
    EXPECT_EQ(file->getNextLine(), "b");
    EXPECT_TRUE(file->eof());
    // The file is handed back through release() rather than deleted here.
    file->release();

    // Typing marks the tab; a new program leaves one clean unnamed tab.
    access->forms()[1]->editor()->insertPlainText("x");
    EXPECT_EQ(tabs->tabText(1), "lib/util.inc*");
    EXPECT_TRUE(child<QAction>("actionSave_All")->isEnabled());
    access->debugger().addBreakpoint("lib/util.inc", 1);
    // Starting a new program drops the extra tab and also clears breakpoints set in any file.
    access->newProgram();
    EXPECT_TRUE(access->debugger().breakpoints().empty());
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "unnamed");
    EXPECT_EQ(access->forms().size(), 1u);
}

TEST_F(MainWindowTest, TheTabEditorIsSetUpForTheProgram) {
    MobileSourceFileForm* form = access->forms()[0];
    auto* edit = form->findChild<VornicTextEdit*>("sourceTextEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit, form->editor());
    EXPECT_EQ(edit->host, static_cast<ITextEditHost*>(form));
    EXPECT_EQ(edit->completer(), editor->completer());
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(edit->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList menu;
    for (QAction* action : edit->actions()) menu << action->objectName();
    // The context menu shows the editor's actions in this order, because the policy makes the
    // widget's action list its menu.
    EXPECT_EQ(menu, (QStringList{"actionCut", "actionCopy", "actionPaste", "actionFind",
                                 "actionFind_next", "actionReplace", "actionToggle_Breakpoint",
                                 "actionAdd_watch_at_cursor", "actionRun"}));
    EXPECT_FALSE(form->isModified());
    EXPECT_FALSE(edit->isReadOnly());
}

TEST_F(MainWindowTest, OutputWindowHooksBuildAndReleaseTheGlObjects) {
    GlfwWindowDisplay& display = access->display();
    // Creating the window runs the editor's hooks, which make the vertex array, the shader program
    // and the text grid's buffer. Each is checked against 0, the id that means none.
    display.createWindow(320, 240);
    ASSERT_NE(display.window, nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();  // the shader compiled
    EXPECT_NE(access->vertexArray(), 0u);
    EXPECT_NE(access->shader().program, 0u);
    EXPECT_NE(access->textGrid().positionBuffer, 0u);
    EXPECT_TRUE(access->eventPump().isActive());

    access->vm().framePresented = false;
    // Presenting a frame through the display sets the VM's framePresented flag.
    display.swapBuffers();
    EXPECT_TRUE(access->vm().framePresented);

    // Destroying the window runs the release hooks, which put every GL id back to 0.
    display.destroyWindow();
    EXPECT_EQ(access->vertexArray(), 0u);
    EXPECT_EQ(access->shader().program, 0u);
    EXPECT_EQ(access->textGrid().positionBuffer, 0u);
    // The character set stays for the next window.
    EXPECT_EQ(access->textures().slots.at(1).file->filename, "charset.png");
}

// The settings the session changed are in the store once the window is gone; the others
// were never written.
TEST_F(MainWindowTest, ClosingWithAnOpenWindowReleasesItAndSavesTheSettings) {
    // The store is emptied first, so any key found afterwards was written while this editor
    // existed.
    QSettings(settingsOrganisation, settingsApplication).clear();
    access->display().createWindow(200, 150);
    access->settings().window.screenMode = 5;
    access->settings().createProgramVmOnSave = true;
    // Destroying the editor with its window still open has to release the window and its context
    // and then save the settings it changed.
    access.reset();
    editor.reset();
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
    QSettings store(settingsOrganisation, settingsApplication);
    EXPECT_EQ(store.value("window.screenMode").toInt(), 5);
    EXPECT_TRUE(store.value("createProgramVmOnSave").toBool());
    // isSandboxMode was not changed, so it was never written.
    EXPECT_FALSE(store.contains("isSandboxMode"));
}

// Line input waits as a keyboard listener; the window must drop it while the keyboard is
// still there (run this one under valgrind or ASan to see the difference).
TEST_F(MainWindowTest, ClosingWhileAProgramWaitsForInputDropsTheWait) {
    ASSERT_TRUE(compileMainTab("dim a$\na$ = input$()\n"));
    access->display().createWindow(320, 240);
    VelVM& vm = access->vm();
    // Up to ten slices of 1000 steps each are run, stopping once input$ leaves a pending function
    // waiting for a line.
    vm.restart();
    ASSERT_TRUE(access->plugins().startAll()) << access->plugins().errorText;
    for (int slice = 0; slice < 10 && !vm.pendingFunction; ++slice) vm.run(1000);
    ASSERT_NE(vm.pendingFunction, nullptr) << vm.getError();
    // Teardown starts while the wait is still registered with the keyboard.
    access.reset();
    editor.reset();
}

TEST_F(MainWindowTest, ALibraryThatFailsToLoadStopsTheStartWithItsText) {
    size_t before = access->plugins().libraries.size();
    try {
        // The failing load surfaces as a std::runtime_error built from the library's getError
        // text.
        access->addLibrary<RefusingLibrary>();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error initialising plugin libraries: no sound device");
    }
    // The library that failed is not left in the registry.
    EXPECT_EQ(access->plugins().libraries.size(), before);
}

TEST_F(MainWindowTest, AShaderThatDoesNotCompileIsReportedAndTheWindowStays) {
    // The broken shader must be in place before the window exists, because the window hook
    // compiles whatever shader is set.
    access->setShader(std::make_shared<BrokenShader>());
    access->display().createWindow(320, 240);
    ASSERT_EQ(boxes.size(), 1u);
    // Exactly one box starts with the prefix and carries a compiler log after it. The window and
    // vertex array stay, so the failure is reported without taking the window down.
    EXPECT_EQ(boxes[0].rfind("Error compiling shader: ", 0), 0u) << boxes[0];
    EXPECT_GT(boxes[0].size(), std::string("Error compiling shader: ").size());
    EXPECT_NE(access->display().window, nullptr);
    EXPECT_NE(access->vertexArray(), 0u);
}
