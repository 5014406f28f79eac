// Merges a program's main file and the files it names on "include" and "includeblock"
// lines into one list of lines, and records where each merged line came from.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/complinenumbermapping.h"
#include "compiler/isourcefileserver.h"
#include "vm/haserrorstate.h"

class compPreprocessor : public HasErrorState {
public:
    // The providers, asked in this order (editor tabs first, then the disk).
    explicit compPreprocessor(std::vector<std::unique_ptr<ISourceFileServer>> servers);
    ~compPreprocessor() override;
    compPreprocessor(const compPreprocessor&) = delete;
    compPreprocessor& operator=(const compPreprocessor&) = delete;

    // The first provider's answer for name (a file key), or nullptr.
    ISourceFile* openFile(const std::string& name);

    // Takes ownership of mainFile; output is replaced by the merged lines. False on an error:
    // output then holds the lines merged so far, and errorFile/errorLine name the failing line.
    bool Preprocess(ISourceFile* mainFile, std::vector<std::string>& output);

    const compLineNumberMapping& lineMapping() const { return mapping; }

    std::string errorFile;  // the file key of the last failure's file, "" and -1 when none
    int32_t errorLine = -1;

private:
    void releaseOpenFiles();
    bool fail(const ISourceFile& file, int32_t line, const std::string& text);

    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    std::vector<ISourceFile*> openFiles;  // the main file at the bottom
    std::set<std::string> includedFiles;  // file keys
    compLineNumberMapping mapping;
    bool inIncludeBlock = false;
};
