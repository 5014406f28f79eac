// The vector and matrix library: vector constructors, the usual 4 by 4 transformation
// matrices, products, inversions and the arithmetic operators on vectors and matrices.
#pragma once

#include "libraries/localplugin.h"

// Stateless: vectors are 1-D REAL arrays (at most 4 elements read), matrices 4 by 4 REAL
// arrays whose element (i, j) is column i, row j, as OpenGL lays them out.
class TrigLibrary : public LocalPlugin {
public:
    TrigLibrary();
    ~TrigLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;

    static TrigLibrary* instance;
};
