/*
 * Reads a text font description and its page image into a BitmapFont, then measures, wraps and
 * lays out UTF-8 text with it. Reading runs in the order of the description's lines: info, common,
 * page, chars and kernings. The page is loaded before the glyph lines, because its size clips
 * their rectangles and scales their texture coordinates. Both lookup tables are sorted at the end,
 * and the searches depend on that order. Measuring and layout walk the text the same way: decode a
 * code point, find its glyph, add kerning against the previous glyph, advance. Two process-wide
 * settings, the page loader and the page texture options, affect later reads.
 */
#include "render/BitmapFont.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "stream/OpenStream.h"
#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"
#include "render/TextureSlot.h"

namespace ql {

// ---- UTF-8

namespace {

// The published table-driven decoder's classes (256 bytes) and transitions (indexed 256 + state + class;
// state 0 accepts, 12 rejects).
constexpr uint8_t kUtf8Transitions[108] = {
    0,  12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 0,  12, 12, 12, 12, 12, 0,  12, 0,  12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12,
    12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

struct Utf8Table {
    // Byte classes fill the first 256 entries and the 108 transitions follow, hence 364. One array
    // serves both lookups in decodeUtf8, the second with an offset of 256.
    uint8_t entries[364] = {};
    constexpr uint8_t operator[](uint32_t i) const { return entries[i]; }
};

constexpr Utf8Table makeUtf8Table() {
    Utf8Table t;
    // Byte classes: ranges of lead and continuation bytes.
    struct Range {
        int first, last;
        uint8_t type;
    };
    // The ranges cover 0x00 to 0xFF without gaps or overlaps, so each byte gets exactly one class.
    // For lead bytes the class number is also the shift that strips the length bits in decodeUtf8,
    // so classes can't be renumbered freely.
    constexpr Range ranges[] = {{0x00, 0x7F, 0}, {0x80, 0x8F, 1}, {0x90, 0x9F, 9}, {0xA0, 0xBF, 7},
                                {0xC0, 0xC1, 8}, {0xC2, 0xDF, 2}, {0xE0, 0xE0, 10}, {0xE1, 0xEC, 3},
                                {0xED, 0xED, 4}, {0xEE, 0xEF, 3}, {0xF0, 0xF0, 11}, {0xF1, 0xF3, 6},
                                {0xF4, 0xF4, 5}, {0xF5, 0xFF, 8}};
    for (const Range& r : ranges) {
        for (int b = r.first; b <= r.last; ++b) t.entries[b] = r.type;
    }
    for (int i = 0; i < 108; ++i) t.entries[256 + i] = kUtf8Transitions[i];
    return t;
}

constexpr Utf8Table kUtf8 = makeUtf8Table();

constexpr uint32_t kReplacement = 0xFFFD;

} // namespace

// Decodes one code point and returns the position after the bytes it consumed. While p is before
// end at least one byte is consumed, even for malformed input, so loops that run until end
// terminate. A byte that causes a rejection counts as consumed. With p equal to end, nothing is
// read and the result is the replacement character.
const char* decodeUtf8(const char* p, const char* end, uint32_t& codePoint) {
    uint32_t state = 0, value = 0;
    for (int read = 0; p < end && read < 4; ++read) {
        const auto byte = static_cast<uint8_t>(*p++);
        const uint32_t type = kUtf8[byte];
        // A lead byte keeps only its payload bits, and each continuation byte appends six more.
        // For C3 A9, the lead has class 2, so 0x3F & 0xC3 gives 3; then 0x29 | (3 << 6) gives
        // 0xE9.
        value = state != 0 ? (byte & 0x3Fu) | (value << 6) : (0xFFu >> type) & byte;
        state = kUtf8[256 + state + type];
        if (state == 0) {
            codePoint = value;
            return p;
        }
        if (state == 12) break;
    }
    codePoint = kReplacement; // rejected, or the text ended inside the sequence
    return p;
}

// ---- Glyphs and measures

const BitmapGlyph* BitmapFont::findGlyph(uint32_t codePoint) const {
    // The early return also protects size() - 1 below from wrapping around. The search narrows to
    // the first entry not below codePoint, so of several glyphs with the same code the one that
    // stood first in the description is found, thanks to the stable sort in readBitmapFont.
    if (glyphs_.empty()) return nullptr;
    size_t lo = 0, hi = glyphs_.size() - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (static_cast<uint32_t>(glyphs_[mid].codePoint) < codePoint) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // hi starts at the last index and not one past it, so lo is a valid index here even when every
    // code is smaller. The equality test tells a hit from a mere neighbour.
    return static_cast<uint32_t>(glyphs_[lo].codePoint) == codePoint ? &glyphs_[lo] : nullptr;
}

const KerningPair* BitmapFont::findKerning(int32_t first, int32_t second) const {
    // Most lookups find no pair, so a first code outside the table's range is turned away before
    // any search. The test also guarantees that front() and back() exist below.
    if (kernings_.empty() || first < kernings_.front().first || first > kernings_.back().first) return nullptr;
    auto order = [&](const KerningPair& k) {
        if (k.first != first) return k.first < first ? -1 : 1;
        if (k.second != second) return k.second < second ? -1 : 1;
        return 0;
    };
    // The loop below never compares the entries at lo and hi themselves, so both ends must be
    // tested first. From then on the entry at lo sorts before the wanted pair and the one at hi
    // after it.
    if (order(kernings_.front()) == 0) return &kernings_.front();
    if (order(kernings_.back()) == 0) return &kernings_.back();
    size_t lo = 0, hi = kernings_.size() - 1;
    for (;;) {
        const size_t mid = (lo + hi) / 2;
        // The midpoint meets a bound once lo and hi are neighbours, or equal in a table of one
        // pair. Nothing lies between them, so the pair is absent; without this exit the loop would
        // not end.
        if (mid == lo || mid == hi) return nullptr;
        const int o = order(kernings_[mid]);
        if (o == 0) return &kernings_[mid];
        (o < 0 ? lo : hi) = mid;
    }
}

// Empty text counts as displayable. A malformed sequence decodes to U+FFFD, so it passes only if
// the font has a glyph for that code. Control characters such as a line feed need a glyph too.
bool BitmapFont::canDisplay(std::string_view text) const {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        uint32_t c = 0;
        p = decodeUtf8(p, end, c);
        if (findGlyph(c) == nullptr) return false;
    }
    return true;
}

// Spacing is added after each glyph, the last one included. Two glyphs of advance 10 with spacing
// 1 and kerning -2 between them measure 11 + 9 = 20. Line feeds get no special treatment here.
int32_t BitmapFont::measureTextWidth(std::string_view text, int32_t spacing) const {
    int64_t width = 0;
    int32_t previous = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        uint32_t c = 0;
        p = decodeUtf8(p, end, c);
        const BitmapGlyph* glyph = findGlyph(c);
        // A code without a glyph adds no width and leaves previous alone, so the glyphs on either
        // side of it are kerned as if they were adjacent.
        if (glyph == nullptr) continue;
        const KerningPair* kerning = findKerning(previous, glyph->codePoint);
        width += static_cast<int64_t>(glyph->xAdvance) + spacing + (kerning != nullptr ? kerning->amount : 0);
        previous = glyph->codePoint;
    }
    // The sum is kept in 64 bits and limited here, so a very long text yields the end of the
    // 32-bit range and not a wrapped value.
    return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

float BitmapFont::measureTextWidthScaled(std::string_view text, float spacing, float scale) const {
    float width = 0;
    int32_t previous = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        uint32_t c = 0;
        p = decodeUtf8(p, end, c);
        const BitmapGlyph* glyph = findGlyph(c);
        if (glyph == nullptr) continue;
        const KerningPair* kerning = findKerning(previous, glyph->codePoint);
        // Rounding up happens per glyph, not once for the total, so each advance lands on a whole
        // unit. Two glyphs of advance 7 at scale 0.5 give 4 + 4 = 8, not 7.
        width += std::ceil((static_cast<float>(kerning != nullptr ? kerning->amount : 0) + spacing +
                            static_cast<float>(glyph->xAdvance)) * scale);
        previous = glyph->codePoint;
    }
    return width;
}

