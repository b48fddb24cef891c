#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FixtureFontFile.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// Fitting over the in-memory fixture font at 20 px: 'A' advances 12, space 5; lines 20 high.

namespace ql::test {
namespace {

// An explicitly sized field (autoFit off).
void setUp(TextField& field, Font* font, const char* text, float width, float height, bool multiline = false) {
    field.setFont(font);
    field.setAutoFit(false);
    field.setBox({0, 0, width, height});
    field.setMultiline(multiline);
    field.setText(String(text));
}

TEST(TextFit, OneLineShrinksToItsInnerWidth) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Row {
        const char* text;
        float width;
        bool inset;
        int size;     // after the width fit
        bool latched; // the notice latch after it
    };
    const Row rows[] = {
        {"AAAAA", 60, false, 20, false},      // exactly as wide as the box: kept
        {"AAAAAAAAAA", 60, false, 10, true},  // 120 into 60
        {"AAAAA", 58, false, 19, true},       // 19.33 truncated
        {"AAAAA", 58, true, 18, true},        // 54 usable with the inset margin
        {"AAAAAAAAAA", 4, false, 1, true},    // never below 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " in " << row.width << (row.inset ? " inset" : ""));
        TextField field;
        setUp(field, fixture.font(), row.text, row.width, 30);
        field.setInsetMargin(row.inset);
        field.setNoticeLatch(!row.latched);
        EXPECT_EQ(field.fitText(false, true, true, false), row.size != 20);
        EXPECT_EQ(field.getFontSize(), row.size);
        EXPECT_EQ(field.getNoticeLatch(), row.latched);
        if (row.size > 1) {
            EXPECT_LE(field.measureTextWidth(), field.getInnerBoxWidth() + 1e-3f);
        }
        EXPECT_EQ(field.getAlignFlags() >> 4, row.size != 20 ? 1 : 0); // the shrink bit only when it shrank
        // shrinkToWidth gives the same size from the designed one.
        field.restoreFontSize();
        field.shrinkToWidth();
        EXPECT_EQ(field.getFontSize(), row.size);
    }
}

TEST(TextFit, WrappedTextTakesTheLargestSizeWhoseHeightFits) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    // Heights between whole sizes: the proportional estimate is a size that may not fit yet.
    for (float height : {30.0f, 45.0f, 70.0f, 200.0f, 15.5f, 41.5f, 67.5f}) {
        SCOPED_TRACE(height);
        TextField field;
        setUp(field, fixture.font(), "AAAAA AAAAA AAAAA AAAAA AAAAA", 60, height, true);
        const bool fitted = field.fitsBox();
        field.fitToBoxHeight(true);
        const int size = field.getFontSize();
        EXPECT_LE(field.measureTextHeight(), height);
        if (fitted) {
            EXPECT_EQ(size, 20);
        } else {
            ASSERT_LT(size, 20);
            field.setFontSize(size + 1);
            EXPECT_GT(field.measureTextHeight(), height); // one point more no longer fits
        }
    }
}

// The explicit height fit allows two points over the usable height; restoring the designed size fits
// into the box height itself; with autoFit on neither touches the size.
TEST(TextFit, HeightFitsAllowTwoPointsOfSlackExceptWhenRestoring) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Row {
        float height;
        bool autoFit;
        int afterBoxFit;   // fitToBoxHeight(true)
        int afterRestore;  // restoreFontSize
    };
    const Row rows[] = {
        {20, false, 20, 20}, // fits exactly
        {19, false, 20, 19}, // within the slack, not within the box
        {18, false, 20, 18},
        {17, false, 19, 17},
        {10, false, 12, 10},
        {10, true, 20, 20},  // autoFit: left alone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "box " << row.height << (row.autoFit ? " autoFit" : ""));
        TextField field;
        setUp(field, fixture.font(), "AAAAA", 200, row.height);
        field.setAutoFit(row.autoFit);
        field.fitToBoxHeight(true);
        EXPECT_EQ(field.getFontSize(), row.afterBoxFit);
        field.restoreFontSize();
        EXPECT_EQ(field.getFontSize(), row.afterRestore);
    }
}

