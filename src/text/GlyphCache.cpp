/*
 * Draws glyphs on demand into one shared RGBA atlas and hands out quads that point into it.
 * getGlyphForFont turns a font's outline values into padding, and getGlyph looks the glyph up or
 * has GlyphAtlas::renderGlyph place and draw it, then applies the distance field or the effect
 * hook. Each new cell widens a range of dirty rows, which uploadDirtyRows later copies to the
 * texture. When the atlas is full everything is dropped and drawn anew, and the layout generation
 * rises so that holders of old quads can notice. One mutex guards entries, pixels and dirty rows
 * through these steps.
 */
#include "text/GlyphCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"
#include "text/Font.h"
#include "text/StartupFontSetup.h"

namespace ql {

namespace {

std::unique_ptr<GlyphCache> gCache;
// Kept outside the cache so that the number goes on rising when a cache is destroyed and another
// made; atomic because layoutGeneration reads it without the cache's lock.
std::atomic<uint32_t> gLayoutGeneration{0};

// Maps a pixel edge to a 16-bit texture coordinate, cutting the fraction: edge 512 of 1024 gives
// 32767.5, stored as 32767, and the far edge gives 65535.
uint16_t fraction(int pixel, int extent) {
    const double f = static_cast<double>(pixel) / static_cast<double>(extent) * 65535.0;
    return static_cast<uint16_t>(std::clamp(f, 0.0, 65535.0));
}

int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Squared distance transform of one line (lower envelope of parabolas).
void distance1d(const float* f, int n, float* d, int* v, float* z) {
    // The largest finite float marks "no source here". Two of them subtract to 0 in meet, where
    // two real infinities would give NaN and spoil the comparisons.
    const float inf = std::numeric_limits<float>::max();
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    // v holds the sources whose parabolas form the envelope and z[k] is where parabola k takes
    // over. A new parabola that takes over at or before z[k] hides parabola k, which is popped.
    // For f = {0, inf, inf} only source 0 matters, and d becomes {0, 1, 4}.
    for (int q = 1; q < n; ++q) {
        auto meet = [&](int p) {
            return ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) / (2.0f * (q - p));
        };
        float s = meet(v[k]);
        while (k > 0 && s <= z[k]) {
            --k;
            s = meet(v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const float dq = static_cast<float>(q - v[k]);
        // A cell whose best source is itself "no source" stays at that mark, so a line without
        // sources passes through unchanged for the second pass to fill.
        d[q] = f[v[k]] >= inf ? inf : std::min(inf, dq * dq + f[v[k]]);
    }
}

void distance2d(std::vector<float>& grid, int w, int h) {
    const int n = std::max(w, h);
    // z needs one element more than the others, since distance1d writes z[k + 1] with k up to n -
    // 1.
    std::vector<float> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
    std::vector<int> v(static_cast<size_t>(n));
    // Columns first, then rows over their results; this works because squared distances add up. A
    // source 4 rows and 3 columns away leaves 16 in its own row after the first pass and 9 + 16 =
    // 25 after the second.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y * w + x)];
        distance1d(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y * w + x)] = d[static_cast<size_t>(y)];
    }
    for (int y = 0; y < h; ++y) {
        std::memcpy(f.data(), &grid[static_cast<size_t>(y * w)], sizeof(float) * static_cast<size_t>(w));
        distance1d(f.data(), w, d.data(), v.data(), z.data());
        std::memcpy(&grid[static_cast<size_t>(y * w)], d.data(), sizeof(float) * static_cast<size_t>(w));
    }
}

} // namespace

