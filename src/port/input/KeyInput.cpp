/*
 * Holds the text of one entry as UTF-16, applies the keyboard's edits to it and reports the result
 * to a listener in code points. An edit saves a revert copy, changes the text, settles caret and
 * marked text, and ends in changed(), which trims to the length limit and then reports. Positions
 * are kept in UTF-16 units; codePointsBefore() and unitsForCodePoints() convert on the way out and
 * in. ICU break iterators keep user-perceived characters whole. The edits act only between show()
 * and hide(), while setText() works at other times too.
 */
#include "port/input/KeyInput.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/Log.h"

namespace ql {

namespace {

std::u16string toUtf16(const String& text) {
    // Invalid UTF-8 becomes U+FFFD.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.c_str(), text.length()));
    // ICU does not promise a terminating NUL in this buffer, so the copy is bounded by length().
    return std::u16string(u.getBuffer(), u.getBuffer() + u.length());
}

// begin and end are UTF-16 units and are clamped to the text, so the default end means the whole
// rest, and a begin past the end gives an empty string.
String toUtf8(const std::u16string& text, size_t begin = 0, size_t end = std::u16string::npos) {
    end = std::min(end, text.size());
    begin = std::min(begin, end);
    // This constructor aliases the units without copying them, and false says that no NUL ends
    // them. u must therefore not outlive text.
    const icu::UnicodeString u(false, text.data() + begin, static_cast<int32_t>(end - begin));
    std::string out;
    u.toUTF8String(out);
    return String(out.c_str(), static_cast<int>(out.size()));
}

// Counts each unit except a trail surrogate that directly follows its lead, so a lone surrogate
// counts as one. For an a, a two-unit emoji and a b, 3 units give 2; an offset of 2, inside the
// pair, gives 2 as well. Offsets outside the text are clamped.
int codePointsBefore(const std::u16string& text, int units) {
    units = std::clamp(units, 0, static_cast<int>(text.size()));
    int count = 0;
    for (int i = 0; i < units; ++i) {
        if (!(U16_IS_TRAIL(text[static_cast<size_t>(i)]) && i > 0 && U16_IS_LEAD(text[static_cast<size_t>(i - 1)]))) {
            ++count;
        }
    }
    return count;
}

// The way back from codePointsBefore(): a surrogate pair is passed in one step, so for the same a,
// emoji and b, 2 code points give 3 units. Too large a count stops at the end of the text; zero or
// less gives 0.
int unitsForCodePoints(const std::u16string& text, int codePoints) {
    int32_t offset = 0;
    const int32_t length = static_cast<int32_t>(text.size());
    for (int n = 0; n < codePoints && offset < length; ++n) {
        U16_FWD_1(text.data(), offset, length);
    }
    return offset;
}

} // namespace

// Length of the longest start of the text that fits the limit and ends between two characters. A
// limit of 0 or less means none. With a, b and a two-unit emoji and a limit of 3, the boundaries
// are 0, 1, 2 and 4, so 2 units are kept. The result is 0 when the first character alone is longer
// than the limit.
int trimmedUtf16Length(const std::u16string& text, int limit) {
    const int length = static_cast<int>(text.size());
    if (limit <= 0 || length <= limit) {
        return length;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || it == nullptr) {
        // No break data: at least never split a surrogate pair.
        int end = limit;
        // A lead surrogate as the last kept unit would lose its trail, so it is dropped too.
        if (end > 0 && U16_IS_LEAD(text[static_cast<size_t>(end - 1)])) {
            --end;
        }
        return end;
    }
    const icu::UnicodeString u(false, text.data(), length);
    // The iterator reads through u, and u only aliases the text, so both must stay in place and
    // unchanged during the walk.
    it->setText(u);
    // The last boundary at or before the limit.
    int32_t kept = 0;
    for (int32_t at = it->first(); at != icu::BreakIterator::DONE && at <= limit; at = it->next()) {
        kept = at;
    }
    return kept;
}

// Moves a code-point index by delta user-perceived characters and returns a code-point index, or
// -1 when the index lies outside the text or the walk leaves it. For e, a combining accent and x,
// index 0 and delta 1 give 2, since the first two code points form one character. A delta of 0
// returns the index unchanged.
int characterStop(const String& text, int index, int delta) {
    const std::u16string units = toUtf16(text);
    const int32_t length = static_cast<int32_t>(units.size());
    const int count = codePointsBefore(units, length);
    if (index < 0 || index > count) {
        return -1;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || it == nullptr) {
        // No break data: code points.
        const int64_t target = static_cast<int64_t>(index) + delta;
        return target < 0 || target > count ? -1 : static_cast<int>(target);
    }
    const icu::UnicodeString u(false, units.data(), length);
    it->setText(u);
    // More steps than the text has boundaries always pass an end: the walk is bounded by its length.
    const int64_t steps = std::min<int64_t>(delta < 0 ? -static_cast<int64_t>(delta) : delta, length + 1);
    int32_t at = unitsForCodePoints(units, index);
    for (int64_t step = 0; step < steps; ++step) {
        // Both calls accept an offset inside a character: the first step then goes to that
        // character's edge in the direction of travel.
        at = delta > 0 ? it->following(at) : it->preceding(at);
        if (at == icu::BreakIterator::DONE) {
            return -1;
        }
    }
    return codePointsBefore(units, at);
}

namespace {
// Not owned, so a delegate has to outlive its use here. show() copies the pointer into the entry;
// setting another one later does not reach an entry that is already up.
KeyInputDelegate* g_systemTextInputDelegate = nullptr;
} // namespace

void setSystemTextInputDelegate(KeyInputDelegate* delegate) { g_systemTextInputDelegate = delegate; }
KeyInputDelegate* systemTextInputDelegate() { return g_systemTextInputDelegate; }

KeyInput::~KeyInput() = default;

// maxTextLength_ keeps the value as given, while maxLength_, which trim() uses, turns a negative
// one into 0, that is, no limit. Text that is already too long is cut at once without a call to
// the listener.
void KeyInput::setMaxLength(int utf16Units) {
    maxTextLength_ = utf16Units;
    maxLength_ = std::max(0, utf16Units);
    trim();
}

// Replaces the text from the program's side. It works on a hidden entry too, saves no revert copy,
// and tells the listener of the caret but does not call onTextChanged().
void KeyInput::setText(const String& text) {
    // The platform delegate hears of the change before any state moves and again after it, with
    // the text calls nested inside the selection calls.
    if (inputDelegate_ != nullptr) {
        inputDelegate_->selectionWillChange();
        inputDelegate_->textWillChange();
    }
    text_ = toUtf16(text);
    if (nativeInputAccessoryView_ != nullptr) {
        nativeInputAccessoryView_->setPlaceholderText(text);
    }
    markedStart_ = 0;
    markedLength_ = 0;
    trim();
    // Set after trim(), so the caret stands at the end of what was kept and not of what was
    // passed.
    caret_ = static_cast<int>(text_.size());
    collapse();
    if (listener_ != nullptr) {
        listener_->onCursorMoved(caret());
    }
    if (inputDelegate_ != nullptr) {
        inputDelegate_->textDidChange();
        inputDelegate_->selectionDidChange();
    }
}

// The bar is built on the first request and then reused; the entry owns it. Without a listener, or
// with the accessory switched off, the answer is null even if a bar exists.
KeyboardNativeTextfield* KeyInput::inputAccessoryView() {
    if (listener_ == nullptr || !showsAccessory_) {
        return nullptr;
    }
    if (nativeInputAccessoryView_ == nullptr) {
        nativeInputAccessoryView_ = std::make_unique<KeyboardNativeTextfield>(this, text(), fontName_);
        nativeInputAccessoryView_->show();
    }
    return nativeInputAccessoryView_.get();
}

void KeyInput::show() {
    // From here on the edits are accepted; they return early while this is false.
    shown_ = true;
    // The platform's delegate belongs to the view that has the focus.
    inputDelegate_ = systemTextInputDelegate();
    // Coming up, the keyboard asks for its accessory view.
    if (KeyboardNativeTextfield* bar = inputAccessoryView()) {
        bar->show();
    }
}

// Closes the entry to edits and lets go of the platform's delegate. Text, caret and marked text
// stay, the listener is not called, and the bar is kept for the next show().
void KeyInput::hide() {
    if (nativeInputAccessoryView_ != nullptr) {
        nativeInputAccessoryView_->hide();
    }
    shown_ = false;
    inputDelegate_ = nullptr;
}

// Takes over the final text of a native view. An empty text, or one equal to the submit string,
// counts as no text at all.
void KeyInput::textEditingEnded(const String& text) {
    const bool empty = text.isEmpty() || text.view() == submitText_.view();
    // The view holds what was sent, as the entry does.
    setText(empty ? String() : text);
    if (listener_ != nullptr) {
        listener_->onTextChanged(empty ? String() : text);
        listener_->onSubmit();
        listener_->onEditingEnded();
    }
    // hide() drops the delegate, so it has to follow setText(), which still announces the change
    // to it.
    hide();
    if (nativeInputAccessoryView_ != nullptr) {
        nativeInputAccessoryView_->setPlaceholderText(String());
    }
}

String KeyInput::text() const {
    return toUtf8(text_);
}

int KeyInput::caret() const {
    return codePointsBefore(text_, caret_);
}

// Gives 0 both for a mark at the very start and for no mark; markedLength() tells the two apart.
int KeyInput::markedStart() const {
    return markedLength_ > 0 ? codePointsBefore(text_, markedStart_) : 0;
}

int KeyInput::markedLength() const {
    return markedLength_ > 0 ? codePointsBefore(text_, markedStart_ + markedLength_) - codePointsBefore(text_, markedStart_) : 0;
}

int KeyInput::selectionStart() const {
    return anchor_ != caret_ ? codePointsBefore(text_, std::min(anchor_, caret_)) : 0;
}

// Counted as the difference of two prefix counts, so the order of anchor and caret does not
// matter: a selected two-unit emoji has length 1 in either direction.
int KeyInput::selectionLength() const {
    return anchor_ != caret_ ? codePointsBefore(text_, std::max(anchor_, caret_)) - codePointsBefore(text_, std::min(anchor_, caret_))
                             : 0;
}

// Calls the listener only when the selection differs from the last one noted. Without a selection
// both values read 0, so moving a bare caret reports nothing, and dropping a selection reports 0,
// 0 once.
void KeyInput::reportSelection() {
    const int start = selectionStart();
    const int length = selectionLength();
    if (start == reportedSelectionStart_ && length == reportedSelectionLength_) {
        return;
    }
    // Noted before the call, so a listener that comes back in here does not get the same report
    // again. It is noted without a listener as well.
    reportedSelectionStart_ = start;
    reportedSelectionLength_ = length;
    if (listener_ != nullptr) {
        listener_->onSelectionChanged(start, length);
    }
}

// Returns false and changes nothing when there is no selection, which lets deleteBackward() go on
// to a single character. With anchor 5 and caret 2 it erases 3 units from 2 on and leaves the
// caret at 2. Reporting is left to the caller.
bool KeyInput::eraseSelection() {
    if (anchor_ == caret_) {
        return false;
    }
    const int start = std::min(anchor_, caret_);
    text_.erase(static_cast<size_t>(start), static_cast<size_t>(std::abs(anchor_ - caret_)));
    caret_ = start;
    collapse();
    return true;
}

// Keeps a single step back: a new copy replaces the one before. It has to be taken before the edit
// touches the text or the positions, since they are only valid together.
void KeyInput::saveRevertCopy() {
    hasRevertCopy_ = true;
    revertText_ = text_;
    revertCaret_ = caret_;
    revertAnchor_ = anchor_;
    revertMarkedStart_ = markedStart_;
    revertMarkedLength_ = markedLength_;
}

// Goes back to the state before the last saved edit and uses up the copy, so a second call in a
// row finds nothing to revert.
void KeyInput::revert() {
    if (inputDelegate_ != nullptr) {
        inputDelegate_->selectionWillChange();
        inputDelegate_->textWillChange();
    }
    // Sends the closing delegate calls when the scope is left, so the opening calls above are
    // matched on the early return as well as at the end.
    struct DidChange {
        KeyInput& input;
        ~DidChange() {
            if (input.inputDelegate_ != nullptr) {
                input.inputDelegate_->textDidChange();
                input.inputDelegate_->selectionDidChange();
            }
        }
    } didChange{*this};
    if (!hasRevertCopy_) {
        debugLog("text entry: nothing to revert");
        return;
    }
    hasRevertCopy_ = false;
    text_ = revertText_;
    caret_ = std::min(revertCaret_, static_cast<int>(text_.size()));
    anchor_ = std::min(revertAnchor_, static_cast<int>(text_.size()));
    markedStart_ = revertMarkedStart_;
    markedLength_ = revertMarkedLength_;
    // A marked range that does not fit the restored text is dropped whole, not shortened.
    if (markedStart_ + markedLength_ > static_cast<int>(text_.size())) {
        markedStart_ = 0;
        markedLength_ = 0;
    }
    if (listener_ != nullptr) {
        listener_->onCursorMoved(caret());
    }
}

// Cuts the text to the limit and pulls caret, anchor and marked range back inside it, without a
// report. If 6 of 10 units are kept, a mark at 4 with length 5 shrinks to length 2, and one that
// starts at 6 or later is cleared.
void KeyInput::trim() {
    const int length = static_cast<int>(text_.size());
    const int keep = trimmedUtf16Length(text_, maxLength_);
    if (keep >= length) {
        return;
    }
    text_.resize(static_cast<size_t>(keep));
    caret_ = std::min(caret_, keep);
    anchor_ = std::min(anchor_, keep);
    if (markedStart_ >= keep) {
        markedStart_ = 0;
        markedLength_ = 0;
    } else {
        markedLength_ = std::min(markedLength_, keep - markedStart_);
    }
}

// Common end of the edits. Trimming comes first so that the listener is given the text as kept;
// then it hears of the text, the marked range, the selection if it changed, and the caret, in that
// order.
void KeyInput::changed() {
    trim();
    if (listener_ == nullptr) {
        return;
    }
    listener_->onTextChanged(text());
    listener_->onTextUpdated(markedStart(), markedLength());
    reportSelection();
    listener_->onCursorMoved(caret());
}

void KeyInput::insertText(const String& text) {
    if (!shown_) {
        return;
    }
    // The submit string is a key press and not text: nothing is inserted, no revert copy is taken,
    // and the entry hides after onSubmit().
    if (!submitText_.isEmpty() && text.view() == submitText_.view()) {
        if (listener_ != nullptr) {
            listener_->onSubmit();
        }
        hide();
        return;
    }
    saveRevertCopy();
    const std::u16string inserted = toUtf16(text);
    int at = caret_;
    int replaced = 0;
    // Marked text is replaced first of all, then a selection; with neither, the text goes in at
    // the caret. In abcdef with anchor 4 and caret 1, inserting X removes bcd and gives aXef with
    // the caret at 2.
    if (markedLength_ > 0) {
        at = markedStart_;
        replaced = markedLength_;
    } else if (anchor_ != caret_) {
        at = std::min(anchor_, caret_);
        replaced = std::abs(anchor_ - caret_);
    }
    text_.replace(static_cast<size_t>(at), static_cast<size_t>(replaced), inserted);
    caret_ = at + static_cast<int>(inserted.size());
    collapse();
    // Inserted text is final, so the mark is cleared before changed() and the listener is told 0,
    // 0.
    markedStart_ = 0;
    markedLength_ = 0;
    changed();
}

// Shows text that is still being composed. It takes the place of the marked text before it, so the
// steps of one composition replace each other and do not pile up. The selection is given in code
// points inside the new marked text; a negative start leaves the caret behind it.
void KeyInput::setMarkedText(const String& text, int selectionStart, int selectionLength) {
    if (!shown_) {
        return;
    }
    saveRevertCopy();
    const std::u16string marked = toUtf16(text);
    int at = caret_;
    int replaced = 0;
    if (markedLength_ > 0) {
        at = markedStart_;
        replaced = markedLength_;
    } else if (anchor_ != caret_) {
        at = std::min(anchor_, caret_);
        replaced = std::abs(anchor_ - caret_);
    }
    text_.replace(static_cast<size_t>(at), static_cast<size_t>(replaced), marked);
    markedStart_ = at;
    // An empty text gives length 0, which means nothing is marked any more.
    markedLength_ = static_cast<int>(marked.size());
    caret_ = at + markedLength_;
    collapse();
    if (selectionStart >= 0) {
        // The wanted selection is clamped to the marked text: with 4 code points, start 3 and
        // length 5 select just the last one. The two ends are then turned into units and shifted
        // by the start of the mark.
        const int count = codePointsBefore(marked, markedLength_);
        const int first = std::min(selectionStart, count);
        const int last = first + std::clamp(selectionLength, 0, count - first);
        anchor_ = at + unitsForCodePoints(marked, first);
        caret_ = at + unitsForCodePoints(marked, last);
    }
    changed();
}

void KeyInput::unmarkText() {
    // Leaves before the revert copy is taken, so a call with nothing marked does not overwrite the
    // last useful one.
    if (!shown_ || markedLength_ == 0) {
        return;
    }
    saveRevertCopy();
    markedStart_ = 0;
    markedLength_ = 0;
    changed();
}

void KeyInput::deleteBackward() {
    if (!shown_) {
        return;
    }
    saveRevertCopy();
    // Marked text goes as a whole, else the selection, else one character before the caret.
    if (markedLength_ > 0) {
        text_.erase(static_cast<size_t>(markedStart_), static_cast<size_t>(markedLength_));
        caret_ = markedStart_;
        markedStart_ = 0;
        markedLength_ = 0;
        collapse();
    } else if (eraseSelection()) {
        // the selected text went
    } else if (caret_ > 0) {
        // One user-perceived character before the caret.
        int start = caret_ - 1;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status) && it != nullptr) {
            const icu::UnicodeString u(false, text_.data(), static_cast<int32_t>(text_.size()));
            it->setText(u);
            // Finds the nearest boundary before the caret. After an e with a combining accent,
            // with the caret at 2, that is 0, so both units go together.
            const int32_t before = it->preceding(caret_);
            start = before == icu::BreakIterator::DONE ? 0 : before;
        } else if (start > 0 && U16_IS_TRAIL(text_[static_cast<size_t>(start)]) &&
                   U16_IS_LEAD(text_[static_cast<size_t>(start - 1)])) {
            // Without break data a surrogate pair is still removed whole.
            --start;
        }
        text_.erase(static_cast<size_t>(start), static_cast<size_t>(caret_ - start));
        caret_ = start;
        collapse();
    }
    // With the caret at the start nothing goes, and the listener still hears of the (same) text.
    changed();
}

