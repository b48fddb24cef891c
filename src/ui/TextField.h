#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "reflection/AssetIdRef.h"
#include "text/TextLayoutRecord.h"
#include "ui/DisplayObject.h"

// A display object that shows one text inside its box. The glyphs come from the text engine; until a
// field has a typeset layout it draws its box's background colour only (none by default).

namespace ql {

class Font;
class TextFieldDefinition;
class StyledTextField;
class ITextLayout;
class RichTextDocument;
class TypesetTextLayout;
struct TextStyle;

// A style number over a range of character positions of a field's text (end exclusive).
struct StyleRange {
    int32_t style = 0;
    int32_t start = 0;
    int32_t end = 0;
};

// The style values of a text field (no part of the client reads them yet; resetStyle gives the defaults).
struct TextFieldStyle {
    String firstText;
    String secondText;
    int32_t limit = 0x7FFFFFFF;
    uint32_t colour = 0xFF676980u;
    uint8_t flag = 1;
    uint16_t value = 256;
    int32_t other[4] = {0, 0, 0, 0};
};

class TextField : public Sprite {
public:
    TextField();
    ~TextField() override;
    // The style back to its defaults: both texts empty, the limit the largest signed 32-bit value, colour
    // 0xFF676980, flag 1, value 256 and every other value 0 (done by the constructor and the destructor).
    void resetStyle() { style = TextFieldStyle(); }
    TextFieldStyle style;
    bool isTextField() const override { return true; }
    // A text field is a leaf to the tree walks, although it derives from Sprite.
    bool isSprite() const override { return false; }
    // A field as a clip file describes it: text (markup on), box, colour, alignment and layout flags; its
    // missing-font notice stays latched unless reportMissingFonts is on.
    static std::unique_ptr<TextField> createFromDefinition(const TextFieldDefinition& definition);

    const String& getText() const { return text_; }
    // Sets the text unless it equals the current one (then the layout is marked for a rebuild). A locked
    // field keeps its text: setText changes nothing until it is unlocked.
    void setText(const String& text);
    void setLocked(bool locked) { locked_ = locked; }
    bool isLocked() const { return locked_; }
    // The number setNumber (ui/PriceText.h) last showed; kNoNumber once any text was set since.
    static constexpr int32_t kNoNumber = -10000000;
    int32_t getShownNumber() const { return shownNumber_; }
    void setShownNumber(int32_t value) { shownNumber_ = value; }
    bool isLayoutDirty() const { return dirty_; }
    void markLayoutClean() { dirty_ = false; }

    // Style ranges.
    const std::vector<StyleRange>& styleRanges() const { return styleRanges_; }
    void clearStyleRanges() { styleRanges_.clear(); }
    // Replaces the first occurrence of `search` by `replacement` and gives the new text a range of
    // `style`; ranges after the occurrence move by the length difference. False when it does not occur
    // (or `search` is empty).
    bool replaceText(int32_t style, const String& search, const String& replacement);
    // replaceText over every occurrence, left to right (text a replacement brings in is not searched
    // again, so a replacement that contains the search text ends too); returns the count.
    int replaceAllText(int32_t style, const String& search, const String& replacement);
    // The whole text in one style number: a single range over it in place of the others (an empty text
    // keeps an empty range).
    void setWholeTextStyle(int32_t style);

    // Alignment: low nibble horizontal (0 left, 1 right, 2 centre, 3 left, 4 natural: right for a
    // right-to-left paragraph), high nibble vertical (0 top, 1 middle, 2 bottom).
    void setAlignFlags(uint8_t flags);
    uint8_t getAlignFlags() const { return alignFlags_; }
    // Vertically centred, the horizontal alignment kept (what fitting asks for).
    void setAlignShrink() { setAlignFlags(static_cast<uint8_t>((alignFlags_ & 0x0F) | 0x10)); }
    // The typesetter's layout flags of the alignment.
    int layoutFlags() const;

