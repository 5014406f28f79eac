// Counts the straight-line instruction sequences a program executes, by opcode and type, to
// choose the machine's fused forms from measurement. Fed one executed ip at a time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

class VelVM;

class SequenceCounter {
public:
    static constexpr size_t longest = 12;  // longer sequences than any fused form is worth

    // The instruction at ip is about to run.
    void executing(const VelVM& vm, int32_t ip);
    // Appends one "count<TAB>sequence" line per sequence seen to the file.
    void append(const std::string& path) const;

private:
    std::vector<std::string> run;  // the straight-line run ending at the last ip, newest last
    int32_t lastIp = -2;
    bool lastTransfers = false;  // the last instruction may leave the straight line
    std::unordered_map<std::string, uint64_t> counts;
};
