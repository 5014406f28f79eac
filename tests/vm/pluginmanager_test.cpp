// The plug-in manager and library registry: lookups in plug-in order, program events,
// function specifications, shared structures, interfaces and object stores.
#include "vm/pluginmanager.h"

#include "tests/vm/testplugin.h"
#include "vm/plugindllobjectstore.h"
#include "vm/vmtypelibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Bodies are empty; the distinct addresses let tests check which function a registration stored.
void fnA(IDLL_Vornic_Runtime&) {}
void fnB(IDLL_Vornic_Runtime&) {}
void fnC(IDLL_Vornic_Runtime&) {}

// Owns the test plug-ins; destroyed after the manager that wraps them.
struct Fixture : ::testing::Test {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<TestPlugin>> plugins;
    std::unique_ptr<PluginManager> manager = std::make_unique<PluginManager>(true);

    // Makes a plugin without adding it, so a test can set its results before addLibrary.
    TestPlugin* plugin(const std::string& name, TestPlugin::Loader loader = {}) {
        plugins.push_back(std::make_unique<TestPlugin>(name, &log, std::move(loader)));
        return plugins.back().get();
    }
    void add(const std::string& name, TestPlugin::Loader loader = {}) {
        // An ASSERT in a void helper ends only the helper, so callers go on after a failed add.
        ASSERT_TRUE(manager->addLibrary(plugin(name, std::move(loader))));
    }
    std::vector<compExtFuncSpec> find(const std::string& name, int maximum = 256) {
        std::vector<compExtFuncSpec> out(static_cast<std::size_t>(maximum));
        int count = 0;
        // Fills at most maximum entries and sets count; the vector is then cut to the count found.
        manager->findFunctions(name, out.data(), count, maximum);
        out.resize(static_cast<std::size_t>(count));
        return out;
    }
    // The manager goes first so its libraries unload, and log, while the plugins still exist.
    void TearDown() override { manager.reset(); }
};

using PluginManagerTest = Fixture;

TEST_F(PluginManagerTest, OverloadsResolveInPluginOrderThenRegistrationOrder) {
    add("a", [](IDLL_Vornic_FunctionRegistry& r) {
        // Registered as "F" but found by "f": lookups ignore case.
        r.registerFunction("F", fnA, DLL_BASIC_INT);
        r.addParam(DLL_BASIC_INT);
        r.registerVoidFunction("g", fnB);
        r.registerFunction("f", fnC, DLL_BASIC_STRING);
        r.addParam(DLL_BASIC_STRING);
    });
    add("b", [](IDLL_Vornic_FunctionRegistry& r) {
        r.registerFunction("f", fnA, DLL_BASIC_REAL);
        r.addParam(DLL_BASIC_REAL);
    });
    auto all = find("f");
    ASSERT_EQ(all.size(), 3u);
    struct Expect { int library; int index; int32_t param; };
    // Order is library index, then the spec's index within its library: a's "F" (0) and "f" (2),
    // then b's "f".
    const Expect expected[] = {{0, 0, VTP_INT}, {0, 2, VTP_STRING}, {1, 0, VTP_REAL}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].libraryIndex, expected[i].library) << i;
        EXPECT_EQ(all[i].spec->index, expected[i].index) << i;
        EXPECT_FALSE(all[i].isStandard) << i;
        ASSERT_EQ(all[i].spec->params.size(), 1u) << i;
        EXPECT_EQ(all[i].spec->params[0].basicType, expected[i].param) << i;
    }
    // A maximum of 1 keeps only the first match in that order.
    auto first = find("f", 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].spec->index, 0);
    EXPECT_EQ(first[0].libraryIndex, 0);
    auto twoOfThem = find("f", 2);
    EXPECT_EQ(twoOfThem.size(), 2u);
    EXPECT_TRUE(find("nothing").empty());

    // "G" finds the lower-case "g".
    EXPECT_TRUE(manager->isFunction("G"));
    EXPECT_FALSE(manager->isFunction("h"));
    EXPECT_EQ(manager->libraries[0]->functionName(1), "g");
    EXPECT_EQ(manager->libraries[0]->functionName(7), "???");
    EXPECT_EQ(manager->libraries[0]->functions[2], &fnC);
}

