// The page escapes, and a placeholder escaped for the place it stands in: one table of
// templates, each with the value it gets and what the page then holds.
#include <gtest/gtest.h>

#include "appbuild/webpageescapes.h"

// Failures show the texts (PrintTo for QString is the dialog tests').
void PrintTo(const QString& text, std::ostream* out);

namespace {

const QString hostile = QString::fromUtf8("it's \"ball\" $x \xc3\xbc <b>&</b>");

TEST(WebPageEscapes, EachEscapeLeavesPlainWordsAndEncodesTheRest) {
    EXPECT_EQ(htmlEscaped("Ball Game 2"), "Ball Game 2");
    EXPECT_EQ(htmlEscaped(hostile), "it&#39;s &quot;ball&quot; $x &#252; &lt;b&gt;&amp;&lt;/b&gt;");
    EXPECT_EQ(htmlEscaped(QString::fromUtf8("\xf0\x9f\x98\x80\n")), "&#128512;&#10;");
    EXPECT_EQ(javaScriptEscaped("Ball Game, v1.2-b_c"), "Ball Game, v1.2-b_c");
    EXPECT_EQ(javaScriptEscaped(hostile),
              "it\\u0027s \\u0022ball\\u0022 \\u0024x \\u00fc \\u003cb\\u003e\\u0026\\u003c\\u002fb\\u003e");
    EXPECT_EQ(javaScriptEscaped("`${x}`\\\n</script>"),
              "\\u0060\\u0024\\u007bx\\u007d\\u0060\\u005c\\u000a\\u003c\\u002fscript\\u003e");
    EXPECT_EQ(urlEscaped("Ball-1.x_~"), "Ball-1.x_~");
    EXPECT_EQ(urlEscaped(hostile), "it%27s%20%22ball%22%20%24x%20%C3%BC%20%3Cb%3E%26%3C%2Fb%3E");
    EXPECT_EQ(cssEscaped("Ball2"), "Ball2");
    EXPECT_EQ(cssEscaped("a b}\xc3\xbc"), "a\\000020b\\00007d\\0000fc");
}

TEST(WebPageEscapes, APlaceholderIsEscapedForWhereItStands) {
    const QString v = "a'b\"c<d>&e f/g";
    struct Case {
        const char* where;
        QString page, expected;
    } cases[] = {
        {"HTML text", "<h1>[V]</h1>", "<h1>a&#39;b&quot;c&lt;d&gt;&amp;e f/g</h1>"},
        {"the title", "<title>[V]</title>", "<title>a&#39;b&quot;c&lt;d&gt;&amp;e f/g</title>"},
        {"a comment", "<!-- [V] -->", "<!-- a&#39;b&quot;c&lt;d&gt;&amp;e f/g -->"},
        {"a quoted attribute", "<div title=\"[V]\">", "<div title=\"a&#39;b&quot;c&lt;d&gt;&amp;e f/g\">"},
        {"a single-quoted one", "<div title='x [V]'>", "<div title='x a&#39;b&quot;c&lt;d&gt;&amp;e f/g'>"},
        {"an unquoted one", "<div title=[V]>",
         "<div title=a&#39;b&#34;c&#60;d&#62;&#38;e&#32;f&#47;g>"},
        {"a script's src", "<script src=\"[V].js\"></script>",
         "<script src=\"a%27b%22c%3Cd%3E%26e%20f%2Fg.js\"></script>"},
        {"an unquoted href", "<a href=[V].html>", "<a href=a&#37;27b&#37;22c&#37;3Cd&#37;3E&#37;26e&#37;20f&#37;2Fg.html>"},
        {"a string in a script", "<script>t = '[V]'; u = \"[V]\"; w = `[V]`;</script>",
         "<script>t = 'a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg'; u = \"a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e "
         "f\\u002fg\"; w = `a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg`;</script>"},
        {"script code: a string of its own", "<script>t = [V];</script>",
         "<script>t = \"a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg\";</script>"},
        {"code inside a template literal", "<script>t = `x${[V]}y`;</script>",
         "<script>t = `x${\"a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg\"}y`;</script>"},
        {"a comment in a script", "<script>// it's [V]\n/* \"[V] */</script>",
         "<script>// it's a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg\n/* \"a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e "
         "f\\u002fg */</script>"},
        {"a regular expression, then a division", "<script>r = /'/; x = a / 2 + [V];</script>",
         "<script>r = /'/; x = a / 2 + \"a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg\";</script>"},
        {"after the script ends", "<script>s = '</script><p>[V]", "<script>s = '</script><p>a&#39;b&quot;c&lt;d&gt;&amp;e f/g"},
        {"an event handler", "<body onload=\"start('[V]', [V])\">",
         "<body onload=\"start('a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg', "
         "&quot;a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg&quot;)\">"},
        {"a javascript: URL", "<a href=\"javascript:go('[V]')\">",
         "<a href=\"javascript:go('a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg')\">"},
        {"a style", "<p style=\"content: '[V]'\"><style>p::after { content: '[V]' }</style>",
         "<p style=\"content: 'a\\000027b\\000022c\\00003cd\\00003e\\000026e\\000020f\\00002fg'\">"
         "<style>p::after { content: 'a\\000027b\\000022c\\00003cd\\00003e\\000026e\\000020f\\00002fg' }</style>"},
        {"an iframe's document", "<iframe srcdoc=\"<b>[V]</b>\">",
         "<iframe srcdoc=\"<b>a&amp;#39;b&amp;quot;c&amp;lt;d&amp;gt;&amp;amp;e f/g</b>\">"},
        {"in a tag, outside a value", "<div [V]>", "<div a&#39;b&#34;c&#60;d&#62;&#38;e&#32;f&#47;g>"},
        {"a tag name's case, and attributes after", "<SCRIPT type=\"x\">t=[V]</Script ><i>[V]",
         "<SCRIPT type=\"x\">t=\"a\\u0027b\\u0022c\\u003cd\\u003e\\u0026e f\\u002fg\"</Script >"
         "<i>a&#39;b&quot;c&lt;d&gt;&amp;e f/g"},
    };
    for (const Case& c : cases) EXPECT_EQ(replacedInPage(c.page, "[V]", v), c.expected) << c.where;
}

TEST(WebPageEscapes, PlainValuesAndPagesWithoutThePlaceholderStayAsTheyAre) {
    const QString page = "<title>[T]</title><script src=\"[T].js\"></script><script>n='[T]'; m=[T]</script>";
    EXPECT_EQ(replacedInPage(page, "[T]", "Ball"),
              "<title>Ball</title><script src=\"Ball.js\"></script><script>n='Ball'; m=\"Ball\"</script>");
    EXPECT_EQ(replacedInPage(page, "[X]", "Ball"), page);
    EXPECT_EQ(replacedInPage("[T][T]", "[T]", ""), "");
}

}  // namespace