// Takes a target in code points; a negative one leaves caret and selection alone. With extend the
// anchor stays, so the selection runs from it to the new caret. listener_ is used unchecked here:
// callers have to test it first.
void KeyInput::placeCaret(int target, bool extend) {
    if (target < 0) {
        return; // no position there
    }
    caret_ = unitsForCodePoints(text_, target);
    if (!extend) collapse();
    reportSelection();
    listener_->onCursorMoved(caret());
}

int KeyInput::characterMoveTarget(int delta) const {
    // Raises INT_MIN by one, because its negation below would not fit an int.
    delta = std::max(delta, -INT_MAX);
    const std::optional<IndexedPosition> to = positionFromPosition(
        caretPosition(), delta < 0 ? TextLayoutDirection::kLeft : TextLayoutDirection::kRight, delta < 0 ? -delta : delta);
    return to ? codePointsBefore(text_, to->index) : -1;
}

void KeyInput::moveCaret(int delta) {
    // A delta of 0 ends here, so it does not collapse an existing selection.
    if (!shown_ || listener_ == nullptr || delta == 0) {
        return;
    }
    placeCaret(characterMoveTarget(delta), false);
}

void KeyInput::extendSelection(int delta) {
    if (!shown_ || listener_ == nullptr || delta == 0) {
        return;
    }
    placeCaret(characterMoveTarget(delta), true);
}