// Returns how many code points, not bytes, belong on the first line, and that line's width through
// outWidth. With advances of 10, "ab cd" and a limit of 35, the space records count 3 and width
// 20; "c" brings the total to 40, so the result is 3 and 20. If even the first glyph is too wide
// and no break came before it, the result is 0.
int32_t BitmapFont::fitText(std::string_view text, int32_t spacing, float* outWidth, const char* breakCharacters,
                            float maxWidth, float scale) const {
    const char* breaks = breakCharacters != nullptr ? breakCharacters : kDefaultBreakCharacters;
    int32_t count = 0, breakCount = 0;
    float total = 0, breakWidth = 0;
    bool breakSeen = false, previousWasBreak = false;
    int32_t previous = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        uint32_t c = 0;
        p = decodeUtf8(p, end, c);
        ++count;
        // The test for zero is needed because strchr finds the terminator of the list when asked
        // for 0. Codes from 0x80 up are excluded because strchr narrows its argument to a char and
        // could match a wrong byte.
        const bool isBreak = c != 0 && c < 0x80 && std::strchr(breaks, static_cast<int>(c)) != nullptr;
        // The first character of a run of breaks sets the break point. It is counted into the
        // line, but its width is not, so a space at the line's end may hang over the limit without
        // pushing its word to the next line.
        if (isBreak && !previousWasBreak) {
            breakCount = count;
            breakWidth = total;
            breakSeen = true;
        }
        previousWasBreak = isBreak;
        // The line feed is part of the returned count, so a caller that skips that many code
        // points starts on the next line.
        if (c == '\n') {
            if (outWidth != nullptr) *outWidth = total;
            return count;
        }
        const BitmapGlyph* glyph = findGlyph(c);
        if (glyph == nullptr) continue;
        const KerningPair* kerning = findKerning(previous, glyph->codePoint);
        total += std::ceil(static_cast<float>(glyph->xAdvance + spacing + (kerning != nullptr ? kerning->amount : 0)) *
                           scale);
        if (total > maxWidth) {
            if (outWidth != nullptr) *outWidth = breakWidth;
            return breakCount;
        }
        // Until a break character turns up, the last glyph that fitted serves as the break point.
        // A word longer than the line is therefore split instead of yielding nothing.
        if (!breakSeen) {
            breakCount = count;
            breakWidth = total;
        }
        previous = glyph->codePoint;
    }
    if (outWidth != nullptr) *outWidth = total;
    return count;
}

