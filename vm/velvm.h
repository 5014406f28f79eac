// The virtual machine: one compiled program (code, constants, types, functions, DATA) and its
// run-time state, executed in bounded slices by run().
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "vm/haserrorstate.h"
#include "vm/vmcode.h"
#include "vm/vmdata.h"
#include "vm/vmframestack.h"
#include "vm/vminstruction.h"
#include "vm/vmopcodes.h"
#include "vm/vmprogram.h"
#include "vm/vmrunform.h"
#include "vm/vmruntimeerrors.h"
#include "vm/vmstate.h"
#include "vm/vmstore.h"
#include "vm/vmtypelibrary.h"
#include "vm/vmuserfunc.h"
#include "vm/vmvaluestack.h"
#include "vm/vmvariables.h"

class vmResources;
class PluginManager;
class VelVMDLLAdapter;
class IVMDebugger;
class IDLL_Vornic_LongRunningFunction;
class IVMLongRunningFnDoneNotified;
class VelVM;

using vmStandardFunction = void (*)(VelVM& vm);

class VelVM : public HasErrorState {
public:
    vmTypeLibrary typeLibrary;
    vmData data;
    vmVariables variables;
    std::vector<std::string> stringConstants;
    vmStore strings;
    std::vector<vmResources*> resourceStores;  // cleared at every reset
    std::vector<vmUserFuncPrototype> prototypes;
    std::vector<vmUserFunc> userFunctions;
    std::vector<vmProgramDataElement> programData;
    int32_t dataReadPosition = 0;
    int32_t reg = 0, reg2 = 0;
    std::string regString, reg2String;
    int32_t currentFrame = -1;
    vmValueStack valueStack;
    vmFrameStack frames;
    std::vector<vmCodeBlock> codeBlocks;
    int32_t currentCodeBlock = 0;
    std::vector<vmDestructorEntry> stackDestructors, tempDestructors;
    PluginManager* pluginManager;        // not owned; null for a machine without libraries
    VelVMDLLAdapter* runtimeAdapter = nullptr;  // owned
    IVMDebugger* debugger;               // not owned; may be null
    vmCode code;  // remembers its changes for the run form
    std::vector<vmValType> typeTable;   // types that instructions name by index
    int32_t ip = 0;
    std::vector<vmPatchedOpcode> patchedOpcodes;
    std::vector<int32_t> tempBreakpoints;
    bool stopped = false;  // a breakpoint instruction was reached
    bool breakpointsPatched = false;
    IDLL_Vornic_LongRunningFunction* pendingFunction = nullptr;
    IVMLongRunningFnDoneNotified* doneNotifier = nullptr;  // set by the owner; may be null
    bool framePresented = false;  // set by the output window's after-swap hook; cleared by run
    std::vector<vmStandardFunction> standardFunctions;
    std::vector<vmStandardFunction> initFunctions;

    // Saved states not yet restored: while one is outstanding the machine runs evaluation
    // code on top of a paused program, and OP_RUN must not restart under it.
    int32_t outstandingSavedStates = 0;

    VelVM(PluginManager* pluginManager, IVMDebugger* debugger, int32_t maxDataSize, int32_t stackSize);
    ~VelVM() override;
    VelVM(const VelVM&) = delete;
    VelVM& operator=(const VelVM&) = delete;

    // Executes at most steps instructions. May throw vmArithmeticFault (see its header).
    void run(int32_t steps);
    // Instructions run() has executed, summed once per call: test runners limit steps by it.
    uint64_t instructionsExecuted = 0;
    // The last run ended because its step count was used up, not by an instruction (end,
    // time-share, breakpoint, error, RUN) or a pending long-running call.
    bool countUsedUp = false;
    // Ends the run under way, from any thread: after the instruction being executed, when
    // its work grows with its data (strings, arrays, frames unwound, calls out), else within
    // its count; countUsedUp is false then. Holds until clearInterrupt, so a run started
    // meanwhile executes at most the instructions up to its first such one.
    void interrupt() { interruptRequested.store(true, std::memory_order_relaxed); }
    void clearInterrupt() { interruptRequested.store(false, std::memory_order_relaxed); }
    bool interrupted() const { return interruptRequested.load(std::memory_order_relaxed); }
    // Runs every instruction by its own handler, none fused: the reference the fused run
    // form is tested against (vornic-run --plain). VORNIC_PLAIN_ONLY in the environment
    // makes it the default of every machine, so that whole test suites run both ways.
    bool plainOnly;
    // What run executes, derived from the code (vm/vmrunform.h).
    vmRunForm runForm;
    // Clears the run-time state, keeps the program.
    void reset();
    // Prepares a run from the beginning.
    void restart();
    // Drops the whole program; the error state is kept.
    void newProgram();
    int32_t typeTableIndex(const vmValType& type);
    int32_t addStringConstant(const std::string& text);
    // Appends a code block whose main code starts at the end of the code; it becomes current.
    int32_t newCodeBlock();
    bool isCodeBlockIndexValid(int32_t index) const { return index >= 0 && size_t(index) < codeBlocks.size(); }

    // ---- breakpoints and stepping (velvmdebug.cpp) ----
    // Puts every breakpoint and temporary breakpoint into the code; nothing while they are in.
    void patchBreakpoints();
    // OP_BREAKPT over instruction index, remembering its opcode; never the last instruction
    // (the program's OP_END) nor one already patched.
    void patchOpcode(int32_t index);
    // Writes back every opcode a breakpoint replaced; breakpointsPatched becomes false.
    void clearPatchedOpcodes();
    // Takes the patches out (when in) and forgets the step targets.
    void clearTempBreakpoints();
    // Temporary breakpoints wherever execution can arrive after the current line: the next
    // line, jump targets, returns, and with stepInto the code of what the line calls.
    void stepOverTarget(bool stepInto);
    // A temporary breakpoint at the newest frame's return address; false when there is none.
    bool stepOutTarget();