// Reads coverage from channel 0, writes a signed distance to channel 1 and a copy of it stretched
// downwards to channel 2; channel 3 keeps its value. The stride is in bytes.
void applyDistanceField(uint8_t* cell, int stride, int width, int height, int spread, int shadow) {
    if (!cell || width <= 0 || height <= 0) return;
    const float inf = std::numeric_limits<float>::max();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<float> in(count), out(count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float c = cell[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4] / 255.0f;
            const size_t i = static_cast<size_t>(y * width + x);
            // The seeds are not plain zeros: partial coverage adds a small squared offset, which
            // shifts the edge within a pixel. The two thresholds overlap, so a coverage byte of
            // 127 seeds both grids.
            in[i] = c < 128.0f / 255.0f ? c : inf;          // distance to the nearest outside pixel
            out[i] = c > 126.0f / 255.0f ? 1.0f - c : inf;  // distance to the nearest inside pixel
        }
    }
    distance2d(in, width, height);
    distance2d(out, width, height);
    const float s = static_cast<float>(std::max(1, spread));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y * width + x);
            // A grid without any source gets a huge distance that the clamp below turns into -1 or
            // 1, so a blank cell ends up with 0 in channel 1.
            const float dIn = in[i] >= inf ? 1e6f : std::sqrt(in[i]);
            const float dOut = out[i] >= inf ? 1e6f : std::sqrt(out[i]);
            // The outline lies near the middle of the byte range. With spread 4, a fully covered
            // pixel 2 away from the nearest empty one gives 0.5 and is stored as 191; an empty
            // pixel 2 outside gives -0.5 and is stored as 63.
            const float d = std::clamp((dIn - dOut) / s, -1.0f, 1.0f);
            cell[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4 + 1] =
                static_cast<uint8_t>((d * 0.5f + 0.5f) * 255.0f);
        }
    }
    // Channel 2 takes the largest distance value among the pixel and the reach pixels above it:
    // shadow 3 looks at two rows above, while shadow 1 or less just copies channel 1.
    const int reach = std::max(0, shadow - 1);
    for (int y = height - 1; y >= 0; --y) { // bottom up, so every pixel reads unchanged channel 1 above it
        for (int x = 0; x < width; ++x) {
            uint8_t best = 0;
            for (int a = 0; a <= reach && y - a >= 0; ++a) {
                best = std::max(best, cell[static_cast<size_t>(y - a) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4 + 1]);
            }
            cell[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4 + 2] = best;
        }
    }
}

GlyphAtlas::GlyphAtlas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

std::unique_ptr<GlyphAtlas> GlyphAtlas::create(int width, int height, int format) {
    if (format != 0 || width < 1 || height < 1 || width > kMaxExtent || height > kMaxExtent) {
        reportError("GlyphAtlas: no atlas of that size or format", true);
        return nullptr;
    }
    return std::unique_ptr<GlyphAtlas>(new GlyphAtlas(width, height));
}

// Only the packing position goes back; the pixels stay. renderGlyph writes no blank padding, so
// the old pixels must be cleared as well, as flushLocked does.
void GlyphAtlas::reset() {
    cursorX_ = shelfTop_ = shelfBottom_ = 0;
}

// Packs cells left to right on shelves, each new shelf starting where the last one ended. The
// paddings are blank pixels around the glyph's box and count towards the cell's size.
GlyphAtlas::Render GlyphAtlas::renderGlyph(const PlatformFont& font, uint32_t glyph, AtlasCell& out, int top,
                                           int right, int bottom, int left) {
    out = AtlasCell{};
    GlyphImage box;
    if (!font.measureGlyph(glyph, box)) box = GlyphImage{};
    const int cw = left + right + box.width;
    const int ch = top + bottom + box.height;
    // Tested before the shelf state changes, so a refused glyph costs no room. It also means that
    // a glyph which passes here fits an empty atlas.
    if (cw > width_ || ch > height_) return Render::Refused;
    if (width_ - cursorX_ < cw) {
        cursorX_ = 0;
        shelfTop_ = shelfBottom_;
    }
    // The open shelf is the lowest one, so it can grow without touching other cells. Cells sit on
    // its current bottom: heights 20, 30 and 20 on a first shelf get y 0, 0 and 10.
    if (shelfBottom_ - shelfTop_ < ch) shelfBottom_ = shelfTop_ + ch;
    // The shelf has already moved past the atlas here, so later glyphs are reported Full too until
    // reset is called.
    if (shelfBottom_ > height_) return Render::Full;
    out.glyph = glyph;
    out.x = cursorX_;
    out.y = shelfBottom_ - ch;
    out.width = cw;
    out.height = ch;
    // Offsets of the cell's corner, padding included: with box.left 1 and left padding 2 the x
    // offset is -1; with box.top 12 and top padding 2 the y offset is -14.
    out.xOffset = box.left - left;
    out.yOffset = -box.top - top;
    out.advance = box.advance;
    cursorX_ += cw;
    if (box.width > 0 && box.height > 0 && font.hasColourGlyphs()) {
        // A colour glyph's own premultiplied pixels.
        scratch_.assign(static_cast<size_t>(box.width) * static_cast<size_t>(box.height) * 4, 0);
        GlyphImage image;
        // When drawing fails the cell stays blank but is still Done, so the caller stores it and
        // does not try the glyph again for each use.
        if (font.rasterizeColour(glyph, scratch_.data(), box.width * 4, box.width, box.height, image)) {
            for (int r = 0; r < image.height; ++r) {
                uint8_t* row = pixels_.data() + (static_cast<size_t>(out.y + top + r) * static_cast<size_t>(width_) +
                                                 static_cast<size_t>(out.x + left)) * 4;
                std::memcpy(row, scratch_.data() + static_cast<size_t>(r) * static_cast<size_t>(box.width) * 4,
                            static_cast<size_t>(image.width) * 4);
            }
        }
    } else if (box.width > 0 && box.height > 0) {
        scratch_.assign(static_cast<size_t>(box.width) * static_cast<size_t>(box.height), 0);
        GlyphImage image;
        if (font.rasterize(glyph, scratch_.data(), box.width, box.width, box.height, image)) {
            // Opaque white: every channel starts with the coverage.
            for (int r = 0; r < image.height; ++r) {
                uint8_t* row = pixels_.data() + (static_cast<size_t>(out.y + top + r) * static_cast<size_t>(width_) +
                                                 static_cast<size_t>(out.x + left)) * 4;
                for (int c = 0; c < image.width; ++c) {
                    std::memset(row + c * 4, scratch_[static_cast<size_t>(r * box.width + c)], 4);
                }
            }
        }
    }
    return Render::Done;
}

