// The touch library's registration table; each callback asks the platform's class.
#include "libraries/mobiletouchlibrary/mobiletouchlibrary.h"

#include "libraries/functiontable.h"

MobileTouchLibrary* MobileTouchLibrary::instance = nullptr;

// Clears the pointer only when it still names this object, so destroying an older library leaves a
// newer one reachable.
MobileTouchLibrary::~MobileTouchLibrary() {
    if (instance == this) instance = nullptr;
}

namespace {

// Every callback goes through here, so a derived library must be constructed before any touch
// function is called.
MobileTouchLibrary& touch() { return *MobileTouchLibrary::instance; }

// The overloads without an id ask about the first touch.
int idParam(IDLL_Vornic_Runtime& rt, bool hasId) { return hasId ? rt.getIntParam(1) : touch().touchId(0); }

void fnTouchCount(IDLL_Vornic_Runtime& rt) { rt.setIntResult(touch().touchCount()); }
void fnTouchId(IDLL_Vornic_Runtime& rt) { rt.setIntResult(touch().touchId(rt.getIntParam(1))); }
void fnNewTouchId(IDLL_Vornic_Runtime& rt) { rt.setIntResult(touch().newTouchId()); }

// Each query is one template: the table uses true for the row that takes an id and false for the
// row without one, so both overloads share one body.
template <bool hasId>
void fnTouchStartX(IDLL_Vornic_Runtime& rt) { rt.setRealResult(touch().touchStartX(idParam(rt, hasId))); }
template <bool hasId>
void fnTouchStartY(IDLL_Vornic_Runtime& rt) { rt.setRealResult(touch().touchStartY(idParam(rt, hasId))); }
template <bool hasId>
void fnTouchX(IDLL_Vornic_Runtime& rt) { rt.setRealResult(touch().touchX(idParam(rt, hasId))); }
template <bool hasId>
void fnTouchY(IDLL_Vornic_Runtime& rt) { rt.setRealResult(touch().touchY(idParam(rt, hasId))); }
// Touching gives -1, and not touching gives 0.
template <bool hasId>
void fnTouching(IDLL_Vornic_Runtime& rt) { rt.setIntResult(truth(touch().isTouching(idParam(rt, hasId)))); }

void fnAccelerometerRoll(IDLL_Vornic_Runtime& rt) { rt.setRealResult(touch().accelerometerRoll()); }
void fnAccelerometerPitch(IDLL_Vornic_Runtime& rt) { rt.setRealResult(touch().accelerometerPitch()); }

// The derived class fills all sixteen entries column by column, and they go back as a
// two-dimensional 4 by 4 real array.
void fnAccelerometerTransform(IDLL_Vornic_Runtime& rt) {
    float matrix[16];
    touch().accelerometerTransform(matrix);
    rt.setRealArrayResult(matrix, 2, 4, 4);
}

// Rows with the same name differ only in their parameter strings: "i" takes a touch id and ""
// takes none. The extra 2 on the last row matches the two dimensions its callback reports.
const FunctionRow functions[] = {
    {"touchcount", fnTouchCount, DLL_BASIC_INT, ""},
    {"touchid", fnTouchId, DLL_BASIC_INT, "i"},
    {"touchstartx", fnTouchStartX<true>, DLL_BASIC_REAL, "i"},
    {"touchstarty", fnTouchStartY<true>, DLL_BASIC_REAL, "i"},
    {"touchx", fnTouchX<true>, DLL_BASIC_REAL, "i"},
    {"touchy", fnTouchY<true>, DLL_BASIC_REAL, "i"},
    {"touching", fnTouching<true>, DLL_BASIC_INT, "i"},
    {"newtouchid", fnNewTouchId, DLL_BASIC_INT, ""},
    {"touchstartx", fnTouchStartX<false>, DLL_BASIC_REAL, ""},
    {"touchstarty", fnTouchStartY<false>, DLL_BASIC_REAL, ""},
    {"touchx", fnTouchX<false>, DLL_BASIC_REAL, ""},
    {"touchy", fnTouchY<false>, DLL_BASIC_REAL, ""},
    {"touching", fnTouching<false>, DLL_BASIC_INT, ""},
    {"accelerometerroll", fnAccelerometerRoll, DLL_BASIC_REAL, ""},
    {"accelerometerpitch", fnAccelerometerPitch, DLL_BASIC_REAL, ""},
    {"accelerometertransform", fnAccelerometerTransform, DLL_BASIC_REAL, "", FN_NO_FLAGS, 2},
};

}  // namespace

// Only the functions are registered, and the flag is unused.
bool MobileTouchLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool /*flag*/) {
    registerFunctionRows(registry, functions);
    return true;
}
