/*
 * Turns UTF-8 text into positioned glyphs, lines and caret stops, using ICU for bidi levels and
 * break positions and HarfBuzz for shaping. Callers index text by code point while both libraries
 * work in UTF-16, so each entry point first builds a Utf16Text and maps positions through it. The
 * layout method runs in a fixed order: decode, bidi levels, items of uniform level and font,
 * shaping, line breaking on summed advances, then placement in visual order, alignment and carets.
 * It reuses one HarfBuzz buffer, two break iterators and two bidi objects held by the Typesetter,
 * so calls on one instance must not overlap.
 */
#include "port/text/Typesetter.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Log.h"

namespace ql {

namespace {

// UTF-16 copy of a code point text with the offset maps both ways (u16ToCp has one more entry, for the end).
struct Utf16Text {
    std::u16string units;
    std::vector<int> cpToU16; // n + 1
    std::vector<int> u16ToCp; // units + 1
};

// Code points from 0x10000 up become two units, and both map back to the same code point. For A,
// U+1F600, B the units number four, cpToU16 is 0, 1, 3, 4 and u16ToCp is 0, 1, 1, 2, 3. The
// closing entries let an exclusive end offset be converted like any other position.
void toUtf16(const std::u32string& text, Utf16Text& out) {
    out.units.clear();
    out.cpToU16.clear();
    out.u16ToCp.clear();
    out.units.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        out.cpToU16.push_back(static_cast<int>(out.units.size()));
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here: its upper bits 0x3D give 0xD83D and its low ten bits
            // 0x200 give 0xDE00.
            c -= 0x10000;
            out.units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            out.u16ToCp.push_back(static_cast<int>(i));
            out.u16ToCp.push_back(static_cast<int>(i));
        } else {
            out.units.push_back(static_cast<char16_t>(c));
            out.u16ToCp.push_back(static_cast<int>(i));
        }
    }
    out.cpToU16.push_back(static_cast<int>(out.units.size()));
    out.u16ToCp.push_back(static_cast<int>(text.size()));
}

// The pointer refers to the string's own storage. ICU's bidi and break iterators go on reading
// that text after it is set, so the string must stay alive and unchanged while they are in use.
const UChar* icu(const std::u16string& s) { return reinterpret_cast<const UChar*>(s.data()); }

bool isParagraphEnd(char32_t c) {
    if (c >= 0x20 && c < 0x85) return false; // the common case, without a property lookup
    return u_charDirection(static_cast<UChar32>(c)) == U_BLOCK_SEPARATOR;
}
// U+2028 ends a line but not a bidi paragraph, so the text after it keeps the paragraph's
// direction.
bool isLineEnd(char32_t c) { return isParagraphEnd(c) || c == 0x2028; }
// Line ends count as spaces too, so a trailing one adds nothing when a line is measured against
// the width limit.
bool isSpace(char32_t c) {
    if (c > 0x20 && c < 0x7F) return false;
    return isLineEnd(c) || u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Characters that stay in their base's run and face.
bool isHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FE) || (c >= 0x3130 && c <= 0x318E) || (c >= 0xA960 && c <= 0xA97E) ||
           (c >= 0xAC00 && c <= 0xD7AE) || (c >= 0xD7B0 && c <= 0xD7FE);
}

// Marks, variation selectors and default-ignorable characters such as U+200D must reach the shaper
// together with the character before them. Splitting them off into another item would stop them
// from combining with it.
bool joinsPrevious(char32_t c) {
    if (c < 0x80) return false;
    const UChar32 u = static_cast<UChar32>(c);
    const int8_t type = u_charType(u);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || (c >= 0xFE00 && c <= 0xFE0F);
}

// One shaped glyph, its advance and offsets in pixels with y up, as HarfBuzz gives them. Several
// glyphs may share a cluster, and a cluster may cover several characters.
struct ShapedGlyph {
    uint32_t glyph;
    int cluster; // code point
    float advance;
    float xOffset;
    float yOffset;
    bool unsafeToBreak; // the text may shape differently when cut before this glyph
    bool object;        // an inline object's placeholder
};

