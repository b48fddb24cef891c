/*
 * Opens font data with FreeType for pixels, outlines and names, and with HarfBuzz for metrics and
 * advances. Bytes come in through the addFace calls and become a face whose id is its position in
 * faces_; font() then opens the same bytes again at one size and caches the result. Measuring,
 * rasterizing and outlining each load a glyph into that sized face's single glyph slot, so what
 * the slot holds lasts only until the next load. Sizes and distances inside are 26.6 fixed point,
 * 64 units to the pixel.
 */
#include "port/text/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "core/Log.h"

namespace ql {

// An added font, tied to no size. FreeType and HarfBuzz both read the bytes in place, so they are
// shared with each font opened from this face and must not be changed or resized while one is
// alive.
struct FontLibrary::Face {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    std::string family;
    int index = 0;
    FT_Face probe = nullptr; // unsized: character lookups only
    hb_face_t* shapingFace = nullptr;
    // The body runs before the members are destroyed, so both handles are released while the bytes
    // still exist.
    ~Face() {
        if (probe) FT_Done_Face(probe);
        if (shapingFace) hb_face_destroy(shapingFace);
    }
};

// Holds a FreeType face of its own, because the chosen size and the glyph slot are state of the
// face: two sizes sharing one would overwrite each other.
struct PlatformFont::Impl {
    std::shared_ptr<std::vector<uint8_t>> bytes; // keeps the face's memory alive
    FT_Face face = nullptr;
    hb_font_t* shaping = nullptr;
    bool colour = false;      // FT_HAS_COLOR: glyphs load as BGRA bitmaps
    float bitmapScale = 1.0f; // the size over the selected strike's, for a face of bitmap strikes only
    ~Impl() {
        if (shaping) hb_font_destroy(shaping);
        if (face) FT_Done_Face(face);
    }
};

// The shaping font must already be scaled to 26.6 pixels. HarfBuzz gives a descender below the
// baseline as negative, so it is negated: an ascender of 1216 becomes 19.0 and a descender of -320
// becomes 5.0.
PlatformFont::PlatformFont(int faceId, float size, std::unique_ptr<Impl> impl)
    : faceId_(faceId), size_(size), impl_(std::move(impl)) {
    hb_font_extents_t extents{};
    hb_font_get_h_extents(impl_->shaping, &extents);
    metrics_.ascent = static_cast<float>(extents.ascender) / 64.0f;
    metrics_.descent = static_cast<float>(-extents.descender) / 64.0f;
    metrics_.lineGap = static_cast<float>(extents.line_gap) / 64.0f;
}

// Defaulted here, where Impl is complete, as unique_ptr needs in order to delete it.
PlatformFont::~PlatformFont() = default;

// The pointer is an hb_font_t that this object still owns: it ends with the font, and the caller
// must not destroy it.
void* PlatformFont::shapingFont() const { return impl_->shaping; }

// Maps one character with no shaping, so no ligatures or contextual forms. Glyph 0, the font's
// missing glyph, stands for a character it lacks.
uint32_t PlatformFont::glyphFor(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(impl_->shaping, codePoint, &glyph) ? glyph : 0;
}

// Scaled by HarfBuzz from the font's own tables. The advance in GlyphImage comes from FreeType's
// loaded glyph instead, where hinting may have rounded it, so the two can differ slightly.
float PlatformFont::advance(uint32_t glyph) const {
    return static_cast<float>(hb_font_get_glyph_h_advance(impl_->shaping, glyph)) / 64.0f;
}

namespace {

// Shared by measureGlyph and rasterize, so the box measured belongs to the same hinted outline
// that is drawn.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

bool loadGlyph(FT_Face face, uint32_t glyph) {
    if (glyph >= static_cast<uint32_t>(face->num_glyphs)) return false;
    return FT_Load_Glyph(face, glyph, kLoadFlags) == 0;
}

} // namespace

namespace {

// Loads a colour glyph as a BGRA (or grey) bitmap and gives its box scaled to the font's size.
bool loadColourGlyph(FT_Face face, uint32_t glyph, float scale, GlyphImage& out) {
    // The glyph must exist before FreeType is asked; on success it stays in the face's slot, where
    // rasterizeColour reads its pixels.
    if (glyph >= static_cast<uint32_t>(face->num_glyphs) || FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // A colour font can also hold plain outline glyphs; these are rendered to grey coverage here.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 4096 || bitmap.rows > 4096) return false;
    // An empty glyph stays empty, but one with pixels never shrinks to nothing: 3 pixels at scale
    // 0.1 round to 0 and are raised to 1.
    out.width = bitmap.width == 0 ? 0 : std::max(1, static_cast<int>(std::lround(bitmap.width * scale)));
    out.height = bitmap.rows == 0 ? 0 : std::max(1, static_cast<int>(std::lround(bitmap.rows * scale)));
    // Rounded down, so the box never starts to the right of the scaled edge: -3 at scale 0.25 is
    // -0.75 and gives -1.
    out.left = static_cast<int>(std::floor(static_cast<float>(slot->bitmap_left) * scale));
    out.top = static_cast<int>(std::lround(static_cast<float>(slot->bitmap_top) * scale));
    out.advance = static_cast<float>(slot->advance.x) / 64.0f * scale;
    return true;
}

} // namespace

// Fails for a font without colour glyphs. The box is filled in before the target is checked, so a
// call refused for lack of room still tells the size needed.
bool PlatformFont::rasterizeColour(uint32_t glyph, uint8_t* dst, int stride, int capWidth, int capHeight,
                                   GlyphImage& out) const {
    out = GlyphImage{};
    FT_Face face = impl_->face;
    if (!impl_->colour || !loadColourGlyph(face, glyph, impl_->bitmapScale, out)) return false;
    // The stride counts bytes and a pixel takes four, so a glyph 10 wide needs a stride of at
    // least 40.
    if (out.width > capWidth || out.height > capHeight || (out.height > 0 && stride < out.width * 4)) return false;
    // A glyph without pixels, such as a space, succeeds before the target pointer is looked at, so
    // null will do for it.
    if (out.width == 0 || out.height == 0) return true;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const bool bgra = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (dst == nullptr || (!bgra && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) return false;
    const int sw = static_cast<int>(bitmap.width), sh = static_cast<int>(bitmap.rows);
    auto source = [&](int x, int y, int c) -> uint32_t { // premultiplied R, G, B, A
        const int pitch = bitmap.pitch;
        // A negative pitch means the rows are stored bottom first. With 3 rows of 8 bytes the top
        // row, y = 0, then starts at byte 16.
        const uint8_t* row = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch
                                        : bitmap.buffer + static_cast<ptrdiff_t>(sh - 1 - y) * -pitch;
        if (!bgra) return row[x]; // grey coverage: white
        // Indexed by target channel: red, channel 0, is byte 2 of a BGRA pixel.
        static constexpr int kFromBgra[4] = {2, 1, 0, 3};
        return row[x * 4 + kFromBgra[c]];
    };
    // Each target pixel averages the source pixels its area covers.
    for (int y = 0; y < out.height; ++y) {
        // Shrinking 5 rows to 2 gives the bands 0-1 and 2-4, with no gap or overlap. Enlarging 2
        // rows to 4 would give some empty bands, so the end is raised to cover at least one row,
        // which is then repeated.
        const int y0 = y * sh / out.height, y1 = std::max(y0 + 1, (y + 1) * sh / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * sw / out.width, x1 = std::max(x0 + 1, (x + 1) * sw / out.width);
            // 32 bits suffice because loadColourGlyph refuses bitmaps over 4096 on a side: all of
            // such a bitmap averaged into one pixel sums to at most 4096 * 4096 * 255 =
            // 4278190080.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1 && sy < sh; ++sy) {
                for (int sx = x0; sx < x1 && sx < sw; ++sx) {
                    for (int c = 0; c < 4; ++c) sum[c] += source(sx, sy, c);
                }
            }
            // Counts the same clipped area as the loops above. Averaging premultiplied values lets
            // transparent pixels add no colour of their own.
            const uint32_t n = static_cast<uint32_t>((std::min(y1, sh) - y0) * (std::min(x1, sw) - x0));
            uint8_t* px = dst + static_cast<ptrdiff_t>(y) * stride + x * 4;
            for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(n ? sum[c] / n : 0);
        }
    }
    return true;
}

// Finds the box without drawing. Colour fonts go through the same scaling as rasterizeColour, so
// both report the same box.
bool PlatformFont::measureGlyph(uint32_t glyph, GlyphImage& out) const {
    out = GlyphImage{};
    FT_Face face = impl_->face;
    if (impl_->colour) return loadColourGlyph(face, glyph, impl_->bitmapScale, out);
    if (!loadGlyph(face, glyph)) return false;
    FT_GlyphSlot slot = face->glyph;
    FT_BBox box;
    // The control box also encloses the curves' control points, so it may be larger than the ink
    // but never cuts it.
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Widens the box to whole pixels: the low edges round down, negative ones too, and the high
    // edges round up. An xMin of -10 becomes -64 and an xMax of 130 becomes 192, so left is -1 and
    // width is 4.
    const FT_Pos x0 = box.xMin & ~63, y0 = box.yMin & ~63;
    const FT_Pos x1 = (box.xMax + 63) & ~63, y1 = (box.yMax + 63) & ~63;
    out.width = static_cast<int>((x1 - x0) >> 6);
    out.height = static_cast<int>((y1 - y0) >> 6);
    out.left = static_cast<int>(x0 >> 6);
    // Measured upwards from the baseline to the upper edge, since outline coordinates grow
    // upwards.
    out.top = static_cast<int>(y1 >> 6);
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    return true;
}

// Writes one byte of coverage per pixel, top row first. As with colour glyphs, the box is set
// before the room is checked, so a refused call still reports it.
bool PlatformFont::rasterize(uint32_t glyph, uint8_t* dst, int stride, int capWidth, int capHeight,
                             GlyphImage& out) const {
    out = GlyphImage{};
    FT_Face face = impl_->face;
    if (!loadGlyph(face, glyph)) return false;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (out.width > capWidth || out.height > capHeight || (out.height > 0 && stride < out.width)) return false;
    if (out.width == 0 || out.height == 0) return true;
    if (dst == nullptr || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    for (int r = 0; r < out.height; ++r) {
        const int pitch = bitmap.pitch;
        const uint8_t* src = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(r) * pitch
                                        : bitmap.buffer + static_cast<ptrdiff_t>(out.height - 1 - r) * -pitch;
        // Copied row by row because the two strides may differ; target bytes past the glyph's
        // width are left as they were.
        std::memcpy(dst + static_cast<ptrdiff_t>(r) * stride, src, static_cast<size_t>(out.width));
    }
    return true;
}

namespace {

// State passed through FreeType's outline callbacks as their user pointer. `open` is true while a
// contour has been started in the sink and not yet closed.
struct Decompose {
    OutlineSink* sink;
    bool open = false;
    static float f(FT_Pos v) { return static_cast<float>(v) / 64.0f; }
    static Decompose& of(void* user) { return *static_cast<Decompose*>(user); }
};

// FreeType has no callback for the end of a contour, so the next move closes the one before it.
// Returning 0 lets the walk go on; any other value would stop it.
int moveFn(const FT_Vector* to, void* user) {
    Decompose& d = Decompose::of(user);
    if (d.open) d.sink->close();
    d.sink->moveTo(Decompose::f(to->x), Decompose::f(to->y));
    d.open = true;
    return 0;
}
int lineFn(const FT_Vector* to, void* user) {
    Decompose::of(user).sink->lineTo(Decompose::f(to->x), Decompose::f(to->y));
    return 0;
}
// A quadratic segment, as TrueType outlines use: one control point, then the end. The start is
// wherever the sink's path stands.
int conicFn(const FT_Vector* c, const FT_Vector* to, void* user) {
    Decompose::of(user).sink->quadTo(Decompose::f(c->x), Decompose::f(c->y), Decompose::f(to->x), Decompose::f(to->y));
    return 0;
}
int cubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Decompose::of(user).sink->curveTo(Decompose::f(c1->x), Decompose::f(c1->y), Decompose::f(c2->x),
                                      Decompose::f(c2->y), Decompose::f(to->x), Decompose::f(to->y));
    return 0;
}

} // namespace

// Sends the unhinted shape at the font's size, in pixels with y upwards. A glyph that exists only
// as a bitmap gives false, with nothing sent.
bool PlatformFont::outline(uint32_t glyph, OutlineSink& sink) const {
    FT_Face face = impl_->face;
    if (glyph >= static_cast<uint32_t>(face->num_glyphs) ||
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveFn;
    funcs.line_to = lineFn;
    funcs.conic_to = conicFn;
    funcs.cubic_to = cubicFn;
    Decompose d{&sink};
    // On a failure here the sink may already have received part of the path.
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d) != 0) return false;
    // No further move follows the last contour, so it is closed here. A glyph without contours
    // opens none and still succeeds.
    if (d.open) sink.close();
    return true;
}

// When FreeType does not start, library_ stays null and addFaceOf turns away each font, so no face
// id ever becomes valid.
FontLibrary::FontLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        reportError("FontLibrary: FreeType failed to start", true);
        library = nullptr;
    }
    library_ = library;
}

