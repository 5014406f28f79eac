// Everything a function library is built against, in one include.
#pragma once

// Each interface is an abstract class whose virtual operations keep a fixed order; a library
// compiled on its own depends on that order and on the argument types. Under this platform's
// C++ ABI the object arrives as the first argument and the caller removes the arguments.
// Only IDLL_Vornic_LongRunningFunction has a virtual destructor (the host deletes those
// objects); the other interfaces are never deleted through, so their destructors are
// protected. A virtual destructor takes two table entries here, so positions in the table
// are not a binary promise beyond what this header compiles to.

#include "vm/dllconstants.h"
#include "vm/idll_vornic_functionregistry.h"
#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/idll_vornic_objectstore.h"
#include "vm/idll_vornic_plugin.h"
#include "vm/idll_vornic_runtime.h"
