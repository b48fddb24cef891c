/*
 * Keeps the accepted text of an entry and mirrors it, with caret, composing range and selection,
 * into a text field. Changes from the keyboard view arrive in onTextChanged, which measures them
 * against text_ and either reverts the view or stores and shows them; text set by the program is
 * filtered by heldToRules instead. Several subclasses replace showText to show a placeholder,
 * grouped characters or a scrolling line. Positions reported by the view are stored first and
 * drawn by showCaret, which asks at that moment whether the keyboard is up. The field is borrowed,
 * may be null, and must stay alive while the entry uses it.
 */
#include "ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/LocalizedText.h"
#include "core/Utf8.h"
#include "data/rows/Table03Data.h"
#include "port/input/KeyInput.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "ui/ClipWidget.h"
#include "ui/ShellOverlay.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Code-point ranges of pictographs (inclusive).
constexpr int32_t kPictographs[][2] = {
    {0x231A, 0x231B}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x25FD, 0x25FE}, {0x2600, 0x27BF}, {0x2934, 0x2935},
    {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x1F000, 0x1FAFF},
};

int countPictographs(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int length = static_cast<int>(text.size());
    int count = 0;
    for (int at = 0; at < length;) {
        // decodeNext moves `at` past the character it reads, so the loop has no step of its own.
        count += InputField::isPictograph(utf8::decodeNext(bytes, length, at)) ? 1 : 0;
    }
    return count;
}

// Counts overlapping matches too, because the search resumes one byte after the last hit: "--"
// occurs twice in "---". A third dash typed after "--" therefore still counts as an added blocked
// text.
int countOccurrences(std::string_view text, std::string_view part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The UTF-16 units of a text (a character past the 16-bit range takes two).
int utf16Units(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int length = static_cast<int>(text.size());
    int units = 0;
    for (int at = 0; at < length;) {
        units += utf8::decodeNext(bytes, length, at) >= 0x10000 ? 2 : 1;
    }
    return units;
}

} // namespace