// The order matters: FT_Done_FreeType destroys faces that are still open, and releasing them
// afterwards would touch freed memory.
FontLibrary::~FontLibrary() {
    fonts_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int FontLibrary::addFace(std::vector<uint8_t> bytes, const std::string& family, int index) {
    return addFaceOf(std::move(bytes), family, index, true);
}

// For data that may turn out to be no font: the same checks as addFace, with -1 as the only sign
// of failure.
int FontLibrary::tryAddFace(std::vector<uint8_t> bytes, const std::string& family, int index) {
    return addFaceOf(std::move(bytes), family, index, false);
}

int FontLibrary::addFaceOf(std::vector<uint8_t> bytes, const std::string& family, int index, bool report) {
    if (!library_) return -1;
    // The index picks a face within a collection file. FreeType reads the bits above the low 16 as
    // a named instance and a negative index as a mere query, hence the range.
    if (bytes.empty() || bytes.size() > kMaxFaceBytes || index < 0 || index > 0xffff) {
        if (report) reportError("FontLibrary: font data empty or too large", true);
        return -1;
    }
    auto face = std::make_unique<Face>();
    // Must happen before either library opens the data, since both keep pointers into this vector.
    face->bytes = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    face->index = index;
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), face->bytes->data(),
                           static_cast<FT_Long>(face->bytes->size()), index, &face->probe) != 0 ||
        (!FT_IS_SCALABLE(face->probe) && !(FT_HAS_COLOR(face->probe) && face->probe->num_fixed_sizes > 0))) {
        // Bitmap strikes serve for colour glyphs only (scaled to any size).
        if (report) reportError("FontLibrary: the data is no scalable font", true);
        return -1;
    }
    // With no destroy callback the blob merely borrows the bytes; their lifetime rests on the
    // shared vector.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes->data()),
                                     static_cast<unsigned>(face->bytes->size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    face->shapingFace = hb_face_create(blob, static_cast<unsigned>(index));
    // The HarfBuzz face keeps its own reference to the blob, so only ours is dropped.
    hb_blob_destroy(blob);
    face->family = !family.empty() ? family : (face->probe->family_name ? face->probe->family_name : "");
    faces_.push_back(std::move(face));
    // The id is the position in faces_, so removing or reordering entries would break ids already
    // given out, fallbacks_ and the keys of fonts_.
    return static_cast<int>(faces_.size()) - 1;
}

