/*
 * Collects styled text and inline objects, has a shared typesetter set them, and turns what comes
 * back into positioned glyphs, object boxes and line metrics. Appending fills the text, the runs
 * and the object list, which share one index scale in code points, and marks the last layout
 * stale. layout() stores its settings and typesets afresh; the caret and range queries typeset
 * again with the stored settings when the content has changed. The typesetter supplies glyphs,
 * line breaks and caret stops, while line heights, baselines and alignment are worked out here.
 * Glyph quads are a later step, needed before a result's bounds cover its glyphs.
 */
#include "text/RichTextDocument.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/Log.h"
#include "port/text/FontLibrary.h"
#include "port/text/Typesetter.h"
#include "text/CaretSearch.h"
#include "text/Font.h"

namespace ql {

namespace {

constexpr char32_t kObjectCharacter = 0xFFFC;
// Limit in bytes for one appendRun call, 1,048,576. A longer run is shortened to it, whereas a run
// that would take the whole text past the typesetter's limit is refused entirely.
constexpr int kMaxRunBytes = 1 << 20;

// Built on the first call, so the font library is not touched during static initialisation, and
// then shared by all documents.
Typesetter& documentTypesetter() {
    static Typesetter typesetter(getTextFontLibrary());
    return typesetter;
}

TextEffectResolver& effectResolver() {
    static TextEffectResolver resolver;
    return resolver;
}

// Used to strip the break characters from the end of a line. isSpace leaves these out, so code
// that looks for the last inked character has to strip line ends first and spaces second.
bool isLineEnd(char32_t c) { return c == '\n' || c == '\r' || c == 0x2029 || c == 0x85 || c == 0x2028 || c == 0x0B || c == 0x0C; }
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }

// Picks the shortest encoding for the code point. U+20AC takes the three-byte branch: 0xE0 | 0x2,
// 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

void setTextEffectResolver(TextEffectResolver resolver) { effectResolver() = std::move(resolver); }

// The order of the tests matters: the resolver is not asked about a null reference, and an empty
// std::function is not called, which would throw.
bool resolveTextEffect(const AssetIdRef& ref, TextEffect& out) {
    const TextEffectResolver& resolve = effectResolver();
    return !ref.isNull() && resolve && resolve(ref, out);
}

// Digits, spaces and the object character are not strong, so they are passed over: "12 " followed
// by Hebrew gives -1. Line breaks do not stop the scan, so one direction holds for the whole
// document.
int paragraphDirection(const std::u32string& text) {
    for (char32_t c : text) {
        switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_LEFT_TO_RIGHT:
            return 1;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
            return -1;
        default:
            break;
        }
    }
    return 0;
}

TextRect TextLayoutResult::bounds() const {
    TextRect r;
    bool any = false;
    auto add = [&](float l, float rt, float t, float b) {
        // The first box replaces the zero rectangle instead of being merged with it. Otherwise the
        // origin would join the union, and a lone box from 50 to 60 would come out as 0 to 60.
        if (!any) {
            r = TextRect{l, rt, t, b};
            any = true;
            return;
        }
        r.left = std::min(r.left, l);
        r.right = std::max(r.right, rt);
        r.top = std::min(r.top, t);
        r.bottom = std::max(r.bottom, b);
    };
    // Stops at the shorter list, so a result whose quads are not built yet is measured by its
    // inline objects alone.
    for (size_t i = 0; i < glyphs.size() && i < quads.size(); ++i) {
        const GlyphQuad& q = quads[i];
        add(glyphs[i].x + q.x0, glyphs[i].x + q.x1, glyphs[i].y + q.y0, glyphs[i].y + q.y1);
    }
    for (const LaidOutObject& o : inlineObjects) add(o.x, o.x + o.width, o.y - o.ascent, o.y + o.descent);
    return r;
}

void buildGlyphQuads(TextLayoutResult& result, GlyphCache& cache, const GlyphStyle& style) {
    // Equal sizes are the mark that the quads are built; a list of another length is thrown away
    // and filled from the start.
    if (result.quads.size() == result.glyphs.size()) return;
    result.quads.clear();
    result.quads.reserve(result.glyphs.size());
    for (const LaidOutGlyph& g : result.glyphs) {
        // A fresh copy for each glyph, so the changes made for a colour glyph do not carry over to
        // the next one.
        GlyphStyle s = style;
        s.fullCell = true;
        s.distanceField = true;
        if (g.colourGlyph) {
            s.top = 0;
            s.bottom = 0;
            s.fullCell = false;
        }
        GlyphQuad quad;
        // A glyph without a font still gets a default quad, because quads and glyphs are matched
        // by index.
        if (g.font) cache.getGlyph(*g.font, g.glyph, quad, s);
        result.quads.push_back(quad);
    }
}

