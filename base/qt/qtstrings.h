// Where the interface's strings meet the engine's byte strings: texts are Latin-1, paths the
// file system's own bytes.
#pragma once

#include <QString>
#include <string>

// Latin-1, with '?' for characters outside it, taken up to the first NUL.
std::string toStdStringLatin1(const QString& text);
QString fromStdStringLatin1(const std::string& text);

// A path as the file system names it (Qt's file name encoding) and back, so every folder name
// reaches the system call as it is on disk. Taken up to the first NUL, as a system call would.
std::string toStdStringPath(const QString& path);
QString fromStdStringPath(const std::string& path);

void debugOutput(const QString& text);
void debugOutputError(const QString& text);