// Works in two passes: blocked texts are cut out first, then the rest is copied character by
// character up to the limit. Characters that are taken out thus use up none of the limit.
String InputField::heldToRules(const String& text) const {
    std::string held(text.view());
    for (const String& blocked : blockedTexts_) {
        for (size_t at = held.find(blocked.view()); at != std::string::npos; at = held.find(blocked.view(), at)) {
            held.erase(at, blocked.view().size());
        }
    }
    std::string kept;
    kept.reserve(held.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(held.data());
    const int length = static_cast<int>(held.size());
    const int limit = maxTextLength();
    int units = 0;
    for (int at = 0; at < length;) {
        const int start = at;
        const int32_t codePoint = utf8::decodeNext(bytes, length, at);
        if (blockPictographs_ && isPictograph(codePoint)) {
            continue;
        }
        const int size = codePoint >= 0x10000 ? 2 : 1;
        // Stops at the first character that does not fit, without looking for a shorter one behind
        // it. With a limit of 3, two letters and then an emoji give 2 + 2 > 3, so only the letters
        // are kept and no surrogate pair is split.
        if (limit > 0 && units + size > limit) {
            break;
        }
        units += size;
        // The original bytes are copied, so nothing has to be encoded again.
        kept.append(held, static_cast<size_t>(start), static_cast<size_t>(at - start));
    }
    return String(kept.c_str(), static_cast<int>(kept.size()));
}

void InputField::setMaxTextLength(int utf16Units) {
    // The base takes the new limit first, because heldToRules reads it back through
    // maxTextLength().
    TextInput::setMaxTextLength(utf16Units);
    const String held = heldToRules(text_);
    if (held.view() != text_.view()) {
        text_ = held;
        showText();
    }
}

InputField::InputField(TextField* field) : field_(field) {
    if (field_ != nullptr) {
        field_->resolveAuthoredFont(); // the can-show test of every change needs the font
    }
}

InputField::~InputField() {
    blockedTexts_.clear();
    field_ = nullptr;
}

bool InputField::isPictograph(int32_t codePoint) {
    for (const auto& range : kPictographs) {
        if (codePoint >= range[0] && codePoint <= range[1]) {
            return true;
        }
    }
    return false;
}

// The listed code points all lie below 0x80, so one byte plus the terminator is a complete UTF-8
// text.
void InputField::addStoredCharacters() {
    for (int32_t codePoint : kStoredCharacters) {
        const char text[2] = {static_cast<char>(codePoint), '\0'};
        appendString(String(text));
    }
}

// Empty texts must stay out of the list: in heldToRules an empty match erases nothing and is found
// again at the same place, so the loop would not end. Text already accepted is not checked against
// a new blocked text; the rule takes effect with the next change or setText.
void InputField::appendString(const String& blocked) {
    if (!blocked.isEmpty()) {
        blockedTexts_.push_back(blocked);
    }
}

// The pictograph rule, the length limit and the revert count survive a reset. With the field gone,
// the show methods do nothing.
void InputField::reset() {
    blockedTexts_.clear();
    text_ = String();
    field_ = nullptr;
    markedStart_ = markedLength_ = caretIndex_ = 0;
    selectionStart_ = selectionLength_ = 0;
}

void InputField::setText(const String& text) {
    // Filtered before it reaches the base, so the keyboard view and text_ start from the same
    // text.
    text_ = heldToRules(text);
    TextInput::setText(text_);
    showText();
}

// The tests run in turn and the first that fails reverts the view and returns, leaving text_ as it
// was. Blocked texts, pictographs and length are compared with the accepted text, not judged
// alone, so an entry that already breaks a rule can still be shortened.
void InputField::onTextChanged(const String& text) {
    // Every change that adds a blocked text is refused, also one that keeps or shortens the length
    // (a replacement of the marked range, a paste over a selection).
    for (auto it = blockedTexts_.rbegin(); it != blockedTexts_.rend(); ++it) {
        // Compares counts, not mere presence. If "<" was blocked after "a<b" had been accepted,
        // deleting the "b" leaves 1 against 1 and passes, while typing a second "<" gives 2
        // against 1 and is refused.
        if (countOccurrences(text.view(), it->view()) > countOccurrences(text_.view(), it->view())) {
            ++reverts_;
            revert();
            return;
        }
    }
    if (blockPictographs_ && countPictographs(text.view()) > countPictographs(text_.view())) {
        ++reverts_;
        revert();
        return;
    }
    // A view that does not cut at the limit itself: a change past it is refused as any other.
    if (const int limit = maxTextLength();
        limit > 0 && utf16Units(text.view()) > limit && utf16Units(text.view()) > utf16Units(text_.view())) {
        ++reverts_;
        revert();
        return;
    }
    // Without a field or a font there is nothing to test against, and the change is accepted.
    if (text.view() != text_.view() && field_ != nullptr) {
        if (const Font* font = field_->getFont(); font != nullptr && !font->canDisplay(text)) {
            ++reverts_;
            revert();
            return;
        }
    }
    text_ = text;
    showText();
}

void InputField::onTextUpdated(int start, int length) {
    markedStart_ = start;
    markedLength_ = length;
    showCaret();
}

void InputField::onEditingEnded() {
    TextInput::onEditingEnded();
    // If another entry has already become the current one, the overlay now serves that entry and
    // must not be ended here.
    if (currentTextInput() == this || currentTextInput() == nullptr) {
        shellTextEntryHost().endEntry();
    }
    syncEditing();
    showText();
}

void InputField::setActive(bool active) {
    TextInput::setActive(active);
    // The shell's overlay stays up while any entry is being edited.
    if (active) {
        shellTextEntryHost().beginEntry(view().showsAccessory() ? 1 : 0);
    } else if (currentTextInput() == nullptr) {
        shellTextEntryHost().endEntry();
    }
    syncEditing();
    showText();
}

void InputField::syncEditing() {
    showCaret();
}

void InputField::onCursorMoved(int index) {
    caretIndex_ = index;
    showCaret();
}

void InputField::onSelectionChanged(int start, int length) {
    selectionStart_ = start;
    selectionLength_ = length;
    showCaret();
}

int InputField::cursorMoveQuery(int index, int delta) {
    // Whole user-perceived characters: the caret never lands between a letter and its combining mark (where
    // typing would split the character, and deleting removes the whole character anyway).
    return characterStop(text_, index, delta);
}

int InputField::lineMoveQuery(int index, int step) {
    if (field_ == nullptr || !field_->isMultiline()) {
        return -1;
    }
    // The field shows the entered text (or a transformed copy of the same length): its lines are the entry's.
    return field_->moveCaret(index, step);
}

void InputField::showText() {
    if (field_ != nullptr) {
        field_->setText(text_);
        showCaret();
    }
}

// The stored positions are not changed when the keyboard goes down; only their display is switched
// off, so they can be drawn again when it returns.
void InputField::showCaret() {
    if (field_ != nullptr) {
        // The caret and the marked range show while the keyboard is up.
        field_->setCaret(caretIndex_, isShown());
        field_->setMarkedRange(markedStart_, isShown() ? markedLength_ : 0);
        if (isShown() && selectionLength_ > 0) {
            // The field takes a start and an end, while the entry stores a start and a length: 3
            // and 2 become 3 and 5.
            field_->setSelection(selectionStart_, selectionStart_ + selectionLength_);
        } else {
            field_->clearSelection();
        }
    }
}

PanelInputField::PanelInputField(TextField* field) : InputField(field) {
    if (field_ != nullptr) {
        // What the player types is shown as typed: a size tag or markup in it is text, not a size or a style.
        field_->setSizeTagsEnabled(false);
        field_->setMarkup(false);
        // Taken once, here. While fitting is on, each shown text puts the field back to these
        // values, so a later move or resize by the owner does not last.
        savedY_ = field_->getY();
        savedBoxHeight_ = field_->getBoxHeight();
    }
}

// Calls showTextOrPlaceholder directly instead of the virtual showText, so the fit also runs in a
// subclass whose showText leaves it out.
void PanelInputField::setAutoFit(bool on) {
    if (fitOnShow == on) {
        return;
    }
    fitOnShow = on;
    showTextOrPlaceholder();
}

void PanelInputField::onEditingEnded() {
    InputField::onEditingEnded();
    // The hook runs last, when the base has finished its own handling and shown the text, so the
    // owner may read or refill the entry.
    if (onEnded_) {
        onEnded_(*this);
    }
}

void PanelInputField::onSubmit() {
    InputField::onSubmit();
    if (onSubmitted_) {
        onSubmitted_(*this);
    }
}

void PanelInputField::setActive(bool active) {
    InputField::setActive(active);
}

void PanelInputField::showTextOrPlaceholder() {
    if (field_ == nullptr) {
        return;
    }
    // The placeholder goes to the field only. text_ stays empty, so an owner that reads the entry
    // does not take the placeholder for input.
    if (!placeholder_.isEmpty() && text_.isEmpty() && !isShown()) {
        field_->setText(placeholder_);
    } else {
        showEnteredText();
    }
    showCaret();
    if (!fitOnShow) {
        return;
    }
    // The vertical alignment sits above the low four bits, and 1 there means centred: flags of
    // 0x12 give 1, whatever the low bits hold.
    const bool centred = (field_->getAlignFlags() >> 4) == 1;
    if (field_->isMultiline()) {
        field_->restoreFontSize();
    } else {
        field_->fitText(true, false, true, false);
    }
    // Height and y go back before the alignment below, so that it starts from the saved box and
    // not from one changed by the fit or the keyboard.
    field_->setBoxHeight(savedBoxHeight_);
    field_->setY(savedY_);
    if (!field_->isMultiline() || centred) {
        field_->setAlignShrink();
    }
}

// Upper-casing changes text_ itself, so the owner also reads capitals, but only while the keyboard
// is up. It touches a to z alone; the bytes of longer UTF-8 characters lie outside that range, and
// the length stays the same, so caret and selection positions still hold.
void PanelInputField::showEnteredText() {
    if (isShown() && upperCase) {
        std::string upper(text_.view());
        bool changed = false;
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
                changed = true;
            }
        }
        if (changed) {
            text_ = String(upper.c_str(), static_cast<int>(upper.size()));
        }
    }
    field_->setText(text_);
}

