// Where a value put into a web page stands, as the layers a browser reads it through, and
// the readers that tell it: the page's markup, a script, a URL. A value in a script string
// inside an event handler inside a quoted attribute stands at {ScriptString, HtmlText}: it is
// escaped for the string, and that for the attribute.
#pragma once

#include <QVector>

enum class PageLayer {
    HtmlText,          // text, a comment, a quoted attribute value
    HtmlWord,          // an unquoted attribute value, a tag: no space either
    Url,               // a URL or a part of one
    ScriptString,      // inside a JavaScript string, template literal, comment or regular expression
    ScriptCode,        // JavaScript outside all of those: the value goes in as a string
    Css,               // a style sheet or a style attribute
    Unknown,           // where the browser may run what goes in and the readers cannot tell how
};

// Innermost first.
using PagePlace = QVector<PageLayer>;

// Reads a page, or a part of one, one character at a time (attribute values and a URL's
// parts after the browser has decoded them); says where a value put in next would stand.
class PageContentReader {
public:
    virtual ~PageContentReader() = default;
    virtual void read(uint c) = 0;
    virtual PagePlace place() const = 0;
};
