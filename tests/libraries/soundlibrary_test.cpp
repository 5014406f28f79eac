// The sound library through the real plug-in manager and runtime, over a recording module:
// its registration table, what reaches the module and when, the sandbox, the error text's
// clearing and caching, and the two texts of a module that cannot be bound.
#include "host/filepathresolver.h"
#include "libraries/soundlibrary/soundlibrarywindows.h"
#include "platform/linuxfiles.h"
#include "platform/linuxpathroutines.h"
#include "tests/libraries/fakesoundmodule.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

using Calls = std::vector<std::string>;

// A temporary folder that is the sandbox's root.
struct Sandbox {
    std::string root;
    // mkdtemp fills in the XXXXXX of the local array, and root copies the result before the array
    // goes out of scope.
    Sandbox() {
        char folder[] = "/tmp/vornic-sound-XXXXXX";
        root = mkdtemp(folder);
    }
    // Removes the folder and everything the test put in it through the shell.
    ~Sandbox() { std::system(("rm -rf '" + root + "'").c_str()); }
    // Writes the bytes under the name converted by platform::osName, but returns the unconverted
    // path; the Latin-1 test relies on the difference.
    std::string file(const std::string& name, const std::string& bytes = "RIFF") const {
        std::ofstream(platform::osName(root + "/" + name), std::ios::binary) << bytes;
        return root + "/" + name;
    }
};

// The recording module as a new one: its state lives on from test to test.
FakeSoundModule& freshFakeModule() {
    // The module is one object shared by all tests, so each fixture overwrites it with a default
    // one before the library is built.
    fakeSoundModule() = FakeSoundModule();
    return fakeSoundModule();
}

class SoundLibraryTest : public ::testing::Test {
protected:
    Sandbox sandbox;
    std::shared_ptr<FilePathResolver> resolver =
        std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), sandbox.root);
    // Declared before lib so the reset happens before the library starts the module; otherwise
    // Init(10) would be recorded into the old state or lost.
    FakeSoundModule& module = freshFakeModule();
    std::unique_ptr<SoundLibraryWindows> lib = std::make_unique<SoundLibraryWindows>(resolver, FAKE_SOUND_MODULE);
    // Held by unique_ptr so a test can destroy the harness on its own and observe the module's
    // Shutdown.
    std::unique_ptr<LibraryHarness> h = std::make_unique<LibraryHarness>(std::vector<IDLL_Vornic_Plugin*>{lib.get()});

    // Starting in the constructor means every test begins with "Init(10)" already in module.calls.
    SoundLibraryTest() { EXPECT_TRUE(h->startProgram()); }

    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h->call(0, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
    // The module's calls since the last look.
    Calls taken() {
        // The moved-from vector is left valid but unspecified, so it is cleared to be sure the
        // next look starts empty.
        Calls calls = std::move(module.calls);
        module.calls.clear();
        return calls;
    }
};

// Only loadsound and both playmusic forms are timeshare; the module is initialised once, with 10.
TEST_F(SoundLibraryTest, RegistersTwelveFunctionsInOrderAndStartsTheModuleOnce) {
    const Calls expected = {
        "loadsound(s)->i timeshare", "deletesound(i)", "playsound(i)->i", "playsound(i,r,i)->i",
        "stopsoundvoice(i)", "stopsounds()", "playmusic(s) timeshare", "playmusic(s,r,i) timeshare",
        "stopmusic()", "musicplaying()->i", "setmusicvolume(r)", "sounderror()->s",
    };
    EXPECT_EQ(describeFunctions(*h->manager.libraries[0]), expected);
    EXPECT_EQ(taken(), Calls{"Init(10)"});

    // A second run starts nothing again; the end of each run resets, the unloading shuts down.
    h->endProgram();
    EXPECT_TRUE(h->startProgram());
    h->endProgram();
    EXPECT_EQ(taken(), (Calls{"Reset()", "Reset()"}));
    h.reset();
    EXPECT_EQ(taken(), Calls{"Shutdown()"});
}

// Handles 1, 2, 3 map to module ids 100, 101, 102. Reloading b reuses handle 2 but gets module id
// 103. At the end the sounds are deleted in handle order, 100, 103, 102, and only then comes
// Reset.
TEST_F(SoundLibraryTest, SoundsGetHandlesAndDieThroughTheModuleBeforeTheResetOfTheirRun) {
    const std::string a = sandbox.file("a.wav"), b = sandbox.file("b.wav"), c = sandbox.file("c.ogg");
    EXPECT_EQ(call("loadsound", {S("a.wav")}).i, 1);
    // The path is normalised without needing the sub folder to exist.
    EXPECT_EQ(call("loadsound", {S("./sub/../b.wav")}).i, 2);
    EXPECT_EQ(call("loadsound", {S(c)}).i, 3);  // a full path inside the sandbox
    taken();
    call("deletesound", {I(2)});
    call("deletesound", {I(2)});  // gone already: nothing
    EXPECT_EQ(taken(), Calls{"DeleteSound(101)"});
    EXPECT_EQ(call("loadsound", {S("b.wav")}).i, 2);  // the freed handle, again
    taken();

    h->endProgram();
    EXPECT_EQ(taken(), (Calls{"DeleteSound(100)", "DeleteSound(103)", "DeleteSound(102)", "Reset()"}));
    EXPECT_TRUE(h->startProgram());
    // The restart emptied the handle table, so handle 1 is refused without a module call.
    EXPECT_EQ(call("playsound", {I(1)}).i, -1);  // handles do not outlive their run
    EXPECT_TRUE(taken().empty());
}

