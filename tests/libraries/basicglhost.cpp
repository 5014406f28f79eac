// The GL test host: builds what the main window builds for a run, compiles a program from
// text and runs it in slices in the real output window.
#include "basicglhost.h"

#include <GLFW/glfw3.h>

#include <sstream>

#include "compiler/comppreprocessor.h"
#include "compiler/diskfileserver.h"
#include "compiler/linessourcefile.h"
#include "compiler/sourcetext.h"
#include "compiler/velbasiccompiler.h"
#include "host/filepathresolver.h"
#include "host/ifilesystem.h"
#include "host/image.h"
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
#include "platform/linuxfiles.h"
#include "platform/linuxpathroutines.h"
#include "tests/runner/capturelibrary.h"
#include "vm/vmarithmeticfault.h"

namespace {

// The machine's data and stack sizes, handed to the VelVM built in SetUp.
constexpr int32_t dataSize = 1000000, stackSize = 250000;
// Set on the compiler in each compile, after preprocessing and before compiling.
constexpr int ideDefaultSyntax = 2;

// A 16 by 16 sheet of 8-pixel glyphs: every drawable code a solid white cell.
std::shared_ptr<IImage> solidGlyphSheet() {
    // A glyph's code is its cell row times 16 plus its cell column: pixel (72, 16) lies in cell
    // row 2, column 9, code 41, so all four of its bytes are set to 255, while codes 0 to 32 keep
    // whatever the new image holds.
    constexpr int cell = 8, side = cell * 16;
    auto image = std::make_shared<Image>(IMAGE_FORMAT_RGBA, side, side);
    // Four bytes a pixel, row by row, as the index below computes.
    unsigned char* p = image->pixels();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((y / cell) * 16 + x / cell > 32)
                for (int k = 0; k < 4; ++k) p[(size_t(y) * side + x) * 4 + k] = 255;
    return image;
}

// Used as the deleter in libraries, so each library is deleted as its own type and not through the
// plug-in interface.
template <typename T>
void destroy(IDLL_Vornic_Plugin* plugin) {
    delete static_cast<T*>(plugin);
}

}  // namespace

// The library's position in libraries is its plug-in index, because SetUp adds them in that order
// and registers them in that order; libraries owns each one from here on.
template <typename T>
void BasicGlHost::add(T* library) {
    libraries.emplace_back(library, destroy<T>);
}

// Looks the path up as an exact key; an unknown path gives null, and each open gives a fresh
// stream over its own copy of the text, so two opens of one file read independently.
std::unique_ptr<std::istream> MemoryFiles::openForInput(std::string path) {
    auto file = contents.find(path);
    if (file == contents.end()) return nullptr;
    return std::make_unique<std::istringstream>(file->second);
}

void BasicGlHost::SetUp() {
    GlFixture::SetUp();
    files = std::make_shared<MemoryFiles>();
    store = std::make_shared<VrncTextureStore>(files, solidGlyphSheet());
    // The charset is flagged keepOnClear before it enters the store, and the handle the store
    // gives back is the one the text grid draws with.
    auto charset = std::make_shared<TextureFile>(VrncTextureStore::charsetName);
    charset->keepOnClear = true;
    int charsetHandle = store->addFileFrame(charset, 0);
    shader = std::make_shared<Basic2DShader>(false);
    grid = std::make_shared<OpenGLTextGrid>(shader, store, charsetHandle, 48, 64, 16, 16, false);
    sprites = std::make_shared<OpenGLSpriteEngine>(shader, store, false);
    graphics = std::make_shared<Graphics2DManager>(display.get(), sprites, grid);
    keyboard = std::make_unique<GlfwKeyboard>(*display);
    // The machine is created after this callback and reset first in TearDown, so a swap while
    // there is no machine does nothing.
    display->afterSwap.push_back([this] {
        if (vm) vm->framePresented = true;
    });

    // The language library reads the machine, so the machine comes before the libraries.
    plugins = std::make_unique<PluginManager>(false);
    vm = std::make_unique<VelVM>(plugins.get(), nullptr, dataSize, stackSize);
    // Done and dropped long-running calls are counted into pendingDone and pendingDropped.
    vm->doneNotifier = this;
    add(new StandardLibraryWindows(display.get(), {}));                       // 0
    add(new TrigLibrary);                                                     // 1
    add(new TextIOLibrary(graphics, display.get(), keyboard.get(), grid));    // 2
    add(new SpriteLibrary(graphics, sprites));                                // 3
    add(new PlatformInfoLibrary);                                             // 4
    add(new MobileMiscLibrary(GlfwWindowDisplay::setClearColour));            // 5
    add(new MobileTouchLibraryWindows(display.get()));                        // 6
    add(new MobileKeyboardLibrary);                                           // 7
    add(new GraphicsLibrary(files, graphics, display.get(), store));          // 8
    add(new SoundLibraryWindows(std::make_shared<FilePathResolver>(
        std::make_shared<LinuxPathRoutines>(), platform::currentFolder())));  // 9
    add(new FileIOLibrary(files));                                            // 10
    add(new LanguageLibrary(vm.get()));                                       // 11
    add(new GLESLibrary2(shader, store));                                     // 12
    // Registers in vector order; the first refusal ends SetUp through the assertion, with the
    // manager's error text as the message.
    for (auto& library : libraries) ASSERT_TRUE(plugins->addLibrary(library.get())) << plugins->errorText;
}

