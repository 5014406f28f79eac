// Reads the fenced BASIC blocks of the language page.
#include "tests/basic/languageexamples.h"

#include <fstream>

std::vector<LanguageExample> readLanguageExamples(const std::string& pagePath) {
    std::vector<LanguageExample> examples;
    std::ifstream in(pagePath);
    std::string line;
    LanguageExample* open = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        if (open) {
            if (line.compare(0, 3, "```") == 0)
                open = nullptr;
            else
                open->source += line + "\n";
            continue;
        }
        if (line.compare(0, 8, "```basic") != 0) continue;
        LanguageExample example;
        example.line = number + 1;
        std::string info = line.substr(8);
        while (!info.empty() && info[0] == ' ') info.erase(0, 1);
        if (info == "window")
            example.kind = LanguageExample::Window;
        else if (!info.empty()) {
            example.kind = LanguageExample::File;
            example.fileName = info;
        }
        examples.push_back(example);
        open = &examples.back();
    }
    return examples;
}

bool textAfter(const std::string& line, const std::string& marker, std::string& text) {
    size_t at = line.find(marker);
    if (at == std::string::npos) return false;
    text = line.substr(at + marker.size());
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return true;
}
