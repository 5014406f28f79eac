// The include merge.
#include "compiler/comppreprocessor.h"

#include <utility>

#include "base/latin1.h"
#include "base/pathhelpers.h"

namespace {

// line opens with keyword (which ends in a blank) in any letter case.
bool startsWithWord(const std::string& line, const std::string& keyword) {
    if (line.size() < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// Trailing blanks are invisible in the editor and would only make the name unopenable.
std::string trimTrailingBlanks(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return name;
}

}  // namespace

compPreprocessor::compPreprocessor(std::vector<std::unique_ptr<ISourceFileServer>> servers)
    : servers(std::move(servers)) {}

compPreprocessor::~compPreprocessor() { releaseOpenFiles(); }

void compPreprocessor::releaseOpenFiles() {
    for (ISourceFile* file : openFiles) file->release();
    openFiles.clear();
}

ISourceFile* compPreprocessor::openFile(const std::string& name) {
    for (auto& server : servers)
        if (ISourceFile* file = server->openSourceFile(name)) return file;
    return nullptr;
}

bool compPreprocessor::fail(const ISourceFile& file, int32_t line, const std::string& text) {
    errorFile = file.filename();
    errorLine = line;
    setError(text);
    return false;
}

bool compPreprocessor::Preprocess(ISourceFile* mainFile, std::vector<std::string>& output) {
    releaseOpenFiles();
    includedFiles.clear();
    mapping.clear();
    error = false;
    errorFile.clear();
    errorLine = -1;
    inIncludeBlock = false;
    output.clear();
    if (!mainFile) {
        setError("Unable to open file: ");
        return false;
    }

    openFiles.push_back(mainFile);
    // Including the main file again would only duplicate the program.
    std::string mainKey = relativeToCurrentDirectory(mainFile->filename());
    if (!mainKey.empty()) includedFiles.insert(mainKey);

    static const std::string includeWord = "include ";
    static const std::string includeBlockWord = "includeblock ";
    while (!openFiles.empty() && !error) {
        ISourceFile* file = openFiles.back();
        if (file->eof()) {
            if (inIncludeBlock) {
                // One past the block's last line, so no real line's entry is replaced.
                output.push_back("endcodeblock");
                mapping.addGeneratedLine(file->filename(), file->lineNumber());
                inIncludeBlock = false;
            }
            file->release();
            openFiles.pop_back();
            continue;
        }

        int32_t n = file->lineNumber();
        std::string line = file->getNextLine();
        bool isBlock = startsWithWord(line, includeBlockWord);
        bool isInclude = !isBlock && startsWithWord(line, includeWord);
        if (!isBlock && !isInclude) {
            output.push_back(std::move(line));
            mapping.addLine(file->filename(), n);
            continue;
        }

        if (inIncludeBlock)
            return fail(*file, n, "'include' or 'includeblock' not allowed inside an existing 'includeblock'");
        std::string name = trimTrailingBlanks(line.substr(isBlock ? includeBlockWord.size() : includeWord.size()));
        // The name is the program's text; the key, like every path, the file system's bytes.
        std::string key = relativeToCurrentDirectory(latin1ToUtf8(name));
        if (includedFiles.count(key)) continue;  // each file at most once
        ISourceFile* included = key.empty() ? nullptr : openFile(key);
        if (!included) return fail(*file, n, "Unable to open file: " + name);
        openFiles.push_back(included);
        includedFiles.insert(key);
        if (isBlock) {
            // Shown at the includeblock line; errors about opening the block belong there.
            output.push_back("begincodeblock \"" + utf8ToLatin1(key) + "\"");
            mapping.addGeneratedLine(file->filename(), n);
            inIncludeBlock = true;
        }
    }
    return !error;
}