// The listener works out the line above or below: it gets the caret in code points and answers in
// code points. A negative answer leaves everything as it was.
void KeyInput::moveCaretByLine(int step) {
    if (!shown_ || listener_ == nullptr || step == 0) {
        return;
    }
    placeCaret(listener_->lineMoveQuery(caret(), step), false);
}

void KeyInput::extendSelectionByLine(int step) {
    if (!shown_ || listener_ == nullptr || step == 0) {
        return;
    }
    placeCaret(listener_->lineMoveQuery(caret(), step), true);
}

// Takes code points and clamps them to the text: of 5 code points, start 3 and length 9 select the
// last 2. The anchor goes to the start and the caret to the end.
void KeyInput::select(int start, int length) {
    if (!shown_) {
        return;
    }
    const int count = codePointsBefore(text_, static_cast<int>(text_.size()));
    start = std::clamp(start, 0, count);
    length = std::clamp(length, 0, count - start);
    moveSelection(unitsForCodePoints(text_, start), unitsForCodePoints(text_, start + length));
}

void KeyInput::selectAll() {
    select(0, codePointsBefore(text_, static_cast<int>(text_.size())));
}

// Ends the entry as a submit: marked text stays as plain text, and the listener gets the text, the
// submit and the end of editing in this order before the entry hides. A text equal to the submit
// string is reported as empty.
void KeyInput::endEditing() {
    if (!shown_) {
        return;
    }
    markedStart_ = 0;
    markedLength_ = 0;
    collapse();
    reportSelection();
    if (listener_ != nullptr) {
        const String final = text();
        listener_->onTextChanged(final.view() == submitText_.view() ? String() : final);
        listener_->onSubmit();
        listener_->onEditingEnded();
    }
    hide();
}

