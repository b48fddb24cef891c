/*
 * Builds small font descriptions and page images in a temporary folder, reads them back on a null
 * device and checks the resulting metrics, glyph rectangles, text widths and layouts. Most font
 * cases go through one fixture: its read() writes the files and parses them, and words() supplies
 * a glyph set whose advances and kernings the expected numbers are worked out from. The current
 * device, the texture-file loader and the page texture options are process-wide, so code that sets
 * them puts them back. The UTF-8 decoder is tested on its own, without a device or files.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "render/BitmapFont.h"
#include "render/TextureSlot.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

// ---- UTF-8

struct Utf8Case {
    const char* name;
    std::string bytes;
    uint32_t codePoint;
    // Bytes the decoder steps over. For malformed input this fixes where decoding resumes: "\x80Z"
    // consumes 1, so the Z is still there to be decoded next.
    size_t consumed;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesOneCodePoint) {
    const auto& c = GetParam();
    uint32_t code = 0;
    // The end pointer comes from the string's size, so a sequence cut off by the end of the text
    // can be told from a complete one.
    const char* next = decodeUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size(), code);
    EXPECT_EQ(code, c.codePoint);
    EXPECT_EQ(static_cast<size_t>(next - c.bytes.data()), c.consumed);
}

// Valid cases join the payload bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9. Malformed ones give U+FFFD
// and still advance by at least one byte, so a loop over the text cannot stall. A hex escape
// swallows all hex digits after it, so a letter from A to F cannot directly follow one in these
// literals; Z can.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test,
                         ::testing::Values(Utf8Case{"ascii", "A", 'A', 1}, Utf8Case{"two", "\xC3\xA9", 0xE9, 2},
                                           Utf8Case{"three", "\xE2\x82\xAC", 0x20AC, 3},
                                           Utf8Case{"four", "\xF0\x9F\x98\x80", 0x1F600, 4},
                                           Utf8Case{"overlong", "\xC0\x80", 0xFFFD, 1},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", 0xFFFD, 2},
                                           Utf8Case{"cut_off", "\xE2\x82", 0xFFFD, 2},
                                           Utf8Case{"stray_continuation", "\x80Z", 0xFFFD, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reading

constexpr const char* kInfo =
    "info face=\"test\" size=-12 bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=0,0,0,0 spacing=1,1 outline=0\n";
// The 16 x 16 scale matches the page that read() writes, and line height 10 less base 8 is the
// descent of 2 expected below.
constexpr const char* kCommon =
    "common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";

// The offsets are fixed at x 0 and y 1, which is why expected glyph tops lie 1 below the top of
// their line.
std::string charLine(int id, int x, int y, int w, int h, int advance) {
    return "char id=" + std::to_string(id) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
           " width=" + std::to_string(w) + " height=" + std::to_string(h) + " xoffset=0 yoffset=1 xadvance=" +
           std::to_string(advance) + " page=0 chnl=15\n";
}

// GoogleTest builds a new fixture object for each test, so tests share neither device nor folder.
// The device is a member and therefore exists before SetUp installs it and until after TearDown
// has cleared it.
struct FontFixture : ::testing::Test {
    void SetUp() override { setCurrentDevice(device); }
    void TearDown() override { setCurrentDevice(nullptr); }

    // A 16 x 16 page; glyphs h, e, l, o, w, r, d, space (advance 5 each, space 3) in file order given.
    std::unique_ptr<BitmapFont> read(const std::string& body, const std::string& pages = "page id=0 file=\"p.pgm\"\n") {
        // A binary PGM: a text header with a comment line in it, then exactly 16 * 16 = 256 grey
        // bytes. A change of the size in the header needs the same change in the byte count.
        std::string page = "P5\n# page\n16 16\n255\n" + std::string(256, '\x7F');
        test::writeFile(dir.file("p.pgm"), page);
        test::writeFile(dir.file("second.pgm"), page);
        // The same name is overwritten on each call, so a test may read several descriptions in
        // turn; the page files stay in place for a later description written by hand.
        test::writeFile(dir.file("f.fnt"), std::string(kInfo) + kCommon + pages + body);
        return readBitmapFont(dir.file("f.fnt"));
    }
    std::string words() {
        // Seven letters and the space. The count must follow any change to the letters, because a
        // description with fewer char lines than it announces gives no font.
        std::string body = "chars count=8\n";
        const char* letters = "dehlorw";
        // Cells are 2 wide and placed side by side in string order: 'h' is at index 2 and so
        // covers x 4 to 6.
        for (int i = 0; letters[i] != 0; ++i) body += charLine(letters[i], i * 2, 0, 2, 4, 5);
        body += charLine(' ', 14, 14, 4, 4, 3); // reaches past the page: clipped
        // The ids are l,o (-1) and h,e (+2). The pair with the larger first id is written first,
        // so the file order is not the sorted order.
        body += "kernings count=2\nkerning first=108 second=111 amount=-1\nkerning first=104 second=101 amount=2\n";
        return body;
    }

    std::shared_ptr<ql3dContext> device = createNullContext();
    test::TempDir dir;
};

TEST_F(FontFixture, ReadsMetricsGlyphsAndKerning) {
    auto font = read(words());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "test");
    EXPECT_EQ(font->size(), 12); // negative in the file
    const IFont& asFont = *font; // through the interface: bold means bold
    EXPECT_TRUE(asFont.isBold());
    EXPECT_FALSE(asFont.isItalic());
    EXPECT_FALSE(asFont.isVectorFont());
    EXPECT_EQ(asFont.measureWidth("he"), 12);
    EXPECT_EQ(font->lineHeight(), 10);
    EXPECT_EQ(font->baseline(), 8);
    EXPECT_FLOAT_EQ(font->descent(), 2.0f);
    ASSERT_NE(font->glyphTexture(), nullptr);
    EXPECT_EQ(font->glyphTexture()->desc().pixelFormat, 264u);
    const BitmapGlyph* space = font->findGlyph(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 2); // 14 + 4 clipped at 16
    EXPECT_FLOAT_EQ(space->right, 1.0f);
    EXPECT_FLOAT_EQ(space->left, 14.0f / 16.0f);
    EXPECT_EQ(font->findGlyph('z'), nullptr);
    ASSERT_NE(font->findKerning('l', 'o'), nullptr);
    EXPECT_EQ(font->findKerning('l', 'o')->amount, -1); // the last pair of the sorted table
    // A kerning pair is ordered: l,o is in the table, but o,l is not.
    EXPECT_EQ(font->findKerning('o', 'l'), nullptr);
}

TEST_F(FontFixture, GlyphsAreSortedWhateverTheFileOrder) {
    // The ids arrive as 99, 97, 98, so a search that relied on the file's order could miss some of
    // them.
    auto font = read("chars count=3\n" + charLine('c', 0, 0, 2, 2, 3) + charLine('a', 2, 0, 2, 2, 3) +
                     charLine('b', 4, 0, 2, 2, 3));
    ASSERT_NE(font, nullptr);
    for (char c : std::string("abc")) EXPECT_NE(font->findGlyph(static_cast<uint8_t>(c)), nullptr) << c;
    EXPECT_EQ(font->kernings().size(), 0u); // no kernings line
}

TEST_F(FontFixture, BadDescriptionsGiveNoFont) {
    const std::string good = "chars count=1\n" + charLine('a', 0, 0, 2, 2, 3);
    EXPECT_EQ(read("chars count=2\n" + charLine('a', 0, 0, 2, 2, 3)), nullptr);            // a glyph missing
    EXPECT_EQ(read("chars count=1\nchar id=97 x=0\n"), nullptr);                          // short char line
    EXPECT_EQ(read("chars count=-1\n"), nullptr);                                         // negative count
    EXPECT_EQ(read(good + "kernings count=1\nkerning first=1 second=2\n"), nullptr);      // short kerning
    EXPECT_EQ(read(good, "page id=0\n"), nullptr);                                        // page without file
    // The control case: the same body with the default page line reads, so the failures above that
    // reuse it come from what was changed in them.
    EXPECT_NE(read(good), nullptr);
    int errors = test::errorsDuring([&] { EXPECT_EQ(readBitmapFont(dir.file("missing.fnt")), nullptr); });
    EXPECT_EQ(errors, 1);
}

TEST_F(FontFixture, TheLastPageLineWinsAndPathsStayInTheFolder) {
    // This call also puts p.pgm and second.pgm in the folder, which the two-page description
    // written next refers to.
    auto font = read("chars count=0\n", "page id=0 file=\"p.pgm\"\n");
    ASSERT_NE(font, nullptr);
    test::writeFile(dir.file("f.fnt"), std::string(kInfo) +
                                           "common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=2 packed=0 "
                                           "alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n"
                                           "page id=0 file=\"p.pgm\"\npage id=1 file=\"second.pgm\"\nchars count=0\n");
    font = readBitmapFont(dir.file("f.fnt"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pageFile(), "second.pgm");
    // A page that cannot be used still leaves a font, only without a texture, whereas a page line
    // with no file name at all gives no font.
    font = read("chars count=0\n", "page id=0 file=\"../p.pgm\"\n");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphTexture(), nullptr); // not looked up outside the folder
}

// A page that is no PGM file (a PNG page, as font tools write them) is loaded through the installed
// texture-file loader by its path beside the description; its size clips the glyphs and scales their
// texture coordinates.
TEST_F(FontFixture, APageOtherThanPgmComesFromTheTextureFileLoader) {
    std::string loadedName;
    setTextureFileLoader([&](const TextureLoadSettings& settings, const String& name, const MappedBuffer& bytes) {
        loadedName = std::string(name.view());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length()), "png bytes");
        TextureDesc desc;
        desc.width = 32;
        desc.height = 8;
        // The buffer holds 32 * 8 pixels of 4 bytes, and 128 is the length of one row, 32 * 4.
        return settings.resolvedDevice()->createTextureWithData(desc, MappedBuffer::createAnonymous(32 * 8 * 4), 128);
    });
    test::writeFile(dir.file("page.png"), "png bytes");
    auto font = read("chars count=1\n" + charLine('A', 24, 4, 16, 8, 9), "page id=0 file=\"page.png\"\n");
    // The loader holds references to this test's locals, so it is removed before the first
    // assertion that could leave the test early.
    setTextureFileLoader(nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(loadedName, dir.file("page.png"));
    ASSERT_NE(font->glyphTexture(), nullptr);
    EXPECT_EQ(font->glyphTexture()->desc().width, 32u);
    const BitmapGlyph* glyph = font->findGlyph('A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->width, 8);  // 24 + 16 clipped at 32
    EXPECT_EQ(glyph->height, 4); // 4 + 8 clipped at 8
    // The description still says scaleW=16; dividing by 32 shows that the loaded texture's width
    // counts, not the declared one.
    EXPECT_FLOAT_EQ(glyph->left, 24.0f / 32.0f);
    EXPECT_FLOAT_EQ(glyph->right, 1.0f);
    EXPECT_FLOAT_EQ(glyph->top, 0.5f);
    EXPECT_FLOAT_EQ(glyph->bottom, 1.0f);
}

// The process-wide texture option byte sets the page slot's premultiply and 16-bit flags.
TEST_F(FontFixture, ThePageSlotTakesTheProcessWideTextureOptions) {
    TextureLoadSettings seen;
    setTextureFileLoader([&](const TextureLoadSettings& settings, const String&, const MappedBuffer&) {
        seen = settings;
        TextureDesc desc;
        desc.width = desc.height = 8;
        return settings.resolvedDevice()->createTextureWithData(desc, MappedBuffer::createAnonymous(8 * 8 * 4), 32);
    });
    test::writeFile(dir.file("page.png"), "png bytes");
    const struct {
        uint8_t options;
        bool premultiply, sixteenBit;
    } cases[] = {{0, false, false}, {kFontPagePremultiply, true, false}, {kFontPageConvertTo16Bit, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        setBitmapFontPageTextureOptions(c.options);
        // Cleared for each case, so flags left from the previous load cannot satisfy the checks if
        // the loader is not called.
        seen = {};
        ASSERT_NE(read("chars count=0\n", "page id=0 file=\"page.png\"\n"), nullptr);
        EXPECT_EQ(seen.premultiplyAlpha, c.premultiply) << int(c.options);
        EXPECT_EQ(seen.convertTo16Bit, c.sixteenBit) << int(c.options);
    }
    setBitmapFontPageTextureOptions(0);
    setTextureFileLoader(nullptr);
}

// ---- Measuring and fitting

TEST_F(FontFixture, MeasuresWithKerningAndSkipsMissingGlyphs) {
    auto font = read(words());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->measureTextWidth("", 0), 0);
    EXPECT_EQ(font->measureTextWidth("zzz", 0), 0);
    EXPECT_EQ(font->measureTextWidth("he", 0), 12);   // 5 + 5 + kerning 2
    // Spacing adds 2 to the 12 of "he"; three units, one for each character of the text, would
    // give 15.
    EXPECT_EQ(font->measureTextWidth("hze", 1), 14);  // z has no glyph: the pair h,e still kerns
    EXPECT_FLOAT_EQ(font->measureTextWidthScaled("lo", 0, 1.5f), 8.0f + 6.0f); // ceil(7.5), ceil(4 * 1.5)
    EXPECT_TRUE(font->canDisplay("hello world"));
    EXPECT_FALSE(font->canDisplay("hello!"));
    EXPECT_TRUE(font->canDisplay(""));
}

// One fitText call and its result: count is the number of characters consumed, width what they
// measure. At 35, "hello " reaches 29 and 'w' 34, but 'o' would make 39, so the fit goes back to
// the break: 6 characters are consumed, while the width stays 26 without the space. A line feed is
// likewise consumed but not measured.
struct FitCase {
    const char* name;
    const char* text;
    float maxWidth;
    int32_t count;
    float width;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FitTest : public FontFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTest, FitsWholeWordsOrWhatFits) {
    auto font = read(words());
    ASSERT_NE(font, nullptr);
    // Starts at a value no case expects, so a width that was never written fails.
    float width = -1;
    EXPECT_EQ(font->fitText(GetParam().text, 0, &width, " ", GetParam().maxWidth, 1.0f), GetParam().count);
    EXPECT_FLOAT_EQ(width, GetParam().width);
}

// "hello" is 5 + 7 (h,e kern +2) + 5 + 5 + 4 (l,o kern -1) = 26 wide; a space 3.
INSTANTIATE_TEST_SUITE_P(Cases, FitTest,
                         ::testing::Values(FitCase{"break_inside_second_word", "hello world", 35, 6, 26},
                                           FitCase{"two_spaces_keep_first_break", "hello  world", 35, 6, 26},
                                           FitCase{"long_word_cut", "helloworld", 16, 2, 12},
                                           FitCase{"line_feed", "he\nllo", 100, 3, 12},
                                           FitCase{"all_fits", "hello", 100, 5, 26}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontFixture, LaysOutGlyphRectanglesForTheOverlays) {
    auto font = read(words());
    ASSERT_NE(font, nullptr);
    std::vector<OverlayGlyph> glyphs;
    float width = 0, height = 0;
    font->layoutGlyphs("he\nl", glyphs, width, height);
    // The line feed starts a new line but makes no rectangle: three glyphs from four characters.
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(glyphs[1].x0, 7.0f); // 5 + kerning 2
    EXPECT_FLOAT_EQ(glyphs[1].y0, 1.0f); // y offset
    EXPECT_FLOAT_EQ(glyphs[2].y0, 11.0f); // second line
    EXPECT_FLOAT_EQ(width, 12.0f);
    EXPECT_FLOAT_EQ(height, 20.0f);
    // Texture coordinates are 16-bit fractions of the page, rounded to nearest: 65535 * 6 / 16 +
    // 0.5 = 24576.125, stored as 24576.
    EXPECT_EQ(glyphs[0].u1, static_cast<uint16_t>(65535.0f * 6.0f / 16.0f + 0.5f)); // 'h' at x 4..6

    // Overlay lines wrap at 10,000 pixels: a line of words longer than that takes more than one line.
    std::string longLine;
    while (longLine.size() < 6000) longLine += "hello world ";
    // 500 repeats of 57 pixels (26 + 3 + 25 + 3) make 28,500, too much for two lines of 10,000,
    // hence the height of at least 30.
    font->layoutGlyphs(longLine, glyphs, width, height);
    EXPECT_LE(width, BitmapFont::kOverlayWrapWidth);
    EXPECT_GT(width, BitmapFont::kOverlayWrapWidth / 2);
    EXPECT_GE(height, 30.0f) << "at least three lines of 10";
}

struct LayoutCase {
    const char* name;
    const char* text;
    // Alignment bits: 0x10 places the text right, at 20 - 12 = 8, and 0x08 centres it, at (20 -
    // 12) / 2 = 4. Both together cancel out to the left.
    int32_t flags;
    bool wrap;
    float maxWidth, alignWidth, scale;
    size_t glyphs;
    // Unlike the fitted width, a wrapped line's width here includes its trailing space: "hello "
    // gives 26 + 3 = 29.
    float x, width, height;
    // These include the alignment offset and the scale: 'e' right-aligned starts at 8 + 7 = 15,
    // and at scale 2 it starts at 14 with its top at 2. When "hello" is cut after "he", the last
    // 'o' starts at 5 + 5 - 1 = 9 on the second line, so kerning applies there too.
    float lastX0, lastY0; // the last glyph's top-left
};

class TextLayoutTest : public FontFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayoutTest, WrapsScalesAndPlaces) {
    auto font = read(words());
    ASSERT_NE(font, nullptr);
    const LayoutCase& c = GetParam();
    const BitmapTextLayout layout = font->createTextLayout(c.text, c.flags, c.wrap, c.maxWidth, c.alignWidth, c.scale);
    // Must stop the test on a mismatch, since back() on an empty list is undefined.
    ASSERT_EQ(layout.glyphs.size(), c.glyphs);
    EXPECT_FLOAT_EQ(layout.x, c.x);
    EXPECT_FLOAT_EQ(layout.width, c.width);
    EXPECT_FLOAT_EQ(layout.height, c.height);
    EXPECT_FLOAT_EQ(layout.glyphs.back().x0, c.lastX0);
    EXPECT_FLOAT_EQ(layout.glyphs.back().y0, c.lastY0);
}

// "he" is 12 wide (e after h kerned +2, so e's rectangle starts at 7); lines are 10 high, y offsets 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutTest,
    ::testing::Values(LayoutCase{"wraps_after_the_space", "hello world", 0, true, 35, 0, 1, 11, 0, 29, 20, 20, 11},
                      LayoutCase{"long_word_wraps_where_it_fits", "hello", 0, true, 16, 0, 1, 5, 0, 14, 20, 9, 11},
                      LayoutCase{"no_wrap_one_line", "hello world", 0, false, 35, 0, 1, 11, 0, 54, 10, 49, 1},
                      LayoutCase{"right_aligned", "he", 0x10, false, 0, 20, 1, 2, 8, 12, 10, 15, 1},
                      LayoutCase{"centred", "he", 0x08, false, 0, 20, 1, 2, 4, 12, 10, 11, 1},
                      LayoutCase{"both_bits_is_left", "he", 0x18, false, 0, 20, 1, 2, 0, 12, 10, 7, 1},
                      LayoutCase{"scaled", "he", 0, false, 0, 0, 2, 2, 0, 24, 20, 14, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFontContent, TheShippedDebugFontReads) {
    auto device = createNullContext();
    setCurrentDevice(device);
    auto font = readBitmapFont(test::sourcePath("content/fonts/debug.fnt"));
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->glyphTexture(), nullptr);
    // The sample mixes letters, digits and punctuation, and one character without a glyph is
    // enough to make canDisplay false.
    EXPECT_TRUE(font->canDisplay("Frames 60 fps: draws 12 (3%)"));
    setCurrentDevice(nullptr);
}

} // namespace
} // namespace ql
