#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../text/FixtureFont.h"
#include "LogCapture.h"
#include "core/Log.h"
#include "data/rows/Table01Data.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/TextBubble.h"

// The fixture font at 20 px: 'A' advances 12, lines 20 high. The font manager owns it, so text popups
// (which take the manager's first font) measure with it too.

namespace ql::test {
namespace {

class FontFixture {
public:
    FontFixture() {
        path_ = (std::filesystem::temp_directory_path() /
                 ("ql_popup_fixture_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ttf"))
                    .string();
        const std::vector<uint8_t> bytes = fixture::makeFixtureFont();
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        cache_ = GlyphCache::create(256, 256) != nullptr;
        font_ = Font::createFromFile(String(path_.c_str()), 20);
        FontManager::create()->registerFont(font_, String("fixture"));
    }
    ~FontFixture() {
        FontManager::destroy();
        if (cache_) GlyphCache::destroy();
        std::remove(path_.c_str());
    }
    Font* font() const { return cache_ ? font_ : nullptr; }

private:
    std::string path_;
    Font* font_ = nullptr;
    bool cache_ = false;
};

// The current language for the length of a test.
class LanguageScope {
public:
    explicit LanguageScope(bool rightToLeft, bool longestLine = false) : row_(nullptr) {
        row_.swapSides = rightToLeft;
        row_.shrinkToFit = longestLine;
        setCurrentLanguage(&row_);
    }
    ~LanguageScope() { setCurrentLanguage(nullptr); }

private:
    Table01Data row_;
};

TEST(TextFieldLanguage, RightToLeftLanguagesRightAlignOnlyTheDefault) {
    struct Row {
        int language; // -1 none, 0 left to right, 1 right to left
        uint8_t before;
        uint8_t after;
    };
    const Row rows[] = {
        {-1, 0x00, 0x00}, {0, 0x00, 0x00}, {1, 0x00, 0x01}, {1, 0x20, 0x21}, {1, 0x02, 0x02}, {1, 0x13, 0x13},
    };
    for (const Row& row : rows) {
        std::unique_ptr<LanguageScope> language;
        if (row.language >= 0) {
            language = std::make_unique<LanguageScope>(row.language == 1);
        }
        TextField field;
        field.setAlignFlags(row.before);
        field.applyLanguageAlignment();
        EXPECT_EQ(field.getAlignFlags(), row.after) << "language " << row.language << " flags " << int(row.before);
    }
}

TEST(TextFieldSizeTags, TagsAreRemovedAndALeadingTagSetsTheSize) {
    struct Row {
        const char* text;
        const char* shown;
        int tagSize;
    };
    const Row rows[] = {
        {"<size=10>AAA", "AAA", 10},
        {"<size=199>A", "A", 199},
        {"<size=0>AA", "AA", 0},        // out of 1..199: removed, no size
        {"<size=250>A", "A", 0},
        {"A<size=12>B<size=9>", "AB", 0}, // only a leading tag sizes the text
        {"<size=12", "<size=12", 0},    // unclosed: not a tag
        {"<size=>A", "<size=>A", 0},    // no number: not a tag
        {"plain", "plain", 0},
    };
    TextField::setSizeTagMode(1);
    for (const Row& row : rows) {
        TextField field;
        field.setText(String(row.text));
        EXPECT_EQ(field.getText(), row.shown) << row.text;
        EXPECT_EQ(field.getTagSize(), row.tagSize) << row.text;
    }
    // A later text without a tag forgets the size; a field with tags switched off shows them as they are.
    TextField field;
    field.setText(String("<size=10>AA"));
    field.setText(String("AA"));
    EXPECT_EQ(field.getTagSize(), 0);
    TextField entry;
    entry.setSizeTagsEnabled(false);
    entry.setText(String("<size=10>AA"));
    EXPECT_EQ(entry.getText(), "<size=10>AA");
    TextField::setSizeTagMode(0);
    TextField off;
    off.setText(String("<size=10>AA"));
    EXPECT_EQ(off.getText(), "<size=10>AA");
    EXPECT_EQ(off.getTagSize(), 0);
}

TEST(TextFieldSizeTags, ATaggedSizeIsDrawnAndStillFitsTheBox) {
    FontFixture fonts;
    ASSERT_NE(fonts.font(), nullptr);
    TextField::setSizeTagMode(1);
    TextField field;
    field.setFont(fonts.font());
    field.setBox({0, 0, 400, 40});
    field.setText(String("<size=10>AAAAA"));
    field.prepareGlyphs(); // the fit runs with the layout
    EXPECT_EQ(field.getFontSize(), 10);
    EXPECT_NEAR(field.measureTextWidth(), 30.0f, 0.5f);
    // The tag's size is where the fit starts: a box too narrow for it still shrinks the text.
    field.setBox({0, 0, 15, 40});
    field.prepareGlyphs();
    EXPECT_LT(field.getFontSize(), 10);
    field.setText(String("AAAAA"));
    field.setBox({0, 0, 400, 40});
    field.prepareGlyphs();
    EXPECT_EQ(field.getFontSize(), 20);
    TextField::setSizeTagMode(0);
}

TEST(TextFieldCentre, AChangedTextKeepsItsCentreByAlignment) {
    FontFixture fonts;
    ASSERT_NE(fonts.font(), nullptr);
    struct Row {
        uint8_t align;
        const char* before; // "" : the reference text is measured first
        float companionX;
        float fieldX;
    };
    // "AAAA" (48) to "AA" (24): d = 12. The reference "00000" is 5 advances of the fixture's digit.
    const Row rows[] = {
        {0x00, "AAAA", 112, 62},
        {0x02, "AAAA", 112, 50},
        {0x01, "AAAA", 100, 50},
        {0x10, "AAAA", 112, 62}, // the vertical nibble does not count
    };
    for (const Row& row : rows) {
        TextField field;
        field.setFont(fonts.font());
        field.setAutoFit(false);
        field.setBox({0, 0, 300, 30});
        field.setAlignFlags(row.align);
        field.setText(String(row.before));
        field.setX(50);
        Sprite companion;
        companion.setX(100);
        centerTextAfterChange(&companion, &field, String("AA"), String("00000"));
        EXPECT_EQ(field.getText(), "AA");
        EXPECT_FLOAT_EQ(companion.getX(), row.companionX) << int(row.align);
        EXPECT_FLOAT_EQ(field.getX(), row.fieldX) << int(row.align);
    }
    // An empty field starts from the reference: its width moves the companion.
    TextField field;
    field.setFont(fonts.font());
    field.setAutoFit(false);
    field.setBox({0, 0, 300, 30});
    field.setAlignFlags(2);
    const float reference = [&] {
        field.setText(String("00000"));
        const float w = field.measureTextWidth();
        field.setText(String());
        return w;
    }();
    Sprite companion;
    TextField::setTextKeepCentre(&companion, &field, String("A"));
    EXPECT_FLOAT_EQ(companion.getX(), (reference - 12.0f) * 0.5f);
    // A null field writes a debug line, reports no error and changes nothing.
    const float x = companion.getX();
    const test::LoggedLines lines;
    EXPECT_EQ(test::errorsDuring([&] { centerTextAfterChange(&companion, nullptr, String("A"), String("0")); }), 0);
    EXPECT_EQ(lines.holding("no text field"), 1u);
    EXPECT_FLOAT_EQ(companion.getX(), x);
}

TEST(TextFieldDrawMode, ANonZeroModeSnapsGlyphsToWholeUnits) {
    FontFixture fonts;
    ASSERT_NE(fonts.font(), nullptr);
    float lefts[2] = {0, 0};
    for (int mode = 0; mode < 2; ++mode) {
        TextField field;
        field.setFont(fonts.font());
        field.setBox({0.4f, 0.3f, 200.4f, 40.3f});
        field.setText(String("AA"));
        field.setDrawMode(static_cast<int16_t>(mode));
        DrawContext context;
        context.measuring = true;
        ASSERT_TRUE(field.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f));
        lefts[mode] = context.measured.left;
    }
    // Snapped, the first glyph moves by less than a unit, to where its pen stands on a whole unit.
    EXPECT_NE(lefts[0], lefts[1]);
    EXPECT_LT(std::fabs(lefts[0] - lefts[1]), 1.0f);
}

TEST(TextFieldSpacing, LineSpacingAndLayoutOptionRelayoutTheText) {
    FontFixture fonts;
    ASSERT_NE(fonts.font(), nullptr);
    TextField field;
    field.setFont(fonts.font());
    field.setAutoFit(false);
    field.setMultiline(true);
    field.setBox({0, 0, 200, 400});
    field.setText(String("AA\nAA\nAA"));
    const float plain = field.measureTextHeight();
    field.setLineSpacing(10);
    EXPECT_NEAR(field.measureTextHeight(), plain + 30.0f, 1.0f); // each of the three lines takes the spacing
    field.prepareGlyphs();
    EXPECT_FALSE(field.isLayoutDirty());
    field.setLayoutOption(1);
    EXPECT_TRUE(field.isLayoutDirty());
    field.prepareGlyphs();
    field.setLayoutOption(1); // the same value: nothing to redo
    EXPECT_FALSE(field.isLayoutDirty());
}

class TextPopupTest : public ::testing::Test {
protected:
    void SetUp() override { PopupManager::createInstance(); }
    void TearDown() override { PopupManager::destroyInstance(); }
    PopupManager& popups() { return *PopupManager::findInstance(); }
};

TEST_F(TextPopupTest, PlacedByTheAnchorAlignment) {
    FontFixture fonts;
    Sprite root;
    Shape anchorShape;
    ShapeItem item;
    item.rect = {0, 0, 40, 20};
    anchorShape.setItems({item});
    anchorShape.setPosition(100, 50);
    root.addChild(&anchorShape);
    struct Row {
        int align;
        float x;
        float y;
    };
    const Row rows[] = {
        {0x00, 100, 50}, {0x08, 140, 50}, {0x01, 120, 50}, {0x09, 100, 50}, // 8 and 1 together: neither
        {0x20, 100, 70}, {0x02, 100, 60}, {0x22, 100, 50}, {0x28, 140, 70},
    };
    for (const Row& row : rows) {
        TransientPopup* popup = showTextPopup(String(), String("AA"), &anchorShape, row.align, -1, 3, false, false, 0, 0);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popups().transientPopup(), popup);
        EXPECT_FLOAT_EQ(popup->getX(), row.x) << row.align;
        EXPECT_FLOAT_EQ(popup->getY(), row.y) << row.align;
        EXPECT_EQ(popup->getShowFlags(), 3);
        EXPECT_EQ(popup->getKind(), TextBubble::kKind);
    }
}

