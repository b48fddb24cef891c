#pragma once

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/String.h"
#include "port/input/KeyboardNativeTextfield.h"

// The platform's text entry: a keyboard view that is never drawn itself. It keeps the entered text,
// the caret and the composing (marked) range and reports every change to its listener, the TextInput.
//
// This headless form is driven by calls that stand for the user's keystrokes (insertText, deleteBackward,
// setMarkedText, endEditing ...). After every insertion, deletion or replacement the text is trimmed to
// the maximum length in UTF-16 units, cutting whole user-perceived characters from the end (a surrogate
// pair or a base letter with its combining marks is never split); then the listener hears, in order,
// onTextChanged (whole text), onTextUpdated (marked range in code points, (0, 0) without one) and
// onSelectionChanged (selection in code points, only when it differs from the one last reported) and
// onCursorMoved (caret in code points). An insertion equal to the submit text submits instead of being
// inserted. Main thread only.
//
// The selection lies between an anchor and the caret (either order); it is empty when they meet. Typing
// replaces the selection (unless text is being composed, which replaces the composing text), deleting
// removes it, and moving the caret or changing the text from outside collapses it.
//
// An entry that shows the accessory bar (setShowsAccessory) gets a KeyboardNativeTextfield on its first
// show: while the bar has the focus the keystrokes edit the bar, and the entry hears of its text when the
// bar is sent (textEditingEnded: onTextChanged, onSubmit, onEditingEnded, then the keyboard goes down).

namespace ql {

// Positions and ranges of the platform's text-input protocol: UTF-16 unit indices of the entry's text.
struct IndexedPosition {
    int index = 0;
    static IndexedPosition positionWithIndex(int index) { return IndexedPosition{index}; }
    bool operator==(const IndexedPosition&) const = default;
};

struct IndexedRange {
    // The location of "no range" (the marked range when nothing is being composed).
    static constexpr int kNotFound = INT_MAX;
    int location = 0;
    int length = 0;
    // Nothing for a location of kNotFound.
    static std::optional<IndexedRange> rangeWithNSRange(int location, int length) {
        if (location == kNotFound) return std::nullopt;
        return IndexedRange{location, length};
    }
    IndexedPosition start() const { return IndexedPosition{location}; }
    IndexedPosition end() const { return IndexedPosition{location + length}; }
    bool isEmpty() const { return length == 0; }
    bool operator==(const IndexedRange&) const = default;
};

// The protocol's directions: storage (forward, backward) and layout (right, left, up, down).
enum class TextLayoutDirection { kForward = 0, kBackward = 1, kRight = 2, kLeft = 3, kUp = 4, kDown = 5 };

// The platform side of a shown keyboard view, told before and after the game changes the text or the
// selection by itself (setText, revert), so that an input method drops what it was composing.
class KeyInputDelegate {
public:
    virtual ~KeyInputDelegate() = default;
    virtual void selectionWillChange() {}
    virtual void selectionDidChange() {}
    virtual void textWillChange() {}
    virtual void textDidChange() {}
};

// The delegate the platform gives every keyboard view while it is shown (the desktop window's input
// method); null for none. Not owned.
void setSystemTextInputDelegate(KeyInputDelegate* delegate);
KeyInputDelegate* systemTextInputDelegate();

class KeyInput;

// Word boundaries of a keyboard view's text, for moves by whole words (control and an arrow key).
class KeyInputTokenizer {
public:
    explicit KeyInputTokenizer(const KeyInput& input) : input_(input) {}
    // Forward / right: the end of the next word after `position`; backward / left: the start of the word
    // before it; the text's end or start when no word lies that way; nothing at that end already.
    std::optional<IndexedPosition> positionFromPositionToWordBoundary(IndexedPosition position,
                                                                      TextLayoutDirection direction) const;

private:
    const KeyInput& input_;
};

class KeyInputListener {
public:
    virtual ~KeyInputListener() = default;
    virtual void onTextChanged(const String& text) = 0;
    virtual void onTextUpdated(int markedStart, int markedLength) = 0;
    virtual void onCursorMoved(int index) = 0;
    virtual void onSubmit() = 0;
    virtual void onEditingEnded() = 0;
    // The keyboard went away by itself.
    virtual void onKeyboardHidden() = 0;
    // The code-point index reached by moving `delta` positions from `index`, or -1 for none.
    virtual int cursorMoveQuery(int index, int delta) = 0;
    // The code-point index one laid-out line down (step > 0) or up from `index`, or -1 for none (an entry
    // of one line has no other line).
    virtual int lineMoveQuery(int index, int step) { (void)index; (void)step; return -1; }
    // The selected range in code points ((caret, 0) when nothing is selected).
    virtual void onSelectionChanged(int start, int length) { (void)start; (void)length; }
};

class KeyInput : public KeyboardNativeTextfieldDelegate {
public:
    explicit KeyInput(KeyInputListener* listener = nullptr) : listener_(listener) {}
    ~KeyInput() override;
    KeyInput(const KeyInput&) = delete;
    KeyInput& operator=(const KeyInput&) = delete;

