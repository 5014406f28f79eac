// The page escapes, and placeholders escaped for the place they stand in: tables of templates,
// each with what the page then holds, among them hostile ones where a reader that follows the
// browser's tokenizer less closely would put a value where it runs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "appbuild/webpageescapes.h"

// Failures show the texts (PrintTo for QString is the dialog tests').
void PrintTo(const QString& text, std::ostream* out);

namespace {

const QString hostile = QString::fromUtf8("it's \"ball\" $x \xc3\xbc <b>&</b>");

// The escapes differ in what they keep: htmlEscaped and javaScriptEscaped leave letters, digits
// and spaces alone, while htmlWordEscaped, urlEscaped and cssEscaped also rewrite the space. Every
// other character becomes the escape's own form, so each expected string can be traced by code
// point.
TEST(WebPageEscapes, EachEscapeKeepsOnlyLettersDigitsAndSpacesAndWritesTheRestAsItsOwn) {
    // A value of only letters, digits and spaces comes back as it went in.
    EXPECT_EQ(htmlEscaped("Ball Game 2"), "Ball Game 2");
    // Each reference is &#x, the code point in uppercase hex without leading zeros, and a
    // semicolon: the apostrophe, U+27, gives &#x27; and the ü, U+FC, gives &#xFC;.
    EXPECT_EQ(htmlEscaped(hostile), "it&#x27;s &#x22;ball&#x22; &#x24;x &#xFC; &#x3C;b&#x3E;&#x26;&#x3C;&#x2F;b&#x3E;");
    // The emoji is two UTF-16 units in the QString but one code point, so it gives the single
    // reference &#x1F600;, and the newline gives &#xA;. Hyphen, underscore and dot are escaped as
    // well.
    EXPECT_EQ(htmlEscaped(QString::fromUtf8("\xf0\x9f\x98\x80\n-_.")), "&#x1F600;&#xA;&#x2D;&#x5F;&#x2E;");
    // For an unquoted attribute the space and the equals sign are escaped too, since either would
    // end the value or start a new attribute there.
    EXPECT_EQ(htmlWordEscaped("a b=c"), "a&#x20;b&#x3D;c");
    // As with HTML text, a plain value passes unchanged.
    EXPECT_EQ(javaScriptEscaped("Ball Game 2"), "Ball Game 2");
    EXPECT_EQ(javaScriptEscaped(hostile),
              "it\\u0027s \\u0022ball\\u0022 \\u0024x \\u00FC \\u003Cb\\u003E\\u0026\\u003C\\u002Fb\\u003E");
    EXPECT_EQ(javaScriptEscaped(QString::fromUtf8("`${x}`\\\n\xe2\x80\xa8\xf0\x9f\x98\x80")),
              "\\u0060\\u0024\\u007Bx\\u007D\\u0060\\u005C\\u000A\\u2028\\uD83D\\uDE00");
    // Letters and digits pass unchanged.
    EXPECT_EQ(urlEscaped("Ball2"), "Ball2");
    // The URL escape works on UTF-8 bytes, not code points: ü is the two bytes C3 BC and so
    // %C3%BC, and each space is %20.
    EXPECT_EQ(urlEscaped(hostile), "it%27s%20%22ball%22%20%24x%20%C3%BC%20%3Cb%3E%26%3C%2Fb%3E");
    // Even hyphen, dot, underscore and tilde are percent-encoded here, though URL syntax would let
    // them stand bare.
    EXPECT_EQ(urlEscaped("a-b.c_d~"), "a%2Db%2Ec%5Fd%7E");
    EXPECT_EQ(cssEscaped("Ball2"), "Ball2");
    // Each escape ends at its own space, also before a letter that could be a hex digit.
    EXPECT_EQ(cssEscaped(QString::fromUtf8("a b}\xc3\xbc" "f>")), "a\\20 b\\7D \\FC f\\3E ");
    // The emoji takes one escape of five hex digits, closed by its space like every other.
    EXPECT_EQ(cssEscaped(QString::fromUtf8("\xf0\x9f\x98\x80")), "\\1F600 ");
}

// The escapes by name, as the tables below compose them.
QString text(const QString& v) { return htmlEscaped(v); }
// For places a space would end: an unquoted attribute value, or a tag's inside outside any value.
QString word(const QString& v) { return htmlWordEscaped(v); }
// For a value already between quotes in script: any quote, backtick, $ or brace in it is escaped,
// so it stays within the string.
QString string(const QString& v) { return javaScriptEscaped(v); }
QString code(const QString& v) { return "\"" + javaScriptEscaped(v) + "\""; }
// A URL piece, with nothing kept but letters and digits.
QString url(const QString& v) { return urlEscaped(v); }
// CSS escapes, for a value within a CSS string.
QString css(const QString& v) { return cssEscaped(v); }

// Fills only [TITLE]. Listing it in the third argument has it escaped for its place, where a name
// left out of that list goes in raw, as the tests below show. "template.html" is the name the
// refusal messages quote.
QString titled(const QString& page, const QString& title) {
    return filledPage(page, {{"[TITLE]", title}}, {"[TITLE]"}, "template.html");
}

// Where several readers decode in turn, the escapes nest in reverse order, and the outermost
// helper is the one the browser undoes first. So text(url(v)) in a src attribute is HTML-decoded
// to a URL, which is then percent-decoded back to v.
TEST(WebPageEscapes, APlaceholderIsEscapedForWhereItStands) {
    // The value holds each character that could end a quote, a tag, a reference, an unquoted value
    // or a path.
    const QString v = "a'b\"c<d>&e f/g";
    // One row per place a placeholder can stand in.
    struct Case {
        // Streamed with a failure to tell the rows apart.
        const char* where;
        // page is the template; expected is what filling it with v gives, built from the helpers
        // above rather than written out.
        QString page, expected;
    } cases[] = {
        {"HTML text", "<h1>[TITLE]</h1>", "<h1>" + text(v) + "</h1>"},
        {"the title", "<title>[TITLE]</title>", "<title>" + text(v) + "</title>"},
        {"a text area", "<textarea><script>t = [TITLE]</script></textarea>",
         "<textarea><script>t = " + text(v) + "</script></textarea>"},
        {"a comment", "<!-- [TITLE] -->", "<!-- " + text(v) + " -->"},
        {"a quoted attribute", "<div title=\"[TITLE]\">", "<div title=\"" + text(v) + "\">"},
        {"a single-quoted one", "<div title='x [TITLE]'>", "<div title='x " + text(v) + "'>"},
        {"an unquoted one", "<div title=[TITLE]>", "<div title=" + word(v) + ">"},
        {"a script's src", "<script src=\"[TITLE].js\"></script>", "<script src=\"" + text(url(v)) + ".js\"></script>"},
        {"an unquoted href", "<a href=[TITLE].html>", "<a href=" + word(url(v)) + ".html>"},
        {"a string in a script", "<script>t = '[TITLE]'; u = \"[TITLE]\"; w = `[TITLE]`;</script>",
         "<script>t = '" + string(v) + "'; u = \"" + string(v) + "\"; w = `" + string(v) + "`;</script>"},
        {"script code: a string of its own", "<script>t = [TITLE];</script>", "<script>t = " + code(v) + ";</script>"},
        {"code inside a template literal", "<script>t = `x${[TITLE]}y`;</script>",
         "<script>t = `x${" + code(v) + "}y`;</script>"},
        {"a template literal inside that", "<script>t = `${ {a: `${[TITLE]}`}.a }`;</script>",
         "<script>t = `${ {a: `${" + code(v) + "}`}.a }`;</script>"},
        {"a comment in a script", "<script>// it's [TITLE]\n/* \"[TITLE] */ x = [TITLE]</script>",
         "<script>// it's " + string(v) + "\n/* \"" + string(v) + " */ x = " + code(v) + "</script>"},
        {"a string going on past an escaped quote", "<script>t = 'it\\'s [TITLE]'; u = [TITLE]</script>",
         "<script>t = 'it\\'s " + string(v) + "'; u = " + code(v) + "</script>"},
        {"a string ending after an escaped backslash", "<script>t = 'a\\\\' + [TITLE]</script>",
         "<script>t = 'a\\\\' + " + code(v) + "</script>"},
        {"a template literal with an escaped ${", "<script>t = `\\${[TITLE]}`</script>",
         "<script>t = `\\${" + string(v) + "}`</script>"},
        {"code after a regular expression with an escaped slash", "<script>r = /a\\/'/; t = [TITLE]</script>",
         "<script>r = /a\\/'/; t = " + code(v) + "</script>"},
        {"after the script ends", "<script>s = '</script><p>[TITLE]", "<script>s = '</script><p>" + text(v)},
        {"an event handler", "<body onload=\"start('[TITLE]', [TITLE])\">",
         "<body onload=\"start('" + text(string(v)) + "', " + text(code(v)) + ")\">"},
        // A javascript: URL's string may become the frame's document: HTML beneath its escapes.
        {"a javascript: URL", "<a href=\"javascript:go('[TITLE]')\">",
         "<a href=\"javascript:go('" + text(url(string(text(v)))) + "')\">"},
        {"a javascript: URL in another case, after spaces",
         "<form action=\" JavaScript:go('[TITLE]')\">",
         "<form action=\" JavaScript:go('" + text(url(string(text(v)))) + "')\">"},
        {"a script's data: URL", "<script src=\"data:text/javascript,go('[TITLE]'); t = [TITLE]\"></script>",
         "<script src=\"data:text/javascript,go('" + text(url(string(v))) + "'); t = " + text(url(code(v))) +
             "\"></script>"},
        {"a data: URL of another JavaScript type, with parameters",
         "<script src='data:Application/X-JavaScript;charset=utf-8,t = `[TITLE]`'></script>",
         "<script src='data:Application/X-JavaScript;charset=utf-8,t = `" + text(url(string(v))) + "`'></script>"},
        // A data: URL that is shown or played, never run: the URL's escape beneath the attribute's.
        {"a data: URL of plain text", "<iframe src=\"data:text/plain,[TITLE]\"></iframe>",
         "<iframe src=\"data:text/plain," + text(url(v)) + "\"></iframe>"},
        {"a data: URL of an image, also in base64",
         "<img src=\"data:image/png,[TITLE]\"><img src='data:Image/PNG;base64,[TITLE]'>",
         "<img src=\"data:image/png," + text(url(v)) + "\"><img src='data:Image/PNG;base64," + text(url(v)) + "'>"},
        {"a division after a postfix ++ and --", "<script>var h = i++ / 2;\nvar k = j-- /2, t = [TITLE];</script>",
         "<script>var h = i++ / 2;\nvar k = j-- /2, t = " + code(v) + ";</script>"},
        {"a prefix ++ after a line break, then a regular expression",
         "<script>a\n++/'/.lastIndex; t = [TITLE]</script>",
         "<script>a\n++/'/.lastIndex; t = " + code(v) + "</script>"},
        {"a string continued past each line end",
         QString::fromUtf8("<script>s = 'a\\\r\nb\\\rc\\\nd\\\xe2\x80\xa8" "e\\\xe2\x80\xa9" "f'; "
                           "t = [TITLE]</script>"),
         QString::fromUtf8("<script>s = 'a\\\r\nb\\\rc\\\nd\\\xe2\x80\xa8" "e\\\xe2\x80\xa9" "f'; t = ") +
             code(v) + "</script>"},
        {"a style", "<p style=\"content: '[TITLE]'\"><style>p::after { content: '[TITLE]' }</style>",
         "<p style=\"content: '" + text(css(v)) + "'\"><style>p::after { content: '" + css(v) + "' }</style>"},
        {"an iframe's document", "<iframe srcdoc=\"<b>[TITLE]</b>\">",
         "<iframe srcdoc=\"<b>" + text(text(v)) + "</b>\">"},
        {"in a tag, outside a value", "<div [TITLE]>", "<div " + word(v) + ">"},
        {"a tag name's case, and attributes after", "<SCRIPT type=\"x\">t=[TITLE]</Script ><i>[TITLE]",
         "<SCRIPT type=\"x\">t=" + text(v) + "</Script ><i>" + text(v)},
        {"JSON", "<script type=\"application/json\">{\"title\": \"[TITLE]\", \"t\": [TITLE]}</script>",
         "<script type=\"application/json\">{\"title\": \"" + string(v) + "\", \"t\": " + code(v) + "}</script>"},
        {"a module has no HTML comments", "<script type=module>x = a <!--b; y = [TITLE]</script>",
         "<script type=module>x = a <!--b; y = " + code(v) + "</script>"},
        {"an SVG title, and HTML after the SVG", "<svg><title>[TITLE]</title></svg><textarea>[TITLE]</textarea>",
         "<svg><title>" + text(v) + "</title></svg><textarea>" + text(v) + "</textarea>"},
    };
    // Every row is filled with the same v, so rows differ only in where the placeholder stands.
    for (const Case& c : cases) EXPECT_EQ(titled(c.page, v), c.expected) << c.where;
}

// Templates as long-standing pages write them, each with the place a browser reads its
// [TITLE] at, and for alert(1) what the page then holds. Each row failed to a reader that
// followed the browser less closely, and a value then ran.
TEST(WebPageEscapes, HostileTemplatesGetEveryValueAsInertText) {
    // Each value aims at a different way out: bare code, closing the script element, closing a
    // comment, breaking out of any quote or template substitution, and ending a string and its
    // call.
    const QStringList values = {"alert(1)", "</script><script>alert(1)//", "--><script>alert(1)</script>",
                                "'\"`${alert(1)}`", "');alert(1)//"};
    // Unlike the table above, each row also spells out its whole page for alert(1), so the chosen
    // escape is seen as text and not only as a helper composition.
    struct Case {
        const char* where;
        QString page;
        // The escape expected at the placeholder, applied to every entry of values: a helper by
        // name, or a lambda for a nesting.
        std::function<QString(const QString&)> escaped;
        // Traced for the data: URL of HTML row: text gives alert&#x28;1&#x29;, url turns & # ;
        // into %26 %23 %3B, and text then turns each % into &#x25;, so &#x28; ends as
        // &#x25;26&#x25;23x28&#x25;3B.
        QString forAlert;
    } cases[] = {
        {"a comment ended by <!-->", "<!--><script>var title = [TITLE];</script>", code,
         "<!--><script>var title = \"alert\\u00281\\u0029\";</script>"},
        {"a comment ended by <!--->", "<!---><script>var title = [TITLE];</script>", code,
         "<!---><script>var title = \"alert\\u00281\\u0029\";</script>"},
        {"a comment ended by --!>", "<!-- old --!><script>var title = [TITLE];</script>", code,
         "<!-- old --!><script>var title = \"alert\\u00281\\u0029\";</script>"},
        {"a script doubly escaped",
         "<script><!--\ndocument.write('<script src=a.js></script>');\nvar title = [TITLE];\n//--></script>", code,
         "<script><!--\ndocument.write('<script src=a.js></script>');\nvar title = \"alert\\u00281\\u0029\";\n"
         "//--></script>"},
        {"an event handler's quotes as references", "<body onload=\"setTitle(&quot;[TITLE]&quot;)\">",
         [](const QString& v) { return text(string(v)); },
         "<body onload=\"setTitle(&quot;alert&#x5C;u00281&#x5C;u0029&quot;)\">"},
        {"a regular expression after return",
         "<script>function t(s) { return /'/.test(s) } var title = [TITLE];</script>", code,
         "<script>function t(s) { return /'/.test(s) } var title = \"alert\\u00281\\u0029\";</script>"},
        {"a data block", "<script type=\"text/template\"><h1>[TITLE]</h1></script>", text,
         "<script type=\"text/template\"><h1>alert&#x28;1&#x29;</h1></script>"},
        {"a data: URL of HTML", "<iframe src=\"data:text/html,<p>[TITLE]</p>\"></iframe>",
         [](const QString& v) { return text(url(text(v))); },
         "<iframe src=\"data:text/html,<p>alert&#x25;26&#x25;23x28&#x25;3B1&#x25;26&#x25;23x29&#x25;3B</p>\">"
         "</iframe>"},
        {"CSS escapes before a space", "<style>#s::after{content:\"[TITLE] rocks\"}</style>", css,
         "<style>#s::after{content:\"alert\\28 1\\29  rocks\"}</style>"},
        // Where the reader follows the browser further than those.
        {"an SVG script, its text decoded", "<svg><script>var title = &quot;[TITLE]&quot;;</script></svg>",
         [](const QString& v) { return text(string(v)); },
         "<svg><script>var title = &quot;alert&#x5C;u00281&#x5C;u0029&quot;;</script></svg>"},
        {"an SVG script in CDATA", "<svg><script><![CDATA[var title = [TITLE];]]></script></svg>", code,
         "<svg><script><![CDATA[var title = \"alert\\u00281\\u0029\";]]></script></svg>"},
        {"a noscript, raw text where scripts run", "<noscript><!--</noscript><script>var title = [TITLE];</script>-->",
         code, "<noscript><!--</noscript><script>var title = \"alert\\u00281\\u0029\";</script>-->"},
        {"a legacy reference followed by a letter stays text",
         "<body onclick=\"s = &quot;&quotx&quot; + [TITLE]\">", [](const QString& v) { return text(code(v)); },
         "<body onclick=\"s = &quot;&quotx&quot; + &#x22;alert&#x5C;u00281&#x5C;u0029&#x22;\">"},
        {"references by number", "<a onclick='go(&#39;[TITLE]&#x27;)'>",
         [](const QString& v) { return text(string(v)); },
         "<a onclick='go(&#39;alert&#x5C;u00281&#x5C;u0029&#x27;)'>"},
        {"a regular expression after if ( )", "<script>if (a) /'/.test(b); var title = [TITLE];</script>", code,
         "<script>if (a) /'/.test(b); var title = \"alert\\u00281\\u0029\";</script>"},
        {"a division after a string", "<script>x = \"a\" /'/ + [TITLE]</script>", string,
         "<script>x = \"a\" /'/ + alert\\u00281\\u0029</script>"},
        {"a division after a line break", "<script>x = b\n/'/.test(c) ? 1 : [TITLE]</script>", string,
         "<script>x = b\n/'/.test(c) ? 1 : alert\\u00281\\u0029</script>"},
        {"a block's end, then a regular expression", "<script>if (a) {} /'/.test(b); t = [TITLE]</script>", code,
         "<script>if (a) {} /'/.test(b); t = \"alert\\u00281\\u0029\"</script>"},
        {"an object's end, then a division", "<script>x = {} / '[TITLE]'</script>", string,
         "<script>x = {} / 'alert\\u00281\\u0029'</script>"},
        {"an HTML-like comment in a script", "<script>x = 1 <!-- ' \n--> '\nt = [TITLE]</script>", code,
         "<script>x = 1 <!-- ' \n--> '\nt = \"alert\\u00281\\u0029\"</script>"},
        {"an iframe's document with a script", "<iframe srcdoc=\"<script>t = [TITLE]</script>\"></iframe>",
         [](const QString& v) { return text(code(v)); },
         "<iframe srcdoc=\"<script>t = &#x22;alert&#x5C;u00281&#x5C;u0029&#x22;</script>\"></iframe>"},
        {"a javascript: URL, percent-encoded", "<a href=\"javascript:go(%22[TITLE]%22)\">",
         [](const QString& v) { return text(url(string(text(v)))); },
         "<a href=\"javascript:go(%22alert&#x25;5Cu0026&#x25;5Cu0023x28&#x25;5Cu003B1&#x25;5Cu0026&#x25;5Cu0023x29"
         "&#x25;5Cu003B%22)\">"},
        {"a data block holding an event handler",
         "<script type=\"text/x-template\"><b onclick=\"go('[TITLE]')\"></b></script>",
         [](const QString& v) { return text(string(v)); },
         "<script type=\"text/x-template\"><b onclick=\"go('alert&#x5C;u00281&#x5C;u0029')\"></b></script>"},
        {"a CDATA section outside SVG is a comment", "<![CDATA[ x > <script>t = [TITLE]</script> ]]>", code,
         "<![CDATA[ x > <script>t = \"alert\\u00281\\u0029\"</script> ]]>"},
        {"HTML after a paragraph breaks out of SVG", "<svg><p><style>[TITLE]</style></svg>", css,
         "<svg><p><style>alert\\28 1\\29 </style></svg>"},
        {"a javascript: URL's string as an iframe's document", "<iframe src=\"javascript:'<p>[TITLE]</p>'\">",
         [](const QString& v) { return text(url(string(text(v)))); },
         "<iframe src=\"javascript:'<p>alert&#x25;5Cu0026&#x25;5Cu0023x28&#x25;5Cu003B1&#x25;5Cu0026&#x25;5Cu0023x29"
         "&#x25;5Cu003B</p>'\">"},
        {"a clicked link's javascript: string", "<a href=\"javascript:'[TITLE]'\">go</a>",
         [](const QString& v) { return text(url(string(text(v)))); },
         "<a href=\"javascript:'alert&#x25;5Cu0026&#x25;5Cu0023x28&#x25;5Cu003B1&#x25;5Cu0026&#x25;5Cu0023x29"
         "&#x25;5Cu003B'\">go</a>"},
        {"a script's data: URL", "<script src=\"data:text/javascript,show('[TITLE]')\"></script>",
         [](const QString& v) { return text(url(string(v))); },
         "<script src=\"data:text/javascript,show('alert&#x25;5Cu00281&#x25;5Cu0029')\"></script>"},
        {"a script's data: URL, the title in its code", "<script src=\"data:text/javascript,show([TITLE])\"></script>",
         [](const QString& v) { return text(url(code(v))); },
         "<script src=\"data:text/javascript,show(&#x25;22alert&#x25;5Cu00281&#x25;5Cu0029&#x25;22)\"></script>"},
        {"a division after a postfix ++", "<script>var i = 0, h = i++ / 2; var title = [TITLE];</script>", code,
         "<script>var i = 0, h = i++ / 2; var title = \"alert\\u00281\\u0029\";</script>"},
        {"a string continued past CR LF", "<script>var s = 'a\\\r\nb'; var title = [TITLE];</script>", code,
         "<script>var s = 'a\\\r\nb'; var title = \"alert\\u00281\\u0029\";</script>"},
        // One for each rule of the script and URL readers that only such a template shows.
        {"an HTML-like comment opened by <!--", "<script>x = 1 <!-- /*\nvar title = [TITLE]; // */</script>", code,
         "<script>x = 1 <!-- /*\nvar title = \"alert\\u00281\\u0029\"; // */</script>"},
        {"an HTML-like comment opened by --> at a line's start",
         "<script>x = 1\n /**/ --> /*\nvar title = [TITLE]; // */</script>", code,
         "<script>x = 1\n /**/ --> /*\nvar title = \"alert\\u00281\\u0029\"; // */</script>"},
        {"an arrow function's block, then a regular expression",
         "<script>var f = () => {}\n/'/.test(''); var title = [TITLE];</script>", code,
         "<script>var f = () => {}\n/'/.test(''); var title = \"alert\\u00281\\u0029\";</script>"},
        {"a javascript: URL with tab, LF and CR in its scheme", "<a href=\"java&#9;scr&#10;ipt&#13;:go('[TITLE]')\">",
         [](const QString& v) { return text(url(string(text(v)))); },
         "<a href=\"java&#9;scr&#10;ipt&#13;:go('alert&#x25;5Cu0026&#x25;5Cu0023x28&#x25;5Cu003B1&#x25;5Cu0026"
         "&#x25;5Cu0023x29&#x25;5Cu003B')\">"},
    };
    // Each row is checked twice: against its written-out page for alert(1), then against its
    // composition for each hostile value.
    for (const Case& c : cases) {
        EXPECT_EQ(titled(c.page, "alert(1)"), c.forAlert) << c.where;
        for (const QString& v : values) {
            // A copy, since QString::replace changes the string it is called on and c.page is
            // const.
            QString expected = c.page;
            // replace swaps each [TITLE] in the copy for the escaped value, so the expected page
            // is the template with the value in place and nothing else changed.
            EXPECT_EQ(titled(c.page, v), expected.replace("[TITLE]", c.escaped(v)))
                << c.where << " / " << v.toStdString();
        }
    }
}

// Every placeholder in one pass: a value holding another placeholder keeps it as text.
TEST(WebPageEscapes, AValueIsNeverSearchedForPlaceholders) {
    // [TITLE] and [FILENAME] stand in text, in a src path and in script code. [DISPLAYWIDTH] is
    // left out of the escaped list, so it goes in raw.
    const QString page = "<title>[TITLE]</title><h1>[FILENAME]</h1><script src=\"[FILENAME].js\"></script>"
                         "<script>var w = [DISPLAYWIDTH], t = [TITLE];</script>";
    // Each value names a placeholder of the page: were filled text searched again, the [TITLE] in
    // game[TITLE] would be replaced.
    const QMap<QString, QString> placeholders = {
        {"[FILENAME]", "game[TITLE]"}, {"[TITLE]", "My [DISPLAYWIDTH] Title"}, {"[DISPLAYWIDTH]", "640"}};
    // The brackets in the values are escaped like any other character and not filled. In the src,
    // [ is first %5B and then, with the attribute escape over it, &#x25;5B.
    EXPECT_EQ(filledPage(page, placeholders, {"[FILENAME]", "[TITLE]"}, "template.html"),
              "<title>My &#x5B;DISPLAYWIDTH&#x5D; Title</title><h1>game&#x5B;TITLE&#x5D;</h1>"
              "<script src=\"game&#x25;5BTITLE&#x25;5D.js\"></script>"
              "<script>var w = 640, t = \"My \\u005BDISPLAYWIDTH\\u005D Title\";</script>");
}

TEST(WebPageEscapes, PlainValuesAndPagesWithoutThePlaceholderStayAsTheyAre) {
    // The same plain value in four places: text, a src path, a quoted string and script code.
    const QString page = "<title>[T]</title><script src=\"[T].js\"></script><script>n='[T]'; m=[T]</script>";
    // Only the URL and code places change "Ball 2": the space is %20, written &#x25;20 in the
    // attribute, and in code the value gains its double quotes.
    EXPECT_EQ(filledPage(page, {{"[T]", "Ball 2"}}, {"[T]"}, "template.html"),
              "<title>Ball 2</title><script src=\"Ball&#x25;202.js\"></script>"
              "<script>n='Ball 2'; m=\"Ball 2\"</script>");
    // A placeholder the page never holds leaves the page exactly as it was.
    EXPECT_EQ(filledPage(page, {{"[X]", "Ball"}}, {"[X]"}, "template.html"), page);
    // An empty value empties each occurrence; since the page is only placeholders, nothing is
    // left.
    EXPECT_EQ(filledPage("[T][T]", {{"[T]", ""}}, {"[T]"}, "template.html"), "");
    // A word or number the build gives goes in as it is, also in script code.
    EXPECT_EQ(filledPage("<script>w = [W];</script>", {{"[W]", "640"}}, {}, "template.html"),
              "<script>w = 640;</script>");
}

// Where no escape is sure of what the browser makes of a text, the page is refused with the
// template's line: a javascript: URL's code, whose result may be a document, and a data: URL
// of a type no reader here reads, or in base64, which a script element runs as it is. A type
// a browser only shows or plays (plain text, images, sound, video, fonts) is no such place,
// but in a script element's source, which runs any type.
TEST(WebPageEscapes, APlaceNoEscapeIsSureOfIsRefusedWithItsLine) {
    // [TITLE] holds LF, CR LF and "')", so a line count that included filled values, or a value
    // that closed a string, would show in the refusals.
    const QMap<QString, QString> placeholders = {
        {"[TITLE]", "a\nb\r\nc')"}, {"[FILENAME]", "game"}, {"[DISPLAYWIDTH]", "640"}};
    // Returns the message of the std::runtime_error that filledPage throws, or an empty string
    // when the page is filled; the filled text itself is not checked here.
    auto refusal = [&](const QString& page) -> std::string {
        try {
            filledPage(page, placeholders, {"[TITLE]", "[FILENAME]"}, "template.html");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        // Reached only without a throw. Any other exception type is not caught and fails the test
        // itself.
        return "";
    };
    const std::string title = "The template puts [TITLE] where the browser would run it: template.html line ";
    struct Case {
        const char* where;
        QString page;
        // An empty refusal means the page was filled without one.
        std::string refusal;
    } cases[] = {
        {"a javascript: URL's code", "<a href=\"javascript:go([TITLE])\">", title + "1"},
        {"in another case, after spaces", "<form action=\" JavaScript:go([TITLE])\">", title + "1"},
        {"a substitution of its template literal", "<iframe src=\"javascript:`<p>${[TITLE]}</p>`\">", title + "1"},
        {"its code after a string", "<a href=\"javascript:'x' + [TITLE]\">", title + "1"},
        {"inside an iframe's document", "<iframe srcdoc=\"<a href='javascript:go([TITLE])'>\">", title + "1"},
        {"a data: URL of plain text", "<script src=\"data:text/plain,go('[TITLE]')\"></script>", title + "1"},
        {"a data: URL of no type", "<script src=\"data:,[TITLE]\"></script>", title + "1"},
        {"a data: URL of JSON", "<script src=\"data:application/json,{&quot;t&quot;: &quot;[TITLE]&quot;}\">",
         title + "1"},
        {"markup in base64", "<iframe src=\"data:text/html;base64,[TITLE]\"></iframe>", title + "1"},
        {"script in base64", "<script src=\"data:text/javascript; Base64,[TITLE]\"></script>", title + "1"},
        // A script element runs its source whatever its type.
        {"an image as a script's source", "<script src=\"data:image/png,[TITLE]\"></script>", title + "1"},
        {"a font as an SVG script's", "<svg><script href=\"data:font/woff,[TITLE]\"></script></svg>", title + "1"},
        {"an SVG image", "<img src=\"data:image/svg+xml;base64,[TITLE]\">", title + "1"},
        {"the file name", "<script src=\"data:text/plain,[FILENAME]\"></script>",
         "The template puts [FILENAME] where the browser would run it: template.html line 1"},
        // Lines end at CR LF, CR and LF; the values filled before do not count.
        {"on a later line", "<html>\r\n<body>\r<h1>[TITLE]</h1>\n<p>[TITLE]\n</p><a href=\"javascript:go([TITLE])\">",
         title + "5"},
        // Where escaping is sure: the build's own words, a string, the data: URL's type.
        {"a word of the build's", "<a href=\"javascript:go([DISPLAYWIDTH])\">", ""},
        {"a string, and a comment", "<a href=\"javascript:go('[TITLE]') // [TITLE]\">", ""},
        {"a data: URL's type", "<script src=\"data:[TITLE],go()\"></script>", ""},
        {"a data: URL of plain text", "<a href=\"data:text/plain;charset=utf-8,[TITLE]\">", ""},
        {"of no type, outside a script", "<iframe src=\"data:,[TITLE]\">", ""},
        {"of an image", "<img src=\"data:image/png,[TITLE]\">", ""},
        {"of sound, video and a font, in base64",
         "<audio src=\"data:audio/ogg;base64,[TITLE]\"><video src='data:video/mp4;base64,[TITLE]'>"
         "<link rel=preload href=data:font/woff2;base64,[TITLE]>",
         ""},
        {"another scheme", "<img src=\"https://example.org/[TITLE].png\">", ""},
    };
    // Every row is filled with the same placeholders, so only where a placeholder stands decides
    // between a refusal and a page.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.page), c.refusal) << c.where;
}

}  // namespace
