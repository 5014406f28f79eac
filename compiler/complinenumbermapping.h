// The line map of the merged program: where each merged line came from, and back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vm/ilinenumbermapping.h"

class compLineNumberMapping : public ILineNumberMapping {
public:
    std::vector<std::string> filenames;        // one per file seen, in order of first use
    std::map<std::string, int32_t> fileIndexes;
    std::vector<std::pair<int32_t, int32_t>> mainLines;  // (file index, source line) per merged line
    std::vector<std::vector<int32_t>> sourceToMain;      // per file: merged line per source line, -1 none

    int32_t sourceLineInFile(const std::string& filename, int32_t mainLine) const override;
    void sourceFromMain(std::string& filename, int32_t& line, int32_t mainLine) const override;
    int32_t mainFromSource(const std::string& filename, int32_t sourceLine) const override;

    // A merged line from filename's sourceLine; a later line from the same source line
    // takes its place in the backward map.
    void addLine(const std::string& filename, int32_t sourceLine);
    // A generated merged line shown at (filename, sourceLine) that no source line maps to.
    void addGeneratedLine(const std::string& filename, int32_t sourceLine);
    void clear();

    int32_t lineCount() const { return int32_t(mainLines.size()); }

private:
    int32_t fileIndex(const std::string& filename);
    int32_t findFile(const std::string& filename) const;  // -1 when never seen
};
