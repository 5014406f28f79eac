// The mobile-misc library's process-wide event values and its functions.
#include "libraries/mobilemisclibrary/mobilemisclibrary.h"

#include "libraries/functiontable.h"

MobileMiscLibrary* MobileMiscLibrary::instance = nullptr;

MobileMiscLibrary::MobileMiscLibrary(ClearColourSetter setClearColour)
    : setClearColour(std::move(setClearColour)) {
    instance = this;
}

MobileMiscLibrary::~MobileMiscLibrary() {
    if (instance == this) instance = nullptr;
}

namespace {

// The main window writes these through the notify calls, outside any library call.
bool programSuspended = false;
bool newGLContext = false;
int glContextIndex = 1;

// -1 once for each time the flag was set, then 0.
int takeFlag(bool& flag) {
    const bool was = flag;
    flag = false;
    return truth(was);
}

float channel(IDLL_Vornic_Runtime& rt, int index) { return float(rt.getIntParam(index)) / 255.0f; }

// Shows at the next clear of the window.
void fnBackgroundColor(IDLL_Vornic_Runtime& rt) {
    const MobileMiscLibrary::ClearColourSetter& set = MobileMiscLibrary::instance->setClearColour;
    if (set) set(channel(rt, 3), channel(rt, 2), channel(rt, 1));
}

void fnWasProgramSuspended(IDLL_Vornic_Runtime& rt) { rt.setIntResult(takeFlag(programSuspended)); }
void fnIsNewGLContext(IDLL_Vornic_Runtime& rt) { rt.setIntResult(takeFlag(newGLContext)); }
void fnGLContextIndex(IDLL_Vornic_Runtime& rt) { rt.setIntResult(glContextIndex); }

const FunctionRow functions[] = {
    {"backgroundcolor", fnBackgroundColor, FN_NO_RESULT, "iii"},
    {"wasprogramsuspended", fnWasProgramSuspended, DLL_BASIC_INT, ""},
    {"isnewglcontext", fnIsNewGLContext, DLL_BASIC_INT, ""},
    {"glcontextindex", fnGLContextIndex, DLL_BASIC_INT, ""},
};

}  // namespace

void mobileNotifyProgramSuspended(bool suspended) { programSuspended = suspended; }

void mobileNotifyNewGLContext(bool isNew) {
    newGLContext = isNew;
    if (isNew) ++glContextIndex;
}

bool MobileMiscLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool /*flag*/) {
    registerFunctionRows(registry, functions);
    return true;
}

bool MobileMiscLibrary::start() {
    programSuspended = false;
    newGLContext = false;
    glContextIndex = 1;
    return true;
}