// A stretch of code points, start included and end excluded, shaped in one call. Items follow each
// other through the text without gaps or overlaps, which is what lets the line pass find them by
// binary search on their ends. The face is the one chosen after fallback, and glyphs are kept in
// visual order, so an odd level has its last characters first.
struct Item {
    int start;
    int end;
    uint8_t level;
    UScriptCode script;
    int face;
    std::vector<ShapedGlyph> glyphs;
    float size;
};

// Walks the iterator from its start and returns boundaries as ascending code point positions.
// Position 0 is left out and the end of the text is included. Mandatory breaks are also appended
// to hard, which is not cleared first; the rule status is read only for line iterators, since its
// values mean something else for graphemes.
std::vector<int> breakPositions(UBreakIterator* it, const Utf16Text& t, std::vector<int>* hard, bool lines) {
    std::vector<int> out;
    for (int32_t p = ubrk_first(it); p != UBRK_DONE; p = ubrk_next(it)) {
        if (p <= 0 || p > static_cast<int32_t>(t.units.size())) continue;
        const int cp = t.u16ToCp[static_cast<size_t>(p)];
        out.push_back(cp);
        if (lines && hard && ubrk_getRuleStatus(it) >= UBRK_LINE_HARD) hard->push_back(cp);
    }
    return out;
}

} // namespace

// Malformed input never fails: each bad sequence becomes one U+FFFD and decoding goes on. The
// bytes E2 82 AC build up 0x2, 0x82, then 0x20AC.
std::u32string Typesetter::decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t c = 0;
        char32_t min = 0;
        // The lead byte ranges already exclude C0, C1 and F5 to FF, which can start no valid
        // sequence; for those, and for stray continuation bytes, len stays 0. The min value
        // catches overlong forms later: E0 80 80 decodes to 0, below 0x800, and is rejected.
        if (b >= 0xC2 && b <= 0xDF) { len = 2; c = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; c = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; c = b & 0x07; min = 0x10000; }
        int got = 1;
        bool ok = len > 0;
        while (ok && got < len) {
            if (i + static_cast<size_t>(got) >= n) { ok = false; break; }
            const uint8_t cb = static_cast<uint8_t>(s[i + static_cast<size_t>(got)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3F);
            ++got;
        }
        if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        out.push_back(ok ? c : 0xFFFD);
        // After an error only the bytes accepted so far are skipped, so the byte that broke the
        // sequence is read again as a possible start. E2 82 41 gives U+FFFD and then the letter A.
        i += ok ? static_cast<size_t>(len) : static_cast<size_t>(std::max(1, got));
    }
    return out;
}

// Positions after which a line may end, the end of the text among them but not 0. Mandatory ones
// are added to the caller's vector as well, behind whatever it already holds. The result is empty
// when the iterator cannot be opened.
std::vector<int> Typesetter::lineBreaks(const std::u32string& text, std::vector<int>* mandatory) {
    Utf16Text t;
    toUtf16(text, t);
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_LINE, "", icu(t.units), static_cast<int32_t>(t.units.size()), &err);
    if (U_FAILURE(err)) return {};
    std::vector<int> out = breakPositions(it, t, mandatory, true);
    ubrk_close(it);
    return out;
}

// Unlike lineBreaks, this includes position 0, put in by hand because breakPositions drops it. The
// letter e followed by U+0301 and x gives 0, 2, 3, and empty text gives just 0.
std::vector<int> Typesetter::graphemeBoundaries(const std::u32string& text) {
    Utf16Text t;
    toUtf16(text, t);
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator* it =
        ubrk_open(UBRK_CHARACTER, "", icu(t.units), static_cast<int32_t>(t.units.size()), &err);
    if (U_FAILURE(err)) return {};
    std::vector<int> out{0};
    std::vector<int> rest = breakPositions(it, t, nullptr, false);
    out.insert(out.end(), rest.begin(), rest.end());
    ubrk_close(it);
    return out;
}