TEST_F(PluginManagerTest, ConstantsComeFromTheFirstLibraryThatHasThem) {
    add("a", [](IDLL_Vornic_FunctionRegistry& r) {
        r.registerIntConstant("Answer", 41);
        r.registerIntConstant("answer", 42);   // a second registration replaces the first
        r.registerStringConstant("Greeting", "hello");
    });
    add("b", [](IDLL_Vornic_FunctionRegistry& r) {
        r.registerIntConstant("answer", 7);
        r.registerRealConstant("half", 0.5f);
    });
    compConstant c;
    ASSERT_TRUE(manager->findConstant("answer", c));
    EXPECT_EQ(c.basicType, VTP_INT);
    EXPECT_EQ(c.intValue, 42);
    ASSERT_TRUE(manager->findConstant("greeting", c));
    EXPECT_EQ(c.basicType, VTP_STRING);
    // String constants keep their text with an S in front, as stored.
    EXPECT_EQ(c.text, "Shello");
    ASSERT_TRUE(manager->findConstant("half", c));
    EXPECT_EQ(c.basicType, VTP_REAL);
    EXPECT_EQ(c.realValue, 0.5f);
    EXPECT_FALSE(manager->findConstant("missing", c));
    EXPECT_FALSE(manager->findConstant("Answer", c));   // callers pass lower case
}

TEST_F(PluginManagerTest, ProgramEventsReachEveryLibraryInOrder) {
    add("a");
    add("b");
    log.clear();
    manager->startAll();
    manager->processIdle();
    manager->notifyResuming();
    manager->notifyResumed();
    manager->stopAll();
    // Every event reaches the libraries in the order they were added; notifyResuming calls resume
    // and notifyResumed delayedResume.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "a.start", "b.start", "a.processIdle", "b.processIdle", "a.resume",
                       "b.resume", "a.delayedResume", "b.delayedResume", "a.end", "b.end"}));
    EXPECT_EQ(manager->errorText, "");
}

TEST_F(PluginManagerTest, AFailedStartEndsTheLibrariesStartedBeforeInReverse) {
    add("a");
    add("b");
    TestPlugin* c = plugin("c");
    c->startResult = false;
    c->error = "no sound device";
    ASSERT_TRUE(manager->addLibrary(c));
    add("d");
    log.clear();
    EXPECT_FALSE(manager->startAll());
    // d is never started; the libraries started before c end in reverse, b and then a.
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "b.start", "c.start", "b.end", "a.end"}));
    EXPECT_EQ(manager->errorText, "Error initialising plugin Builtin library: no sound device");
    c->startResult = true;
    // A successful start also clears errorText.
    EXPECT_TRUE(manager->startAll());
    EXPECT_EQ(manager->errorText, "");
}

TEST_F(PluginManagerTest, AFailedLoadKeepsTheLibraryOutWithItsErrorText) {
    add("a");
    TestPlugin* bad = plugin("bad", [](IDLL_Vornic_FunctionRegistry& r) {
        r.registerVoidFunction("broken", fnA);
        r.registerStructure("half", 1, 0);
        r.registerInterface(&r, "iface", 1, 0);
    });
    bad->loadResult = false;
    bad->error = std::string(2000, 'x');
    log.clear();
    EXPECT_FALSE(manager->addLibrary(bad));
    // The 2000-character error keeps its first 1023 characters.
    EXPECT_EQ(manager->errorText, std::string(1023, 'x'));
    EXPECT_EQ(manager->libraries.size(), 1u);
    EXPECT_FALSE(manager->isFunction("broken"));
    // A failed load is followed by unload.
    EXPECT_EQ(log, (std::vector<std::string>{"bad.load true", "bad.unload"}));
    // Nothing it registered outlives it.
    EXPECT_EQ(manager->structureStore.find("half"), nullptr);
    EXPECT_TRUE(manager->interfaces.empty());
}

TEST_F(PluginManagerTest, ManagerDestructionUnloadsEveryLibraryInOrder) {
    add("a");
    add("b");
    log.clear();
    manager.reset();
    // Unloads run in the order added, not in reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"a.unload", "b.unload"}));
}