TEST_F(TextPopupTest, TheSameIdTogglesThePopupAway) {
    FontFixture fonts;
    TransientPopup* first = showTextPopup(String("Title"), String("Body"), nullptr, 0, 7, 0, false, false, 0, 0);
    ASSERT_NE(first, nullptr);
    auto* text = static_cast<TextBubble*>(first)->textField();
    EXPECT_EQ(text->getText(), "Title\nBody");
    EXPECT_TRUE(text->isMultiline());
    EXPECT_EQ(text->getLayoutOption(), 1);
    EXPECT_EQ(showTextPopup(String(), String("Body"), nullptr, 0, 7, 0, false, false, 0, 0), nullptr);
    // The shown one fades out (closing); no second popup is made.
    ASSERT_EQ(popups().transientPopup(), first);
    EXPECT_TRUE(first->isClosing());
    // Id -1 never matches: each call shows a popup (replacing the last).
    ASSERT_NE(showTextPopup(String(), String("A"), nullptr, 0, -1, 0, false, false, 0, 0), nullptr);
    EXPECT_NE(showTextPopup(String(), String("A"), nullptr, 0, -1, 0, false, false, 0, 0), nullptr);
    // Another id replaces the shown popup.
    ASSERT_NE(showTextPopup(String(), String("A"), nullptr, 0, 8, 0, false, false, 0, 0), nullptr);
    EXPECT_NE(showTextPopup(String(), String("A"), nullptr, 0, 9, 0, false, false, 0, 0), nullptr);
    EXPECT_EQ(popups().transientPopup()->getId(), 9);
}