// Ends editing without a submit: unlike endEditing(), it sends neither the text nor onSubmit().
void KeyInput::loseFocus() {
    if (!shown_) {
        return;
    }
    collapse();
    reportSelection();
    if (listener_ != nullptr) {
        listener_->onEditingEnded();
    }
    hide();
}

// Has no check of shown_, so the listener is told even when the entry was hidden before. hide()
// runs first, so the listener finds the entry already closed.
void KeyInput::keyboardDidHide() {
    hide();
    if (listener_ != nullptr) {
        listener_->onKeyboardHidden();
    }
}

namespace {

std::string rangeLine(const char* what, int location, int length) {
    return std::string(what) + " (at " + std::to_string(location) + ", length " + std::to_string(length) + ")";
}

// The whole characters (user-perceived) around [start, end) of the text: the range grown to the boundary
// at or before its start and the one at or after its end.
void widenToCharacters(const std::u16string& text, int& start, int& end) {
    const int32_t length = static_cast<int32_t>(text.size());
    if (length == 0) return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || it == nullptr) {
        // No break data: at least never split a surrogate pair.
        if (start > 0 && start < length && U16_IS_TRAIL(text[static_cast<size_t>(start)])) --start;
        // An end in front of a trail surrogate moves past it, as the start above moves back to its
        // lead.
        if (end > 0 && end < length && U16_IS_TRAIL(text[static_cast<size_t>(end)])) ++end;
        return;
    }
    const icu::UnicodeString u(false, text.data(), length);
    it->setText(u);
    // Walked from the start: the iterator's own moves snap an offset inside a surrogate pair first.
    int before = 0;
    int after = length;
    for (int32_t at = it->first(); at != icu::BreakIterator::DONE; at = it->next()) {
        // With a character from 2 to 5, the range 3 to 4 grows to 2 to 5, and so does an empty
        // range at 3. An empty range on a boundary stays empty, because that boundary serves as
        // both ends.
        if (at <= start) before = at;
        if (at >= end) {
            after = at;
            break;
        }
    }
    start = before;
    end = std::max(after, start);
}

} // namespace

