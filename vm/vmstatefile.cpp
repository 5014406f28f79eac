// The program stream (VelVM::streamOut) and "program.vm": sections in their fixed order,
// every integer little-endian, and the used-function lists a player links against.
#include "vm/vmstatefile.h"

#include "vm/pluginmanager.h"
#include "vm/velvm.h"
#include "vm/vmstreamwriter.h"

#include "platform/linuxfiles.h"
#include "platform/linuxfilewrite.h"

#include <sstream>
#include <stdexcept>

namespace {

// The program's own opcodes: breakpoints patched into the code are written as what they
// replaced, so the stream never holds OP_BREAKPT and patched calls are still marked.
std::vector<uint8_t> programOpcodes(const VelVM& vm) {
    // Starts from the code as it stands now, OP_BREAKPT included. The reverse walk below lets the
    // earliest record of an index be written last, so it wins, and records whose index falls
    // outside the code are skipped.
    std::vector<uint8_t> ops(vm.code.size());
    for (std::size_t i = 0; i < vm.code.size(); ++i) ops[i] = vm.code[i].opcode;
    // The earliest record of an index holds the original opcode.
    for (auto it = vm.patchedOpcodes.rbegin(); it != vm.patchedOpcodes.rend(); ++it)
        if (it->index >= 0 && static_cast<std::size_t>(it->index) < ops.size()) ops[static_cast<std::size_t>(it->index)] = it->opcode;
    return ops;
}

std::string localName(const vmUserFuncPrototype& p, int32_t index) {
    for (const auto& entry : p.localNames)
        if (entry.second == index) return entry.first;
    return "???";
}

// Only entries marked used are written: index, name, parameter count and types, a return flag, and
// the return type only when there is one. The list ends with -1, which no entry can have, because
// buildNamedFuncSpecTable skips negative indexes.
void writeNamedList(vmStreamWriter& w, const std::vector<compNamedFuncSpec>& list) {
    for (const compNamedFuncSpec& f : list) {
        if (!f.used) continue;
        w.i32(f.index);
        w.text(f.name);
        w.i32(static_cast<int32_t>(f.params.size()));
        for (const vmValType& p : f.params) w.valType(p);
        w.u8(f.hasReturnValue ? 1 : 0);
        if (f.hasReturnValue) w.valType(f.returnType);
    }
    w.i32(-1);
}

// The index comes from an operand cast to uint32_t, so a negative operand becomes a large number
// and fails the size test. For example, -1 becomes 4294967295.
void mark(std::vector<compNamedFuncSpec>& list, uint32_t index) {
    if (index < list.size()) list[index].used = true;   // corrupt operands are ignored
}

}  // namespace

// Every section begins with its count, and the sections follow the fixed order: header and version
// 3, the plugins, fields, structures, variables, string constants, the type table, code, program
// data, prototypes, user functions and code blocks. A reader has to follow the same order.
void VelVM::streamOut(std::ostream& out) const {
    vmStreamWriter w(out);
    w.text("Vornic stream");
    w.i32(3);
    // The plugin manager writes straight to out. vmStreamWriter holds no buffer of its own, so its
    // bytes and the plugin bytes stay in the order they are written.
    if (pluginManager) pluginManager->streamOut(out);

    w.i32(static_cast<int32_t>(typeLibrary.fields.size()));
    for (const vmStructureField& f : typeLibrary.fields) {
        w.text(f.name);
        w.valType(f.type);
        w.i32(f.dataOffset);
    }
    w.i32(static_cast<int32_t>(typeLibrary.structures.size()));
    for (const vmStructure& s : typeLibrary.structures) {
        w.text(s.name);
        w.i32(s.firstField);
        w.i32(s.fieldCount);
        w.i32(s.dataSize);
        w.u8(s.containsString ? 1 : 0);
        w.u8(s.containsArray ? 1 : 0);
    }

    w.i32(static_cast<int32_t>(variables.variables.size()));
    for (const vmVariable& v : variables.variables) {
        w.text(v.name);
        w.i32(v.dataIndex);
        w.valType(v.type);
    }

    w.i32(static_cast<int32_t>(stringConstants.size()));
    for (const std::string& s : stringConstants) w.text(s);

    w.i32(static_cast<int32_t>(typeTable.size()));
    for (const vmValType& t : typeTable) w.valType(t);

    // Stream order differs from memory order: opcode, type, operand, line, column.
    std::vector<uint8_t> ops = programOpcodes(*this);
    w.i32(static_cast<int32_t>(code.size()));
    for (std::size_t i = 0; i < code.size(); ++i) {
        const vmInstruction& instr = code[i];
        w.u8(ops[i]);
        w.u8(static_cast<uint8_t>(instr.type));
        w.i32(instr.operand);
        w.i32(instr.sourceLine);
        w.u16(instr.sourceColumn);
    }

    w.i32(static_cast<int32_t>(programData.size()));
    for (const vmProgramDataElement& e : programData) {
        w.i32(e.basicType);
        w.i32(e.value);
    }

    w.i32(static_cast<int32_t>(prototypes.size()));
    for (const vmUserFuncPrototype& p : prototypes) {
        // The return type follows only when the flag is 1. The locals are written in index order,
        // each as a name and a type.
        w.u8(p.hasReturnValue ? 1 : 0);
        if (p.hasReturnValue) w.valType(p.returnType);
        w.i32(static_cast<int32_t>(p.localTypes.size()));
        for (std::size_t i = 0; i < p.localTypes.size(); ++i) {
            w.text(localName(p, static_cast<int32_t>(i)));
            w.valType(p.localTypes[i]);
        }
        w.i32(p.paramCount);
    }

    w.i32(static_cast<int32_t>(userFunctions.size()));
    for (const vmUserFunc& f : userFunctions) {
        w.i32(f.prototypeIndex);
        w.i32(f.programOffset);
    }

    w.i32(static_cast<int32_t>(codeBlocks.size()));
    for (const vmCodeBlock& b : codeBlocks) {
        w.text(b.name);
        w.i32(b.programOffset);
        w.i32(static_cast<int32_t>(b.runtimeFunctions.size()));
        for (int32_t r : b.runtimeFunctions) w.i32(r);
        w.i32(static_cast<int32_t>(b.functionNames.size()));
        for (const auto& entry : b.functionNames) {   // ascending by name
            w.text(entry.first);
            w.i32(entry.second);
        }
    }
}

