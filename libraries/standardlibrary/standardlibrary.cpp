// The standard library's registration table and its maths, string, argument and desktop
// functions; the timer algorithms are in standardtimers.cpp.
#include "libraries/standardlibrary/standardlibrary.h"

#include "base/numbertext.h"
#include "platform/systembeep.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

// The library reached by the registered functions through lib(); set by the constructor and
// cleared only by the destructor of the library it points to.
StandardLibrary* StandardLibrary::instance = nullptr;

StandardLibrary::StandardLibrary(std::vector<std::string> arguments,
                                 std::shared_ptr<ISystemClock> clock)
    : arguments(std::move(arguments)), clock(std::move(clock)) {
    instance = this;
}

StandardLibrary::~StandardLibrary() {
    if (instance == this) instance = nullptr;
}

bool StandardLibrary::start() {
    // Timers are measured from the start of the run until inittimer sets a new base.
    timerBase = clock->elapsedMs();
    return true;
}

// ---- the random generator ----

namespace {

// The classic 15-bit linear congruential generator: a seed gives the same sequence as the
// C runtime the language was first written against.
uint32_t randomState = 1;

}  // namespace

// Sets the state directly: randomize n and then rnd always give the same sequence for the same n.
void seedStandardRandom(uint32_t seed) { randomState = seed; }

int nextStandardRandom() {
    // The state wraps modulo 2^32 through unsigned overflow, and bits 16 to 30 are the result,
    // from 0 to 32767 (rnd_max). With seed 1, the state becomes 2745024, and 2745024 >> 16 gives
    // 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

namespace {

// Degree factors in double precision, from the language's own value of pi.
constexpr double kPi = 3.1415926535898;
// Derived in double from kPi, so sind and atand use the language's pi and not the float m_pi
// constant.
constexpr double kDegreesToRadians = kPi / 180.0;
constexpr double kRadiansToDegrees = 180.0 / kPi;

StandardLibrary& lib() { return *StandardLibrary::instance; }

// ---- maths: float in, double inside, float out ----

template <double (*F)(double)>
void unary(IDLL_Vornic_Runtime& rt) {
    // The float parameter is widened to double, F is applied, and the result is narrowed back to
    // float.
    rt.setRealResult(static_cast<float>(F(rt.getRealParam(1))));
}

// The degree forms convert the argument for sin, cos and tan and the result for atan: sind(30)
// works on 0.5236 radians and gives about 0.5.
double sinDegrees(double x) { return std::sin(x * kDegreesToRadians); }
double cosDegrees(double x) { return std::cos(x * kDegreesToRadians); }
double tanDegrees(double x) { return std::tan(x * kDegreesToRadians); }
double atanDegrees(double x) { return std::atan(x) * kRadiansToDegrees; }
// e is raised by pow with this fixed constant, so exp(1) is that constant narrowed to float.
double naturalExp(double x) { return std::pow(2.718281828459, x); }
double absolute(double x) { return std::fabs(x); }
double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }
double tangent(double x) { return std::tan(x); }
double arcTangent(double x) { return std::atan(x); }
double logarithm(double x) { return std::log(x); }
double squareRoot(double x) { return std::sqrt(x); }
double hyperbolicTangent(double x) { return std::tanh(x); }

void fnPow(IDLL_Vornic_Runtime& rt) {
    // The first argument is the base: pow(2, 10) reads base 2 from parameter 2 and gives 1024.
    double base = rt.getRealParam(2), exponent = rt.getRealParam(1);
    rt.setRealResult(static_cast<float>(std::pow(base, exponent)));
}

void fnAtn2(IDLL_Vornic_Runtime& rt) {
    // The arguments are y and then x, so atn2(1, 1) is about 0.785398.
    double y = rt.getRealParam(2), x = rt.getRealParam(1);
    rt.setRealResult(static_cast<float>(std::atan2(y, x)));
}

void fnAtn2d(IDLL_Vornic_Runtime& rt) {
    double y = rt.getRealParam(2), x = rt.getRealParam(1);
    // The same angle in degrees: atn2d(1, 1) gives 45.
    rt.setRealResult(static_cast<float>(std::atan2(y, x) * kRadiansToDegrees));
}

void fnInt(IDLL_Vornic_Runtime& rt) {
    // Floored before truncation, so negative values go down: int(-1.5) gives -2, not -1.
    float floored = static_cast<float>(std::floor(static_cast<double>(rt.getRealParam(1))));
    rt.setIntResult(truncateToInt(floored));
}

void fnSgn(IDLL_Vornic_Runtime& rt) {
    float x = rt.getRealParam(1);
    // NaN fails both comparisons and gives 0.
    rt.setIntResult(x < 0 ? -1 : x > 0 ? 1 : 0);
}

// ---- strings ----

void fnAsc(IDLL_Vornic_Runtime& rt) {
    const char* text = rt.getStringParam(1);
    // The first byte read as unsigned, 0 to 255; an empty string gives 0 from its terminator.
    rt.setIntResult(static_cast<unsigned char>(text[0]));
}

void fnChr(IDLL_Vornic_Runtime& rt) {
    // Only the low 8 bits are used: chr$(321) gives the character with code 65. chr$(0) puts the
    // terminator first and gives an empty string.
    char text[2] = {static_cast<char>(rt.getIntParam(1) & 0xFF), '\0'};
    rt.setStringResult(text);
}

void fnLen(IDLL_Vornic_Runtime& rt) {
    // The length is in bytes up to the first NUL.
    rt.setIntResult(static_cast<int>(std::string(rt.getStringParam(1)).size()));
}

void fnLeft(IDLL_Vornic_Runtime& rt) {
    std::string text = rt.getStringParam(2);
    int count = rt.getIntParam(1);
    // A count of 0 or less gives an empty string and one at or past the length gives the whole
    // text; left$("hello", 3) gives "hel".
    if (count <= 0) text.clear();
    else if (static_cast<std::size_t>(count) < text.size()) text.resize(static_cast<std::size_t>(count));
    rt.setStringResult(text.c_str());
}

void fnRight(IDLL_Vornic_Runtime& rt) {
    std::string text = rt.getStringParam(2);
    int count = rt.getIntParam(1);
    if (count <= 0) text.clear();
    else if (static_cast<std::size_t>(count) < text.size()) text.erase(0, text.size() - static_cast<std::size_t>(count));
    rt.setStringResult(text.c_str());
}

void fnMid(IDLL_Vornic_Runtime& rt) {
    std::string text = rt.getStringParam(3);
    int64_t s = int64_t(rt.getIntParam(2)) - 1;   // 64-bit: "start" may be the smallest INT
    int64_t count = rt.getIntParam(1);
    // start is 1-based, and a start below 1 uses up part of the count. mid$("hello", -1, 4) gives
    // s = -2, so count becomes 2, s becomes 0, and the result is "he".
    if (s < 0) {
        count += s;
        s = 0;
    }
    std::string result;
    // A start past the end gives an empty string, and substr clips a count that runs past the end:
    // mid$("hello", 2, 3) gives "ell".
    if (count > 0 && !text.empty() && s < int64_t(text.size()))
        result = text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(count));
    rt.setStringResult(result.c_str());
}