TEST(TextFit, RefitShrinksOnlyAsFarAsTheWidestLineNeeds) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    const char* text = "AA\nAAAAAAAAAA\niiiiiiiiiiii"; // 24, 120 and 72 wide
    setUp(field, fixture.font(), text, 60, 200, true);
    field.refit(true, false);
    EXPECT_EQ(field.getFontSize(), 10);
    EXPECT_TRUE(field.isMultiline());
    EXPECT_EQ(field.getText(), String(text));
    EXPECT_EQ(longestLine(String(text)), String("iiiiiiiiiiii")); // by characters, not by width

    TextField single;
    setUp(single, fixture.font(), "AAAAAAAAAA", 60, 30);
    single.refit(true, false);
    EXPECT_EQ(single.getFontSize(), 20);

    // While the field fits itself, the explicit fits leave it alone.
    TextField automatic;
    automatic.setFont(fixture.font());
    automatic.setBox({0, 0, 60, 30});
    automatic.setText(String("AAAAAAAAAA"));
    EXPECT_FALSE(automatic.fitText(false, false, true, false));
    automatic.refreshLayout(true, true, true);
    EXPECT_EQ(automatic.getAlignFlags(), 0);
}

TEST(TextFit, TextChangesLayoutOnlyWhenSomethingChanged) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    setUp(field, fixture.font(), "AAAAA", 60, 30);
    field.markLayoutClean();
    field.setBoxHeight(30);
    field.setBoxWidth(60);
    field.setTextIfChanged(String("AAAAA"));
    EXPECT_FALSE(field.isLayoutDirty());
    field.setBoxHeight(31);
    EXPECT_TRUE(field.isLayoutDirty());

    field.setFontSize(12);
    field.setTextIfChanged(String("AAAAAAAAAA")); // changed: fitted from the designed size
    EXPECT_EQ(field.getFontSize(), 10);
    field.setTextIfChanged(String());
    EXPECT_TRUE(field.getText().isEmpty());

    struct Row {
        const char* text;
        const char* longest;
    };
    for (const Row& row : {Row{"", ""}, Row{"a\nbbb\ncc", "bbb"}, Row{"x\r\nyy", "yy"}, Row{"\xC3\xA9\xC3\xA9\nabc", "abc"},
                           Row{"same\nsize", "same"}}) {
        EXPECT_EQ(longestLine(String(row.text)), String(row.longest)) << row.text;
    }
    // Only the first hundred lines are looked at: a longer line after them is not found.
    for (const int lines : {99, 100, 101, 5000}) {
        std::string many = "bb";
        for (int i = 1; i < lines; ++i) many += "\na";
        many += "\nlonger line";
        EXPECT_EQ(longestLine(String(many.c_str())), String(lines < kLongestLineScanLimit ? "longer line" : "bb")) << lines;
    }
}

TEST(TextFit, WithoutAFontNothingMeasuresNorShrinks) {
    TextField field;
    field.setAutoFit(false);
    field.setBox({0, 0, 10, 10});
    field.setText(String("AAAAAAAAAA"));
    EXPECT_FALSE(field.getNoticeLatch());
    EXPECT_EQ(field.measureTextWidth(), 0.0f);
    EXPECT_TRUE(field.getNoticeLatch()); // reported once
    EXPECT_TRUE(field.fitsBox());
    EXPECT_FALSE(field.fitText(false, false, true, false));
    field.shrinkToHeight();
    EXPECT_EQ(field.getFontSize(), 0);

    field.setAlignFlags(0x2A);
    field.setAlignShrink();
    EXPECT_EQ(field.getAlignFlags(), 0x1A);
    field.setAlignCode(18); // reported, cut to its low four bits
    EXPECT_EQ(field.getAlignFlags(), 0x12);
}