TEST_F(PluginManagerTest, RegistrationsBuildTheSpecificationsTheCompilerReads) {
    add("a", [](IDLL_Vornic_FunctionRegistry& r) {
        r.addParam(DLL_BASIC_INT);              // nothing begun yet: ignored
        r.registerVoidFunction("Print", fnA);   // 0
        r.setNoBrackets();
        r.addParam(DLL_BASIC_STRING);
        r.setTimeshare();
        // A function returning DLL_BASIC_FUNC_REF gets the return type VTP_UNTYPED_FUNC_PTR.
        r.registerFunction("f", fnA, DLL_BASIC_FUNC_REF);   // 1
        r.setNoBrackets();                                  // ignored for functions
        r.setConditionalTimeshare();
        r.addParam(DLL_BASIC_REAL);
        r.makeParamByRef();
        r.makeParamByRef();                                 // only once
        r.addParam(DLL_BASIC_INT);
        // The int parameter becomes a 2-dimension array; commit also makes it by reference with
        // pointer level 1.
        r.makeParamArray(2);
        // A real array result with 2 dimensions: returned by reference, with freeTempData set.
        r.registerArrayFunction("arr", fnB, DLL_BASIC_REAL, 2);   // 2
        r.addArrayParam(DLL_BASIC_INT, 1);
        r.addParam(DLL_BASIC_INT);
        r.setParamPointerLevel(1);
        r.makeParamArray(1);                                // a pointer stays as it is
        r.registerFunction("odd", fnC, 99);                 // 3: unknown code
        r.setReturnArrayDims(1);
        // Unknown codes, 99 for the return and 17 for the parameter, become VTP_UNDEFINED;
        // setReturnArrayDims still makes the return an array.
        r.addParam(17);
    });
    const PluginLibrary& lib = *manager->libraries[0];
    ASSERT_EQ(lib.registeredSpecs.size(), 4u);

    const compFuncSpec& print = lib.registeredSpecs[0];
    EXPECT_FALSE(print.brackets);
    EXPECT_FALSE(print.hasReturnValue);
    EXPECT_TRUE(print.timeshare);
    EXPECT_FALSE(print.conditionalTimeshare);
    ASSERT_EQ(print.params.size(), 1u);
    EXPECT_EQ(print.params[0].basicType, VTP_STRING);

    const compFuncSpec& f = lib.registeredSpecs[1];
    EXPECT_TRUE(f.brackets);
    EXPECT_TRUE(f.hasReturnValue);
    EXPECT_EQ(f.returnType.basicType, VTP_UNTYPED_FUNC_PTR);
    EXPECT_TRUE(f.conditionalTimeshare);
    // A function-pointer return is not temporary data, unlike the array and structure returns
    // below.
    EXPECT_FALSE(f.freeTempData);
    ASSERT_EQ(f.params.size(), 2u);
    EXPECT_TRUE(f.params[0].byRef);
    EXPECT_EQ(f.params[0].pointerLevel, 1);
    EXPECT_EQ(f.params[1].arrayLevel, 2);
    EXPECT_TRUE(f.params[1].byRef);   // arrays become by reference at commit
    EXPECT_EQ(f.params[1].pointerLevel, 1);

    const compFuncSpec& arr = lib.registeredSpecs[2];
    EXPECT_EQ(arr.returnType.basicType, VTP_REAL);
    EXPECT_EQ(arr.returnType.arrayLevel, 2);
    EXPECT_TRUE(arr.returnType.byRef);
    EXPECT_TRUE(arr.freeTempData);
    ASSERT_EQ(arr.params.size(), 2u);
    EXPECT_TRUE(arr.params[0].byRef);
    EXPECT_EQ(arr.params[0].arrayLevel, 1);
    EXPECT_FALSE(arr.params[1].byRef);   // a pointer to an array is not made by-reference
    EXPECT_EQ(arr.params[1].pointerLevel, 1);

    const compFuncSpec& odd = lib.registeredSpecs[3];
    EXPECT_EQ(odd.returnType.basicType, VTP_UNDEFINED);
    EXPECT_EQ(odd.returnType.arrayLevel, 1);
    EXPECT_TRUE(odd.freeTempData);
    EXPECT_EQ(odd.params[0].basicType, VTP_UNDEFINED);

    // Each spec's index is its registration position within the library.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lib.registeredSpecs[i].index, i);
    EXPECT_EQ(lib.resolvedSpecs.size(), 4u);
}

