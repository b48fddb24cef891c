/*
 * Lays out, sizes, measures and draws a block of text inside a box, together with its caret,
 * selection and composed-text marks. Setters such as setText store their value and raise dirty_;
 * the work waits for currentLayout, which finds the font, runs fitText() and rebuilds layout_ once
 * it is out of date. Layouts work in units before glyphScale_, so box sizes are divided by the
 * scale on the way in and results multiplied by it on the way out. With autoFit_ on, the scale is
 * worked out at layout time; with it off, the explicit fits choose it through setFontSize. The
 * record, line, extent and document caches hang on layout_ and are dropped when it is rebuilt.
 */
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/CpuStopwatch.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/LanguageSelection.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "text/ITextLayout.h"
#include "text/MarkupParser.h"
#include "text/RichTextDocument.h"
#include "text/TypesetTextLayout.h"

namespace ql {

namespace {
uint8_t gTypesetMode = 0;         // the text engine of every field: 0 the font's layout, 1 typeset

// Takes RGBA floats and packs them with alpha in the top byte. Values outside 0 to 1 are clamped
// and the added half rounds to nearest: {1, 0.5, 0, 1} becomes 0xFFFF8000.
uint32_t packArgb(const std::array<float, 4>& rgba) {
    const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}
} // namespace

// No field is marked dirty here. currentLayout compares the engine a layout was built with against
// this mode, so each field rebuilds the next time it needs its layout.
void TextField::setTypesetMode(uint8_t mode) { gTypesetMode = mode; }

uint8_t TextField::typesetMode() { return gTypesetMode; }

// Two references count as equal when both the id and the null state agree, and then the present
// layout is kept.
void TextField::setTextStyle(const AssetIdRef& style) {
    if (style.id != style_.id || style.isNull() != style_.isNull()) {
        dirty_ = true;
    }
    style_ = style;
}

TextStyle TextField::typesetStyle() const {
    // The field's own style asset when it resolves, else the default style; the field's colour, font and
    // designed size over it (the glyph scale is applied when drawing, as for the font's layout).
    TextEffect effect;
    TextStyle style = getDefaultTextStyle();
    // The resolved effect itself is not used; the call serves to tell whether the field's own
    // style can replace the default one.
    if (resolveTextEffect(style_, effect)) {
        style.styleAsset = style_;
    }
    style.colour = packArgb(textColour_);
    style.font = font_;
    // The size stays unscaled, and a field without a font gets 0 rather than a null dereference.
    style.size = font_ != nullptr ? font_->getSize() : 0.0f;
    return style;
}

// Builds the typeset layout for a given glyph scale. Dividing the box by the scale gives the
// layout the room it will really cover: a box 200 wide at scale 0.5 is laid out 400 wide and drawn
// back at 200.
void TextField::rebuildTypesetLayout(float scale) {
    // Inline objects take their room in the lines; the field owns no children for them.
    const float width = box_.right - box_.left;
    const float height = box_.bottom - box_.top;
    CpuStopwatch stopwatch;
    stopwatch.startNow();
    layout_ = std::make_unique<TypesetTextLayout>(text_, typesetStyle(), markup_, multiline_, alignFlags_, width / scale,
                                                  height / scale);
    layoutEngine_ = 1;
    // Kept because currentLayout rebuilds a typeset layout when the scale alone has changed.
    layoutScale_ = scale;
    typesetGeneration_ = static_cast<int32_t>(GlyphCache::layoutGeneration());
    layoutGeneration_ = GlyphCache::layoutGeneration();
    // These four caches were computed from the layout just replaced; a flag left true would hand
    // out positions of the old text.
    recordValid_ = false;
    linesValid_ = false;
    extentValid_ = false;
    documentValid_ = false;
    stopwatch.stop();
    lastLayoutSeconds_ = stopwatch.elapsedSeconds();
}

// The cast holds because, in a mode other than 0, currentLayout returns a layout made by
// rebuildTypesetLayout: one from the other engine counts as stale and is replaced first. The
// result may still be null, for instance for an empty text.
const TypesetTextLayout* TextField::updateTypesetLayout() {
    if (typesetMode() == 0) {
        return nullptr;
    }
    return static_cast<const TypesetTextLayout*>(currentLayout());
}

// Turns a definition into a field without looking up its font. The font's name, flags and size are
// merely stored, and resolveAuthoredFont searches for them when a layout or a measurement first
// needs them.
std::unique_ptr<TextField> TextField::createFromDefinition(const TextFieldDefinition& definition) {
    auto field = std::make_unique<TextField>();
    field->setMarkup(true);
    field->setText(definition.defaultText);
    field->setBox({static_cast<float>(definition.box[0]), static_cast<float>(definition.box[1]),
                   static_cast<float>(definition.box[2]), static_cast<float>(definition.box[3])});
    field->setTextColour(argbToRgba(definition.colour));
    field->setMultiline((definition.flags & TextFieldDefinition::kFlagMultiline) != 0);
    field->setInsetMargin((definition.flags & TextFieldDefinition::kFlagInsetMargin) != 0);
    // The flag is inverted: a definition with a fixed size leaves sizing to the explicit fits, the
    // others shrink by themselves at layout.
    field->setAutoFit((definition.flags & TextFieldDefinition::kFlagFixedSize) == 0);
    field->setAlignFlags(definition.alignment);
    // The second colour is the effect pass's: the outline (none while its alpha is 0).
    field->setOutlineColour(argbToRgba(definition.secondColour));
    if (definition.name != nullptr) {
        field->setAuthoredFont(*definition.name, definition.flags, definition.fontSize);
    }
    // Both latches start as already reported when reporting is off, which keeps the two
    // missing-font messages quiet for this field.
    field->setNoticeLatch(!reportMissingFonts());
    field->drawReported_ = !reportMissingFonts();
    return field;
}

// Names the field for log lines. The walk starts at the field and climbs to the nearest node with
// a name, so an unnamed field is described by its closest named ancestor and that node's suffix.
String TextField::describe() const {
    String name;
    String suffix;
    for (const DisplayObject* node = this; node != nullptr; node = node->getParent()) {
        name = instanceNameOf(*node);
        if (!name.isEmpty()) {
            suffix = nodeSuffix(*node);
            break;
        }
    }
    int characters = 0;
    for (int i = 0; i < text_.length(); ++i) {
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Skipping them
        // counts "é", stored as 0xC3 0xA9, once.
        characters += (static_cast<uint8_t>(text_.c_str()[i]) & 0xC0) != 0x80 ? 1 : 0; // code points
    }
    // Line breaks are written out as a backslash and an n so that the description stays on one log
    // line.
    return String::format("%s%s%s%s: %d characters \"%s\"", name.isEmpty() ? "(unnamed)" : name.c_str(),
                          suffix.isEmpty() ? "" : " [", suffix.c_str(), suffix.isEmpty() ? "" : "]", characters,
                          text_.replace(String("\n"), String("\\n")).c_str());
}

TextField::TextField() {
    resetStyle();
}

TextField::~TextField() {
    resetStyle();
}

// A locked field ignores the call. The layout is marked dirty only when the stored text really
// changes, so setting the same text every frame costs no rebuild.
void TextField::setText(const String& text) {
    if (locked_) {
        return;
    }
    shownNumber_ = kNoNumber; // even an equal text: a later number is formatted again
    if (sizeTagMode() != 0 && sizeTagsEnabled_) {
        // The comparison uses the text after its size tags are handled, since that is the form
        // kept in text_.
        const String stripped = applySizeTags(text);
        if (!(stripped == text_)) {
            text_ = stripped;
            dirty_ = true;
        }
        return;
    }
    if (!(text == text_)) {
        text_ = text;
        dirty_ = true;
    }
}

void TextField::setLocalizedText(const String& key) {
    const String* text = localize(key);
    // A key without a translation is shown as it is, which keeps the field from going blank.
    setText(text != nullptr ? *text : key);
    // The size found for the former text is dropped; with autoFit_ off the new text is at once
    // fitted to the box height.
    restoreFontSize();
}

// Replaces the first occurrence at or after from and records the style over the inserted part.
// Offsets are bytes. In "Hi NAME!", replacing "NAME" by "Al" finds 3, gives a delta of -2, adds
// the range 3 to 5 and sets next to 5. On false, next and the text are left as they were.
bool TextField::replaceFrom(int32_t from, int32_t style, const String& search, const String& replacement,
                            int32_t& next) {
    const std::string_view text = text_.view();
    const std::string_view needle = search.view();
    // An empty search string would match at every position, and replaceAllText would then never
    // finish. The range test keeps find and substr within the text.
    if (needle.empty() || from < 0 || static_cast<size_t>(from) > text.size()) {
        return false;
    }
    const size_t at = text.find(needle, static_cast<size_t>(from));
    if (at == std::string_view::npos) {
        return false;
    }
    // The new text is assembled in a separate buffer because the view points into text_, which
    // setText overwrites below.
    std::string joined;
    joined.reserve(text.size() - needle.size() + static_cast<size_t>(replacement.length()));
    joined.append(text.substr(0, at));
    joined.append(replacement.view());
    joined.append(text.substr(at + needle.size()));
    const int32_t start = static_cast<int32_t>(at);
    const int32_t delta = replacement.length() - search.length();
    // Ranges that start at or behind the end of the replaced piece move along with the text after
    // it. In the example above, one starting at 7 moves to 5.
    for (StyleRange& range : styleRanges_) {
        if (range.start >= start + search.length()) {
            range.start += delta;
            range.end += delta;
        }
    }
    styleRanges_.push_back({style, start, start + replacement.length()});
    next = start + replacement.length();
    setText(String(joined.data(), static_cast<int>(joined.size())));
    return true;
}

bool TextField::replaceText(int32_t style, const String& search, const String& replacement) {
    int32_t next = 0;
    return replaceFrom(0, style, search, replacement, next);
}

// The range ends at the present text length; setText does not adjust style ranges, so a later,
// longer text is not covered by it.
void TextField::setWholeTextStyle(int32_t style) {
    styleRanges_.clear();
    styleRanges_.push_back({style, 0, text_.length()});
}

int TextField::replaceAllText(int32_t style, const String& search, const String& replacement) {
    int count = 0;
    int32_t from = 0;
    // The search resumes behind the inserted text, so a replacement that contains the search
    // string is not replaced again: "a" to "aa" in "aba" gives "aabaa" and a count of 2. Passing
    // from twice works because the first parameter is taken by value.
    while (replaceFrom(from, style, search, replacement, from)) {
        ++count;
    }
    return count;
}

void TextField::setFont(Font* font) {
    if (font != font_) {
        font_ = font;
        dirty_ = true;
    }
}

// Stores the request without marking the field dirty. It has an effect only while font_ is null,
// as resolveAuthoredFont keeps a font that is already set.
void TextField::setAuthoredFont(const String& name, uint8_t flags, int size) {
    fontName_ = name;
    fontFlags_ = flags;
    authoredSize_ = size;
}

// A font already set wins over the authored name. Otherwise the alias is tried when its flag asks
// for it, then the full search by name, style and size. A failure is not remembered, so every
// later call tries again and a font that becomes available afterwards is still picked up.
bool TextField::resolveAuthoredFont() {
    if (font_ != nullptr) {
        return true;
    }
    const FontManager* fonts = FontManager::get();
    if (fonts == nullptr || fontName_.isEmpty()) {
        return false;
    }
    const bool variant = (fontFlags_ & TextFieldDefinition::kFlagFontVariant) != 0;
    Font* font = (fontFlags_ & TextFieldDefinition::kFlagFontByAlias) != 0 ? fonts->findByAlias(fontName_, variant)
                                                                           : nullptr;
    if (font == nullptr) {
        font = fonts->findFont(fontName_, (fontFlags_ & TextFieldDefinition::kFlagBold) != 0,
                               (fontFlags_ & TextFieldDefinition::kFlagItalic) != 0, authoredSize_);
    }
    if (font == nullptr) {
        return false;
    }
    // A font with an effect variant gets an opaque black outline when the field has none.
    // drawGlyphs leaves the outline out at alpha 0, so without this the effect would not show.
    if (font->getEffectVariant() != 0 && outlineColour_[3] <= 0.0f) {
        outlineColour_ = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    setFont(font);
    return true;
}

// Unlike resolveAuthoredFont, this replaces a font that is already set, and tries the alias
// whatever the flags say, with bold as the variant. When nothing is found the present font stays.
bool TextField::resolveFont(const String& name, bool bold, bool italic, int size) {
    const FontManager* fonts = FontManager::get();
    if (fonts == nullptr || name.isEmpty()) {
        return false;
    }
    Font* font = fonts->findByAlias(name, bold);
    if (font == nullptr) {
        font = fonts->findFont(name, bold, italic, size);
    }
    if (font == nullptr) {
        return false;
    }
    setFont(font);
    return true;
}

// Writes the members directly, so neither the lock nor the size tags of setText apply. The scale
// restarts at 1 instead of being copied, and autoFit_ and insetMargin_ keep this field's own
// values.
void TextField::copyTextSettings(const TextField& source) {
    text_ = source.text_;
    shownNumber_ = kNoNumber;
    fontName_ = source.fontName_;
    fontFlags_ = source.fontFlags_;
    authoredSize_ = source.authoredSize_;
    styleRanges_ = source.styleRanges_;
    font_ = source.font_;
    multiline_ = source.multiline_;
    markup_ = source.markup_;
    alignFlags_ = source.alignFlags_;
    glyphScale_ = 1.0f;
    box_ = source.box_;
    textColour_ = source.textColour_;
    background_ = source.background_;
    outlineColour_ = source.outlineColour_;
    setVisible(source.isVisible());
    dirty_ = true;
}

void TextField::setMultiline(bool multiline) {
    if (multiline != multiline_) {
        multiline_ = multiline;
        dirty_ = true;
    }
}

// Works out glyphScale_ once per change: a clean field returns the scale it has. A single line is
// scaled in proportion to its width, a wrapped text by trial layouts against the box height.
float TextField::fitText() {
    if (!dirty_) {
        return glyphScale_;
    }
    // Cleared before the early returns below, so callers that need to know whether the field had
    // changed must read the flag before calling.
    dirty_ = false;
    if (!autoFit_) {
        return glyphScale_; // the size stays where the explicit fits put it
    }
    // A leading size tag sets the size the fit starts from.
    const int original = getOriginalFontSize();
    // A tag size of 30 on a font of size 20 starts the fit at 1.5. Both fits below only ever go
    // down from this start.
    const float start = tagSize_ > 0 && original > 0 ? static_cast<float>(tagSize_) / static_cast<float>(original) : 1.0f;
    glyphScale_ = start;
    const float width = box_.right - box_.left;
    const float height = box_.bottom - box_.top;
    if (font_ == nullptr || text_.isEmpty() || width <= 0.0f) {
        return glyphScale_;
    }
    if (!multiline_) {
        const float natural = static_cast<float>(font_->measureTextWidth(text_)) * start;
        if (natural > width) {
            glyphScale_ = std::max(width / natural * start, std::min(kMinScale, start));
        }
        return glyphScale_;
    }
    if (height <= 0.0f) {
        return glyphScale_;
    }
    // Wrapped: the largest scale whose lines fit the height, by halving the interval (six layouts after the
    // first; the text wraps anew at every scale, so height is not proportional to it).
    const auto fits = [&](float scale) {
        // The line spacing is divided by the scale too, so that it keeps its size on screen while
        // the glyphs shrink. The trial layout uses no flags, since only its height is read.
        std::unique_ptr<ITextLayout> layout(font_->createLayout(text_, 0, true, layoutOption_, width / scale,
                                                                height / scale, 1.0f, lineSpacing_ / scale));
        // A layout that could not be made counts as fitting, which ends the search without
        // shrinking the text for nothing.
        return layout == nullptr || layout->textHeight() * scale <= height;
    };
    if (fits(start)) {
        return glyphScale_;
    }
    float low = std::min(kMinScale, start); // taken as fitting: nothing smaller is offered
    float high = start;
    // Throughout the loop high is a scale that was too tall and low one that fits or is the floor.
    // Six halvings cut the interval to 1/64, so one of 0.64 ends 0.01 wide.
    for (int i = 0; i < 6; ++i) {
        const float middle = 0.5f * (low + high);
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    // The trials did not touch the member; it takes the lower bound, because the upper one is
    // known to overflow.
    glyphScale_ = low;
    return glyphScale_;
}

void TextField::setAlignFlags(uint8_t flags) {
    if (flags != alignFlags_) {
        alignFlags_ = flags;
        dirty_ = true;
    }
}

void TextField::setMarkup(bool markup) {
    if (markup != markup_) {
        markup_ = markup;
        dirty_ = true;
    }
}

// Splits alignFlags_ into two halves: the low four bits choose the horizontal alignment, the high
// four the vertical one. 0x12 therefore means centred and in the vertical middle. Unlisted values
// fall back to left and to no vertical flag.
int TextField::layoutFlags() const {
    int flags = markup_ ? TextLayoutFlags::kMarkup : 0;
    switch (alignFlags_ & 0x0F) {
    case 1: flags |= TextLayoutFlags::kAlignRight; break;
    case 2: flags |= TextLayoutFlags::kAlignCentre; break;
    case 4: flags |= TextLayoutFlags::kNaturalAlignment; break;
    default: flags |= TextLayoutFlags::kAlignLeft; break;
    }
    switch (alignFlags_ >> 4) {
    case 1: flags |= TextLayoutFlags::kVerticalMiddle; break;
    case 2: flags |= TextLayoutFlags::kVerticalBottom; break;
    default: break;
    }
    return flags;
}

// The single way to the field's layout for drawing, caret and hit testing. It returns null without
// a font, a glyph cache or any text. The field owns the result, and a later call may replace it,
// so callers should not keep the pointer across calls that can rebuild.
ITextLayout* TextField::currentLayout() {
    resolveAuthoredFont();
    if (font_ == nullptr || GlyphCache::get() == nullptr || text_.isEmpty()) {
        return nullptr;
    }
    const uint8_t engine = typesetMode() != 0 ? 1 : 0;
    // Must be worked out before fitText runs, because that call clears dirty_ and the change would
    // then go unnoticed. A new generation in the glyph cache also makes the layout stale.
    const bool stale = dirty_ || layout_ == nullptr || layoutGeneration_ != GlyphCache::layoutGeneration() ||
                       layoutEngine_ != engine;
    const float scale = fitText(); // clears the dirty flag
    if (engine == 1) {
        if (stale || layoutScale_ != scale) {
            rebuildTypesetLayout(scale);
        }
        return layout_.get();
    }
    if (stale) {
        layoutEngine_ = 0;
        const float width = box_.right - box_.left;
        const float height = box_.bottom - box_.top;
        CpuStopwatch stopwatch;
        stopwatch.startNow();
        layout_.reset(
            font_->createLayout(text_, layoutFlags(), multiline_, layoutOption_, width / scale, height / scale, 1.0f,
                                lineSpacing_ / scale));
        layoutGeneration_ = GlyphCache::layoutGeneration();
        recordValid_ = false;
        linesValid_ = false;
        extentValid_ = false;
        documentValid_ = false;
        stopwatch.stop();
        lastLayoutSeconds_ = stopwatch.elapsedSeconds();
    }
    return layout_.get();
}

// Steps through the whole layout without drawing, for what producing the quads does on the way.
// False means there was no layout to walk.
bool TextField::prepareGlyphs() {
    ITextLayout* layout = currentLayout();
    if (layout == nullptr) {
        return false;
    }
    layout->rewind();
    GlyphQuad quad;
    while (layout->nextGlyph(quad)) {
    }
    return true;
}

// Restarting the time only on a real change matters: a caller that repeats the same position each
// frame would otherwise hold the blink at its beginning.
void TextField::setCaret(int index, bool shown) {
    if (index != caretIndex_ || shown != caretShown_) {
        caretTime_ = 0.0f; // a moved caret shows at once
    }
    caretIndex_ = index < 0 ? 0 : index;
    caretShown_ = shown;
}

void TextField::setMarkedRange(int start, int length) {
    markedStart_ = start < 0 ? 0 : start;
    markedLength_ = length < 0 ? 0 : length;
}

// Gives the caret bar in field units, before the two-unit shift that draw adds. The caret stands
// at the first glyph whose string index reaches caretIndex_; if there is none, it stands behind
// the last glyph.
bool TextField::caretRect(QuadRect& out) {
    // Without a glyph (an empty text) the caret stands where the alignment starts a line: at the right
    // edge less the bar for right alignment, in the middle for centred text, else at the left edge; an
    // empty entry has no layout, so its bar is the font's line high.
    const int horizontal = alignFlags_ & 0x0F;
    const float emptyX = horizontal == 1 ? getInnerBoxWidth() - kCaretWidth
                                         : (horizontal == 2 ? getInnerBoxWidth() * 0.5f : 0.0f);
    // Handled before asking for a layout, because currentLayout returns null for an empty text and
    // an empty entry still needs a visible caret.
    if (text_.isEmpty() && font_ != nullptr) {
        const float lineHeight = static_cast<float>(font_->getLineHeight()) * glyphScale_;
        out = {box_.left + emptyX, box_.top, box_.left + emptyX + kCaretWidth,
               box_.top + (lineHeight > 0.0f ? lineHeight : 1.0f)};
        return true;
    }
    ITextLayout* layout = currentLayout();
    if (layout == nullptr) {
        return false;
    }
    // Read after currentLayout, whose fit may have changed the scale.
    const float scale = glyphScale_;
    const float height = layout->lineHeight();
    bool anyGlyph = false;
    float x = 0.0f;
    float y = 0.0f;
    layout->rewind();
    GlyphQuad quad;
    while (layout->nextGlyph(quad)) {
        anyGlyph = true;
        // With "AB" and the caret at 1, the walk stops at B and takes its pen position. At 2 no
        // glyph qualifies, and x keeps the end of B from the last round.
        if (layout->stringIndex >= caretIndex_) {
            x = layout->glyphX;
            y = layout->lineY;
            break;
        }
        // After this glyph, until a later one takes the caret.
        x = layout->glyphX + static_cast<float>(layout->glyphAdvance());
        y = layout->lineY;
    }
    const float left = box_.left + (anyGlyph ? x * scale : emptyX);
    const float top = box_.top + y * scale;
    // The bar's height follows the glyph scale while its width does not, so the caret stays
    // equally visible in shrunken text.
    out = {left, top, left + kCaretWidth, top + (height > 0.0f ? height : 1.0f) * scale};
    return true;
}

void TextField::setArc(int16_t amount) {
    if (amount != arc_) {
        arc_ = amount;
        // Bending happens when extents are computed and quads are drawn, so the layout itself
        // stays valid and only the cached boxes go.
        extentValid_ = false;
    }
}

// Gives one rectangle per glyph, taken straight from the layout, where rangeRects works through a
// document of its own. The range is half-open: start 2 and length 3 covers the indices 2, 3 and 4.
int TextField::markedRects(std::vector<QuadRect>& out) {
    out.clear();
    ITextLayout* layout = currentLayout();
    if (layout == nullptr || markedLength_ <= 0) {
        return 0;
    }
    const float scale = glyphScale_;
    const float height = layout->lineHeight();
    layout->rewind();
    GlyphQuad quad;
    while (layout->nextGlyph(quad)) {
        const int index = layout->stringIndex;
        if (index >= markedStart_ && index < markedStart_ + markedLength_) {
            const float left = box_.left + layout->glyphX * scale;
            const float top = box_.top + layout->lineY * scale;
            out.push_back({left, top, left + static_cast<float>(layout->glyphAdvance()) * scale, top + height * scale});
        }
    }
    return static_cast<int>(out.size());
}

// The two ends may come in either order: anchor 7 with caret 3 selects from 3 with length 4.
void TextField::setSelection(int anchor, int caret) {
    anchor = anchor < 0 ? 0 : anchor;
    caret = caret < 0 ? 0 : caret;
    selectionStart_ = std::min(anchor, caret);
    selectionLength_ = std::max(anchor, caret) - selectionStart_;
}

// The record is built on first use and kept until the layout changes. currentLayout has to come
// first, since it is what clears recordValid_. The returned reference is to a member that later
// calls overwrite.
const TextLayoutRecord& TextField::layoutRecord() {
    ITextLayout* layout = currentLayout();
    if (layout == nullptr) {
        record_ = TextLayoutRecord();
        recordValid_ = false;
        return record_;
    }
    if (!recordValid_) {
        record_ = TextLayoutRecord(*layout, text_.length());
        recordValid_ = true;
    }
    return record_;
}

// Cached in the same way as layoutRecord: asking for the layout first lets a rebuild clear
// linesValid_ before it is tested.
const std::vector<TextLineStart>& TextField::lineLayout() {
    ITextLayout* layout = currentLayout();
    if (layout == nullptr) {
        lines_.clear();
        linesValid_ = false;
    } else if (!linesValid_) {
        layout->lineStarts(lines_);
        linesValid_ = true;
    }
    return lines_;
}

// Finds where the caret goes when moved one line up or down, or -1 for no move. Only the sign of
// step counts. The caret lands at or next to the start of a line; its column is not carried over.
int TextField::moveCaret(int caret, int step) {
    const std::vector<TextLineStart>& lines = lineLayout();
    if (caret < 0 || step == 0 || lines.empty()) {
        return -1;
    }
    const int b = step > 0 ? 1 : -1;
    const int c = caret;
    // The line whose first character is the caret's, else the nearest (the first of equally near ones).
    size_t g = 0;
    // The distance is measured to line starts, so the line chosen need not contain the caret. With
    // starts 0, 10 and 20, a caret at 12 picks the second line, but one at 17 picks the third.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (std::abs(lines[i].first - c) < std::abs(lines[g].first - c)) g = i;
    }
    const int s = lines[g].first;
    const int n = text_.countCharacters();
    const bool first = g == 0;
    const bool last = g + 1 == lines.size();
    if (lines[g].afterBreak) {
        // Moving up from the very start of such a first line wraps round to the end of the text;
        // from elsewhere on it there is no move.
        if (first && b < 0) return c == s && c < n ? n : -1;
        // From the end of the text, the line's own start is the first stop before any neighbouring
        // line.
        if (c == n && ((first && b > 0) || (!first && b < 0))) return s;
        if (b > 0 && last) return -1;
        const TextLineStart& target = lines[b > 0 ? g + 1 : g - 1];
        // Crossing between a line with afterBreak and one without lands one character in. With
        // starts 0 (set) and 10 (not set), down from 0 gives 11, and up from 10 gives 1 by the
        // mirrored rule at the end.
        return target.first + (b > 0 && !target.afterBreak ? 1 : 0);
    }
    if (first && b < 0) return -1;
    // On the last line the caret can still step from the start to the character after it, and the
    // next test brings it back: 10 goes down to 11, and 11 goes up to 10.
    if (last && b > 0) return c == s && c < n ? c + 1 : -1;
    if (last && b < 0 && c == s + 1) return s;
    const TextLineStart& target = lines[b > 0 ? g + 1 : g - 1];
    return target.first + (b < 0 && target.afterBreak ? 1 : 0);
}

// Converts a point in field units to layout units: x 130 in a box starting at 30, at scale 0.5, is
// asked for at 200. The record is fetched first because that may refit the text and change
// glyphScale_.
int TextField::characterAtPoint(float x, float y) {
    const TextLayoutRecord& record = layoutRecord();
    const float scale = glyphScale_ > 0.0f ? glyphScale_ : 1.0f;
    return record.characterAt((x - box_.left) / scale, (y - box_.top) / scale);
}

// Fills out with rectangles for a range of characters and returns how many there are. They come
// from a separate document, built on first use and again after the layout has been rebuilt; the
// layout supplies the vertical offset. A null layout or an empty range yields 0 and an empty
// vector.
int TextField::rangeRects(int first, int count, std::vector<QuadRect>& out) {
    out.clear();
    ITextLayout* layout = currentLayout();
    if (layout == nullptr || count <= 0 || first < 0) {
        return 0;
    }
    if (document_ == nullptr || !documentValid_) {
        // The same text, font and box as the field's layout: plain text as one run, markup parsed the way
        // the layout parses it.
        TextStyle base;
        base.font = font_;
        // The font needs no check here: currentLayout gave a layout, which it does not do without
        // one.
        base.size = font_->getSize();
        if (markup_) {
            const float room = base.size;
            // Inline objects get room derived from the font size alone. At size 20 the metrics are
            // 20, 16 and 4.
            document_ = std::make_unique<RichTextDocument>(parseMarkup(text_, TextStyleTable(base), [room](std::string_view) {
                return InlineObject{InlineObjectMetrics{room, room * 0.8f, room * 0.2f}, -1};
            }));
        } else {
            document_ = std::make_unique<RichTextDocument>(base);
            appendStringRun(*document_, font_, text_, document_->styles().defaultId());
        }
        const float scale = glyphScale_ > 0.0f ? glyphScale_ : 1.0f;
        const float width = (box_.right - box_.left) / scale;
        const int align = (alignFlags_ & 0x0F) == 3 ? 0 : (alignFlags_ & 0x0F); // 3: left, as the layout reads it
        // The document is laid out at the same reduced width as the field's layout so that both
        // wrap alike; a negative width becomes 0.
        document_->layout(multiline_, align, width > 0.0f ? width : 0.0f);
        documentValid_ = true;
    }
    const float scale = glyphScale_;
    // The document is told only about width and horizontal alignment, so the vertical placement is
    // borrowed from the layout. It is in layout units and therefore added before scaling.
    const float offsetY = layout->verticalOffset;
    document_->forEachRangeRect(first, count, [&](const TextRect& r) {
        out.push_back({box_.left + r.left * scale, box_.top + (r.top + offsetY) * scale, box_.left + r.right * scale,
                       box_.top + (r.bottom + offsetY) * scale});
    });
    return static_cast<int>(out.size());
}

// The difference of two smooth steps: alpha rises over the first 0.15 seconds, holds at 255 until
// 0.5, and falls to 0 at 0.75. At 0.625 seconds the second step is half way and the result is 127.
// It then stays 0 until draw wraps the time.
int TextField::caretAlpha(float seconds) {
    const float a = std::clamp(seconds / 0.15f, 0.0f, 1.0f);
    const float b = std::clamp((seconds - 0.5f) * 4.0f, 0.0f, 1.0f);
    return static_cast<int>((a * a * (3.0f - 2.0f * a) - b * b * (3.0f - 2.0f * b)) * 255.0f);
}

// Draws nothing and returns false in the dark part of the blink. The colour's own alpha is not
// used; the blink's takes its place.
bool TextField::drawCaret(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour, float x,
                          float y, float height) {
    const int alpha = caretAlpha(caretTime_);
    if (alpha <= 0) {
        return false;
    }
    const std::array<float, 4>& base = getCaretColour();
    return context.addQuad(matrix, {x, y, x + kCaretWidth, y + height}, nullptr, 0,
                           {base[0], base[1], base[2], static_cast<float>(alpha) / 255.0f}, colour);
}

namespace {

constexpr float kTwoPi = 6.28318530718f;

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::array<uint8_t, 4> byteColour(const std::array<float, 4>& c) {
    return {toByte(c[0]), toByte(c[1]), toByte(c[2]), toByte(c[3])};
}

std::array<float, 4> unitColour(const std::array<uint8_t, 4>& c) {
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

// The first point sets both corners, so whatever the box held before does not matter. glyphExtent
// relies on this when it computes its member boxes anew without clearing them.
void growBox(QuadRect& box, bool& any, float x, float y) {
    if (!any) {
        box = {x, y, x, y};
        any = true;
        return;
    }
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x);
    box.bottom = std::max(box.bottom, y);
}

// The margin widens the box on all four sides, after the move.
QuadRect offsetBox(const QuadRect& r, float dx, float dy, float margin) {
    return {r.left + dx - margin, r.top + dy - margin, r.right + dx + margin, r.bottom + dy + margin};
}

} // namespace

// Bends a point of a straight line of text. x counts from the line's first pen, and arc_ is a
// share of a full turn in 32767ths. The caller must check that arc_ is not 0, since the radius
// divides by the angle.
BatchPoint TextField::onArc(float x, float y, float baseline, float width) const {
    const float angle = -(static_cast<float>(arc_) / 32767.0f) * kTwoPi;
    if (!(width > 0.0f)) {
        return {x, y};
    }
    // The line's middle stays put; the rest winds round a circle of the line's length over the angle,
    // every point keeping its height above the baseline along the radius.
    const float radius = width / angle;
    // Runs from minus half the angle to plus half, so x at half the width gives 0 and the point
    // keeps its place. With a width of 100 and arc_ near 16384, the angle is about minus half a
    // turn and the line's start moves to about x 18, 32 above the baseline.
    const float theta = x / width * angle - angle / 2.0f;
    const float r = radius - (y - baseline);
    return {width / 2.0f + r * std::sin(theta), baseline + radius - r * std::cos(theta)};
}

// Computes the boxes round the glyphs, straight and bent, relative to the box origin. Since
// neither the box position nor the shift is in them, they stay valid until the layout or the arc
// changes. False means there is no glyph with an area.
bool TextField::glyphExtent(ITextLayout& layout, QuadRect& straight, QuadRect& arc) {
    if (!extentValid_) {
        const float scale = glyphScale_;
        bool any = false;
        bool arcAny = false;
        bool first = true;
        float lineY = 0.0f;
        float lineStart = 0.0f; // the line's first pen, where its arc begins
        layout.rewind();
        GlyphQuad quad;
        while (layout.nextGlyph(quad)) {
            // Done before empty quads are skipped, so that a line beginning with a space still
            // starts its arc at that space.
            if (first || layout.lineY != lineY) {
                lineStart = layout.glyphX * scale;
                lineY = layout.lineY;
                first = false;
            }
            if (quad.x1 <= quad.x0 || quad.y1 <= quad.y0) {
                continue;
            }
            const float penX = layout.glyphX * scale;
            const float baseline = (layout.lineY + layout.lineAscent()) * scale;
            const QuadRect r{penX + quad.x0 * scale, baseline + quad.y0 * scale, penX + quad.x1 * scale,
                             baseline + quad.y1 * scale};
            growBox(extent_, any, r.left, r.top);
            growBox(extent_, any, r.right, r.bottom);
            if (arc_ != 0) {
                const float width = layout.lineWidth() * scale;
                const float x0 = r.left - lineStart, x1 = r.right - lineStart;
                // All four corners are bent, because a turned glyph can reach furthest with a
                // corner that was not extreme before.
                for (const BatchPoint& p : {onArc(x0, r.top, baseline, width), onArc(x1, r.top, baseline, width),
                                            onArc(x0, r.bottom, baseline, width), onArc(x1, r.bottom, baseline, width)}) {
                    growBox(arcExtent_, arcAny, p.x + lineStart, p.y);
                }
            }
        }
        extentAny_ = any;
        // Without an arc, both results are the same box, so callers need not treat this as a
        // special case.
        if (!arcAny) {
            arcExtent_ = extent_;
        }
        extentValid_ = true;
    }
    straight = extent_;
    arc = arcExtent_;
    return extentAny_;
}

// Draws the glyphs, or only reports their bounds while measuring. The result says whether the text
// counts as present in the viewport, so it is also true when there is no renderer or texture to
// draw with.
bool TextField::drawGlyphs(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& colour,
                           uint32_t flags) {
    ITextLayout* layout = currentLayout();
    if (layout == nullptr) {
        // An empty text has no layout either, but that is normal and goes unreported.
        if (font_ == nullptr && !text_.isEmpty() && !drawReported_) {
            drawReported_ = true; // one line per field
            debugLog(String::format("text field without a font draws nothing: %s", describe().c_str()));
        }
        return false;
    }
    QuadRect straight;
    QuadRect arcBox;
    if (!glyphExtent(*layout, straight, arcBox)) {
        return false;
    }
    const bool arc = arc_ != 0;
    const float scale = glyphScale_;
    const float shift = shiftByTwo_ ? kShiftByTwo : 0.0f;
    const float originX = box_.left + shift;
    const float originY = box_.top + shift;
    const bool grey = (flags & RenderFlag::kDisabled) != 0;
    const uint32_t ownBlend = flags_ & RenderFlag::kBlendMask;
    // The field's own blend bits win; only when it has none do the inherited ones apply.
    const uint32_t blend = ownBlend != 0 ? ownBlend : flags & RenderFlag::kBlendMask;

    // Straight pixel-snapped text: a matrix element within 0.01 of the renderer scale becomes the scale and
    // the origin whole pixels.
    Matrix2x3 matrix = parentMatrix;
    // Bent text is left out, as its glyphs are turned and whole-pixel positions would not line up.
    if (drawMode_ != 0 && !arc && context.renderer != nullptr) {
        const float s = context.renderer->scale();
        for (float* e : {&matrix.a, &matrix.b, &matrix.c, &matrix.d}) {
            if (std::fabs(*e - s) < 0.01f) {
                *e = s;
            }
        }
        matrix.tx = std::ceil(matrix.tx);
        matrix.ty = std::ceil(matrix.ty);
    }

    // Colours: the fill and the outline (premultiplied bytes) through the colour transform.
    const std::array<float, 4> fill = unitColour(colour.textFill(byteColour(textColour_), grey));
    const std::array<uint8_t, 4> outline = colour.textOutline(byteColour(outlineColour_), grey);
    const bool outlined = outline[3] != 0;
    const uint32_t textState = blend | (outlined ? DrawContext::kOutlinedTextMaterial : DrawContext::kTextMaterial);
    const uint32_t colourGlyphState = blend | DrawContext::kColourGlyphMaterial;

    // The box the whole text's batch is chosen for: the field's box and every glyph (the ring and snapping
    // may reach one unit further).
    const float margin = (outlined ? scale : 0.0f) + (drawMode_ != 0 ? 1.0f : 0.0f);
    const QuadRect glyphs = offsetBox(arc ? arcBox : straight, originX, originY, margin);
    // No quads are made here. Text that is not snapped needs a single test with its whole box,
    // whereas snapped text adds each glyph at its rounded pen.
    if (context.measuring) {
        if (drawMode_ == 0 || arc) {
            return context.touchesViewport(matrix, offsetBox(arc ? arcBox : straight, originX, originY, 0.0f));
        }
        // Snapped glyphs stand where their snapped pens put them.
        layout->rewind();
        GlyphQuad quad;
        while (layout->nextGlyph(quad)) {
            if (quad.x1 > quad.x0 && quad.y1 > quad.y0) {
                const float penX = std::floor(originX + layout->glyphX * scale + 0.5f);
                const float baseline = std::floor(originY + (layout->lineY + layout->lineAscent()) * scale + 0.5f);
                context.touchesViewport(matrix, {penX + quad.x0 * scale, baseline + quad.y0 * scale,
                                                 penX + quad.x1 * scale, baseline + quad.y1 * scale});
            }
        }
        return true;
    }
    // The union covers glyphs that stick out of the field's box, which would otherwise vanish
    // while still partly in view.
    const QuadRect local{std::min(glyphs.left, box_.left), std::min(glyphs.top, box_.top),
                         std::max(glyphs.right, box_.right), std::max(glyphs.bottom, box_.bottom)};
    if (!context.touchesViewport(matrix, local)) {
        return false;
    }
    BatchRenderer* renderer = context.renderer;
    if (renderer == nullptr || !context.glyphTexture) {
        return true;
    }
    const QuadRect screen = transformedBox(matrix, local);
    if (!renderer->beginQuadRun(context.glyphTexture, textState, screen)) {
        return true;
    }

    // One pass with both colours, or (outlines apart) every glyph's ring first, then every fill.
    struct Pass {
        std::array<float, 4> fill;
        std::array<uint8_t, 4> outline;
    };
    // The second entry has no outline and is used only when outlines are drawn apart. The first
    // pass then has a transparent fill, so that no glyph's ring covers the fill of the glyph
    // before it.
    std::array<Pass, 2> passes{Pass{fill, outline}, Pass{fill, {0, 0, 0, 0}}};
    int passCount = 1;
    if (outlined && separateOutlineText()) {
        passes[0].fill = {0, 0, 0, 0};
        passCount = 2;
    }
    const GlyphCache* cache = GlyphCache::get();
    // Texture coordinates are 16-bit fractions of the atlas. One texel is 65535 divided by the
    // atlas size, about 64 for an atlas 1024 wide.
    const float texelU = cache != nullptr ? 65535.0f / static_cast<float>(cache->atlasWidth()) : 0.0f;
    const float texelV = cache != nullptr ? 65535.0f / static_cast<float>(cache->atlasHeight()) : 0.0f;
    constexpr float kUnit = 1.0f / 65535.0f;
    bool colourRun = false; // the run takes colour glyphs
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[static_cast<size_t>(p)];
        // The outline's ring lies up to one texel outside the glyph's cell: those quads grow by one texel.
        const float grow = pass.outline[3] != 0 ? 1.0f : 0.0f;
        bool first = true;
        float lineY = 0.0f;
        float lineStart = 0.0f; // the line's first pen, where its arc begins
        layout->rewind();
        GlyphQuad quad;
        while (layout->nextGlyph(quad)) {
            if (first || layout->lineY != lineY) {
                lineStart = originX + layout->glyphX * scale;
                lineY = layout->lineY;
                first = false;
            }
            if (quad.x1 <= quad.x0 || quad.y1 <= quad.y0) {
                continue; // a space, or a glyph the atlas could not take
            }
            const bool colourGlyph = layout->colourGlyph;
            // A new run is opened only where the kind of glyph changes, so neighbouring glyphs of
            // one kind share a run. The state carries over from the first pass to the second.
            if (colourGlyph != colourRun) {
                renderer->beginQuadRun(context.glyphTexture, colourGlyph ? colourGlyphState : textState, screen);
                colourRun = colourGlyph;
            }
            std::array<float, 4> rgba = pass.fill;
            std::array<uint8_t, 4> second = pass.outline;
            float g = grow;
            if (colourGlyph) { // an emoji: its own colours, the field's alpha
                rgba = {1.0f, 1.0f, 1.0f, pass.fill[3]};
                second = {255, 255, 255, pass.outline[3]};
                g = 0.0f;
            } else if (quad.colourFlag != 0) { // a colour tag of the markup
                // The tag's colour is stored alpha first and is reordered here to red, green,
                // blue, alpha before the transform.
                rgba = unitColour(colour.textFill({quad.colour[1], quad.colour[2], quad.colour[3], quad.colour[0]}, grey));
            }
            // Characters behind the caret index are still laid out and committed, only
            // transparent, so the visible text does not shift as more appears. Index 3 shows the
            // characters 0 to 3.
            if (typewriter_ && layout->stringIndex > caretIndex_) {
                rgba[3] = 0.0f;
                second = {0, 0, 0, 0};
            }
            float penX = originX + layout->glyphX * scale;
            float baseline = originY + (layout->lineY + layout->lineAscent()) * scale;
            if (drawMode_ != 0 && !arc) {
                penX = std::floor(penX + 0.5f);
                baseline = std::floor(baseline + 0.5f);
            }
            const QuadRect r{penX + (quad.x0 - g) * scale, baseline + (quad.y0 - g) * scale,
                             penX + (quad.x1 + g) * scale, baseline + (quad.y1 + g) * scale};
            // The texture box grows by the same texel as the quad, which keeps the glyph's image
            // at its size and only uncovers the border for the ring.
            const QuadRect uv{(quad.uMin - g * texelU) * kUnit, (quad.vMin - g * texelV) * kUnit,
                              (quad.uMax + g * texelU) * kUnit, (quad.vMax + g * texelV) * kUnit};
            std::array<BatchPoint, 4> corners{BatchPoint{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom},
                                              {r.left, r.bottom}};
            if (arc) {
                const float width = layout->lineWidth() * scale;
                for (BatchPoint& c : corners) {
                    // onArc counts from the line's start, so that offset is taken off and put
                    // back. Here lineStart already contains the origin, unlike in glyphExtent.
                    c = onArc(c.x - lineStart, c.y, baseline, width);
                    c.x += lineStart;
                }
            }
            for (BatchPoint& c : corners) {
                // The copy keeps the input apart from c.x, which apply writes to.
                const float x = c.x;
                matrix.apply(x, c.y, c.x, c.y);
            }
            renderer->commitQuad(corners, rgba, second, uv);
        }
    }
    renderer->endQuadRun();
    return true;
}

// Paints in the order of stacking: the Sprite part, background, selection, composed text with its
// frame, glyphs, caret. Under measuring, the marks and the caret are left out, so they do not
// count towards the bounds.
bool TextField::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                     uint32_t flags, float dt) {
    bool any = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t ownFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    const float shift = shiftByTwo_ ? kShiftByTwo : 0.0f;
    if (background_[3] > 0.0f && box_.right > box_.left && box_.bottom > box_.top) {
        if (context.addQuad(matrix, box_, nullptr, 0, background_, colour)) {
            any = true;
        }
    }
    if (!context.measuring && (markedLength_ > 0 || selectionLength_ > 0) && font_ != nullptr) {
        // The text colour at 35 percent of its alpha, so the glyphs drawn on top stay readable.
        const std::array<float, 4> tint{textColour_[0], textColour_[1], textColour_[2], textColour_[3] * 0.35f};
        if (selectionLength_ > 0) {
            // The scratch vector is shared with the marked range below, so the selection has to be
            // drawn before it is refilled.
            selectionRects(markedScratch_);
            for (const QuadRect& r : markedScratch_) {
                any = context.addQuad(matrix, offsetBox(r, shift, shift, 0.0f), nullptr, 0, tint, colour) || any;
            }
        }
        if (markedLength_ > 0 && rangeRects(markedStart_, markedLength_, markedScratch_) > 0) {
            QuadRect frame = markedScratch_[0];
            for (const QuadRect& r : markedScratch_) {
                any = context.addQuad(matrix, offsetBox(r, shift, shift, 0.0f), nullptr, 0, tint, colour) || any;
                frame = {std::min(frame.left, r.left), std::min(frame.top, r.top), std::max(frame.right, r.right),
                         std::max(frame.bottom, r.bottom)};
            }
            // The text being composed is framed as a whole (whole units out, a 2.5-unit line fading inwards).
            if (context.renderer != nullptr) {
                // The frame goes outwards to whole units: 10.4 to 50.2 becomes 10 to 51, a width
                // of 41.
                const float left = std::floor(frame.left), top = std::floor(frame.top);
                context.renderer->drawRectOutline({matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty},
                                                  colour.apply({0.85f, 0.3f, 0.3f, 0.5f}), left + shift,
                                                  top + shift, std::ceil(frame.right) - left,
                                                  std::ceil(frame.bottom) - top, kMarkedFrameWidth);
            }
        }
    }
    if (context.glyphTexture || context.measuring) {
        any = drawGlyphs(context, matrix, colour, ownFlags) || any;
    }
    // The caret over the text.
    if (!context.measuring && caretShown_ && font_ != nullptr) {
        caretTime_ += dt > 0.0f ? dt : 0.0f;
        // A loop rather than one subtraction, because a long frame may cover several blink
        // periods. Negative time steps are ignored above.
        while (caretTime_ >= kCaretBlinkSeconds) {
            caretTime_ -= kCaretBlinkSeconds;
        }
        QuadRect bar;
        if (caretRect(bar)) {
            any = drawCaret(context, matrix, colour, bar.left + shift, bar.top + shift, bar.bottom - bar.top) || any;
        }
    }
    if (any && !context.measuring) {
        // Notes the present pass in the upper flag bits when something was drawn, and leaves the
        // low bits alone, which hold the field's own render flags.
        flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    }
    return any;
}

} // namespace ql

