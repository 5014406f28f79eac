// The main window's assembly: every long-lived part built in order, the function libraries
// registered at their plug-in indexes, the completion words, and the tear-down.
#include "ide/vornicmobileeditor.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "appbuild/androidappdialog.h"
#include "appbuild/appdialogbase.h"
#include "appbuild/webassemblyappdialog.h"
#include "appbuild/windowsappdialog.h"
#include "base/qt/applicationfolder.h"
#include "base/qt/qtstrings.h"
#include "compiler/diskfileserver.h"
#include "host/basic2dshader.h"
#include "host/filepathresolver.h"
#include "host/filestreamopener.h"
#include "host/filesystem.h"
#include "host/graphics2dmanager.h"
#include "host/imageloader.h"
#include "host/openglspriteengine.h"
#include "host/opengltextgrid.h"
#include "host/texturefile.h"
#include "host/vrnctexturestore.h"
#include "ide/aboutdialog.h"
#include "ide/editorsourcefile.h"
#include "ide/finddialog.h"
#include "ide/ideresources.h"
#include "ide/mobileoptionsdialog.h"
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
#include "platform/linuxpathroutines.h"
#include "vm/emptylibrary.h"
#include "ui_vornicmobileeditor.h"

namespace {

// Open tabs are asked before the disk, so an unsaved include is compiled as it is shown.
std::vector<std::unique_ptr<ISourceFileServer>> sourceServers(ISourceFileHost& host) {
    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.push_back(std::make_unique<EditorSourceFileServer>(host));
    servers.push_back(std::make_unique<DiskFileServer>());
    return servers;
}

std::shared_ptr<IImage> loadCharset() {
    QString path = applicationFolder() + VrncTextureStore::charsetName;
    debugOutput("Loading charset texture: " + path);
    // encodeName turns the path into the file system's local 8-bit encoding, so a folder name with
    // non-ASCII characters still opens through std::ifstream.
    std::ifstream stream(QFile::encodeName(path).constData(), std::ios::binary);
    std::shared_ptr<IImage> image;
    // A file that did not open leaves image null, as does a decoder that answers null, so both end
    // in the same error below.
    if (stream) image = loadPngImage(stream, false);
    // The exception leaves the constructor, and every member built so far is destroyed again.
    if (!image) throw std::runtime_error("Failed to load charset.png");
    return image;
}

}  // namespace

// ---- construction ----

VornicMobileEditor::VornicMobileEditor(QWidget* parent)
    : QMainWindow(parent),
      pluginManager(true),
      preprocessor(sourceServers(*this)),
      debugger(preprocessor.lineMapping()),
      vm(&pluginManager, &debugger, maxDataSize, stackSize),
      basicCompiler(vm, pluginManager, false),
      idleTimer(this),
      pollTimer(this) {
    settings.load();

    display = std::make_unique<GlfwWindowDisplay>();
    keyboard = std::make_unique<GlfwKeyboard>(*display);
    eventPump = std::make_unique<GlfwEventPump>(*display);

    idleTimer.setObjectName("idleTimer");
    // With interval 0 the timer fires whenever the event loop has no other events, once started;
    // nothing here starts it.
    idleTimer.setInterval(0);
    pollTimer.setObjectName("pollTimer");

    initIdeResources();
    optionsDialog = new MobileOptionsDialog(this);
    aboutDialog = new AboutDialog(this);
    findDialog = new FindDialog(this);
    androidAppDialog = std::make_unique<AndroidAppDialog>();
    webAssemblyAppDialog = std::make_unique<WebAssemblyAppDialog>();
    windowsAppDialog = std::make_unique<WindowsAppDialog>();
    ui = std::make_unique<Ui_VornicMobileEditor>();
    // setupUi creates the splitters, toolbar and lists, so every call on ui's widgets must come
    // after it.
    ui->setupUi(this);
    ui->sourceCodeSplitter->setSizes({500, 75});
    ui->debugSplitter->setSizes({500, 100});
    ui->debugToolbar->hide();
    ui->debugSplitter->hide();
    ui->watchList->addItem(QString());
    ui->watchList->addAction(ui->actionCreate_Edit_watch);
    ui->watchList->addAction(ui->actionDelete_watch);
    ui->stackList->addAction(ui->actionShow_Gosub_Function_call);

    runIcon = QIcon(":/icons/Images/Go.png");
    stopIcon = QIcon(":/icons/Images/Stop.png");
    pauseIcon = QIcon(":/icons/Images/Pause.png");
    continueIcon = QIcon(":/icons/Images/Play.png");

    // No installer makes the program folder here: the first start does.
    QString programFolder = defaultProgramFolder();
    // mkpath also answers true for a folder that exists already, so each start may call it.
    QDir().mkpath(programFolder);
    QDir::setCurrent(programFolder);

    // The resolver gets the same folder that was made current just above.
    pathResolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(),
                                                      toStdStringPath(programFolder));
    fileSystem = std::make_shared<FileSystem>(pathResolver, std::make_shared<FileStreamOpener>(),
                                              std::make_shared<LinuxPathCreationRoutines>());

    // Loaded before the texture store, which takes the image when built; a missing file stops
    // start-up before any GL object exists.
    std::shared_ptr<IImage> charsetImage = loadCharset();
    textureStore = std::make_shared<VrncTextureStore>(fileSystem, charsetImage);
    auto charset = std::make_shared<TextureFile>(VrncTextureStore::charsetName);
    charset->keepOnClear = true;
    // The frame handle the text grid below draws its glyph sheet from; keepOnClear marks the
    // charset as one that stays when the store is cleared.
    int charsetHandle = textureStore->addFileFrame(charset, 0);

    // One shader serves the text grid, the sprite engine and, through registration below,
    // GLESLibrary2.
    shader = std::make_shared<Basic2DShader>(false);
    textGrid = std::make_shared<OpenGLTextGrid>(shader, textureStore, charsetHandle, textRows,
                                                textColumns, glyphSheetRows, glyphSheetColumns,
                                                false);
    spriteEngine = std::make_shared<OpenGLSpriteEngine>(shader, textureStore, false);
    // The 2D manager joins the display, sprite engine and text grid; the text, sprite and graphics
    // libraries all receive this one object.
    graphics2D = std::make_shared<Graphics2DManager>(display.get(), spriteEngine, textGrid);

    // The hooks capture this; the destructor destroys the window first, so the closing hook still
    // finds every member alive.
    display->windowCreated.push_back([this](GLFWwindow*) { outputWindowCreated(); });
    display->windowClosing.push_back([this](GLFWwindow*) { outputWindowClosing(); });
    // framePresented, set after each buffer swap, is what makes runCycle end a tick once the
    // program shows a frame.
    display->afterSwap.push_back([this] { vm.framePresented = true; });
    display->focusChanged.push_back(
        [this](GLFWwindow*, int focused) { outputWindowFocusChanged(focused != 0); });
    display->refreshNeeded.push_back([this](GLFWwindow*) { outputWindowRefreshNeeded(); });

    // Registered after every object the libraries are built from exists; a failing registration
    // throws out of the constructor through addLibrary.
    registerFunctionLibraries();

    // Built after registration, because the words come from the registered libraries' names and
    // constants.
    completerWords = buildCompleterWords();
    wordCompleter = new QCompleter(completerWords, this);
    // The completer is told its model is sorted ignoring case, which buildCompleterWords' sort
    // provides.
    wordCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    wordCompleter->setCaseSensitivity(Qt::CaseInsensitive);

    connect(&idleTimer, &QTimer::timeout, this, &VornicMobileEditor::IdleTimerTimeout);
    connect(&pollTimer, &QTimer::timeout, this, &VornicMobileEditor::PollTimerTimeout);
    // Only the poll timer starts here, firing every pollIntervalMs (200 ms).
    pollTimer.start(pollIntervalMs);

    newProgram();
}