// Forward finds the next word end after the position, backward the next word start before it;
// right and down count as forward. In "one two", forward from 3 gives 7 and backward from 4 gives
// 0. There is no answer when the position is already at the text's edge in that direction.
std::optional<IndexedPosition> KeyInputTokenizer::positionFromPositionToWordBoundary(IndexedPosition position,
                                                                                     TextLayoutDirection direction) const {
    const std::u16string& text = input_.utf16Text();
    const int32_t length = static_cast<int32_t>(text.size());
    const int at = std::clamp(position.index, 0, static_cast<int>(length));
    const bool forward = direction == TextLayoutDirection::kForward || direction == TextLayoutDirection::kRight ||
                         direction == TextLayoutDirection::kDown;
    if (forward ? at >= length : at <= 0) return std::nullopt;
    // The words of the text as [start, end) spans (spaces and punctuation are no words).
    std::vector<std::pair<int, int>> words;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && it != nullptr) {
        const icu::UnicodeString u(false, text.data(), length);
        it->setText(u);
        int32_t start = it->first();
        // start follows one boundary behind end, so the pair spans one segment, and
        // getRuleStatus() speaks of the segment that ends at end.
        for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
            if (it->getRuleStatus() >= UBRK_WORD_NONE_LIMIT) words.emplace_back(start, end);
        }
    } else {
        // No break data: runs of letters and digits of the basic range.
        int start = -1;
        // Runs one step past the text, where a space is assumed, so a word that reaches the end is
        // closed as well.
        for (int i = 0; i <= length; ++i) {
            const char16_t c = i < length ? text[static_cast<size_t>(i)] : u' ';
            // Units above 0x7F count as letters, so accented words and surrogate pairs are not
            // cut.
            const bool inWord = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F;
            if (inWord && start < 0) start = i;
            if (!inWord && start >= 0) {
                words.emplace_back(start, i);
                start = -1;
            }
        }
    }
    if (forward) {
        for (const auto& [start, end] : words) {
            if (end > at) return IndexedPosition{end};
        }
        // No word ends after the position, for example with only spaces left, so the answer is the
        // end of the text.
        return IndexedPosition{static_cast<int>(length)};
    }
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (word->first < at) return IndexedPosition{word->first};
    }
    return IndexedPosition{0};
}

