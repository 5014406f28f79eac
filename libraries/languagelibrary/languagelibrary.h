// The language library: a program looks up its own code blocks and user functions by name,
// so functions of separately bound blocks can be called through function pointers.
#pragma once

#include "libraries/localplugin.h"

class VelVM;

class LanguageLibrary : public LocalPlugin {
public:
    explicit LanguageLibrary(VelVM* vm);
    ~LanguageLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;

    static LanguageLibrary* instance;

    VelVM* vm;   // not owned; only read
};
