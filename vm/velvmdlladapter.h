// The runtime every library function receives: reads the call's arguments off the machine's
// value stack, sets results, copies arrays and C-laid-out data, and reaches data words.
#pragma once

#include "vm/dllctypedescription.h"
#include "vm/idll_vornic_runtime.h"
#include "vm/vmvaltype.h"

#include <cstddef>
#include <cstdint>

class VelVM;
class PluginStructure;
class PluginStructureStore;

class VelVMDLLAdapter final : public IDLL_Vornic_Runtime {
public:
    VelVMDLLAdapter(VelVM& machine, const PluginStructureStore& structures);
    ~VelVMDLLAdapter() = default;

    int getIntParam(int index) override;
    float getRealParam(int index) override;
    const char* getStringParam(int index) override;
    void setIntResult(int value) override;
    void setRealResult(float value) override;
    void setStringResult(const char* text) override;
    void getIntArrayParam(int index, int* dst, int dimCount, ...) override;
    void getRealArrayParam(int index, float* dst, int dimCount, ...) override;
    int getArrayDimension(int index, int dimension) override;
    void setIntArrayResult(const int* src, int dimCount, ...) override;
    void setRealArrayResult(const float* src, int dimCount, ...) override;
    IDLL_Vornic_Runtime* beginCType(int cType) override;
    IDLL_Vornic_Runtime* beginCStringType(int length) override;
    void setCArrayDims(int dimCount, ...) override;
    IDLL_Vornic_Runtime* setCPointer() override;
    void readParam(int index, void* dst) override;
    void writeParam(int index, const void* src) override;
    void writeResult(const void* src) override;
    int getIntAt(int address) override;
    float getRealAt(int address) override;
    char* getStringAt(int address, char* dst, int maxLength) override;
    void setIntAt(int address, int value) override;
    void setRealAt(int address, float value) override;
    void setStringAt(int address, const char* text) override;
    void beginLongRunningFunction(IDLL_Vornic_LongRunningFunction* fn) override;
    void endLongRunningFunction() override;
    void functionError(const char* text) override;
    void requestTimeshare() override;

    // The forms the "dims..." entries forward to: sizes outermost first, 4-byte elements.
    void copyArrayParam(int index, void* dst, int count, const int* sizes);
    void setArrayResult(const void* src, int32_t basicType, int count, const int* sizes);

    VelVM& machine;
    const PluginStructureStore& structures;
    DLLCTypeDescription cType;   // kept between calls: a library describes before every copy

private:
    int32_t& argument(int index);
    // New zeroed temporary data of n words at tempTop; 0 (with the machine's error set)
    // when it does not fit below the function stack.
    int32_t allocTemp(int64_t words);
    void raiseForAddress();

    // Descriptor-driven copies; the cursors advance past what was copied.
    int64_t cBytes(const DLLCTypeDescription& d) const;        // the whole value in C
    int64_t machineWords(const DLLCTypeDescription& d) const;  // the whole value in the machine
    void writeHeaders(int32_t address, const DLLCTypeDescription& d);
    void toC(int32_t address, uint8_t* c, const DLLCTypeDescription& d);
    void fromC(int32_t address, const uint8_t* c, const DLLCTypeDescription& d);
    void arrayToC(int32_t address, uint8_t* c, const DLLCTypeDescription& d, int level);
    void arrayFromC(int32_t address, const uint8_t* c, const DLLCTypeDescription& d, int level);
    // Calls visit(element address, C offset) for each element both arrays have at level.
    template <class Visit>
    void forSharedElements(int32_t address, const DLLCTypeDescription& d, int level, Visit visit) const;
    // Calls visit(machine word offset, C offset, field type) for each field of s in order.
    template <class Visit>
    void forEachField(const PluginStructure& s, Visit visit) const;
    void elementToC(int32_t address, uint8_t* c, const DLLCTypeDescription& d);
    void elementFromC(int32_t address, const uint8_t* c, const DLLCTypeDescription& d);
    void scalarToC(int32_t word, uint8_t* c, const DLLCTypeDescription& d);
    // The C scalar as a machine word; a STRING goes into slot (allocated into word when 0).
    void scalarFromC(int32_t& word, const uint8_t* c, const DLLCTypeDescription& d);
    // A library's text into the string register, or into the slot in word (allocated when 0).
    // Past a bound of the string store the call fails "String too long" and nothing is kept.
    void setRegisterString(const char* text, std::size_t length);
    void setSlotString(int32_t& word, const char* text, std::size_t length);
};