// The last layout: the typesetter's glyphs and caret stops with this document's line metrics.
struct RichTextDocument::Laid {
    TextLayout layout;
    // Matches layout.lines index for index; layout() reads the two in step. Both stay empty when
    // no usable font is found, which the caret functions have to allow for.
    std::vector<Line> lines;
    int direction = 0;
    // The size of the document's font, used by layout() for glyphs that carry no size of their
    // own.
    float size = 0;
};

RichTextDocument::RichTextDocument(const TextStyle& defaultStyle) : styles_(defaultStyle) {}

RichTextDocument::RichTextDocument(const TextStyleTable& styles) : styles_(styles) {}

// The styles and the stored wrap, width and alignment settings survive. Dropping laid_ makes
// typesetLayout() return null again until the next layout.
void RichTextDocument::clear() {
    text_.clear();
    runs_.clear();
    objects_.clear();
    laid_.reset();
    laidOut_ = false;
}

void RichTextDocument::appendRun(std::string_view utf8, int styleId, Font* font) {
    if (utf8.size() > static_cast<size_t>(kMaxRunBytes)) utf8 = utf8.substr(0, static_cast<size_t>(kMaxRunBytes));
    std::u32string add = Typesetter::decodeUtf8(utf8);
    if (text_.size() + add.size() > Typesetter::kMaxTextBytes) { // the typesetter takes no more
        reportError("RichTextDocument: text beyond 1 Mi characters is dropped", false);
        return;
    }
    // The object character only stands for objects appended as such.
    std::replace(add.begin(), add.end(), kObjectCharacter, char32_t{0xFFFD});
    // An empty run would add nothing to find: runAt relies on runs that hold at least one
    // character.
    if (add.empty()) return;
    const int start = length();
    text_ += add;
    // Runs cover the text without gaps and in ascending order, since text is added only at the
    // end. The binary search in runAt depends on this.
    runs_.push_back(Run{start, length(), styleId, font, -1});
    laidOut_ = false;
}

// The style's font is fixed in the run now, while its size and colour are looked up again at
// layout. A later change of the style's font therefore does not reach this run.
void RichTextDocument::appendStyledRun(std::string_view utf8, int styleId) {
    appendRun(utf8, styleId, styles_.get(styleId).font);
}

void RichTextDocument::appendInlineObject(int objectId, const InlineObjectMetrics& metrics, int styleId) {
    if (text_.size() + 1 > Typesetter::kMaxTextBytes) return;
    // Finiteness is tested first because a NaN would pass through std::clamp unchanged. NaN and
    // infinities become 0, -5 becomes 0 and 250000 becomes 100000, so one bad metric cannot spoil
    // the line positions summed from it.
    auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100000.0f) : 0.0f; };
    const int start = length();
    text_ += kObjectCharacter;
    runs_.push_back(Run{start, start + 1, styleId, styles_.get(styleId).font, objectId});
    // Offsets grow with each append, which keeps objects_ sorted for the binary search in
    // layout().
    objects_.emplace_back(start, InlineObjectMetrics{clean(metrics.width), clean(metrics.ascent), clean(metrics.descent)});
    laidOut_ = false;
}

// Finds the first run that ends after the index, then checks that it has begun. With runs [0,5)
// and [5,6), index 5 gives the second run, 6 gives null, and -1 stops at the first run but fails
// the start test.
const RichTextDocument::Run* RichTextDocument::runAt(int index) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index, [](int v, const Run& r) { return v < r.end; });
    return it != runs_.end() && it->start <= index ? &*it : nullptr;
}

int RichTextDocument::styleIdAt(int index) const {
    const Run* run = runAt(index);
    return run ? run->styleId : -1;
}

