// Values the WebAssembly build puts into its page template, escaped for the place each one
// lands in. The template is the user's: the builder reads where a placeholder stands (HTML
// text, an attribute, a URL, a script, a style) from the markup around it, so templates keep
// their placeholders and any value comes out as text. Plain words come out as they went in.
#pragma once

#include <QString>

// HTML text and quoted attribute values: & < > " ' as entities, control characters and
// those outside ASCII as numeric references (right in any page encoding).
QString htmlEscaped(const QString& text);

// Inside a JavaScript string, template literal, regular expression or comment: everything
// but ASCII letters, digits, space and _ . , - as \uXXXX.
QString javaScriptEscaped(const QString& text);

// A part of a URL: the UTF-8 bytes percent-encoded, all but A-Z a-z 0-9 - . _ ~.
QString urlEscaped(const QString& text);

// CSS: everything but ASCII letters and digits as a six-digit escape (\000020).
QString cssEscaped(const QString& text);

// page with every occurrence of placeholder replaced by value, escaped for where it stands:
// text, comments and <title> as HTML text; an attribute value as such (a URL attribute's
// percent-encoded, an event handler's or a javascript: URL's as script, a style's as CSS);
// inside <script> as a string's content, or as a quoted string where the script has none
// open; inside <style> as CSS; inside a tag but outside a value as an unquoted value.
QString replacedInPage(const QString& page, const QString& placeholder, const QString& value);
