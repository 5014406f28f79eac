// The virtual machine: construction, reset, restart and new program.
#include "vm/velvm.h"

#include <cstdlib>

// Members are built in declaration order, so typeLibrary, data and strings already exist when
// variables and valueStack are given references to them.
VelVM::VelVM(PluginManager* pluginManager, IVMDebugger* debugger, int32_t maxDataSize, int32_t stackSize)
    : data(maxDataSize, stackSize),
      variables(data, typeLibrary),
      valueStack(strings),
      pluginManager(pluginManager),
      debugger(debugger),
      plainOnly(std::getenv("VORNIC_PLAIN_ONLY") != nullptr) {
    createRuntimeAdapter();
    newProgram();
}

VelVM::~VelVM() { destroyRuntimeAdapter(); }

void VelVM::reset() {
    variables.deallocateAll();
    strings.clear();
    valueStack.clear();
    frames.clear();
    stackDestructors.clear();
    tempDestructors.clear();
    currentFrame = -1;
    currentCodeBlock = 0;
    clearResourceStores();
    reg = reg2 = 0;
    regString.clear();
    reg2String.clear();
    dataReadPosition = 0;
}

void VelVM::restart() {
    // A pending long-running call is dropped before reset clears the state around it, and the
    // error flag is cleared so the new run starts clean.
    dropPendingFunction();
    error = false;
    reset();
    // The init functions run after reset, so what they set up is not wiped out before the program
    // starts.
    for (vmStandardFunction f : initFunctions) f(*this);
    ip = 0;
    stopped = false;
}

void VelVM::newProgram() {
    dropPendingFunction();
    reset();
    // Unlike restart, error is left as it is here, so an earlier error still shows after the
    // program is dropped.
    variables.clear();
    programData.clear();
    codeBlocks.clear();
    stringConstants.clear();
    code.clear();
    typeTable.clear();
    userFunctions.clear();
    prototypes.clear();
    ip = 0;
    stopped = false;
    patchedOpcodes.clear();
    tempBreakpoints.clear();
    breakpointsPatched = false;
}

int32_t VelVM::typeTableIndex(const vmValType& type) {
    // equalsByRef: a pointer to a structure and the structure by reference are copied and
    // initialised differently, so they must not share an entry.
    for (size_t i = 0; i < typeTable.size(); ++i)
        if (typeTable[i].equalsByRef(type)) return int32_t(i);
    // A type with no equal entry is appended, and its index is the new last slot: an empty table
    // gives 0.
    typeTable.push_back(type);
    return int32_t(typeTable.size()) - 1;
}

int32_t VelVM::addStringConstant(const std::string& text) {
    stringConstants.push_back(text);
    return int32_t(stringConstants.size()) - 1;
}

bool VelVM::programEnded() const {
    const vmInstruction* i = currentInstruction();
    // An ip outside the code yields null, so the program counts as not ended.
    return i && (i->opcode == OP_END || i->opcode == OP_STOP) && !error && !pendingFunction;
}

int32_t VelVM::newCodeBlock() {
    vmCodeBlock block;
    // The block starts at the current end of the code, so its first instruction is the next one
    // emitted.
    block.programOffset = int32_t(code.size());
    codeBlocks.push_back(block);
    currentCodeBlock = int32_t(codeBlocks.size()) - 1;
    return currentCodeBlock;
}
