/*
 * Lays the same text field out with the font's engine and with the typeset engine and compares
 * pens, line starts and caret to within a pixel. The engine is a static mode of TextField, so it
 * applies to every field, and where a TypesetEngine object begins and ends decides which engine a
 * call uses. Further tests check when a typeset layout is kept or rebuilt, how it is measured, and
 * how font paddings are scaled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FixtureFontFile.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "text/TypesetTextLayout.h"
#include "ui/TextField.h"

// The typeset text engine of text fields over the in-memory fixture font at 20 px ('A' advances 12, a
// space 5; ascent 16, descent 4), held against the font's own engine.

namespace ql::test {
namespace {

// Switches every field to the typeset engine for one scope.
class TypesetEngine {
public:
    // The old mode is saved in the initialiser, before the body changes it.
    TypesetEngine() : saved_(TextField::typesetMode()) { TextField::setTypesetMode(1); }
    // Runs also when a failed ASSERT leaves the test early, so the mode does not leak into later
    // tests.
    ~TypesetEngine() { TextField::setTypesetMode(saved_); }

private:
    uint8_t saved_;
};

// Holds copies of the positions, so the result of one engine survives when the same field is laid
// out again by the other.
struct Layout {
    std::vector<float> pens;
    std::vector<int> lineFirsts;
    QuadRect caret{};
};

Layout layOut(TextField& field, int caret) {
    Layout out;
    for (const auto& glyph : field.layoutRecord().glyphs()) out.pens.push_back(glyph.penX);
    for (const TextLineStart& line : field.lineLayout()) out.lineFirsts.push_back(line.first);
    // Sets the caret itself, so that both engines are asked about the same character index.
    field.setCaret(caret, true);
    field.caretRect(out.caret);
    return out;
}

TEST(TypesetTextField, PlacesGlyphsLinesAndTheCaretAsTheFontEngineDoes) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Row {
        const char* text;
        uint8_t align;
        float width;
        bool multiline;
        int lines;
        int caret;
    };
    const Row rows[] = {
        {"AAA", 0x00, 100, false, 1, 2},          // left
        {"AAA", 0x01, 100, false, 1, 3},          // right: the pens start at 100 - 36
        {"AAA", 0x02, 100, false, 1, 0},          // centre
        {"AAAA AAAA", 0x00, 60, true, 2, 7},      // wraps after the space
        {"AA\nAAA", 0x02, 100, true, 2, 4},       // a line break, centred lines
        {"AAAA AAAA", 0x10, 60, true, 2, 1},      // vertically centred in the box
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " align " << int(row.align));
        TextField field;
        field.setFont(fixture.font());
        // Fitting would be free to shrink the glyphs, and the widths in the table hold only at the
        // full 20 px.
        field.setAutoFit(false);
        field.setBox({0, 0, row.width, 80});
        field.setMultiline(row.multiline);
        field.setAlignFlags(row.align);
        field.setText(String(row.text));
        // Must come before the TypesetEngine below, or both results would come from the same
        // engine.
        const Layout font = layOut(field, row.caret);
        Layout typeset;
        {
            TypesetEngine engine;
            typeset = layOut(field, row.caret);
            // A non-null layout shows that the typeset engine was really in use; otherwise the
            // comparison could match the font engine with itself.
            ASSERT_NE(field.updateTypesetLayout(), nullptr);
        }
        EXPECT_EQ(typeset.lineFirsts.size(), static_cast<size_t>(row.lines));
        EXPECT_EQ(typeset.lineFirsts, font.lineFirsts);
        // The sizes must agree before the loop reads both vectors by one index.
        ASSERT_EQ(typeset.pens.size(), font.pens.size());
        for (size_t i = 0; i < font.pens.size(); ++i) EXPECT_NEAR(typeset.pens[i], font.pens[i], 1.0f) << i;
        EXPECT_NEAR(typeset.caret.left, font.caret.left, 1.0f);
        EXPECT_NEAR(typeset.caret.top, font.caret.top, 1.0f);
        // Back on the font engine the field lays out with it again.
        EXPECT_EQ(field.updateTypesetLayout(), nullptr);
        EXPECT_EQ(layOut(field, row.caret).lineFirsts, font.lineFirsts);
    }
}

TEST(TypesetTextField, KeepsItsLayoutUntilTheTextTheScaleOrTheGlyphCacheChanges) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TypesetEngine engine;
    TextField field;
    field.setFont(fixture.font());
    field.setBox({0, 0, 200, 40});
    field.setText(String("AAA"));
    // Before the first layout the scale is 0 and the generation -1; updateTypesetLayout fills in
    // both.
    EXPECT_FLOAT_EQ(field.getLayoutScale(), 0.0f);
    EXPECT_EQ(field.getTypesetGeneration(), -1);
    const TypesetTextLayout* first = field.updateTypesetLayout();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(field.getLayoutScale(), 1.0f);
    EXPECT_EQ(field.getTypesetGeneration(), static_cast<int32_t>(GlyphCache::layoutGeneration()));

    field.setText(String("AAA"));
    // Setting an equal text keeps the layout: the same object comes back.
    EXPECT_EQ(field.updateTypesetLayout(), first);

    field.setText(String("AAAAAAAAAAAAAAAAAAAA")); // 240 into 200: the fit shrinks the glyphs
    const TypesetTextLayout* longer = field.updateTypesetLayout();
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(longer->result().glyphs.size(), 20u);
    // Fitting 240 into 200 needs a scale of about 0.83; the test only asks that it is below 1.
    EXPECT_LT(field.getLayoutScale(), 1.0f);

    const uint32_t before = GlyphCache::layoutGeneration();
    // A flush must change the generation, which the field compares with its own to notice that its
    // layout is out of date. The next update has to take over the new number and have quads again.
    GlyphCache::get()->flush();
    ASSERT_NE(GlyphCache::layoutGeneration(), before);
    ASSERT_NE(field.updateTypesetLayout(), nullptr);
    EXPECT_EQ(field.getTypesetGeneration(), static_cast<int32_t>(GlyphCache::layoutGeneration()));
    EXPECT_TRUE(field.updateTypesetLayout()->hasQuads());
}

TEST(TypesetTextField, MeasuresItsGlyphQuadsBounds) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    field.setFont(fixture.font());
    field.setAutoFit(false);
    field.setBox({0, 0, 300, 200});
    field.setText(String("AAAA"));
    // Created after the field is set up but before the layout and the measuring, the calls here
    // that depend on the engine.
    TypesetEngine engine;
    const TypesetTextLayout* layout = field.updateTypesetLayout();
    ASSERT_NE(layout, nullptr);
    const TextRect bounds = layout->result().bounds();
    EXPECT_FLOAT_EQ(field.measureTextWidth(), std::fabs(bounds.right - bounds.left));
    EXPECT_FLOAT_EQ(field.measureTextHeight(), std::fabs(bounds.bottom - bounds.top) + 2.0f);
    // Four advances make 48, but the width is that of the glyph quads, which need not match the
    // advances exactly, hence the tolerance of 4.
    EXPECT_NEAR(field.measureTextWidth(), 48.0f, 4.0f);
    field.setText(String());
    EXPECT_FLOAT_EQ(field.measureTextWidth(), 0.0f);
    // Null although the typeset engine is on: an empty text has no layout, so callers cannot take
    // null to mean the other engine.
    EXPECT_EQ(field.updateTypesetLayout(), nullptr);
}

TEST(TypesetTextField, ScalesFontPaddingsToTheDrawnSize) {
    struct Row {
        uint32_t padding;
        float size;
        int32_t reference;
        int scaled;
    };
    const Row rows[] = {
        {0, 20, 10, 0},   // no padding
        {3, 20, 0, 0},    // no reference size
        {3, 20, 10, 6},   // twice the reference
        {5, 15, 10, 8},   // 7.5 rounded up
        {1, 1, 100, 1},   // a positive padding never vanishes
        {3, 0, 10, 0},    // nothing drawn
    };
    // The result is padding * size / reference, rounded: 3 * 20 / 10 = 6. The last rows fix the
    // edges: 1 * 1 / 100 would round to 0 but is raised to 1, while a size of 0 gives 0 even for a
    // positive padding.
    for (const Row& row : rows) {
        EXPECT_EQ(scaleFontMetric(row.padding, row.size, row.reference), row.scaled)
            << row.padding << " at " << row.size << " of " << row.reference;
    }
    EXPECT_EQ(getDefaultTextStyle().colour, 0xFFFFFFFFu);
    EXPECT_TRUE(getDefaultTextStyle().styleAsset.isNull());
}

} // namespace
} // namespace ql::test