// Chooses the document's font, runs the typesetter over the whole text, then derives each line's
// height, baseline and alignment offset. Without a usable font it returns early and leaves the
// lines empty.
void RichTextDocument::typeset(Laid& laid) {
    // The document's font: the first run's that has a real face, else the default style's.
    Font* font = nullptr;
    float size = 0;
    for (const Run& run : runs_) {
        if (run.font && run.font->getPlatformFont()) {
            font = run.font;
            size = styles_.get(run.styleId).size;
            break;
        }
    }
    if (!font) {
        const TextStyle& style = styles_.get(styles_.defaultId());
        if (style.font && style.font->getPlatformFont()) {
            font = style.font;
            size = style.size;
        }
    }
    laid.direction = paragraphDirection(text_);
    if (!font) return;
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes;
    // the font's own size steps in.
    if (!(size > 0) || !std::isfinite(size)) size = font->getSize();
    PlatformFont* primary = getTextFontLibrary().font(font->getPlatformFont()->faceId(), size);
    if (!primary) return;
    laid.size = size;

    std::string utf8;
    utf8.reserve(text_.size());
    // Encoded again from text_ rather than kept from the caller, so the typesetter sees the
    // replaced object characters and its offsets count the same code points as the runs and
    // objects.
    for (char32_t c : text_) appendUtf8(utf8, c);
    std::vector<std::pair<int, float>> widths;
    widths.reserve(objects_.size());
    // Only the width matters for line breaking. The ascent and descent of an object are applied to
    // its line further down.
    for (const auto& [at, m] : objects_) widths.emplace_back(at, m.width);
    // Runs in another font or size than the document's.
    std::vector<TypesetOptions::Run> fontRuns;
    for (const Run& run : runs_) {
        if (!run.font || run.objectId >= 0) continue;
        PlatformFont* platform = run.font->getPlatformFont();
        if (!platform) continue;
        float runSize = styles_.get(run.styleId).size;
        if (!(runSize > 0) || !std::isfinite(runSize)) runSize = run.font->getSize();
        // A run that matches the document's face and size needs no entry, so text in a single font
        // passes an empty list.
        if (platform->faceId() == primary->faceId() && runSize == size) continue;
        fontRuns.push_back(TypesetOptions::Run{run.start, run.end, platform->faceId(), runSize});
    }
    TypesetOptions options;
    options.runs = &fontRuns;
    // Wrapping needs a positive width; wrap with width 0 behaves like no wrap.
    options.maxWidth = wrap_ && width_ > 0 ? width_ : kNoWrapWidth;
    // Left on purpose: the alignment is applied below through xOffset, where trailing whitespace
    // can be left out. Aligning here as well would shift the lines twice.
    options.align = TextAlign::Left;
    options.objects = &widths;
    laid.layout = documentTypesetter().layout(utf8, primary->faceId(), size, options);

    // The share of a line's free room that goes to its left: all for right, half for centre, none
    // for left. Natural follows the direction found above, and text without a strong character
    // counts as left.
    const float factorBase = (alignFlags_ & 0xF) == TextAlignFlags::kRight    ? 1.0f
                             : (alignFlags_ & 0xF) == TextAlignFlags::kCentre ? 0.5f
                             : (alignFlags_ & 0xF) == TextAlignFlags::kNatural ? (laid.direction == -1 ? 1.0f : 0.0f)
                                                                               : 0.0f;
    const float ascent = primary->metrics().ascent, descent = primary->metrics().descent;
    // Two vertical scales run side by side. Baselines count from the first line's baseline and
    // serve layout(); tops count from the first line's upper edge and serve the caret and range
    // rectangles.
    float baseline = 0, top = 0;
    for (size_t li = 0; li < laid.layout.lines.size(); ++li) {
        const TextLine& tl = laid.layout.lines[li];
        Line line;
        line.start = tl.start;
        line.end = tl.end;
        line.firstGlyph = tl.firstGlyph;
        line.glyphCount = tl.glyphCount;
        // The tallest font on the line (the document's own on an empty line) and its objects.
        line.ascent = tl.glyphCount > 0 ? 0.0f : ascent;
        line.descent = tl.glyphCount > 0 ? 0.0f : descent;
        for (int g = 0; g < tl.glyphCount; ++g) {
            const LaidGlyph& lg = laid.layout.glyphs[static_cast<size_t>(tl.firstGlyph + g)];
            if (lg.object) continue;
            if (PlatformFont* f = getTextFontLibrary().font(lg.face, lg.size > 0 ? lg.size : size)) {
                line.ascent = std::max(line.ascent, f->metrics().ascent);
                line.descent = std::max(line.descent, f->metrics().descent);
            }
        }
        // Reached by a line that holds nothing but objects, as those are skipped above. It takes
        // the document font's height first, so a small object cannot make the line lower than
        // text.
        if (line.ascent == 0 && line.descent == 0) {
            line.ascent = ascent;
            line.descent = descent;
        }
        for (const auto& [at, m] : objects_) {
            if (at >= tl.start && at < tl.end) {
                line.ascent = std::max(line.ascent, m.ascent);
                line.descent = std::max(line.descent, m.descent);
            }
        }
        // Trailing whitespace does not count for alignment.
        int visibleEnd = tl.end;
        while (visibleEnd > tl.start && isLineEnd(text_[static_cast<size_t>(visibleEnd - 1)])) --visibleEnd;
        // For "abc", two spaces and a newline, visibleEnd is 5 and inkEnd is 3.
        int inkEnd = visibleEnd;
        while (inkEnd > tl.start && isSpace(text_[static_cast<size_t>(inkEnd - 1)])) --inkEnd;
        float trailing = 0;
        for (int g = 0; g < tl.glyphCount; ++g) {
            const LaidGlyph& lg = laid.layout.glyphs[static_cast<size_t>(tl.firstGlyph + g)];
            // Compared by character rather than by glyph position, since glyphs lie in visual
            // order and the trailing spaces of a mixed-direction line need not come last.
            if (lg.cluster >= inkEnd) trailing += lg.advance;
        }
        // With width 200 and a line of 110 that includes 10 of trailing space, 100 is free and
        // centring gives an offset of 50. The result may be negative: at width 0 a right-aligned
        // line ends at x 0 and a centred one straddles it.
        line.xOffset = (width_ - (tl.width - trailing)) * factorBase;
        // With ascent and descent 10 and 3, then 12 and 4, the second baseline is 3 + 12 = 15 and
        // the second top is 13.
        if (li > 0) baseline += laid.lines.back().descent + line.ascent;
        line.baseline = baseline;
        line.top = top;
        top += line.ascent + line.descent;
        laid.lines.push_back(line);
    }
}