// A file that cannot be opened gives -1 with no report, while an empty, oversized or unusable one
// is reported.
int FontLibrary::addFaceFile(const std::string& path, const std::string& family, int index) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    // The stream was opened at its end, so the position is the file's size; a failed query gives
    // -1 and is caught by the check below.
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxFaceBytes) {
        reportError("FontLibrary: font file empty or too large", true);
        return -1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return -1;
    return addFace(std::move(bytes), family, index);
}

// The match is exact, including case, and the face added first wins when several share a family.
int FontLibrary::findFamily(const std::string& family) const {
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i]->family == family) return static_cast<int>(i);
    }
    return -1;
}

const std::string& FontLibrary::familyName(int faceId) const {
    // Gives the returned reference something lasting to point at when the id is unknown.
    static const std::string empty;
    return faceId >= 0 && faceId < faceCount() ? faces_[static_cast<size_t>(faceId)]->family : empty;
}

namespace {

// A name-table string as UTF-8: UTF-16BE for the Unicode and Windows platforms, bytes for the others;
// a unit that cannot be converted (a lone surrogate, a byte above 127) becomes '?'.
std::string nameToUtf8(const FT_SfntName& name) {
    std::string out;
    const bool wide = name.platform_id == TT_PLATFORM_APPLE_UNICODE || name.platform_id == TT_PLATFORM_MICROSOFT;
    if (!wide) {
        for (FT_UInt i = 0; i < name.string_len; ++i) {
            const uint8_t b = name.string[i];
            out.push_back(b < 0x80 ? static_cast<char>(b) : '?');
        }
        return out;
    }
    // Steps through two-byte units; an odd last byte is ignored.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
        uint32_t c = static_cast<uint32_t>(name.string[i]) << 8 | name.string[i + 1];
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < name.string_len) {
            const uint32_t low = static_cast<uint32_t>(name.string[i + 2]) << 8 | name.string[i + 3];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                // skips the low half; after a high half without a partner, the following unit is
                // decoded on its own.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = '?';
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // U+00E9 becomes the bytes C3 A9: the top bits go into the lead byte and the low six
            // into the one after it.
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The face's name of `nameId`, preferring the Windows/Unicode entry in English, then any Unicode entry,
// then any other.
std::string faceName(FT_Face face, FT_UShort nameId) {
    if (face == nullptr || !FT_IS_SFNT(face)) return {};
    std::string best;
    int bestRank = 0;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
        const bool windows = name.platform_id == TT_PLATFORM_MICROSOFT;
        const int rank = windows && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3
                         : windows || name.platform_id == TT_PLATFORM_APPLE_UNICODE ? 2
                                                                                   : 1;
        // Starting from rank 0, any readable match is taken at first; the strict comparison then
        // keeps the earlier of two entries with equal rank.
        if (rank > bestRank) {
            best = nameToUtf8(name);
            bestRank = rank;
        }
    }
    return best;
}

// An empty name gives -1 and leaves the buffer untouched. An unknown face id ends the same way,
// because its name comes back empty.
int copyName(const std::string& name, char* buffer, int capacity) {
    if (name.empty() || buffer == nullptr || capacity <= 0) return -1;
    const int length = static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(capacity)));
    std::memcpy(buffer, name.data(), static_cast<size_t>(length));
    buffer[length + 1 < capacity ? length : capacity - 1] = '\0';
    return length;
}

} // namespace

