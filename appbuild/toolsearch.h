// Looking for an external tool: below the folder of its customary environment variable,
// then in each folder of PATH, with every step written to the log.
#pragma once

#include <string>

class ILogger;

// The full path of file, or "": "Looking for: " + file, then the variable's folder +
// sub-folder (verbose), then PATH; "Could not find: " + file (an error line) when neither
// holds it. The variable's name matches in any case, the exact spelling first.
std::string findTool(const std::string& file, const std::string& variable,
                     const std::string& subFolder, ILogger& logger);

// The first PATH folder holding file, or "". PATH splits at ':'; an empty or relative part
// is skipped, so no tool is ever taken from the program's folder.
std::string findInPath(const std::string& file, ILogger& logger);

// folder + '/' + file when that is a readable, executable file, else "". "Found at: " is
// always logged; "Checking for: " and "Not found" only when verbose.
std::string checkFileExists(const std::string& folder, const std::string& file, ILogger& logger,
                            bool verbose);