TEST_F(PluginManagerTest, StructuresAreSharedByNameAndBecomeMachineStructures) {
    int pointId = 0, boxId = 0;
    add("a", [&](IDLL_Vornic_FunctionRegistry& r) {
        r.addStructureField("ignored", DLL_CTYPE_INT);   // no structure begun
        // The version pair 1, 2 is part of the lookup: findStructure below matches it exactly and
        // the name without case.
        pointId = r.registerStructure("Point", 1, 2);
        r.addStructureField("X", DLL_CTYPE_SHORT);
        r.addStructurePadding(2);
        r.addStructureField("y", DLL_CTYPE_DOUBLE);
        r.addStructureStringField("label", 16);
        r.addStructureField("grid", DLL_CTYPE_FLOAT);
        r.setFieldArrayDims(2, 3, 4);
        r.registerStructureFunction("origin", fnA, pointId);
        r.registerVoidFunction("move", fnB);
        r.addStructureParam(pointId);
    });
    add("b", [&](IDLL_Vornic_FunctionRegistry& r) {
        EXPECT_EQ(r.registerStructure("POINT", 1, 2), 0);   // the name is taken
        EXPECT_EQ(r.findStructure("point", 1, 2), pointId);
        EXPECT_EQ(r.findStructure("point", 1, 3), 0);
        EXPECT_EQ(r.findStructure("point", 2, 2), 0);
        boxId = r.registerStructure("box", 1, 0);
        // A field type may be a structure id; pointer level 1 makes it a pointer to a point.
        r.addStructureField("corner", pointId);
        r.setFieldPointerLevel(1);
    });
    EXPECT_GT(pointId, 0);
    EXPECT_GT(boxId, pointId);

    // A program structure first, then the libraries' ones.
    vmTypeLibrary types;
    // A program structure takes index 0, so the libraries' structures follow: point at 1, box at
    // 2.
    types.newStructure("mine");
    types.newField("v", vmValType(VTP_INT));
    manager->registerStructureTypes(types);
    manager->resolveFunctionSpecs();
    ASSERT_EQ(types.structures.size(), 3u);
    const vmStructure& point = types.structures[1];
    // The stored name is lower case.
    EXPECT_EQ(point.name, "point");
    EXPECT_EQ(point.implemented, 1);
    ASSERT_EQ(point.fieldCount, 4);   // padding is not a field
    const char* names[] = {"x", "y", "label", "grid"};
    // SHORT becomes INT, and DOUBLE and FLOAT both become REAL.
    const int32_t basics[] = {VTP_INT, VTP_REAL, VTP_STRING, VTP_REAL};
    for (int i = 0; i < 4; ++i) {
        const vmStructureField& field = types.fields[static_cast<std::size_t>(point.firstField + i)];
        EXPECT_EQ(field.name, names[i]);
        EXPECT_EQ(field.type.basicType, basics[i]);
    }
    const vmValType& grid = types.fields[static_cast<std::size_t>(point.firstField + 3)].type;
    EXPECT_EQ(grid.arrayLevel, 2);
    EXPECT_EQ(grid.dims[1], 3);   // the first size given is the outermost
    EXPECT_EQ(grid.dims[0], 4);
    const vmStructureField& corner = types.fields[static_cast<std::size_t>(types.structures[2].firstField)];
    // The field's structure id is translated to point's machine index, 1.
    EXPECT_EQ(corner.type.basicType, 1);
    EXPECT_EQ(corner.type.pointerLevel, 1);

    const PluginLibrary& lib = *manager->libraries[0];
    // The registered spec keeps the library id; the resolved spec uses the machine index and
    // returns by reference as temporary data.
    EXPECT_EQ(lib.registeredSpecs[0].returnType.basicType, pointId);
    EXPECT_EQ(lib.resolvedSpecs[0].returnType.basicType, 1);
    EXPECT_TRUE(lib.resolvedSpecs[0].returnType.byRef);
    EXPECT_TRUE(lib.resolvedSpecs[0].freeTempData);
    EXPECT_EQ(lib.resolvedSpecs[1].params[0].basicType, 1);
    EXPECT_TRUE(lib.resolvedSpecs[1].params[0].byRef);
    EXPECT_EQ(lib.resolvedSpecs[1].params[0].pointerLevel, 1);

    // A rebuilt type library with more program structures first moves the index; the
    // candidates the compiler holds see the new index.
    auto candidates = find("move");
    ASSERT_EQ(candidates.size(), 1u);
    types.clear();
    types.newStructure("one");
    types.newStructure("two");
    manager->registerStructureTypes(types);
    // With two program structures first, point moves to index 2 and box to 3.
    manager->resolveFunctionSpecs();
    EXPECT_EQ(candidates[0].spec->params[0].basicType, 2);
    // box's corner field follows point to index 2.
    EXPECT_EQ(types.fields[static_cast<std::size_t>(types.structures[3].firstField)].type.basicType, 2);
}

