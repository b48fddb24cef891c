#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "port/text/FontLibrary.h"
#include "render/TextureSlot.h"

// The glyph atlas of the text system: one RGBA bitmap into which each glyph is rasterised once, on first
// use, per font, glyph and padding, packed on shelves. Channel 0 holds the coverage, channel 1 the outline
// ring (the post-process hook) or the signed distance, channel 2 the drop shadow of distance-field glyphs,
// channel 3 the coverage.
//
// The cache is also the atlas's texture (a TextureSlot): uploadDirtyRows sends the rows changed since the
// last upload, under the same lock the rasteriser holds, so a row is never uploaded half-drawn.
//
// When the atlas is full every glyph is dropped (flush) and the request retried once; a flush bumps the
// layout generation so that text laid out against the old atlas lays itself out again. A glyph whose cell
// is larger than the whole atlas is refused without a flush.

namespace ql {

class Font;

// What a caller asks for: paddings already scaled to the drawn size.
struct GlyphStyle {
    int referenceSize = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
    bool fullCell = false;      // hand out the padded cell, not the inner glyph
    bool distanceField = false; // channel 1 the signed distance (spread: the top padding, at least 1)
};

// What the batch renderer draws: texture rectangle in 1/65535 of the atlas, pixel rectangle from the pen
// (y down), and a colour override filled by the layouts.
struct GlyphQuad {
    uint16_t uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint8_t colourFlag = 0;
    uint8_t colour[4] = {0, 0, 0, 0}; // alpha, red, green, blue
    uint8_t spare = 0;
};

// One rendered cell (padding and the gap pixel included) and where it sits from the pen.
struct AtlasCell {
    uint32_t glyph = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0;
    float advance = 0;
};

class GlyphAtlas {
public:
    static constexpr int kMaxExtent = 8192;
    enum class Render { Done, Full, Refused };

    // An RGBA atlas; null (reported) for a size outside 1..kMaxExtent or a format other than 0.
    static std::unique_ptr<GlyphAtlas> create(int width, int height, int format = 0);

    // Renders the glyph with the paddings around it (right and bottom include the gap pixel).
    Render renderGlyph(const PlatformFont& font, uint32_t glyph, AtlasCell& out, int top, int right, int bottom,
                       int left);
    void reset(); // empties the shelves; the caller clears the pixels

    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t* pixels() { return pixels_.data(); }
    const uint8_t* pixels() const { return pixels_.data(); }

private:
    GlyphAtlas(int width, int height);
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> scratch_;
    int cursorX_ = 0;
    int shelfTop_ = 0;
    int shelfBottom_ = 0;
};

class GlyphCache {
public:
    static constexpr int kMaxPadding = 64;

    // The process-wide cache: create replaces the old one (null when the atlas cannot be made).
    static GlyphCache* create(int width, int height);
    static GlyphCache* get();
    static void destroy();
    // Bumped by every flush of any cache.
    static uint32_t layoutGeneration();

    explicit GlyphCache(std::unique_ptr<GlyphAtlas> atlas);

    // Fills the quad of the glyph in the style, rendering it on first use; false with a zero quad when it
    // cannot be had (refused or still full after a flush).
    bool getGlyph(const PlatformFont& font, uint32_t glyph, GlyphQuad& quad, const GlyphStyle& style);

    // The glyph of a text font drawn at drawnSize: the paddings are the font's outline extents scaled to the
    // size (none for a colour face), the full cell its effect variant; a font without a real face gives a
    // zero quad. The second form takes the glyph from `font` (the run's face, a fallback face too) with
    // the owner's style.
    bool getGlyphForFont(uint32_t glyph, GlyphQuad& quad, Font& owner, float drawnSize);
    bool getGlyphForFont(const PlatformFont& font, uint32_t glyph, GlyphQuad& quad, const Font& owner,
                         float drawnSize);

    void flush();
    // The rows changed since the last upload, [top, bottom); empty when none. `markUploaded` clears them.
    bool dirtyRows(int& top, int& bottom) const;
    void markUploaded();

    // Brings the atlas texture up to the pixels on the device: the whole atlas when the slot has no texture
    // on that device yet, else the dirty rows only. True when something was uploaded.
    bool uploadDirtyRows(const std::shared_ptr<ql3dContext>& device);
    // Releases the atlas texture: the slot is emptied and lets go of its device. The next upload sends the
    // whole atlas again.
    void releaseTexture();
    // The atlas texture's slot (its texture is null before the first upload).
    const TextureSlot& textureSlot() const { return slot_; }

    int atlasWidth() const { return atlas_->width(); }
    int atlasHeight() const { return atlas_->height(); }
    const uint8_t* pixels() const { return atlas_->pixels(); }
    size_t entryCount() const { return entries_.size(); }

private:
    // The font's identity (face and size), the glyph and the whole style.
    using GlyphKey = std::tuple<int, int, uint32_t, int, int, int, int, int, bool>;
    struct GlyphEntry {
        uint16_t padded[4]; // uMin, uMax, vMin, vMax
        int16_t paddedRect[4]; // left, top, right, bottom
        uint16_t inner[4];
        int16_t innerRect[4];
    };

    void flushLocked();

    mutable std::mutex lock_;
    std::map<GlyphKey, GlyphEntry> entries_;
    std::unique_ptr<GlyphAtlas> atlas_;
    bool dirty_ = false;
    int dirtyTop_;
    int dirtyBottom_ = 0;
    int highWater_ = 0;
    TextureSlot slot_;
};

// The process-wide atlas as the renderer sees it (zero sizes and a null slot without a cache).
GlyphCache* createGlyphAtlas(int width, int height);
// Destroys the process-wide cache and moves the layout generation on, so that every laid-out text takes
// its glyphs again from the cache made next (createGlyphAtlas).
void resetGlyphCache();
int glyphAtlasWidth();
int glyphAtlasHeight();
const TextureSlot* glyphAtlasTextureSlot();
// Releases the process-wide atlas's texture (before its device shuts down); nothing without a cache.
void releaseGlyphAtlasTexture();
bool uploadGlyphAtlas(const std::shared_ptr<ql3dContext>& device);

// Fills channel 1 of the cell (stride: bytes a row of the RGBA bitmap) with the signed distance to the
// glyph's edge over `spread` pixels (at least 1), and channel 2 with its drop shadow over `shadow` rows.
void applyDistanceField(uint8_t* cell, int stride, int width, int height, int spread, int shadow);

} // namespace ql
