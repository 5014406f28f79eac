// The function reference: each built-in library is loaded into a registry that records what
// it registers, in order and as written, and the page is written from that record and from the
// library's meanings file. No window, machine or sound module is needed: load registers first.
#include "tests/libraries/functionreference.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "host/graphics2dmanager.h"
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
#include "tests/libraries/fakedevices.h"
#include "vm/idll_vornic_functionregistry.h"

const char* const regenerateCommand = "build/release/vornic-function-reference . > docs/functions.md";

namespace {

// ---- what a library registers ----

struct Param {
    int type;
    int dims = 0;
    bool byRef = false;
};

struct Function {
    std::string name;
    int result = -1;   // a DLL_BASIC_* code; -1 for a procedure
    int resultDims = 0;
    std::vector<Param> params;
    bool noBrackets = false;
};

struct Constant {
    std::string name;
    int type;
    int intValue = 0;
    float realValue = 0;
    std::string text;
};

// Keeps every registration in order; the calls a built-in library never makes are ignored.
class RecordingRegistry final : public IDLL_Vornic_FunctionRegistry {
public:
    std::vector<Constant> constants;
    std::vector<Function> functions;

    void registerStringConstant(const char* name, const char* text) override {
        constants.push_back({name, DLL_BASIC_STRING, 0, 0, text});
    }
    void registerIntConstant(const char* name, int value) override {
        constants.push_back({name, DLL_BASIC_INT, value, 0, ""});
    }
    void registerRealConstant(const char* name, float value) override {
        constants.push_back({name, DLL_BASIC_REAL, 0, value, ""});
    }
    void registerVoidFunction(const char* name, DLLFunction) override { begin(name); }
    void registerFunction(const char* name, DLLFunction, int returnType) override { begin(name, returnType); }
    void registerArrayFunction(const char* name, DLLFunction, int elementType, int dimensionCount) override {
        begin(name, elementType, dimensionCount);
    }
    void registerStructureFunction(const char* name, DLLFunction, int) override { begin(name); }
    void setReturnArrayDims(int dimensionCount) override { functions.back().resultDims = dimensionCount; }
    void setReturnPointerLevel(int) override {}
    void setNoBrackets() override { functions.back().noBrackets = true; }
    void setTimeshare() override {}
    void addParam(int type) override { functions.back().params.push_back({type}); }
    void addArrayParam(int type, int dimensionCount) override {
        functions.back().params.push_back({type, dimensionCount});
    }
    void addStructureParam(int) override {}
    void makeParamArray(int dimensionCount) override { functions.back().params.back().dims = dimensionCount; }
    void setParamPointerLevel(int) override {}
    void makeParamByRef() override { functions.back().params.back().byRef = true; }
    int registerStructure(const char*, int, int) override { return -1; }
    void addStructurePadding(int) override {}
    void addStructureField(const char*, int) override {}
    void addStructureStringField(const char*, int) override {}
    void setFieldArrayDims(int, ...) override {}
    void setFieldPointerLevel(int) override {}
    int findStructure(const char*, int, int) override { return -1; }
    void registerInterface(void*, const char*, int, int) override {}
    void* findInterface(const char*, int, int) override { return nullptr; }
    IDLL_Vornic_ObjectStore* createObjectStore(IDLL_Vornic_ObjectStoreCallback*) override { return nullptr; }
    void setConditionalTimeshare() override {}

private:
    void begin(const char* name, int result = -1, int resultDims = 0) {
        Function f;
        f.name = name;
        f.result = result;
        f.resultDims = resultDims;
        functions.push_back(f);
    }
};

// ---- the libraries, in plug-in index order ----

struct LibraryPage {
    const char* title;
    const char* folder;   // below libraries/, where meanings.txt lies; null for OpenGL ES
    const char* about;
};

const LibraryPage pages[] = {
    {"Standard library", "standardlibrary",
     "Numbers, text, random numbers, timers and sleeping. The timer functions share one timer: "
     "`inittimer`, `waittimer`, `synctimer`, `tickcountelapsed` and `secondselapsed` each read and "
     "move the time of its last event, which a program's start sets. Pace a loop with one of them: "
     "beside `waittimer(16)`, which moves the event on first, `synctimer(20)` never gives -1. "
     "`sleep` and `tickcount` leave the timer alone."},
    {"Vectors and matrices", "triglibrary",
     "Vectors are one-dimensional `single` arrays (x, y, z, w), matrices `single` arrays of 4 by 4 "
     "(`dim m#(3, 3)`), column by column as OpenGL takes them; angles are in degrees. The operators "
     "`+`, `-`, `*` and `/` work on them through the `operator` functions."},
    {"Text I/O", "textiolibrary",
     "The text screen (one 16 by 16 pixel cell a character), the keyboard, the mouse and line input. "
     "Key codes are the `VK_` constants: see [Keys](language.md#keys) on the language page."},
    {"Sprites and tile maps", "spritelibrary",
     "Most functions act on the bound sprite: the one made or bound last (`bindsprite`). Getters "
     "take an optional handle instead. Positions are in the sprite area, 640 by 480 unless resized, "
     "whatever the window's size: x to the right and y down from 0, 0 at the top-left."},
    {"Platform information", "platforminfolibrary", "Which kind of system the program runs on."},
    {"Mobile events", "mobilemisclibrary", "The background colour and the events a phone delivers."},
    {"Touch", "mobiletouchlibrary",
     "On the desktop the left mouse button is the one touch; touch ids are accepted and ignored."},
    {"On-screen keyboard", "mobilekeyboardlibrary", "On the desktop the keyboard is always there."},
    {"Graphics", "graphicslibrary",
     "Textures from the program's folder (PNG and JPEG), the text modes, and drawing the layers on "
     "request. The pictures that load: PNG in grey, grey with a transparent colour, a palette, RGB or "
     "RGBA, of any bit depth; JPEG in colour or grey. A PNG in grey with an alpha channel and a CMYK "
     "JPEG give 0; ImageMagick writes white or grey drawings on a transparent background as grey with "
     "alpha, and `convert in.png PNG32:out.png` makes an RGBA PNG of it that loads."},
    {"Sound", "soundlibrary", "Sound effects and music from the program's folder."},
    {"File I/O", "fileiolibrary",
     "Files inside the program's folder, by handle. No function stops the program: each leaves its "
     "error for `FileError`."},
    {"Language", "languagelibrary", "A program's own code blocks and functions, found by name."},
    {"OpenGL ES", nullptr,
     "The OpenGL ES 2.0 binding. Each function and constant keeps OpenGL ES 2.0's name in lower case "
     "(`glClearColor` is `glclearcolor`, `GL_TEXTURE_2D` is `gl_texture_2d`), its arguments in the same "
     "order and its meaning. What differs: a pointer argument is a BASIC array or a variable "
     "(`&integer`) that the function reads or fills; `glvertexattribpointer` takes a byte offset into "
     "the bound buffer; a GLboolean result is -1 (true) or 0; `glgetstring` returns a string; "
     "`glbindtexture`, `glgentextures` and `gldeletetextures` take and give the texture handles of "
     "`loadtex` (the other functions take GL names); `defaultshaderprogram` gives the program the text "
     "screen and sprites are drawn with. `glcleardepthf`, `gldepthrangef`, `glreleaseshadercompiler` "
     "and `glgetshaderprecisionformat` act only where the driver offers OpenGL ES 2.0's functions."},
};

template <typename T>
void destroy(LocalPlugin* plugin) {
    delete static_cast<T*>(plugin);
}

// Each library's registration, as the main window builds them; collaborators that only running
// programs use are absent.
std::vector<RecordingRegistry> recordLibraries() {
    FakeWindow window;
    auto graphics = std::make_shared<Graphics2DManager>(&window, nullptr, nullptr);
    using Owned = std::unique_ptr<LocalPlugin, void (*)(LocalPlugin*)>;
    std::vector<Owned> libraries;
    libraries.emplace_back(new StandardLibraryWindows(&window, {}), destroy<StandardLibraryWindows>);
    libraries.emplace_back(new TrigLibrary, destroy<TrigLibrary>);
    libraries.emplace_back(new TextIOLibrary(graphics, &window, nullptr, nullptr), destroy<TextIOLibrary>);
    libraries.emplace_back(new SpriteLibrary(graphics, nullptr), destroy<SpriteLibrary>);
    libraries.emplace_back(new PlatformInfoLibrary, destroy<PlatformInfoLibrary>);
    libraries.emplace_back(new MobileMiscLibrary(nullptr), destroy<MobileMiscLibrary>);
    libraries.emplace_back(new MobileTouchLibraryWindows(&window), destroy<MobileTouchLibraryWindows>);
    libraries.emplace_back(new MobileKeyboardLibrary, destroy<MobileKeyboardLibrary>);
    libraries.emplace_back(new GraphicsLibrary(nullptr, graphics, &window, nullptr), destroy<GraphicsLibrary>);
    // Its registration comes before the module is looked for, and it is the part needed here.
    libraries.emplace_back(new SoundLibraryWindows(nullptr, "/nonexistent/" + std::string(SoundLibraryWindows::moduleFileName)),
                           destroy<SoundLibraryWindows>);
    libraries.emplace_back(new FileIOLibrary(nullptr), destroy<FileIOLibrary>);
    libraries.emplace_back(new LanguageLibrary(nullptr), destroy<LanguageLibrary>);
    libraries.emplace_back(new GLESLibrary2(nullptr, nullptr), destroy<GLESLibrary2>);

    std::vector<RecordingRegistry> records(libraries.size());
    for (size_t i = 0; i < libraries.size(); ++i) libraries[i]->load(records[i], false);
    return records;
}

// ---- the meanings ----

// "name: meaning" lines; blank lines and lines starting with "#" are comments.
std::map<std::string, std::string> readMeanings(const std::string& path, std::vector<std::string>& problems) {
    std::map<std::string, std::string> meanings;
    std::ifstream in(path);
    if (!in) {
        problems.push_back("cannot read " + path);
        return meanings;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(": ");
        if (colon == std::string::npos || colon == 0) {
            problems.push_back(path + ":" + std::to_string(number) + ": not a \"name: meaning\" line");
            continue;
        }
        std::string name = line.substr(0, colon);
        if (!meanings.emplace(name, line.substr(colon + 2)).second)
            problems.push_back(path + ":" + std::to_string(number) + ": a second meaning for " + name);
    }
    return meanings;
}

// ---- the page ----

std::string typeName(int type, int dims) {
    std::string name = type == DLL_BASIC_REAL ? "single" : type == DLL_BASIC_STRING ? "string"
                       : type == DLL_BASIC_FUNC_REF ? "function" : "integer";
    for (int i = 0; i < dims; ++i) name += "()";
    return name;
}

std::string parameters(const Function& f) {
    if (f.params.empty()) return "—";
    std::string text;
    for (const Param& p : f.params) {
        if (!text.empty()) text += ", ";
        text += (p.byRef ? "&" : "") + typeName(p.type, p.dims);
    }
    return text;
}

std::string cell(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return escaped;
}

std::string constantValue(const Constant& c) {
    if (c.type == DLL_BASIC_STRING) return "\"" + c.text + "\"";
    if (c.type == DLL_BASIC_INT) return std::to_string(c.intValue);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(c.realValue));
    return buffer;
}

