// The desktop's answers to the platform questions.
#include "libraries/platforminfolibrary/platforminfolibrary.h"

#include "libraries/functiontable.h"

namespace {

// Programs test for this name to detect the desktop, whatever system it is.
void fnPlatformName(IDLL_Vornic_Runtime& rt) { rt.setStringResult("Windows"); }
void fnIsMobile(IDLL_Vornic_Runtime& rt) { rt.setIntResult(truth(false)); }
void fnIsDesktop(IDLL_Vornic_Runtime& rt) { rt.setIntResult(truth(true)); }
void fnIsWeb(IDLL_Vornic_Runtime& rt) { rt.setIntResult(truth(false)); }

const FunctionRow functions[] = {
    {"platformname$", fnPlatformName, DLL_BASIC_STRING, ""},
    {"platformismobile", fnIsMobile, DLL_BASIC_INT, ""},
    {"platformisdesktop", fnIsDesktop, DLL_BASIC_INT, ""},
    {"platformisweb", fnIsWeb, DLL_BASIC_INT, ""},
};

}  // namespace

bool PlatformInfoLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool /*flag*/) {
    registerFunctionRows(registry, functions);
    return true;
}
