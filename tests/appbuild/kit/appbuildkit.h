// The app builder test kit in one include: temporary application and program folders with
// templates, stand-in tools, scoped environment variables, scripted dialogs, a compiled
// program, Java's properties reader, the log readers, a built page loaded in a browser, and
// the machine's own tools for the tests that mean them (installedTool). Test programs made
// with vornic_add_appbuild_test (tests/appbuild/CMakeLists.txt) run under one QApplication
// with a settings store, home folder and tool environment of their own
// (tests/toolenvironment.h): no tool is on PATH and no tool variable is set until a test
// puts its stand-ins there.
#pragma once

#include "tests/appbuild/kit/browserpage.h"
#include "tests/appbuild/kit/buildlog.h"
#include "tests/appbuild/kit/compiledprogram.h"
#include "tests/appbuild/kit/javaproperties.h"
#include "tests/appbuild/kit/scopedenvironment.h"
#include "tests/appbuild/kit/scripteddialogs.h"
#include "tests/appbuild/kit/standintools.h"
#include "tests/appbuild/kit/testfolders.h"
#include "tests/appbuild/kit/toolending.h"
#include "tests/installedtools.h"
