// Values put into the shell scripts a build writes: each is one word, whatever it holds.
#pragma once

#include <QString>

// The text as one single-quoted shell word; each ' inside is written '\''.
QString shellQuoted(const QString& text);