namespace ql {

namespace {

bool gReportMissingFonts = false;
// Taken off the width once in total, and likewise off the height, not once per side.
constexpr float kInset = 4.0f;
constexpr int kMaxBisections = 30;

// Calls visit(line) for each line of the text ("\n" ends a line, a "\r" before it is not part of it), for
// at most kLongestLineScanLimit lines.
template <class Visit>
void textFieldForEachLine(const String& text, Visit&& visit) {
    const std::string_view all = text.view();
    size_t start = 0;
    // The comparison includes the size itself, so a text ending in a line break yields a last
    // empty line: "a\n" visits "a" and then "". An empty text is visited once.
    for (int lines = 0; start <= all.size() && lines < kLongestLineScanLimit; ++lines) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        size_t length = end - start;
        if (length > 0 && all[start + length - 1] == '\r') {
            --length;
        }
        visit(all.substr(start, length));
        start = end + 1;
    }
}

// The line that needs the most width in the font (the longest by characters without a font): a line of
// many narrow letters may need less room than a shorter one of wide letters.
String widestLine(Font* font, const String& text) {
    if (font == nullptr) {
        return longestLine(text);
    }
    String best;
    // Starting below 0 lets even an empty line become the first candidate. Of equally wide lines
    // the first is kept.
    int bestWidth = -1;
    textFieldForEachLine(text, [&](std::string_view line) {
        String piece(line.data(), static_cast<int>(line.size()));
        const int width = font->measureTextWidth(piece);
        if (width > bestWidth) {
            bestWidth = width;
            best = std::move(piece);
        }
    });
    return best;
}

} // namespace