// The table grows to the highest index plus one. For example, the names {"x"→2} give three
// entries, and entries 0 and 1 stay default. When several names share an index, the last name in
// the multimap's ascending order sets it. An index at or past specs.size() keeps no parameters and
// no return value.
std::vector<compNamedFuncSpec> buildNamedFuncSpecTable(const std::multimap<std::string, int32_t>& names,
                                                       const std::vector<compFuncSpec>& specs) {
    std::vector<compNamedFuncSpec> table;
    for (const auto& entry : names) {
        int32_t index = entry.second;
        if (index < 0) continue;
        if (table.size() < static_cast<std::size_t>(index) + 1) table.resize(static_cast<std::size_t>(index) + 1);
        compNamedFuncSpec& f = table[static_cast<std::size_t>(index)];
        f.index = index;
        f.name = entry.first;
        if (static_cast<std::size_t>(index) < specs.size()) {
            const compFuncSpec& spec = specs[static_cast<std::size_t>(index)];
            f.params = spec.params;
            f.hasReturnValue = spec.hasReturnValue;
            f.returnType = spec.returnType;
        }
        // Marking is done later by writeVMState from the call opcodes, so every entry starts
        // unused.
        f.used = false;
    }
    return table;
}

// The program stream comes first, then the standard function list, then the library count and one
// list per library. Only functions that a call opcode names are listed.
void writeVMState(std::ostream& out, const VelVM& machine, const IStandardFunctionTable& standard) {
    machine.streamOut(out);

    std::vector<compNamedFuncSpec> standardList =
        buildNamedFuncSpecTable(standard.standardFunctionIndex(), standard.standardFunctionSpecs());
    std::vector<std::vector<compNamedFuncSpec>> libraryLists;
    if (machine.pluginManager)
        for (const auto& library : machine.pluginManager->libraries)
            libraryLists.push_back(buildNamedFuncSpecTable(library->functionNames, library->resolvedSpecs));

    // The program opcodes are used instead of the code, so a call with a breakpoint patched over
    // it still counts as used.
    std::vector<uint8_t> ops = programOpcodes(machine);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        uint32_t operand = static_cast<uint32_t>(machine.code[i].operand);
        if (ops[i] == OP_CALL_FUNC) {
            mark(standardList, operand);
        } else if (ops[i] == OP_CALL_DLL) {
            // The top 8 bits of the operand select the library and the low 24 bits give the
            // function index. For example, 0x02000005 means library 2, function 5.
            uint32_t library = operand >> 24;
            if (library < libraryLists.size()) mark(libraryLists[library], operand & 0xFFFFFF);
        }
    }

    // This writer is a fresh one on the same stream, so its lists follow the bytes streamOut
    // wrote.
    vmStreamWriter w(out);
    writeNamedList(w, standardList);
    w.i32(static_cast<int32_t>(libraryLists.size()));
    for (const auto& list : libraryLists) writeNamedList(w, list);
}

// The whole body is built in memory before the file is touched, so an exception while building it
// leaves the file alone. A NotCreated status picks the "creating" text, and any other failure
// picks the "writing" text.
void writeVMStateFile(const std::string& path, const VelVM& machine, const IStandardFunctionTable& standard) {
    std::ostringstream body;
    writeVMState(body, machine, standard);
    const std::string bytes = body.str();
    const platform::FileWrite write = platform::writeFileReplacing(path, bytes.data(), bytes.size());
    if (write.written()) return;
    const char* text = write.status == platform::FileWriteStatus::NotCreated ? "Error creating VM state file."
                                                                              : "Error writing VM state file.";
    throw std::runtime_error(std::string(text) + " " + platform::fromOsName(path) + ": " +
                             platform::fromOsName(write.reason));
}
