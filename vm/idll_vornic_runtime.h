// What a library function uses while a program calls it: parameters, results, arrays and
// C-laid-out data copied through buffers, data words, long-running calls and errors.
#pragma once

#include "vm/dllconstants.h"
#include "vm/idll_vornic_longrunningfunction.h"

// Parameters are numbered from the LAST one: with (a, b, c), c is 1 and a is 3.
// "dims" arguments are a count (at most DLL_MAX_DIMS) followed by that many int sizes,
// outermost first; pass each size as an int.
// The operations are declared in the interface's fixed order; a separately compiled
// library depends on it.
class IDLL_Vornic_Runtime {
public:
    virtual int getIntParam(int index) = 0;
    virtual float getRealParam(int index) = 0;
    // Valid until the function returns.
    virtual const char* getStringParam(int index) = 0;
    virtual void setIntResult(int value) = 0;
    virtual void setRealResult(float value) = 0;
    virtual void setStringResult(const char* text) = 0;   // copied at once
    // Copies an array parameter into a C array of the given sizes, padding with 0 and
    // ignoring machine elements beyond the C sizes.
    virtual void getIntArrayParam(int index, int* dst, int dimCount, ...) = 0;
    virtual void getRealArrayParam(int index, float* dst, int dimCount, ...) = 0;
    // Element count of a dimension of an array parameter; 0 is the outermost.
    virtual int getArrayDimension(int index, int dimension) = 0;
    // The result becomes a new array of these sizes, filled from the C array.
    virtual void setIntArrayResult(const int* src, int dimCount, ...) = 0;
    virtual void setRealArrayResult(const float* src, int dimCount, ...) = 0;

    // A C type description, kept between calls: describe before every copy.
    virtual IDLL_Vornic_Runtime* beginCType(int cType) = 0;   // element code or structure id
    virtual IDLL_Vornic_Runtime* beginCStringType(int length) = 0;
    virtual void setCArrayDims(int dimCount, ...) = 0;
    virtual IDLL_Vornic_Runtime* setCPointer() = 0;           // once
    virtual void readParam(int index, void* dst) = 0;
    virtual void writeParam(int index, const void* src) = 0;  // by-reference, array or structure
    virtual void writeResult(const void* src) = 0;

    // Data words by address (addresses the program handed over).
    virtual int getIntAt(int address) = 0;
    virtual float getRealAt(int address) = 0;
    // At most maxLength - 1 bytes and a NUL; returns dst (untouched when maxLength < 1).
    virtual char* getStringAt(int address, char* dst, int maxLength) = 0;
    virtual void setIntAt(int address, int value) = 0;
    virtual void setRealAt(int address, float value) = 0;
    virtual void setStringAt(int address, const char* text) = 0;

    // The call continues after the function returns, as fn (register the function with
    // setTimeshare). Beginning another one drops this one.
    virtual void beginLongRunningFunction(IDLL_Vornic_LongRunningFunction* fn) = 0;
    virtual void endLongRunningFunction() = 0;
    // Stops the program with "Function error: " followed by the text; return at once.
    virtual void functionError(const char* text) = 0;
    // Makes the next conditional end of the time slice take effect.
    virtual void requestTimeshare() = 0;

protected:
    ~IDLL_Vornic_Runtime() = default;
};

// Every library function: called once per executed call, returns nothing.
using DLLFunction = void (*)(IDLL_Vornic_Runtime& runtime);
