/*
 * Checks the two decorated text fields built from a plain source field: one that colours its
 * glyphs from a wrapping gradient and throws sparkle clips over them, and one that takes over a
 * named field in a clip and carries a sprite with it. The shimmer tests first call sampling,
 * colouring and throwing directly, then drive the same state through draw, where elapsed time
 * moves the gradient, picks glyphs and fades the sparkles. Tests that depend on real glyphs need
 * the DejaVu Sans font and are skipped without it. Error paths are checked by how far the shared
 * error count rises.
 */
#include "views3d/DecoratedTextField.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/Log.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"

using namespace ql;

namespace {

// Gives null when the font file can't be opened, so callers must test the result before relying on
// glyphs. The glyph cache is global and is created just once; later tests in the same process
// reuse it.
std::unique_ptr<Font> shimmerTestFont() {
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FILE* f = std::fopen(sans, "rb");
    if (f == nullptr) {
        return nullptr;
    }
    std::fclose(f);
    if (GlyphCache::get() == nullptr) {
        GlyphCache::create(256, 256);
    }
    return std::unique_ptr<Font>(Font::createFromFile(String(sans), 20));
}

} // namespace

TEST(ShimmerTextField, GradientStopsAreCappedAndSampledWithWrap) {
    TextField source;
    ShimmerTextField field(source, nullptr);
    // Capacity stays 0 until the first stop is added, then becomes 12 at once.
    EXPECT_EQ(field.gradientCapacity, 0);
    EXPECT_EQ(field.sampleGradient(0.3f), (std::array<float, 4>{0, 0, 0, 0})); // no stops
    field.addGradientColor(0xFF000000u); // stop 0: opaque black
    EXPECT_EQ(field.gradientCapacity, 12);
    // With a single stop there is nothing to blend toward, so negative positions and those beyond
    // 1 give that stop too.
    for (float x : {-2.25f, 0.0f, 0.5f, 0.99f, 7.0f}) {
        EXPECT_EQ(field.sampleGradient(x), (std::array<float, 4>{1, 0, 0, 0})) << x; // one stop everywhere
    }
    field.addGradientColor(0x80FF0000u); // stop 1: half-transparent red
    // position -> alpha, red, green, blue
    struct Row {
        // Two stops split the range 0 to 1 into halves. Position 0.25 is 0.5 stops in, halfway
        // from stop 0 to stop 1: alpha 1 + (128/255 - 1) * 0.5, about 0.751. Position 0.75 is 1.5
        // stops in, halfway from stop 1 back to stop 0, and -0.25 wraps to that same place.
        float x;
        std::array<float, 4> expected;
    } rows[] = {
        {0.0f, {1, 0, 0, 0}},
        {0.25f, {1.0f + (128.0f / 255.0f - 1.0f) * 0.5f, 0.5f, 0, 0}},
        {0.75f, {128.0f / 255.0f + (1.0f - 128.0f / 255.0f) * 0.5f, 0.5f, 0, 0}}, // stop 1 toward stop 0
        {-0.25f, {128.0f / 255.0f + (1.0f - 128.0f / 255.0f) * 0.5f, 0.5f, 0, 0}},
    };
    for (const Row& row : rows) {
        const auto c = field.sampleGradient(row.x);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(c[k], row.expected[k], 1e-5f) << row.x << " " << k;
        }
    }
    // Two stops exist already, so these eleven calls bring the attempts to 13, one more than the
    // capacity.
    for (int i = 2; i < 13; ++i) {
        field.addGradientColor(0xFFFFFFFFu);
    }
    EXPECT_EQ(field.gradientCount, 12); // the 13th is ignored

    // The count is compared with its value here, since errors reported earlier in the process are
    // still in it.
    const int errors = getErrorCount();
    // Index 12 is the first one past the last stop; it and -1 must each report one error.
    field.setGradientColor(12, 0xFF00FF00u);
    field.setGradientColor(-1, 0xFF00FF00u);
    EXPECT_EQ(getErrorCount(), errors + 2);
    field.setGradientColor(1, 0xFF00FF00u);
    // Components are stored as alpha, red, green, blue, so index 2 is green.
    EXPECT_EQ(field.gradientColors[1][2], 1.0f);
}