    // Fitting. The font (not owned) measures the text; the glyph scale shrinks the text into the box: one
    // line to the box's width, or, multiline, wrapped lines to its height. Never grows beyond 1 nor below
    // kMinScale. The fit is kept until the text, the box or the font changes.
    static constexpr float kMinScale = 0.25f;
    void setFont(Font* font);
    // The font, resolved first from the authored font (below) when none is set yet.
    Font* getFont() {
        resolveAuthoredFont();
        return font_;
    }
    Font* getFont() const { return font_; }
    // The font a clip file authored the field with: its name, the definition's flag bits (alias first,
    // effect variant, bold, italic: TextFieldDefinition::kFlagFontByAlias..kFlagItalic) and its size. A
    // field without a font resolves it through the font manager when it is first measured, laid out or
    // drawn (and again later while none is found): through the alias table first when asked, else (or
    // when the alias gives nothing) the registered font of the name, style and size. A font with an
    // effect variant gives a field without an outline colour an opaque black one.
    void setAuthoredFont(const String& name, uint8_t flags, int size);
    const String& getFontName() const { return fontName_; }
    // The authored font's flag bits (TextFieldDefinition::kFlagFontByAlias..kFlagFixedSize).
    uint8_t getAuthoredFontFlags() const { return fontFlags_; }
    // True when the field has a font (now).
    bool resolveAuthoredFont();
    // Shows the text in the registered font of a family and style: the family's language replacement
    // when one is recorded (the style-1 replacement for bold), else the registered font of the name, style
    // and whole size. Keeps the current font and answers false when neither exists (or without a manager).
    bool resolveFont(const String& name, bool bold, bool italic, int size);
    void setMultiline(bool multiline);
    bool isMultiline() const { return multiline_; }
    // Markup (colour tags, inline objects) is read from the text: on for the fields of clip files, off for
    // fields that show what a player typed.
    void setMarkup(bool markup);
    bool isMarkup() const { return markup_; }
    // The scale after fitting (1 without a font or box).
    float fitText();
    float getGlyphScale() const { return glyphScale_; }
    // Back to the designed size (scale 1), then (unless autoFit is on) fitted to the box height.
    void restoreFontSize();
    // Unless autoFit is on: when the text's height exceeds `height`, bisects between the current size
    // (too large) and the proportional estimate for the largest size that fits (at most 30 layouts; the
    // size of the last round stays when they run out).
    void fitFontSizeToHeight(float height);
    // The localized text of the key at the designed size (a text shrunk before fits again from there).
    void setLocalizedText(const String& key);