// createFromDefinition copies the inverse of this switch into the latches of each new field, so
// fields already made are not affected.
void TextField::setReportMissingFonts(bool report) {
    gReportMissingFonts = report;
}

bool TextField::reportMissingFonts() {
    return gReportMissingFonts;
}

// While on, the next layout replaces whatever size was set by hand, and the explicit fits step
// aside.
void TextField::setAutoFit(bool on) {
    if (on != autoFit_) {
        autoFit_ = on;
        dirty_ = true;
    }
}

// The font's size cut down to an integer, or 0 without a font. Callers use the 0 to tell that no
// size can be set yet.
int TextField::getOriginalFontSize() const {
    return font_ != nullptr ? std::max(static_cast<int>(font_->getSize()), 0) : 0;
}

// The size as shown, rounded to nearest: a font of 20 at scale 0.73 gives 15.
int TextField::getFontSize() const {
    return static_cast<int>(std::floor(static_cast<float>(getOriginalFontSize()) * glyphScale_ + 0.5f));
}

// Expresses a size as a scale of the font. With a font of 20, size 15 gives 0.75, and 100 is held
// at 80, four times the original. Without a font there is nothing to divide by and the call does
// nothing.
void TextField::setFontSize(int size) {
    const int original = getOriginalFontSize();
    if (original <= 0) {
        return;
    }
    const float scale = static_cast<float>(std::clamp(size, 1, 4 * original)) / static_cast<float>(original);
    if (scale != glyphScale_) {
        glyphScale_ = scale;
        dirty_ = true;
    }
}

