// The language page's window programs ("```basic window" in docs/language.md) in a real
// output window, at the IDE's default size of 1152 by 864 and at 640 by 480 (the page's
// programs hold at any size), against what the page says beside their lines:
//
//   printr keydown("A")     ' expect: -1              (the text screen's next row, from row 0)
//   print "x"               ' expect row 2: x         (row 2, trailing spaces dropped)
//   ' expect colour at 600, 440: 255, 0, 0            (the pixel once the lines above have run)
//   ' keys held: A, LEFT                              (held down, and typed, before it runs)
#include "basicglhost.h"

#include <GLFW/glfw3.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>

#include "tests/basic/languageexamples.h"

void PrintTo(const LanguageExample& example, std::ostream* out) { *out << "docs/language.md:" << example.line; }

namespace {

const std::string pagePath = std::string(VORNIC_TEST_DATA) + "/../../docs/language.md";

std::vector<LanguageExample> windowPrograms() { return languageExamples(pagePath, LanguageExample::Window); }

// The keys a page may hold, by GLFW's names without "GLFW_KEY_"; letters are also typed.
int glfwKey(const std::string& name) {
    if (name.size() == 1 && std::isupper(static_cast<unsigned char>(name[0]))) return GLFW_KEY_A + (name[0] - 'A');
    static const std::map<std::string, int> named = {
        {"LEFT", GLFW_KEY_LEFT}, {"RIGHT", GLFW_KEY_RIGHT}, {"UP", GLFW_KEY_UP},     {"DOWN", GLFW_KEY_DOWN},
        {"SPACE", GLFW_KEY_SPACE}, {"ENTER", GLFW_KEY_ENTER}, {"LEFT_SHIFT", GLFW_KEY_LEFT_SHIFT},
    };
    auto found = named.find(name);
    return found == named.end() ? GLFW_KEY_UNKNOWN : found->second;
}

struct WindowSize {
    int width, height;
};

// The IDE's default output window, and the smallest of its sizes.
const WindowSize windowSizes[] = {{1152, 864}, {640, 480}};

struct ColourCheck {
    int line, x, y;
    Rgba colour;
};

class LanguagePageWindow : public BasicGlHost, public ::testing::WithParamInterface<LanguageExample> {
protected:
    std::vector<std::string> lines;
    std::vector<std::string> heldKeys;
    std::vector<std::pair<int, std::string>> rows;   // (row, text)
    std::vector<ColourCheck> colours;

    void readExpectations(const std::string& source) {
        std::istringstream in(source);
        std::string line, text;
        int nextRow = 0;
        while (std::getline(in, line)) {
            lines.push_back(line);
            int row, x, y, r, g, b;
            const size_t rowAt = line.find("' expect row "), colourAt = line.find("' expect colour at ");
            if (textAfter(line, "' expect:", text)) {
                rows.emplace_back(nextRow++, text);
            } else if (rowAt != std::string::npos && std::sscanf(line.c_str() + rowAt, "' expect row %d:", &row) == 1) {
                textAfter(line, "' expect row " + std::to_string(row) + ":", text);
                rows.emplace_back(row, text);
            } else if (colourAt != std::string::npos &&
                       std::sscanf(line.c_str() + colourAt, "' expect colour at %d, %d: %d, %d, %d", &x, &y, &r, &g,
                                   &b) == 5) {
                colours.push_back({int(lines.size()), x, y, {r, g, b, 255}});
            } else if (textAfter(line, "' keys held:", text)) {
                std::istringstream names(text);
                std::string name;
                while (std::getline(names, name, ',')) {
                    while (!name.empty() && name[0] == ' ') name.erase(0, 1);
                    heldKeys.push_back(name);
                }
            }
        }
    }

    // The program's first count lines, run to their end with the keys held; each run opens the
    // window afresh, as the IDE does for every run.
    void runFirstLines(size_t count, const WindowSize& size) {
        std::string source;
        for (size_t i = 0; i < count && i < lines.size(); ++i) source += lines[i] + "\n";
        load(source, size.width, size.height);
        for (const std::string& name : heldKeys) {
            const int key = glfwKey(name);
            ASSERT_NE(key, GLFW_KEY_UNKNOWN) << "no such key: " << name;
            sendKey(key, GLFW_PRESS);
            if (name.size() == 1) sendChar(static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(name[0]))));
        }
        ASSERT_EQ(run(), RunState::Ended) << errorText;
    }
};

TEST_P(LanguagePageWindow, ShowsWhatThePageSaysAtAnySize) {
    const LanguageExample& example = GetParam();
    readExpectations(example.source);
    ASSERT_FALSE(rows.empty() && colours.empty()) << "nothing expected of the example at line " << example.line;
    for (const WindowSize& size : windowSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " by " + std::to_string(size.height));
        for (const ColourCheck& check : colours) {
            SCOPED_TRACE("docs/language.md:" + std::to_string(example.line + check.line - 1));
            runFirstLines(size_t(check.line), size);
            EXPECT_TRUE(colourNear(pixelAt(check.x, check.y), check.colour));
        }
        if (rows.empty()) continue;
        runFirstLines(lines.size(), size);
        for (const auto& expected : rows)
            EXPECT_EQ(row(expected.first), expected.second)
                << "docs/language.md, the example at line " << example.line << ", row " << expected.first;
    }
}

std::string exampleName(const ::testing::TestParamInfo<LanguageExample>& info) {
    return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Page, LanguagePageWindow, ::testing::ValuesIn(windowPrograms()), exampleName);

}  // namespace
