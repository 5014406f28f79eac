// What a program tab asks of the main window: the compiler, breakpoints and the execution
// line by file, hints, signatures, the shared completer and the editor settings.
#pragma once

#include <QString>
#include <vector>

class QCompleter;
class QTextStream;
class VelBasicCompiler;

class ISourceFileFormHost {
public:
    virtual ~ISourceFileFormHost() = default;

    virtual void onFormChanged() = 0;
    virtual VelBasicCompiler& compiler() = 0;
    // After Save As chose a new name.
    virtual void onFormSaved(bool isMainProgram) = 0;
    virtual void openOrSelectFile(QString path) = 0;
    virtual bool isBreakpoint(QString file, int line) = 0;
    // Every line of the file that holds a breakpoint, in any order.
    virtual std::vector<int> breakpointLines(QString file) = 0;
    virtual void toggleBreakpoint(QString file, int line) = 0;
    virtual bool isCurrentExecutionLine(QString file, int line) = 0;
    virtual QString evaluateMouseHint(QString expression, bool canCallFunctions) = 0;
    virtual bool isRunning() = 0;
    // Before the main program's text is written to stream.
    virtual void beforeSaveText(QTextStream& stream) = 0;
    virtual QCompleter* completer() = 0;
    virtual QString functionSignatureHtml(QString name, int parameterIndex) = 0;
    virtual bool isAutocompleteEnabled() = 0;
    virtual bool isFunctionSignatureEnabled() = 0;
};