// Moves the right edge and keeps the left. An infinite or undefined width is ignored, since it
// would spread through all later layout sums.
void TextField::setBoxWidth(float width) {
    const float right = box_.left + width;
    if (std::isfinite(width) && right != box_.right) {
        box_.right = right;
        dirty_ = true;
    }
}

void TextField::setBoxHeight(float height) {
    const float bottom = box_.top + height;
    if (std::isfinite(height) && bottom != box_.bottom) {
        box_.bottom = bottom;
        dirty_ = true;
    }
}

void TextField::setInsetMargin(bool inset) {
    if (inset != insetMargin_) {
        insetMargin_ = inset;
        dirty_ = true;
    }
}

// The inset margin is the font engine's: the typeset engine offers the whole box.
float TextField::getInnerBoxWidth() const {
    return getBoxWidth() - (insetMargin_ && typesetMode() == 0 ? kInset : 0.0f);
}

float TextField::getInnerBoxHeight() const {
    return getBoxHeight() - (insetMargin_ && typesetMode() == 0 ? kInset : 0.0f);
}

// Returns the text's width in field units at the present scale, without running fitText() and
// without touching layout_. A missing font gives 0 and one log line, as the latch stops further
// ones.
float TextField::measureTextWidth() {
    if (!resolveAuthoredFont()) {
        if (!noticeLatch_) {
            noticeLatch_ = true;
            debugLog(String::format("text field %s has no font: measured as 0 wide", describe().c_str()));
        }
        return 0.0f;
    }
    if (text_.isEmpty()) {
        return 0.0f;
    }
    if (typesetMode() != 0 && GlyphCache::get() != nullptr) {
        // The typeset engine measures its glyph quads' bounds (one line, or wrapped at the inner width).
        const float inner = std::max(getInnerBoxWidth(), 1.0f) / glyphScale_;
        // A temporary layout, so that measuring in the middle of a fit does not disturb the one
        // used for drawing.
        const TypesetTextLayout layout(text_, typesetStyle(), markup_, multiline_, alignFlags_, multiline_ ? inner : 0.0f,
                                       0.0f);
        return layout.measuredWidth() * glyphScale_;
    }
    if (!multiline_) {
        return static_cast<float>(font_->measureTextWidth(text_)) * glyphScale_;
    }
    // Wrapped: the widest line, at most the width the lines wrap at.
    const float inner = std::max(getInnerBoxWidth(), 1.0f) / glyphScale_;
    const float widest = std::min(static_cast<float>(font_->measureTextWidth(longestLine(text_))), inner);
    return widest * glyphScale_;
}