TEST_F(TextPopupTest, ATapWhileItFadesOutShowsItAgain) {
    FontFixture fonts;
    ASSERT_NE(showTextPopup(String(), String("Body"), nullptr, 0, 7, 0, false, false, 0, 0), nullptr);
    EXPECT_EQ(showTextPopup(String(), String("Body"), nullptr, 0, 7, 0, false, false, 0, 0), nullptr);
    ASSERT_TRUE(popups().transientPopup()->isClosing());
    // The button tapped again before the fade ends: the text comes back instead of nothing at all.
    TransientPopup* again = showTextPopup(String(), String("Body"), nullptr, 0, 7, 0, false, false, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isClosing());
    EXPECT_EQ(popups().transientPopup(), again);
}

TEST_F(TextPopupTest, FittedToItsTextWhenAsked) {
    FontFixture fonts;
    ASSERT_NE(fonts.font(), nullptr);
    struct Row {
        float width;
        uint8_t force;
        bool fit;
        bool centre;
        float boxWidth;
        uint8_t align;
    };
    // "AAA" measures 36: fitted boxes are 40 wide.
    const Row rows[] = {
        {-1, 0, true, false, 40, 0},
        {200, 0, true, true, 200, 2}, // an explicit width is kept unless forced
        {200, 1, true, false, 40, 0},
        {150, 0, false, false, 150, 0},
        {0, 0, false, false, TextBubble::kDefaultWidth, 0},
    };
    for (const Row& row : rows) {
        auto* popup = static_cast<TextBubble*>(
            showTextPopup(String(), String("AAA"), nullptr, 0, -1, 0, row.centre, row.fit, row.width, row.force));
        ASSERT_NE(popup, nullptr);
        EXPECT_NEAR(popup->textField()->getBoxWidth(), row.boxWidth, 0.5f) << row.width << " " << int(row.force);
        EXPECT_EQ(popup->textField()->getAlignFlags() & 0x0F, row.align);
        // The backdrop frames the box with the padding.
        const QuadRect bounds = popup->getBounds();
        EXPECT_NEAR(bounds.right - bounds.left, row.boxWidth + 2 * TextBubble::kPadding, 0.5f);
    }
    // A right-to-left language aligns the default to the right.
    LanguageScope language(true);
    auto* popup = static_cast<TextBubble*>(showTextPopup(String(), String("AAA"), nullptr, 0, -1, 0, false, false, 0, 0));
    EXPECT_EQ(popup->textField()->getAlignFlags() & 0x0F, 1);
}

