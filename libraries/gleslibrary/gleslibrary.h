// The OpenGL ES 2.0 binding's first half: the enumerants as constants and the functions that
// take only integers, reals and strings, each forwarded to the GL function of the same name.
#pragma once

#include "libraries/localplugin.h"

// Only its derived library is ever constructed; it has no state of its own.
class GLESLibrary : public LocalPlugin {
public:
    // Registers the constants in their table order, then the functions alphabetically.
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;

protected:
    GLESLibrary() = default;
};