LimitedInputField::LimitedInputField(TextField* field, int maxLength) : PanelInputField(field) {
    setShowAccessoryView(true);
    // The bar above the keyboard shows the text in the field's own font.
    const Font* font = field != nullptr ? field->getFont() : nullptr;
    if (const FontManager* fonts = FontManager::get(); font != nullptr && fonts != nullptr) {
        // The name the game's font registry knows the field's font by.
        for (int i = 0; i < fonts->getFontCount(); ++i) {
            // Fonts are matched by identity, not by name. If none matches, no font name is set.
            if (fonts->getFont(i) == font) {
                setFontName(fonts->getFontName(i));
                break;
            }
        }
    }
    // The configured limit comes first so that a positive maxLength replaces it: with 20
    // configured, a maxLength of 12 gives 12 and 0 leaves 20. The entry is still empty, so neither
    // call cuts or shows anything.
    setMaxTextLength(configuredMaxLength());
    if (maxLength > 0) {
        setMaxTextLength(maxLength);
    }
}

int LimitedInputField::configuredMaxLength() {
    const Table03Data* row = Table03Data::findInTable3(kMaxLengthRow);
    // A row of zero or less must not get through, because a limit of 0 means no limit in this
    // class.
    return row != nullptr && row->intValue > 0 ? row->intValue : kDefaultMaxLength;
}