std::string anchor(const std::string& title) {
    std::string a;
    for (char c : title) {
        if (c == ' ' || c == '-') a += '-';
        else if (std::isalnum(static_cast<unsigned char>(c))) a += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return a;
}

void writeConstants(std::ostream& out, const std::vector<Constant>& constants) {
    if (constants.empty()) return;
    out << "| constant | type | value |\n|---|---|---|\n";
    for (const Constant& c : constants)
        out << "| `" << c.name << "` | " << typeName(c.type, 0) << " | " << constantValue(c) << " |\n";
    out << "\n";
}

// Overloads stand together, where the name was first registered; the meaning is on the first.
void writeFunctions(std::ostream& out, const std::vector<Function>& functions,
                    const std::map<std::string, std::string>* meanings) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Function*>> byName;
    for (const Function& f : functions) {
        if (byName[f.name].empty()) order.push_back(f.name);
        byName[f.name].push_back(&f);
    }
    out << (meanings ? "| function | parameters | result | meaning |\n|---|---|---|---|\n"
                     : "| function | parameters | result |\n|---|---|---|\n");
    for (const std::string& name : order) {
        bool first = true;
        for (const Function* f : byName[name]) {
            out << "| `" << name << "`" << (f->noBrackets ? " (no brackets)" : "") << " | " << parameters(*f)
                << " | " << (f->result < 0 ? "—" : typeName(f->result, f->resultDims));
            if (meanings) {
                auto meaning = meanings->find(name);
                out << " | " << (first && meaning != meanings->end() ? cell(meaning->second) : "");
            }
            out << " |\n";
            first = false;
        }
    }
    out << "\n";
}

