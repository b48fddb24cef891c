#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FixtureFontFile.h"
#include "GlTestSupport.h"
#include "PngImage.h"
#include "data/LanguageSelection.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"
#include "port/input/TextEntryKeys.h"
#include "ui/DrawContext.h"
#include "ui/InputField.h"
#include "ui/LinkTextField.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TextField.h"

// Text fields over the in-memory fixture font at 20 px: 'A' advances 12, 'i' 6; ascent 16, descent 4.

namespace ql::test {
namespace {

void setUp(TextField& field, Font* font, const char* text, const QuadRect& box, bool multiline = false) {
    field.setFont(font);
    field.setBox(box);
    field.setMultiline(multiline);
    field.setText(String(text));
}

TEST(TextFieldLayoutRecord, HoldsEveryGlyphAtItsPenAndTheTextsBounds) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    setUp(field, fixture.font(), "AiAi", {10, 0, 300, 40});
    const TextLayoutRecord& record = field.layoutRecord();
    ASSERT_EQ(record.glyphs().size(), 4u);
    const float pens[4] = {0, 12, 18, 30};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record.glyphs()[static_cast<size_t>(i)].code, i);
        EXPECT_FLOAT_EQ(record.glyphs()[static_cast<size_t>(i)].penX, pens[i]);
        EXPECT_FLOAT_EQ(record.glyphs()[static_cast<size_t>(i)].fontSize, 20.0f);
    }
    EXPECT_FLOAT_EQ(record.minPenX(), 0.0f);
    EXPECT_NEAR(record.right(), 30 + 5, 1.5f); // the last 'i' ends at 250 units of its 300
    EXPECT_NEAR(record.bottom(), 16.0f, 1.5f);  // the glyphs stand on the baseline
    EXPECT_NEAR(record.top(), 16.0f - 14.0f, 1.5f);
    EXPECT_GE(record.maxLineWidth(), 36.0f - 0.01f);
    // Hit tests in local space (the box starts at x 10).
    EXPECT_EQ(field.characterAtPoint(10 + 13, 5), 1);
    EXPECT_EQ(field.characterAtPoint(10 + 35, 5), 3);
    EXPECT_EQ(field.characterAtPoint(5, 5), -1);
    EXPECT_EQ(field.characterAtPoint(10 + 50, 5), -1);
    EXPECT_GE(field.lastLayoutSeconds(), 0.0);

    field.setText(String("")); // no glyphs: an empty record
    EXPECT_TRUE(field.layoutRecord().glyphs().empty());
    EXPECT_FLOAT_EQ(field.layoutRecord().right(), 0.0f);
}

TEST(TextFieldSelection, CoversTheCharactersBetweenTwoCaretsLineByLine) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    setUp(field, fixture.font(), "AiAi", {10, 0, 300, 40});
    std::vector<QuadRect> rects;
    field.setSelection(3, 1); // either order
    EXPECT_EQ(field.getSelectionStart(), 1);
    EXPECT_EQ(field.getSelectionLength(), 2);
    ASSERT_EQ(field.selectionRects(rects), 1); // one run, merged
    EXPECT_NEAR(rects[0].left, 10 + 12, 0.01f);
    EXPECT_NEAR(rects[0].right, 10 + 30, 0.01f);
    EXPECT_NEAR(rects[0].top, 0, 0.01f);
    EXPECT_NEAR(rects[0].bottom, 20, 0.01f);
    // Its edges are where the caret stands before and after the range.
    QuadRect caret;
    field.setCaret(1, true);
    ASSERT_TRUE(field.caretRect(caret));
    EXPECT_NEAR(caret.left, rects[0].left, 0.01f); // the bar begins at the pen

    field.setSelection(2, 2);
    EXPECT_EQ(field.selectionRects(rects), 0);

    // Two lines: one rectangle on each, the second below the first.
    setUp(field, fixture.font(), "AiAi\nAi", {0, 0, 300, 80}, true);
    field.setSelection(2, 6);
    ASSERT_EQ(field.selectionRects(rects), 2);
    EXPECT_NEAR(rects[0].left, 18, 0.01f);
    EXPECT_NEAR(rects[0].right, 36, 0.01f);
    EXPECT_NEAR(rects[1].left, 0, 0.01f);
    EXPECT_NEAR(rects[1].right, 12, 0.01f);
    EXPECT_NEAR(rects[1].top, rects[0].bottom, 0.01f);

    // A right-aligned field moves the selection with its text.
    setUp(field, fixture.font(), "AiAi", {0, 0, 100, 40});
    field.setAlignFlags(1);
    field.setSelection(0, 1);
    ASSERT_EQ(field.selectionRects(rects), 1);
    EXPECT_NEAR(rects[0].left, 100 - 36, 0.01f);
}