    // Explicit sizing. A field fits itself (autoFit, the default) whenever its layout is rebuilt: back to
    // the designed size, then shrunk into the box. With autoFit off the size stays where the operations
    // below put it, and they do nothing while autoFit is on. Sizes are whole points: the font's size times
    // the glyph scale. A field without a font measures 0 x 0 and reports that once.
    void setAutoFit(bool on);
    bool isAutoFit() const { return autoFit_; }
    int getFontSize() const;
    // The designed size: the font's (0 without a font).
    int getOriginalFontSize() const;
    void setFontSize(int size);
    float getBoxWidth() const { return box_.right - box_.left; }
    float getBoxHeight() const { return box_.bottom - box_.top; }
    // The size along one axis and (through `start`) where the box begins on it.
    float getBoxWidth(float& start) const {
        start = box_.left;
        return getBoxWidth();
    }
    float getBoxHeight(float& start) const {
        start = box_.top;
        return getBoxHeight();
    }
    // Moves the right (bottom) edge; a rebuild only when it changed.
    void setBoxWidth(float width);
    void setBoxHeight(float height);
    // The usable width is 4 narrower (and the height 4 lower) with the inset margin, in the font engine;
    // the typeset engine uses the whole box.
    void setInsetMargin(bool inset);
    bool hasInsetMargin() const { return insetMargin_; }
    float getInnerBoxWidth() const;
    float getInnerBoxHeight() const;
    // The text's size at the current size, in box units (0 without a font or text).
    float measureTextWidth();
    float measureTextHeight();
    // The flag screens raise on fields that show texts coming from the player model; resetFields clears it.
    void setModelText(bool on) { modelText_ = on; }
    bool isModelText() const { return modelText_; }
    // The transient colour (ARGB), the second drawing flag and the integer limit, with their defaults.
    static constexpr uint32_t kDefaultTransientColour = 0xFF676980u;
    static constexpr int32_t kDefaultLimit = INT32_MAX;
    uint32_t transientColour() const { return transientColour_; }
    void setTransientColour(uint32_t argb) { transientColour_ = argb; }
    bool drawFlag() const { return drawFlag_; }
    void setDrawFlag(bool on) { drawFlag_ = on; }
    int32_t limit() const { return limit_; }
    void setLimit(int32_t limit) { limit_ = limit; }
    // The model-text flag cleared; the transient colour, the drawing flag and the limit back to their
    // defaults.
    void resetFields() {
        modelText_ = false;
        transientColour_ = kDefaultTransientColour;
        drawFlag_ = true;
        limit_ = kDefaultLimit;
    }
    // The measured height (multiline) or width (one line) is within the box; nothing measured fits.
    bool fitsBox();
    // One line: the largest whole size (at least 1) the proportion of box and text width allows.
    void shrinkToWidth();
    // The height fit into the inner box height (nothing for an empty box).
    void shrinkToHeight();
    // Back to the designed size, then shrunk unless the text fits.
    void autoFitLayout();
    // The width fit: nothing with autoFit on or (asked to skip) a wrapped field; restores the designed size
    // when asked; a text within the inner width keeps its size (and clears the notice latch); else the size
    // becomes inner width / text width x size, with `stepDown` lowered by 1 while still too wide (at most
    // as many times as table 9's kExtraFitStepsSetting row says, none without it; never below 1). True when
    // it shrank.
    static constexpr const char* kExtraFitStepsSetting = "TextFitExtraSteps";
    static int extraFitSteps();
    bool fitText(bool skipIfMultiline, bool setShrinkBit, bool restoreSize, bool stepDown);
    // Unless autoFit is on: back to the designed size when asked, then the height fit into the inner box
    // height plus 2.
    void fitToBoxHeight(bool restoreSize);
    // The fit a screen asks for after changing a text: width for one line, height (when asked) when wrapped.
    void refreshLayout(bool fitHeightToo, bool setShrinkBit, bool restoreSize);
    // Wrapped fields: the size the longest line needs on one line (autoFit stays off afterwards).
    void refit(bool restoreSize, bool stepDown);
    // Wrapped: the designed size; one line: fitted from the designed size; then vertically centred.
    void fitOrRestore();
    // Sets the text and fits it from the designed size.
    void setTextFitted(const String& text);
    // The same from the designed size with two switches: `wrapAware` fits a wrapped field by its longest
    // line on one line (the whole text is shown wrapped afterwards), then the height is fitted;
    // `centreVertically` sets the vertical alignment to the middle. With autoFit on only the text is set.
    void setTextFitted(const String& text, bool centreVertically, bool wrapAware);
    // Empty texts are set as they are, changed ones fitted, equal ones left alone.
    void setTextIfChanged(const String& text);
    // The localized text when `key` is a localisation key; otherwise nothing.
    void setLocalizedIfKey(const String& key);
    // Lays out `text` once (so its glyphs reach the atlas before it is shown) and keeps the current text.
    void preloadText(const String& text);
    // The horizontal alignment code (low four bits; larger codes are reported and cut).
    void setAlignCode(int code);
    // Wrapped fields: the height fit (refit false) or the widest line's size, vertically centred (refit).
    void fitMultiline(bool refit);
    // Sets the text and centres it vertically (the horizontal alignment kept).
    void setTextCentredVertically(const String& text);
    // Moves the field by its box's top-left corner and puts the box at the origin: the text stays where it
    // was on screen.
    void normalizeBox();
    // Narrows the box to the text, then moves right one unit at a time (at most 100) until the field's
    // bounds no longer overlap `other`'s (both measured in the field's parent). False when they share no
    // parent or still overlap.
    bool moveClearOf(DisplayObject& other);
    // What a notice about the field names it by: the nearest named object (the field or an ancestor) with
    // its suffix in brackets when it has one, the text's character count and the text, line breaks shown
    // as \\n, e.g. `title [hud_panel]: 5 characters "Hello"`; `(unnamed)` when nothing up the chain has a name.
    String describe() const;
    bool getNoticeLatch() const { return noticeLatch_; }
    // Whether fields made from clip files report a missing font (off: only fields made in code do).
    static void setReportMissingFonts(bool report);
    static bool reportMissingFonts();
    void setNoticeLatch(bool latched) { noticeLatch_ = latched; }
    // Typesets the text when stale and has its glyphs rasterised into the atlas (before a frame draws, so
    // the atlas texture holds them). False without a font or a glyph cache.
    bool prepareGlyphs();

