// Ending a tool a builder dialog waits for (adb's install and start, the key tool) the three
// ways a user can: the dialog's Close, a quit signal, or a quit signal whose question is
// answered Cancel; and the line each leaves in the log.
#pragma once

#include <QString>
#include <vector>

class AppDialogBase;

enum class ToolEnding { ByClose, ByQuit, ByCancelledQuit };

const char* toolEndingName(ToolEnding ending);  // for a test's trace

// Ends the tool whose group is pids as the ending says: Close clicks the dialog's Close button;
// a quit takes the quit signal's path (ide/: closeForQuitSignal) and ends the application's
// loops; a cancelled quit stops the tools, runs the question's loop until they have ended, and
// lets tools run again.
void endWaitedForTool(ToolEnding ending, AppDialogBase* dialog, const std::vector<long>& pids);

// The log's last line after the tool was ended so.
QString stoppedToolLineFor(const QString& tool, ToolEnding ending);
