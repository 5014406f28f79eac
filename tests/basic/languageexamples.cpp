// Reads the fenced blocks of the language page and places each by its fence.
#include "tests/basic/languageexamples.h"

#include <cctype>
#include <fstream>

namespace {

const char* const fence = "```";

// The languages other than BASIC that the page may show, written as the fence names them.
const char* const otherLanguages[] = {"sh", "text"};

bool isIncludeFileName(const std::string& name) {
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".inc") != 0) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// The block's kind by its fence's info string, as written after the backquotes; false when
// the tests cannot tell.
bool placeFence(const std::string& info, LanguageExample& example) {
    if (info.empty() || info == "basic") {
        example.kind = LanguageExample::Program;
    } else if (info == "basic window") {
        example.kind = LanguageExample::Window;
    } else if (info.compare(0, 6, "basic ") == 0 && isIncludeFileName(info.substr(6))) {
        example.kind = LanguageExample::File;
        example.fileName = info.substr(6);
    } else {
        for (const char* language : otherLanguages)
            if (info == language) {
                example.kind = LanguageExample::OtherLanguage;
                return true;
            }
        return false;
    }
    return true;
}

}  // namespace

LanguagePageBlocks readLanguagePage(const std::string& pagePath) {
    LanguagePageBlocks page;
    std::ifstream in(pagePath);
    if (!in) {
        page.problems.push_back(pagePath + ": cannot be read");
        return page;
    }
    const std::string name = pagePath.substr(pagePath.find_last_of('/') + 1);
    std::string line;
    LanguageExample* open = nullptr;
    int openedAt = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        if (open) {
            const size_t indent = line.find_first_not_of(' ');
            if (indent != std::string::npos && line.compare(indent, 3, fence) == 0)
                open = nullptr;
            else
                open->source += line + "\n";
            continue;
        }
        // A fence indented or written otherwise would be Markdown too: none may stand unplaced.
        const size_t at = line.find(fence);
        if (at == std::string::npos) continue;
        if (line.find_first_not_of(' ') != at) continue;   // backquotes inside a sentence
        LanguageExample example;
        example.line = number + 1;
        if (at != 0 || !placeFence(line.substr(3), example)) {
            page.problems.push_back(name + ":" + std::to_string(number) + ": a fence the tests cannot place: " +
                                    line + " (write ```basic, ```basic window, ```basic NAME.inc, ```sh or ```text)");
            example.kind = LanguageExample::OtherLanguage;
        }
        page.examples.push_back(example);
        open = &page.examples.back();
        openedAt = number;
    }
    if (open) page.problems.push_back(name + ":" + std::to_string(openedAt) + ": a block that is never closed");
    return page;
}

std::vector<LanguageExample> languageExamples(const std::string& pagePath, LanguageExample::Kind kind) {
    std::vector<LanguageExample> found;
    for (const LanguageExample& e : readLanguagePage(pagePath).examples)
        if (e.kind == kind) found.push_back(e);
    return found;
}

bool textAfter(const std::string& line, const std::string& marker, std::string& text) {
    size_t at = line.find(marker);
    if (at == std::string::npos) return false;
    text = line.substr(at + marker.size());
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return true;
}