void RichTextDocument::ensureLayout() {
    if (laidOut_ && laid_) return;
    // A new object instead of an overwrite, because copies of the document share the old one
    // through the pointer. A pointer taken from typesetLayout() should not be kept past this.
    laid_ = std::make_shared<Laid>();
    typeset(*laid_);
    laidOut_ = true;
}

TextLayoutResult RichTextDocument::layout(bool wrap, int alignFlags, float width) {
    wrap_ = wrap;
    alignFlags_ = alignFlags;
    // Infinite, NaN and negative widths become 0, which also turns wrapping off.
    width_ = std::isfinite(width) ? std::max(0.0f, width) : 0.0f;
    laidOut_ = false;
    ensureLayout();
    const Laid& laid = *laid_;

    TextLayoutResult result;
    // Asset id to index in result.effects, or -1 for a failed lookup, so the resolver is asked
    // once per asset in a layout, failures included.
    std::map<std::array<uint8_t, 16>, int> effectCache;
    bool firstLine = true;
    for (size_t li = 0; li < laid.lines.size(); ++li) {
        const Line& line = laid.lines[li];
        const TextLine& tl = laid.layout.lines[li];
        for (int gi = 0; gi < line.glyphCount; ++gi) {
            const LaidGlyph& g = laid.layout.glyphs[static_cast<size_t>(line.firstGlyph + gi)];
            // Takes out the typesetter's own line position, since line.baseline is computed from
            // different heights.
            const float y = g.y - tl.baseline; // from the line's baseline
            if (g.object) {
                auto it = std::lower_bound(objects_.begin(), objects_.end(), g.cluster,
                                           [](const auto& o, int v) { return o.first < v; });
                if (it == objects_.end() || it->first != g.cluster) continue;
                const Run* run = runAt(g.cluster);
                result.inlineObjects.push_back(LaidOutObject{line.xOffset + g.x, line.baseline + y,
                                                             static_cast<int>(li), it->second.width,
                                                             it->second.ascent, it->second.descent,
                                                             run ? run->objectId : -1});
                continue;
            }
            const Run* run = runAt(g.cluster);
            LaidOutGlyph out;
            out.font = getTextFontLibrary().font(g.face, g.size > 0 ? g.size : laid.size);
            out.colourGlyph = out.font && out.font->hasColourGlyphs();
            // Only the position within the line is rounded down; the alignment offset keeps its
            // fraction. An offset of 2.5 and a position of 7.8 give 9.5. Object boxes are not
            // rounded at all.
            out.x = line.xOffset + std::floor(g.x);
            out.y = line.baseline + std::floor(y);
            out.glyph = g.glyph;
            out.line = static_cast<int>(li);
            out.character = g.cluster;
            if (run && run->styleId >= 0) {
                const TextStyle& style = styles_.get(run->styleId);
                out.colour = style.colour;
                if (!style.styleAsset.isNull()) {
                    auto hit = effectCache.find(style.styleAsset.id);
                    if (hit == effectCache.end()) {
                        TextEffect effect;
                        const TextEffectResolver& resolve = effectResolver();
                        int index = -1;
                        if (resolve && resolve(style.styleAsset, effect)) {
                            index = static_cast<int>(result.effects.size());
                            result.effects.push_back(effect);
                        }
                        hit = effectCache.emplace(style.styleAsset.id, index).first;
                    }
                    if (hit->second < 0) continue; // an effect that cannot be had drops the glyph
                    out.effect = hit->second;
                }
            }
            result.glyphs.push_back(out);
        }
        // The width, like minX and maxX below, includes trailing whitespace, and it still counts
        // glyphs dropped for want of their effect.
        result.lines.push_back(LineMetrics{line.ascent, line.descent, tl.width, line.baseline});
        const float start = line.xOffset, end = line.xOffset + tl.width;
        if (firstLine) {
            result.minX = start;
            result.maxX = end;
            result.top = line.baseline - line.ascent;
            result.firstAscent = line.ascent;
            result.bottom = line.baseline + line.descent;
            firstLine = false;
        } else {
            result.minX = std::min(result.minX, start);
            result.maxX = std::max(result.maxX, end);
            result.bottom = std::max(result.bottom, line.baseline + line.descent);
        }
    }
    return result;
}

