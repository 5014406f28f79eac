// How C data is laid out for a copy: an element code (or structure id), pointer level,
// array sizes and string length. Used by structure fields and the runtime's copies.
#pragma once

#include "vm/dllconstants.h"

#include <cstdarg>

struct DLLCTypeDescription {
    int elementCode = DLL_CTYPE_INT;   // a DLL_CTYPE_* code or a structure id above 0
    int pointerLevel = 0;
    bool pointerRaised = false;        // setCPointer raises the level once
    int dimCount = 0;
    int dims[DLL_MAX_DIMS] = {};       // entry 0 the innermost; the first size given the outermost
    int length = 0;                    // string length, or the byte count of padding

    static DLLCTypeDescription of(int code) {
        DLLCTypeDescription d;
        d.elementCode = code;
        return d;
    }

    // Sizes given outermost first; more than DLL_MAX_DIMS are cut off.
    void setDims(int count, const int* sizes) {
        if (count < 0) count = 0;
        if (count > DLL_MAX_DIMS) count = DLL_MAX_DIMS;
        dimCount = count;
        for (int i = 0; i < DLL_MAX_DIMS; ++i) dims[i] = 0;
        for (int i = 0; i < count; ++i) dims[count - 1 - i] = sizes[i];
    }
};

// Reads the int sizes of a "dims..." argument list (the count already read), at most
// DLL_MAX_DIMS of them, into sizes; returns how many were read.
inline int readDimArguments(int count, va_list args, int* sizes) {
    if (count < 0) count = 0;
    if (count > DLL_MAX_DIMS) count = DLL_MAX_DIMS;
    for (int i = 0; i < count; ++i) sizes[i] = va_arg(args, int);
    return count;
}