// Case mapping as the C locale has it, whatever locale the toolkit installed: only the
// ASCII letters change.
void fnLowerCase(IDLL_Vornic_Runtime& rt) {
    std::string text = rt.getStringParam(1);
    // Bytes outside A to Z, including all bytes of 128 and above, are left as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    rt.setStringResult(text.c_str());
}

void fnUpperCase(IDLL_Vornic_Runtime& rt) {
    std::string text = rt.getStringParam(1);
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    rt.setStringResult(text.c_str());
}

// "%.8g" in the C locale, independent of the process's numeric locale.
void fnStr(IDLL_Vornic_Runtime& rt) {
    char text[20];
    // The end is one short of the buffer to leave room for the terminator. Precision 8 in general
    // format strips trailing zeros, so 0.1f gives "0.1" and 1e20 gives "1e+20".
    auto written = std::to_chars(text, text + sizeof text - 1, static_cast<double>(rt.getRealParam(1)),
                                 std::chars_format::general, 8);
    *written.ptr = '\0';
    rt.setStringResult(text);
}

// The number at the start of the text (base/numbertext.h); words such as "inf" are none.
void fnVal(IDLL_Vornic_Runtime& rt) { rt.setRealResult(leadingReal(rt.getStringParam(1))); }

// ---- random numbers, arguments, desktop ----

void fnRnd(IDLL_Vornic_Runtime& rt) { rt.setIntResult(nextStandardRandom()); }

void fnRandomizeSeed(IDLL_Vornic_Runtime& rt) {
    // The INT's bits become the unsigned state, so randomize -1 seeds with 4294967295.
    seedStandardRandom(static_cast<uint32_t>(rt.getIntParam(1)));
}