// Line moves over small texts in a wrapping field 60 units wide: "AAAA " (53) fits a line, "AAAA AAAA"
// does not. Lines of "AA\nAAA\nA": 0 [0,3), 1 [3,7) after a break, 2 [7,8) after a break.
// "AAAA AAAA\nAA": 0 [0,5), 1 [5,10) wrapped, 2 [10,12) after a break. "AA\nAAAA AAAA": 0 [0,3),
// 1 [3,8) after a break, 2 [8,12) wrapped.
TEST(TextFieldCaretLines, TheCaretGoesToTheStartOfTheLineAboveOrBelow) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    const struct {
        const char* text;
        int caret;
        int step;
        int expected;
    } cases[] = {
        {"AA\nAAA\nA", 0, 1, 3},   // down to the line after the break
        {"AA\nAAA\nA", 1, 1, 3},   // from inside the first line: its start is the nearest
        {"AA\nAAA\nA", 3, -1, 0},
        {"AA\nAAA\nA", 0, -1, -1}, // nothing above the first line
        {"AA\nAAA\nA", 3, 1, 7},
        {"AA\nAAA\nA", 5, 1, 7},   // between two starts (3 and 7): the first of the two
        {"AA\nAAA\nA", 6, 1, -1},  // nearest to the last line's start: nothing below
        {"AA\nAAA\nA", 7, 1, -1},
        {"AA\nAAA\nA", 8, -1, 7},  // from the end up: the last line's start
        {"AA\nAAA\nA", 8, 1, -1},
        {"AAAA AAAA\nAA", 0, 1, 5},  // into the wrapped line: its first character
        {"AAAA AAAA\nAA", 5, 1, 10},
        {"AAAA AAAA\nAA", 5, -1, 0},
        {"AAAA AAAA\nAA", 10, -1, 5},
        {"AAAA AAAA\nAA", 11, -1, 5},
        {"AAAA AAAA\nAA", 12, -1, 10},
        {"AA\nAAAA AAAA", 0, 1, 3},
        {"AA\nAAAA AAAA", 3, 1, 9},  // down from a line after a break into a wrapped one: one further
        {"AA\nAAAA AAAA", 8, -1, 4}, // up into a line after a break: one further
        {"AA\nAAAA AAAA", 9, -1, 8}, // the last line's second character back to its first
        {"AA\nAAAA AAAA", 8, 1, 9},  // the last line's first character steps on by one
        {"AA\nAAAA AAAA", 9, 1, -1},
        {"AA\n", 0, 1, 3},           // the empty line after a closing break
        {"AAA", 0, 1, 1},             // one line: only its first character steps on
        {"AAA", 1, 1, -1},
        {"AAA", 1, -1, -1},           // the first line comes first: nothing above it
        {"AAA", -1, 1, -1},
        {"AA\nAAA\nA", 3, 0, -1},   // no step
        {"", 0, 1, -1},               // no lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " caret " + std::to_string(c.caret) + " step " + std::to_string(c.step));
        TextField field;
        field.setAutoFit(false);
        setUp(field, fixture.font(), c.text, {0, 0, 60, 200}, true);
        EXPECT_EQ(field.moveCaret(c.caret, c.step), c.expected);
    }
    // The lines are the field's current layout: a new text brings its own.
    TextField field;
    field.setAutoFit(false);
    setUp(field, fixture.font(), "AAAA AAAA\nAA", {0, 0, 60, 200}, true);
    ASSERT_EQ(field.lineLayout().size(), 3u);
    EXPECT_EQ(field.lineLayout()[1].first, 5);
    EXPECT_FALSE(field.lineLayout()[1].afterBreak);
    EXPECT_TRUE(field.lineLayout()[2].afterBreak);
    field.setText(String("AA"));
    EXPECT_EQ(field.lineLayout().size(), 1u);
}

