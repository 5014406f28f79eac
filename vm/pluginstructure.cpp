// Library structures as machine types.
#include "vm/pluginstructure.h"

vmValType machineTypeOf(const DLLCTypeDescription& type, const PluginStructureStore& structures) {
    // Codes zero or below that no case lists leave basicType at vmValType's default.
    vmValType t;
    switch (type.elementCode) {
    case DLL_CTYPE_BYTE:
    case DLL_CTYPE_SHORT:
    case DLL_CTYPE_INT:
    case DLL_CTYPE_LONG: t.basicType = VTP_INT; break;
    case DLL_CTYPE_FLOAT:
    case DLL_CTYPE_DOUBLE: t.basicType = VTP_REAL; break;
    case DLL_CTYPE_STRING: t.basicType = VTP_STRING; break;
    default:
        // Positive codes are structure ids. An id the store does not know gives VTP_UNDEFINED, and
        // a known structure gives -1 until registerStructureTypes has run.
        if (type.elementCode > 0) {
            PluginStructure* s = structures.get(type.elementCode);
            t.basicType = s ? s->vmIndex : VTP_UNDEFINED;
        }
        break;
    }
    t.pointerLevel = static_cast<uint8_t>(type.pointerLevel);
    t.arrayLevel = static_cast<uint8_t>(type.dimCount);
    for (int i = 0; i < type.dimCount; ++i) t.dims[i] = type.dims[i];
    return t;
}