// The one-argument playsound passes volume 1 and loop 0. The loop argument reaches the module as 1
// for any nonzero value (5, -1) and 0 for 0. playsound returns the module's voice number, 7. Every
// musicplaying call asks the module again and turns its answer into -1 or 0.
TEST_F(SoundLibraryTest, TheModuleGetsResolvedPathsAndTheShortFormsPlayOnceAtFullVolume) {
    const std::string wav = sandbox.file("s.wav"), ogg = sandbox.file("m.ogg");
    ASSERT_EQ(call("loadsound", {S("s.wav")}).i, 1);
    module.musicPlaying = true;
    EXPECT_EQ(call("playsound", {I(1)}).i, 7);
    EXPECT_EQ(call("playsound", {I(1), R(0.25f), I(5)}).i, 7);
    EXPECT_EQ(call("playsound", {I(1), R(0.5f), I(0)}).i, 7);
    call("stopsoundvoice", {I(7)});
    call("stopsounds");
    call("playmusic", {S("m.ogg")});
    call("playmusic", {S("m.ogg"), R(0.75f), I(-1)});
    EXPECT_EQ(call("musicplaying").i, -1);
    module.musicPlaying = false;
    EXPECT_EQ(call("musicplaying").i, 0);
    call("setmusicvolume", {R(0.5f)});
    call("stopmusic");
    EXPECT_EQ(taken(), (Calls{
                           "Init(10)", "LoadSound(" + wav + ")", "DoPlaySound(100, 1, 0)",
                           "DoPlaySound(100, 0.25, 1)", "DoPlaySound(100, 0.5, 0)", "StopSoundVoice(7)",
                           "StopSounds()", "PlayMusic(" + ogg + ", 1, 0)", "PlayMusic(" + ogg + ", 0.75, 1)",
                           "MusicPlaying()", "MusicPlaying()", "SetMusicVolume(0.5)", "StopMusic()",
                       }));

    // Invalid handles never reach the module.
    EXPECT_EQ(call("playsound", {I(0)}).i, -1);
    EXPECT_EQ(call("playsound", {I(2), R(1), I(0)}).i, -1);
    call("deletesound", {I(1)});
    EXPECT_EQ(call("playsound", {I(1)}).i, -1);
    call("deletesound", {I(0)});
    EXPECT_EQ(taken(), Calls{"DeleteSound(100)"});
}

// The file is created with the converted name, and each Latin-1 byte \xE9 reaches the module as
// the two bytes \xC3\xA9.
TEST_F(SoundLibraryTest, ALatinOneNameReachesTheModuleInTheFileSystemsEncoding) {
    sandbox.file("\xE9t\xE9.wav");
    taken();
    EXPECT_EQ(call("loadsound", {S("\xE9t\xE9.wav")}).i, 1);
    EXPECT_EQ(taken(), Calls{"LoadSound(" + platform::osName(sandbox.root) + "/\xC3\xA9t\xC3\xA9.wav)"});
}

TEST_F(SoundLibraryTest, FilesTheSandboxRefusesOrThatAreNoFilesNeverReachTheModule) {
    mkdir((sandbox.root + "/folder").c_str(), 0755);
    mkfifo((sandbox.root + "/pipe").c_str(), 0644);
    // The sandbox's parent folder, cut at the last slash, which is where "../x.wav" resolves to.
    const std::string parent = sandbox.root.substr(0, sandbox.root.rfind('/'));
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"../x.wav", "Path '" + parent + "/x.wav' is not in a sub-folder of '" + sandbox.root + "'"},
        {"/etc/passwd", "Path '/etc/passwd' is not in a sub-folder of '" + sandbox.root + "'"},
        {"missing.wav", "Unable to open " + sandbox.root + "/missing.wav"},
        {"folder", "Unable to open " + sandbox.root + "/folder"},
        {"pipe", "Unable to open " + sandbox.root + "/pipe"},  // and it does not block
    };
    taken();
    // Each case fails in the library itself: loadsound returns 0, playmusic does nothing, and
    // sounderror gives the library's own text after either call without asking the module.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(call("loadsound", {S(c.file)}).i, 0);
        EXPECT_EQ(call("sounderror").s, c.error);
        call("playmusic", {S(c.file), R(1), I(1)});
        EXPECT_EQ(call("sounderror").s, c.error);
        EXPECT_TRUE(taken().empty());  // not even the module's text was asked for
    }
}