// The up and down keys move an entry's caret by the field's lines (the shift key keeps the anchor); an
// entry of one line keeps its caret.
TEST(TextFieldCaretLines, TheArrowKeysMoveAnEntrysCaretByLines) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    const struct {
        const char* name;
        bool multiline;
        std::vector<std::pair<EditingKey, bool>> keys; // key, shift
        int caret;
        int selectionStart;
        int selectionLength;
    } cases[] = {
        {"down", true, {{EditingKey::kDown, false}}, 3, 0, 0},
        {"down twice", true, {{EditingKey::kDown, false}, {EditingKey::kDown, false}}, 7, 0, 0},
        {"down, up", true, {{EditingKey::kDown, false}, {EditingKey::kUp, false}}, 0, 0, 0},
        {"up at the top stays", true, {{EditingKey::kUp, false}}, 0, 0, 0},
        {"shift-down twice selects two lines", true, {{EditingKey::kDown, true}, {EditingKey::kDown, true}}, 7, 0, 7},
        {"a selection collapses on a plain move", true, {{EditingKey::kDown, true}, {EditingKey::kDown, false}}, 7, 0, 0},
        {"one line: down stays", false, {{EditingKey::kDown, false}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextField field;
        field.setAutoFit(false);
        setUp(field, fixture.font(), "", {0, 0, 60, 200}, c.multiline);
        InputField input(&field);
        input.setText(String("AA\nAAA\nA"));
        input.setActive(true);
        input.view().select(0, 0);
        for (const auto& [key, shift] : c.keys) EXPECT_TRUE(pressEditingKey(key, shift));
        EXPECT_EQ(input.caretIndex(), c.caret);
        EXPECT_EQ(field.getCaretIndex(), c.caret);
        EXPECT_EQ(field.getSelectionStart(), c.selectionStart);
        EXPECT_EQ(field.getSelectionLength(), c.selectionLength);
        input.setActive(false);
    }
}

TEST(TextFieldSelection, IsDrawnAsATintBehindTheText) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    constexpr uint32_t kSize = 64;
    Stage stage;
    TextField field;
    setUp(field, fixture.font(), "AiAi", {0, 0, 64, 20});
    field.setTextColour({1, 1, 1, 1});
    field.setSelection(1, 3); // x 12 to 30
    stage.root().addChild(&field);

    auto target = device->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    {
        StageRenderer renderer(device);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
        renderer.draw(stage, encoder, kSize, kSize, 0.0f);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
    }
    RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    auto* gl = static_cast<GlFramebuffer*>(target.get());
    ASSERT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
    // Row 1 lies above every glyph (they rise 14 of the line's 16 px of ascent): only the tint is there.
    const auto red = [&](uint32_t x, uint32_t y) { return image.pixels[(y * kSize + x) * 4]; };
    EXPECT_NEAR(red(20, 1), 0.35 * 255, 6); // inside the selection
    EXPECT_EQ(red(5, 1), 0);                // before it
    EXPECT_EQ(red(40, 1), 0);               // after it
    EXPECT_GT(red(6, 10), 200);             // the first 'A' itself, outside the selection
    stage.root().removeAllChildren();
    device->shutdown();
}