// A clip's field carries the name, style and size of its font; it finds the registered font when it is
// first measured (not before the font manager has one), and its second colour is its outline.
TEST(TextFit, AClipFieldFindsItsAuthoredFontWhenFirstMeasured) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    FontManager::create()->registerFont(Font::createFromFile(String(fixture.path().c_str()), 20), String("fit"));
    Font* registered = FontManager::get()->getFont(0);
    ASSERT_NE(registered, nullptr);
    struct Case {
        const char* name;
        uint8_t flags;
        uint8_t size;
        bool found;
    } cases[] = {
        {"fit", 0, 20, true},
        {"fit", TextFieldDefinition::kFlagFontByAlias, 20, true}, // no alias of that name: by name then
        {"fit", TextFieldDefinition::kFlagItalic, 20, false},     // italic is required
        {"fit", 0, 12, false},                                    // no font of that size
        {"other", 0, 20, false},
    };
    for (const Case& c : cases) {
        const String name(c.name);
        TextFieldDefinition definition(3);
        definition.name = &name;
        definition.flags = static_cast<uint8_t>(c.flags | TextFieldDefinition::kFlagFixedSize);
        definition.fontSize = c.size;
        definition.defaultText = String("AA");
        definition.box[2] = 100;
        definition.box[3] = 30;
        definition.secondColour = 0xFF204060u;
        auto field = TextField::createFromDefinition(definition);
        EXPECT_EQ(field->getFontName(), name);
        EXPECT_FLOAT_EQ(field->getOutlineColour()[3], 1.0f);
        EXPECT_NEAR(field->getOutlineColour()[2], 0x60 / 255.0f, 1e-6f);
        EXPECT_EQ(field->measureTextWidth() > 0.0f, c.found) << c.name << " " << int(c.flags) << " " << int(c.size);
        EXPECT_EQ(field->getFont(), c.found ? registered : nullptr) << c.name;
    }
    FontManager::destroy();
    const String name("fit"); // without a manager nothing is found, and nothing breaks
    TextFieldDefinition definition(3);
    definition.name = &name;
    definition.fontSize = 20;
    definition.defaultText = String("AA");
    auto field = TextField::createFromDefinition(definition);
    EXPECT_EQ(field->measureTextWidth(), 0.0f);
    EXPECT_EQ(field->getFont(), nullptr);
}

TEST(TextFit, ClipFieldsAreFittedAndRefitByName) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    ClipFileWriter w;
    w.addTextField(3, String("Label"));
    w.addTimeline(2, {{3, String("title")}, {3, String("body")}});
    w.addExport("panel", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("panel");
    ASSERT_NE(clip, nullptr);
    TextField* title = clip->findTextField("title");
    TextField* body = clip->findTextField("body");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    setUp(*title, fixture.font(), "", 60, 30);
    setUp(*body, fixture.font(), "", 60, 200, true);
    EXPECT_TRUE(clip->setTextFieldTextFitted("title", String("AAAAAAAAAA")));
    EXPECT_EQ(title->getFontSize(), 10);
    EXPECT_TRUE(clip->setTextFieldTextRefit("body", String("AAAAA\nAAAAAAAAAA")));
    EXPECT_EQ(body->getFontSize(), 10);
    EXPECT_EQ(body->getText(), String("AAAAA\nAAAAAAAAAA"));
    EXPECT_FALSE(clip->setTextFieldTextRefit("missing", String("x")));
    EXPECT_EQ(clip->findTextFieldByString(String("title")), title);
    EXPECT_FALSE(clip->setTextFieldTextOrWarn("missing", String("x")));
    EXPECT_TRUE(clip->setTextFieldTextOrWarn("title", String("AAAAAAAAAA")));

    refreshTextFieldsRecursive(clip.get(), true, false, true); // from the designed size again
    EXPECT_EQ(title->getFontSize(), 10);
    EXPECT_EQ(body->getFontSize(), 20); // its lines wrap into 200 high at 20
    clearTextFieldsRecursive(*clip);
    EXPECT_TRUE(title->getText().isEmpty());
    EXPECT_TRUE(body->getText().isEmpty());
}

} // namespace
} // namespace ql::test