    // The box in local space.
    void setBox(const QuadRect& box) {
        box_ = box;
        dirty_ = true;
    }
    const QuadRect& getBox() const { return box_; }
    void setTextColour(const std::array<float, 4>& rgba) { textColour_ = rgba; }
    const std::array<float, 4>& getTextColour() const { return textColour_; }
    // The outline: a ring one atlas texel wide around every glyph's coverage in this colour, drawn by the
    // outlined-text material under the fill (alpha 0: none, the default).
    void setOutlineColour(const std::array<float, 4>& rgba) { outlineColour_ = rgba; }
    const std::array<float, 4>& getOutlineColour() const { return outlineColour_; }
    // Outlined texts draw every glyph's outline before any fill while the process-wide separateOutlineText
    // (data/LanguageSelection.h) is on, else each glyph's outline just before its own fill (a neighbour's
    // outline may then cover a fill).
    void setBackground(const std::array<float, 4>& rgba) { background_ = rgba; }
    const std::array<float, 4>& getBackground() const { return background_; }
    // Takes the text, style ranges, font, box, colours, alignment, wrapping and markup of another field
    // (what a field of another kind needs to stand in its place).
    void copyTextSettings(const TextField& source);
    // The field itself when it already is a styled field; else, when it is an instance of a clip, a styled
    // field with its text settings takes its place among the clip's instances (this field is deleted).
    // Null, reported, for a field that is no clip instance (and for null).
    static StyledTextField* toStyledField(TextField* field);

    // The caret of an entry (a code-point index of the text) and its marked range (text being composed or
    // selected): while shown, the caret is a bar kCaretWidth wide of the caret colour (the text colour
    // unless set) that fades in over 0.15 s, stays, fades out from 0.5 s to 0.75 s and starts again every
    // kCaretBlinkSeconds; the marked range lies under a tint of the text colour, framed as a whole.
    static constexpr float kCaretWidth = 3.0f;
    static constexpr float kCaretBlinkSeconds = 1.0f;
    static constexpr float kMarkedFrameWidth = 2.5f; // the frame around the marked range
    void setCaret(int index, bool shown);
    // The caret's alpha (0..255) `seconds` after its phase began: smoothstep in over 0.15 s minus
    // smoothstep out from 0.5 s to 0.75 s.
    static int caretAlpha(float seconds);
    // Draws the caret's bar from (x, y) kCaretWidth wide and `height` high (local units) with the alpha of
    // the caret time; true when it reached the viewport.
    bool drawCaret(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour, float x, float y,
                   float height);
    int getCaretIndex() const { return caretIndex_; }
    bool isCaretShown() const { return caretShown_; }
    bool isCaretLit() const { return caretShown_ && caretAlpha(caretTime_) > 0; }
    // Seconds since the caret's phase began (a moved or newly shown caret starts at 0).
    float getCaretTime() const { return caretTime_; }
    void setCaretColour(const std::array<float, 4>& rgba) {
        caretColour_ = rgba;
        ownCaretColour_ = true;
    }
    const std::array<float, 4>& getCaretColour() const { return ownCaretColour_ ? caretColour_ : textColour_; }