int32_t BitmapFont::fitTextToWidth(std::string_view text, int32_t maxWidth, int32_t spacing, int32_t* outWidth,
                                   const char* breakCharacters, float scale) const {
    float width = 0;
    const int32_t count = fitText(text, spacing, &width, breakCharacters, static_cast<float>(maxWidth), scale);
    // The width is a sum of advances already rounded up to whole numbers, so the conversion drops
    // no fraction.
    if (outWidth != nullptr) *outWidth = static_cast<int32_t>(width);
    return count;
}

BitmapTextLayout BitmapFont::createTextLayout(std::string_view text, int32_t flags, bool wrap, float maxWidth,
                                              float alignWidth, float scale) const {
    BitmapTextLayout layout;
    const float lineStep = static_cast<float>(lineHeight_) * scale;
    // Maps a texture coordinate from 0..1 to 0..65535, rounding to nearest: 0.5 becomes 32768.
    // Clamping first keeps the conversion to 16 bits in range.
    auto unit = [](float t) { return static_cast<uint16_t>(std::clamp(t, 0.0f, 1.0f) * 65535.0f + 0.5f); };
    const char* p = text.data();
    const char* end = p + text.size();
    float y = 0;
    for (;;) {
        // The line's end: the next line feed, or with wrap what fitText lets stand on the line (at least
        // one code point, so that a glyph wider than the line still moves the text on).
        const char* lineEnd = end;
        if (wrap) {
            // Each pass fits only the remaining text, with no extra spacing and the default break
            // characters. The pen below advances without spacing too, so both agree on where
            // glyphs fall.
            int32_t fit = fitText(std::string_view(p, static_cast<size_t>(end - p)), 0, nullptr, nullptr, maxWidth, scale);
            if (fit < 1) fit = 1;
            const char* q = p;
            // fitText counts code points while lineEnd is a byte position, so the text is decoded
            // once more to convert one into the other.
            for (int32_t i = 0; i < fit && q < end; ++i) {
                uint32_t c = 0;
                q = decodeUtf8(q, end, c);
            }
            lineEnd = q;
        }
        float pen = 0;
        int32_t previous = 0;
        bool lineFeed = false;
        while (p < lineEnd) {
            uint32_t c = 0;
            p = decodeUtf8(p, end, c);
            if (c == '\n') {
                lineFeed = true;
                break;
            }
            const BitmapGlyph* glyph = findGlyph(c);
            if (glyph == nullptr) continue;
            const KerningPair* kerning = findKerning(previous, glyph->codePoint);
            const float kern = kerning != nullptr ? static_cast<float>(kerning->amount) : 0.0f;
            // Glyphs without an area, such as a typical space, produce no quad but still move the
            // pen.
            if (glyph->width > 0 && glyph->height > 0) {
                const float gx = pen + (kern + static_cast<float>(glyph->xOffset)) * scale;
                const float gy = y + static_cast<float>(glyph->yOffset) * scale;
                layout.glyphs.push_back({gx, gy, gx + static_cast<float>(glyph->width) * scale,
                                         gy + static_cast<float>(glyph->height) * scale, unit(glyph->left),
                                         unit(glyph->top), unit(glyph->right), unit(glyph->bottom)});
            }
            pen += scale == 1.0f ? static_cast<float>(glyph->xAdvance) + kern
                                 : std::ceil((static_cast<float>(glyph->xAdvance) + kern) * scale);
            layout.width = std::max(layout.width, pen);
            previous = glyph->codePoint;
        }
        // A line feed as the last character starts one more, empty line: "a" plus a line feed is
        // two line steps high. Empty text still gets the height of one line.
        if (p >= end && !lineFeed) break;
        y += lineStep;
    }
    layout.height = y + lineStep;
    const int32_t align = flags & kAlignMask;
    if (align == kAlignRight) {
        // The block is shifted as a whole by its widest line; lines are not aligned one by one.
        // With alignWidth 200 and a width of 120, right alignment gives x = 80 and centring 40.
        // Text wider than alignWidth gets a negative x.
        layout.x = alignWidth - layout.width;
    } else if (align == kAlignCentre) {
        layout.x = (alignWidth - layout.width) * 0.5f;
    }
    if (layout.x != 0.0f) {
        // The shift is applied to the quads themselves, so their positions already include
        // layout.x.
        for (OverlayGlyph& g : layout.glyphs) {
            g.x0 += layout.x;
            g.x1 += layout.x;
        }
    }
    return layout;
}