TEST(ShimmerTextField, GlyphsTakeTheFieldsColourOrTheGradient) {
    auto font = shimmerTestFont();
    if (!font) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    TextField source;
    source.setFont(font.get());
    source.setBox({0, 0, 200, 40});
    source.setTextColour({1.0f, 0.5f, 0.0f, 1.0f});
    source.setText(String("Gold"));
    ShimmerTextField field(source, nullptr);
    field.setFont(font.get());
    // The checks below index glyphs up to 3, so the test must end here if the layout doesn't give
    // one glyph per letter.
    ASSERT_EQ(field.layoutRecord().glyphs().size(), 4u);

    // With the gradient off, a colour of -1 gives the glyphs the field's own text colour.
    field.colorGlyphs(0, 4, -1);
    const auto& own = field.glyphColours()[2];
    EXPECT_EQ(own.argb[0], 255);
    EXPECT_EQ(own.argb[1], 255);
    // 0.5 * 255 is 127.5 and is cut to 127; rounding would give 128.
    EXPECT_EQ(own.argb[2], 127);
    EXPECT_EQ(own.argb[3], 0);
    EXPECT_EQ(own.dirty, 1);

    field.addGradientColor(0xFF0000FFu);
    field.gradientEnabled = true;
    // The marker colour stands for the gradient rather than a literal colour. The end index is
    // exclusive: glyphs 1 and 2 change.
    field.colorGlyphs(1, 3, kGoldMarkerColour);
    EXPECT_EQ(field.glyphColours()[1].argb[3], 255); // blue from the one stop
    EXPECT_EQ(field.glyphColours()[0].argb[2], 127);  // outside the range: kept
    field.colorGlyphs(3, 1, 0xFF00FF00u);             // an empty range changes nothing
    // Had the reversed range been swapped to 1 up to 3, glyph 2 would now be green with a blue of
    // 0.
    EXPECT_EQ(field.glyphColours()[2].argb[3], 255);
    field.colorGlyphs(-5, 99, 0xFF00FF00u);           // a range past the glyphs is cut to them
    EXPECT_EQ(field.glyphColours()[3].argb[2], 255);
}

TEST(ShimmerTextField, SparklesAreUsedRoundRobin) {
    // Declared before the fields, which are given only a raw pointer, so that it is destroyed
    // after them.
    auto font = shimmerTestFont();
    TextField source;
    if (font) {
        source.setFont(font.get());
        source.setBox({0, 0, 200, 40});
        source.setText(String("Shine"));
    }
    ShimmerTextField field(source, nullptr);
    field.throwSparkle(0); // disabled: nothing
    for (int i = 0; i < 3; ++i) {
        field.addSparkle(MovieClip::createEmpty());
    }
    // Clips are present now, but throwing is still switched off, so the first one must stay
    // hidden.
    field.throwSparkle(0);
    EXPECT_FALSE(field.sparkles()[0]->isVisible());
    field.sparklesEnabled = true;
    for (int i = 0; i < 3; ++i) {
        field.throwSparkle(i);
    }
    // The index went 1, 2 and back to 0 over three clips.
    EXPECT_EQ(field.sparkleIndex, 0);
    for (const auto& sparkle : field.sparkles()) {
        EXPECT_TRUE(sparkle->isVisible());
        // A throw shows the clip fully transparent; the fade happens in later draws.
        EXPECT_EQ(sparkle->getAlpha(), 0.0f);
        EXPECT_GE(sparkle->getScaleX(), 0.2f);
        EXPECT_LE(sparkle->getScaleX(), 0.4475f + 1e-6f);
    }
    field.throwSparkle(99); // the fourth reuses the first; a glyph past the text leaves it where it was
    // The index moves on even when the glyph doesn't exist.
    EXPECT_EQ(field.sparkleIndex, 1);
}