    // Typewriter mode: the glyphs of the characters after the caret index are drawn transparent (a text
    // that types itself out moves the caret; the caret need not be shown).
    void setTypewriter(bool on) { typewriter_ = on; }
    bool isTypewriter() const { return typewriter_; }
    // Moves the glyphs, the caret and the marked frame by 2 units right and down.
    static constexpr float kShiftByTwo = 2.0f;
    void setShiftByTwo(bool on) { shiftByTwo_ = on; }
    bool isShiftByTwo() const { return shiftByTwo_; }
    // Arc text: 0 straight; otherwise every line bends along a circular arc of amount / 32767 x 360 degrees
    // (positive amounts curve the line's ends up), its middle staying where the straight line has it.
    void setArc(int16_t amount);
    int16_t getArc() const { return arc_; }
    void setMarkedRange(int start, int length);
    int getMarkedStart() const { return markedStart_; }
    int getMarkedLength() const { return markedLength_; }
    // The caret's bar in local space: before the glyph of its index, or after the last glyph; at the box's
    // alignment's start for an empty text (left edge; right edge less the bar; middle). False without a font.
    bool caretRect(QuadRect& out);
    // The boxes (local space) behind the glyphs of the marked range, one per glyph; 0 without a font.
    int markedRects(std::vector<QuadRect>& out);

    // The selection: the characters between two carets (anchor and caret, either order), drawn under a
    // tint of the text colour, one rectangle per run of a line. An empty range selects nothing.
    void setSelection(int anchor, int caret);
    void clearSelection() { setSelection(0, 0); }
    int getSelectionStart() const { return selectionStart_; }
    int getSelectionLength() const { return selectionLength_; }
    // The rectangles (local space) covering `count` characters from `first`, merged along each line
    // as the rich-text document reports them; 0 without a font or for an empty range.
    int rangeRects(int first, int count, std::vector<QuadRect>& out);
    int selectionRects(std::vector<QuadRect>& out) { return rangeRects(selectionStart_, selectionLength_, out); }

    // Every glyph's placement and the text's bounds (layout space, before the glyph scale), read from the
    // current layout once per rebuild; an empty record without a font.
    const TextLayoutRecord& layoutRecord();
    // The code point index under a point in local space, or -1.
    int characterAtPoint(float x, float y);
    // The laid-out lines (first character, whether a line break in the text began the line), read from the
    // current layout once per rebuild; none without a font or for an empty text.
    const std::vector<TextLineStart>& lineLayout();
    // The caret index one line down (step > 0) or up (step < 0) from `caret`, or -1 when there is none
    // (also for a negative caret, a zero step or a field without lines). The caret's line is the one whose
    // first character is nearest to it (the first of equally near ones). From a line after a break the
    // caret goes to the start of the line reached, one character further down into a wrapped line; at the
    // text's end it goes up to its own line's start first. From any other line it goes to the start of the
    // line reached, one further up into a line after a break; on the last such line down steps from its
    // first character to its second, up from its second back to its first. Nothing lies above the first
    // line or below the last.
    int moveCaret(int caret, int step);
    // Processor seconds the last layout rebuild took (the first after an atlas flush included).
    double lastLayoutSeconds() const { return lastLayoutSeconds_; }

