// The sequence counter of vornic-run's --sequences mode.
#include "tests/runner/sequencecounter.h"

#include <cerrno>
#include <cstdio>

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

// Opcodes that may jump, call out or end the slice: a fused sequence holds them only last.
bool transfers(uint8_t opcode) {
    switch (opcode) {
    case OP_END:
    case OP_TIMESHARE:
    case OP_COND_TIMESHARE:
    case OP_JUMP:
    case OP_JUMP_TRUE:
    case OP_JUMP_FALSE:
    case OP_CALL_FUNC:
    case OP_CALL_DLL:
    case OP_CALL:
    case OP_CALL_USER_FUNC:
    case OP_RETURN:
    case OP_RETURN_USER_FUNC:
    case OP_NO_VALUE_RETURNED:
    case OP_EXEC:
    case OP_STOP:
    case OP_RUN:
    case OP_BREAKPT: return true;
    default: return false;
    }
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
        sequences[key]++;
    }
    // A dispatch wherever no fused sequence under way covers the instruction.
    if (coveredAhead > 0 && ip == lastIp + 1) {
        coveredAhead--;
    } else {
        const uint16_t fused = vmRunForm::fusedHandlerAt(vm.code, size_t(ip));
        handlers[fused ? vmRunForm::handlerName(fused) : run.back()]++;
        coveredAhead = vmRunForm::handlerLength(fused) - 1;
    }
    lastIp = ip;
    lastTransfers = transfers(at->opcode);
}

int SequenceCounter::append(const std::string& path) const {
    FILE* out = std::fopen(path.c_str(), "a");
    if (!out) return errno;
    int error = 0;
    auto line = [&](const char* kind, uint64_t count, const std::string& text) {
        if (error == 0 && std::fprintf(out, "%s\t%llu\t%s\n", kind, static_cast<unsigned long long>(count),
                                       text.c_str()) < 0)
            error = errno;
    };
    for (const auto& [sequence, count] : sequences) line("sequence", count, sequence);
    for (const auto& [name, count] : handlers) line("handler", count, name);
    // A full disk often shows only when the buffer goes out, at the flush or the close.
    if (std::fflush(out) != 0 && error == 0) error = errno;
    if (std::fclose(out) != 0 && error == 0) error = errno;
    return error;
}