// ---- function libraries ----

void VornicMobileEditor::registerFunctionLibraries() {
    // The position is the plug-in index compiled into every library call: never reorder.
    // Programs started from the IDE see no program arguments, whatever the command line held.
    addLibrary<StandardLibraryWindows>(display.get(), std::vector<std::string>());  // 0
    addLibrary<TrigLibrary>();                                                      // 1
    addLibrary<TextIOLibrary>(graphics2D, display.get(), keyboard.get(), textGrid);  // 2
    addLibrary<SpriteLibrary>(graphics2D, spriteEngine);    // 3
    addLibrary<PlatformInfoLibrary>();                      // 4
    addLibrary<MobileMiscLibrary>(GlfwWindowDisplay::setClearColour);  // 5
    addLibrary<MobileTouchLibraryWindows>(display.get());   // 6
    addLibrary<MobileKeyboardLibrary>();                    // 7
    addLibrary<GraphicsLibrary>(fileSystem, graphics2D, display.get(), textureStore);  // 8
    addLibrary<SoundLibraryWindows>(pathResolver);          // 9
    addLibrary<FileIOLibrary>(fileSystem);                  // 10
    addLibrary<LanguageLibrary>(&vm);                       // 11
    addLibrary<GLESLibrary2>(shader, textureStore);                                 // 12

    // Structure types and function specs are resolved only once all thirteen libraries are in, so
    // the type library holds every library's types.
    pluginManager.registerStructureTypes(vm.typeLibrary);
    pluginManager.resolveFunctionSpecs();
    // Set last; the destructor clears it again before the machine drops its program.
    vm.doneNotifier = this;
}

QStringList VornicMobileEditor::buildCompleterWords() const {
    QStringList words;
    // Function names, standard and library, enter in lower case and constants in upper case, so a
    // constant named pi is offered as PI.
    for (const auto& function : basicCompiler.standardFunctionIndex)
        words << fromStdStringLatin1(function.first).toLower();
    for (const auto& library : pluginManager.libraries) {
        for (const auto& function : library->functionNames)
            words << fromStdStringLatin1(function.first).toLower();
        for (const auto& constant : library->constants)
            words << fromStdStringLatin1(constant.first).toUpper();
    }
    // stable_sort keeps words that are equal ignoring case in their insertion order, so "abs"
    // added before "ABS" stays before it.
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Overloads share a name; a function and a constant that differ only in case both stay.
    words.removeDuplicates();
    // removeDuplicates drops later exact copies: two overloads of cls give one cls, while cls and
    // CLS both stay.
    return words;
}

// ---- tear-down ----

VornicMobileEditor::~VornicMobileEditor() {
    // While the context exists, so the closing hook can release every GL object.
    display->destroyWindow();
    // A call still pending (line input) holds on to the keyboard: drop it while both exist.
    vm.doneNotifier = nullptr;
    vm.newProgram();
    // The manager holds the raw pointers addLibrary gave it, so it unloads them before
    // libraryObjects releases the objects.
    pluginManager.unloadAll();
    libraryObjects.clear();
    // The generated UI goes now, before the display, keyboard and the other members, not near the
    // end where its place as the second member would put it.
    ui.reset();
    // The other members go in reverse order; the settings record saves itself on the way.
}