    // ---- evaluating expressions on a paused program (velvmstate.cpp) ----
    // Records the program's state; the evaluation's temporaries then start above the
    // program's, and a pending long-running call is taken out of the machine.
    vmState saveState();
    // Cuts back everything the evaluation added and puts the recorded state back; a
    // long-running call the evaluation began is dropped as restart drops one. Not
    // covered: globals it changed, dataReadPosition, currentCodeBlock, string constants,
    // and the slots of strings it left on the value stack (reclaimed at the next reset).
    void restoreState(const vmState& state);
    // The text of a value for watches and hints, at most budget characters: a piece that does
    // not fit is dropped whole. Throws vmBadDataRead when the value leads outside the data
    // memory (the watch shows "An exception occurred").
    std::string valueToString(int32_t value, const vmValType& type, int32_t budget) const;

    // The program has ended: ip rests on OP_END or OP_STOP, with no error and nothing pending.
    bool programEnded() const;

    // ---- long-running library calls and the program stream (velvmlibrary.cpp, vmstatefile.cpp) ----
    // fn becomes the pending call; one already pending is dropped first (the notifier is told).
    void setLongRunningFunction(IDLL_Vornic_LongRunningFunction* fn);
    // The pending call has finished: deleted when it asks, the notifier told.
    void endLongRunningFunction();
    void streamOut(std::ostream& out) const;
    const vmInstruction* currentInstruction() const {
        return ip >= 0 && size_t(ip) < code.size() ? &code[size_t(ip)] : nullptr;
    }

    // ---- data memory (each failing check reports through setError and answers false) ----
    bool checkVariableSize(const vmValType& type);
    bool checkLocalVariableSize(const vmValType& type);
    bool checkArrayDims(vmValType& type);
    void copyValue(int32_t source, int32_t destination, const vmValType& type);
    bool copyData(int32_t source, int32_t destination, vmValType type);
    bool copyToUserStack(const vmValType& type);
    bool moveToTemp(const vmValType& type);
    void duplicateStrings(int32_t address, const vmValType& type);
    void freeStrings(int32_t address, const vmValType& type, int32_t keepFrom, int32_t keepTo);
    void registerDestructor(int32_t address, int32_t typeIndex);
    void unwindStackDestructors(int32_t limit);
    void unwindTempDestructors(int32_t keepFrom, int32_t keepTo);
    bool checkPointerScope(int32_t storeAddress, int32_t pointer) const;
    bool checkPointersInside(int32_t valueAddress, const vmValType& type, int32_t storeAddress) const;
    // Words of the array at address, from its own header.
    int32_t arraySizeAt(int32_t address) const {
        return int32_t(int64_t(data.words[address]) * data.words[address + 1] + 2);
    }

private:
    std::atomic<bool> interruptRequested{false};  // see interrupt

    bool fail(vmRuntimeError e) {
        setError(vmRuntimeErrors[e]);
        return false;
    }
    void copyArrayElements(int32_t source, int32_t destination, const vmValType& type);
    bool dataRead(int8_t type);

    // ---- the library side (velvmlibrary.cpp: plug-in manager, runtime adapter, handle stores) ----
    void createRuntimeAdapter();
    void destroyRuntimeAdapter();
    // OP_CALL_DLL: library operand >> 24, function operand & 0xFFFFFF.
    void callLibraryFunction(int32_t operand);
    // OP_RUN after the restart: every library is stopped, then started again.
    void restartLibraries();
    // run() while a long-running function is pending.
    void pollPendingFunction();
    // Drops a pending long-running function (restart, newProgram).
    void dropPendingFunction();
    void clearResourceStores();

    // ---- frames and code blocks (velvmframes.cpp); each answers false after setError ----
    bool pushFunctionFrame(int32_t userFunction);
    // pushFunctionFrame once the frame count is known to be below VM_MAX_FRAMES.
    void openFunctionFrame(int32_t userFunction);
    bool pushGosubFrame();  // returns to ip + 1
    bool declareLocal(int32_t local);
    // The function stack has room for a parameter's word.
    bool hasParamRoom() const { return data.stackTop - data.tempTop >= 1; }
    // Parameter local of the newest frame on the function stack, holding value (a word, or for
    // a string a new slot with regString's text); hasParamRoom must hold. Its address.
    int32_t saveParam(int32_t local, int8_t type, int32_t value);
    void callUserFunc();
    void returnUserFunc(bool freeTemporaries);
    bool returnFromGosub();
    bool execCodeBlock();
    bool createRuntimeFrame(int32_t runtimeFunction);
    bool createFuncPtrFrame();
    bool checkFuncPtr(int32_t prototype);

    // ---- value text (velvmvaluetext.cpp) ----
    void appendValueText(std::string& out, int32_t value, const vmValType& type, int32_t& budget) const;
    void appendArrayText(std::string& out, int32_t address, const vmValType& type, int32_t& budget) const;
    void appendStructureText(std::string& out, int32_t address, const vmValType& type, int32_t& budget) const;
    // The address when it lies inside the data memory (word 0 excluded); else vmBadDataRead.
    int32_t checkedAddress(int64_t address) const;
    int32_t readWord(int64_t address) const { return data.words[size_t(checkedAddress(address))]; }
};
