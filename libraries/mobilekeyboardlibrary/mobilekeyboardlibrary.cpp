// The on-screen keyboard calls, passed to the text I/O library's keyboard.
#include "libraries/mobilekeyboardlibrary/mobilekeyboardlibrary.h"

#include "host/ikeyboard.h"
#include "libraries/functiontable.h"
#include "libraries/textiolibrary/textiolibrary.h"

namespace {

// The keyboard belongs to the text I/O library and is reached through its static instance, so that
// library must exist with a keyboard set before any of these callbacks runs.
IKeyboard& keyboard() { return *TextIOLibrary::instance->keyboard; }

void fnShowKeyboard(IDLL_Vornic_Runtime&) { keyboard().showKeyboard(); }
void fnHideKeyboard(IDLL_Vornic_Runtime&) { keyboard().hideKeyboard(); }
// The answer is -1 while the keyboard shows, 0 otherwise.
void fnIsKeyboardShowing(IDLL_Vornic_Runtime& rt) { rt.setIntResult(truth(keyboard().isKeyboardShowing())); }

const FunctionRow functions[] = {
    {"showkeyboard", fnShowKeyboard, FN_NO_RESULT, ""},
    {"hidekeyboard", fnHideKeyboard, FN_NO_RESULT, ""},
    {"iskeyboardshowing", fnIsKeyboardShowing, DLL_BASIC_INT, ""},
};

}  // namespace

// Only functions are registered, and the flag is not used.
bool MobileKeyboardLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool /*flag*/) {
    registerFunctionRows(registry, functions);
    return true;
}
