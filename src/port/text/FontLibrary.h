#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Font faces and sized fonts of the platform's text services.
//
// A FontLibrary holds faces loaded from memory or files (each kept in memory for the faces' lifetime) and
// hands out sized fonts, interned per (face, pixel size): asking twice gives the same PlatformFont. A
// fallback cascade (an ordered list of faces) supplies the characters a primary face lacks.
//
// Main thread only.

namespace ql {

// Vertical metrics in pixels; descent is positive below the baseline.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineGap = 0;
    float lineHeight() const { return ascent + descent + lineGap; }
};

// A glyph's bitmap box: width x height pixels, its left edge at `left` from the pen and its top row `top`
// pixels above the baseline; advance in pixels.
struct GlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    float advance = 0;
};

class FontLibrary;

// Receives a glyph's outline in pixels from the pen, y up; quadratic pieces arrive as quadTo.
class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void quadTo(float cx, float cy, float x, float y) = 0;
    virtual void curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void close() = 0;
};

class PlatformFont {
public:
    ~PlatformFont();
    PlatformFont(const PlatformFont&) = delete;
    PlatformFont& operator=(const PlatformFont&) = delete;

    int faceId() const { return faceId_; }
    float size() const { return size_; }
    const FontMetrics& metrics() const { return metrics_; }
    // The glyph of a code point; 0 when the face has none.
    uint32_t glyphFor(char32_t codePoint) const;
    // The horizontal advance of a glyph in pixels.
    float advance(uint32_t glyph) const;
    // The box the glyph's bitmap will take, without rendering it; false when the glyph cannot be loaded.
    bool measureGlyph(uint32_t glyph, GlyphImage& out) const;
    // Renders the glyph's coverage (one byte a pixel) into dst, row r at dst + r * stride. False, with dst
    // untouched, when the glyph cannot be rendered or its box exceeds capWidth x capHeight; out gets the box
    // in either case when known.
    bool rasterize(uint32_t glyph, uint8_t* dst, int stride, int capWidth, int capHeight, GlyphImage& out) const;
    // The glyph of a colour face (hasColourGlyphs) in premultiplied RGBA, four bytes a pixel, scaled from
    // the face's nearest bitmap strike to the size; the same box as measureGlyph. False as rasterize.
    bool rasterizeColour(uint32_t glyph, uint8_t* dst, int stride, int capWidth, int capHeight, GlyphImage& out) const;

    // Feeds the glyph's outline to the sink, each contour closed; false when the glyph has none to give
    // (a bitmap glyph or an id out of range). An empty glyph (a space) gives true and no calls.
    bool outline(uint32_t glyph, OutlineSink& sink) const;

    // The shaping font (hb_font_t*) for the typesetter.
    void* shapingFont() const;
    // The face carries colour glyphs (an emoji font); their cells are drawn as they are, not tinted.
    bool hasColourGlyphs() const;

private:
    friend class FontLibrary;

    struct Impl;
    PlatformFont(int faceId, float size, std::unique_ptr<Impl> impl);

    int faceId_;
    float size_;
    FontMetrics metrics_;
    std::unique_ptr<Impl> impl_;
};

class FontLibrary {
public:
    static constexpr size_t kMaxFaceBytes = 64u << 20;
    static constexpr float kMinSize = 1.0f;
    static constexpr float kMaxSize = 1024.0f;

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Adds a face from font bytes (face `index` of a collection); its id, or -1 (reported) when the bytes
    // are no font or too large.
    int addFace(std::vector<uint8_t> bytes, const std::string& family, int index = 0);
    // addFace for bytes that may hold no font (a file tried as one): -1 without a report when they do not.
    int tryAddFace(std::vector<uint8_t> bytes, const std::string& family, int index = 0);
    // Adds a face from a file; family empty: the face's own family name.
    int addFaceFile(const std::string& path, const std::string& family = {}, int index = 0);
    // The first face of the family (case-sensitive), or -1.
    int findFamily(const std::string& family) const;
    const std::string& familyName(int faceId) const;
    // The face's full name ("DejaVu Sans Bold") and PostScript name ("DejaVuSans-Bold") from its name
    // table; empty when the face has none (or for an unknown face).
    std::string fullName(int faceId) const;
    std::string postScriptName(int faceId) const;
    // The first face whose family, full or PostScript name is `name` (case-sensitive), or -1.
    int findNamed(const std::string& name) const;
    int faceCount() const { return static_cast<int>(faces_.size()); }

    // The font of a face at a pixel size (clamped to kMinSize..kMaxSize; sizes equal to 1/64 pixel are one
    // font); null for an unknown face.
    PlatformFont* font(int faceId, float sizePx);

    // The cascade consulted, in order, for characters a primary face lacks.
    void setFallbacks(std::vector<int> faceIds);
    const std::vector<int>& fallbacks() const { return fallbacks_; }
    // The first of the primary face and the cascade that has the code point; the primary when none has.
    int faceFor(int primary, char32_t codePoint) const;
    bool hasGlyph(int faceId, char32_t codePoint) const;

    // Adds the system faces found (DejaVu Sans, then Noto Sans, Noto Sans CJK, where
    // installed) to the faces and the end of the cascade; the number added.
    int addSystemFallbacks();

private:
    struct Face;
    int addFaceOf(std::vector<uint8_t> bytes, const std::string& family, int index, bool report);
    std::vector<std::unique_ptr<Face>> faces_;
    std::map<std::pair<int, int>, std::unique_ptr<PlatformFont>> fonts_;
    std::vector<int> fallbacks_;
    void* library_ = nullptr; // FT_Library
};

// A face's names written into `buffer` as zero-terminated UTF-8 (at most `capacity` bytes; the terminator
// at the name's length when it fits, else at capacity - 1); the number of bytes copied, or -1 when the face has
// no such name or the buffer is unusable. A name longer than the buffer is cut (its last byte gives way to
// the terminator).
int copyFontFamilyName(const FontLibrary& library, int faceId, char* buffer, int capacity);
int copyFontFullName(const FontLibrary& library, int faceId, char* buffer, int capacity);
int copyFontPostScriptName(const FontLibrary& library, int faceId, char* buffer, int capacity);

} // namespace ql
