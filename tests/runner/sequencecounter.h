// Counts what a program executes, to choose the machine's fused forms from measurement: the
// straight-line instruction sequences by opcode and type, and the handlers the fused run form
// dispatches to for them (vm/vmrunform.h). Fed one executed ip at a time.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class VelVM;

class SequenceCounter {
public:
    static constexpr size_t longest = 12;  // longer sequences than any fused form is worth

    // The instruction at ip is about to run.
    void executing(const VelVM& vm, int32_t ip);
    // Appends to the file one "sequence<TAB>count<TAB>opcodes" line per sequence seen and one
    // "handler<TAB>count<TAB>name" line per handler the fused run form would dispatch to.
    // Answers the system's error of the first write (or the close) that failed, 0 when none did.
    int append(const std::string& path) const;

private:
    std::vector<std::string> run;  // the straight-line run ending at the last ip, newest last
    int32_t lastIp = -2;
    bool lastTransfers = false;  // the last instruction may leave the straight line
    size_t coveredAhead = 0;     // instructions still inside the fused sequence under way
    std::unordered_map<std::string, uint64_t> sequences, handlers;
};
