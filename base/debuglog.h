// The debug log: diagnostic lines for developers, each ending with a line break; error lines
// start with "ERROR: ". Lines go to standard error, or to the file named by VORNIC_DEBUG_LOG.
#pragma once

#include <functional>
#include <string>

void debugOutput(const std::string& text);
void debugOutputError(const std::string& text);

// Tests catch the log: every line (with its line break) goes to the sink instead.
// An empty function restores the default.
using DebugSink = std::function<void(const std::string& line)>;
void setDebugSink(DebugSink sink);