// A failed load leaves the module's text unread. The first sounderror fetches it once with a
// 1024-byte buffer and keeps it, so a later module text is not seen. stopsoundvoice does not clear
// the kept text.
TEST_F(SoundLibraryTest, TheModulesTextIsAskedForOnceAndKeptUntilACallClearsIt) {
    sandbox.file("bad.wav");
    module.nextSound = 0;
    module.error = "Unable to load sound: unknown format";
    taken();
    EXPECT_EQ(call("loadsound", {S("bad.wav")}).i, 0);
    EXPECT_EQ(call("sounderror").s, module.error);
    module.error = "a later text";
    EXPECT_EQ(call("sounderror").s, "Unable to load sound: unknown format");
    call("stopsoundvoice", {I(3)});  // keeps it
    EXPECT_EQ(call("sounderror").s, "Unable to load sound: unknown format");
    EXPECT_EQ(taken(), (Calls{"LoadSound(" + sandbox.root + "/bad.wav)", "GetError(1024)", "StopSoundVoice(3)"}));

    // Every other function clears it, so the next "sounderror" asks the module again.
    struct Case {
        const char* name;
        std::vector<Arg> args;
    };
    const Case clearing[] = {
        {"loadsound", {S("bad.wav")}}, {"deletesound", {I(1)}},     {"playsound", {I(1)}},
        {"playsound", {I(1), R(1), I(0)}}, {"stopsounds", {}},      {"playmusic", {S("bad.wav")}},
        {"playmusic", {S("bad.wav"), R(1), I(0)}}, {"stopmusic", {}}, {"musicplaying", {}},
        {"setmusicvolume", {R(1)}},
    };
    for (const Case& c : clearing) {
        SCOPED_TRACE(c.name);
        // A refused load first sets a library-side text, so each case must clear that text for
        // sounderror to go back to the module, which the trailing GetError call proves.
        call("loadsound", {S("../refused.wav")});
        call(c.name, c.args);
        module.error = std::string("after ") + c.name;
        EXPECT_EQ(call("sounderror").s, module.error);
        EXPECT_EQ(taken().back(), "GetError(1024)");
    }

    // An empty module text is asked for again each time.
    call("stopsounds");
    module.error.clear();
    EXPECT_EQ(call("sounderror").s, "");
    EXPECT_EQ(call("sounderror").s, "");
    EXPECT_EQ(taken(), (Calls{"StopSounds()", "GetError(1024)", "GetError(1024)"}));
}

TEST_F(SoundLibraryTest, TheModulesTextIsCutAtItsBufferEvenWithoutANul) {
    for (bool unterminated : {false, true}) {
        SCOPED_TRACE(unterminated);
        // stopsounds clears the previous round's kept text so the module is asked again with the
        // new settings. The 2000-character text comes back as 1023 characters, the buffer of 1024
        // less one, terminated or not.
        call("stopsounds");
        module.error = std::string(2000, 'e');
        module.unterminatedError = unterminated;
        EXPECT_EQ(call("sounderror").s, std::string(1023, 'e'));
    }
}

// The four cases cover a missing file, a path longer than 255 characters, a relative name, and an
// older module without GetError. The loader's text is cut to 255 characters after the library's
// prefix, and addLibrary fails in every case.
TEST(SoundLibraryLoad, AModuleThatCannotBeBoundStopsTheLoadWithTheLoadersText) {
    const std::string longPath = "/tmp/" + std::string(300, 'm') + "/libVrncSound.so";
    struct Case {
        std::string module;
        std::string prefix;
        std::string loaderText;  // what the loader's text contains
    };
    const Case cases[] = {
        {"/nowhere/libVrncSound.so", "Error loading VrncSound.dll: ",
         "/nowhere/libVrncSound.so: cannot open shared object file: No such file or directory"},
        {longPath, "Error loading VrncSound.dll: ", longPath.substr(0, 255)},
        {"libVrncSound.so", "Error loading VrncSound.dll: ", "libVrncSound.so: not a full path"},
        {OLD_FAKE_SOUND_MODULE, "Unable to find sound functions in VrncSound.dll. Wrong version?: ",
         "undefined symbol: GetError"},
    };
    auto resolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), "/tmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        SoundLibraryWindows lib(resolver, c.module);
        PluginManager manager(true);
        EXPECT_FALSE(manager.addLibrary(&lib));
        EXPECT_EQ(manager.errorText.compare(0, c.prefix.size(), c.prefix), 0) << manager.errorText;
        EXPECT_NE(manager.errorText.find(c.loaderText), std::string::npos) << manager.errorText;
        EXPECT_LE(manager.errorText.size(), c.prefix.size() + 255);
    }
}

TEST(SoundLibraryLoad, TheSystemsModuleIsTheOneBesideTheExecutable) {
    auto resolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), "/tmp");
    // With no module path given, the library uses libVrncSound.so in the application folder, and
    // binding it succeeds.
    SoundLibraryWindows lib(resolver);
    EXPECT_EQ(lib.modulePath, platform::applicationFolder() + "/libVrncSound.so");
    PluginManager manager(true);
    EXPECT_TRUE(manager.addLibrary(&lib)) << manager.errorText;
}

}  // namespace
