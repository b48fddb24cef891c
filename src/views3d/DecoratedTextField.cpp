/*
 * Colours a text field's glyphs one by one, throws sparkle clips over them, and swaps a clip's
 * text field for one that carries a display object. ShimmerTextField::draw drives the shimmer: it
 * matches the colour array to the layout, ages the sparkles, moves the gradient on, colours the
 * glyphs through colorGlyphs and hands over to TextField::draw. colorGlyphs takes its gradient
 * colours from sampleGradient, and throwSparkle places clips with the draw scale that draw has
 * just stored. The embedding field is separate: replaceWithEmbedTextField builds it and puts its
 * holder into the clip.
 */
#include "views3d/DecoratedTextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Log.h"
#include "core/RandomDirection.h"

namespace ql {

namespace {

// Truncates instead of rounding, so 0.5 gives 127 and 1.0 gives 255; results outside a byte are
// clamped to its ends.
uint8_t shimmerByte(float component) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(component * 255.0f), 0, 255));
}

// Takes red, green, blue, alpha and packs alpha into the top byte, unlike the gradient stops,
// which are stored alpha first.
uint32_t shimmerArgbOf(const std::array<float, 4>& rgba) {
    return (uint32_t{shimmerByte(rgba[3])} << 24) | (uint32_t{shimmerByte(rgba[0])} << 16) |
           (uint32_t{shimmerByte(rgba[1])} << 8) | uint32_t{shimmerByte(rgba[2])};
}

} // namespace

ShimmerTextField::ShimmerTextField(const TextField& source, const void* row) : dataRow(row) {
    copyTextSettings(source);
    setMatrix(source.getMatrix());
    setColorTransform(ColorTransform{}); // multiply by one, add nothing
}

ShimmerTextField::~ShimmerTextField() = default;

void ShimmerTextField::addGradientColor(uint32_t argb) {
    // The array is made with the first stop. Until then gradientColors is null, and draw leaves
    // out all glyph colouring and sparkle work.
    if (!gradientColors) {
        gradientColors = std::make_unique<std::array<float, 4>[]>(kGradientStops);
        gradientCapacity = kGradientStops;
    }
    if (gradientCount >= gradientCapacity) {
        return;
    }
    // The count goes up first because setGradientColor refuses an index that is not below it.
    ++gradientCount;
    setGradientColor(gradientCount - 1, argb);
}

void ShimmerTextField::setGradientColor(int32_t index, uint32_t argb) {
    if (index < 0 || index >= gradientCount || !gradientColors) {
        reportError((String("shimmer text: gradient colour ") + index + " outside the " + gradientCount + " stop(s)").c_str(),
                    false);
        return;
    }
    gradientColors[index] = {static_cast<float>((argb >> 24) & 0xFF) / 255.0f,
                             static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                             static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f};
}

std::array<float, 4> ShimmerTextField::sampleGradient(float x) const {
    if (!gradientColors || gradientCount <= 0 || !std::isfinite(x)) {
        return {0, 0, 0, 0};
    }
    // fmod keeps the sign of x, so a negative position is lifted by one: -0.25 becomes 0.75.
    x = x < 0.0f ? std::fmod(x, 1.0f) + 1.0f : std::fmod(x, 1.0f);
    // A negative whole number, or a negative value too small to change the sum, comes out of the
    // line above as exactly 1 and has to wrap to 0.
    if (x >= 1.0f) {
        x = 0.0f;
    }
    // With 4 stops, x = 0.9 gives a = 3.6: stop 3 blended 60% of the way toward stop 0, which
    // closes the loop without a seam. The remainder on i covers a product that rounds up to the
    // stop count.
    const float a = x * static_cast<float>(gradientCount);
    const int32_t i = static_cast<int32_t>(a) % gradientCount;
    const int32_t j = (i + 1) % gradientCount;
    const float f = a - static_cast<float>(static_cast<int32_t>(a));
    std::array<float, 4> out{};
    for (int k = 0; k < 4; ++k) {
        out[k] = gradientColors[i][k] + (gradientColors[j][k] - gradientColors[i][k]) * f;
    }
    return out;
}

void ShimmerTextField::syncGlyphColours() {
    const size_t glyphs = layoutRecord().glyphs().size();
    // Only a changed glyph count resets the colours to opaque white; a new text of the same length
    // keeps the old ones until they are coloured again.
    if (glyphColours_.size() != glyphs) {
        glyphColours_.assign(glyphs, GlyphColour{});
    }
}

