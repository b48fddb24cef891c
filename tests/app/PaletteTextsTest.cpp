#include <gtest/gtest.h>

#include <vector>

#include "app/LoadingMode.h"
#include "core/Array.h"
#include "text/MarkupParser.h"

namespace ql {
namespace {

Array<String> texts(const std::vector<const char*>& items) {
    Array<String> out;
    for (const char* item : items) {
        out.add(String(item));
    }
    return out;
}

// Each settings text sets its own palette entry from the number's low 24 bits; what is not a number, and
// an empty text, keep the entry.
TEST(PaletteTexts, EachTextSetsItsEntryAndWhatIsNotANumberKeepsIt) {
    struct Case {
        const char* text;
        bool sets;
        PaletteColour expected; // when it sets
    };
    const Case cases[] = {
        {"0x123456", true, {0x12, 0x34, 0x56}},
        {"0XabCdEf", true, {0xAB, 0xCD, 0xEF}},
        {"16766976", true, {255, 216, 0}},
        {"0", true, {0, 0, 0}},
        {"0x1FF8040", true, {0xFF, 0x80, 0x40}}, // bits above 23 are ignored
        {"", false, {}},
        {"0x", false, {}},
        {"-5", false, {}},
        {"12ab", false, {}},
        {" 255", false, {}},
        {"99999999999999999999", false, {}}, // more digits than a colour has
    };
    for (const Case& c : cases) {
        resetPaletteColours();
        const PaletteColour first = paletteColour(0);
        const PaletteColour before = paletteColour(2);
        EXPECT_EQ(applyPaletteTexts(texts({"", "", c.text})), c.sets ? 1 : 0) << c.text;
        EXPECT_EQ(paletteColour(2), c.sets ? c.expected : before) << c.text;
        EXPECT_EQ(paletteColour(0), first) << c.text;
    }
    resetPaletteColours();
}

// Ten entries at most: further texts are ignored.
TEST(PaletteTexts, TenEntriesAtMost) {
    resetPaletteColours();
    Array<String> many;
    for (int i = 0; i < 12; ++i) {
        many.add(String::format("%d", 0x010101 * (i + 1)));
    }
    EXPECT_EQ(applyPaletteTexts(many), kPaletteColourCount);
    EXPECT_EQ(paletteColour(9), (PaletteColour{10, 10, 10}));
    EXPECT_EQ(paletteColour(10), PaletteColour{}); // outside the palette: white, unchanged
    resetPaletteColours();
    EXPECT_NE(paletteColour(9), (PaletteColour{10, 10, 10}));
}

} // namespace
} // namespace ql