namespace {

// A shimmering field over "Gold" (four glyphs) with one gradient stop and three sparkles, enabled.
struct SparklingField {
    // First member, so it is destroyed last, after the fields that point to it.
    std::unique_ptr<Font> font = shimmerTestFont();
    TextField source;
    std::unique_ptr<ShimmerTextField> field;

    // False means the font is missing or the text didn't lay out as four glyphs; tests skip in
    // both cases.
    bool make() {
        if (!font) {
            return false;
        }
        source.setFont(font.get());
        source.setBox({0, 0, 200, 40});
        source.setTextColour({1.0f, 0.5f, 0.0f, 1.0f});
        source.setText(String("Gold"));
        field = std::make_unique<ShimmerTextField>(source, nullptr);
        field->setFont(font.get());
        field->addGradientColor(0xFF0000FFu);
        field->gradientEnabled = true;
        field->sparklesEnabled = true;
        for (int i = 0; i < 3; ++i) {
            field->addSparkle(MovieClip::createEmpty());
        }
        return field->layoutRecord().glyphs().size() == 4u;
    }
    // Runs one draw with measuring on; colours, timers and fades still advance by dt.
    void frame(float dt) {
        DrawContext context;
        context.measuring = true;
        field->draw(context, Matrix2x3(), ColorTransform(), 0, dt);
    }
};

} // namespace