TEST_F(TextPopupTest, AnUntitledBubbleIsKeptForItsIdAndPlacedByTheAlignment) {
    FontFixture fonts;
    Sprite root;
    Shape anchorShape;
    ShapeItem item;
    item.rect = {0, 0, 40, 20};
    anchorShape.setItems({item});
    anchorShape.setPosition(100, 50);
    root.addChild(&anchorShape);
    // 17: centred horizontally (bit 0), at the anchor's top (bit 4 is not a vertical placement).
    TransientPopup* first = showTextPopupUntitled(String("Body"), &anchorShape, 17, 5, 0, false, true, -1.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->getX(), 120.0f);
    EXPECT_FLOAT_EQ(first->getY(), 50.0f);
    EXPECT_EQ(static_cast<TextBubble*>(first)->textField()->getText(), "Body");
    // The same id again: the shown bubble stays (not toggled away).
    EXPECT_EQ(showTextPopupUntitled(String("Body"), &anchorShape, 17, 5, 0, false, true, -1.0f), first);
    EXPECT_FALSE(first->isClosing());
    EXPECT_EQ(popups().transientPopup(), first);
    // Another id replaces it.
    TransientPopup* other = showTextPopupUntitled(String("Other"), &anchorShape, 0x20, 6, 0, false, true, -1.0f);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_FLOAT_EQ(other->getY(), 70.0f);
}

} // namespace
} // namespace ql::test