void RichTextDocument::caretPosition(int index, float& x, float& y, float& lineHeight) {
    ensureLayout();
    const Laid& laid = *laid_;
    x = 0;
    y = 0;
    lineHeight = 0;
    if (laid.lines.empty() || laid.layout.carets.empty()) return;
    index = std::clamp(index, 0, length());
    // A caret stands at grapheme boundaries: an index inside a cluster takes the boundary before it.
    const auto& carets = laid.layout.carets;
    // Takes the last stop at or before the index: with stops at 0, 1 and 3, index 2 lands on 1.
    // When two stops share an offset, the later one in the list decides the line.
    auto it = std::upper_bound(carets.begin(), carets.end(), index,
                               [](int v, const CaretStop& c) { return v < c.offset; });
    const int target = it == carets.begin() ? carets.front().offset : std::prev(it)->offset;
    const int li = std::clamp(it == carets.begin() ? carets.front().line : std::prev(it)->line, 0,
                              static_cast<int>(laid.lines.size()) - 1);
    const Line& line = laid.lines[static_cast<size_t>(li)];
    int visibleEnd = line.end;
    while (visibleEnd > line.start && isLineEnd(text_[static_cast<size_t>(visibleEnd - 1)])) --visibleEnd;
    CaretSearch search{target, 0, 0, false, target == visibleEnd, 0};
    for (const CaretStop& c : carets) {
        // A stop with the same offset can also stand on a neighbouring line, and its x would be
        // wrong for this one.
        if (c.line != li) continue;
        matchCaretOffset(CaretOffset{c.offset, c.x, c.offset < visibleEnd ? 1 : 0}, search);
    }
    // Caret stops come from the left-aligned typesetting, so the line's own offset is added here.
    x = (search.found ? search.exactOffset : search.fallbackOffset) + line.xOffset;
    y = line.top;
    lineHeight = line.ascent + line.descent;
}

