// A reader of a page's markup as the browser's HTML tokenizer reads it: text, tags and their
// attribute values (with character references decoded), comments as the browser ends them,
// RCDATA and RAWTEXT elements, script data with its escaped states, and SVG and MathML
// content. What an attribute value, a script or a URL holds is read on by the reader for
// that language, so the place of a value is known through every layer.
#pragma once

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

#include "appbuild/htmlreferences.h"
#include "appbuild/pageplace.h"

class PageReader : public PageContentReader {
public:
    PageReader();
    ~PageReader() override;
    void read(uint c) override;
    void read(const QString& text);
    PagePlace place() const override;

private:
    // In runs that step() hands on as they are: a tag's, a comment's (with DOCTYPE and
    // CDATA), then from Rcdata on an element's content, the last run a script's own.
    enum State {
        Data,
        TagOpen, EndTagOpen, TagName,
        BeforeAttributeName, AttributeName, AfterAttributeName, BeforeAttributeValue,
        AttributeValueDoubleQuoted, AttributeValueSingleQuoted, AttributeValueUnquoted, AfterAttributeValueQuoted,
        SelfClosingStartTag,
        MarkupDeclarationOpen, BogusComment, CommentStart, CommentStartDash, Comment, CommentEndDash, CommentEnd,
        CommentEndBang, Doctype,
        Cdata, CdataBracket, CdataEnd,
        Rcdata, Rawtext, Plaintext, RawLessThan, RawEndTagOpen, RawEndTagName,
        // Each escape's four in a row.
        ScriptData, ScriptEscapeStart, ScriptEscapeStartDash,
        ScriptEscaped, ScriptEscapedDash, ScriptEscapedDashDash, ScriptEscapedLessThan,
        ScriptDoubleEscapeStart,
        ScriptDoubleEscaped, ScriptDoubleEscapedDash, ScriptDoubleEscapedDashDash, ScriptDoubleEscapedLessThan,
        ScriptDoubleEscapeEnd,
    };
    // An open SVG or MathML element. Inside an integration point (SVG's foreignObject, desc
    // and title, MathML's text elements) the markup is HTML again. An SVG script's or
    // style's text is read by its own reader.
    struct Frame {
        bool svg;
        QString name;
        bool html;
        std::unique_ptr<PageContentReader> text;
    };

    // Reads c in the current state; true when c is to be read again in the state it left.
    bool step(uint c);
    bool scriptStep(uint c);
    void escapedScriptStep(uint c, State escaped);
    bool commentStep(uint c);
    bool tagStep(uint c);
    void startTag(bool end);
    void endAttributeName();
    void startValue();
    void valueCharacter(uint c);
    void endValue();
    void tagEnded();
    void startTagEnded();
    void endTagEnded();
    void startElementContent();
    void textCharacter(uint c);
    bool inForeignContent() const { return !frames.empty() && !frames.back().html; }
    bool inAttributeValue() const;
    bool inElementContent() const;
    Frame foreignFrame() const;
    std::unique_ptr<PageContentReader> scriptContent() const;
    std::unique_ptr<PageContentReader> valueContent() const;

    State state = Data;
    State rawState = Data;  // where an end tag that is not the element's goes back to
    CharacterReference reference;

    bool endTag = false, selfClosing = false;
    QString tagName, attributeName, attributeValue;
    bool duplicateAttribute = false;
    QMap<QString, QString> attributes;  // of the tag being read, decoded; the first of a name counts
    std::unique_ptr<PageContentReader> valueReader;

    QString rawElement;  // whose end tag ends the RCDATA, RAWTEXT or script data
    std::unique_ptr<PageContentReader> elementReader;
    QString buffer;      // a markup declaration's start, an end tag's name, a script escape's word
    std::vector<Frame> frames;
};