// "AA": two 12 x 14 px blocks that touch at x 12, white with a red outline (or none).
TEST(TextFieldOutline, OutlinesLieBehindEveryFillWhenDrawnInTheirOwnPass) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    constexpr uint32_t kSize = 64;
    struct Case {
        bool outlined;
        bool separate;
        uint8_t seam;  // red at x 11, the first block's last column, beside the second block's outline
        uint8_t after; // red at x 24, just right of the text
    };
    const Case cases[] = {
        {true, true, 255, 255}, // outlines first: the second block's outline stays under the first fill
        {true, false, 255, 255},
        {false, true, 255, 0},
    };
    for (const Case& c : cases) {
        setSeparateOutlineText(c.separate);
        Stage stage;
        TextField field;
        setUp(field, fixture.font(), "AA", {0, 0, 64, 20});
        field.setTextColour({1, 1, 1, 1});
        field.setOutlineColour({1, 0, 0, c.outlined ? 1.0f : 0.0f});
        stage.root().addChild(&field);
        auto target = device->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        {
            StageRenderer renderer(device);
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
            renderer.draw(stage, encoder, kSize, kSize, 0.0f);
            encoder->endEncoding();
            commands->commit();
            commands->waitUntilCompleted();
        }
        RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        ASSERT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
        const auto pixel = [&](uint32_t x, uint32_t y, int channel) { return image.pixels[(y * kSize + x) * 4 + channel]; };
        const bool seamWhite = !c.outlined || c.separate;
        EXPECT_NEAR(pixel(11, 10, 0), c.seam, 8) << c.outlined << c.separate;
        EXPECT_NEAR(pixel(11, 10, 1), seamWhite ? 255 : 0, 8) << c.outlined << c.separate;
        EXPECT_NEAR(pixel(24, 10, 0), c.after, 8) << c.outlined << c.separate;
        EXPECT_NEAR(pixel(24, 10, 1), 0, 8) << c.outlined << c.separate;
        EXPECT_GT(pixel(6, 10, 1), 240) << c.outlined << c.separate; // the first fill's middle stays white
        stage.root().removeAllChildren();
    }
    setSeparateOutlineText(true);
    device->shutdown();
}

// What a field hands the batch renderer in one frame: every batch choice and every vertex.
struct TextRecorder : StripMeshSink {
    struct Vertex {
        float x, y;
        std::array<float, 4> rgba;
    };
    std::vector<uint32_t> states;
    std::vector<Vertex> vertices;
    int quads = 0;
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t state, const QuadRect&) override {
        states.push_back(state);
        return true;
    }
    void announceQuad() override { ++quads; }
    void announceStrip(int) override {}
    void addVertex(float x, float y, float, float, const std::array<float, 4>& rgba) override {
        vertices.push_back({x, y, rgba});
    }
    // The box of quad i's four vertices.
    QuadRect quad(size_t i) const {
        QuadRect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t k = i * 4; k < i * 4 + 4; ++k) {
            r = {std::min(r.left, vertices[k].x), std::min(r.top, vertices[k].y), std::max(r.right, vertices[k].x),
                 std::max(r.bottom, vertices[k].y)};
        }
        return r;
    }
};

TextRecorder recordFrame(TextField& field, float dt = 0.0f) {
    BatchRenderer renderer(createNullContext());
    TextRecorder recorder;
    renderer.setVertexSink(&recorder);
    Stage stage;
    stage.setGlyphTexture(renderer.builtinTexture()); // any texture: the sink never samples it
    stage.root().addChild(&field);
    renderer.beginFrame(160, 64);
    stage.drawFrame(renderer, 160, 64, dt);
    renderer.endFrame();
    renderer.setVertexSink(nullptr);
    stage.root().removeAllChildren();
    return recorder;
}