// The machine goes before the plug-in manager and the libraries it calls into, and the libraries
// before the keyboard that the text library was handed.
void BasicGlHost::TearDown() {
    // A line input still waiting stops listening to the keyboard as the machine drops it.
    vm.reset();
    plugins.reset();
    libraries.clear();
    keyboard.reset();
    // The GL objects outlive the fixture's teardown, because contextClosing uses the store, grid,
    // sprites and shader.
    GlFixture::TearDown();
    graphics.reset();
    sprites.reset();
    grid.reset();
    shader.reset();
    store.reset();
    files.reset();
}

// The shader program is built before the grid and sprite buffers, and textures the store holds
// without a GL copy are loaded again into the new context.
void BasicGlHost::contextCreated(GLFWwindow*) {
    shader->build();
    grid->createBuffers();
    sprites->createBuffers();
    store->reloadMissingTextures();
}

// The reverse of contextCreated: textures first, then the buffers, and the shader program last.
void BasicGlHost::contextClosing(GLFWwindow*) {
    store->clear();
    grid->freeBuffers();
    sprites->freeBuffers();
    shader->freeProgram();
}

// The program's lines come from memory under the name program.vrnm; includes are served only from
// disk.
bool BasicGlHost::compile(const std::string& source) {
    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.push_back(std::make_unique<DiskFileServer>());
    compPreprocessor preprocessor(std::move(servers));
    VelBasicCompiler compiler(*vm, *plugins, false);
    auto* program = new LinesSourceFile("program.vrnm", splitSourceLines(source));
    if (!preprocessor.Preprocess(program, compiler.parser.lines)) {
        errorText = preprocessor.errorText;
        return false;
    }
    // Both are set after a successful preprocess, so each compile starts from the IDE's syntax
    // with no earlier error.
    compiler.defaultSyntax = ideDefaultSyntax;
    compiler.error = false;
    if (!compiler.compile()) {
        errorText = compiler.errorText + " at line " + std::to_string(compiler.token.line + 1);
        return false;
    }
    return true;
}

// The window comes first so the libraries start with a GL context; a failing startAll ends start
// through the assertion.
void BasicGlHost::start(int width, int height) {
    openWindow(width, height);
    vm->restart();
    ASSERT_TRUE(plugins->startAll()) << plugins->errorText;
}

// A failed compile returns here through the assertion, so nothing is started.
void BasicGlHost::load(const std::string& source, int width, int height) {
    ASSERT_TRUE(compile(source)) << errorText;
    start(width, height);
}

void BasicGlHost::runOverlaid(const std::string& body, int width, int height) {
    // The shader functions' text begins with a line end, so they stand on their own lines after
    // the textmode line and before the body.
    load(std::string("language vornic\ntextmode(TEXT_OVERLAID)\n") + shaderFunctions + body, width, height);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
}

bool BasicGlHost::parked() const {
    // A pending call that asks to be polled does not park the program, so run keeps calling
    // vm->run for it.
    return vm->pendingFunction && !vm->pendingFunction->needsPolling();
}

RunState BasicGlHost::run(uint64_t maxSteps) {
    // The step limit counts from the instructions executed when this call began and is checked
    // between slices, so 10000000 steps is 10000 slices of 1000.
    const uint64_t first = vm->instructionsExecuted;
    for (;;) {
        if (parked()) return RunState::Waiting;
        if (vm->instructionsExecuted - first >= maxSteps) return RunState::StepLimit;
        try {
            vm->run(slice);
        } catch (const vmArithmeticFault&) {
            vm->ip++;   // skipped, as the IDE's guard does
            continue;
        }
        // The error is tested before the end, so a program that fails as it ends reports Error.
        if (vm->error) {
            errorText = vm->getError();
            return RunState::Error;
        }
        if (vm->programEnded()) return RunState::Ended;
    }
}

// Each run call counts its own steps, so maxSteps limits each stretch between waits and not the
// whole run; a wait that times out gives Waiting.
RunState BasicGlHost::runToEnd(int timeoutMs, uint64_t maxSteps) {
    for (;;) {
        RunState state = run(maxSteps);
        if (state != RunState::Waiting) return state;
        if (!waitForGlfw([this] { return !parked(); }, timeoutMs)) return RunState::Waiting;
    }
}

void BasicGlHost::type(const std::string& text) {
    // Unsigned, so a byte above 127 arrives as a code from 128 to 255 and not as a negative one.
    for (unsigned char c : text) sendChar(c);
}

void BasicGlHost::pressKey(int glfwKey) {
    sendKey(glfwKey, GLFW_PRESS);
    sendKey(glfwKey, GLFW_RELEASE);
}

std::string BasicGlHost::row(int y) const {
    // A row outside the grid gives an empty string.
    if (y < 0 || y >= grid->rows) return "";
    auto begin = grid->chars.begin() + ptrdiff_t(y) * grid->columns;
    std::string text(begin, begin + grid->columns);
    // For an all-space row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The version line and the shader source are joined by chr$(10), so the source starts on the
// second line of the text.
const char* const BasicGlHost::shaderFunctions = R"(
function makeshader(kind, source$)
    dim shader, text$(0)
    text$(0) = "#version 330 core" + chr$(10) + source$
    shader = glcreateshader(kind)
    glshadersource(shader, 1, text$)
    glcompileshader(shader)
    return shader
endfunction
function makeprogram(vertex, fragment)
    dim program = glcreateprogram()
    glattachshader(program, vertex)
    glattachshader(program, fragment)
    gllinkprogram(program)
    return program
endfunction
)";