// Built on first use and kept by the entry, whose text it reads anew at each question.
const KeyInputTokenizer& KeyInput::tokenizer() {
    if (tokenizer_ == nullptr) tokenizer_ = std::make_unique<KeyInputTokenizer>(*this);
    return *tokenizer_;
}

// Plain arithmetic in UTF-16 units that may land inside a character. The sum is made in 64 bits so
// a large offset cannot wrap, and the end of the text is still a valid position.
std::optional<IndexedPosition> KeyInput::positionFromPosition(IndexedPosition position, int offset) const {
    const int64_t moved = static_cast<int64_t>(position.index) + offset;
    if (moved < 0 || moved > utf16Length()) return std::nullopt;
    return IndexedPosition{static_cast<int>(moved)};
}

// Leaves the movement to the listener: the position goes out in code points, left as a negative
// count, and the answer comes back as units. Without a listener there is no position.
std::optional<IndexedPosition> KeyInput::positionFromPosition(IndexedPosition position, TextLayoutDirection direction,
                                                              int offset) const {
    if (listener_ == nullptr) return std::nullopt;
    const int start = std::clamp(position.index, 0, utf16Length());
    const int answer = listener_->cursorMoveQuery(codePointsBefore(text_, start),
                                                  direction == TextLayoutDirection::kLeft ? -offset : offset);
    if (answer < 0) return std::nullopt;
    int units = unitsForCodePoints(text_, answer);
    int before = units;
    int after = units;
    widenToCharacters(text_, before, after);
    // An answer inside a character goes on to the edge in the direction of travel. With a
    // character from 2 to 5, the answer 3 becomes 5 when coming from 2, and 2 when coming from 5;
    // going back to the near edge would leave the caret stuck.
    if (before != units) units = units > start ? after : before;
    return IndexedPosition{units};
}

