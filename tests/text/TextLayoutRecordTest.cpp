#include <gtest/gtest.h>

#include <vector>

#include "text/TextLayoutRecord.h"

namespace ql::test {
namespace {

// A glyph iterator over fixed glyphs: each with its pen, quad box and line.
class FixedLayout : public ITextLayout {
public:
    struct Glyph {
        float x, y;
        int16_t x0, y0, x1, y1;
        float lineWidth;
    };
    explicit FixedLayout(std::vector<Glyph> glyphs) : glyphs_(std::move(glyphs)) { rewind(); }
    bool nextGlyph(GlyphQuad& quad) override {
        if (next_ >= glyphs_.size()) return false;
        const Glyph& g = glyphs_[next_];
        quad = GlyphQuad{};
        quad.x0 = g.x0;
        quad.y0 = g.y0;
        quad.x1 = g.x1;
        quad.y1 = g.y1;
        glyphX = g.x;
        lineY = g.y;
        stringIndex = static_cast<int>(next_);
        width_ = g.lineWidth;
        ++next_;
        return true;
    }
    void rewind() override {
        next_ = 0;
        lineY = 5; // the origin the record keeps
    }
    float textHeight() override { return 40; }
    float lineWidth() override { return width_; }
    float lineHeight() override { return 20; }
    float lineAscent() override { return 16; }
    int glyphAdvance() override { return 10; }
    float currentFontSize() override { return 20; }
    int lineFirstCharacter() override { return 0; }
    int lineCharacterCount() override { return static_cast<int>(glyphs_.size()); }
    bool isRightToLeft() override { return false; }

private:
    std::vector<Glyph> glyphs_;
    size_t next_ = 0;
    float width_ = 0;
};

TEST(TextLayoutRecordTest, BoundsFollowThePensAndBoxesOfEveryGlyph) {
    // Two glyphs on the first line (origin 5), one on a second line 20 below; the second starts left of
    // its pen (a negative box edge).
    FixedLayout layout({{3, 5, 0, -14, 10, 0, 30}, {13, 5, -2, -16, 8, 2, 30}, {0, 25, 1, -10, 9, 0, 12}});
    const float extra = 2.0f;
    TextLayoutRecord record(layout, 3, extra);
    ASSERT_EQ(record.glyphs().size(), 3u);
    EXPECT_FLOAT_EQ(record.lineOrigin(), 5);
    EXPECT_FLOAT_EQ(record.minPenX(), 0);
    EXPECT_FLOAT_EQ(record.left(), 0 + 1);            // min(3+0, 13-2, 0+1)
    EXPECT_FLOAT_EQ(record.right(), 13 + 8);          // max(3+10, 13+8, 0+9)
    EXPECT_FLOAT_EQ(record.top(), 16 + 5 - 16);       // ascent + pen y + the highest box top
    EXPECT_FLOAT_EQ(record.bottom(), 16 + 25 + 0);    // ascent + pen y + box bottom, lowest over the lines
    EXPECT_FLOAT_EQ(record.height(), 20 + extra + 25 - 5);
    EXPECT_FLOAT_EQ(record.maxLineWidth(), 30);
    EXPECT_EQ(record.glyphs()[2].code, 2);
    EXPECT_FLOAT_EQ(record.glyphs()[2].lineHeight, 22);
    EXPECT_FLOAT_EQ(record.glyphs()[1].metricD, 40);
    // Hit tests over pen-to-advance boxes, line top to line bottom.
    EXPECT_EQ(record.characterAt(14, 6), 1);
    EXPECT_EQ(record.characterAt(5, 30), 2);
    EXPECT_EQ(record.characterAt(50, 6), -1);
    EXPECT_EQ(record.characterAt(5, 60), -1);
}

TEST(TextLayoutRecordTest, AnEmptyTextHasNoGlyphsAndZeroBounds) {
    FixedLayout layout({});
    TextLayoutRecord record(layout, 0);
    EXPECT_TRUE(record.glyphs().empty());
    for (float v : {record.minPenX(), record.left(), record.right(), record.top(), record.bottom(),
                    record.height(), record.maxLineWidth()}) {
        EXPECT_FLOAT_EQ(v, 0.0f);
    }
}

} // namespace
} // namespace ql::test
