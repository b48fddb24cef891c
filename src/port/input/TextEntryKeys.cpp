/*
 * Sends keystrokes, composed text, pastes and copies to the view of the current input. The
 * functions that edit or copy first take the view from shownKeyInput, then ask editingBar whether
 * the accessory bar has the focus, and only without it act on the view itself. Nothing is
 * remembered between calls, so a change of input or focus takes effect with the next key. An
 * answer of true from the typing, composing, key and paste functions means that the input had a
 * target, not that its text changed.
 */
#include "port/input/TextEntryKeys.h"

#include "port/input/TextInput.h"

#include <optional>

namespace ql {

namespace {

// Asks the view itself whether it is up, not the input's own shown flag. The view belongs to the
// input, so the pointer is meant for the current call and must not be kept.
KeyInput* shownKeyInput() {
    TextInput* input = currentTextInput();
    if (input == nullptr || !input->view().isShown()) return nullptr;
    return &input->view();
}

// An arrow key: one character or one line, the selection growing with shift.
void entryKeysMove(KeyInput& view, int step, bool byLine, bool shift) {
    // A step of -1 goes left or up and 1 goes right or down; only the unit differs between the two
    // branches.
    if (byLine) {
        if (shift) view.extendSelectionByLine(step);
        else view.moveCaretByLine(step);
    } else if (shift) {
        view.extendSelection(step);
    } else {
        view.moveCaret(step);
    }
}

} // namespace

// Does not ask whether the view is shown, unlike the functions that edit, so a current input
// reports its limit even with its keyboard down.
int maxTextLength() {
    TextInput* input = currentTextInput();
    return input != nullptr ? input->view().maxLength() : 0;
}

// The accessory bar of the shown entry when its text view has the focus: it takes the keystrokes.
static KeyboardNativeTextfield* editingBar(KeyInput& view) {
    // A bar that exists but is not being edited counts as none, and the keys then go to the entry.
    KeyboardNativeTextfield* bar = view.accessoryBar();
    return bar != nullptr && bar->isEditing() ? bar : nullptr;
}

bool typeText(const String& text) {
    KeyInput* view = shownKeyInput();
    if (view == nullptr || text.isEmpty()) return false;
    if (KeyboardNativeTextfield* bar = editingBar(*view)) {
        // A refused change (too long, a line break) is dropped whole.
        bar->typeText(text);
        // The bar's own answer is not passed on, so the caller cannot tell a refused text from an
        // accepted one here.
        return true;
    }
    view->insertText(text);
    return true;
}

bool composeText(const String& text, int cursor, int length) {
    KeyInput* view = shownKeyInput();
    if (view == nullptr) return false;
    // The bar shows committed text only: what is being composed arrives again as typed text.
    if (editingBar(*view) != nullptr) return true;
    if (text.isEmpty()) {
        // Empty text reaches the view only when there is marked text to clear; otherwise the view
        // is left alone and the call still answers true.
        if (view->markedLength() > 0) view->setMarkedText(text);
    } else {
        view->setMarkedText(text, cursor, length);
    }
    return true;
}

bool pressEditingKey(EditingKey key, bool shift) {
    KeyInput* view = shownKeyInput();
    if (view == nullptr) return false;
    // Whole-text moves go by code points: select clamps to the text's length.
    constexpr int kPastTheEnd = 1 << 30;
    if (KeyboardNativeTextfield* bar = editingBar(*view)) {
        // The bar's caret stays at the end: only deleting, sending and leaving act on it.
        switch (key) {
        case EditingKey::kBackspace: bar->deleteBackward(); break;
        case EditingKey::kReturn: bar->typeText(String(KeyboardNativeTextfield::kReturnText)); break;
        // Escape takes the path of a focus lost elsewhere and does not call sendText.
        case EditingKey::kEscape: bar->textViewDidEndEditing(); break;
        default: break;
        }
        // Keys the bar has no use for, such as the arrows, are answered as handled too; falling
        // through would move the entry's caret behind the bar.
        return true;
    }
    switch (key) {
    case EditingKey::kBackspace: view->deleteBackward(); break;
    case EditingKey::kReturn: view->insertText(String("\n")); break;
    case EditingKey::kLeft:
    case EditingKey::kRight: {
        const bool right = key == EditingKey::kRight;
        const IndexedRange selected = view->selectedTextRange();
        // With characters 2 to 5 selected, left puts the caret at 2 and right at 5, with no
        // further step. With shift, without a selection or while text is being composed, the key
        // moves by one character instead.
        if (!shift && !selected.isEmpty() && !view->markedTextRange()) {
            const IndexedPosition end =
                KeyInput::positionWithinRange(selected, right ? TextLayoutDirection::kRight : TextLayoutDirection::kLeft);
            view->setSelectedTextRange(view->textRangeFromPosition(end, end));
        } else {
            entryKeysMove(*view, right ? 1 : -1, false, shift);
        }
        break;
    }
    case EditingKey::kDeleteForward: {
        const IndexedRange selected = view->selectedTextRange();
        if (!selected.isEmpty()) {
            view->replaceRange(selected, String());
        } else if (view->positionFromPosition(selected.start(), 1)) {
            // Reached only when a position exists one step after the caret, so the key changes
            // nothing at the end of the text.
            view->replaceRange(KeyInput::characterRangeByExtendingPosition(selected.start(), TextLayoutDirection::kRight),
                               String());
        }
        break;
    }
    case EditingKey::kWordLeft:
    case EditingKey::kWordRight: {
        const TextLayoutDirection way = key == EditingKey::kWordRight ? TextLayoutDirection::kRight : TextLayoutDirection::kLeft;
        const std::optional<IndexedPosition> to =
            view->tokenizer().positionFromPositionToWordBoundary(view->caretPosition(), way);
        // Without a word boundary in that direction the caret stays, and the key still counts as
        // handled.
        if (!to) break;
        if (shift) {
            view->extendSelectionTo(*to);
        } else {
            view->setSelectedTextRange(view->textRangeFromPosition(*to, *to));
        }
        break;
    }
    case EditingKey::kUp: entryKeysMove(*view, -1, true, shift); break;
    case EditingKey::kDown: entryKeysMove(*view, 1, true, shift); break;
    // The arguments are a start and a length; length 0 leaves a bare caret. Shift is not looked at
    // for home and end.
    case EditingKey::kHome: view->select(0, 0); break;
    case EditingKey::kEnd: view->select(kPastTheEnd, 0); break;
    case EditingKey::kEscape: view->keyboardDidHide(); break;
    case EditingKey::kSelectAll: view->selectAll(); break;
    }
    return true;
}

bool pasteText(const String& text) {
    KeyInput* view = shownKeyInput();
    if (view == nullptr || text.isEmpty()) return false;
    if (KeyboardNativeTextfield* bar = editingBar(*view)) {
        bar->typeText(text);
        return true;
    }
    const std::optional<IndexedRange> marked = view->markedTextRange();
    // Text being composed takes precedence over the selection. With neither, the selected range is
    // empty and the paste is a plain insertion at the caret.
    const IndexedRange replaced = marked ? *marked : view->selectedTextRange();
    const std::optional<IndexedPosition> after = view->replaceRange(replaced, text);
    // The caret follows the pasted text (a replaced selection leaves it where the selection began).
    if (after && !replaced.isEmpty()) view->setSelectedTextRange(view->textRangeFromPosition(*after, *after));
    return true;
}

// Writes to out only when it answers true, so a caller's earlier text survives a failed copy.
// While the bar has the focus nothing is copied, even if the entry behind it has a selection.
bool copySelectedText(String& out) {
    KeyInput* view = shownKeyInput();
    if (view == nullptr || editingBar(*view) != nullptr) return false;
    const IndexedRange selected = view->selectedTextRange();
    if (selected.isEmpty()) return false;
    out = view->textInRange(selected);
    return true;
}

} // namespace ql
