// The sequence counter of vornic-run's --sequences mode.
#include "tests/runner/sequencecounter.h"

#include <fstream>

#include "vm/velvm.h"

namespace {

std::string instructionKey(const vmInstruction& i) {
    const char* name = opcodeName(i.opcode);
    std::string key = name ? name + 3 : "?";  // without "OP_"
    switch (i.type) {
    case VTP_INT: return key + ".i";
    case VTP_REAL: return key + ".r";
    case VTP_STRING: return key + ".s";
    case VTP_FUNC_PTR: return key + ".f";
    default: return key;
    }
}

// Opcodes after which the next instruction may not be the following one.
bool transfers(uint8_t opcode) {
    return (opcode >= OP_JUMP && opcode <= OP_CHECK_FUNC_PTR) || opcode == OP_END || opcode == OP_TIMESHARE ||
           opcode == OP_COND_TIMESHARE || opcode == OP_RUN || opcode == OP_BREAKPT;
}

}  // namespace

void SequenceCounter::executing(const VelVM& vm, int32_t ip) {
    const vmInstruction* at = ip >= 0 && size_t(ip) < vm.code.size() ? &vm.code[size_t(ip)] : nullptr;
    if (!at) return;
    if (ip != lastIp + 1 || lastTransfers) run.clear();
    if (run.size() == longest) run.erase(run.begin());
    run.push_back(instructionKey(*at));
    std::string key;
    for (size_t n = run.size(); n-- > 0;) {
        key = key.empty() ? run[n] : run[n] + " " + key;
        counts[key]++;
    }
    lastIp = ip;
    lastTransfers = transfers(at->opcode);
}

void SequenceCounter::append(const std::string& path) const {
    std::ofstream out(path, std::ios::app);
    for (const auto& [sequence, count] : counts) out << count << '\t' << sequence << '\n';
}
