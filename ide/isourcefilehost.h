// The open program tabs as sources of program text, for the preprocessor's editor provider.
#pragma once

#include <QString>

class ISourceFileHost {
public:
    virtual int fileCount() = 0;
    virtual QString fileName(int index) = 0;   // empty for an unnamed program
    virtual QString fileText(int index) = 0;

protected:
    ~ISourceFileHost() = default;
};