void fnRandomizeTime(IDLL_Vornic_Runtime&) {
    // Seeds from the current calendar time in seconds, so two runs started in the same second get
    // the same sequence.
    seedStandardRandom(static_cast<uint32_t>(std::time(nullptr)));
}

void fnArgCount(IDLL_Vornic_Runtime& rt) {
    rt.setIntResult(static_cast<int>(lib().arguments.size()));
}

void fnArg(IDLL_Vornic_Runtime& rt) {
    int index = rt.getIntParam(1);
    const std::vector<std::string>& args = lib().arguments;
    // Indexes count from 0, and an index out of range, negative ones included, gives an empty
    // string.
    rt.setStringResult(index >= 0 && static_cast<std::size_t>(index) < args.size()
                           ? args[static_cast<std::size_t>(index)].c_str() : "");
}

void fnBeep(IDLL_Vornic_Runtime&) { informationBeep(); }

void fnDesktopWidth(IDLL_Vornic_Runtime& rt) {
    // Gives 0 when no desktop has been supplied to the library.
    rt.setIntResult(lib().desktop ? lib().desktop->primaryScreenWidth() : 0);
}

void fnDesktopHeight(IDLL_Vornic_Runtime& rt) {
    rt.setIntResult(lib().desktop ? lib().desktop->primaryScreenHeight() : 0);
}

// The highest index of a one-dimensional array: 11 elements give 10, and an empty array gives -1.
void fnArrayMax(IDLL_Vornic_Runtime& rt) { rt.setIntResult(rt.getArrayDimension(1, 0) - 1); }

// ---- timers ----

void fnInitTimer(IDLL_Vornic_Runtime&) { lib().timerBase = lib().clock->elapsedMs(); }

void fnWaitTimer(IDLL_Vornic_Runtime& rt) {
    int64_t wake = 0;
    // waitTimer decides whether a wait is needed and fills in the wake time; only then is a wait
    // begun.
    if (lib().waitTimer(rt.getIntParam(1), wake)) lib().beginWait(rt, wake);
}

// The syncTimer result is returned as the language's truth value.
void fnSyncTimer(IDLL_Vornic_Runtime& rt) { rt.setIntResult(truth(lib().syncTimer(rt.getIntParam(1)))); }

void fnSyncTimerCatchUp(IDLL_Vornic_Runtime& rt) { lib().setCatchUpLimit(rt.getIntParam(1)); }

void fnTickCountElapsed(IDLL_Vornic_Runtime& rt) {
    bool wait = false;
    int64_t wake = 0;
    // The first argument is parameter 2. The result is set before any wait begins, so the program
    // receives it when the wait ends.
    int32_t result = lib().tickCountElapsed(rt.getIntParam(2), rt.getIntParam(1), wait, wake);
    rt.setIntResult(result);
    if (wait) lib().beginWait(rt, wake);
}

// Seconds as whole milliseconds: truncated through 64 bits, then the low 32 bits; a value
// outside the 64-bit range (or NaN) gives 0.
int32_t secondsToMs(float seconds) {
    // Seconds become milliseconds: 1.5 gives 1500. A value of 5000000 seconds gives 5000000000 ms,
    // whose low 32 bits are 705032704.
    float ms = seconds * 1000.0f;
    int64_t whole = ms >= -9223372036854775808.0f && ms < 9223372036854775808.0f ? static_cast<int64_t>(ms) : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

void fnSecondsElapsed(IDLL_Vornic_Runtime& rt) {
    bool wait = false;
    int64_t wake = 0;
    int32_t result = lib().tickCountElapsed(secondsToMs(rt.getRealParam(2)), secondsToMs(rt.getRealParam(1)),
                                            wait, wake);
    // The integer millisecond result is divided in double and returned as seconds.
    rt.setRealResult(static_cast<float>(result / 1000.0));
    if (wait) lib().beginWait(rt, wake);
}

void fnSleep(IDLL_Vornic_Runtime& rt) {
    int ms = rt.getIntParam(1);
    // A time below 1 ms returns at once with no wait; otherwise the wake time is the clock's
    // current milliseconds plus ms.
    if (ms >= 1) lib().beginWait(rt, lib().clock->elapsedMs() + ms);
}

void fnTickCount(IDLL_Vornic_Runtime& rt) {
    // Only the low 32 bits of the elapsed milliseconds are kept, so the value turns negative after
    // 2^31 ms and wraps after 2^32 ms.
    rt.setIntResult(static_cast<int32_t>(static_cast<uint32_t>(lib().clock->elapsedMs())));
}

}  // namespace

