#pragma once

#include <memory>
#include <string>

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

private:
    void saveRevertCopy();
    void changed();
    void trim();
    void collapse() { anchor_ = caret_; }
    // The caret to the listener's answer (nothing for -1); the selection collapses unless extended.
    void placeCaret(int target, bool extend);
    void reportSelection();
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
