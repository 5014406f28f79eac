// A small function library for the machine's tests: registers what the test gives it and
// records every event the host sends, so tests can check order and content.
#pragma once

#include "vm/dllinterfaces.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Each host call appends "name.event" to the shared log when one is given, so several plugins can
// write into one vector and tests can check how their events interleave.
class TestPlugin final : public IDLL_Vornic_Plugin {
public:
    using Loader = std::function<void(IDLL_Vornic_FunctionRegistry&)>;

    TestPlugin(std::string name, std::vector<std::string>* log, Loader loader = {})
        : name(std::move(name)), log(log), loader(std::move(loader)) {}

    std::string name;
    std::vector<std::string>* log;
    Loader loader;
    // Set this or startResult to false to make load or start report failure.
    bool loadResult = true;
    bool startResult = true;
    std::string error;
    // Runs after "end" is logged, so a test can act during shutdown.
    std::function<void()> onEnd;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override {
        note(std::string("load ") + (flag ? "true" : "false"));
        if (loader) loader(registry);
        return loadResult;
    }
    void unload() override { note("unload"); }
    bool start() override {
        note("start");
        return startResult;
    }
    void end() override {
        note("end");
        if (onEnd) onEnd();
    }
    void reserved() override { note("reserved"); }
    void resume() override { note("resume"); }
    void delayedResume() override { note("delayedResume"); }
    int getError(char* buffer) override {
        // Copies at most DLL_ERROR_BUFFER_SIZE - 1 characters so the terminator always fits,
        // returns the copied length and logs nothing.
        int n = static_cast<int>(std::min<std::size_t>(error.size(), DLL_ERROR_BUFFER_SIZE - 1));
        std::memcpy(buffer, error.data(), static_cast<std::size_t>(n));
        buffer[n] = '\0';
        return n;
    }
    void processIdle() override { note("processIdle"); }

private:
    void note(const std::string& event) {
        if (log) log->push_back(name + "." + event);
    }
};
