// The breakpoint list.
#include "vm/debugger.h"

#include <algorithm>

// Searches in insertion order and tests the line before the file key. Add and toggle append a pair
// only when it is absent, so each pair is in the list at most once and the first match is the only
// one.
std::vector<Breakpoint>::const_iterator Debugger::findBreakpoint(const std::string& file, int32_t line) const {
    return std::find_if(list.begin(), list.end(),
                        [&](const Breakpoint& b) { return b.line == line && b.file == file; });
}

bool Debugger::isBreakpoint(const std::string& file, int32_t line) const {
    return findBreakpoint(file, line) != list.end();
}

void Debugger::addBreakpoint(const std::string& file, int32_t line) {
    // A pair that is already present is skipped, so a single removeBreakpoint always clears it,
    // however often it was added.
    if (!isBreakpoint(file, line)) list.push_back({file, line});
}

void Debugger::removeBreakpoint(const std::string& file, int32_t line) {
    auto it = findBreakpoint(file, line);
    if (it != list.end()) list.erase(it);
}

void Debugger::toggleBreakpoint(const std::string& file, int32_t line) {
    auto it = findBreakpoint(file, line);
    if (it != list.end())
        list.erase(it);
    else
        list.push_back({file, line});
}

int32_t Debugger::breakpointLine(int32_t index) const {
    if (index < 0 || size_t(index) >= list.size()) return -1;
    const Breakpoint& b = list[size_t(index)];
    // Index is a position in insertion order. The stored file key and line go through the
    // preprocessor's mapping, which gives -1 when that source line produced no merged line.
    return mapping.mainFromSource(b.file, b.line);
}