    // Layout inputs beside the box: an option handed to the layout unchanged (text popups set 1) and extra
    // space between lines in units (scaled with the glyphs).
    void setLayoutOption(uint8_t option);
    uint8_t getLayoutOption() const { return layoutOption_; }
    void setLineSpacing(int16_t spacing);
    int16_t getLineSpacing() const { return lineSpacing_; }
    // Non-zero (pixel snapping): every glyph's pen position is snapped to whole units (crisp small texts)
    // instead of the layout's fractional placement, and for straight text the field's matrix elements
    // within 0.01 of the renderer scale become the scale and its origin whole pixels.
    void setDrawMode(int16_t mode) { drawMode_ = mode; }
    int16_t getDrawMode() const { return drawMode_; }
    // The selected language's default alignment: a language written right to left turns the default
    // horizontal alignment (code 0) into right alignment; any other code stays. Nothing without a
    // selected language.
    void applyLanguageAlignment();
    // Whether the selected language asks wrapped texts to fit their longest line (false without one).
    static bool languageFitsLongestLine();

    // Size tags: with the process-wide mode on and the field's own switch on (the default; entry fields
    // clear it), setText removes every `<size=N>` tag from the text, and a text that begins with one whose
    // N lies in 1..199 is shown at size N (the size a later text without a tag forgets again).
    static constexpr int kMaxSizeTags = 1000;
    static void setSizeTagMode(uint8_t mode);
    static uint8_t sizeTagMode();
    void setSizeTagsEnabled(bool on) { sizeTagsEnabled_ = on; }
    bool sizeTagsEnabled() const { return sizeTagsEnabled_; }
    // The text without its size tags; applies a leading tag's size (see above).
    String applySizeTags(const String& text);
    // Drops the size a tag set: back to the designed size.
    void clearSizeTag();
    // The size of the leading tag in force, 0 when none.
    int getTagSize() const { return tagSize_; }

    // The text engine of every field (process-wide, 0 at start): 0 the font's own layout, 1 the typeset
    // engine (attributed runs in the field's text style, laid out by the rich-text document, glyph quads
    // with the font's paddings scaled to the size). Changing it lays every field out again on its next use.
    static void setTypesetMode(uint8_t mode);
    static uint8_t typesetMode();
    // The text style asset the typeset engine draws with; a reference that does not resolve gives the
    // default text style. Changing it marks the layout for a rebuild.
    void setTextStyle(const AssetIdRef& style);
    const AssetIdRef& getTextStyle() const { return style_; }
    // The typeset engine's layout, rebuilt when the field was marked dirty, its glyph scale changed since
    // the layout was built or the glyph cache was flushed; null in the font engine, without a font, glyph
    // cache or text.
    const TypesetTextLayout* updateTypesetLayout();
    // The glyph scale and glyph-cache generation the typeset layout was built for (0 and -1 before).
    float getLayoutScale() const { return layoutScale_; }
    int32_t getTypesetGeneration() const { return typesetGeneration_; }