GlyphCache* GlyphCache::create(int width, int height) {
    // The old cache goes first, so a refused size leaves no cache at all, and pointers from an
    // earlier create or get are invalid either way.
    destroy();
    std::unique_ptr<GlyphAtlas> atlas = GlyphAtlas::create(width, height);
    if (!atlas) return nullptr;
    gCache = std::make_unique<GlyphCache>(std::move(atlas));
    return gCache.get();
}

GlyphCache* GlyphCache::get() { return gCache.get(); }
// Quads laid out against the old atlas point at glyphs that are gone: the generation moves on so that
// their holders lay their texts out again.
void GlyphCache::destroy() {
    gCache.reset();
    ++gLayoutGeneration;
}
uint32_t GlyphCache::layoutGeneration() { return gLayoutGeneration.load(); }

// A top at the atlas height is the empty dirty range, ready for std::min. The initializer reads
// atlas_, so atlas_ must be declared before dirtyTop_ in the class.
GlyphCache::GlyphCache(std::unique_ptr<GlyphAtlas> atlas) : atlas_(std::move(atlas)), dirtyTop_(atlas_->height()) {}

bool GlyphCache::getGlyph(const PlatformFont& font, uint32_t glyph, GlyphQuad& quad, const GlyphStyle& style) {
    std::lock_guard<std::mutex> guard(lock_);
    const int top = std::clamp(style.top, 0, kMaxPadding), right = std::clamp(style.right, 0, kMaxPadding);
    const int bottom = std::clamp(style.bottom, 0, kMaxPadding), left = std::clamp(style.left, 0, kMaxPadding);
    // Everything that changes the cell's pixels or padding is part of the key, with the size in
    // 64ths (12.5 becomes 800). fullCell is left out because an entry stores both rectangles.
    const GlyphKey key{font.faceId(), static_cast<int>(std::lround(font.size() * 64.0f)), glyph, style.referenceSize,
                  top, right, bottom, left, style.distanceField};
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        AtlasCell cell;
        GlyphAtlas::Render result = atlas_->renderGlyph(font, glyph, cell, top, right + 1, bottom + 1, left);
        if (result == GlyphAtlas::Render::Full) {
            // The flush drops every entry and moves the layout generation on, so quads handed out
            // earlier no longer fit. The second try cannot be Full, since a cell too large for an
            // empty atlas is Refused.
            flushLocked();
            result = atlas_->renderGlyph(font, glyph, cell, top, right + 1, bottom + 1, left);
        }
        if (result != GlyphAtlas::Render::Done) {
            if (result == GlyphAtlas::Render::Refused) reportError("GlyphCache: a glyph larger than the atlas", true);
            quad = GlyphQuad{};
            return false;
        }
        const int w = atlas_->width(), h = atlas_->height();
        // The cell ends in a blank gap column and row that keep filtering away from the next cell; the
        // quads stop before them (a quad reaching into the gap samples its neighbour's first pixels).
        const int cellWidth = cell.width - 1;
        const int cellHeight = cell.height - 1;
        GlyphEntry e;
        e.padded[0] = fraction(cell.x, w);
        e.padded[1] = fraction(cell.x + cellWidth, w);
        e.padded[2] = fraction(cell.y, h);
        e.padded[3] = fraction(cell.y + cellHeight, h);
        e.paddedRect[0] = clamp16(cell.xOffset);
        e.paddedRect[1] = clamp16(cell.yOffset);
        e.paddedRect[2] = clamp16(cell.xOffset + cellWidth);
        e.paddedRect[3] = clamp16(cell.yOffset + cellHeight);
        e.inner[0] = fraction(cell.x + left, w);
        e.inner[1] = fraction(cell.x + cellWidth - right, w);
        e.inner[2] = fraction(cell.y + top, h);
        e.inner[3] = fraction(cell.y + cellHeight - bottom, h);
        e.innerRect[0] = clamp16(cell.xOffset + left);
        e.innerRect[1] = clamp16(cell.yOffset + top);
        e.innerRect[2] = clamp16(cell.xOffset + cellWidth - right);
        e.innerRect[3] = clamp16(cell.yOffset + cellHeight - bottom);
        found = entries_.emplace(key, e).first;

        uint8_t* origin = atlas_->pixels() + (static_cast<size_t>(cell.y) * static_cast<size_t>(w) + static_cast<size_t>(cell.x)) * 4;
        if (font.hasColourGlyphs()) {
            // A colour glyph keeps its own colours: no distance field, no effect pass.
        } else if (style.distanceField) {
            // Runs over the whole cell, gap included. Top padding 2 and bottom padding 5 give
            // spread 2 and shadow 3.
            applyDistanceField(origin, w * 4, cell.width, cell.height, top, bottom - top);
        } else if (GlyphPostProcess hook = getGlyphPostProcess()) {
            hook(cell.x, cell.y, cell.width, cell.height, w, h, atlas_->pixels(), top, right, bottom, left);
        }
        // The range is widened by a row on each side, within the atlas: a cell at y 10 with height
        // 20 marks rows 9 up to, but not including, 31.
        dirtyTop_ = std::max(0, std::min(dirtyTop_, cell.y - 1));
        dirtyBottom_ = std::max(dirtyBottom_, std::min(h, cell.y + cell.height + 1));
        // Never lowered, even by a flush, so it bounds all rows drawn to and lets flushLocked
        // clear just those.
        highWater_ = std::max(highWater_, dirtyBottom_);
        dirty_ = true;
    }
    const GlyphEntry& e = found->second;
    const uint16_t* uv = style.fullCell ? e.padded : e.inner;
    const int16_t* rect = style.fullCell ? e.paddedRect : e.innerRect;
    quad = GlyphQuad{};
    // The two arrays differ in order: texture coordinates are stored as left, right, top, bottom,
    // but rectangles as left, top, right, bottom.
    quad.uMin = uv[0];
    quad.vMin = uv[2];
    quad.uMax = uv[1];
    quad.vMax = uv[3];
    quad.x0 = rect[0];
    quad.y0 = rect[1];
    quad.x1 = rect[2];
    quad.y1 = rect[3];
    return true;
}