SubmitInputField::SubmitInputField(TextField* field, std::function<void(const String&, int)> send, int mode)
    : InputField(field), send_(std::move(send)), mode_(mode) {}

void SubmitInputField::onSubmit() {
    InputField::onSubmit();
    submitText();
}

std::unique_ptr<PanelInputField> createPopupTextInput(TextField* field, ScalableWidget* owner) {
    auto input = std::make_unique<PanelInputField>(field);
    for (const char* blocked : kPopupBlockedTexts) {
        input->appendString(String(blocked));
    }
    if (owner != nullptr) {
        // The hooks hold the bare owner pointer, so the owner must live as long as this entry can
        // end editing or submit.
        input->setOnEditingEnded([owner](PanelInputField&) { owner->fillEmptyInput(); });
        input->setOnSubmit([owner](PanelInputField&) { owner->markForRefresh(); });
    }
    return input;
}

// The base version is named explicitly, because onTextChanged of this class leads back here. The
// notice is cleared even when the change was refused. With a SubmitHintListener attached, this
// empty notice also runs showHint, which remembers the current text and lets the entry submit
// again.
void SubmitInputField::onTextEdited(const String& newText) {
    InputField::onTextChanged(newText);
    if (notice_) {
        notice_(String());
    }
}

void SubmitInputField::submitText() {
    // The sent flag is looked at only in kModeOnce; the other modes send whether it is set or not.
    if (sent_ && mode_ == kModeOnce) {
        return;
    }
    int characters = 0; // code points: the lead bytes
    for (char c : text_.view()) {
        // UTF-8 continuation bytes have the top bits 10 and are skipped. "é" is C3 A9: C3 counts,
        // A9 does not, so it is one character and too short, although it takes two bytes.
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    // Returns before the sent flag is set, so a text that was too short can be corrected and
    // submitted again.
    if (characters <= 1 && mode_ != kModeAnyLength) {
        if (notice_) {
            const String key(kTooShortKey);
            const String* text = localize(key);
            notice_(text != nullptr ? *text : key);
        }
        return;
    }
    if (mode_ == kModeOnce && characters > 1) {
        // Set before the keyboard goes down, so that a submit arriving during setActive is ignored
        // and the text is not sent twice.
        sent_ = true;
        setActive(false); // the keyboard goes down before the text goes out
    }
    if (send_) {
        send_(text_, mode_);
    }
}

SubmitHintListener::SubmitHintListener(SubmitInputField& input, TextField* hintField) : input_(input), hint_(hintField) {
    // The hook holds `this`, which is why the listener cannot be copied and removes the hook when
    // it is destroyed.
    input_.setNoticeHook([this](const String& hint) { showHint(hint); });
}

void SubmitHintListener::showHint(const String& hint) {
    if (hint_ != nullptr) {
        hint_->setText(hint);
        hint_->fitToBoxHeight(true);
        remembered_ = input_.text();
    }
    input_.resetSent();
}

GroupedCodeInputField::GroupedCodeInputField(TextField* field, std::function<void(GroupedCodeInputField&)> submit)
    : InputField(field), submit_(std::move(submit)) {
    setKeyboardType(0);
}

// Puts in at most two separators, and none after a last full group: 5 characters give ABCD-E, 8
// give ABCD-EFGH, and 13 give ABCD-EFGH-IJKLM, as the third part takes all that is left.
// mapMarkedRange relies on these same break points at 4 and 8.
String GroupedCodeInputField::grouped(const String& text) {
    const int n = text.getCharacterCount();
    if (n <= 4) {
        return text;
    }
    // Positions count characters and are turned into byte offsets here, so a multi-byte character
    // is not split.
    auto part = [&](int from, int to) {
        const int a = text.byteOffsetOfCharacter(from);
        const int b = text.byteOffsetOfCharacter(to);
        return String(text.c_str() + a, b - a);
    };
    String out = part(0, 4) + kSeparator;
    if (n > 8) {
        out += part(4, 8);
        out += kSeparator;
        out += part(8, n);
    } else {
        out += part(4, n);
    }
    return out;
}

// Adds the separators that come before the range to its start, and those inside it to its length.
// In ABCD-EFGH-IJ, start 2 with length 8 stays at 2 and grows to 10, covering CD-EFGH-IJ; start 5
// with length 4 becomes 6 and 5, covering FGH-I. A range that begins right at a break (4 or 8)
// starts on the separator itself: 4 and 2 become 4 and 3, covering -EF. An empty range stays
// empty.
void GroupedCodeInputField::mapMarkedRange(int a, int b, int& shownStart, int& shownLength) {
    shownStart = a >= 9 ? a + 2 : a >= 5 ? a + 1 : a;
    if (a >= 9) {
        shownLength = b;
    } else if (a >= 5) {
        shownLength = b + (a + b > 8 ? 1 : 0);
    } else {
        shownLength = b + (a + b >= 9 ? 2 : a + b > 4 ? 1 : 0);
    }
}

void GroupedCodeInputField::onTextUpdated(int start, int length) {
    int shownStart = 0;
    int shownLength = 0;
    mapMarkedRange(start, length, shownStart, shownLength);
    // The base stores the converted values, so markedStart() and markedLength() refer to the shown
    // text here, not to text().
    InputField::onTextUpdated(shownStart, shownLength);
}

void GroupedCodeInputField::onCursorMoved(int index) {
    // Up to four characters the shown text equals the entered one and the index fits as it is. Ten
    // characters are shown as twelve, so the caret goes to 12.
    InputField::onCursorMoved(text_.getCharacterCount() > 4 ? grouped(text_).getCharacterCount() : index);
}

void GroupedCodeInputField::onSelectionChanged(int start, int length) {
    int shownStart = 0;
    int shownLength = 0;
    mapMarkedRange(start, length, shownStart, shownLength);
    InputField::onSelectionChanged(shownStart, length > 0 ? shownLength : 0);
}

void GroupedCodeInputField::onSubmit() {
    InputField::onSubmit();
    if (submit_) {
        submit_(*this);
    }
}

void GroupedCodeInputField::showText() {
    if (field_ != nullptr) {
        // Only the field gets the separators. text_ stays ungrouped, so the length limit and the
        // submit hook work on the bare code.
        field_->setText(grouped(text_));
        showCaret();
    }
}

bool InputScrollView::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    if (!getScroller().isDragging()) {
        input_.setActive(true);
    }
    return true;
}