#include "ui/DisplayHelpers.h"

namespace ql::test {
namespace {

TEST(DisplayHelpers, IconAndTextAreCentredTogetherAndContentMeasuresItsTexts) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    Sprite row;
    TextField price;
    setUp(price, fixture.font(), "AAAAA", 100, 20); // 60 wide, right-aligned: starts at 40
    price.setAlignFlags(1);
    Shape icon;
    ShapeItem item;
    item.rect = {0, 0, 20, 20};
    icon.setItems({item});
    icon.setPosition(110, 0); // the span runs from 40 to 130
    row.addChild(&price);
    row.addChild(&icon);
    ASSERT_TRUE(centreIconAndText(price, icon));
    const float start = price.getX() + 40;
    const float end = icon.getX() + 20;
    EXPECT_FLOAT_EQ(start, -45);
    EXPECT_FLOAT_EQ(end, 45);
    Shape stray;
    EXPECT_FALSE(centreIconAndText(price, stray));

    // The content is 20 high, but a wrapped text inside it reaches lower.
    Sprite content;
    Shape top;
    top.setItems({item});
    content.addChild(&top);
    Sprite nested;
    nested.setPosition(0, 30);
    TextField body;
    setUp(body, fixture.font(), "AAAAA AAAAA AAAAA", 60, 10, true); // three lines of 20
    nested.addChild(&body);
    content.addChild(&nested);
    EXPECT_NEAR(measureContentHeight(content), 30 + body.measureTextHeight(), 1e-3);
    EXPECT_GE(body.measureTextHeight(), 60.0f);
    content.removeAllChildren();
    nested.removeAllChildren();
    row.removeAllChildren();
}

// The named form finds the icon beside the field in the field's clip; without a clip parent or without
// a child of that name nothing moves.
TEST(DisplayHelpers, TheNamedChildIsTheOneOfTheStoredName) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 20, 20, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, "frame"}, {1, kNamedChildName}});
    w.addExport("card", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("card.qc"));
    ASSERT_NE(file, nullptr);
    auto card = file->instantiateExport("card");
    ASSERT_NE(card, nullptr);
    DisplayObject* named = findChildNamed(*card);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named, card->getChildByName(kNamedChildName));
    EXPECT_NE(named, card->getChildByName("frame"));
}

TEST(DisplayHelpers, TextIsCentredWithTheIconOfItsName) {
    ClipFileWriter w;
    w.addTextField(1, String(""), {0, 0, 100, 20});
    w.addShape(2, {{0, 0, 20, 20, 255, 255, 255, 255}});
    w.addTimeline(3, {{1, "label"}, {2, "coin"}});
    w.addExport("price", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("price.qc"));
    ASSERT_NE(file, nullptr);
    auto price = file->instantiateExport("price");
    ASSERT_NE(price, nullptr);
    TextField* label = price->findTextField("label");
    DisplayObject* coin = price->getChildByName("coin");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(coin, nullptr);
    coin->setPosition(130, 0);
    EXPECT_FALSE(centreTextWithNamedIcon(*label, "gem"));
    EXPECT_EQ(coin->getX(), 130) << "a missing icon moves nothing";
    ASSERT_TRUE(centreTextWithNamedIcon(*label, "coin"));
    EXPECT_EQ(findChildNamed(*price), nullptr); // no child of the stored name
    // The span from the start of the laid-out text to the icon's right edge is centred on 0.
    const float start = label->getBounds().right - label->measureTextWidth();
    const float end = coin->getX() + 20;
    EXPECT_FLOAT_EQ(start, -end);
    Sprite plain;
    TextField loose;
    plain.addChild(&loose);
    EXPECT_FALSE(centreTextWithNamedIcon(loose, "coin")) << "the parent is no clip";
    plain.removeAllChildren();
}