bool GlyphCache::getGlyphForFont(uint32_t glyph, GlyphQuad& quad, Font& owner, float drawnSize) {
    PlatformFont* font = owner.getPlatformFont();
    if (font == nullptr) {
        quad = GlyphQuad{};
        return false;
    }
    return getGlyphForFont(*font, glyph, quad, owner, drawnSize);
}

// The drawing font is passed apart from the owner, so a glyph drawn with another face still gets
// the owner's outline padding and effect variant.
bool GlyphCache::getGlyphForFont(const PlatformFont& font, uint32_t glyph, GlyphQuad& quad, const Font& owner,
                                 float drawnSize) {
    GlyphStyle style;
    style.referenceSize = owner.getOutlineReferenceSize();
    if (!font.hasColourGlyphs()) { // a colour face's glyphs carry their own colours, no outline room
        // The limit is applied while the extent is unsigned, so a huge value cannot turn negative
        // in the cast to int.
        style.top = static_cast<int>(std::min<uint32_t>(owner.scaledOutlineExtent(0, drawnSize), kMaxPadding));
        style.right = static_cast<int>(std::min<uint32_t>(owner.scaledOutlineExtent(1, drawnSize), kMaxPadding));
        style.bottom = static_cast<int>(std::min<uint32_t>(owner.scaledOutlineExtent(2, drawnSize), kMaxPadding));
        style.left = static_cast<int>(std::min<uint32_t>(owner.scaledOutlineExtent(3, drawnSize), kMaxPadding));
    }
    style.fullCell = owner.getEffectVariant() != 0;
    return getGlyph(font, glyph, quad, style);
}