// Like the width, this measures with a layout of its own at the present scale. Wrapping uses the
// inner width divided by the scale, so a smaller size fits more on a line and the height falls
// faster than the size.
float TextField::measureTextHeight() {
    if (!resolveAuthoredFont()) {
        if (!noticeLatch_) {
            noticeLatch_ = true;
            debugLog(String::format("text field %s has no font: measured as 0 high", describe().c_str()));
        }
        return 0.0f;
    }
    if (text_.isEmpty()) {
        return 0.0f;
    }
    const float inner = std::max(getInnerBoxWidth(), 1.0f) / glyphScale_;
    if (typesetMode() != 0 && GlyphCache::get() != nullptr) {
        const TypesetTextLayout typeset(text_, typesetStyle(), markup_, multiline_, alignFlags_, inner, 0.0f);
        return typeset.measuredHeight() * glyphScale_;
    }
    std::unique_ptr<ITextLayout> layout(
        font_->createLayout(text_, layoutFlags(), multiline_, layoutOption_, inner, 1e6f, 1.0f, lineSpacing_ / glyphScale_));
    return layout != nullptr ? layout->textHeight() * glyphScale_ : 0.0f;
}

// Checks the one direction that matters: height for wrapped text, width for a single line. A
// measurement of 0, from an empty text or a missing font, counts as fitting.
bool TextField::fitsBox() {
    const float measured = multiline_ ? measureTextHeight() : measureTextWidth();
    const float box = multiline_ ? getInnerBoxHeight() : getInnerBoxWidth();
    return measured <= 0.0f || measured <= box;
}