void ShimmerTextField::colorGlyphs(int32_t first, int32_t end, int64_t argb) {
    // argb is 64 bits wide so that -1 stays apart from opaque white, which is 4294967295 here and
    // not -1.
    const uint32_t colour = argb == -1 ? shimmerArgbOf(getTextColour()) : static_cast<uint32_t>(argb);
    syncGlyphColours();
    const auto& records = layoutRecord().glyphs();
    first = std::max(first, 0);
    end = std::min<int32_t>(end, static_cast<int32_t>(glyphColours_.size()));
    for (int32_t g = first; g < end; ++g) {
        GlyphColour& out = glyphColours_[static_cast<size_t>(g)];
        // The test is on the resolved colour, so a field whose own colour equals the marker
        // follows the gradient too when it is passed as -1.
        if (gradientEnabled && colour == kGoldMarkerColour) {
            const auto& record = records[static_cast<size_t>(g)];
            // The glyph's distance from the text's start, in whole units.
            const float d = static_cast<float>(static_cast<int32_t>(record.penX) + record.xMin -
                                               static_cast<int32_t>(layoutRecord().minPenX()));
            // At a stretch of 1 the gradient repeats every 10 units of distance. For d = 5 and a
            // time of 0.25 the position is 0.5 - 0.25 = 0.25, which is stop 3 of 12. Subtracting
            // the time makes the colours travel toward larger x as it grows.
            const std::array<float, 4> c = sampleGradient(gradientStretch * d / 10.0f - gradientTime);
            for (int k = 0; k < 4; ++k) {
                out.argb[k] = static_cast<uint8_t>(static_cast<int>(c[static_cast<size_t>(k)] * 255.0f));
            }
        } else {
            out.argb[0] = static_cast<uint8_t>(colour >> 24);
            out.argb[1] = static_cast<uint8_t>(colour >> 16);
            out.argb[2] = static_cast<uint8_t>(colour >> 8);
            out.argb[3] = static_cast<uint8_t>(colour);
        }
        out.dirty = 1;
    }
}

void ShimmerTextField::addSparkle(std::unique_ptr<MovieClip> sparkle) {
    if (sparkle) {
        sparkle->setVisible(false);
        sparkles_.push_back(std::move(sparkle));
    }
}

void ShimmerTextField::throwSparkle(int32_t glyph) {
    if (!sparklesEnabled || sparkles_.empty()) {
        return;
    }
    // sparkleIndex is a public field, so it is brought back into range before it is used as an
    // index.
    sparkleIndex = std::clamp<int32_t>(sparkleIndex, 0, static_cast<int32_t>(sparkles_.size()) - 1);
    MovieClip& sparkle = *sparkles_[static_cast<size_t>(sparkleIndex)];
    sparkle.setVisible(true);
    sparkle.play();
    const int r = std::rand() % 100;
    // r runs from 0 to 99, which gives scales from 0.2 to 0.4475.
    sparkle.setScale((static_cast<float>(r) / 200.0f + 0.4f) * 0.5f);
    sparkle.setAlpha(0.0f);
    const auto& records = layoutRecord().glyphs();
    // For a glyph outside the layout the sparkle is still shown and counted, at the position it
    // had before.
    if (glyph >= 0 && static_cast<size_t>(glyph) < records.size()) {
        const GlyphPlacement& g = records[static_cast<size_t>(glyph)];
        const QuadRect bounds = getBounds();
        // Glyph metrics are in the renderer's scaled pixels, while the sparkle's position is in
        // the units of the field's bounds, hence the division. A scale that is not positive counts
        // as 1.
        const float s = drawScale > 0.0f ? drawScale : 1.0f;
        const float h = static_cast<float>(g.yMax - g.yMin);
        const float f1 = randomFraction();
        const float f2 = randomFraction();
        sparkle.setPosition(bounds.left + (g.penX + static_cast<float>(g.xMin)) / s,
                            bounds.top + (g.penY + static_cast<float>(g.yMin) + f1 * h * 0.25f + f2 * h * 0.5f) / s);
    }
    sparkleIndex = (sparkleIndex + 1) % static_cast<int32_t>(sparkles_.size());
    ++sparklesThrown;
}

