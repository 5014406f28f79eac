// Everything a function library is built against, in one include.
#pragma once

#include "vm/dllconstants.h"
#include "vm/idll_vornic_functionregistry.h"
#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/idll_vornic_objectstore.h"
#include "vm/idll_vornic_plugin.h"
#include "vm/idll_vornic_runtime.h"