// Walks the glyphs in visual order and grows one open rectangle while boxes touch, handing it over
// when the next box does not fit. A range of mixed direction can therefore yield several
// rectangles on one line.
void RichTextDocument::forEachRangeRect(int first, int count, const std::function<void(const TextRect&)>& callback) {
    ensureLayout();
    const Laid& laid = *laid_;
    if (count <= 0 || !callback) return;
    // Widened so that a large count, such as the greatest int used for "to the end", does not
    // overflow when first is added.
    const long long last = static_cast<long long>(first) + count;
    bool open = false;
    int openLine = -1;
    TextRect rect;
    for (size_t li = 0; li < laid.lines.size(); ++li) {
        const Line& line = laid.lines[li];
        const float top = line.top, bottom = line.top + line.ascent + line.descent;
        for (int gi = 0; gi < line.glyphCount; ++gi) {
            const LaidGlyph& g = laid.layout.glyphs[static_cast<size_t>(line.firstGlyph + gi)];
            if (g.cluster < first || g.cluster >= last) continue;
            const TextRect box{line.xOffset + g.x, line.xOffset + g.x + g.advance, top, bottom};
            if (open) {
                const bool sameLine = openLine == static_cast<int>(li) && rect.top == box.top &&
                                      (std::fabs(rect.right - box.left) < 0.01f || std::fabs(box.right - rect.left) < 0.01f);
                // A box on the next line with the same left and right edges extends the rectangle
                // downwards. Its top stays on the earlier line, so a further box on this line
                // fails the sameLine test and starts a new rectangle.
                const bool stacked = openLine + 1 == static_cast<int>(li) && std::fabs(rect.bottom - box.top) < 0.01f &&
                                     std::fabs(rect.left - box.left) < 0.01f && std::fabs(rect.right - box.right) < 0.01f;
                if (sameLine || stacked) {
                    rect.left = std::min(rect.left, box.left);
                    rect.right = std::max(rect.right, box.right);
                    rect.bottom = std::max(rect.bottom, box.bottom);
                    openLine = static_cast<int>(li);
                    continue;
                }
                callback(rect);
            }
            rect = box;
            open = true;
            openLine = static_cast<int>(li);
        }
    }
    // The last rectangle has no following box to push it out.
    if (open) callback(rect);
}

int RichTextDocument::moveCaret(int index, int direction) {
    ensureLayout();
    const Laid& laid = *laid_;
    const int n = length();
    index = std::clamp(index, 0, n);
    const auto& carets = laid.layout.carets;
    if (carets.empty()) return index;
    auto it = std::upper_bound(carets.begin(), carets.end(), index,
                               [](int v, const CaretStop& c) { return v < c.offset; });
    const CaretStop& here = it == carets.begin() ? carets.front() : *std::prev(it);
    // The stops of a line in visual order.
    auto lineStops = [&](int li) {
        std::vector<CaretStop> stops;
        for (const CaretStop& c : carets) {
            if (c.line == li) stops.push_back(c);
        }
        // Sorting by x gives the visual order; the stable sort keeps the typesetter's order for
        // stops at the same x.
        std::stable_sort(stops.begin(), stops.end(), [](const CaretStop& a, const CaretStop& b) { return a.x < b.x; });
        return stops;
    };
    const std::vector<CaretStop> stops = lineStops(here.line);
    size_t pos = 0;
    while (pos < stops.size() && stops[pos].offset != here.offset) ++pos;
    if (pos < stops.size()) {
        if (direction < 0) {
            for (size_t k = pos; k-- > 0;) {
                // Stops that share the current offset are passed over, as returning one would
                // leave the caret where it is.
                if (stops[k].offset != here.offset) return stops[k].offset;
            }
        } else {
            for (size_t k = pos + 1; k < stops.size(); ++k) {
                if (stops[k].offset != here.offset) return stops[k].offset;
            }
        }
    }
    // Past the line's visual end: on to the next line in reading order, or back to the previous one.
    const bool rtl = laid.direction == -1;
    // Moving left in left-to-right text goes back a line, while in right-to-left text it goes on
    // to the next one.
    const bool forward = (direction < 0) == rtl;
    const int next = here.line + (forward ? 1 : -1);
    if (next < 0 || next >= static_cast<int>(laid.lines.size())) return index;
    const std::vector<CaretStop> other = lineStops(next);
    if (other.empty()) return index;
    // Entering the next line at its reading start; the previous one at its reading end.
    const bool takeLeft = forward != rtl;
    // Going forward enters at the left stop in left-to-right text and at the right stop in
    // right-to-left text; going back is the mirror image.
    return takeLeft ? other.front().offset : other.back().offset;
}

// After an append this is still the previous layout, until layout() or a caret or range query
// typesets again.
const TextLayout* RichTextDocument::typesetLayout() const { return laid_ ? &laid_->layout : nullptr; }

void appendStringRun(RichTextDocument& document, Font* font, const String& text, int styleId) {
    document.appendRun(text.view(), styleId, font);
}

// The document is temporary, but the result holds its own copies and font pointers owned by the
// font library, so it outlives it. A null font gives an empty result.
TextLayoutResult layoutTextWithFont(const String& text, Font* font, float size) {
    TextStyle style;
    style.font = font;
    style.size = size;
    RichTextDocument document(style);
    document.appendRun(text.view(), document.styles().defaultId(), font);
    return document.layout(false, 0, 0);
}

} // namespace ql
