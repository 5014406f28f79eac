// The runtime adapter: parameters and results, whole-array copies, descriptor-driven copies
// between machine words and C memory, data words by address, errors and long-running calls.
#include "vm/velvmdlladapter.h"

#include "vm/pluginstructure.h"
#include "vm/velvm.h"

#include <algorithm>
#include <cstring>

namespace {

// REAL values live in machine words as the raw bit pattern of a float; memcpy copies those 4 bytes
// without a numeric conversion.
int32_t floatBits(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The inverse of floatBits: getRealParam, getRealAt and scalarToC use it to turn a REAL word back
// into its float.
float bitsFloat(int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// C data is packed: every access goes through memcpy.
template <typename T>
void putC(uint8_t* c, T value) {
    // Writes exactly sizeof(T) bytes at c, at any alignment; the caller must have that much room
    // in the C buffer.
    std::memcpy(c, &value, sizeof value);
}

// Reads sizeof(T) bytes from c in host byte order, at any alignment.
template <typename T>
T getC(const uint8_t* c) {
    T value;
    std::memcpy(&value, c, sizeof value);
    return value;
}

// Sizes of described values saturate here: far beyond any data memory, and never overflowing.
constexpr int64_t SIZE_LIMIT = int64_t(1) << 40;

// Gives size * count + plus, saturated at SIZE_LIMIT. For example, size 5, count 2 and plus 2 give
// 12. A count of zero or less still yields plus, so an empty machine array keeps its 2-word
// header. The division test runs before the multiply, so the product never overflows.
int64_t timesPlus(int64_t size, int32_t count, int64_t plus) {
    if (count <= 0) return plus;
    if (size > SIZE_LIMIT / count) return SIZE_LIMIT;
    return size * count + plus;
}

// A scalar is one machine word: not a structure (code not positive), not behind a pointer and not
// an array. It is what scalarToC and scalarFromC handle.
bool isScalar(const DLLCTypeDescription& d) {
    return d.elementCode < 0 && d.pointerLevel == 0 && d.dimCount == 0;
}

// The description of one element of an array: no dimensions.
DLLCTypeDescription elementOf(const DLLCTypeDescription& d) {
    // Stripping the dimensions leaves the element code, pointer level and length of d as they are.
    DLLCTypeDescription e = d;
    e.dimCount = 0;
    return e;
}

}  // namespace

// Only references are stored, so the machine and the structure store must outlive the adapter.
VelVMDLLAdapter::VelVMDLLAdapter(VelVM& machine, const PluginStructureStore& structures)
    : machine(machine), structures(structures) {}

// Argument 1 is the last one pushed.
int32_t& VelVMDLLAdapter::argument(int index) {
    // Index 1 is the last value pushed, index 2 the one before it, and so on, so index must lie in
    // 1..size. A reference is returned, which lets writeParam store a scalar straight back into
    // the caller's stack slot.
    vmWordStack& values = machine.valueStack.values;
    return values[values.size() - static_cast<std::size_t>(index)];
}

// ---- parameters and results ----

int VelVMDLLAdapter::getIntParam(int index) { return argument(index); }

// The argument word holds float bits, which are reinterpreted and not converted.
float VelVMDLLAdapter::getRealParam(int index) { return bitsFloat(argument(index)); }

// The argument word is a string slot of the machine's string store. The returned pointer points
// into that string and lasts only while the string is left unchanged.
const char* VelVMDLLAdapter::getStringParam(int index) {
    return machine.strings.text(argument(index)).c_str();
}

// Every plain result goes into the machine's single result register.
void VelVMDLLAdapter::setIntResult(int value) { machine.reg = value; }

void VelVMDLLAdapter::setRealResult(float value) { machine.reg = floatBits(value); }

// A null pointer is taken as empty text. The text goes to regString, and a length over the store's
// bound sets an error instead.
void VelVMDLLAdapter::setStringResult(const char* text) {
    setRegisterString(text ? text : "", text ? std::strlen(text) : 0);
}

// An array value starts with a count word and an element-size word, and its first element follows
// at address + 2. Each deeper dimension is therefore read from the first element's header. For int
// a[2][5], dimension 0 reads 2 at address and dimension 1 reads 5 at address + 2.
int VelVMDLLAdapter::getArrayDimension(int index, int dimension) {
    return machine.data.words[static_cast<std::size_t>(argument(index) + 2 * dimension)];
}

// ---- whole arrays through C buffers ----

void VelVMDLLAdapter::getIntArrayParam(int index, int* dst, int dimCount, ...) {
    // The variable arguments are read and released before the copy; count is the number of sizes
    // readDimArguments stored, outermost first.
    int sizes[DLL_MAX_DIMS];
    va_list args;
    va_start(args, dimCount);
    int count = readDimArguments(dimCount, args, sizes);
    va_end(args);
    copyArrayParam(index, dst, count, sizes);
}

// Same as getIntArrayParam; the REAL words are copied as raw float bits.
void VelVMDLLAdapter::getRealArrayParam(int index, float* dst, int dimCount, ...) {
    int sizes[DLL_MAX_DIMS];
    va_list args;
    va_start(args, dimCount);
    int count = readDimArguments(dimCount, args, sizes);
    va_end(args);
    copyArrayParam(index, dst, count, sizes);
}

// REAL words are float bits, so INT and REAL arrays copy alike, one 4-byte element a word.
void VelVMDLLAdapter::copyArrayParam(int index, void* dst, int count, const int* sizes) {
    // With no dimensions there is nothing to copy, and dst is left untouched.
    if (count < 1) return;
    // Recursive over levels, outermost first; C elements the machine array lacks are zeros.
    struct Copier {
        const std::vector<int32_t>& words;
        const int* sizes;
        int count;
        // step is the byte size of one element at this level, 4 times the product of the inner
        // sizes. With sizes {2,3}, level 0 steps 12 bytes and level 1 steps 4. An address of 0 or
        // less counts as an empty machine array, so its whole C region is zero-filled. Machine
        // elements beyond sizes[level] are never read.
        void copy(int32_t address, int level, uint8_t* dst) const {
            int64_t step = 4;
            for (int k = level + 1; k < count; ++k) step *= std::max(sizes[k], 0);
            int32_t machineCount = address > 0 ? words[static_cast<std::size_t>(address)] : 0;
            int32_t elementSize = address > 0 ? words[static_cast<std::size_t>(address) + 1] : 0;
            for (int j = 0; j < std::max(sizes[level], 0); ++j) {
                uint8_t* sub = dst + j * step;
                if (j >= machineCount) {
                    std::memset(sub, 0, static_cast<std::size_t>(step));
                    continue;
                }
                // Elements follow the 2-word header, each elementSize words long.
                int32_t element = address + 2 + j * elementSize;
                if (level == count - 1)
                    putC<int32_t>(sub, words[static_cast<std::size_t>(element)]);
                else
                    copy(element, level + 1, sub);
            }
        }
    };
    // The copy starts at the array address held in the argument, at the outermost level.
    Copier{machine.data.words, sizes, count}.copy(argument(index), 0, static_cast<uint8_t*>(dst));
}

// Same collection of sizes as the array parameters; setArrayResult builds the machine array from
// them.
void VelVMDLLAdapter::setIntArrayResult(const int* src, int dimCount, ...) {
    int sizes[DLL_MAX_DIMS];
    va_list args;
    va_start(args, dimCount);
    int count = readDimArguments(dimCount, args, sizes);
    va_end(args);
    setArrayResult(src, VTP_INT, count, sizes);
}

void VelVMDLLAdapter::setRealArrayResult(const float* src, int dimCount, ...) {
    int sizes[DLL_MAX_DIMS];
    va_list args;
    va_start(args, dimCount);
    int count = readDimArguments(dimCount, args, sizes);
    va_end(args);
    setArrayResult(src, VTP_REAL, count, sizes);
}

// The size is checked before anything is taken: a library's sizes may be negative or huge.
void VelVMDLLAdapter::setArrayResult(const void* src, int32_t basicType, int count, const int* sizes) {
    // A negative size is refused before any dimension is added to the type.
    vmValType type(basicType);
    for (int k = 0; k < count; ++k) {   // outermost first: each new one is the innermost so far
        if (sizes[k] < 0) {
            machine.setError(vmRuntimeErrors[ERR_OUT_OF_FUNCTION_MEMORY]);
            return;
        }
        type.addDimension(sizes[k]);
    }
    vmData& data = machine.data;
    // Temporary data grows upward from tempTop into the gap below stackTop, so the gap is the room
    // a result can have.
    if (machine.typeLibrary.isTooBig(type, data.stackTop - data.tempTop)) {
        machine.setError(vmRuntimeErrors[ERR_OUT_OF_FUNCTION_MEMORY]);
        return;
    }
    // allocTemp zeroes the words and initData lays the value out for type. The Filler reads each
    // level's header, so the headers must be in place first.
    int32_t address = allocTemp(machine.typeLibrary.dataSize(type));
    // 0 means allocTemp failed and has already set the machine's error.
    if (!address) return;
    data.initData(address, type, machine.typeLibrary);
    struct Filler {
        std::vector<int32_t>& words;
        const int* sizes;
        int count;
        // Because the type was built from sizes, each header count n matches sizes[level]. No
        // clamping is needed here, since negative sizes were rejected above.
        void fill(int32_t address, int level, const uint8_t* src) {
            int64_t step = 4;
            for (int k = level + 1; k < count; ++k) step *= sizes[k];
            int32_t n = words[static_cast<std::size_t>(address)];
            int32_t elementSize = words[static_cast<std::size_t>(address) + 1];
            for (int32_t j = 0; j < n; ++j) {
                int32_t element = address + 2 + j * elementSize;
                if (level == count - 1)
                    words[static_cast<std::size_t>(element)] = getC<int32_t>(src + j * step);
                else
                    fill(element, level + 1, src + j * step);
            }
        }
    };
    // With no dimensions the result is one zeroed word of basicType, and nothing is read from src.
    if (count > 0) Filler{data.words, sizes, count}.fill(address, 0, static_cast<const uint8_t*>(src));
    // The result register holds the address of the new temporary array.
    machine.reg = address;
}

// The limit is computed in 64 bits. For example, with tempTop 100 and stackTop 160, n = 60 returns
// 100 and moves tempTop to 160, while n = 61 fails and sets the error.
int32_t VelVMDLLAdapter::allocTemp(int64_t n) {
    vmData& data = machine.data;
    if (n < 0 || n > int64_t(data.stackTop) - data.tempTop) {
        machine.setError(vmRuntimeErrors[ERR_OUT_OF_FUNCTION_MEMORY]);
        return 0;
    }
    int32_t address = data.tempTop;
    std::fill(data.words.begin() + address, data.words.begin() + address + n, 0);
    data.tempTop += static_cast<int32_t>(n);
    return address;
}

// ---- C type descriptions ----

IDLL_Vornic_Runtime* VelVMDLLAdapter::beginCType(int code) {
    // The whole description is replaced, and this is returned so a library can chain setCPointer
    // and the copy calls.
    cType = DLLCTypeDescription::of(code);
    return this;
}

// The length is the number of C bytes of the string field, including room for its NUL.
IDLL_Vornic_Runtime* VelVMDLLAdapter::beginCStringType(int length) {
    cType = DLLCTypeDescription::of(DLL_CTYPE_STRING);
    cType.length = length;
    return this;
}

// The sizes are stored in the description for the copies that follow, until the next begin call
// replaces it.
void VelVMDLLAdapter::setCArrayDims(int dimCount, ...) {
    int sizes[DLL_MAX_DIMS];
    va_list args;
    va_start(args, dimCount);
    int count = readDimArguments(dimCount, args, sizes);
    va_end(args);
    cType.setDims(count, sizes);
}

// While pointerRaised is set, repeated calls add no further level; raiseForAddress sets the same
// flag.
IDLL_Vornic_Runtime* VelVMDLLAdapter::setCPointer() {
    if (!cType.pointerRaised) {
        cType.pointerLevel++;
        cType.pointerRaised = true;
    }
    return this;
}

// Structures and arrays always arrive as addresses; the description keeps the change.
void VelVMDLLAdapter::raiseForAddress() {
    // A structure or array at level 0 becomes level 1, because its argument word is the address of
    // the value. readParam and writeParam then drop that one level again to copy the value itself.
    // Since cType persists, the raised level stays until the next begin call.
    if (cType.pointerLevel == 0 && (cType.elementCode > 0 || cType.dimCount > 0)) {
        cType.pointerLevel = 1;
        cType.pointerRaised = true;
    }
}

// A scalar argument is converted directly. A pointer to a scalar reads the word at the argument's
// address instead: int* takes the int found at that address.
void VelVMDLLAdapter::readParam(int index, void* dst) {
    raiseForAddress();
    uint8_t* c = static_cast<uint8_t*>(dst);
    if (isScalar(cType)) {
        scalarToC(argument(index), c, cType);
        return;
    }
    // Deeper pointers are not followed, and the C side receives a zero.
    if (cType.pointerLevel >= 2) {
        putC<int32_t>(c, 0);
        return;
    }
    int32_t address = argument(index);
    // A null or negative address leaves dst as it was.
    if (address <= 0) return;
    DLLCTypeDescription value = cType;
    value.pointerLevel = 0;
    toC(address, c, value);
}

// A scalar is written back into the argument's value-stack slot through the reference from
// argument. Anything else is written into the data at the address the argument holds.
void VelVMDLLAdapter::writeParam(int index, const void* src) {
    raiseForAddress();
    const uint8_t* c = static_cast<const uint8_t*>(src);
    if (isScalar(cType)) {
        scalarFromC(argument(index), c, cType);
        return;
    }
    int32_t address = argument(index);
    if (address <= 0) return;
    // A pointer-to-pointer target is cleared rather than translated.
    if (cType.pointerLevel >= 2) {
        machine.data.words[static_cast<std::size_t>(address)] = 0;
        return;
    }
    DLLCTypeDescription value = cType;
    value.pointerLevel = 0;
    fromC(address, c, value);
}

// Scalars go to the result register. Anything else becomes a new temporary value whose address
// goes to the register.
void VelVMDLLAdapter::writeResult(const void* src) {
    const uint8_t* c = static_cast<const uint8_t*>(src);
    if (isScalar(cType)) {
        if (cType.elementCode == DLL_CTYPE_STRING) {
            const char* text = reinterpret_cast<const char*>(c);
            // The string is bounded by the declared length, so a full field without a NUL still
            // ends.
            setRegisterString(text, strnlen(text, static_cast<std::size_t>(std::max(cType.length, 0))));
        } else {
            int32_t word = 0;
            scalarFromC(word, c, cType);
            machine.reg = word;
        }
        return;
    }
    // One zeroed word stands for the unfollowed pointer; reg is set only if the allocation
    // succeeded.
    if (cType.pointerLevel >= 2) {
        int32_t address = allocTemp(1);
        if (address) machine.reg = address;
        return;
    }
    DLLCTypeDescription value = cType;
    value.pointerLevel = 0;
    // The temporary is sized from the description. writeHeaders must run before fromC, because
    // fromC walks the array headers it finds in memory.
    int32_t address = allocTemp(machineWords(value));
    if (!address) return;
    writeHeaders(address, value);
    fromC(address, c, value);
    machine.reg = address;
}

// ---- sizes and headers of described values ----

int64_t VelVMDLLAdapter::cBytes(const DLLCTypeDescription& d) const {
    // A pointer field takes the platform pointer size whatever it points to. An unknown structure
    // counts as 0 bytes. Padding and strings take their declared length. Each dimension then
    // multiplies the size, saturating at SIZE_LIMIT. For example, a 4-byte field and an 8-byte
    // string in a structure with dims {3} give 36.
    if (d.pointerLevel > 0) return DLL_C_POINTER_SIZE;
    int64_t size = 0;
    switch (d.elementCode) {
    case DLL_CTYPE_PADDING:
    case DLL_CTYPE_STRING: size = std::max(d.length, 0); break;
    default:
        if (d.elementCode > 0) {
            if (const PluginStructure* s = structures.get(d.elementCode))
                for (const PluginStructureField& f : s->fields) size = std::min(size + cBytes(f.type), SIZE_LIMIT);
        } else {
            size = dllCTypeSize(d.elementCode);
        }
    }
    for (int i = 0; i < d.dimCount; ++i) size = timesPlus(size, d.dims[i], 0);
    return std::min(size, SIZE_LIMIT);
}

// A pointer or scalar takes one word, and a string takes one word holding its slot. Padding takes
// none. Each dimension adds a 2-word header: int with dims {3,2} gives 3 * 1 + 2 = 5, then 2 * 5 +
// 2 = 12.
int64_t VelVMDLLAdapter::machineWords(const DLLCTypeDescription& d) const {
    if (d.pointerLevel > 0) return 1;
    int64_t size = 1;
    if (d.elementCode == DLL_CTYPE_PADDING) {
        size = 0;
    } else if (d.elementCode > 0) {
        size = 0;
        if (const PluginStructure* s = structures.get(d.elementCode))
            for (const PluginStructureField& f : s->fields) size = std::min(size + machineWords(f.type), SIZE_LIMIT);
    }
    for (int i = 0; i < d.dimCount; ++i) size = timesPlus(size, d.dims[i], 2);
    return std::min(size, SIZE_LIMIT);
}

// The array headers inside a new value, as the machine's own data initialisation writes them.
void VelVMDLLAdapter::writeHeaders(int32_t address, const DLLCTypeDescription& d) {
    // dims[dimCount - 1] is the outermost count. For int with dims {3,2}, address gets count 2 and
    // size 5, and each element at address + 2 and + 7 gets count 3 and size 1.
    if (d.pointerLevel > 0) return;
    std::vector<int32_t>& words = machine.data.words;
    if (d.dimCount > 0) {
        DLLCTypeDescription inner = d;
        inner.dimCount = d.dimCount - 1;
        int32_t count = std::max(d.dims[d.dimCount - 1], 0);
        int32_t elementSize = static_cast<int32_t>(machineWords(inner));
        words[static_cast<std::size_t>(address)] = count;
        words[static_cast<std::size_t>(address) + 1] = elementSize;
        // Scalar elements have no header, so recursion is needed only for inner arrays or
        // structures.
        if (inner.dimCount > 0 || inner.elementCode > 0)
            for (int32_t j = 0; j < count; ++j) writeHeaders(address + 2 + j * elementSize, inner);
        return;
    }
    // Scalars and padding carry no header.
    if (d.elementCode <= 0) return;
    const PluginStructure* s = structures.get(d.elementCode);
    if (!s) return;
    int64_t offset = 0;
    for (const PluginStructureField& f : s->fields) {
        writeHeaders(address + static_cast<int32_t>(offset), f.type);
        offset += machineWords(f.type);
    }
}

// ---- descriptor-driven copies ----

void VelVMDLLAdapter::toC(int32_t address, uint8_t* c, const DLLCTypeDescription& d) {
    // A pointer is copied as one element even with dimensions, so elementToC writes its zero.
    if (d.dimCount > 0 && d.pointerLevel == 0)
        arrayToC(address, c, d, d.dimCount - 1);
    else
        elementToC(address, c, d);
}

void VelVMDLLAdapter::fromC(int32_t address, const uint8_t* c, const DLLCTypeDescription& d) {
    if (d.dimCount > 0 && d.pointerLevel == 0)
        arrayFromC(address, c, d, d.dimCount - 1);
    else
        elementFromC(address, c, d);
}

// level indexes dims (the outermost is dimCount - 1). As many elements are copied as both
// the machine array and the C array have.
void VelVMDLLAdapter::arrayToC(int32_t address, uint8_t* c, const DLLCTypeDescription& d, int level) {
    // At level 0 the elements are single values, so the dimensions are stripped before the element
    // copy.
    forSharedElements(address, d, level, [&](int32_t element, int64_t offset) {
        if (level == 0)
            elementToC(element, c + offset, elementOf(d));
        else
            arrayToC(element, c + offset, d, level - 1);
    });
}

void VelVMDLLAdapter::arrayFromC(int32_t address, const uint8_t* c, const DLLCTypeDescription& d,
                                 int level) {
    forSharedElements(address, d, level, [&](int32_t element, int64_t offset) {
        if (level == 0)
            elementFromC(element, c + offset, elementOf(d));
        else
            arrayFromC(element, c + offset, d, level - 1);
    });
}

// inner keeps only the dimensions below this level, so cStep is the C byte size of one element
// here. n is the smaller of the machine count and the C count, and any extra elements on either
// side are skipped.
template <class Visit>
void VelVMDLLAdapter::forSharedElements(int32_t address, const DLLCTypeDescription& d, int level,
                                        Visit visit) const {
    const std::vector<int32_t>& words = machine.data.words;
    int32_t count = words[static_cast<std::size_t>(address)];
    int32_t elementSize = words[static_cast<std::size_t>(address) + 1];
    DLLCTypeDescription inner = d;
    inner.dimCount = level;
    int64_t cStep = cBytes(inner);
    int32_t n = std::min(count, std::max(d.dims[level], 0));
    for (int32_t j = 0; j < n; ++j) visit(address + 2 + j * elementSize, j * cStep);
}

template <class Visit>
void VelVMDLLAdapter::forEachField(const PluginStructure& s, Visit visit) const {
    // Machine and C offsets advance separately: a padding field takes C bytes but no words, and a
    // string takes one word but length bytes.
    int64_t m = 0, offset = 0;
    for (const PluginStructureField& f : s.fields) {
        visit(static_cast<int32_t>(m), offset, f.type);
        m += machineWords(f.type);
        offset += cBytes(f.type);
    }
}

// Padding leaves its C bytes unwritten, and an unknown structure leaves the whole element
// unwritten.
void VelVMDLLAdapter::elementToC(int32_t address, uint8_t* c, const DLLCTypeDescription& e) {
    if (e.pointerLevel > 0) {   // pointers are never translated
        putC<int32_t>(c, 0);
        return;
    }
    if (e.elementCode == DLL_CTYPE_PADDING) return;
    if (e.elementCode > 0) {
        const PluginStructure* s = structures.get(e.elementCode);
        if (!s) return;
        forEachField(*s, [&](int32_t words, int64_t offset, const DLLCTypeDescription& type) {
            toC(address + words, c + offset, type);
        });
        return;
    }
    scalarToC(machine.data.words[static_cast<std::size_t>(address)], c, e);
}

// Mirrors elementToC: a pointer becomes a zero word, while padding and unknown structures change
// nothing.
void VelVMDLLAdapter::elementFromC(int32_t address, const uint8_t* c, const DLLCTypeDescription& e) {
    std::vector<int32_t>& words = machine.data.words;
    if (e.pointerLevel > 0) {
        words[static_cast<std::size_t>(address)] = 0;
        return;
    }
    if (e.elementCode == DLL_CTYPE_PADDING) return;
    if (e.elementCode > 0) {
        const PluginStructure* s = structures.get(e.elementCode);
        if (!s) return;
        forEachField(*s, [&](int32_t words, int64_t offset, const DLLCTypeDescription& type) {
            fromC(address + words, c + offset, type);
        });
        return;
    }
    scalarFromC(words[static_cast<std::size_t>(address)], c, e);
}

// Byte and short keep only the low bits of the word, and a REAL becomes a double by widening its
// float. A string of length 4 holding "hello" becomes "hel" followed by a NUL. Unknown codes write
// nothing.
void VelVMDLLAdapter::scalarToC(int32_t word, uint8_t* c, const DLLCTypeDescription& d) {
    switch (d.elementCode) {
    case DLL_CTYPE_BYTE: putC<dllByte>(c, static_cast<dllByte>(word)); break;
    case DLL_CTYPE_SHORT: putC<dllShort>(c, static_cast<dllShort>(word)); break;
    case DLL_CTYPE_INT: putC<dllInt>(c, word); break;
    case DLL_CTYPE_LONG: putC<dllLong>(c, word); break;
    case DLL_CTYPE_FLOAT: putC<dllFloat>(c, bitsFloat(word)); break;
    case DLL_CTYPE_DOUBLE: putC<dllDouble>(c, bitsFloat(word)); break;
    case DLL_CTYPE_STRING: {
        if (d.length < 1) break;   // not even room for the NUL
        const std::string& text = machine.strings.text(word);
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(d.length - 1));
        std::memcpy(c, text.data(), n);
        c[n] = 0;
        break;
    }
    default: break;
    }
}

// For a C long only the low 32 bits are kept, through the unsigned cast, and a double is narrowed
// to float. word is a reference, so a string can be given a new slot in place.
void VelVMDLLAdapter::scalarFromC(int32_t& word, const uint8_t* c, const DLLCTypeDescription& d) {
    switch (d.elementCode) {
    case DLL_CTYPE_BYTE: word = getC<dllByte>(c); break;
    case DLL_CTYPE_SHORT: word = getC<dllShort>(c); break;
    case DLL_CTYPE_INT: word = getC<dllInt>(c); break;
    case DLL_CTYPE_LONG: word = static_cast<int32_t>(static_cast<uint32_t>(getC<dllLong>(c))); break;
    case DLL_CTYPE_FLOAT: word = floatBits(getC<dllFloat>(c)); break;
    case DLL_CTYPE_DOUBLE: word = floatBits(static_cast<float>(getC<dllDouble>(c))); break;
    case DLL_CTYPE_STRING: {
        // Bounded by the declared length: a full field need not hold a NUL.
        const char* text = reinterpret_cast<const char*>(c);
        std::size_t n = strnlen(text, static_cast<std::size_t>(std::max(d.length, 0)));
        setSlotString(word, text, n);
        break;
    }
    default: break;
    }
}

// ---- data words by address ----

int VelVMDLLAdapter::getIntAt(int address) {
    // address is an index into the machine's data words.
    return machine.data.words[static_cast<std::size_t>(address)];
}

float VelVMDLLAdapter::getRealAt(int address) {
    return bitsFloat(machine.data.words[static_cast<std::size_t>(address)]);
}

// The word at address is a string slot. At most maxLength - 1 characters are copied, and a NUL is
// always written after them.
char* VelVMDLLAdapter::getStringAt(int address, char* dst, int maxLength) {
    if (maxLength < 1) return dst;   // no room for the NUL: nothing is written
    const std::string& text = machine.strings.text(machine.data.words[static_cast<std::size_t>(address)]);
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxLength - 1));
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
    return dst;
}