void GlyphCache::flush() {
    std::lock_guard<std::mutex> guard(lock_);
    flushLocked();
}

// The caller must hold lock_. getGlyph calls this and not flush, because a std::mutex may not be
// locked again by the thread that holds it.
void GlyphCache::flushLocked() {
    entries_.clear();
    std::memset(atlas_->pixels(), 0, static_cast<size_t>(atlas_->width()) * static_cast<size_t>(highWater_) * 4);
    atlas_->reset();
    dirtyTop_ = atlas_->height();
    dirtyBottom_ = 0;
    ++gLayoutGeneration;
}

bool GlyphCache::dirtyRows(int& top, int& bottom) const {
    std::lock_guard<std::mutex> guard(lock_);
    top = dirtyTop_;
    bottom = dirtyBottom_;
    return dirty_ && bottom > top;
}

void GlyphCache::markUploaded() {
    std::lock_guard<std::mutex> guard(lock_);
    dirty_ = false;
    dirtyTop_ = atlas_->height();
    dirtyBottom_ = 0;
}

void GlyphCache::releaseTexture() {
    // Only the texture is given up; entries and pixels stay, so existing quads keep their meaning
    // and the generation does not move.
    std::lock_guard<std::mutex> guard(lock_);
    slot_.destroy();
}

bool GlyphCache::uploadDirtyRows(const std::shared_ptr<ql3dContext>& device) {
    if (device == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    const int width = atlas_->width();
    const int height = atlas_->height();
    // A missing texture or one of another device has none of the atlas, so all rows are sent
    // whatever the dirty range says.
    const bool fresh = slot_.texture == nullptr || slot_.texture->device() != device;
    if (!fresh && (!dirty_ || dirtyBottom_ <= dirtyTop_)) {
        return false;
    }
    const int top = fresh ? 0 : std::max(0, dirtyTop_);
    const int bottom = fresh ? height : std::min(height, dirtyBottom_);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Holds just the rows to send: at width 1024 a row is 4096 bytes, so rows 9 to 31 take 22 *
    // 4096 = 90112 bytes.
    MappedBuffer rows = MappedBuffer::createAnonymous(rowBytes * static_cast<size_t>(bottom - top));
    if (rows.data() == nullptr) {
        return false;
    }
    std::memcpy(rows.data(), atlas_->pixels() + rowBytes * static_cast<size_t>(top), rows.length());
    bool uploaded = false;
    if (fresh) {
        slot_.reset();
        slot_.loader.device = device;
        slot_.loader.premultiplyAlpha = true; // the cells hold premultiplied colour
        slot_.name = "glyph atlas";
        uploaded = slot_.create(width, height, GlPixelCodes::kRgba, GlPixelCodes::kUnsignedByte, rows, 1, 1) != nullptr;
    } else {
        uploaded = slot_.uploadRows(rows, 0, static_cast<uint32_t>(top), static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(bottom - top), static_cast<int>(GlPixelCodes::kUnsignedByte),
                                    0);
    }
    // After a failed upload the dirty range is kept, so the next call tries the same rows again.
    if (uploaded) {
        dirty_ = false;
        dirtyTop_ = height;
        dirtyBottom_ = 0;
    }
    return uploaded;
}

GlyphCache* createGlyphAtlas(int width, int height) { return GlyphCache::create(width, height); }
void resetGlyphCache() {
    GlyphCache::destroy();
    ++gLayoutGeneration;
}
int glyphAtlasWidth() { return GlyphCache::get() != nullptr ? GlyphCache::get()->atlasWidth() : 0; }
int glyphAtlasHeight() { return GlyphCache::get() != nullptr ? GlyphCache::get()->atlasHeight() : 0; }
const TextureSlot* glyphAtlasTextureSlot() {
    return GlyphCache::get() != nullptr ? &GlyphCache::get()->textureSlot() : nullptr;
}
// False covers several cases: no cache, no device, nothing to send, or a failed upload.
bool uploadGlyphAtlas(const std::shared_ptr<ql3dContext>& device) {
    return GlyphCache::get() != nullptr && GlyphCache::get()->uploadDirtyRows(device);
}

void releaseGlyphAtlasTexture() {
    if (GlyphCache* cache = GlyphCache::get()) {
        cache->releaseTexture();
    }
}

} // namespace ql