    void setListener(KeyInputListener* listener) { listener_ = listener; }
    KeyInputListener* listener() const { return listener_; }

    // 0 or a negative value = no limit. Applies to the next change (and trims the present text without
    // telling anyone).
    void setMaxLength(int utf16Units);
    int maxLength() const { return maxLength_; }
    // The limit as set (-1 stays -1), as the accessory bar reads it.
    int getMaxLength() const override { return listener_ != nullptr ? maxTextLength_ : 0; }
    // The keyboard kind: 0 (the default, letters of the ASCII range) or 1 (the system's default keyboard);
    // other kinds change nothing.
    void setKeyboardType(int type) {
        if (type == 0 || type == 1) keyboardType_ = type;
    }
    int keyboardType() const override { return keyboardType_; }
    // The text whose insertion submits (a line break by default).
    void setSubmitText(const String& text) { submitText_ = text; }
    void setShowsAccessory(bool shows) { showsAccessory_ = shows; }
    bool showsAccessory() const { return showsAccessory_; }
    // The font of the accessory bar's text view (empty: the system's).
    void setFontName(const String& name) { fontName_ = name; }
    // The accessory bar: null unless there is a listener and the entry shows the bar; made (with the
    // present text and the font name) and given the focus on the first request.
    KeyboardNativeTextfield* inputAccessoryView();
    // The bar when it has been made, else null (no bar is made).
    KeyboardNativeTextfield* accessoryBar() const { return nativeInputAccessoryView_.get(); }

    // Replaces the text (caret at the end, no marked range, no listener calls, trimmed).
    void setText(const String& text);
    String text() const;
    int utf16Length() const { return static_cast<int>(text_.size()); }
    int caret() const;          // code points
    int markedStart() const;    // code points
    int markedLength() const;   // code points
    int selectionStart() const;  // code points
    int selectionLength() const; // code points

    void show();
    void hide();
    bool isShown() const { return shown_; }
    // The value of an entry backed by a view: the view's text while it is up, else the entry's own value
    // (also with no view). The one rule every native-backed entry reads its value by.
    static String backedValue(const KeyInput* view, const String& own) {
        return view != nullptr && view->isShown() ? view->text() : own;
    }
    int showCount() const { return showCount_; }
    void showAgain() { show(); ++showCount_; }

    // Keystrokes. Ignored while hidden.
    void insertText(const String& text);      // replaces the marked range (or inserts at the caret)
    void deleteBackward();                    // the marked range, or the character before the caret
    // Composing text at the caret (replaces the old one). The selection then lies inside it: from
    // `selectionStart` code points of the composed text on, `selectionLength` long, both clamped to it;
    // a negative start puts the caret at its end.
    void setMarkedText(const String& text, int selectionStart = -1, int selectionLength = 0);
    void unmarkText();                        // the composing text is committed
    void moveCaret(int delta);                // asks the listener where the caret lands; collapses the selection
    void extendSelection(int delta);          // the same, keeping the anchor (shift and an arrow key)
    void moveCaretByLine(int step);           // one line down (step > 0) or up, where the listener says
    void extendSelectionByLine(int step);     // the same, keeping the anchor
    void select(int start, int length);       // code points, clamped; commits composing text
    void selectAll();
    void endEditing();                        // the return/done key with the text
    void loseFocus();
    void keyboardDidHide();

    // The accessory bar's send action with the bar's text: an empty text or the submit text is passed on
    // as the empty text. The bar's text is emptied afterwards.
    void textEditingEnded(const String& text) override;
    // The accessory bar lost the focus: the editing ends and the keyboard goes down.
    void focusLost() override { loseFocus(); }

    // Back to the text, caret and marked range saved before the last edit; the listener hears only of the
    // caret. One level: a second revert (or one before any edit) leaves the text and writes a debug line.
    void revert();
    bool canRevert() const { return hasRevertCopy_; }

