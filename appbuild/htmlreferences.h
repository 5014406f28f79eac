// Character references (&amp; &#38; &#x26;) read one character at a time as a browser's
// tokenizer reads them in text and attribute values, so that a reader of the page knows the
// characters a script or URL in an attribute is made of.
#pragma once

#include <QVector>

class CharacterReference {
public:
    // After the '&'.
    void start();
    bool active() const { return !text.isEmpty(); }

    enum Outcome { More, Ended, EndedBefore };
    // Reads c. Ended: the reference is over, c was its ';'. EndedBefore: it is over and c is
    // not part of it, to be read by the tokenizer again. Either way decoded gets what the
    // text stood for: its characters, or the text itself where it was no reference. In an
    // attribute, a name without its ';' followed by '=' or a letter or digit stays text.
    Outcome read(uint c, bool inAttribute, QVector<uint>& decoded);

private:
    QVector<uint> text;  // from the '&'; empty when no reference is being read
};