void BitmapFont::layoutGlyphs(std::string_view text, std::vector<OverlayGlyph>& out, float& width,
                              float& height) const {
    BitmapTextLayout layout = createTextLayout(text, 0, true, kOverlayWrapWidth, 0.0f, 1.0f);
    out = std::move(layout.glyphs);
    width = layout.width;
    height = layout.height;
}

// ---- Reading

namespace {

BitmapFontPageLoader& pageLoader() {
    // A function-local static is constructed on first use, so a loader can be installed even
    // during static initialisation of another source file.
    static BitmapFontPageLoader loader;
    return loader;
}

// The key=value pairs of one description line after its tag; values may be quoted or comma lists.
struct LineFields {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> fields;

    // Returns the first field with this key, or null. The pointer refers into fields and is valid
    // only until the line is replaced.
    const std::string* find(const char* key) const {
        for (const auto& f : fields) {
            if (f.first == key) return &f.second;
        }
        return nullptr;
    }
};

LineFields splitLine(const char* line) {
    LineFields out;
    const char* p = line;
    auto skipSpace = [&] {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    };
    skipSpace();
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') out.tag += *p++;
    for (;;) {
        skipSpace();
        if (*p == '\0') break;
        // A key without "=" is kept with an empty value. Quotes let a value contain spaces, as
        // face names may, and are not stored; there is no escape for a quote inside a value.
        std::string key, value;
        while (*p != '\0' && *p != '=' && *p != ' ' && *p != '\t') key += *p++;
        if (*p == '=') {
            ++p;
            if (*p == '"') {
                ++p;
                while (*p != '\0' && *p != '"') value += *p++;
                if (*p == '"') ++p;
            } else {
                while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') value += *p++;
            }
        }
        out.fields.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

// Reads the keys in order into `values` (texts where `texts` names the key); `counts` values per key
// (comma lists). Returns how many values were read before the first that is missing or not a number.
int scanFields(const LineFields& line, const char* tag, std::initializer_list<std::pair<const char*, int>> keys,
               std::vector<int32_t>& values, std::vector<std::string>* texts = nullptr) {
    // values is emptied on each call, but texts is only appended to, so a caller that reuses texts
    // must clear it first. Fields are looked up by name, so their order within the line doesn't
    // matter; values follows the order of keys.
    values.clear();
    if (line.tag != tag) return 0;
    int read = 0;
    for (const auto& [key, count] : keys) {
        const std::string* value = line.find(key);
        if (value == nullptr) return read;
        if (count == 0) { // a text
            if (texts != nullptr) texts->push_back(*value);
            ++read;
            continue;
        }
        const char* p = value->c_str();
        for (int i = 0; i < count; ++i) {
            char* stop = nullptr;
            // strtol sets errno on overflow but doesn't reset it on success, so an old error would
            // otherwise reject a good number. The explicit range test matters where long is wider
            // than 32 bits.
            errno = 0;
            const long n = std::strtol(p, &stop, 10);
            if (stop == p || errno != 0 || n < INT32_MIN || n > INT32_MAX) return read;
            values.push_back(static_cast<int32_t>(n));
            ++read;
            p = stop;
            if (i + 1 < count) {
                if (*p != ',') return read;
                ++p;
            }
        }
    }
    return read;
}

bool readDescriptionLine(Stream& stream, LineFields& out) {
    char buffer[512];
    // At the end of the stream out keeps its previous content.
    if (stream.readLine(buffer, sizeof buffer) == nullptr) return false;
    out = splitLine(buffer);
    return true;
}

// Without a slash the result is ".", so appending "/" and a file name still gives a valid relative
// path. For "/a.fnt" it is empty, which leads back to the root.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

void setBitmapFontPageLoader(BitmapFontPageLoader loader) { pageLoader() = std::move(loader); }

std::unique_ptr<BitmapFont> readBitmapFont(const std::string& path) {
    StreamPtr stream = openStream(path);
    if (!Stream::isOpen(stream)) {
        reportError(("bitmap font: cannot open \"" + path + "\"").c_str(), true);
        return nullptr;
    }
    return readBitmapFont(*stream, path);
}

// Here path serves error messages and locating the page image; the description itself comes from
// input. A line with an unexpected tag or an incomplete set of fields ends the read with null, and
// the partly filled font is released.
std::unique_ptr<BitmapFont> readBitmapFont(Stream& input, const std::string& path) {
    Stream* stream = &input;
    LineFields line;
    std::vector<int32_t> v;
    std::vector<std::string> texts;
    readDescriptionLine(*stream, line);
    if (scanFields(line, "info",
                   {{"face", 0}, {"size", 1}, {"bold", 1}, {"italic", 1}, {"charset", 0}, {"unicode", 1},
                    {"stretchH", 1}, {"smooth", 1}, {"aa", 1}, {"padding", 4}, {"spacing", 2}, {"outline", 1}},
                   v, &texts) != 16) {
        return nullptr;
    }
    auto font = std::make_unique<BitmapFont>();
    font->name_ = texts[0];
    // The size may be negative, and its magnitude is stored: -32 becomes 32. The smallest 32-bit
    // integer has no positive counterpart, so it is replaced before std::abs could overflow.
    font->size_ = v[0] == INT32_MIN ? INT32_MAX : std::abs(v[0]);
    font->bold_ = v[1] == 1;
    font->italic_ = v[2] == 1;
    // Texts count towards the 16 fields but take no place in v. Size, bold, italic, unicode,
    // stretchH, smooth and aa fill 0 to 6, padding 7 to 10 and spacing 11 and 12, which puts
    // outline at 13.
    font->outline_ = v[13] == 1;

    readDescriptionLine(*stream, line);
    if (scanFields(line, "common",
                   {{"lineHeight", 1}, {"base", 1}, {"scaleW", 1}, {"scaleH", 1}, {"pages", 1}, {"packed", 1},
                    {"alphaChnl", 1}, {"redChnl", 1}, {"greenChnl", 1}, {"blueChnl", 1}},
                   v) != 10) {
        return nullptr;
    }
    font->lineHeight_ = v[0];
    font->baseline_ = v[1];
    const int32_t pages = std::clamp(v[4], 0, 16);
    for (int32_t i = 0; i < pages; ++i) {
        texts.clear();
        readDescriptionLine(*stream, line);
        if (scanFields(line, "page", {{"id", 1}, {"file", 0}}, v, &texts) != 2) return nullptr;
        // Each page line overwrites the name, so the last one determines the image that is loaded.
        font->pageFile_ = texts[0];
    }
    readDescriptionLine(*stream, line);
    if (scanFields(line, "chars", {{"count", 1}}, v) != 1) return nullptr;
    const int32_t count = v[0];
    // Checked before the count reaches reserve, where a negative value would turn into a huge
    // size.
    if (count < 0 || count > BitmapFont::kMaxGlyphs) {
        reportError(("bitmap font: glyph count out of range in \"" + path + "\"").c_str(), false);
        return nullptr;
    }

    // The page: file names from the description may not leave the description's folder.
    if (!font->pageFile_.empty() && font->pageFile_.find("..") == std::string::npos &&
        font->pageFile_.front() != '/') {
        const std::string pagePath = directoryOf(path) + "/" + font->pageFile_;
        font->page_ = pageLoader() ? pageLoader()(pagePath) : loadBitmapFontPage(pagePath);
    }
    // Without a page both sizes are 0 and the glyphs are read unclipped, so the font can still
    // measure text.
    const int64_t pageWidth = font->page_ ? font->page_->desc().width : 0;
    const int64_t pageHeight = font->page_ ? font->page_->desc().height : 0;

    font->glyphs_.reserve(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        readDescriptionLine(*stream, line);
        if (scanFields(line, "char",
                       {{"id", 1}, {"x", 1}, {"y", 1}, {"width", 1}, {"height", 1}, {"xoffset", 1}, {"yoffset", 1},
                        {"xadvance", 1}, {"page", 1}, {"chnl", 1}},
                       v) != 10) {
            return nullptr;
        }
        BitmapGlyph glyph;
        glyph.codePoint = v[0];
        // Negative positions and sizes become 0, and the sums are made in 64 bits so that x plus
        // width can't overflow.
        const int64_t x = std::max(v[1], 0), y = std::max(v[2], 0);
        int64_t right = x + std::max(v[3], 0), bottom = y + std::max(v[4], 0);
        if (pageWidth > 0 && pageHeight > 0) {
            // Clipped to the page; texture coordinates from the page's size.
            right = std::max(x, std::min(right, pageWidth));
            // On a page 256 wide, a glyph at x = 250 with width 10 is cut to width 6 with a right
            // coordinate of 1.0. One that starts beyond the page ends up with size 0 and so draws
            // nothing, yet keeps its advance.
            bottom = std::max(y, std::min(bottom, pageHeight));
            glyph.left = static_cast<float>(x) / static_cast<float>(pageWidth);
            glyph.right = static_cast<float>(right) / static_cast<float>(pageWidth);
            glyph.top = static_cast<float>(y) / static_cast<float>(pageHeight);
            glyph.bottom = static_cast<float>(bottom) / static_cast<float>(pageHeight);
        }
        glyph.width = static_cast<int32_t>(std::min<int64_t>(right - x, INT32_MAX));
        glyph.height = static_cast<int32_t>(std::min<int64_t>(bottom - y, INT32_MAX));
        glyph.xOffset = v[5];
        glyph.yOffset = v[6];
        glyph.xAdvance = v[7];
        font->glyphs_.push_back(glyph);
    }
    int32_t kerningCount = 0;
    // The kerning section is optional: if the stream ends here or another line follows, the font
    // simply has no pairs.
    if (readDescriptionLine(*stream, line) && scanFields(line, "kernings", {{"count", 1}}, v) == 1) {
        kerningCount = v[0];
    }
    if (kerningCount < 0 || kerningCount > BitmapFont::kMaxKerningPairs) {
        reportError(("bitmap font: kerning count out of range in \"" + path + "\"").c_str(), false);
        return nullptr;
    }
    font->kernings_.reserve(static_cast<size_t>(kerningCount));
    for (int32_t j = 0; j < kerningCount; ++j) {
        readDescriptionLine(*stream, line);
        if (scanFields(line, "kerning", {{"first", 1}, {"second", 1}, {"amount", 1}}, v) != 3) return nullptr;
        font->kernings_.push_back({v[0], v[1], v[2]});
    }
    // Both tables are searched by halving: sorted here whatever order the file had.
    std::stable_sort(font->glyphs_.begin(), font->glyphs_.end(),
                     [](const BitmapGlyph& a, const BitmapGlyph& b) { return a.codePoint < b.codePoint; });
    // This must stay the same order that findKerning compares by: first code, then second.
    std::sort(font->kernings_.begin(), font->kernings_.end(), [](const KerningPair& a, const KerningPair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return font;
}

std::shared_ptr<GpuTexture> loadBitmapFontPage(const std::string& path) {
    {
        // Only the first two bytes decide which loader is used. The inner scope releases this
        // stream before the texture slot opens the same path.
        StreamPtr stream = openStream(path);
        if (Stream::isOpen(stream) && stream->contents().length() >= 2 && stream->contents().data()[0] == 'P' &&
            stream->contents().data()[1] == '5') {
            return loadGreyscalePageTexture(path);
        }
    }
    // Any other page (PNG, KTX, ...) through the texture slot's file loader, whose fallback texture stands
    // in for a page that does not open.
    TextureSlot slot;
    // The options are read once per page, so both flags come from the same setting even if another
    // thread changes it meanwhile. They must be on the loader before loadFromFile runs.
    const uint8_t options = bitmapFontPageTextureOptions();
    slot.loader.premultiplyAlpha = (options & kFontPagePremultiply) != 0;
    slot.loader.convertTo16Bit = (options & kFontPageConvertTo16Bit) != 0;
    return slot.loadFromFile(String(path.c_str()), 1, 1);
}

namespace {
// Zero means neither premultiplying nor converting to 16 bits. A change affects pages loaded
// afterwards, not textures that already exist.
std::atomic<uint8_t> gFontPageTextureOptions{0};
} // namespace

void setBitmapFontPageTextureOptions(uint8_t options) { gFontPageTextureOptions.store(options); }
uint8_t bitmapFontPageTextureOptions() { return gFontPageTextureOptions.load(); }

// Accepts a binary greyscale image whose largest value is 255, such as a header "P5 256 128 255",
// one white-space byte and 32768 pixel bytes. Returns null without a current device or for a
// malformed header.
std::shared_ptr<GpuTexture> loadGreyscalePageTexture(const std::string& path) {
    StreamPtr stream = openStream(path);
    auto device = currentDevice();
    if (!Stream::isOpen(stream) || !device) return nullptr;
    const MappedBuffer& bytes = stream->contents();
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.length();
    if (bytes.length() < 2 || p[0] != 'P' || p[1] != '5') return nullptr;
    p += 2;
    // Header: width, height and the largest value, separated by white space and comments.
    uint32_t numbers[3] = {};
    for (uint32_t& number : numbers) {
        for (;;) {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
            if (p < end && *p == '#') {
                while (p < end && *p != '\n') ++p;
                // Starts over after a comment, since more white space or another comment may
                // follow before the number.
                continue;
            }
            break;
        }
        if (p >= end || *p < '0' || *p > '9') return nullptr;
        uint64_t n = 0;
        while (p < end && *p >= '0' && *p <= '9' && n <= 1000000) n = n * 10 + static_cast<uint64_t>(*p++ - '0');
        // The digit loop stops as soon as the limit is passed, so a long run of digits can't
        // overflow n before it is rejected here.
        if (n > 1000000) return nullptr;
        number = static_cast<uint32_t>(n);
    }
    if (p >= end) return nullptr;
    // Exactly one byte is skipped, because the first pixels may have the same values as white
    // space.
    ++p; // the one white-space byte before the pixels
    const uint32_t width = numbers[0], height = numbers[1];
    // The pixel count is compared in 64 bits against the bytes left, so the slice below stays
    // within the file. Surplus bytes after the pixels are ignored.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || numbers[2] != 255 ||
        static_cast<uint64_t>(end - p) < static_cast<uint64_t>(width) * height) {
        reportError(("bitmap font: page \"" + path + "\" is not an 8-bit greyscale image").c_str(), false);
        return nullptr;
    }
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.pixelFormat = 264;
    return device->createTextureWithData(desc, bytes.sliceAt(static_cast<uint64_t>(p - bytes.data()),
                                                              static_cast<uint64_t>(width) * height),
                                         width);
}

} // namespace ql
