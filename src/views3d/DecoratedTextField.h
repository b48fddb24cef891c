#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// Text fields that take the place of a clip's text field: the shimmering field, whose glyphs are coloured
// one by one (a colour gradient running across the gold-marked text over time) and which throws sparkle
// clips over its glyphs, and the embedding field, which keeps a display object placed over its text. Both
// are made from an existing field, whose text settings they copy. Main thread.

namespace ql {

// The colour that marks text to follow the gradient (ARGB).
inline constexpr uint32_t kGoldMarkerColour = 0xFFFFD63Fu;

class ShimmerTextField : public TextField {
public:
    static constexpr int32_t kGradientStops = 12;
    // A glyph is chosen for a sparkle every kSparkleCycle / glyph count seconds.
    static constexpr float kSparkleCycle = 2.0f;
    // Sparkles fade in at this rate (alpha per second) up to kSparkleMaxAlpha; a stopped one is hidden.
    static constexpr float kSparkleFadeRate = 4.0f;
    static constexpr float kSparkleMaxAlpha = 0.6f;

    // The glyph colours the field keeps: the four bytes (alpha, red, green, blue) and whether they changed.
    struct GlyphColour {
        uint8_t argb[4] = {255, 255, 255, 255};
        uint8_t dirty = 0;
    };
    // A style run of the laid-out text: its colour from this glyph on (the glyphs before the first run keep
    // the field's own colour; the run's colour reaches up to the next run, and the glyphs after the last
    // run are left as they were).
    struct StyleRun {
        uint32_t argb = 0xFFFFFFFFu;
        int32_t glyph = 0;
    };

    // `dataRow` (not owned) is the row the field shows.
    ShimmerTextField(const TextField& source, const void* dataRow);
    ~ShimmerTextField() override;

    // Ignored once the twelve stops are taken.
    void addGradientColor(uint32_t argb);
    // Stop `index` becomes the colour / 255; an index outside the stops in use is reported.
    void setGradientColor(int32_t index, uint32_t argb);
    // The gradient at a position wrapped into [0, 1): stop i blended toward the next (the last toward the
    // first); (0, 0, 0, 0) without stops. Alpha, red, green, blue.
    std::array<float, 4> sampleGradient(float position) const;
    // Colours glyphs first .. end - 1 (argb -1: the field's own colour); gold-marked glyphs follow the
    // gradient when it is enabled.
    void colorGlyphs(int32_t first, int32_t end, int64_t argb);
    // Shows the next sparkle (round-robin) over glyph `glyph`, restarted, small and transparent.
    void throwSparkle(int32_t glyph);
    // Takes the clip as the next sparkle (the field owns it; the caller adds it to a display list over the
    // field).
    void addSparkle(std::unique_ptr<MovieClip> sparkle);

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

    const std::vector<GlyphColour>& glyphColours() const { return glyphColours_; }
    std::vector<StyleRun> styleRuns; // used by colour mode 1, sorted by glyph
    const std::vector<std::unique_ptr<MovieClip>>& sparkles() const { return sparkles_; }

    std::unique_ptr<std::array<float, 4>[]> gradientColors;
    int32_t gradientCount = 0;
    int32_t gradientCapacity = 0;
    float gradientTime = 0.0f;
    float gradientReserved[3] = {1.0f, 1.0f, 1.0f};
    float gradientSpeed = 1.0f;
    float gradientStretch = 1.0f;
    int32_t colorMode = 0; // 0 one run, 1 by style runs, other: no glyph colouring
    const void* dataRow = nullptr;
    bool gradientEnabled = false;
    bool sparklesEnabled = false;
    int32_t sparkleIndex = 0;
    float sparkleTimer = 0.0f;
    int32_t sparklesThrown = 0; // sparkles shown so far
    // The batch renderer's draw scale the last draw saw (sparkles are placed in its pixels).
    float drawScale = 1.0f;

private:
    // The glyph records of the current layout, with a colour each.
    void syncGlyphColours();
    std::vector<GlyphColour> glyphColours_;
    std::vector<std::unique_ptr<MovieClip>> sparkles_;
};

// A shimmering field that also keeps a text of its own (a label the screen that made it reads back);
// the text is emptied when the field goes.
class LabelledShimmerTextField : public ShimmerTextField {
public:
    using ShimmerTextField::ShimmerTextField;
    ~LabelledShimmerTextField() override;
    String label;
};

class EmbedTextField : public TextField {
public:
    // `content` (null is reported) is carried by the field's holder sprite.
    EmbedTextField(const TextField& source, std::unique_ptr<DisplayObject> content);
    ~EmbedTextField() override;

    DisplayObject* content() const { return content_.get(); }
    Sprite& holder() { return holder_; }

private:
    std::unique_ptr<DisplayObject> content_;
    Sprite holder_;
    std::vector<DisplayObject*> placed_;
};

// Replaces the text field `name` of the clip by an EmbedTextField carrying `content`: the old field is
// deleted, the holder placed just above the new one with its hit rectangle on the field's bounds. Null
// (reported, naming the clip and the field) when there is no clip or no such field.
EmbedTextField* replaceWithEmbedTextField(MovieClip* clip, const String& name, std::unique_ptr<DisplayObject> content);

} // namespace ql
