// Values the Android build writes into files and arguments that other tools read, escaped
// for each reader, so that no value can change what the file or argument says, and each
// reaches the tool as typed. Plain text (letters, digits, single spaces inside, dots) comes
// out as it went in.
#pragma once

#include <QString>

// An XML attribute or element text: & < > " ' as entities.
QString xmlEscaped(const QString& text);

// An attribute value of the Android manifest, which the packaging tool reads on after the XML:
// '\' doubled and a leading @ or ? backslashed (an escape and a reference there otherwise),
// control characters as \uXXXX (an attribute keeps no raw ones); then XML's entities.
QString androidAttributeEscaped(const QString& text);

// The text of a <string> in an Android resource file: \ ' " get a backslash, and so does a
// leading @ or ? (read as a reference otherwise); '%' is \u0025 (the packaging tool refuses
// two of them as a format string without positions), a space at either end or after another
// one \u0020 (it trims and collapses the rest), a control character \uXXXX; then & < > as
// entities.
QString androidStringEscaped(const QString& text);

// A value in a Java properties file (ISO-8859-1), always one line: \ doubled, CR, LF, TAB
// and FF as \r \n \t \f, other control characters and those outside ASCII as \uXXXX, a
// leading space as "\ ".
QString propertiesEscaped(const QString& text);
// A value in a properties file that Ant reads: propertiesEscaped, then each '$' doubled, since
// Ant reads "$$" as one '$' and expands "${name}" ("Pa$$word" gives "Pa$$$$word").
QString antPropertiesEscaped(const QString& text);

// An attribute value of a distinguished name ("CN=" + value): , + = " \ < > ; get a
// backslash, and so do a leading # or space and a trailing space ("Smith, John" gives
// "Smith\, John").
QString distinguishedNameEscaped(const QString& text);
