// The values the WebAssembly build puts into its page template, each escaped for the place
// it stands in, read from the markup around it as the browser reads it (appbuild/pagereader),
// so that the page shows it as typed and never runs it; a string of a javascript: URL, which
// may become a document, is escaped for HTML beneath, and a place no escape is sure of is
// refused. Every escape writes only ASCII letters and digits (and in text and strings the
// space) as they are, and all else as the place's own escape: where the reader and a browser
// still disagree, the value is shown as text or is a syntax error, never code.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "appbuild/buildfiles.h"
#include "appbuild/pageplace.h"

// HTML text and quoted attribute values: &#xHH;.
QString htmlEscaped(const QString& text);
// An unquoted attribute value, or a tag's own words: &#xHH; for the space too.
QString htmlWordEscaped(const QString& text);
// Inside a JavaScript string or template literal: \uXXXX for each UTF-16 unit.
QString javaScriptEscaped(const QString& text);
// A part of a URL: %XX for each UTF-8 byte, the space's too.
QString urlEscaped(const QString& text);
// CSS: \HH with its own closing space (the browser ends an escape at one space), the space's too.
QString cssEscaped(const QString& text);

// value escaped for each layer of place, innermost first; in script code it becomes a string.
// A place with an Unknown layer has no escape (std::invalid_argument): its template is refused.
QString escapedFor(const PagePlace& place, const QString& value);

// What goes into one page for each of its placeholders as replacePlaceholdersInFile fills
// them: the value of a placeholder in texts (the user's own) escaped for where it stands,
// the others as they are. It reads the page as it is filled, so it serves one page. A text
// placed where the readers cannot tell how the browser takes it (Unknown) throws
// std::runtime_error "The template puts " + the placeholder + " where the browser would run
// it: " + pageName + " line " + its line in the template.
PlaceholderPut pagePlaceholderPut(const QStringList& texts, const QString& pageName);
// The page with its placeholders so filled.
QString filledPage(const QString& page, const QMap<QString, QString>& placeholders, const QStringList& texts,
                   const QString& pageName);
// Before a build removes anything: the page file, read as the fill reads it (and failing as
// it fails), filled so in memory, named by its file name when it is refused.
void checkPagePlaces(const QString& file, const QMap<QString, QString>& placeholders, const QStringList& texts);