std::string FontLibrary::fullName(int faceId) const {
    if (faceId < 0 || faceId >= faceCount()) return {};
    return faceName(faces_[static_cast<size_t>(faceId)]->probe, TT_NAME_ID_FULL_NAME);
}

std::string FontLibrary::postScriptName(int faceId) const {
    if (faceId < 0 || faceId >= faceCount()) return {};
    const char* name = FT_Get_Postscript_Name(faces_[static_cast<size_t>(faceId)]->probe);
    // FreeType gives null for a face without such a name, which a std::string cannot be built
    // from.
    return name != nullptr ? std::string(name) : std::string();
}

// Families are tried over all the faces first, so a family match on a later face beats a full or
// PostScript name on an earlier one.
int FontLibrary::findNamed(const std::string& name) const {
    if (name.empty()) return -1;
    const int family = findFamily(name);
    if (family >= 0) return family;
    for (int i = 0; i < faceCount(); ++i) {
        if (fullName(i) == name || postScriptName(i) == name) return i;
    }
    return -1;
}

int copyFontFamilyName(const FontLibrary& library, int faceId, char* buffer, int capacity) {
    return copyName(library.familyName(faceId), buffer, capacity);
}

int copyFontFullName(const FontLibrary& library, int faceId, char* buffer, int capacity) {
    return copyName(library.fullName(faceId), buffer, capacity);
}

