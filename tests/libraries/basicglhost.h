// A GL test host for BASIC programs: the real output window, keyboard and text screen, the
// built-in libraries at their plug-in indexes through the real plug-in manager, and the
// program compiled and run in slices of 1000 as the IDE runs it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "glfixture.h"
#include "host/basic2dshader.h"
#include "host/glfwkeyboard.h"
#include "host/graphics2dmanager.h"
#include "host/ifilesystem.h"
#include "host/openglspriteengine.h"
#include "host/opengltextgrid.h"
#include "host/vrnctexturestore.h"
#include "vm/ivmlongrunningfndonenotified.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

class TextIOLibrary;

// The program's files, served from memory by name; nothing can be written.
class MemoryFiles final : public IFileSystem {
public:
    std::map<std::string, std::string> contents;
    std::unique_ptr<std::istream> openForInput(std::string path) override;
    std::unique_ptr<std::ostream> openForOutput(std::string) override { return nullptr; }
    std::string getError() override { return "No such file"; }
};

enum class RunState {
    Ended,       // the program ended without an error
    Error,       // errorText holds the machine's error
    Waiting,     // parked on a call that waits for input
    StepLimit,   // still running after the limit
};

class BasicGlHost : public GlFixture, private IVMLongRunningFnDoneNotified {
protected:
    static constexpr int slice = 1000;

    void SetUp() override;
    void TearDown() override;
    void contextCreated(GLFWwindow* window) override;
    void contextClosing(GLFWwindow* window) override;

    // Compiles the program (its own lines, no file); false with errorText set.
    bool compile(const std::string& source);
    // Opens the output window at that size, then starts the program and its libraries.
    void start(int width, int height);
    // compile and start in one; fails the test on a compile error.
    void load(const std::string& source, int width = 320, int height = 240);
    // Loads and runs a vornic program body in the overlaid text mode, so printing draws
    // nothing over what the program drew, with the shader functions below; fails the test
    // unless the program ends.
    void runOverlaid(const std::string& body, int width, int height);

    // Runs slices until the program ends, fails or waits for input; pending calls that ask
    // to be polled are polled in place of a slice.
    RunState run(uint64_t maxSteps = 10000000);
    // As run, but while parked it waits on GLFW's events until the call is done.
    RunState runToEnd(int timeoutMs = 5000, uint64_t maxSteps = 10000000);

    // Typed text through the window's character callback, and Return or Backspace through
    // its key callback, as a person's typing arrives.
    void type(const std::string& text);
    void pressKey(int glfwKey);

    // The text screen's row as characters, trailing spaces removed.
    std::string row(int y) const;

    // BASIC functions for GL test programs: makeshader(kind, source$) compiles a GLSL 3.30
    // shader from its text after the version line, makeprogram(vertex, fragment) links two.
    static const char* const shaderFunctions;

    std::shared_ptr<MemoryFiles> files;
    std::shared_ptr<VrncTextureStore> store;
    std::shared_ptr<Basic2DShader> shader;
    std::shared_ptr<OpenGLTextGrid> grid;
    std::shared_ptr<OpenGLSpriteEngine> sprites;
    std::shared_ptr<Graphics2DManager> graphics;
    std::unique_ptr<GlfwKeyboard> keyboard;
    std::vector<std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>> libraries;
    std::unique_ptr<PluginManager> plugins;
    std::unique_ptr<VelVM> vm;
    std::string errorText;
    int pendingDone = 0, pendingDropped = 0;   // the machine's notices

private:
    template <typename T>
    void add(T* library);   // at the next plug-in index
    void longRunningFnDone(bool dropped) override { ++(dropped ? pendingDropped : pendingDone); }
    bool parked() const;
};
