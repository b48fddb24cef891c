/*
 * Feeds markup strings to MarkupParser and checks the text, styles, inline objects and diagnostics
 * that come out. The tests go through parse(), which makes a fresh document with an opaque black
 * default style of size 12, lets the parser fill it and keeps the results after the parser is
 * gone. Palette colours are shared state outside the document, so the test that changes one also
 * resets them.
 */
#include "text/MarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"

namespace ql {
namespace {

struct Parsed {
    RichTextDocument document;
    bool error = false;
    std::vector<std::string> diagnostics{};
    std::vector<std::string> objectIds{};
};

Parsed parse(const std::string& text) {
    TextStyle base;
    base.colour = 0xFF000000u;
    base.size = 12;
    Parsed p{RichTextDocument(TextStyleTable(base)), false, {}, {}};
    // The parser writes into p.document and the factory into p.objectIds, so p must be complete
    // before the parser is made.
    MarkupParser parser(text, p.document, [&](std::string_view id) {
        p.objectIds.emplace_back(id);
        // The width depends on the id: "coin" has four bytes and gives 40.
        return InlineObject{InlineObjectMetrics{static_cast<float>(id.size()) * 10, 8, 2}, 7};
    });
    parser.parse();
    p.error = parser.hadError();
    p.diagnostics = parser.diagnostics();
    return p;
}

// The index counts characters of the parsed text without its tags: in "<c4>x" the x is at 0.
uint32_t colourAt(Parsed& p, int index) { return p.document.styles().get(p.document.styleIdAt(index)).colour; }

class MarkupParserTest : public ::testing::Test {
protected:
    void SetUp() override { setErrorBacktraces(false); }
};

// A palette entry the settings replaced colours the next parse's <cN> runs; the reset brings the built-in
// colour back.
TEST_F(MarkupParserTest, PaletteTagsTakeTheColourSetForTheirEntry) {
    const PaletteColour builtIn = paletteColour(4);
    setPaletteColour(4, PaletteColour{0x12, 0x34, 0x56});
    setPaletteColour(10, PaletteColour{1, 2, 3}); // outside the palette: nothing
    Parsed p = parse("<c4>x");
    EXPECT_EQ(colourAt(p, 0), 0xFF123456u);
    // Reading an entry outside the palette gives the default colour, so the ignored write above
    // leaves no trace.
    EXPECT_EQ(paletteColour(10), PaletteColour{});
    resetPaletteColours();
    EXPECT_EQ(paletteColour(4), builtIn);
    Parsed again = parse("<c4>x");
    EXPECT_EQ(colourAt(again, 0),
              0xFF000000u | (uint32_t{builtIn.red} << 16) | (uint32_t{builtIn.green} << 8) | builtIn.blue);
}

TEST_F(MarkupParserTest, ColourTagsPushAndPopStyles) {
    Parsed p = parse("a<c3>bc</c>d");
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.document.text(), U"abcd");
    // Id 10 is the default style, while a one-digit tag uses its digit as the style id, here 3.
    // The closing tag brings 10 back for the d.
    EXPECT_EQ(p.document.styleIdAt(0), 10);
    EXPECT_EQ(p.document.styleIdAt(1), 3);
    EXPECT_EQ(p.document.styleIdAt(3), 10);
    const PaletteColour three = paletteColour(3);
    EXPECT_EQ(colourAt(p, 1), 0xFF000000u | (uint32_t{three.red} << 16) | (uint32_t{three.green} << 8) | three.blue);
    EXPECT_EQ(p.document.styles().get(3).size, 12); // derived from the default style

    struct Case {
        const char* text;
        uint32_t colour;
    };
    // Six digits are RGB and get an alpha of FF; eight digits start with the alpha, so 80102030
    // has alpha 80. Digits may be in either case.
    const Case cases[] = {
        {"<cFF0000>x", 0xFFFF0000u},
        {"<cFFFF0000>x", 0xFFFF0000u},
        {"<cff0000>x", 0xFFFF0000u},
        {"<c80102030>x", 0x80102030u},
    };
    for (const Case& c : cases) {
        Parsed q = parse(c.text);
        EXPECT_FALSE(q.error) << c.text;
        EXPECT_EQ(colourAt(q, 0), c.colour) << c.text;
    }
    // Six- and eight-digit red are one style.
    Parsed both = parse("<cFF0000>x</c><cFFFF0000>y");
    EXPECT_EQ(both.document.styleIdAt(0), both.document.styleIdAt(1));
    EXPECT_EQ(paletteColour(10).red, 255);
    EXPECT_EQ(paletteColour(-1).blue, 255);
}

TEST_F(MarkupParserTest, ErrorsAreReportedAndTheParseGoesOn) {
    struct Case {
        const char* text;
        const char32_t* result;
        int diagnostics;
        const char* message;
    };
    // A failed check for ':' or '>' still uses up a character. In "<c1a>b" the a is lost and ">b"
    // becomes text; in "<i>ab" the '>' and then the a are lost, which makes two diagnostics.
    const Case cases[] = {
        {"<c12>ab", U"ab", 1, "1, 6 or 8 digits"},
        {"</c>ab", U"ab", 1, "without an open colour"},
        {"<c>ab", U"ab", 1, "missing colour"},
        {"<x>ab", U"ab", 1, "unrecognised tag"},
        {"<i>ab", U"b", 2, "missing ':'"}, // the colon check takes the '>'
        {"<c1a>b", U">b", 1, "expected '>'"},
        {"</x>ab", U"ab", 1, "unexpected character"},
        {"ab<", U"ab", 2, "unrecognised tag"},
        {"", U"", 0, ""},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.document.text(), c.result) << c.text;
        ASSERT_EQ(static_cast<int>(p.diagnostics.size()), c.diagnostics) << c.text;
        EXPECT_EQ(p.error, c.diagnostics > 0);
        if (c.diagnostics > 0) {
            EXPECT_NE(p.diagnostics[0].find(c.message), std::string::npos) << p.diagnostics[0];
        }
    }
    // Nothing was pushed by the bad colour: the text keeps the default style.
    EXPECT_EQ(parse("<c12>ab").document.styleIdAt(0), 10);
}

TEST_F(MarkupParserTest, DiagnosticsShowTheLineAndMarkTheColumns) {
    Parsed p = parse("one\ntwo\nab<q>cd");
    ASSERT_EQ(p.diagnostics.size(), 1u);
    // Lines and columns count from 1. The two dashes stand under "ab" and the carets under "<q",
    // where reading stopped.
    EXPECT_EQ(p.diagnostics[0], "markup line 3:\nab<q>cd\n--^^\n3:3: unrecognised tag");
}

TEST_F(MarkupParserTest, InlineObjectsCallTheFactoryWithTheirId) {
    Parsed p = parse("a<i:coin>b<i:gem");
    EXPECT_EQ(p.objectIds, (std::vector<std::string>{"coin", "gem"}));
    // An object takes one U+FFFC in the text, even when its tag lacks the '>'.
    EXPECT_EQ(p.document.text(), U"a\uFFFCb\uFFFC");
    EXPECT_TRUE(p.error); // the second tag misses its '>'
}

} // namespace
} // namespace ql
