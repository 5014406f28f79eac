// The merged program's line map.
#include "compiler/complinenumbermapping.h"

int32_t compLineNumberMapping::findFile(const std::string& filename) const {
    auto it = fileIndexes.find(filename);
    return it == fileIndexes.end() ? -1 : it->second;
}

// A file gets its index on first use, and an empty backward list is appended at the same position.
// This keeps filenames, fileIndexes and sourceToMain in step.
int32_t compLineNumberMapping::fileIndex(const std::string& filename) {
    int32_t index = findFile(filename);
    if (index >= 0) return index;
    index = int32_t(filenames.size());
    filenames.push_back(filename);
    fileIndexes[filename] = index;
    sourceToMain.emplace_back();
    return index;
}

int32_t compLineNumberMapping::sourceLineInFile(const std::string& filename, int32_t mainLine) const {
    if (mainLine < 0 || mainLine >= lineCount()) return -1;
    const auto& entry = mainLines[size_t(mainLine)];
    return entry.first == findFile(filename) ? entry.second : -1;
}

void compLineNumberMapping::sourceFromMain(std::string& filename, int32_t& line, int32_t mainLine) const {
    if (mainLine == lineCount()) --mainLine;  // just past the end: the last line
    if (mainLine < 0 || mainLine >= lineCount()) {
        filename = "?";
        line = -1;
        return;
    }
    const auto& entry = mainLines[size_t(mainLine)];
    filename = filenames[size_t(entry.first)];
    line = entry.second;
}

int32_t compLineNumberMapping::mainFromSource(const std::string& filename, int32_t sourceLine) const {
    int32_t index = findFile(filename);
    // An unknown file, a negative line, or a line never added all give -1.
    if (index < 0 || sourceLine < 0) return -1;
    const auto& lines = sourceToMain[size_t(index)];
    return size_t(sourceLine) < lines.size() ? lines[size_t(sourceLine)] : -1;
}

void compLineNumberMapping::addLine(const std::string& filename, int32_t sourceLine) {
    int32_t index = fileIndex(filename);
    int32_t mainLine = lineCount();
    mainLines.emplace_back(index, sourceLine);
    // A negative source line is kept in the forward map but gets no backward entry.
    if (sourceLine < 0) return;
    auto& lines = sourceToMain[size_t(index)];
    if (lines.size() <= size_t(sourceLine)) lines.resize(size_t(sourceLine) + 1, -1);
    lines[size_t(sourceLine)] = mainLine;
}

void compLineNumberMapping::addGeneratedLine(const std::string& filename, int32_t sourceLine) {
    // The entry is forward only, so mainFromSource never returns a generated line.
    mainLines.emplace_back(fileIndex(filename), sourceLine);
}

void compLineNumberMapping::clear() {
    filenames.clear();
    fileIndexes.clear();
    mainLines.clear();
    sourceToMain.clear();
}