int copyFontPostScriptName(const FontLibrary& library, int faceId, char* buffer, int capacity) {
    return copyName(library.postScriptName(faceId), buffer, capacity);
}

// The returned font belongs to the cache and stays put while others are added. Failures are not
// cached, so asking again tries to open the face again.
PlatformFont* FontLibrary::font(int faceId, float sizePx) {
    if (faceId < 0 || faceId >= faceCount()) return nullptr;
    if (!(sizePx >= kMinSize)) sizePx = kMinSize; // NaN too
    sizePx = std::min(sizePx, kMaxSize);
    // Sizes equal to the nearest 1/64 pixel share one font: 12.0 and 12.004 both give 768.
    // FreeType later takes this number at 72 dpi, where a point is one pixel.
    const int size26 = static_cast<int>(std::lround(sizePx * 64.0f));
    auto key = std::make_pair(faceId, size26);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second.get();

    const Face& face = *faces_[static_cast<size_t>(faceId)];
    auto impl = std::make_unique<PlatformFont::Impl>();
    // Taken before the face is opened, so the memory outlives the FreeType face that reads it.
    impl->bytes = face.bytes;
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), face.bytes->data(),
                           static_cast<FT_Long>(face.bytes->size()), face.index, &impl->face) != 0) {
        reportError("FontLibrary: a face failed to open at its size", true);
        return nullptr;
    }
    impl->colour = FT_HAS_COLOR(impl->face);
    if (!FT_IS_SCALABLE(impl->face) && impl->face->num_fixed_sizes > 0) {
        // Bitmap strikes only (a colour emoji font): the smallest strike not below the size, else the
        // largest, scaled when drawn.
        int best = 0;
        // For strikes of 32, 64 and 128 and a size of 48, the search goes from 32 up to 64 and
        // stays there; for a size of 200 it climbs to 128. Both sides of each comparison are in
        // 1/64 pixel.
        for (int i = 0; i < impl->face->num_fixed_sizes; ++i) {
            const FT_Pos ppem = impl->face->available_sizes[i].y_ppem;
            const FT_Pos bestPpem = impl->face->available_sizes[best].y_ppem;
            if ((bestPpem < size26 && ppem > bestPpem) || (ppem >= size26 && ppem < bestPpem)) best = i;
        }
        const FT_Pos ppem = impl->face->available_sizes[best].y_ppem;
        if (FT_Select_Size(impl->face, best) != 0 || ppem <= 0) {
            reportError("FontLibrary: a face failed to open at its size", true);
            return nullptr;
        }
        // A size of 48 drawn from the strike of 64 gives 3072 / 4096 = 0.75.
        impl->bitmapScale = static_cast<float>(size26) / static_cast<float>(ppem);
    } else if (FT_Set_Char_Size(impl->face, 0, size26, 72, 72) != 0) {
        reportError("FontLibrary: a face failed to open at its size", true);
        return nullptr;
    }
    impl->shaping = hb_font_create(face.shapingFace);
    // The same 26.6 size as FreeType's, which is why metrics and advances are divided by 64.
    hb_font_set_scale(impl->shaping, size26, size26);
    auto font = std::unique_ptr<PlatformFont>(new PlatformFont(faceId, static_cast<float>(size26) / 64.0f,
                                                               std::move(impl)));
    // Taken before the move into the cache, which leaves `font` null.
    PlatformFont* result = font.get();
    fonts_.emplace(key, std::move(font));
    return result;
}