ScrollingInputField::ScrollingInputField(TextField* field) : InputField(field) {
    // Without a field no scroll view is made, so scrollView() must not be called on such an entry.
    if (field == nullptr) {
        return;
    }
    const QuadRect box = field->getBox();
    // At least 1, so an empty or inverted box still gives a view with a positive size.
    viewWidth_ = std::max(box.right - box.left, 1.0f);
    viewHeight_ = std::max(box.bottom - box.top, 1.0f);
    scrollView_ = std::make_unique<InputScrollView>(*this, viewWidth_, viewHeight_);
    // The view takes the place where the field's box was, at whole units: x 10.5 with a box left
    // of 2 gives 12. This has to be read before the field is moved to the origin below.
    scrollView_->setPosition(std::floor(field->getX() + box.left), std::floor(field->getY() + box.top));
    scrollView_->setScrollerByteOption(0); // no pinch zoom
    scrollView_->setScrollerIntOption(8);  // a short text keeps to the left edge
    scrollView_->clipEnabled = true;
    scrollView_->setInteractive(true);
    scrollView_->setScrollX(true); // the text runs sideways only
    scrollView_->setScrollY(false);
    scrollView_->setExtraOption(1); // the content height takes the view's extra margin
    // The view enters the parent at the field's own index, which keeps the drawing order. Parent
    // and index are read before addContent takes the field over.
    if (Sprite* parent = field->getParent()) {
        parent->addChildAt(scrollView_.get(), field->getIndexInParent());
    }
    field->setPosition(0.0f, 0.0f);
    field->setBox({0.0f, 0.0f, viewWidth_, viewHeight_});
    field->setMultiline(false);
    scrollView_->addContent(field);
    scrollView_->setClipRect({0.0f, 0.0f, viewWidth_, viewHeight_}); // the view's own bounds
    contentWidth_ = viewWidth_;
    scrollView_->updateContentSize(contentWidth_, viewHeight_);
}

