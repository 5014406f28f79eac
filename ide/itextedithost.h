// What a source editor asks of the tab it sits in: breakpoints, the execution line, hints,
// signatures and the editor settings. Lines are 0-based block numbers.
#pragma once

#include <QString>
#include <vector>

class ITextEditHost {
public:
    virtual void openOrSelectFile(QString path) = 0;
    virtual bool isBreakpoint(int line) = 0;
    // The lines that hold a breakpoint, in any order, from the host's own list: a long
    // document is not asked line by line.
    virtual std::vector<int> breakpointLines() = 0;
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
