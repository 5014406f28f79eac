// Parsing "-e", "-r", "-d" and the program file; later words belong to the BASIC program.
#include "ide/argumentparser.h"

#include <QCoreApplication>
#include <QDir>

#include "base/qt/qtstrings.h"

ArgumentParser::ArgumentParser() { parse(QCoreApplication::arguments()); }

ArgumentParser::ArgumentParser(const QStringList& arguments) { parse(arguments); }

void ArgumentParser::parse(const QStringList& arguments) {
    // [-e | -r | -d]... [file [program arguments...]]
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith('-')) {
            QString option = argument.toLower();
            if (option == "-e") {
                command = EditFile;
            } else if (option == "-r") {
                command = RunFile;
            } else if (option != "-d") {
                setError("Unknown option: " + toStdStringLatin1(option));
                return;
            }
            continue;
        }
        // The main window moves the current folder before the file is opened, so a relative
        // name is taken against the folder the command was typed in, now.
        programFile = argument.isEmpty()
                          ? argument
                          : QDir::cleanPath(QDir::current().absoluteFilePath(argument));
        if (command == ShowIde) command = RunFile;
        return;
    }
    if (command == EditFile || command == RunFile) setError("Missing program name");
}