// Scales the size by the ratio of room to width: 90 of room for a text 120 wide at size 20 gives
// 15. A narrower text would grow by the same rule, so autoFitLayout calls this only after fitsBox
// has failed.
void TextField::shrinkToWidth() {
    const float measured = measureTextWidth();
    if (measured <= 0.0f) {
        return;
    }
    const int size = static_cast<int>(std::floor(getInnerBoxWidth() / measured * static_cast<float>(getFontSize())));
    setFontSize(std::max(size, 1));
}

void TextField::shrinkToHeight() {
    if (getInnerBoxHeight() > 0.0f) {
        fitFontSizeToHeight(getInnerBoxHeight());
    }
}

// Searches for the largest whole size whose height fits. The autoFit_ test is needed because the
// next layout would overwrite the size found.
void TextField::fitFontSizeToHeight(float height) {
    if (autoFit_) {
        return;
    }
    const float measured = measureTextHeight();
    if (measured <= height) {
        return;
    }
    int upper = getFontSize(); // too large
    // The proportional guess serves as the lower bound. For a height of 100, a measured 160 and
    // size 32 it is 20. Then 26 is too tall, 23 fits, 24 is too tall, and the search ends at 23.
    int lower = static_cast<int>(height / measured * static_cast<float>(upper));
    int middle = lower + (upper - lower) / 2;
    for (int round = 0; round < kMaxBisections; ++round) {
        setFontSize(middle);
        if (measureTextHeight() > height) {
            upper = middle;
        } else {
            lower = middle;
        }
        if (lower >= upper - 1) {
            // The last size tried may have been the one too large, so the lower bound is set again
            // before leaving.
            setFontSize(lower);
            return;
        }
        middle = lower + (upper - lower) / 2;
    }
}

