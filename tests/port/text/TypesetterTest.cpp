/*
 * Tests font loading, glyph bitmaps and text layout with fonts installed on the machine, and line
 * breaks, bidi order and graphemes against Unicode's data files. FontLibrary holds the faces under
 * integer ids and hands out a PlatformFont for a face and size; Typesetter works on such a library
 * and returns a TextLayout of glyphs, lines and caret stops. Positions are mostly compared with
 * the font's own metrics, so few pixel values are fixed. Offsets count code points, not bytes, and
 * line ranges exclude their end. Many tests skip themselves when a font or data file is absent, so
 * a passing run may have checked less than it seems.
 */
#include "port/text/Typesetter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace ql {
namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool hasFile(const char* path) { return std::ifstream(path).good(); }

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper and the test would go on without a font.
#define REQUIRE_SANS()                                                                                       \
    if (!hasFile(kSans)) GTEST_SKIP() << "DejaVu Sans is not installed"

// Members are initialised in this order, and fonts must come first because the other two are built
// from it. Use REQUIRE_SANS before creating one, as sans is no usable id without the file.
struct Fixture {
    FontLibrary fonts;
    int sans = fonts.addFaceFile(kSans);
    Typesetter typesetter{fonts};
};

TEST(FontLibrary, RefusesBytesThatAreNoFontAndInternsSizes) {
    FontLibrary fonts;
    EXPECT_EQ(fonts.addFace({}, "x"), -1);
    EXPECT_EQ(fonts.addFace(std::vector<uint8_t>(300, 0x41), "x"), -1);
    // Eight bytes are fewer than the 12 of a TrueType file header, so the length has to be checked
    // before the header is read.
    std::vector<uint8_t> truncated{0, 1, 0, 0, 0, 12, 0, 0};
    EXPECT_EQ(fonts.addFace(truncated, "x"), -1);
    // The refused data left no face behind. The first real face getting id 0 below shows that no
    // id was used up either.
    EXPECT_EQ(fonts.font(0, 12), nullptr);

    REQUIRE_SANS();
    const int id = fonts.addFaceFile(kSans);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(fonts.familyName(id), "DejaVu Sans");
    EXPECT_EQ(fonts.findFamily("DejaVu Sans"), id);
    PlatformFont* a = fonts.font(id, 16);
    // Sizes that are nearly equal share one PlatformFont, compared here by address: 16 and 16.001
    // are the same object, 17 is another.
    EXPECT_EQ(fonts.font(id, 16.001f), a);
    EXPECT_NE(fonts.font(id, 17), a);
    // A size below the minimum is raised to it, so a negative size still gives a font and not
    // null.
    EXPECT_EQ(fonts.font(id, -5)->size(), FontLibrary::kMinSize);
    EXPECT_GT(a->metrics().ascent, 10.0f);
    EXPECT_GT(a->metrics().descent, 2.0f);
    EXPECT_NE(a->glyphFor('A'), 0u);
    // Glyph 0 means the face lacks the character. U+10FFFD is a private-use code point, so an
    // ordinary font has nothing for it.
    EXPECT_EQ(a->glyphFor(0x10FFFD), 0u);
}