// The two positions may come in either order: 7 and 3 give location 3 and length 4. A range
// outside the text is logged but returned as it is.
IndexedRange KeyInput::textRangeFromPosition(IndexedPosition from, IndexedPosition to) const {
    const IndexedRange range{std::min(from.index, to.index), std::abs(to.index - from.index)};
    if (range.location < 0 || range.location + range.length > utf16Length()) {
        debugLog(rangeLine("text entry: a range runs past the text", range.location, range.length).c_str());
    }
    return range;
}

String KeyInput::textInRange(const IndexedRange& range) const {
    const int length = utf16Length();
    // Subtracting the location from the length avoids a sum that could overflow. A range that does
    // not fit gives an empty string; it is not clipped.
    if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location) {
        debugLog(rangeLine("text entry: no text in the range", range.location, range.length).c_str());
        return String();
    }
    return toUtf8(text_, static_cast<size_t>(range.location), static_cast<size_t>(range.location + range.length));
}

IndexedPosition KeyInput::positionWithinRange(const IndexedRange& range, TextLayoutDirection direction) {
    return direction == TextLayoutDirection::kRight || direction == TextLayoutDirection::kDown ? range.end() : range.start();
}

// One UTF-16 unit beside the position, without a look at the text. To the left of 0 the location
// is -1, for which textInRange() returns an empty string.
IndexedRange KeyInput::characterRangeByExtendingPosition(IndexedPosition position, TextLayoutDirection direction) {
    if (direction == TextLayoutDirection::kLeft || direction == TextLayoutDirection::kUp) return IndexedRange{position.index - 1, 1};
    return IndexedRange{position.index, 1};
}