TEST(DisplayHelpers, BadgesScalesAndPoints) {
    ClipFileWriter w;
    w.addTextField(1, String(""));
    w.addTimeline(2, {{1, "count"}});
    w.addExport("badge", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("badge.qc"));
    auto badge = file->instantiateExport("badge");
    int stored = -1;
    struct Row {
        int count;
        bool force;
        bool changed;
        bool visible;
        const char* text;
    };
    for (const Row& row : {Row{3, false, true, true, "3"}, Row{3, false, false, true, "3"}, Row{3, true, true, true, "3"},
                           Row{0, false, true, false, "3"}, Row{12, false, true, true, "12"}}) {
        EXPECT_EQ(showBadgeCount(*badge, stored, row.count, row.force), row.changed) << row.count;
        EXPECT_EQ(badge->isVisible(), row.visible);
        EXPECT_EQ(badge->findTextField("count")->getText(), String(row.text)); // 0 leaves the text alone
    }

    Shape box;
    ShapeItem item;
    item.rect = {0, 0, 10, 20};
    box.setItems({item});
    box.scaleToSize(30, 10);
    EXPECT_FLOAT_EQ(box.getBounds().right, 30);
    EXPECT_FLOAT_EQ(box.getBounds().bottom, 10);
    Shape empty;
    empty.scaleToSize(30, 10); // nothing to measure: unchanged
    EXPECT_FLOAT_EQ(empty.getMatrix().a, 1);

    Sprite parent;
    Sprite a;
    Sprite b;
    a.setPosition(10, 20);
    b.setPosition(-5, 5);
    b.scaleToSize(1, 1);
    parent.addChild(&a);
    parent.addChild(&b);
    float x = 0, y = 0;
    ASSERT_TRUE(DisplayObject::localToLocal(a, b, 1, 2, x, y));
    EXPECT_FLOAT_EQ(x, 16);
    EXPECT_FLOAT_EQ(y, 17);
    parent.removeAllChildren();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(TextFit, BoxesAndPlacesFollowTheText) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    setUp(field, fixture.font(), "AAAAA", 100, 20); // 60 wide
    field.setBox({5, 7, 105, 27});
    field.setPosition(10, 10);
    field.normalizeBox();
    EXPECT_FLOAT_EQ(field.getX(), 15);
    EXPECT_FLOAT_EQ(field.getY(), 17);
    EXPECT_FLOAT_EQ(field.getBox().left, 0);
    EXPECT_FLOAT_EQ(field.getBoxWidth(), 100);
    field.setTextCentredVertically(String("AA"));
    EXPECT_EQ(field.getAlignFlags() >> 4, 1);

    // A field pushed right until it clears the icon beside it (at most 100 steps).
    struct Row {
        float iconRight;
        float iconWidth;
        bool clears;
        float x;
    };
    for (const Row& row : {Row{-5, 20, true, 0}, Row{30, 20, true, 30}, Row{200, 200, false, 100}}) {
        SCOPED_TRACE(row.iconRight);
        Sprite parent;
        TextField label;
        setUp(label, fixture.font(), "AAAAA", 200, 20);
        Shape icon;
        ShapeItem item;
        item.rect = {row.iconRight - row.iconWidth, 0, row.iconRight, 20};
        icon.setItems({item});
        parent.addChild(&label);
        parent.addChild(&icon);
        EXPECT_EQ(label.moveClearOf(icon), row.clears);
        EXPECT_FLOAT_EQ(label.getX(), row.x);
        EXPECT_FLOAT_EQ(label.getBoxWidth(), 60); // narrowed to the text
        parent.removeAllChildren();
    }
}

