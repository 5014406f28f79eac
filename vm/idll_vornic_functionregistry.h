// What a library registers through while it loads: constants, functions with their parameter
// and result types and call flags, shared structures, published interfaces, object stores.
#pragma once

#include "vm/idll_vornic_objectstore.h"
#include "vm/idll_vornic_runtime.h"

// Every registration applies to the function or structure begun most recently; operations
// on the current one do nothing when there is none. Type codes are DLL_BASIC_* codes or
// structure ids. Functions are numbered in registration order from 0.
// The operations are declared in the interface's fixed order.
class IDLL_Vornic_FunctionRegistry {
public:
    virtual void registerStringConstant(const char* name, const char* text) = 0;
    virtual void registerIntConstant(const char* name, int value) = 0;
    virtual void registerRealConstant(const char* name, float value) = 0;
    virtual void registerVoidFunction(const char* name, DLLFunction fn) = 0;
    virtual void registerFunction(const char* name, DLLFunction fn, int returnType) = 0;
    virtual void registerArrayFunction(const char* name, DLLFunction fn, int elementType,
                                       int dimensionCount) = 0;
    virtual void registerStructureFunction(const char* name, DLLFunction fn, int structureId) = 0;
    virtual void setReturnArrayDims(int dimensionCount) = 0;
    virtual void setReturnPointerLevel(int level) = 0;
    virtual void setNoBrackets() = 0;          // procedures only
    virtual void setTimeshare() = 0;           // the time slice always ends after a call
    virtual void addParam(int type) = 0;
    virtual void addArrayParam(int type, int dimensionCount) = 0;   // by reference
    virtual void addStructureParam(int structureId) = 0;            // by reference
    virtual void makeParamArray(int dimensionCount) = 0;            // the last parameter
    virtual void setParamPointerLevel(int level) = 0;
    virtual void makeParamByRef() = 0;
    // 0 when the name is taken.
    virtual int registerStructure(const char* name, int versionMajor, int versionMinor) = 0;
    virtual void addStructurePadding(int byteCount) = 0;
    virtual void addStructureField(const char* name, int cType) = 0;
    virtual void addStructureStringField(const char* name, int length) = 0;
    virtual void setFieldArrayDims(int dimCount, ...) = 0;   // sizes outermost first
    virtual void setFieldPointerLevel(int level) = 0;
    // Exactly these versions, else 0.
    virtual int findStructure(const char* name, int versionMajor, int versionMinor) = 0;
    virtual void registerInterface(void* object, const char* name, int versionMajor,
                                   int versionMinor) = 0;
    virtual void* findInterface(const char* name, int versionMajor, int versionMinor) = 0;
    // The store belongs to the host, which deletes it.
    virtual IDLL_Vornic_ObjectStore* createObjectStore(IDLL_Vornic_ObjectStoreCallback* callback) = 0;
    // The time slice ends after a call that presented a frame.
    virtual void setConditionalTimeshare() = 0;

protected:
    ~IDLL_Vornic_FunctionRegistry() = default;
};
