// The app builder test kit in one include: temporary application and program folders with
// templates, stand-in tools, scoped environment variables, scripted dialogs, a compiled
// program, Java's properties reader, the log readers and a built page loaded in a browser.
// Test programs made with vornic_add_appbuild_test (tests/appbuild/CMakeLists.txt) run
// under one QApplication with a settings store and home folder of their own.
#pragma once

#include "tests/appbuild/kit/browserpage.h"
#include "tests/appbuild/kit/buildlog.h"
#include "tests/appbuild/kit/compiledprogram.h"
#include "tests/appbuild/kit/javaproperties.h"
#include "tests/appbuild/kit/scopedenvironment.h"
#include "tests/appbuild/kit/scripteddialogs.h"
#include "tests/appbuild/kit/standintools.h"
#include "tests/appbuild/kit/testfolders.h"