ScrollingInputField::~ScrollingInputField() {
    if (scrollView_ != nullptr) {
        // The field belongs to the caller, so it leaves the view before the view is destroyed. The
        // view then leaves its parent, which would otherwise keep a pointer to a destroyed child.
        scrollView_->clearContent();
        scrollView_->removeFromParent();
    }
}

void ScrollingInputField::syncEditing() {
    InputField::syncEditing();
    if (scrollView_ != nullptr) {
        scrollView_->update(0.0f);
    }
}

void ScrollingInputField::onCursorMoved(int index) {
    InputField::onCursorMoved(index);
    if (field_ == nullptr || scrollView_ == nullptr) {
        return;
    }
    QuadRect bar;
    // No caret rectangle means there is nothing to keep in sight.
    if (!field_->caretRect(bar)) {
        return;
    }
    float width = 0.0f;
    if (Font* font = field_->getFont()) {
        width = static_cast<float>(font->measureTextWidth(text_));
    }
    const float x = bar.left;
    const float left = scrollView_->getNegatedX();
    // With a view 200 wide scrolled to 60, a caret at 50 gives 34 < 60 and scrolls to 34. From 0,
    // with a text 300 wide, a caret at 190 gives 206 > min(300, 200) and scrolls to 190 + 16 - 200
    // = 6.
    if (x - kCaretMargin < left) {
        scrollView_->scrollTo(x - kCaretMargin, 0.0f, kCaretScrollSeconds);
    } else if (x + kCaretMargin > std::min(width, viewWidth_ + left)) {
        scrollView_->scrollTo(x + kCaretMargin - viewWidth_, 0.0f, kCaretScrollSeconds);
    }
}

void ScrollingInputField::showText() {
    if (field_ == nullptr || scrollView_ == nullptr) {
        return;
    }
    field_->setText(text_);
    scrollView_->setExtraOption(text_.isEmpty() ? 0 : 1);
    scrollView_->clipEnabled = !text_.isEmpty(); // an empty entry (its placeholder, its caret) is not cut
    showCaret();
    float width = 0.0f;
    if (Font* font = field_->getFont()) {
        width = static_cast<float>(font->measureTextWidth(text_));
    }
    const QuadRect box = field_->getBox();
    // The field's box grows with the text but not below the view's width: in a view of 200, a text
    // of 300 gives a box of 300, and one of 190 gives 200.
    field_->setBox({0.0f, 0.0f, std::max(width, viewWidth_), box.bottom - box.top});
    // The 16 units of room equal kCaretMargin, so a caret at the end of the text can be scrolled
    // clear of the edge: a text of 300 in a view of 200 makes the content 316 wide, and the end
    // caret asks for 300 + 16 - 200 = 116, exactly the furthest scroll.
    contentWidth_ = std::max(width + 16.0f, viewWidth_);
    scrollView_->updateContentSize(contentWidth_, viewHeight_);
}

} // namespace ql
