// The text I/O library's registration table and its text screen, keyboard and mouse
// functions; line input is InputCommandHandler's.
#include "libraries/textiolibrary/textiolibrary.h"

#include "host/igraphics2d.h"
#include "host/ikeyboard.h"
#include "host/iwindowdisplay.h"
#include "host/opengltextgrid.h"
#include "host/virtualkeys.h"
#include "libraries/standardlibrary/standardlibrarywindows.h"
#include "libraries/textiolibrary/inputcommandhandler.h"

#include <algorithm>

// Every function below reaches the library through this pointer without a null check, so a library
// must be constructed before any of them runs; the latest constructed one wins.
TextIOLibrary* TextIOLibrary::instance = nullptr;

TextIOLibrary::TextIOLibrary(std::shared_ptr<IGraphics2D> graphics2D, IWindowDisplay* display,
                             IKeyboard* keyboard, std::shared_ptr<OpenGLTextGrid> textGrid)
    : graphics2D(std::move(graphics2D)), display(display), keyboard(keyboard),
      grid(std::move(textGrid)) {
    instance = this;
}

TextIOLibrary::~TextIOLibrary() {
    // Cleared only if still this object, so destroying an older library leaves a newer one
    // registered.
    if (instance == this) instance = nullptr;
}

bool TextIOLibrary::start() {
    // The grid gets as many whole cells as fit in the window; resize takes rows first. For
    // example, a 640 by 480 window with 16-pixel cells would give 30 rows of 40 columns, and any
    // leftover pixels are dropped.
    grid->resize(display->height() / cellPixels, display->width() / cellPixels);
    grid->showCursor = false;
    // The starting text colour, fully opaque; "color" later replaces it.
    grid->colour = OpenGLTextGrid::packColour(startRed, startGreen, startBlue, 255);
    grid->scroll = true;
    return true;
}

// Shared by "printr" and line input. With 25 rows and the cursor on row 24, the next row 25 does
// not exist: with scrolling on, the screen scrolls; with it off, the cursor stays on row 24 and
// the next text overwrites that row.
void TextIOLibrary::newLine(OpenGLTextGrid& grid) {
    grid.cursorX = 0;
    int next = grid.cursorY + 1;
    if (next < grid.rows) {
        grid.cursorY = next;
    } else if (grid.scroll) {
        grid.cursorY = next;
        grid.scrollUp();   // back onto the last row
    } else {
        // The cursor stays on its row, kept at 0 or more.
        grid.cursorY = std::max(grid.cursorY, 0);
    }
}

