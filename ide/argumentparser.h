// The command line: what the entry is to do and with which program file.
#pragma once

#include <QString>
#include <QStringList>

#include "vm/haserrorstate.h"

class ArgumentParser : public HasErrorState {
public:
    enum Command { ShowIde = 0, EditFile = 1, RunFile = 2 };

    int command = ShowIde;

    // Parses the Qt application's arguments (Qt has taken its own options out already).
    ArgumentParser();
    // Parses the given list, the program path first.
    explicit ArgumentParser(const QStringList& arguments);

    // The program file, made absolute against the folder the command was started in.
    QString filename() const { return programFile; }

private:
    QString programFile;

    void parse(const QStringList& arguments);
};