void checkMeanings(const std::string& path, const std::vector<Function>& functions,
                   const std::map<std::string, std::string>& meanings, std::vector<std::string>& problems) {
    std::set<std::string> names;
    for (const Function& f : functions) names.insert(f.name);
    for (const std::string& name : names)
        if (!meanings.count(name)) problems.push_back(path + ": no meaning for " + name);
    for (const auto& m : meanings)
        if (!names.count(m.first)) problems.push_back(path + ": " + m.first + " is no function of this library");
}

}  // namespace

std::vector<RegisteredNames> documentedLibraryNames() {
    std::vector<RegisteredNames> libraries;
    for (const RecordingRegistry& record : recordLibraries()) {
        RegisteredNames names;
        for (const Constant& c : record.constants) names.constants.push_back(c.name);
        for (const Function& f : record.functions)
            if (names.functions.empty() || names.functions.back() != f.name) names.functions.push_back(f.name);
        libraries.push_back(names);
    }
    return libraries;
}

std::string functionReference(const std::string& sourceDir, std::vector<std::string>& problems) {
    const std::vector<RecordingRegistry> records = recordLibraries();
    if (records.size() != std::size(pages)) {
        problems.push_back("the page has " + std::to_string(std::size(pages)) + " library sections for " +
                           std::to_string(records.size()) + " libraries");
        return "";
    }
    std::ostringstream out;
    out << "# Function reference\n\n"
           "Every constant and function of the built-in libraries, one table per library, with "
           "parameter and result types as the compiler sees them. Names are found in any letter case. "
           "For the language itself see [language.md](language.md).\n\n"
           "Types: `integer`, `single` (a 32-bit real) and `string`; `integer()` is an array of one "
           "dimension, `single()()` of two; `&integer` is a variable that the function writes into; "
           "`function` is a reference to a user function, for a variable of a function-pointer type. A "
           "result of — marks a procedure (a sub). \"(no brackets)\": the arguments are written without "
           "brackets in every language mode (`locate 1, 2`). The others take brackets in the modes vornic "
           "and traditional_print, also without arguments (`color(255, 0, 0)`, `rnd()`); in traditional "
           "and traditional_suffix only functions that return a value and take arguments do "
           "(`mid$(a$, 2, 1)`, but `color 255, 0, 0` and `rnd`).\n\n"
           "<!-- Generated from the libraries' registrations and libraries/*/meanings.txt; do not edit. "
           "Regenerate with: "
        << regenerateCommand << " -->\n\n";
    for (const LibraryPage& page : pages) out << "- [" << page.title << "](#" << anchor(page.title) << ")\n";
    out << "\n";
    for (size_t i = 0; i < records.size(); ++i) {
        const LibraryPage& page = pages[i];
        out << "## " << page.title << "\n\n" << page.about << "\n\n";
        writeConstants(out, records[i].constants);
        if (page.folder) {
            const std::string path = std::string("libraries/") + page.folder + "/meanings.txt";
            const auto meanings = readMeanings(sourceDir + "/" + path, problems);
            checkMeanings(path, records[i].functions, meanings, problems);
            writeFunctions(out, records[i].functions, &meanings);
        } else {
            writeFunctions(out, records[i].functions, nullptr);
        }
    }
    std::string page = out.str();
    page.pop_back();   // one line end at the end
    return page;
}