    // The platform's text-input protocol, in UTF-16 units. Out-of-range ranges are clipped, or answered
    // with the empty text, and leave a debug line.
    void setInputDelegate(KeyInputDelegate* delegate) { inputDelegate_ = delegate; }
    KeyInputDelegate* inputDelegate() const { return inputDelegate_; }
    // Made on the first request.
    const KeyInputTokenizer& tokenizer();
    const std::u16string& utf16Text() const { return text_; }
    IndexedPosition beginningOfDocument() const { return IndexedPosition{0}; }
    IndexedPosition endOfDocument() const { return IndexedPosition{utf16Length()}; }
    // index + offset; nothing below 0 or beyond the text.
    std::optional<IndexedPosition> positionFromPosition(IndexedPosition position, int offset) const;
    // Where the listener's cursorMoveQuery puts a move of `offset` characters that way (left negates it);
    // nothing without a listener or for its -1. An answer inside a composed character moves to that
    // character's end when it lies beyond the start, else to its start.
    std::optional<IndexedPosition> positionFromPosition(IndexedPosition position, TextLayoutDirection direction,
                                                        int offset) const;
    // {smaller index, difference}; a range beyond the text leaves a debug line and is still given.
    IndexedRange textRangeFromPosition(IndexedPosition from, IndexedPosition to) const;
    String textInRange(const IndexedRange& range) const;
    static int comparePosition(IndexedPosition a, IndexedPosition b) {
        return a.index < b.index ? -1 : (a.index == b.index ? 0 : 1);
    }
    static int offsetFromPosition(IndexedPosition from, IndexedPosition to) { return to.index - from.index; }
    // The range's end for right and down, its start otherwise.
    static IndexedPosition positionWithinRange(const IndexedRange& range, TextLayoutDirection direction);
    // One unit to the right (or down) of the position, or to its left (or up).
    static IndexedRange characterRangeByExtendingPosition(IndexedPosition position, TextLayoutDirection direction);
    IndexedRange selectedTextRange() const;
    // The caret's end of the selection.
    IndexedPosition caretPosition() const { return IndexedPosition{caret_}; }
    // The caret to the position (clipped), the selection's other end staying; composing text is committed.
    void extendSelectionTo(IndexedPosition position);
    // Nothing without marked text.
    std::optional<IndexedRange> markedTextRange() const;
    // The selection (clipped to the text; the caret at its end; composing text is committed) and the caret
    // to the listener.
    void setSelectedTextRange(const IndexedRange& range);
    // Replaces a range (widened to whole characters) by the text, as a paste or a correction does; a
    // selection after the range moves with it, composing text ends. The listener hears of it as of any
    // edit. Answers the position after the new text; nothing (and no change) while hidden.
    std::optional<IndexedPosition> replaceRange(const IndexedRange& range, const String& text);

    // The style the input method gives composing text: kept (a copy) when set, but the entry shows its
    // composing text in its own style, so the getter answers none.
    void setMarkedTextStyle(const std::map<std::string, std::string>& style) { markedTextStyle_ = style; }
    std::optional<std::map<std::string, std::string>> markedTextStyle() const { return std::nullopt; }
    // Geometry answers: the view is never drawn, so it knows no places. Rectangles are empty, positions and
    // ranges at a point are none, the writing direction is 0 (natural) and setting one does nothing.
    struct Rect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        bool operator==(const Rect&) const = default;
    };
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    static Rect firstRectForRange(const IndexedRange&) { return Rect{}; }
    static Rect caretRectForPosition(IndexedPosition) { return Rect{}; }
    static std::vector<Rect> selectionRectsForRange(const IndexedRange&) { return {}; }
    static std::optional<IndexedPosition> closestPositionToPoint(Point) { return std::nullopt; }
    static std::optional<IndexedPosition> closestPositionToPoint(Point, const IndexedRange&) { return std::nullopt; }
    static std::optional<IndexedRange> characterRangeAtPoint(Point) { return std::nullopt; }
    static int baseWritingDirectionForPosition(IndexedPosition, int) { return 0; }
    static void setBaseWritingDirection(int, const IndexedRange&) {}

private:
    std::map<std::string, std::string> markedTextStyle_;
    void saveRevertCopy();
    void changed();
    void trim();
    void collapse() { anchor_ = caret_; }
    // The caret to the listener's answer (nothing for -1); the selection collapses unless extended.
    void placeCaret(int target, bool extend);
    // The code-point index a move of `delta` characters from the caret reaches, -1 for none.
    int characterMoveTarget(int delta) const;
    void reportSelection();
    // The selection from anchorUnits to caretUnits (UTF-16 offsets): marked text is committed first, then the
    // listener hears of the change.
    void moveSelection(int anchorUnits, int caretUnits);
    // Removes the selection (nothing when empty) and leaves the caret at its start.
    bool eraseSelection();

    KeyInputListener* listener_ = nullptr;
    std::u16string text_;
    int caret_ = 0; // UTF-16 units
    int anchor_ = 0; // UTF-16 units; the selection runs from here to the caret
    int reportedSelectionStart_ = 0;
    int reportedSelectionLength_ = 0;
    int markedStart_ = 0;
    int markedLength_ = 0;
    std::u16string revertText_;
    int revertCaret_ = 0;
    int revertAnchor_ = 0;
    int revertMarkedStart_ = 0;
    int revertMarkedLength_ = 0;
    bool hasRevertCopy_ = false;
    String submitText_ = "\n";
    String fontName_;
    std::unique_ptr<KeyboardNativeTextfield> nativeInputAccessoryView_;
    std::unique_ptr<KeyInputTokenizer> tokenizer_;
    KeyInputDelegate* inputDelegate_ = nullptr;
    int maxLength_ = 0;
    int maxTextLength_ = 0; // as set
    int keyboardType_ = 0;
    int showCount_ = 0;
    bool shown_ = false;
    bool showsAccessory_ = false;
};

// Largest prefix length (UTF-16 units, at most `limit`) that ends on a character boundary.
int trimmedUtf16Length(const std::u16string& text, int limit);

// The caret stop `delta` user-perceived characters (a base letter with its combining marks, a surrogate
// pair, a flag) away from the code-point index `index` of `text` (negative: to the left), as a code-point
// index; -1 when `index` lies outside the text or the move passes either end.
int characterStop(const String& text, int index, int delta);

} // namespace ql