// A field chooses one batch for its box, however many glyphs it has; an outline switches the material.
TEST(TextFieldDrawing, AllGlyphsOfAFieldGoIntoTheBatchChosenForItsBox) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Case {
        const char* text;
        bool outlined;
        int glyphs;
    };
    for (const Case& c : {Case{"A", false, 1}, Case{"AiAiAi", false, 6}, Case{"AAAA", true, 4}}) {
        setSeparateOutlineText(false);
        TextField field;
        setUp(field, fixture.font(), c.text, {0, 0, 120, 20});
        field.setOutlineColour({0, 0, 1, c.outlined ? 1.0f : 0.0f});
        const TextRecorder r = recordFrame(field);
        ASSERT_EQ(r.states.size(), 1u) << c.text;
        EXPECT_EQ(r.states[0], c.outlined ? DrawContext::kOutlinedTextMaterial : DrawContext::kTextMaterial) << c.text;
        EXPECT_EQ(r.quads, c.glyphs) << c.text;
    }
    setSeparateOutlineText(true);
}

// Outlines apart: every glyph twice, the ring pass (fill transparent) before the fill pass; together: once.
TEST(TextFieldDrawing, OutlinedTextDrawsARingPassFirstOnlyWhenOutlinesAreApart) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    for (const bool separate : {true, false}) {
        setSeparateOutlineText(separate);
        TextField field;
        setUp(field, fixture.font(), "AAA", {0, 0, 120, 20});
        field.setOutlineColour({0, 0, 1, 1});
        const TextRecorder r = recordFrame(field);
        ASSERT_EQ(r.quads, separate ? 6 : 3) << separate;
        for (int q = 0; q < r.quads; ++q) {
            const bool ringPass = separate && q < 3;
            EXPECT_EQ(r.vertices[static_cast<size_t>(q) * 4].rgba[3], ringPass ? 0.0f : 1.0f) << separate << q;
        }
        if (separate) { // the ring grows the glyph by one texel on each side; the fill does not
            EXPECT_FLOAT_EQ(r.quad(0).right - r.quad(0).left, r.quad(3).right - r.quad(3).left + 2.0f);
        }
    }
    setSeparateOutlineText(true);
}

// Typewriter mode hides the characters after the caret index; grey mode draws the text colour's
// luminance; the shift by two moves every glyph 2 units right and down.
TEST(TextFieldDrawing, TypewriterGreyAndShiftModesChangeTheGlyphsVertices) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField plainField;
    setUp(plainField, fixture.font(), "AAAAAA", {0, 0, 120, 20});
    plainField.setTextColour({1, 0, 0, 1});
    const TextRecorder plain = recordFrame(plainField);
    ASSERT_EQ(plain.quads, 6);
    struct Case {
        bool typewriter, grey, shift;
    };
    for (const Case& c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
        TextField field;
        setUp(field, fixture.font(), "AAAAAA", {0, 0, 120, 20});
        field.setTextColour({1, 0, 0, 1});
        field.setTypewriter(c.typewriter);
        field.setCaret(3, false);
        field.setDisabledFlag(c.grey);
        field.setShiftByTwo(c.shift);
        const TextRecorder r = recordFrame(field);
        ASSERT_EQ(r.quads, 6);
        for (size_t q = 0; q < 6; ++q) {
            const auto& v = r.vertices[q * 4];
            EXPECT_EQ(v.rgba[3], c.typewriter && q > 3 ? 0.0f : 1.0f) << q;
            // Grey: the luminance in whole bytes, 255 x 30 / 100 = 76.
            EXPECT_NEAR(v.rgba[0], c.grey ? 76.0f / 255.0f : 1.0f, 1e-5f) << q;
            EXPECT_NEAR(v.rgba[1], c.grey ? 76.0f / 255.0f : 0.0f, 1e-5f) << q;
            EXPECT_EQ(v.x, plain.vertices[q * 4].x + (c.shift ? 2.0f : 0.0f)) << q;
            EXPECT_EQ(v.y, plain.vertices[q * 4].y + (c.shift ? 2.0f : 0.0f)) << q;
        }
    }
}