namespace {

// These helpers dereference the instance pointer, so they hold only while a library exists.
TextIOLibrary& lib() { return *TextIOLibrary::instance; }
OpenGLTextGrid& grid() { return *TextIOLibrary::instance->grid; }
void redraw() { TextIOLibrary::instance->graphics2D->redraw(); }

// A coordinate kept inside 0..count-1; a grid with no cells gives 0.
int clampCell(int value, int count) { return std::clamp(value, 0, std::max(count - 1, 0)); }

// The mouse is read from the window the standard library holds; it is the text library's own
// window too, which stands in when the standard library has none.
IWindowDisplay* mouseWindow() {
    // The desktop library may exist without a window, as in headless runs, so both the instance
    // and its display are checked.
    StandardLibraryWindows* standard = StandardLibraryWindows::instance;
    return standard && standard->display ? standard->display : lib().display;
}

// A mouse coordinate as a fraction of the window size; 0 while the window has no size.
float fraction(double position, int size) {
    // The window size, not the grid, is the reference: a cursor 320 pixels across a 640-pixel
    // window gives 0.5.
    return size > 0 ? static_cast<float>(position / size) : 0.0f;
}

// ---- the text screen ----

void fnCls(IDLL_Vornic_Runtime&) {
    grid().clear();
    redraw();
}

void fnPrint(IDLL_Vornic_Runtime& rt) {
    // The text goes from the cursor with no line break, so successive "print" calls continue one
    // line.
    grid().write(rt.getStringParam(1));
    redraw();
}

void fnPrintr(IDLL_Vornic_Runtime& rt) {
    grid().write(rt.getStringParam(1));
    // The line break comes after the text, so the next output starts at column 0 of the following
    // row.
    TextIOLibrary::newLine(grid());
    redraw();
}

// Registered as the parameterless form of "printr", which only ends the line.
void fnNewLine(IDLL_Vornic_Runtime&) {
    TextIOLibrary::newLine(grid());
    redraw();
}

void fnLocate(IDLL_Vornic_Runtime& rt) {
    OpenGLTextGrid& g = grid();
    // Parameter 1 is the row and parameter 2 the column; each is clamped into the grid, so column
    // 100 on an 80-column screen becomes 79 and a negative row becomes 0.
    g.cursorX = clampCell(rt.getIntParam(2), g.columns);
    g.cursorY = clampCell(rt.getIntParam(1), g.rows);
}

void fnResizeText(IDLL_Vornic_Runtime& rt) {
    // Both sizes are kept between 1 and maxTextSize, so 0 or a negative request still leaves a
    // one-cell grid.
    int columns = std::clamp(rt.getIntParam(2), 1, TextIOLibrary::maxTextSize);
    int rows = std::clamp(rt.getIntParam(1), 1, TextIOLibrary::maxTextSize);
    grid().resize(rows, columns);
    redraw();
}

void fnTextRows(IDLL_Vornic_Runtime& rt) { rt.setIntResult(grid().rows); }
void fnTextCols(IDLL_Vornic_Runtime& rt) { rt.setIntResult(grid().columns); }

void fnShowCursor(IDLL_Vornic_Runtime&) {
    grid().showCursor = true;
    redraw();
}

void fnHideCursor(IDLL_Vornic_Runtime&) {
    grid().showCursor = false;
    redraw();
}

void fnCharAt(IDLL_Vornic_Runtime& rt) {
    OpenGLTextGrid& g = grid();
    int x = rt.getIntParam(2), y = rt.getIntParam(1);
    // A cell outside the grid gives an empty string rather than reading outside the character
    // buffer.
    if (x < 0 || x >= g.columns || y < 0 || y >= g.rows) {
        rt.setStringResult("");
        return;
    }
    // Cells are stored row by row: with 40 columns, row 2 column 5 is cell 2 * 40 + 5 = 85. The
    // product is formed in size_t so large grids do not overflow int.
    char text[2] = {static_cast<char>(g.chars[size_t(y) * size_t(g.columns) + size_t(x)]), '\0'};
    rt.setStringResult(text);
}

// Components outside 0-255 keep their low byte, so they cannot spill into other channels.
void fnColor(IDLL_Vornic_Runtime& rt) {
    // Parameters 3, 2 and 1 are red, green and blue in that order, as packColour's arguments show;
    // 300 becomes 44 and -1 becomes 255.
    grid().colour = OpenGLTextGrid::packColour(rt.getIntParam(3) & 0xFF, rt.getIntParam(2) & 0xFF,
                                               rt.getIntParam(1) & 0xFF, 255);
}

void fnFont(IDLL_Vornic_Runtime& rt) { grid().font = rt.getIntParam(1); }
void fnDefaultFont(IDLL_Vornic_Runtime& rt) { rt.setIntResult(grid().defaultFont); }

void fnClearLine(IDLL_Vornic_Runtime&) {
    grid().clearLine();
    redraw();
}

void fnClearRegion(IDLL_Vornic_Runtime& rt) {
    // The four parameters are passed from the fourth down to the first.
    grid().clearRegion(rt.getIntParam(4), rt.getIntParam(3), rt.getIntParam(2), rt.getIntParam(1));
    redraw();
}

// 1 or 0, not the usual truth values.
void fnTextScroll(IDLL_Vornic_Runtime& rt) { rt.setIntResult(grid().scroll ? 1 : 0); }
// Any non-zero value turns scrolling on.
void fnSetTextScroll(IDLL_Vornic_Runtime& rt) { grid().scroll = rt.getIntParam(1) != 0; }
void fnCursorCol(IDLL_Vornic_Runtime& rt) { rt.setIntResult(grid().cursorX); }
void fnCursorRow(IDLL_Vornic_Runtime& rt) { rt.setIntResult(grid().cursorY); }

// ---- the keyboard ----

void fnInput(IDLL_Vornic_Runtime& rt) {
    TextIOLibrary& l = lib();
    // The runtime takes the handler, which deletes itself through the runtime when Return ends the
    // line; the line becomes the call's string result then, not here.
    rt.beginLongRunningFunction(new InputCommandHandler(&rt, l.display, l.keyboard, l.grid));
}

void fnInkey(IDLL_Vornic_Runtime& rt) {
    // When no character is queued getNextChar gives 0, which ends the string at once, so the
    // result is empty.
    char text[2] = {lib().keyboard->getNextChar(), '\0'};
    rt.setStringResult(text);
}

void fnInScanKey(IDLL_Vornic_Runtime& rt) { rt.setIntResult(lib().keyboard->getNextScanKey()); }
void fnClearKeys(IDLL_Vornic_Runtime&) { lib().keyboard->clearKeyQueues(); }

void fnKeyDown(IDLL_Vornic_Runtime& rt) {
    const char* text = rt.getStringParam(1);
    // Only the first character counts; an empty string gives 0 without asking the keyboard.
    rt.setIntResult(text[0] != '\0' && lib().keyboard->isCharKeyDown(text[0]) ? -1 : 0);
}

void fnScanKeyDown(IDLL_Vornic_Runtime& rt) {
    rt.setIntResult(truth(lib().keyboard->isScanKeyDown(rt.getIntParam(1))));
}

// ---- the mouse and the window ----

void fnMouseX(IDLL_Vornic_Runtime& rt) {
    // The position is divided by the window width, so the result is a fraction of the window
    // rather than pixels.
    IWindowDisplay* window = mouseWindow();
    double x = 0, y = 0;
    window->cursorPosition(&x, &y);
    rt.setRealResult(fraction(x, window->width()));
}

void fnMouseY(IDLL_Vornic_Runtime& rt) {
    IWindowDisplay* window = mouseWindow();
    double x = 0, y = 0;
    window->cursorPosition(&x, &y);
    rt.setRealResult(fraction(y, window->height()));
}

// Registered for both "mouse_xd" and "mouse_yd"; each gives 0.
void fnMouseDelta(IDLL_Vornic_Runtime& rt) { rt.setRealResult(0.0f); }

void fnMouseButton(IDLL_Vornic_Runtime& rt) {
    // The button numbers match the MOUSE_LBUTTON, MOUSE_RBUTTON and MOUSE_MBUTTON constants: 0, 1
    // and 2.
    rt.setIntResult(truth(mouseWindow()->isMouseButtonDown(rt.getIntParam(1))));
}

void fnMouseWheel(IDLL_Vornic_Runtime& rt) { rt.setIntResult(mouseWindow()->takeWheelDelta()); }
// Window sizes come from the text library's own display, not from the mouse window.
void fnWindowWidth(IDLL_Vornic_Runtime& rt) { rt.setIntResult(lib().display->width()); }
void fnWindowHeight(IDLL_Vornic_Runtime& rt) { rt.setIntResult(lib().display->height()); }

struct NamedValue {
    const char* name;
    int value;
};

// Numeric keypad and function keys are built as offsets from VK_NUMPAD0 and VK_F1, which relies on
// each group having consecutive codes; VK_F5 is VK_F1 + 4.
const NamedValue keyConstants[] = {
    {"VK_BACK", VK_BACK},           {"VK_TAB", VK_TAB},
    {"VK_CLEAR", VK_CLEAR},         {"VK_RETURN", VK_RETURN},
    {"VK_SHIFT", VK_SHIFT},         {"VK_CONTROL", VK_CONTROL},
    {"VK_MENU", VK_MENU},           {"VK_PAUSE", VK_PAUSE},
    {"VK_CAPITAL", VK_CAPITAL},     {"VK_ESCAPE", VK_ESCAPE},
    {"VK_SPACE", VK_SPACE},         {"VK_PRIOR", VK_PRIOR},
    {"VK_NEXT", VK_NEXT},           {"VK_END", VK_END},
    {"VK_HOME", VK_HOME},           {"VK_LEFT", VK_LEFT},
    {"VK_UP", VK_UP},               {"VK_RIGHT", VK_RIGHT},
    {"VK_DOWN", VK_DOWN},           {"VK_PRINT", VK_PRINT},
    {"VK_INSERT", VK_INSERT},       {"VK_DELETE", VK_DELETE},
    {"VK_NUMPAD0", VK_NUMPAD0},     {"VK_NUMPAD1", VK_NUMPAD0 + 1},
    {"VK_NUMPAD2", VK_NUMPAD0 + 2}, {"VK_NUMPAD3", VK_NUMPAD0 + 3},
    {"VK_NUMPAD4", VK_NUMPAD0 + 4}, {"VK_NUMPAD5", VK_NUMPAD0 + 5},
    {"VK_NUMPAD6", VK_NUMPAD0 + 6}, {"VK_NUMPAD7", VK_NUMPAD0 + 7},
    {"VK_NUMPAD8", VK_NUMPAD0 + 8}, {"VK_NUMPAD9", VK_NUMPAD0 + 9},
    {"VK_MULTIPLY", VK_MULTIPLY},   {"VK_ADD", VK_ADD},
    {"VK_SEPARATOR", VK_SEPARATOR}, {"VK_SUBTRACT", VK_SUBTRACT},
    {"VK_DECIMAL", VK_DECIMAL},     {"VK_DIVIDE", VK_DIVIDE},
    {"VK_F1", VK_F1},               {"VK_F2", VK_F1 + 1},
    {"VK_F3", VK_F1 + 2},           {"VK_F4", VK_F1 + 3},
    {"VK_F5", VK_F1 + 4},           {"VK_F6", VK_F1 + 5},
    {"VK_F7", VK_F1 + 6},           {"VK_F8", VK_F1 + 7},
    {"VK_F9", VK_F1 + 8},           {"VK_F10", VK_F1 + 9},
    {"VK_F11", VK_F1 + 10},         {"VK_F12", VK_F1 + 11},
    {"VK_LSHIFT", VK_LSHIFT},       {"VK_RSHIFT", VK_RSHIFT},
    {"VK_LCONTROL", VK_LCONTROL},   {"VK_RCONTROL", VK_RCONTROL},
    {"MOUSE_LBUTTON", 0},           {"MOUSE_RBUTTON", 1},
    {"MOUSE_MBUTTON", 2},
};

}  // namespace