    // Changes the text so that its centre stays where it was: see centerTextAfterChange (the reference is
    // a wide digit text, so an empty field starts from a sensible width).
    static void setTextKeepCentre(DisplayObject* anchor, TextField* field, const String& text);
    // The shift along x the last centring beside a sibling gave the field (ui/PriceText.h centreWith).
    float getPairShift() const { return pairShift_; }
    void setPairShift(float shift) { pairShift_ = shift; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    ITextLayout* currentLayout();
    // The style attributes the typeset engine makes its runs with (colour, font, size, style asset).
    TextStyle typesetStyle() const;
    void rebuildTypesetLayout(float scale);
    // The box around every glyph (and, with arc text, the arc's), relative to the box's top-left corner
    // before the shift; false without glyphs. Kept until the layout or the arc changes.
    bool glyphExtent(ITextLayout& layout, QuadRect& straight, QuadRect& arc);
    // A point of the straight text (relative to the box's corner) where the arc puts it; `baseline` is its
    // line's, `width` the line's width.
    BatchPoint onArc(float x, float y, float baseline, float width) const;
    bool drawGlyphs(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour, uint32_t flags);
    bool replaceFrom(int32_t from, int32_t style, const String& search, const String& replacement, int32_t& next);

    String text_;
    std::vector<StyleRange> styleRanges_;
    bool dirty_ = true;
    Font* font_ = nullptr;
    std::unique_ptr<ITextLayout> layout_; // the typeset text, rebuilt when dirty or the atlas was flushed
    uint32_t layoutGeneration_ = 0;
    bool multiline_ = false;
    bool markup_ = false;
    uint8_t alignFlags_ = 0;
    float glyphScale_ = 1.0f;
    bool autoFit_ = true;
    bool insetMargin_ = false;
    bool modelText_ = false;
    uint32_t transientColour_ = kDefaultTransientColour;
    bool drawFlag_ = true;
    int32_t limit_ = kDefaultLimit;
    bool noticeLatch_ = false;
    bool drawReported_ = false; // a field drawn without a font said so
    QuadRect box_{0, 0, 0, 0};
    std::array<float, 4> textColour_{1, 1, 1, 1};
    std::array<float, 4> background_{0, 0, 0, 0};
    std::array<float, 4> outlineColour_{0, 0, 0, 0};
    int caretIndex_ = 0;
    bool caretShown_ = false;
    float caretTime_ = 0.0f;
    std::array<float, 4> caretColour_{1, 1, 1, 1};
    bool ownCaretColour_ = false;
    bool typewriter_ = false;
    bool shiftByTwo_ = false;
    int16_t arc_ = 0;
    bool extentValid_ = false;
    bool extentAny_ = false;
    QuadRect extent_{0, 0, 0, 0};
    QuadRect arcExtent_{0, 0, 0, 0};
    int markedStart_ = 0;
    int markedLength_ = 0;
    std::vector<QuadRect> markedScratch_; // kept: a steady frame allocates nothing
    int selectionStart_ = 0;
    int selectionLength_ = 0;
    TextLayoutRecord record_;
    bool recordValid_ = false;
    std::vector<TextLineStart> lines_;
    bool linesValid_ = false;
    std::unique_ptr<RichTextDocument> document_; // the selection's geometry, rebuilt with the layout
    bool documentValid_ = false;
    double lastLayoutSeconds_ = 0.0;
    uint8_t layoutOption_ = 0;
    int16_t lineSpacing_ = 0;
    int16_t drawMode_ = 0;
    bool sizeTagsEnabled_ = true;
    bool locked_ = false;
    int tagSize_ = 0;
    int32_t shownNumber_ = kNoNumber;
    uint8_t layoutEngine_ = 0; // the engine layout_ was built by
    float layoutScale_ = 0.0f;
    int32_t typesetGeneration_ = -1;
    AssetIdRef style_;
    float pairShift_ = 0.0f;
    String fontName_;
    uint8_t fontFlags_ = 0;
    int authoredSize_ = 0;
};

// The longest line of a text (split at its line breaks; the first of equal lengths); only the first
// kLongestLineScanLimit lines are looked at, so a text of many lines costs no more than that.
inline constexpr int kLongestLineScanLimit = 100;
String longestLine(const String& text);
// Every text field below `container` (recursively through sprites) gets the empty text.
void clearTextFieldsRecursive(Sprite& container);
// refreshLayout with the three switches on every text field below `container` (null: nothing).
void refreshTextFieldsRecursive(Sprite* container, bool fitHeightToo, bool setShrinkBit, bool restoreSize);

// Sets `text` on `field` and keeps its centre: a field whose text is empty first gets `reference`; with
// d = (width before - width after) / 2, a field aligned by code 2 (centred) moves only its companion by d
// along x, one aligned by code 0 moves the companion and itself by d; other codes and a null companion move
// nothing. A null field is reported.
void centerTextAfterChange(DisplayObject* companion, TextField* field, const String& text, const String& reference);

} // namespace ql