// Goes back to the font's own size and shrinks only if the text is taller than the full box, not
// the inner one. With autoFit_ on, the fit is left to the next layout.
void TextField::restoreFontSize() {
    glyphScale_ = 1.0f;
    dirty_ = true;
    fitFontSizeToHeight(getBoxHeight());
}

// Restores the full size first, so that a text which has become shorter can grow back, and then
// shrinks only what still does not fit.
void TextField::autoFitLayout() {
    restoreFontSize();
    if (!fitsBox()) {
        if (multiline_) {
            shrinkToHeight();
        } else {
            shrinkToWidth();
        }
    }
}

// A missing table, a missing row or a negative value all mean no extra steps.
int TextField::extraFitSteps() {
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row = settings != nullptr ? settings->findSetting(String(kExtraFitStepsSetting), false) : nullptr;
    return row != nullptr ? std::max(row->intValue, 0) : 0;
}

// Shrinks the text to the inner width and returns true only if it had to. It does nothing with
// autoFit_ on, where the layout does the fitting.
bool TextField::fitText(bool skipIfMultiline, bool setShrinkBit, bool restoreSize, bool stepDown) {
    if (autoFit_ || (skipIfMultiline && multiline_)) {
        return false;
    }
    if (restoreSize && getOriginalFontSize() > 0) {
        restoreFontSize();
    }
    const float measured = measureTextWidth();
    if (measured <= 0.0f) {
        return false;
    }
    const float inner = getInnerBoxWidth();
    if (measured <= inner) {
        // The latch records here whether the last fit had to shrink; it is the same member that
        // limits the missing-font message.
        noticeLatch_ = false;
        return false;
    }
    // Cutting off the fraction errs towards the smaller size. Room of 96 for a text 128 wide at
    // size 20 gives 15, and the result is at least 1.
    int size = std::max(static_cast<int>(inner / measured * static_cast<float>(getFontSize())), 1);
    setFontSize(size);
    // Takes off one size at a time while the text is still too wide, bounded by the setting and by
    // size 1.
    for (int steps = stepDown ? extraFitSteps() : 0; steps > 0 && size > 1 && measureTextWidth() > inner; --steps) {
        setFontSize(--size);
    }
    noticeLatch_ = true;
    if (setShrinkBit) {
        setAlignShrink();
    }
    return true;
}