// Resolves one level per code point and the order in which code points appear from left to right.
// If ICU rejects the text, the result stays as default-constructed. With a natural direction the
// first strong character decides, left to right when there is none.
BidiResult Typesetter::resolveBidi(const std::u32string& text, TextDirection direction) {
    BidiResult result;
    Utf16Text t;
    toUtf16(text, t);
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    const UBiDiLevel level = direction == TextDirection::Natural       ? UBIDI_DEFAULT_LTR
                             : direction == TextDirection::RightToLeft ? 1
                                                                       : 0;
    ubidi_setPara(bidi, icu(t.units), static_cast<int32_t>(t.units.size()), level, nullptr, &err);
    if (U_SUCCESS(err)) {
        result.paragraphLevel = ubidi_getParaLevel(bidi);
        for (size_t i = 0; i < text.size(); ++i) {
            result.levels.push_back(ubidi_getLevelAt(bidi, t.cpToU16[i]));
        }
        const int32_t count = ubidi_getResultLength(bidi);
        for (int32_t v = 0; U_SUCCESS(err) && v < count; ++v) {
            const int32_t logical = ubidi_getLogicalIndex(bidi, v, &err);
            if (logical < 0 || logical >= static_cast<int32_t>(t.units.size())) continue;
            const int cp = t.u16ToCp[static_cast<size_t>(logical)];
            // A surrogate pair appears once.
            if (!result.visualOrder.empty() && result.visualOrder.back() == cp) continue;
            result.visualOrder.push_back(cp);
        }
    }
    ubidi_close(bidi);
    return result;
}

// The iterators are opened without text; layout attaches its own text before walking them. The
// error code is reset between the two calls because ICU functions do nothing when handed a failure
// code, so a failure of the first would otherwise prevent the second.
Typesetter::Typesetter(FontLibrary& fonts) : fonts_(fonts) {
    buffer_ = hb_buffer_create();
    UErrorCode err = U_ZERO_ERROR;
    lineBreaker_ = ubrk_open(UBRK_LINE, "", nullptr, 0, &err);
    err = U_ZERO_ERROR;
    graphemes_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
    bidi_ = ubidi_open();
    bidiLine_ = ubidi_open();
}

Typesetter::~Typesetter() {
    hb_buffer_destroy(static_cast<hb_buffer_t*>(buffer_));
    if (lineBreaker_) ubrk_close(static_cast<UBreakIterator*>(lineBreaker_));
    if (graphemes_) ubrk_close(static_cast<UBreakIterator*>(graphemes_));
    ubidi_close(static_cast<UBiDi*>(bidi_));
    ubidi_close(static_cast<UBiDi*>(bidiLine_));
}