// The label takes the named child's bounds in the view as its box, centres its text and shrinks a text
// too wide for it; it goes in at the index asked (or on top) and leaves the view when it is dropped.
TEST(DisplayHelpers, CentredLabelCoversTheNamedChildAndFitsItsText) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    FontManager::create()->registerFont(Font::createFromFile(String(fixture.path().c_str()), 20), String("fit"));
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 100, 40, 255, 255, 255, 255}});
    w.addShape(2, {{0, 0, 20, 20, 255, 255, 255, 255}});
    w.addTimeline(3, {{1, "plate"}, {2, "coin"}});
    w.addExport("card", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("card.qc"));
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* text;
        int index;
        int expectedIndex; // -1: no label
        bool shrunk;
    } cases[] = {
        {"AA", -1, 2, false},          // 24 wide: drawn at its size, on top
        {"AAAAAAAAAAAA", 0, 0, true},  // 144 wide: shrunk into the 100 of the plate, first child
        {"AA", 1, 1, false},
        {"AA", 9, 2, false},           // an index past the end goes on top
    };
    for (const Case& c : cases) {
        auto card = file->instantiateExport("card");
        ASSERT_NE(card, nullptr);
        card->getChildByName("plate")->setPosition(10, 20);
        std::unique_ptr<TextField> label = addCentredLabel(*card, "plate", String(c.text), c.index);
        ASSERT_NE(label, nullptr) << c.text;
        EXPECT_EQ(card->getChildAt(c.expectedIndex), label.get()) << c.text << " at " << c.index;
        const QuadRect& box = label->getBox();
        EXPECT_FLOAT_EQ(box.left, 10);
        EXPECT_FLOAT_EQ(box.top, 20);
        EXPECT_FLOAT_EQ(box.right, 110);
        EXPECT_FLOAT_EQ(box.bottom, 60);
        EXPECT_EQ(label->getGlyphScale() < 1.0f, c.shrunk) << c.text;
        EXPECT_LE(label->measureTextWidth(), 100.0f) << c.text;
        const int children = card->getNumChildren();
        label.reset();
        EXPECT_EQ(card->getNumChildren(), children - 1) << "a dropped label leaves the view";
    }
    auto card = file->instantiateExport("card");
    const int children = card->getNumChildren();
    EXPECT_EQ(addCentredLabel(*card, "gem", String("AA"), -1), nullptr);
    EXPECT_EQ(addCentredLabel(*card, nullptr, String("AA"), -1), nullptr);
    EXPECT_EQ(card->getNumChildren(), children) << "no child of the name: nothing added";
    FontManager::destroy();
}

// Fitting by the longest line: a wrapped text is measured on one line by its longest line and shrunk
// only when that line is too wide; it is shown wrapped again afterwards. Without the switch a wrapped
// field measures its wrapped lines. Both forms centre vertically when asked.
TEST(TextFit, FittingAWrappedTextByItsLongestLine) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Row {
        const char* text;
        bool wrapAware;
        bool centre;
        int size;
        int lines;
    };
    const Row rows[] = {
        {"AAAA\nAA", true, false, 20, 2},         // longest 48 within 60: kept
        {"AAAAAAAAAA\nAA", true, true, 10, 2},    // longest 120 into 60: 10, wrapped again
        {"AAAA AAAA", false, false, 20, 2},        // wrapped lines each 48: kept
        {"AAAA AAAA", true, true, 11, 1},          // 101 on one line into 60: 11 truncated, then one line
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TextField field;
        setUp(field, fixture.font(), "", 60, 200, true);
        field.setFontSize(30);
        field.setTextFitted(String(row.text), row.centre, row.wrapAware);
        EXPECT_STREQ(field.getText().c_str(), row.text);
        EXPECT_TRUE(field.isMultiline());
        EXPECT_EQ(field.getFontSize(), row.size);
        EXPECT_EQ(static_cast<int>(field.lineLayout().size()), row.lines);
        EXPECT_EQ(field.getAlignFlags() >> 4, row.centre ? 1 : 0);
    }
}

} // namespace
} // namespace ql::test