void TextField::fitToBoxHeight(bool restoreSize) {
    if (autoFit_) {
        return;
    }
    if (restoreSize && getOriginalFontSize() > 0) {
        setFontSize(getOriginalFontSize());
    }
    // Two points of slack over the usable height.
    fitFontSizeToHeight(getInnerBoxHeight() + 2.0f);
}

// Single lines are fitted by width. Wrapped text changes only when fitHeightToo asks for it, as
// its width is already bounded by wrapping.
void TextField::refreshLayout(bool fitHeightToo, bool setShrinkBit, bool restoreSize) {
    if (autoFit_) {
        return;
    }
    if (!multiline_) {
        fitText(true, setShrinkBit, restoreSize, false);
    } else if (fitHeightToo) {
        fitToBoxHeight(restoreSize);
    }
}

// Fits a wrapped text so that its widest line needs no break: the field becomes a single line
// holding just that line, is fitted by width, and then gets its text and wrapping back.
void TextField::refit(bool restoreSize, bool stepDown) {
    if (!multiline_) {
        return;
    }
    setMultiline(false);
    // Stays off afterwards; otherwise the next layout would replace the size found here.
    setAutoFit(false);
    // A copy, because the next line overwrites text_.
    const String saved = text_;
    setText(widestLine(font_, saved));
    fitText(false, false, restoreSize, stepDown);
    setMultiline(true);
    setText(saved);
}

void TextField::fitOrRestore() {
    if (multiline_) {
        restoreFontSize();
    } else {
        fitText(true, false, true, false);
    }
    setAlignShrink();
}

void TextField::fitMultiline(bool refitLongest) {
    if (!multiline_) {
        return;
    }
    if (!refitLongest) {
        fitToBoxHeight(true);
        return;
    }
    refit(true, false);
    setAlignShrink();
}

void TextField::setTextCentredVertically(const String& text) {
    setText(text);
    setAlignShrink();
}

// Moves the box's offset into the field's position, so the text stays where it is while the box
// starts at 0. A field at x 50 with a box from 10 to 110 ends at x 60 with a box from 0 to 100.
void TextField::normalizeBox() {
    float left = 0.0f;
    float top = 0.0f;
    const float width = getBoxWidth(left);
    const float height = getBoxHeight(top);
    setPosition(getX() + left, getY() + top);
    setBox({0, 0, width, height});
}

// Shifts the field right, one unit at a time, until it no longer overlaps the other object. Both
// must share a parent, so that their bounds are in the same coordinates. Touching edges do not
// overlap. After a hundred checks that all found an overlap it gives up, and the field keeps its
// moved place.
bool TextField::moveClearOf(DisplayObject& other) {
    if (getParent() == nullptr || getParent() != other.getParent()) {
        return false;
    }
    setBoxWidth(measureTextWidth());
    for (int i = 0; i < 100; ++i) {
        const QuadRect mine = getBounds();
        const QuadRect theirs = other.getBounds();
        const bool overlap = mine.left < theirs.right && theirs.left < mine.right && mine.top < theirs.bottom &&
                             theirs.top < mine.bottom;
        if (!overlap) {
            return true;
        }
        setPosition(getX() + 1.0f, getY());
    }
    return false;
}

void TextField::setTextFitted(const String& text) {
    setText(text);
    if (autoFit_) {
        return; // fits itself at the next layout
    }
    if (multiline_) {
        fitToBoxHeight(true);
    } else {
        fitText(false, false, true, false);
    }
}

void TextField::setTextFitted(const String& text, bool centreVertically, bool wrapAware) {
    // Needed first: without a font the original size is 0 and setFontSize would ignore the reset
    // below.
    resolveAuthoredFont();
    if (!autoFit_) {
        setFontSize(getOriginalFontSize());
        // A wrapped text fits by its longest line on one line.
        const bool single = wrapAware && multiline_;
        // Remembered in a local because multiline_ is switched off for the measurement and has to
        // be put back.
        if (single) {
            setText(longestLine(text));
            setMultiline(false);
        } else {
            setText(text);
        }
        const float measured = measureTextWidth();
        const float usable = getInnerBoxWidth();
        // Measurement and size are taken while the field still holds the single line; the full
        // text returns only afterwards.
        const int size = getFontSize();
        if (single) {
            setMultiline(true);
            setText(text);
        }
        if (measured > usable && measured > 0.0f) {
            setFontSize(static_cast<int>(usable / measured * static_cast<float>(size)));
            noticeLatch_ = true;
        }
        // Checked after the width fit, since the smaller size can already have removed enough
        // lines.
        if (measureTextHeight() > getInnerBoxHeight()) {
            shrinkToHeight();
        }
    } else {
        setText(text); // fits itself at the next layout
    }
    if (centreVertically) {
        // Keeps the horizontal half and sets the vertical one to middle: 0x22 becomes 0x12.
        setAlignFlags(static_cast<uint8_t>((alignFlags_ & 0x0F) | 0x10));
    }
}

// A repeated text skips the fit altogether and keeps its size. An empty text is set without one,
// as there is nothing to measure.
void TextField::setTextIfChanged(const String& text) {
    if (text.isEmpty()) {
        setText(text);
    } else if (text != text_) {
        setTextFitted(text);
    }
}

void TextField::setLocalizedIfKey(const String& key) {
    if (isLocalizationKeyName(key)) {
        setLocalizedText(key);
    }
}

// Lays out a text ahead of time and walks its glyphs, then puts the old text back. Writing text_
// directly bypasses the lock and the size tags.
void TextField::preloadText(const String& text) {
    const String saved = text_;
    text_ = text;
    dirty_ = true;
    prepareGlyphs();
    text_ = saved;
    // The layout now belongs to the preloaded text, so it must be marked stale again or it would
    // be drawn in place of the field's own.
    dirty_ = true;
}

// Changes the horizontal half only. A code outside 0 to 15 is reported and cut to its low four
// bits, so 18 acts as 2.
void TextField::setAlignCode(int code) {
    if (code >= 16 || code < 0) {
        warningLog(String::format("text field alignment code %d out of range: %d used", code, code & 0x0F).c_str());
    }
    setAlignFlags(static_cast<uint8_t>((alignFlags_ & 0xF0) | (code & 0x0F)));
}

// Compares by characters, not by bytes or drawn width, and keeps the first of equally long lines.
// An empty text gives an empty string.
String longestLine(const String& text) {
    String best;
    int bestChars = -1;
    textFieldForEachLine(text, [&](std::string_view line) {
        String piece(line.data(), static_cast<int>(line.size()));
        if (piece.countCharacters() > bestChars) {
            bestChars = piece.countCharacters();
            best = std::move(piece);
        }
    });
    return best;
}

void clearTextFieldsRecursive(Sprite& container) {
    for (int i = 0; i < container.getNumChildren(); ++i) {
        DisplayObject* child = container.getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        // Tested before isSprite because a text field is itself a Sprite. Its own children are not
        // visited.
        if (child->isTextField()) {
            static_cast<TextField*>(child)->setText(String());
        } else if (child->isSprite()) {
            clearTextFieldsRecursive(*static_cast<Sprite*>(child));
        }
    }
}

// Walks the tree as clearTextFieldsRecursive does, but accepts a null container and passes the
// same fit options to every field it reaches.
void refreshTextFieldsRecursive(Sprite* container, bool fitHeightToo, bool setShrinkBit, bool restoreSize) {
    if (container == nullptr) {
        return;
    }
    for (int i = 0; i < container->getNumChildren(); ++i) {
        DisplayObject* child = container->getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        if (child->isTextField()) {
            static_cast<TextField*>(child)->refreshLayout(fitHeightToo, setShrinkBit, restoreSize);
        } else if (child->isSprite()) {
            refreshTextFieldsRecursive(static_cast<Sprite*>(child), fitHeightToo, setShrinkBit, restoreSize);
        }
    }
}

} // namespace ql