// Replaces the whole list, including what addSystemFallbacks appended. Ids are checked against the
// faces present now, so add the faces first; the order given is the order searched.
void FontLibrary::setFallbacks(std::vector<int> faceIds) {
    faceIds.erase(std::remove_if(faceIds.begin(), faceIds.end(),
                                 [this](int id) { return id < 0 || id >= faceCount(); }),
                  faceIds.end());
    fallbacks_ = std::move(faceIds);
}

// Asks the unsized probe face, so no font has to be opened at a size; index 0 means the character
// is missing.
bool FontLibrary::hasGlyph(int faceId, char32_t codePoint) const {
    if (faceId < 0 || faceId >= faceCount()) return false;
    return FT_Get_Char_Index(faces_[static_cast<size_t>(faceId)]->probe, codePoint) != 0;
}

int FontLibrary::faceFor(int primary, char32_t codePoint) const {
    if (hasGlyph(primary, codePoint)) return primary;
    for (int id : fallbacks_) {
        if (hasGlyph(id, codePoint)) return id;
    }
    // With no face for the character, the primary is kept and its own missing glyph can be shown.
    return primary;
}

int FontLibrary::addSystemFallbacks() {
    static const char* const kPaths[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    };
    int added = 0;
    for (const char* path : kPaths) {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) continue;
        const int id = addFaceFile(path);
        if (id < 0) continue;
        // Appended after the fallbacks already set, so those are searched first and these follow
        // in the order of the paths.
        fallbacks_.push_back(id);
        ++added;
    }
    return added;
}

// Tells which drawing call fits: without colour glyphs rasterizeColour always gives false.
bool PlatformFont::hasColourGlyphs() const { return impl_ && impl_->colour; }

} // namespace ql