TEST_F(PluginManagerTest, InterfacesArePublishedByKeyAndLeaveWithTheirLibrary) {
    int objectA = 1, objectB = 2;
    add("a", [&](IDLL_Vornic_FunctionRegistry& r) {
        r.registerInterface(&objectA, "Clock", 1, 0);
        r.registerInterface(&objectB, "Clock", 1, 1);
    });
    void* found = nullptr;
    void* other = &objectA;
    add("b", [&](IDLL_Vornic_FunctionRegistry& r) {
        found = r.findInterface("Clock", 1, 1);
        other = r.findInterface("clock", 1, 0);   // keys are exact
    });
    EXPECT_EQ(found, &objectB);
    EXPECT_EQ(other, nullptr);
    // Keys join the name and both version numbers with underscores.
    EXPECT_EQ(PluginManager::interfaceKey("Clock", 1, 0), "Clock_1_0");
    EXPECT_EQ(manager->interfaces.size(), 2u);
    // Erasing the library removes the interfaces it published.
    manager->libraries.erase(manager->libraries.begin());
    EXPECT_TRUE(manager->interfaces.empty());
}

// A library's object stores: cleared before its end, and with the library.
struct Files : IDLL_Vornic_ObjectStoreCallback {
    std::vector<std::string>* log;
    void deleteObject(IDLL_Vornic_ObjectStore*, void* object) override {
        log->push_back("delete " + *static_cast<std::string*>(object));
        // The store passes back the pointer it was given, so this callback owns and deletes it.
        delete static_cast<std::string*>(object);
    }
};

TEST_F(PluginManagerTest, ObjectStoresAreClearedBeforeEndAndDeletedWithTheLibrary) {
    Files files;
    files.log = &log;
    IDLL_Vornic_ObjectStore* store = nullptr;
    add("a", [&](IDLL_Vornic_FunctionRegistry& r) { store = r.createObjectStore(&files); });
    add("b");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->add(new std::string("one")), 1);
    EXPECT_EQ(store->add(new std::string("two")), 2);
    log.clear();
    manager->stopAll();
    // Both objects are deleted before any library's end, and store handles go in ascending order.
    EXPECT_EQ(log, (std::vector<std::string>{"delete one", "delete two", "a.end", "b.end"}));
    store->free(1);   // after the clear: nothing
    // After the clear, handle 1 is free again and reused.
    EXPECT_EQ(store->add(new std::string("three")), 1);
    log.clear();
    manager.reset();
    // The remaining object is deleted before the libraries unload.
    EXPECT_EQ(log, (std::vector<std::string>{"delete three", "a.unload", "b.unload"}));
}

TEST_F(PluginManagerTest, PluginSectionOfTheStreamIsEmpty) {
    std::ostringstream out;
    manager->streamOut(out);
    EXPECT_TRUE(out.str().empty());
    std::istringstream in("untouched");
    EXPECT_TRUE(manager->streamIn(in));
    // streamIn reads nothing: the stream position stays at 0.
    EXPECT_EQ(in.tellg(), 0);
}

}  // namespace