TextLayout Typesetter::layout(std::string_view utf8, int faceId, float size, const TypesetOptions& options) {
    TextLayout out;
    PlatformFont* primary = fonts_.font(faceId, size);
    // An unknown face, or an ICU object that could not be created, gives an empty layout with no
    // lines and no carets.
    if (!primary || !lineBreaker_ || !graphemes_ || !bidi_ || !bidiLine_) return out;
    if (utf8.size() > kMaxTextBytes) {
        reportError("Typesetter: text longer than 1 MiB is cut", true);
        utf8 = utf8.substr(0, kMaxTextBytes);
    }
    const std::u32string text = decodeUtf8(utf8);
    const int n = static_cast<int>(text.size());
    out.codePointCount = n;
    Utf16Text t;
    toUtf16(text, t);
    const int32_t len16 = static_cast<int32_t>(t.units.size());
    const FontMetrics& metrics = primary->metrics();
    const float lineHeight = metrics.lineHeight();

    // Bidi levels of the whole text (one paragraph per paragraph separator).
    UBiDi* bidi = static_cast<UBiDi*>(bidi_);
    UErrorCode err = U_ZERO_ERROR;
    const UBiDiLevel paraLevel = options.direction == TextDirection::Natural       ? UBIDI_DEFAULT_LTR
                                 : options.direction == TextDirection::RightToLeft ? 1
                                                                                   : 0;
    // This analysis of the whole text must stay in place until the end: items, paragraph
    // directions, the per-line reordering and the carets all read from it. That is why lines are
    // reordered in the separate bidiLine_.
    ubidi_setPara(bidi, icu(t.units), len16, paraLevel, nullptr, &err);
    if (U_FAILURE(err)) return out;
    out.rightToLeft = (ubidi_getParaLevel(bidi) & 1) != 0;
    const bool allLeftToRight = ubidi_getDirection(bidi) == UBIDI_LTR && !out.rightToLeft;

    // Runs of one level, script, face and size.
    std::vector<TypesetOptions::Run> runs;
    // Runs must come in ascending order. One that is empty, starts outside the text, overlaps the
    // previously kept run or names an unusable face is skipped whole: after 0..5, a run 3..8 is
    // dropped rather than trimmed. A size that is not positive and finite falls back to the
    // layout's size.
    if (options.runs) {
        for (const TypesetOptions::Run& r : *options.runs) {
            if (r.start < 0 || r.end <= r.start || r.start >= n || (!runs.empty() && r.start < runs.back().end) ||
                !fonts_.font(r.face, r.size > 0 && std::isfinite(r.size) ? r.size : size)) {
                continue;
            }
            runs.push_back(r);
            runs.back().end = std::min(r.end, n);
            if (!(r.size > 0) || !std::isfinite(r.size)) runs.back().size = size;
        }
    }
    size_t run = 0;
    std::vector<Item> items;
    for (int i = 0; i < n; ++i) {
        const char32_t c = text[static_cast<size_t>(i)];
        while (run < runs.size() && runs[run].end <= i) ++run;
        const bool inRun = run < runs.size() && runs[run].start <= i;
        const int primaryFace = inRun ? runs[run].face : faceId;
        const float itemSize = inRun ? runs[run].size : size;
        const uint8_t level = ubidi_getLevelAt(bidi, t.cpToU16[static_cast<size_t>(i)]);
        UErrorCode se = U_ZERO_ERROR;
        // ASCII is classified without a lookup. Setting bit 0x20 folds capitals onto small
        // letters, so one range test covers both, and all other ASCII counts as common.
        UScriptCode script = c < 0x80 ? (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? USCRIPT_LATIN : USCRIPT_COMMON)
                                      : uscript_getScript(static_cast<UChar32>(c), &se);
        const bool neutral = script == USCRIPT_COMMON || script == USCRIPT_INHERITED;
        Item* cur = items.empty() ? nullptr : &items.back();
        // Joining characters and line ends extend the current item before any face is looked up,
        // so a mark stays in its base's face even if a fallback would offer its glyph. A change of
        // level still splits, because an item is shaped in one direction.
        if (cur && cur->level == level && (joinsPrevious(c) || isLineEnd(c))) {
            cur->end = i + 1;
            continue;
        }
        const int face = isLineEnd(c) ? primaryFace : fonts_.faceFor(primaryFace, c);
        // Digits, spaces and punctuation fit into any script, and an item holding nothing else
        // takes the first real script that arrives. So "12 abc" is a single Latin item if one face
        // covers it all, and is shaped in one call.
        if (cur && cur->level == level && cur->face == face && cur->size == itemSize &&
            (neutral || cur->script == script || cur->script == USCRIPT_COMMON)) {
            if (!neutral) cur->script = script;
            cur->end = i + 1;
            continue;
        }
        items.push_back(Item{i, i + 1, level, neutral ? USCRIPT_COMMON : script, face, {}, itemSize});
    }

    hb_buffer_t* buffer = static_cast<hb_buffer_t*>(buffer_);
    // Shapes code points start to end with the item's face, size, level and script, replacing what
    // glyphs held. It serves whole items first and later the pieces cut out of them by line
    // breaks.
    auto shape = [&](const Item& item, int start, int end, std::vector<ShapedGlyph>& glyphs) {
        glyphs.clear();
        // Line end characters are not drawn.
        while (end > start && isLineEnd(text[static_cast<size_t>(end - 1)])) --end;
        if (end <= start) return;
        PlatformFont* font = fonts_.font(item.face, item.size);
        if (!font) return;
        hb_buffer_clear_contents(buffer);
        const int s16 = t.cpToU16[static_cast<size_t>(start)];
        const int e16 = t.cpToU16[static_cast<size_t>(end)];
        // The whole text is passed with the item's offset and length, so HarfBuzz sees the
        // neighbouring characters as context. Cluster values are therefore offsets into the full
        // UTF-16 text and can go straight through u16ToCp.
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(t.units.data()), len16,
                            static_cast<unsigned>(s16), e16 - s16);
        hb_buffer_set_direction(buffer, (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, item.script == USCRIPT_COMMON
                                         ? HB_SCRIPT_COMMON
                                         : hb_script_from_string(uscript_getShortName(item.script), -1));
        hb_buffer_set_language(buffer, hb_language_get_default());
        hb_shape(static_cast<hb_font_t*>(font->shapingFont()), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        glyphs.reserve(count);
        for (unsigned g = 0; g < count; ++g) {
            const unsigned cluster = std::min<unsigned>(info[g].cluster, static_cast<unsigned>(len16));
            // Positions arrive in 1/64 pixel: an x_advance of 640 is 10 pixels.
            glyphs.push_back(ShapedGlyph{info[g].codepoint, t.u16ToCp[cluster], pos[g].x_advance / 64.0f,
                                         pos[g].x_offset / 64.0f, pos[g].y_offset / 64.0f,
                                         (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0,
                                         false});
            ShapedGlyph& sg = glyphs.back();
            if (options.objects && sg.cluster < n && text[static_cast<size_t>(sg.cluster)] == 0xFFFC) {
                const auto& objects = *options.objects;
                // The objects list must be sorted by position. Searching with negative infinity as
                // the width lands on the first entry for that position, whatever its width. A
                // match replaces the shaped glyph by an empty placeholder; negative or non-finite
                // widths count as 0.
                auto it = std::lower_bound(objects.begin(), objects.end(), std::make_pair(sg.cluster, -HUGE_VALF));
                if (it != objects.end() && it->first == sg.cluster) {
                    sg = ShapedGlyph{0, sg.cluster, std::isfinite(it->second) ? std::max(0.0f, it->second) : 0.0f,
                                     0, 0, false, true};
                }
            }
        }
    };

    // Advance of every code point (a cluster's advance goes to its first character).
    std::vector<float> cpAdvance(static_cast<size_t>(n), 0.0f);
    for (Item& item : items) {
        shape(item, item.start, item.end, item.glyphs);
        for (const ShapedGlyph& g : item.glyphs) {
            if (g.cluster >= 0 && g.cluster < n) cpAdvance[static_cast<size_t>(g.cluster)] += g.advance;
        }
    }
    // Running sums make the width of any range a single subtraction, which the line breaker needs
    // for each candidate.
    std::vector<float> prefix(static_cast<size_t>(n) + 1, 0.0f);
    for (int i = 0; i < n; ++i) prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + cpAdvance[static_cast<size_t>(i)];
    // With advances 10, 10, 5 for a space and 10, the sums are 0, 10, 20, 25, 35, and the range
    // 0..3 measures 20 because its closing space is dropped. A line may thus end in spaces that
    // overhang the limit.
    auto fitWidth = [&](int a, int b) { // trailing spaces do not count
        while (b > a && isSpace(text[static_cast<size_t>(b - 1)])) --b;
        return prefix[static_cast<size_t>(b)] - prefix[static_cast<size_t>(a)];
    };

    // Break opportunities and grapheme boundaries.
    UBreakIterator* lines = static_cast<UBreakIterator*>(lineBreaker_);
    UBreakIterator* graphemes = static_cast<UBreakIterator*>(graphemes_);
    err = U_ZERO_ERROR;
    ubrk_setText(lines, icu(t.units), len16, &err);
    ubrk_setText(graphemes, icu(t.units), len16, &err);
    if (U_FAILURE(err)) return out;
    std::vector<int> hard;
    std::vector<int> breaks = breakPositions(lines, t, &hard, true);
    std::vector<int> bounds{0};
    {
        std::vector<int> rest = breakPositions(graphemes, t, nullptr, false);
        bounds.insert(bounds.end(), rest.begin(), rest.end());
    }
    // A bidi line may not cross a paragraph boundary, so each paragraph separator forces a break
    // even where the line rules do not, as with U+001C.
    for (int i = 0; i < n; ++i) {
        if (isParagraphEnd(text[static_cast<size_t>(i)])) hard.push_back(i + 1);
    }
    // isHard searches this list by bisection, so it must be sorted before first use; duplicates do
    // no harm there. In breaks they are removed after the merge.
    std::sort(hard.begin(), hard.end());
    breaks.insert(breaks.end(), hard.begin(), hard.end());
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    auto isHard = [&](int p) { return std::binary_search(hard.begin(), hard.end(), p); };

    std::vector<std::pair<int, int>> ranges;
    // Zero, negative or non-finite widths mean no limit, and then only hard breaks end a line.
    const float maxWidth = options.maxWidth > 0 && std::isfinite(options.maxWidth) ? options.maxWidth : 0.0f;
    int lineStart = 0;
    int lastFit = -1;
    // Greedy filling: lastFit remembers the furthest break that still fits, and the line is closed
    // there once a later one does not. With a limit of 100 and breaks at 5 (width 60) and 9 (width
    // 110), the line ends at 5. The index b stays put after a cut, so 9 is measured again from the
    // new line start.
    for (size_t b = 0; b < breaks.size();) {
        const int p = breaks[b];
        if (p <= lineStart) { ++b; continue; }
        if (maxWidth <= 0 || fitWidth(lineStart, p) <= maxWidth) {
            lastFit = p;
            if (isHard(p)) {
                ranges.emplace_back(lineStart, p);
                lineStart = p;
                lastFit = -1;
            }
            ++b;
            continue;
        }
        if (lastFit > lineStart) {
            int cut = lastFit;
            // A break between two Hangul syllables is moved back to just after the last space in
            // the line. With syllables at 0, 1, 3 and 4 and a space at 2, a cut at 4 becomes 3.
            // When the line holds no space, the cut stays where it was.
            if (options.keepHangulWords && cut < n && isHangul(text[static_cast<size_t>(cut - 1)])) {
                for (int k = cut - 1; k > lineStart; --k) {
                    if (isSpace(text[static_cast<size_t>(k - 1)])) {
                        cut = k;
                        break;
                    }
                }
            }
            ranges.emplace_back(lineStart, cut);
            if (cut != lastFit) {
                // Go on from the first opportunity after the new line start.
                b = static_cast<size_t>(std::upper_bound(breaks.begin(), breaks.end(), cut) - breaks.begin());
                lineStart = cut;
                lastFit = -1;
                continue;
            }
        } else {
            // Too wide alone: as many graphemes as fit, at least one.
            auto g = std::upper_bound(bounds.begin(), bounds.end(), lineStart);
            // Starting from the first grapheme boundary past lineStart guarantees progress: even a
            // grapheme wider than the limit is placed, so the loop cannot stall.
            int end = g != bounds.end() ? *g : p;
            for (; g != bounds.end() && *g < p && fitWidth(lineStart, *g) <= maxWidth; ++g) end = *g;
            ranges.emplace_back(lineStart, end);
        }
        lineStart = ranges.back().second;
        lastFit = -1;
    }
    // Closes the last line when the text's final break was not a hard one.
    if (lineStart < n) ranges.emplace_back(lineStart, n);
    // Empty text, or text that finishes with a line end, gets an empty last line, which gives the
    // caret a place there. It also means there is always at least one line.
    if (n == 0 || isLineEnd(text[static_cast<size_t>(n - 1)])) ranges.emplace_back(n, n);

    // Lines in visual order.
    UBiDi* lineBidi = static_cast<UBiDi*>(bidiLine_);
    std::vector<ShapedGlyph> scratch;
    // Horizontal edges of each character, measured from its line's start before alignment. The
    // extra entry keeps a cluster equal to n within bounds; placed tells real edges from the
    // initial zeros.
    std::vector<float> left(static_cast<size_t>(n) + 1, 0.0f), right(static_cast<size_t>(n) + 1, 0.0f);
    std::vector<uint8_t> placed(static_cast<size_t>(n) + 1, 0);
    std::vector<bool> lineRtl;
    for (size_t li = 0; li < ranges.size(); ++li) {
        const auto [s, e] = ranges[li];
        TextLine line;
        line.start = s;
        line.end = e;
        line.afterHardBreak = s > 0 && isHard(s);
        line.top = static_cast<float>(li) * lineHeight;
        line.height = lineHeight;
        line.baseline = line.top + metrics.ascent;
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        int visibleEnd = e;
        while (visibleEnd > s && isLineEnd(text[static_cast<size_t>(visibleEnd - 1)])) --visibleEnd;
        bool rtl = out.rightToLeft;
        // Under a natural direction each paragraph has its own level, so it is asked for per line.
        // The empty line at the end of the text has no character to ask about and keeps the
        // overall direction.
        if (s < n) {
            UBiDiLevel level = 0;
            UErrorCode pe = U_ZERO_ERROR;
            ubidi_getParagraph(bidi, t.cpToU16[static_cast<size_t>(s)], nullptr, nullptr, &level, &pe);
            if (U_SUCCESS(pe)) rtl = (level & 1) != 0;
        }
        float pen = 0;
        if (visibleEnd > s) {
            err = U_ZERO_ERROR;
            const int s16 = t.cpToU16[static_cast<size_t>(s)];
            // All left to right: the line is one run.
            const bool plain = allLeftToRight;
            const int32_t lineLength = t.cpToU16[static_cast<size_t>(visibleEnd)] - s16;
            // Reordering must be done per line, since it depends on where the line was cut. It can
            // be skipped when the whole text runs left to right.
            if (!plain) ubidi_setLine(bidi, s16, s16 + lineLength, lineBidi, &err);
            // If the line cannot be reordered it gets no runs, and so no glyphs, but it still
            // takes its place in the output.
            const int32_t runCount = plain ? 1 : U_SUCCESS(err) ? ubidi_countRuns(lineBidi, &err) : 0;
            for (int32_t r = 0; U_SUCCESS(err) && r < runCount; ++r) {
                int32_t logical = 0, length = lineLength;
                const UBiDiDirection dir = plain ? UBIDI_LTR : ubidi_getVisualRun(lineBidi, r, &logical, &length);
                const int rs = t.u16ToCp[static_cast<size_t>(s16 + logical)];
                const int re = t.u16ToCp[static_cast<size_t>(s16 + logical + length)];
                // The items of the run, right to left in a right-to-left run.
                auto first = std::upper_bound(items.begin(), items.end(), rs,
                                              [](int v, const Item& it) { return v < it.end; });
                std::vector<const Item*> pieces;
                for (auto it = first; it != items.end() && it->start < re; ++it) pieces.push_back(&*it);
                // Items are stored in reading order while the pen moves from left to right, so a
                // right-to-left run places its last item first. The glyphs within an item need no
                // turning, as HarfBuzz already returns them in visual order.
                if (dir == UBIDI_RTL) std::reverse(pieces.begin(), pieces.end());
                for (const Item* item : pieces) {
                    const int ps = std::max(rs, item->start), pe2 = std::min(re, item->end);
                    const std::vector<ShapedGlyph>* glyphs = &item->glyphs;
                    if (ps != item->start || pe2 != item->end) {
                        // The item's own glyphs serve when it may be cut at both ends; else shape the piece.
                        scratch.clear();
                        bool safe = true;
                        for (size_t g = 0; g < item->glyphs.size(); ++g) {
                            const ShapedGlyph& sg = item->glyphs[g];
                            if (sg.cluster < ps || sg.cluster >= pe2) continue;
                            const bool boundary = (item->level & 1) ? (g + 1 == item->glyphs.size() || item->glyphs[g + 1].cluster >= pe2)
                                                                    : (g == 0 || item->glyphs[g - 1].cluster < ps);
                            if ((sg.cluster == ps || sg.cluster == pe2) && boundary && sg.unsafeToBreak) safe = false;
                            scratch.push_back(sg);
                        }
                        // HarfBuzz puts the flag on the glyph that follows a cut, so the end of a
                        // piece is judged by a glyph outside it: when the item 0..10 is cut at 4,
                        // the piece 0..4 looks at cluster 4.
                        if (pe2 < item->end) {
                            for (const ShapedGlyph& sg : item->glyphs) {
                                if (sg.cluster == pe2 && sg.unsafeToBreak) safe = false;
                            }
                        }
                        // A flagged cut means the glyphs beside it depend on each other, as in a
                        // ligature or kerned pair, so the piece is shaped anew.
                        if (!safe) shape(*item, ps, pe2, scratch);
                        glyphs = &scratch;
                    }
                    for (const ShapedGlyph& g : *glyphs) {
                        // Offsets move only the drawn glyph, not the pen. The vertical one is
                        // subtracted because layout coordinates grow downwards.
                        out.glyphs.push_back(LaidGlyph{g.glyph, item->face, pen + g.xOffset,
                                                       line.baseline - g.yOffset, g.advance, g.cluster, g.object,
                                                       item->size, (item->level & 1) != 0});
                        const size_t c = static_cast<size_t>(std::clamp(g.cluster, 0, n));
                        // The first glyph of a cluster sets its edges and further ones widen them,
                        // so a base with separate mark glyphs keeps one common extent.
                        if (!placed[c]) {
                            left[c] = pen;
                            right[c] = pen + g.advance;
                            placed[c] = 1;
                        } else {
                            left[c] = std::min(left[c], pen);
                            right[c] = std::max(right[c], pen + g.advance);
                        }
                        pen += g.advance;
                    }
                    // Characters inside a cluster share its width, in reading order.
                    const bool pieceRtl = (item->level & 1) != 0;
                    for (int c = ps; c < pe2;) {
                        int k = c + 1;
                        while (k < pe2 && !placed[static_cast<size_t>(k)]) ++k;
                        const size_t o = static_cast<size_t>(c);
                        if (placed[o] && k - c > 1) {
                            // A ligature of three characters 30 wide at 10 gives them the left
                            // edges 10, 20 and 30. In a right-to-left piece the first character
                            // gets step 2 and so the rightmost share. This is what lets a caret
                            // stand inside a ligature.
                            const float l = left[o], w = (right[o] - left[o]) / static_cast<float>(k - c);
                            for (int j = c; j < k; ++j) {
                                const int step = pieceRtl ? (k - 1 - (j - c)) - c : j - c;
                                left[static_cast<size_t>(j)] = l + w * static_cast<float>(step);
                                right[static_cast<size_t>(j)] = left[static_cast<size_t>(j)] + w;
                                placed[static_cast<size_t>(j)] = 1;
                            }
                        } else if (!placed[o]) {
                            placed[o] = 1;
                            left[o] = right[o] = pen;
                        }
                        c = k;
                    }
                }
            }
        }
        // The pen has also passed trailing spaces, which fitWidth ignored, so this width can
        // exceed the limit.
        line.width = pen;
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        out.lines.push_back(line);
        lineRtl.push_back(rtl);
        out.width = std::max(out.width, pen);
    }
    out.height = static_cast<float>(out.lines.size()) * lineHeight;

    // Alignment.
    const float box = maxWidth > 0 ? maxWidth : out.width;
    for (size_t li = 0; li < out.lines.size(); ++li) {
        TextLine& line = out.lines[li];
        TextAlign align = options.align;
        if (align == TextAlign::Natural) align = lineRtl[li] ? TextAlign::Right : TextAlign::Left;
        // Clamped so that a line wider than the box starts at its left edge instead of at a
        // negative x.
        const float room = std::max(0.0f, box - line.width);
        line.x = align == TextAlign::Right ? room : align == TextAlign::Center ? room / 2 : 0.0f;
        // Only glyphs are shifted here. The left and right edges stay relative to the line, and
        // the caret pass adds line.x itself.
        for (int g = 0; g < line.glyphCount; ++g) out.glyphs[static_cast<size_t>(line.firstGlyph + g)].x += line.x;
    }

    // Caret stops at grapheme boundaries: the leading edge of the character after the stop, or the line's
    // end in the paragraph's direction.
    size_t li = 0;
    for (int b : bounds) {
        while (li + 1 < out.lines.size() && b >= out.lines[li].end && out.lines[li + 1].start <= b) ++li;
        const TextLine& line = out.lines[li];
        int visibleEnd = line.end;
        while (visibleEnd > line.start && isLineEnd(text[static_cast<size_t>(visibleEnd - 1)])) --visibleEnd;
        float x;
        if (b < visibleEnd) {
            // In right-to-left text the leading edge of a character is its right side.
            const bool odd = (ubidi_getLevelAt(bidi, t.cpToU16[static_cast<size_t>(b)]) & 1) != 0;
            x = odd ? right[static_cast<size_t>(b)] : left[static_cast<size_t>(b)];
        } else {
            // A stop at or behind the line's visible end goes to the far side in the paragraph's
            // direction, which is the left edge for right to left.
            x = lineRtl[li] ? 0.0f : line.width;
        }
        out.carets.push_back(CaretStop{b, static_cast<int>(li), line.x + x});
    }
    return out;
}

} // namespace ql