bool ShimmerTextField::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                            uint32_t flags, float dt) {
    // Stored before anything else because throwSparkle, called further down, divides by it.
    if (context.renderer != nullptr) {
        drawScale = context.renderer->scale();
    }
    syncGlyphColours();
    const auto glyphs = static_cast<int32_t>(glyphColours_.size());
    if (glyphs > 0 && gradientColors) {
        // The glyph chosen for a new sparkle this frame, -1 for none.
        int32_t chosen = -1;
        if (gradientEnabled && sparklesEnabled && !sparkles_.empty()) {
            sparkleTimer += dt;
            // Ageing comes before throwing, so a sparkle thrown in this frame stays at alpha 0
            // until the next. At 4 per second it reaches the 0.6 limit after 0.15 s.
            for (const auto& sparkle : sparkles_) {
                if (sparkle->getPlayState() >= MovieClip::kStopped) {
                    sparkle->setVisible(false);
                } else if (sparkle->isVisible()) {
                    sparkle->setAlpha(std::min(kSparkleMaxAlpha, sparkle->getAlpha() + kSparkleFadeRate * dt));
                }
            }
            // With 20 glyphs a sparkle is due every 0.1 s. The timer restarts from zero and drops
            // any excess, so a long frame yields one sparkle, not several.
            if (sparkleTimer >= kSparkleCycle / static_cast<float>(glyphs)) {
                sparkleTimer = 0.0f;
                chosen = std::rand() % glyphs;
            }
        }
        gradientTime += gradientSpeed * dt;
        if (colorMode == 0) {
            colorGlyphs(0, glyphs, gradientEnabled ? int64_t{kGoldMarkerColour} : -1);
            if (chosen >= 0) {
                throwSparkle(chosen);
            }
        } else if (colorMode == 1) {
            // Each run ends where the next colour starts; the text before the first run keeps the field's
            // own colour and a sparkle lands only in a gold run.
            int32_t first = 0;
            int64_t colour = -1;
            // A run's colour is applied when the next run is met, since that is where its end
            // becomes known. With gold from glyph 3 and white from 8, the first pass colours 0 to
            // 2 in the field's own colour and the second colours 3 to 7 gold. A chosen glyph 5
            // keeps its place there, while a chosen 1 is moved to a random glyph from 3 to 7.
            for (const StyleRun& run : styleRuns) {
                const int32_t end = run.glyph;
                colorGlyphs(first, end, colour);
                // The first < end test skips empty runs, for which the range first to end - 1
                // would be reversed.
                if (first < end && chosen >= 0 && colour == int64_t{kGoldMarkerColour}) {
                    // A glyph past this run waits for a later gold run.
                    if (chosen >= first && chosen < end) {
                        throwSparkle(chosen);
                        chosen = -1;
                    } else if (chosen < first) {
                        throwSparkle(randomIntBetween(first, end - 1));
                        chosen = -1;
                    }
                }
                colour = run.argb;
                first = end;
            }
        }
    }
    return TextField::draw(context, parentMatrix, parentColour, flags, dt);
}

LabelledShimmerTextField::~LabelledShimmerTextField() { label = String(); }

EmbedTextField::EmbedTextField(const TextField& source, std::unique_ptr<DisplayObject> content)
    : content_(std::move(content)) {
    copyTextSettings(source);
    setMatrix(source.getMatrix());
    if (!content_) {
        reportError("embed text field: made without content", false);
        return;
    }
    // The holder gets a plain pointer; content_ keeps the ownership.
    holder_.addChild(content_.get());
    holder_.setVisible(true);
}

EmbedTextField::~EmbedTextField() {
    // The holder is a member of this field but sits in the parent's display list, so it must leave
    // that list before its memory goes.
    if (Sprite* parent = holder_.getParent()) {
        parent->removeChild(&holder_);
    }
    holder_.removeAllChildren();
}

EmbedTextField* replaceWithEmbedTextField(MovieClip* clip, const String& name, std::unique_ptr<DisplayObject> content) {
    if (clip == nullptr) {
        reportError((String("embed text field: no clip to find \"") + name + "\" in").c_str(), false);
        return nullptr;
    }
    TextField* field = clip->findTextFieldByString(name);
    if (field == nullptr || !clip->isInstance(field)) {
        String clipName = instanceNameOf(*clip);
        if (clipName.isEmpty()) {
            clipName = "(unnamed clip)";
        }
        reportError((String("embed text field: clip ") + clipName + " has no text field \"" + name + "\"").c_str(), false);
        return nullptr;
    }
    // The old field's settings and matrix are copied while it is still alive; after the reset
    // below, field points to nothing usable.
    auto made = std::make_unique<EmbedTextField>(*field, std::move(content));
    EmbedTextField* embed = made.get();
    std::unique_ptr<DisplayObject> old = clip->replaceChild(field, std::move(made));
    old.reset();
    embed->setVisible(true);
    // The index is looked up after the replacement, and one more puts the holder directly above
    // the new field. The clip owns the field, and the returned pointer is borrowed.
    clip->addChildAt(&embed->holder(), clip->getChildIndex(embed) + 1);
    embed->holder().setHitRect(embed->getBounds());
    return embed;
}

} // namespace ql
