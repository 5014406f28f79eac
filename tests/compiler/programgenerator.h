// A seeded generator of small BASIC programs: globals, arrays, INT and REAL expressions with
// every operator, text built by appending, if, for, while and do loops, functions and subs with parameters, locals
// and bounded recursion, gosub, printing, and now and then an error (an index out of range,
// an INT division by 0). Loops are bounded, so every program ends or fails; the same seed
// gives the same program.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class ProgramGenerator {
public:
    explicit ProgramGenerator(uint32_t seed) : rng(seed) {}
    std::string program();

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return pick(100) < percent; }
    const std::string& any(const std::vector<std::string>& list) { return list[size_t(pick(int(list.size())))]; }

    std::string intVariable();
    std::string assignable();  // never a loop counter
    std::string intExpression(int depth);
    std::string realExpression(int depth);
    std::string condition(int depth);
    std::string call(int depth);
    std::string stringStatement();
    void statements(int count, int depth, const std::string& indent);
    void statement(int depth, const std::string& indent);
    void line(const std::string& indent, const std::string& text) { lines.push_back(indent + text); }

    std::mt19937 rng;
    std::vector<std::string> lines;
    std::vector<std::string> locals;  // the current function's INT parameters and locals
    std::vector<std::string> assignableLocals;
    int loopDepth = 0;                // picks the loop counter of each nesting level
    int callableFunctions = 0;        // functions defined so far that statements may call
    bool inFunction = false;
};
