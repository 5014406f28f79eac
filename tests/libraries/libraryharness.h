// Calls library functions the way compiled code does: arguments on a real machine's value
// stack (arrays in its temporary data), the function found by name and parameter types in
// the real plug-in manager, results read back from the machine's registers and data.
#pragma once

#include "platform/idesktopinfo.h"
#include "platform/isystemclock.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A clock that only moves when told or when slept on; every sleep is recorded.
struct FakeClock final : ISystemClock {
    int64_t now = 0;
    std::vector<uint32_t> sleeps;
    int64_t elapsedMs() override { return now; }
    void sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
};

struct FakeDesktop final : IDesktopInfo {
    int width = 1920, height = 1080;
    int primaryScreenWidth() override { return width; }
    int primaryScreenHeight() override { return height; }
};

struct Arg {
    enum Kind { Int, Real, Str, Vec, Mat, IntArray, IntGrid } kind = Int;
    int32_t i = 0;
    float r = 0;
    std::string s;
    std::vector<float> reals;
    std::vector<int32_t> ints;
    int32_t outer = 0, inner = 0;   // IntGrid sizes
};
Arg I(int32_t v);
Arg R(float v);
Arg S(std::string v);
Arg V(std::vector<float> v);          // a 1-D REAL array
Arg M(std::vector<float> columns);    // a 4 by 4 REAL array, 16 values column by column
Arg IA(std::vector<int32_t> v);       // a 1-D INT array
// A 2-D INT array of outer by inner elements, element (i, j) at values[i * inner + j].
Arg IG(int32_t outer, int32_t inner, std::vector<int32_t> values);

struct CallResult {
    bool found = false;
    bool error = false;
    std::string errorText;
    int32_t i = 0;
    float r = 0;
    std::string s;
    std::vector<float> array;   // an array result, flattened outermost first
    std::vector<int32_t> dims;  // its element counts, outermost first
    bool pending = false;       // a long-running call was begun
};

class LibraryHarness {
public:
    // The libraries are added in index order; the harness does not own them.
    explicit LibraryHarness(std::vector<IDLL_Vornic_Plugin*> libraries);
    ~LibraryHarness();

    // The overload of name in library whose parameters match the arguments' kinds.
    CallResult call(int library, const std::string& name, const std::vector<Arg>& args);
    // Polls the pending long-running call until it finishes (at most maxPolls); the count.
    int pollUntilDone(int maxPolls = 1000);
    // A program run begins or ends: the manager's startAll / stopAll.
    bool startProgram();
    void endProgram();

    const compFuncSpec* spec(int library, const std::string& name, const std::vector<Arg>& args) const;

    PluginManager manager{true};
    std::unique_ptr<VelVM> vm;
};