// Arc text: the line's middle stays, its ends rise (positive amounts) or sink (negative ones) and turn.
TEST(TextFieldDrawing, ArcTextBendsTheLineAroundItsMiddle) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    struct Case {
        int16_t arc;
        int ends; // -1 the end glyphs stand higher than the middle one, +1 lower, 0 level
    };
    for (const Case& c : {Case{0, 0}, Case{5461, -1}, Case{-5461, 1}}) { // 60 degrees either way
        TextField field;
        setUp(field, fixture.font(), "AAAAA", {0, 0, 120, 20});
        field.setArc(c.arc);
        const TextRecorder r = recordFrame(field);
        ASSERT_EQ(r.quads, 5) << c.arc;
        const QuadRect first = r.quad(0), middle = r.quad(2), last = r.quad(4);
        EXPECT_NEAR((middle.left + middle.right) / 2.0f, 30.0f, 0.5f) << c.arc; // the third of five 12-unit blocks
        for (const QuadRect& end : {first, last}) {
            const float centre = (end.top + end.bottom) / 2.0f - (middle.top + middle.bottom) / 2.0f;
            if (c.ends == 0) {
                EXPECT_FLOAT_EQ(centre, 0.0f);
                EXPECT_FLOAT_EQ(end.right - end.left, 12.0f); // upright
            } else {
                EXPECT_GT(centre * static_cast<float>(c.ends), 2.0f) << c.arc;
                EXPECT_GT(end.right - end.left, 12.5f) << c.arc; // turned: its box is wider than the block
            }
        }
        EXPECT_NEAR(first.left + last.right, 60.0f, 0.01f) << c.arc; // symmetric about the middle
    }
}

// The caret fades in over 0.15 s, stays, fades out from 0.5 s to 0.75 s; its bar is 3 units wide and
// drawn over the glyphs with the alpha of the caret time.
TEST(TextFieldDrawing, TheCaretFadesInAndOutAndIsDrawnLast) {
    struct Case {
        float seconds;
        int alpha;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.1f, 188}, Case{0.15f, 255}, Case{0.5f, 255}, Case{0.6f, 165},
                          Case{0.75f, 0}, Case{0.9f, 0}}) {
        EXPECT_EQ(TextField::caretAlpha(c.seconds), c.alpha) << c.seconds;
    }
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    TextField field;
    setUp(field, fixture.font(), "AA", {0, 0, 120, 20});
    field.setCaret(1, true);
    const TextRecorder r = recordFrame(field, 0.1f);
    ASSERT_EQ(r.states.size(), 2u); // the text's run, then the caret
    EXPECT_EQ(r.states[1] & 0x7F, 0u);
    const TextRecorder::Vertex& bar = r.vertices.back();
    EXPECT_NEAR(bar.rgba[3], 188.0f / 255.0f, 1e-6f);
    EXPECT_EQ(r.quad(r.vertices.size() / 4 - 1).right - r.quad(r.vertices.size() / 4 - 1).left, 3.0f);
    EXPECT_EQ(r.quad(r.vertices.size() / 4 - 1).left, 12.0f); // from the second character's pen
}

