// A tool the IDE waits for on the GUI thread (adb's install and start, the key tool): its work
// runs on a thread of its own while the event loop goes on, so that the window keeps painting,
// its Close is heard and a quit signal is taken at once; its lines reach the logger as they come.
#pragma once

#include <functional>

class ILogger;
class ToolStop;

class WaitedForTool {
public:
    using Work = std::function<void(ILogger& logger, const ToolStop& stop)>;

    // Told on the GUI thread when a run starts (true) and once it has ended (false).
    explicit WaitedForTool(std::function<void(bool running)> runningChanged = {});

    // Runs work on a thread of its own, with a logger whose lines reach logger here, and returns
    // once it has ended, the event loop running meanwhile (one run at a time). Throws what work
    // threw: ToolStopped for a run that stop() or the IDE's quitting ended. work gives its tools
    // the stop it is handed (runProcess's last argument). Should the application quit meanwhile,
    // the run is stopped and waited for.
    void run(const Work& work, ILogger& logger);
    bool isRunning() const { return current != nullptr; }
    // While run waits: the tool that work runs is ended with its group, as a build's tool is ended
    // (SIGTERM, a second's grace, SIGKILL), and every tool work would start after it fails.
    void stop();

private:
    std::function<void(bool running)> runningChanged;
    ToolStop* current = nullptr;  // the running work's stop
};