TEST(ShimmerTextField, AFrameChoosesAGlyphEveryTwoSecondsOverTheGlyphCount) {
    SparklingField s;
    if (!s.make()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    s.frame(0.3f); // four glyphs: one every 0.5 s
    EXPECT_EQ(s.field->sparklesThrown, 0);
    s.frame(0.3f);
    EXPECT_EQ(s.field->sparklesThrown, 1);
    // The timer restarts from zero: the 0.1 s beyond the 0.5 s interval isn't carried over.
    EXPECT_EQ(s.field->sparkleTimer, 0.0f);
    EXPECT_NEAR(s.field->gradientTime, 0.6f, 1e-6f);

    // Without the gradient no sparkle is chosen and the timer stands; without stops nothing is coloured.
    s.field->gradientEnabled = false;
    // Twice the interval, so a sparkle would be due if the gradient were on.
    s.frame(1.0f);
    EXPECT_EQ(s.field->sparklesThrown, 1);
    EXPECT_EQ(s.field->sparkleTimer, 0.0f);
    ShimmerTextField bare(s.source, nullptr);
    bare.setFont(s.font.get());
    DrawContext context;
    context.measuring = true;
    bare.draw(context, Matrix2x3(), ColorTransform(), 0, 0.1f);
    for (const auto& glyph : bare.glyphColours()) {
        EXPECT_EQ(glyph.dirty, 0);
    }
}

TEST(ShimmerTextField, ShownSparklesFadeInToSixTenthsAndStoppedOnesHide) {
    SparklingField s;
    if (!s.make()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // Thrown by hand. The three frames below add up to 0.3 s, under the 0.5 s interval, so no
    // automatic throw disturbs the clips.
    s.field->throwSparkle(0);
    s.field->throwSparkle(1);
    MovieClip& fading = *s.field->sparkles()[0];
    MovieClip& stopped = *s.field->sparkles()[1];
    stopped.stop();
    s.frame(0.1f);
    // Alpha rises by 4 per second: 0.1 s gives 0.4, and the next frame would reach 0.8 but is held
    // at 0.6.
    EXPECT_NEAR(fading.getAlpha(), 0.4f, 1e-6f);
    EXPECT_FALSE(stopped.isVisible());
    EXPECT_FALSE(s.field->sparkles()[2]->isVisible()); // never shown: stays hidden
    s.frame(0.1f);
    EXPECT_NEAR(fading.getAlpha(), 0.6f, 1e-6f);
    s.frame(0.1f);
    EXPECT_NEAR(fading.getAlpha(), 0.6f, 1e-6f);
}

TEST(ShimmerTextField, StyleRunsColourTheirGlyphsAndOnlyAGoldRunSparkles) {
    struct Case {
        const char* name;
        uint32_t runColour; // the colour of glyphs 1 up to lastEnd
        int32_t lastEnd;    // where the last run starts
        int thrown;
    };
    const Case cases[] = {
        // Whichever glyph is chosen, the gold run (glyphs 1 to 3) takes the sparkle: glyph 0 lies before
        // it and sends one to a glyph of the run.
        {"gold run", kGoldMarkerColour, 4, 1},
        {"green run", 0xFF00FF00u, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SparklingField s;
        if (!s.make()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        s.field->colorMode = 1;
        // Each run colours from its start index up to the start of the next, so the white last run
        // only marks where the one before it ends. In the green case that is 3, giving glyphs 1
        // and 2.
        s.field->styleRuns = {{c.runColour, 1}, {0xFFFFFFFFu, c.lastEnd}};
        s.frame(0.6f); // past the 0.5 s of four glyphs
        EXPECT_EQ(s.field->sparklesThrown, c.thrown);
        const auto& colours = s.field->glyphColours();
        EXPECT_EQ(colours[0].argb[2], 127); // before the first run: the field's own orange
        for (int32_t g = 1; g < c.lastEnd; ++g) {
            if (c.runColour == kGoldMarkerColour) {
                EXPECT_EQ(colours[g].argb[3], 255); // the gradient's one blue stop
                // The field's own orange has red 255, so 0 shows that the gradient replaced it
                // instead of mixing with it.
                EXPECT_EQ(colours[g].argb[1], 0);
            } else {
                EXPECT_EQ(colours[g].argb[2], 255);
                EXPECT_EQ(colours[g].argb[3], 0);
            }
        }
        if (c.lastEnd < 4) {
            EXPECT_EQ(colours[3].dirty, 0); // from the last run on: untouched
        }
    }
}

TEST(EmbedTextField, ReplacesAClipsFieldAndHoldsItsContentAboveIt) {
    auto clip = MovieClip::createEmpty();
    const int errors = getErrorCount();
    // A null clip and a clip without a field of that name both return null and report one error
    // each.
    EXPECT_EQ(replaceWithEmbedTextField(nullptr, String("title"), std::make_unique<Sprite>()), nullptr);
    EXPECT_EQ(replaceWithEmbedTextField(clip.get(), String("title"), std::make_unique<Sprite>()), nullptr);
    EXPECT_EQ(getErrorCount(), errors + 2);

    TextField source;
    // Null content is reported as an error too, but the field is still constructed.
    EmbedTextField empty(source, nullptr);
    EXPECT_EQ(getErrorCount(), errors + 3);
    EXPECT_EQ(empty.content(), nullptr);

    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTextField(2, String("Price"), {20, 30, 120, 50});
    w.addTimeline(10, {{1, "icon"}, {2, "price"}});
    w.addExport("row", 10);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("row.qc"));
    auto row = file->instantiateExport("row");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->findTextField("price"), nullptr);
    auto coin = std::make_unique<Sprite>();
    // Taken before the move, because the unique_ptr is empty afterwards.
    Sprite* coinRaw = coin.get();
    EmbedTextField* embed = replaceWithEmbedTextField(row.get(), String("price"), std::move(coin));
    ASSERT_NE(embed, nullptr);
    EXPECT_EQ(getErrorCount(), errors + 3);
    EXPECT_EQ(std::string(embed->getText().c_str()), "Price"); // the old field's settings
    // The lookup by name now finds the new field, so it has taken over the old one's name.
    EXPECT_EQ(row->findTextField("price"), embed);
    const int at = row->getChildIndex(embed);
    EXPECT_EQ(row->getChildAt(at + 1), &embed->holder()); // just above the text
    EXPECT_EQ(coinRaw->getParent(), &embed->holder());
    EXPECT_TRUE(embed->isTextField());
}