bool TextIOLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    // Key and mouse constants are registered before any function.
    for (const NamedValue& c : keyConstants) r.registerIntConstant(c.name, c.value);

    // Each addParam and set call that follows a registration describes that most recent function,
    // so they must stay after it and before the next registration.
    r.registerVoidFunction("cls", fnCls);
    r.setNoBrackets();
    r.setConditionalTimeshare();
    // "print" and "printr" take one string; "printr" is then registered again without parameters,
    // so the bare form only ends the line.
    r.registerVoidFunction("print", fnPrint);
    r.addParam(DLL_BASIC_STRING);
    r.setNoBrackets();
    r.setConditionalTimeshare();
    r.registerVoidFunction("printr", fnPrintr);
    r.addParam(DLL_BASIC_STRING);
    r.setNoBrackets();
    r.setConditionalTimeshare();
    r.registerVoidFunction("printr", fnNewLine);
    r.setNoBrackets();
    r.setConditionalTimeshare();
    // Moving the cursor draws nothing, so unlike the drawing commands "locate" neither redraws nor
    // asks for a timeshare.
    r.registerVoidFunction("locate", fnLocate);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.setNoBrackets();
    r.registerVoidFunction("resizetext", fnResizeText);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.setConditionalTimeshare();
    r.registerFunction("textrows", fnTextRows, DLL_BASIC_INT);
    r.registerFunction("textcols", fnTextCols, DLL_BASIC_INT);
    // The only function marked with setTimeshare rather than setConditionalTimeshare, since it
    // starts a long-running call.
    r.registerFunction("input$", fnInput, DLL_BASIC_STRING);
    r.setTimeshare();
    r.registerFunction("inkey$", fnInkey, DLL_BASIC_STRING);
    r.registerFunction("inscankey", fnInScanKey, DLL_BASIC_INT);
    r.registerVoidFunction("clearkeys", fnClearKeys);
    r.registerVoidFunction("showcursor", fnShowCursor);
    r.setConditionalTimeshare();
    r.registerVoidFunction("hidecursor", fnHideCursor);
    r.setConditionalTimeshare();
    r.registerFunction("keydown", fnKeyDown, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_STRING);
    r.registerFunction("scankeydown", fnScanKeyDown, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("charat$", fnCharAt, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.registerVoidFunction("color", fnColor);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.registerVoidFunction("font", fnFont);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("defaultfont", fnDefaultFont, DLL_BASIC_INT);
    r.registerFunction("mouse_x", fnMouseX, DLL_BASIC_REAL);
    r.registerFunction("mouse_y", fnMouseY, DLL_BASIC_REAL);
    // Both delta functions share one handler.
    r.registerFunction("mouse_xd", fnMouseDelta, DLL_BASIC_REAL);
    r.registerFunction("mouse_yd", fnMouseDelta, DLL_BASIC_REAL);
    r.registerFunction("mouse_button", fnMouseButton, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("mouse_wheel", fnMouseWheel, DLL_BASIC_INT);
    r.registerVoidFunction("clearline", fnClearLine);
    r.setConditionalTimeshare();
    r.registerVoidFunction("clearregion", fnClearRegion);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.setConditionalTimeshare();
    r.registerFunction("textscroll", fnTextScroll, DLL_BASIC_INT);
    r.registerVoidFunction("settextscroll", fnSetTextScroll);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("cursorcol", fnCursorCol, DLL_BASIC_INT);
    r.registerFunction("cursorrow", fnCursorRow, DLL_BASIC_INT);
    r.registerFunction("windowwidth", fnWindowWidth, DLL_BASIC_INT);
    r.registerFunction("windowheight", fnWindowHeight, DLL_BASIC_INT);
    // Registration cannot fail here, so loading always reports success.
    return true;
}