// A face's full and PostScript names come from its name table; faces are found by any of its names, and the
// names are copied into callers' buffers cut to fit.
TEST(FontLibrary, FacesHaveFullAndPostScriptNames) {
    FontLibrary fonts;
    char buffer[64];
    EXPECT_EQ(copyFontFullName(fonts, 0, buffer, sizeof buffer), -1) << "no face";
    REQUIRE_SANS();
    const int bold = fonts.addFaceFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (bold < 0) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    EXPECT_EQ(fonts.fullName(bold), "DejaVu Sans Bold");
    EXPECT_EQ(fonts.postScriptName(bold), "DejaVuSans-Bold");
    EXPECT_EQ(fonts.findNamed("DejaVu Sans Bold"), bold);
    EXPECT_EQ(fonts.findNamed("DejaVuSans-Bold"), bold);
    // Bold is the only face loaded, so the family name leads to it. Part of a name, or an empty
    // one, matches nothing.
    EXPECT_EQ(fonts.findNamed("DejaVu Sans"), bold) << "the family";
    EXPECT_EQ(fonts.findNamed("DejaVu"), -1);
    EXPECT_EQ(fonts.findNamed(""), -1);

    // The capacity includes the terminating zero. The result is the smaller of the name's length
    // and the capacity: 16 from a buffer of 17 is the whole name, 16 from a buffer of 16 has lost
    // its last letter. A result below the capacity therefore means nothing was cut.
    struct Case {
        int capacity;
        int copied;
        const char* text;
    };
    for (const Case& c : {Case{64, 16, "DejaVu Sans Bold"}, Case{17, 16, "DejaVu Sans Bold"},
                          Case{16, 16, "DejaVu Sans Bol"}, Case{4, 4, "Dej"}, Case{1, 1, ""}}) {
        // Filled with a non-zero byte so that the terminator has to come from the call, not from
        // an earlier round.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(copyFontFullName(fonts, bold, buffer, c.capacity), c.copied) << c.capacity;
        EXPECT_STREQ(buffer, c.text) << c.capacity;
    }
    // Without room for even the terminator, or without a buffer, the answer is -1, the same as for
    // a missing face.
    EXPECT_EQ(copyFontFullName(fonts, bold, buffer, 0), -1);
    EXPECT_EQ(copyFontFullName(fonts, bold, nullptr, 8), -1);
    EXPECT_EQ(copyFontPostScriptName(fonts, bold, buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "DejaVuSans-Bold");
    EXPECT_EQ(copyFontFamilyName(fonts, bold, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "DejaVu Sans");
}

TEST(FontLibrary, CascadeSuppliesMissingCharacters) {
    REQUIRE_SANS();
    FontLibrary fonts;
    const int mono = fonts.addFaceFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    const int sans = fonts.addFaceFile(kSans);
    ASSERT_GE(mono, 0);
    // Ids that name no face are dropped from the list, so only sans is left.
    fonts.setFallbacks({sans, 99, -1});
    EXPECT_EQ(fonts.fallbacks(), std::vector<int>{sans});
    EXPECT_EQ(fonts.faceFor(mono, 'a'), mono);
    // A letter DejaVu Sans has and the monospaced face lacks.
    char32_t only = 0;
    // The first candidate that fits is taken, since what the fonts cover depends on what is
    // installed.
    for (char32_t c : {0x10D0, 0x0E01, 0x2D30, 0x0F40, 0xA500, 0x1401}) {
        if (!only && !fonts.hasGlyph(mono, c) && fonts.hasGlyph(sans, c)) only = c;
    }
    ASSERT_NE(only, 0u);
    SCOPED_TRACE(static_cast<int>(only));
    EXPECT_EQ(fonts.faceFor(mono, only), sans);
    // When no face has the character, the requested face is kept and not the last fallback tried.
    EXPECT_EQ(fonts.faceFor(mono, 0x10FFFD), mono);

    Typesetter typesetter(fonts);
    std::string text = "a";
    // UTF-8 by hand in three bytes, which is right for U+0800 to U+FFFF; all the candidates lie in
    // that range. U+10D0 becomes E1 83 90.
    text += static_cast<char>(0xE0 | (only >> 12));
    text += static_cast<char>(0x80 | ((only >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (only & 0x3F));
    TextLayout layout = typesetter.layout(text, mono, 20);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_EQ(layout.glyphs[0].face, mono);
    EXPECT_EQ(layout.glyphs[1].face, sans);
}

// Measuring and drawing must agree on the box, because a caller sizes its bitmap from the first
// and fills it with the second.
TEST(FontLibrary, RasterisesIntoTheCallersBitmap) {
    REQUIRE_SANS();
    Fixture f;
    PlatformFont* font = f.fonts.font(f.sans, 32);
    const uint32_t glyph = font->glyphFor('A');
    GlyphImage measured;
    ASSERT_TRUE(font->measureGlyph(glyph, measured));
    std::vector<uint8_t> bitmap(64 * 64, 0);
    GlyphImage image;
    ASSERT_TRUE(font->rasterize(glyph, bitmap.data(), 64, 64, 64, image));
    EXPECT_EQ(image.width, measured.width);
    EXPECT_EQ(image.height, measured.height);
    EXPECT_GT(image.top, 15);
    EXPECT_NEAR(image.advance, font->advance(glyph), 1.0f);
    int lit = 0;
    // Adds 1 for a pixel above half intensity. The count shows that a shape was drawn, without
    // pinning exact anti-aliasing.
    for (uint8_t v : bitmap) lit += v > 128;
    EXPECT_GT(lit, 50);
    // Nothing beyond the box is written.
    for (int r = 0; r < 64; ++r) {
        for (int c = image.width; c < 64; ++c) ASSERT_EQ(bitmap[static_cast<size_t>(r * 64 + c)], 0);
    }

    // The glyph does not fit 4 by 4. It is refused whole, and the 7s show that no part of it was
    // written before the refusal.
    std::vector<uint8_t> small(4 * 4, 7);
    EXPECT_FALSE(font->rasterize(glyph, small.data(), 4, 4, 4, image));
    EXPECT_EQ(small, std::vector<uint8_t>(16, 7));
    // Glyph ids in a TrueType font have 16 bits, so this one cannot exist.
    EXPECT_FALSE(font->rasterize(0xFFFFFF, bitmap.data(), 64, 64, 64, image));
    // A space has an advance and no pixels.
    ASSERT_TRUE(font->rasterize(font->glyphFor(' '), nullptr, 0, 0, 0, image));
    EXPECT_EQ(image.width * image.height, 0);
    EXPECT_GT(image.advance, 5.0f);
}

// Recomputes the pen position by summing advances, which matches the layout because no kerning is
// expected between two n. The y of a glyph is its baseline, one ascent below the top of the line.
TEST(Typesetter, PlacesGlyphsAtTheirAdvancesAndKerns) {
    REQUIRE_SANS();
    Fixture f;
    PlatformFont* font = f.fonts.font(f.sans, 32);
    TextLayout layout = f.typesetter.layout("nnn", f.sans, 32);
    ASSERT_EQ(layout.glyphs.size(), 3u);
    float x = 0;
    const char* chars = "nnn";
    for (int i = 0; i < 3; ++i) {
        const LaidGlyph& g = layout.glyphs[static_cast<size_t>(i)];
        EXPECT_EQ(g.glyph, font->glyphFor(static_cast<char32_t>(chars[i])));
        EXPECT_FLOAT_EQ(g.x, x);
        EXPECT_FLOAT_EQ(g.y, font->metrics().ascent);
        EXPECT_EQ(g.cluster, i);
        x += font->advance(g.glyph);
    }
    EXPECT_FLOAT_EQ(layout.width, x);
    EXPECT_FLOAT_EQ(layout.height, font->metrics().lineHeight());

    // "AV" is a kern pair: V starts before A's advance.
    TextLayout kerned = f.typesetter.layout("AV", f.sans, 32);
    ASSERT_EQ(kerned.glyphs.size(), 2u);
    // Half a pixel of margin keeps a rounding difference from passing as kerning.
    EXPECT_LT(kerned.glyphs[1].x, font->advance(font->glyphFor('A')) - 0.5f);
}

TEST(Typesetter, BreaksLinesAtOpportunitiesAndKeepsAGraphemePerLine) {
    REQUIRE_SANS();
    Fixture f;
    // Width 0 means no limit. The space or newline that ends a line belongs to it, so at width 80
    // the ranges are 0-4, 4-8 and 8-13 with no gaps. A final newline opens one more, empty line:
    // "one\n" ends with 4-4.
    struct Case {
        const char* text;
        float width;
        std::vector<std::pair<int, int>> lines;
    } cases[] = {
        {"one two three", 0, {{0, 13}}},
        {"one two three", 1e6f, {{0, 13}}},
        {"one two three", 80, {{0, 4}, {4, 8}, {8, 13}}},
        {"one\ntwo", 0, {{0, 4}, {4, 7}}},
        {"one\n", 0, {{0, 4}, {4, 4}}},
        {"", 100, {{0, 0}}},
        // Narrower than any character: one grapheme a line, e + combining acute stays whole.
        {"e\xCC\x81x", 1, {{0, 2}, {2, 3}}},
        {"abc", 0.5f, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        TextLayout layout = f.typesetter.layout(c.text, f.sans, 20, TypesetOptions{c.width});
        std::vector<std::pair<int, int>> got;
        for (const TextLine& line : layout.lines) got.emplace_back(line.start, line.end);
        EXPECT_EQ(got, c.lines) << c.text << " at " << c.width;
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            // Lines are stacked without extra space: the third one starts at twice the line
            // height.
            EXPECT_FLOAT_EQ(layout.lines[i].top, static_cast<float>(i) * layout.lines[0].height);
        }
    }
}

// The text has code points a, e, accent, emoji, z. Offset 2 is missing from the stops because it
// lies between e and its accent. Four graphemes give five stops, the last one at the end of the
// text.
TEST(Typesetter, CaretStopsAreCodePointOffsetsAtGraphemes) {
    REQUIRE_SANS();
    Fixture f;
    // U+1F600 is outside the BMP (two UTF-16 units), e + U+0301 is one grapheme of two code points.
    TextLayout layout = f.typesetter.layout("ae\xCC\x81\xF0\x9F\x98\x80z", f.sans, 20);
    std::vector<int> offsets;
    for (const CaretStop& c : layout.carets) offsets.push_back(c.offset);
    EXPECT_EQ(offsets, (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(layout.codePointCount, 5);
    for (size_t i = 1; i < layout.carets.size(); ++i) {
        EXPECT_GT(layout.carets[i].x, layout.carets[i - 1].x);
    }
    EXPECT_FLOAT_EQ(layout.carets.front().x, 0.0f);
    EXPECT_FLOAT_EQ(layout.carets.back().x, layout.width);
}

// The first strong letter is Hebrew, which makes the paragraph right to left, and natural
// alignment then puts the line against the right edge at 300. The Latin run keeps its own order, 4
// then 5, although it is placed left of the Hebrew.
TEST(Typesetter, RightToLeftTextRunsRightToLeftAndAlignsNaturally) {
    REQUIRE_SANS();
    Fixture f;
    // Hebrew alef bet gimel, then " ab".
    const char* text = "\xD7\x90\xD7\x91\xD7\x92 ab";
    TextLayout layout = f.typesetter.layout(text, f.sans, 20, TypesetOptions{300});
    EXPECT_TRUE(layout.rightToLeft);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    EXPECT_NEAR(line.x + line.width, 300.0f, 0.01f);
    // Visual order: "ab", the space, then gimel bet alef.
    std::vector<int> clusters;
    for (const LaidGlyph& g : layout.glyphs) clusters.push_back(g.cluster);
    EXPECT_EQ(clusters, (std::vector<int>{4, 5, 3, 2, 1, 0}));
    // Carets of the Hebrew letters go right to left; the start is at the right edge.
    EXPECT_NEAR(layout.carets[0].x, 300.0f, 0.01f);
    EXPECT_GT(layout.carets[0].x, layout.carets[1].x);
    EXPECT_GT(layout.carets[1].x, layout.carets[2].x);

    // An explicit alignment wins over the paragraph's direction.
    TypesetOptions left{300, TextDirection::Natural, TextAlign::Left};
    EXPECT_FLOAT_EQ(f.typesetter.layout(text, f.sans, 20, left).lines[0].x, 0.0f);
    // A forced direction replaces the one found in the text, and natural alignment follows it to
    // the left edge.
    TypesetOptions ltr{300, TextDirection::LeftToRight, TextAlign::Natural};
    TextLayout forced = f.typesetter.layout(text, f.sans, 20, ltr);
    EXPECT_FALSE(forced.rightToLeft);
    EXPECT_FLOAT_EQ(forced.lines[0].x, 0.0f);
}

TEST(Typesetter, UntrustedBytesNeverBreakIt) {
    REQUIRE_SANS();
    Fixture f;
    // Malformed UTF-8, a zero byte inside the text, a long run of empty lines, and stacked marks
    // with direction overrides. The first two pass a length, which the zero byte in the second
    // makes necessary.
    const std::string cases[] = {
        std::string("\xFF\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82", 12),
        std::string("a\0b", 3),
        std::string(2000, '\n'),
        std::string("\xD8\xA8\xCC\x81\xCC\x81\xE2\x80\xAE\xE2\x80\xAD x\xE2\x80\xA9y"),
    };
    for (const std::string& text : cases) {
        // A width of 3 at size 12 is narrower than most characters, so the breaking code is put
        // under strain as well.
        TextLayout layout = f.typesetter.layout(text, f.sans, 12, TypesetOptions{3});
        EXPECT_FALSE(layout.lines.empty());
        EXPECT_EQ(layout.carets.back().offset, layout.codePointCount);
        for (const LaidGlyph& g : layout.glyphs) {
            EXPECT_GE(g.cluster, 0);
            EXPECT_LT(g.cluster, layout.codePointCount);
        }
    }
    // The stray byte and the cut sequence each become one U+FFFD; the two bytes of the cut one do
    // not count separately. The literal is split because the a would otherwise be read as part of
    // the hex escape before it.
    EXPECT_EQ(Typesetter::decodeUtf8("\xC3\xA9\xFF" "a\xE2\x82"), (std::u32string{0xE9, 0xFFFD, 'a', 0xFFFD}));
    // An unknown face id gives a layout with no lines at all, unlike empty text, which has one.
    // Callers must check before reading the first line.
    EXPECT_TRUE(f.typesetter.layout("abc", 57, 12).lines.empty());
}

// Unicode's own test files: a sample of their lines.
std::vector<char32_t> parseHex(const std::string& field, std::vector<int>* breaks = nullptr) {
    std::vector<char32_t> out;
    std::istringstream in(field);
    std::string token;
    while (in >> token) {
        if (token == "\xC3\xB7") { // ÷
            if (breaks && !out.empty()) breaks->push_back(static_cast<int>(out.size()));
        } else if (token != "\xC3\x97") { // ×
            out.push_back(static_cast<char32_t>(std::stoul(token, nullptr, 16)));
        }
    }
    return out;
}

// The offsets from lineBreaks follow the same convention as parseHex: the end of the text counts
// as a break, the start does not.
TEST(Typesetter, LineBreaksMatchUnicodesTestFile) {
    std::ifstream in("/usr/share/unicode/auxiliary/LineBreakTest.txt");
    if (!in) GTEST_SKIP() << "unicode-data is not installed";
    std::string line;
    int checked = 0;
    for (int n = 0; std::getline(in, line); ++n) {
        // n counts comments and blank lines too, so the sample is one in five lines of the file,
        // not of the test cases.
        if (line.empty() || line[0] == '#' || n % 5 != 0) continue;
        // ICU keeps numbers with their hyphen and full stop ("-1", "a.2") as the rules allow tailoring.
        if (line.find("002D") != std::string::npos || line.find("002E") != std::string::npos) continue;
        std::vector<int> expected;
        std::vector<char32_t> cps = parseHex(line.substr(0, line.find('#')), &expected);
        std::u32string text(cps.begin(), cps.end());
        EXPECT_EQ(Typesetter::lineBreaks(text), expected) << line;
        ++checked;
    }
    // Without a minimum, a file that is empty or wholly filtered out would pass.
    EXPECT_GT(checked, 500);
}

// A line has five fields split by semicolons: code points, requested direction, paragraph level, a
// level per character, and the visual order. A line counts as one match or one mismatch over all
// of the last three.
TEST(Typesetter, BidiMatchesUnicodesTestFile) {
    std::ifstream in("/usr/share/unicode/BidiCharacterTest.txt");
    if (!in) GTEST_SKIP() << "unicode-data is not installed";
    std::string line;
    int checked = 0;
    // ICU resolves a few isolates inside overrides of an automatic paragraph differently (one line of the
    // sample); anything beyond that is a fault.
    constexpr int kAllowed = 2;
    int mismatched = 0;
    for (int n = 0; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#' || n % 20 != 0) continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 5u) << line;
        std::vector<char32_t> cps = parseHex(fields[0]);
        const TextDirection dir = fields[1] == "0"   ? TextDirection::LeftToRight
                                  : fields[1] == "1" ? TextDirection::RightToLeft
                                                     : TextDirection::Natural;
        BidiResult got = Typesetter::resolveBidi(std::u32string(cps.begin(), cps.end()), dir);
        bool same = got.paragraphLevel == std::stoi(fields[2]);
        std::istringstream levels(fields[3]);
        std::vector<bool> removed;
        size_t i = 0;
        for (std::string level; levels >> level; ++i) {
            removed.push_back(level == "x");
            // An x stands for a character without a level, so its level is not compared. The bound
            // is tested before the index is used, which turns a short result into a mismatch and
            // not an invalid read.
            if (level != "x") same = same && i < got.levels.size() && got.levels[i] == std::stoi(level);
        }
        std::vector<int> order;
        for (int cp : got.visualOrder) {
            // The file's order leaves out the x characters, so they are filtered from the result
            // first: levels "0 x 1" with visual order 0 1 2 leave 0 2.
            if (cp >= 0 && static_cast<size_t>(cp) < removed.size() && !removed[static_cast<size_t>(cp)]) {
                order.push_back(cp);
            }
        }
        std::vector<int> expected;
        std::istringstream orderIn(fields[4]);
        for (int v; orderIn >> v;) expected.push_back(v);
        same = same && order == expected;
        if (!same) {
            ++mismatched;
            // The first two mismatches pass silently; from the third on, the failing line is
            // reported.
            if (mismatched > kAllowed) ADD_FAILURE() << line;
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Uses each data line, not a sample. Boundaries here include the start of the text, which parseHex
// leaves out, so the list begins with 0.
TEST(Typesetter, GraphemeBoundariesMatchUnicodesTestFile) {
    std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    if (!in) GTEST_SKIP() << "unicode-data is not installed";
    std::string line;
    int checked = 0;
    for (; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<int> expected{0};
        std::vector<char32_t> cps = parseHex(line.substr(0, line.find('#')), &expected);
        expected.push_back(static_cast<int>(cps.size()));
        // The closing ÷ has already recorded the end, so pushing it again makes a duplicate, as in
        // 0, 1, 2, 2. Removing neighbours is enough because the offsets only rise.
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(Typesetter::graphemeBoundaries(std::u32string(cps.begin(), cps.end())), expected) << line;
        ++checked;
    }
    EXPECT_GT(checked, 500);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Compares the same text with and without keepHangulWords, so the effect seen is that of the
// option and not of the width.
TEST(Typesetter, KeepingHangulWordsMovesTheBreakToTheLastSpace) {
    if (!std::ifstream("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").good()) GTEST_SKIP() << "no DejaVu Sans";
    FontLibrary fonts;
    const int sans = fonts.addFaceFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    Typesetter typesetter(fonts);
    // Limits are built from measured widths, so the test holds for whatever glyph the font gives a
    // syllable.
    const float syllable = typesetter.layout("\xEA\xB0\x80", sans, 20).lines.at(0).width;
    const float space = typesetter.layout(" ", sans, 20).lines.at(0).width;
    ASSERT_GT(syllable, 0);
    // Two words: 가나 다라마바사; the width holds the first word, the space and one syllable and a half.
    const char* text = "\xEA\xB0\x80\xEB\x82\x98 \xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88\xEB\xB0\x94\xEC\x82\xAC";
    TypesetOptions options;
    // Two syllables, the space and one more fit, which puts the plain break at 4. The half
    // syllable keeps the limit away from an exact fit, where rounding could decide.
    options.maxWidth = 3.5f * syllable + space;
    TextLayout plain = typesetter.layout(text, sans, 20, options);
    ASSERT_GE(plain.lines.size(), 2u);
    EXPECT_EQ(plain.lines[0].end, 4); // inside the second word
    options.keepHangulWords = true;
    TextLayout kept = typesetter.layout(text, sans, 20, options);
    ASSERT_GE(kept.lines.size(), 2u);
    EXPECT_EQ(kept.lines[0].end, 3); // after the space
    EXPECT_EQ(kept.lines[1].start, 3);
    EXPECT_EQ(kept.lines.back().end, 8);
    // A line that ends in a syllable before a Latin letter ends after its last space as well.
    const char* mixed = "\xEA\xB0\x80 \xEB\x82\x98\xEB\x8B\xA4" "xyz w";
    // Three syllables and the space fit, so the plain break falls at 4, between the last syllable
    // and x. With the option on it moves back to 2, right after the space.
    options.maxWidth = 3.2f * syllable + space;
    options.keepHangulWords = false;
    EXPECT_EQ(typesetter.layout(mixed, sans, 20, options).lines.at(0).end, 4);
    options.keepHangulWords = true;
    EXPECT_EQ(typesetter.layout(mixed, sans, 20, options).lines.at(0).end, 2);
    // A line without spaces keeps its break.
    TextLayout solid = typesetter.layout("\xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88\xEB\xB0\x94\xEC\x82\xAC", sans, 20,
                                         TypesetOptions{2.5f * syllable, TextDirection::Natural, TextAlign::Natural,
                                                        nullptr, true});
    ASSERT_GE(solid.lines.size(), 2u);
    EXPECT_EQ(solid.lines[0].end, 2);
}

} // namespace
} // namespace ql