// Writes one data word at address.
void VelVMDLLAdapter::setIntAt(int address, int value) {
    machine.data.words[static_cast<std::size_t>(address)] = value;
}

// The float is stored as its raw bits, the same form getRealAt reads back.
void VelVMDLLAdapter::setRealAt(int address, float value) {
    machine.data.words[static_cast<std::size_t>(address)] = floatBits(value);
}

// A null pointer is taken as empty text; the word at address receives a slot if it has none yet.
void VelVMDLLAdapter::setStringAt(int address, const char* text) {
    setSlotString(machine.data.words[static_cast<std::size_t>(address)], text ? text : "", text ? std::strlen(text) : 0);
}

// The size check comes first, so on failure regString keeps its earlier text.
void VelVMDLLAdapter::setRegisterString(const char* text, std::size_t length) {
    if (!machine.strings.fits(length)) {
        machine.setError(vmRuntimeErrors[ERR_STRING_TOO_LONG]);
        return;
    }
    machine.regString.assign(text, length);
}

// A zero word means no slot yet: a new slot is allocated and its index is stored through the
// reference, into a data word or a value-stack slot.
void VelVMDLLAdapter::setSlotString(int32_t& word, const char* text, std::size_t length) {
    try {
        if (word == 0) word = machine.strings.alloc();
        machine.strings.assign(word, text, length);
    } catch (const vmStringTooLong&) {  // not thrown on through the library
        machine.setError(vmRuntimeErrors[ERR_STRING_TOO_LONG]);
    }
}

// ---- errors, time slices and long-running calls ----

void VelVMDLLAdapter::functionError(const char* text) {
    // A null text still reports the prefix alone.
    machine.setError(std::string("Function error: ") + (text ? text : ""));
}

// This only raises the machine's framePresented flag; nothing else happens here.
void VelVMDLLAdapter::requestTimeshare() { machine.framePresented = true; }

// The function object is handed straight to the machine.
void VelVMDLLAdapter::beginLongRunningFunction(IDLL_Vornic_LongRunningFunction* fn) {
    machine.setLongRunningFunction(fn);
}

// Forwards to the machine, which ends the function registered by beginLongRunningFunction.
void VelVMDLLAdapter::endLongRunningFunction() { machine.endLongRunningFunction(); }