// A field that has text but no font draws nothing and says so once, however many frames it is drawn.
TEST(TextFieldDrawing, AFieldWithoutAFontReportsOnce) {
    ASSERT_NE(GlyphCache::create(64, 64), nullptr);
    TextField field;
    field.setBox({0, 0, 60, 20});
    field.setText(String("lost"));
    ::testing::internal::CaptureStdout();
    int quads = 0;
    for (int frame = 0; frame < 3; ++frame) {
        quads += recordFrame(field).quads;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(quads, 0);
    size_t lines = 0;
    for (size_t at = out.find("without a font"); at != std::string::npos; at = out.find("without a font", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_NE(out.find("4 characters \"lost\""), std::string::npos) << out; // the field's description
    GlyphCache::destroy();
}

// An emoji between two letters: the text's batch, the colour glyphs' batch, the text's batch again.
TEST(TextFieldDrawing, AColourGlyphBetweenLettersSwitchesTheBatchTwice) {
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    for (const char* path : {sans, emoji}) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
        } else {
            GTEST_SKIP() << path << " is not installed";
        }
    }
    ASSERT_NE(GlyphCache::create(512, 512), nullptr);
    std::unique_ptr<Font> font(Font::createFromFile(String(sans), 32));
    ASSERT_NE(font, nullptr);
    {
        TextField field;
        setUp(field, font.get(), "A\xF0\x9F\x8D\x8E" "A", {0, 0, 150, 60});
        const TextRecorder r = recordFrame(field);
        const std::vector<uint32_t> want{DrawContext::kTextMaterial, DrawContext::kColourGlyphMaterial,
                                         DrawContext::kTextMaterial};
        EXPECT_EQ(r.states, want);
        EXPECT_EQ(r.quads, 3);
    }
    {
        // Outlined, outlines apart: the fill pass starts with a letter after the ring pass ended with the
        // emoji: the letters go back to the text's batch.
        TextField field;
        setUp(field, font.get(), "A\xF0\x9F\x8D\x8E", {0, 0, 150, 60});
        field.setOutlineColour({0, 0, 0, 1});
        const TextRecorder r = recordFrame(field);
        const std::vector<uint32_t> want{DrawContext::kOutlinedTextMaterial, DrawContext::kColourGlyphMaterial,
                                         DrawContext::kOutlinedTextMaterial, DrawContext::kColourGlyphMaterial};
        EXPECT_EQ(r.states, want);
    }
    GlyphCache::destroy();
}

TEST(LinkTextFieldTest, ATapOnALinkReportsItsId) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    LinkTextField field;
    setUp(field, fixture.font(), "AiAi", {0, 0, 300, 40});
    std::vector<int> reported;
    field.setLinkListener([&](int32_t id) { reported.push_back(id); });
    field.addLink(2, 4, 7);
    field.addLink(3, 4, 8);  // overlapping: the first range holding the character wins
    field.addLink(-1, 1, 9); // refused
    field.addLink(1, 1, 9);  // empty: refused
    EXPECT_EQ(field.links().size(), 2u);
    struct Tap {
        float x;
        bool reports;
    } taps[] = {{20, true}, {33, true}, {5, false}, {14, false}, {200, false}};
    for (const Tap& tap : taps) {
        EXPECT_EQ(field.onTouchEndAt(tap.x, 8), tap.reports) << tap.x;
    }
    EXPECT_EQ(reported, (std::vector<int>{7, 7}));
}

TEST(TextFieldFont, ResolvesARegisteredFontOrItsLanguageReplacement) {
    getDefaultFontCatalog().clear();
    for (const char* family : {"Interface", "LangFont"}) getDefaultFontCatalog().addFamily(String(family));
    FontFallbackList::instance().clear();
    TextField field;
    EXPECT_FALSE(field.resolveFont(String("Interface"), false, false, 20)); // no manager
    FontManager* fonts = FontManager::create();
    Font* plain = Font::createByName(String("Interface"), 0, 20.0f);
    Font* bold = Font::createByName(String("Interface"), 1, 20.0f);
    fonts->registerFont(plain, String("Interface"));
    fonts->registerFont(bold, String("Interface"));
    struct Case {
        const char* name;
        bool bold;
        int size;
        bool found;
        Font* font; // the field's font afterwards
    } cases[] = {{"Interface", true, 20, true, bold},
                 {"Interface", false, 20, true, plain},
                 {"Interface", false, 30, false, plain}, // no such size: the font is kept
                 {"", false, 20, false, plain}};
    for (const Case& c : cases) {
        EXPECT_EQ(field.resolveFont(String(c.name), c.bold, false, c.size), c.found) << c.name << c.size;
        EXPECT_EQ(field.getFont(), c.font) << c.name << c.size;
    }
    FontManager::replaceLanguageFonts(String("LangFont")); // the language's font shows every family
    EXPECT_TRUE(field.resolveFont(String("interface"), true, false, 20));
    EXPECT_EQ(field.getFont(), fonts->getReplacementFontsStyle1()[0]);
    FontManager::destroy();
    FontFallbackList::instance().clear();
    getDefaultFontCatalog().clear();
}

} // namespace
} // namespace ql::test
