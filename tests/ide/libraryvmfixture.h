// A machine and a compiler over one stand-in library, for the tests of the IDE's runs: the
// library registered with the plug-in manager, a program compiled from its lines and restarted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compiler/velbasiccompiler.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

template <typename Library>
class LibraryVmFixture : public testing::Test {
protected:
    Library library;
    PluginManager plugins{true};
    VelVM vm{&plugins, nullptr, 100000, 1000};
    VelBasicCompiler compiler{vm, plugins, false};

    void SetUp() override {
        ASSERT_TRUE(plugins.addLibrary(&library));
        plugins.resolveFunctionSpecs();
    }
    void TearDown() override { plugins.unloadAll(); }

    void load(std::vector<std::string> lines) {
        compiler.parser.lines = std::move(lines);
        ASSERT_TRUE(compiler.compile()) << compiler.getError();
        vm.restart();
    }
};
