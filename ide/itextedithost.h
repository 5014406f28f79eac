// What a source editor asks of the tab it sits in: breakpoints, the execution line, hints,
// signatures and the editor settings. Lines are 0-based block numbers.
#pragma once

#include <QString>
#include <vector>

class ITextEditHost {
public:
    virtual void openOrSelectFile(QString path) = 0;
    virtual bool isBreakpoint(int line) = 0;
    // The lines below lineCount that hold a breakpoint, in any order. A host that keeps its
    // breakpoints by file answers from them, so a long document is not asked line by line.
    virtual std::vector<int> breakpointLines(int lineCount) {
        std::vector<int> lines;
        for (int line = 0; line < lineCount; ++line)
            if (isBreakpoint(line)) lines.push_back(line);
        return lines;
    }
    virtual void toggleBreakpoint(int line) = 0;
    virtual bool isCurrentExecutionLine(int line) = 0;
    virtual QString evaluateMouseHint(QString expression, bool canCallFunctions) = 0;
    virtual bool isRunning() = 0;
    virtual QString functionSignatureHtml(QString name, int parameterIndex) = 0;
    virtual bool isAutocompleteEnabled() = 0;
    virtual bool isFunctionSignatureEnabled() = 0;

protected:
    ~ITextEditHost() = default;
};