IndexedRange KeyInput::selectedTextRange() const {
    return IndexedRange{std::min(anchor_, caret_), std::abs(anchor_ - caret_)};
}

std::optional<IndexedRange> KeyInput::markedTextRange() const {
    return markedLength_ > 0 ? std::optional<IndexedRange>(IndexedRange{markedStart_, markedLength_}) : std::nullopt;
}

// Clips the range to the text where textInRange() would refuse it, and takes a negative length as
// 0. With 5 units, location 3 and length 10 select 3 to 5; location -2 and length 4 select 0 to 2,
// the part that lies inside.
void KeyInput::setSelectedTextRange(const IndexedRange& range) {
    const int length = utf16Length();
    const int start = std::clamp(range.location, 0, length);
    const int end = static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(range.location) + std::max(range.length, 0), start, length));
    if (start != range.location || end - start != range.length) {
        debugLog(rangeLine("text entry: the selection was clipped to the text", range.location, range.length).c_str());
    }
    moveSelection(start, end);
}

// The anchor stays and the caret goes to the position, so a position before the anchor gives a
// selection that runs backward.
void KeyInput::extendSelectionTo(IndexedPosition position) {
    if (!shown_) {
        return;
    }
    moveSelection(anchor_, std::clamp(position.index, 0, utf16Length()));
}

// Shared end of the selection setters. It takes UTF-16 units that must already lie inside the
// text, as nothing is clamped here.
void KeyInput::moveSelection(int anchorUnits, int caretUnits) {
    // Marked text still being composed is taken as typed once the selection moves.
    const bool committed = markedLength_ > 0;
    markedStart_ = 0;
    markedLength_ = 0;
    anchor_ = anchorUnits;
    caret_ = caretUnits;
    if (listener_ == nullptr) {
        return;
    }
    if (committed) {
        // Tells the listener that nothing is marked any more; the text itself did not change, so
        // onTextChanged() is not called.
        listener_->onTextUpdated(0, 0);
    }
    reportSelection();
    listener_->onCursorMoved(caret());
}

// Replaces a range given in UTF-16 units and returns the position behind the new text, or nothing
// while the entry is hidden. The range is clipped to the text and then grown to whole characters,
// so more may go than was asked for. Marked text anywhere in the entry becomes plain text.
std::optional<IndexedPosition> KeyInput::replaceRange(const IndexedRange& range, const String& text) {
    if (!shown_) {
        return std::nullopt;
    }
    saveRevertCopy();
    const std::u16string replacement = toUtf16(text);
    const int length = utf16Length();
    int start = std::clamp(range.location, 0, length);
    const int64_t rangeEnd = static_cast<int64_t>(range.location) + std::max(range.length, 0);
    int end = static_cast<int>(std::clamp<int64_t>(rangeEnd, start, length));
    if (start != range.location || end - start != range.length) {
        debugLog(rangeLine("text entry: the replaced range was clipped to the text", range.location, range.length).c_str());
    }
    widenToCharacters(text_, start, end);
    // A selection after the replaced text moves with it.
    const int delta = static_cast<int>(replacement.size()) - (end - start);
    const int selectionStart = std::min(anchor_, caret_);
    // With a selection from 6 to 8, replacing 2 to 4 by 5 units gives delta 3 and moves it to 9 to
    // 11. A selection that starts before the end of the range keeps its offsets and is only
    // clamped below.
    if (end <= selectionStart) {
        anchor_ += delta;
        caret_ += delta;
    }
    text_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement);
    const int newLength = utf16Length();
    anchor_ = std::clamp(anchor_, 0, newLength);
    caret_ = std::clamp(caret_, 0, newLength);
    markedStart_ = 0;
    markedLength_ = 0;
    changed();
    // The length is read again because changed() may have trimmed the text, so the position cannot
    // lie behind its end.
    return IndexedPosition{std::min(start + static_cast<int>(replacement.size()), utf16Length())};
}

} // namespace ql
