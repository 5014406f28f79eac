// Where the interface's strings meet the engine's Latin-1 byte strings.
#pragma once

#include <QString>
#include <string>

// Latin-1, with '?' for characters outside it, taken up to the first NUL.
std::string toStdStringLatin1(const QString& text);
QString fromStdStringLatin1(const std::string& text);

void debugOutput(const QString& text);
void debugOutputError(const QString& text);