bool StandardLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    // true is -1, the value with all bits set.
    r.registerIntConstant("true", -1);
    r.registerIntConstant("false", 0);
    r.registerIntConstant("rnd_max", 32767);
    r.registerRealConstant("m_pi", 3.14159274f);
    r.registerRealConstant("m_e", 2.71828175f);

    // The order fixes each function's index in compiled code: append only.
    r.registerFunction("abs", unary<absolute>, DLL_BASIC_REAL);
    // addParam, setNoBrackets and setTimeshare apply to the function registered just before them,
    // so each registration must be followed by its own calls.
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("asc", fnAsc, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_STRING);
    r.registerFunction("atn", unary<arcTangent>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("chr$", fnChr, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("cos", unary<cosine>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("exp", unary<naturalExp>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("int", fnInt, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("left$", fnLeft, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("len", fnLen, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_STRING);
    r.registerFunction("log", unary<logarithm>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("mid$", fnMid, DLL_BASIC_STRING);
    // Arguments are the text, the start and then the count, which is why fnMid reads the text as
    // parameter 3.
    r.addParam(DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("pow", fnPow, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("right$", fnRight, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("rnd", fnRnd, DLL_BASIC_INT);
    r.registerFunction("sgn", fnSgn, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("sin", unary<sine>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("sqrt", unary<squareRoot>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    // sqr is a second name for the same function, with its own index.
    r.registerFunction("sqr", unary<squareRoot>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("str$", fnStr, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("val", fnVal, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_STRING);
    r.registerFunction("tan", unary<tangent>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("tanh", unary<hyperbolicTangent>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("sind", unary<sinDegrees>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("cosd", unary<cosDegrees>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("tand", unary<tanDegrees>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("atand", unary<atanDegrees>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("atnd", unary<atanDegrees>, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("atn2", fnAtn2, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("atn2d", fnAtn2d, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.registerFunction("lcase$", fnLowerCase, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_STRING);
    r.registerFunction("ucase$", fnUpperCase, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_STRING);
    r.registerVoidFunction("randomize", fnRandomizeSeed);
    r.addParam(DLL_BASIC_INT);
    // The INT form of randomize is registered here and the form with no argument is registered
    // later, so each keeps its own index.
    r.setNoBrackets();
    r.registerFunction("argcount", fnArgCount, DLL_BASIC_INT);
    r.registerFunction("arg", fnArg, DLL_BASIC_STRING);
    r.addParam(DLL_BASIC_INT);

    r.registerVoidFunction("inittimer", fnInitTimer);
    r.registerVoidFunction("waittimer", fnWaitTimer);
    r.addParam(DLL_BASIC_INT);
    // Each function that can call beginWait (waittimer, tickcountelapsed, secondselapsed and
    // sleep) is marked with setTimeshare.
    r.setTimeshare();
    r.registerFunction("synctimer", fnSyncTimer, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.registerVoidFunction("synctimercatchup", fnSyncTimerCatchUp);
    r.addParam(DLL_BASIC_INT);
    r.registerFunction("tickcountelapsed", fnTickCountElapsed, DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.addParam(DLL_BASIC_INT);
    r.setTimeshare();
    r.registerFunction("secondselapsed", fnSecondsElapsed, DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.addParam(DLL_BASIC_REAL);
    r.setTimeshare();
    r.registerVoidFunction("randomize", fnRandomizeTime);
    r.setNoBrackets();
    r.registerVoidFunction("sleep", fnSleep);
    r.addParam(DLL_BASIC_INT);
    r.setTimeshare();

    r.registerVoidFunction("beep", fnBeep);
    r.registerFunction("tickcount", fnTickCount, DLL_BASIC_INT);
    r.registerFunction("desktopwidth", fnDesktopWidth, DLL_BASIC_INT);
    r.registerFunction("desktopheight", fnDesktopHeight, DLL_BASIC_INT);
    r.registerFunction("arraymax", fnArrayMax, DLL_BASIC_INT);
    // The one parameter is an INT array of 1 dimension, whose first dimension fnArrayMax reads.
    r.addArrayParam(DLL_BASIC_INT, 1);
    return true;
}
