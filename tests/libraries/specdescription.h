// A registered function written as one line, "mid$(s,i,i)->s", with "r[2]" for a 2-D REAL
// array, "i&" for an INT by reference, "ref" for an untyped function reference and the flags
// " timeshare", " nobrackets", so tests compare whole tables.
#pragma once

#include "vm/pluginlibrary.h"

#include <string>
#include <vector>

inline std::string typeText(const vmValType& t) {
    std::string s = t.basicType == VTP_INT ? "i" : t.basicType == VTP_REAL ? "r" : t.basicType == VTP_STRING ? "s"
                  : t.basicType == VTP_UNTYPED_FUNC_PTR ? "ref" : "?";
    if (t.arrayLevel)
        s += "[" + std::to_string(t.arrayLevel) + "]";
    else if (t.byRef)
        s += "&";
    return s;
}

inline std::vector<std::string> describeFunctions(const PluginLibrary& lib) {
    std::vector<std::string> lines;
    for (size_t k = 0; k < lib.registeredSpecs.size(); ++k) {
        const compFuncSpec& s = lib.registeredSpecs[k];
        std::string line = lib.functionName(int(k)) + "(";
        for (size_t p = 0; p < s.params.size(); ++p) line += (p ? "," : "") + typeText(s.params[p]);
        line += ")";
        if (s.hasReturnValue) line += "->" + typeText(s.returnType);
        if (s.timeshare) line += " timeshare";
        if (s.conditionalTimeshare) line += " conditional";
        if (!s.brackets) line += " nobrackets";
        lines.push_back(line);
    }
    return lines;
}
