#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Rect.h"
#include "core/String.h"
#include "port/input/TextInput.h"
#include "ui/NativeBackedWidget.h"
#include "ui/ScrollView.h"

// Entry fields: text inputs that mirror the entered text into a text field of a clip, so that it shows
// in the game's own fonts, and apply the entry rules that screens need.
//
// Accepting a change: a change that brings in a blocked text the entry did not hold before (any
// insertion or replacement, whatever the resulting length), characters that the field's font cannot
// show, or a text longer than the entry's limit, makes the view revert to its text before the keystroke;
// anything else is accepted and shown. A text the program sets is held to the same filter and limit (its
// blocked texts and refused pictographs are taken out, the rest cut to the limit), so that the accepted
// text, which every owner submits, has always passed them.

namespace ql {

class ScalableWidget;
class TextField;

// An entry field is a native-backed widget: its native view is its keyboard view, its own value the
// accepted text.
class InputField : public TextInput, public NativeBackedWidget {
public:
    explicit InputField(TextField* field);
    ~InputField() override;

    // Texts that must not appear in an entry (an empty text blocks nothing and is not kept).
    void appendString(const String& blocked);
    const std::vector<String>& blockedTexts() const { return blockedTexts_; }
    // Blocks the seven characters a name may not hold (the text markup's and the server's separators).
    static constexpr int32_t kStoredCharacters[7] = {'<', '>', '&', '"', '\\', '|', '^'};
    void addStoredCharacters();
    // Refuses pictographs (emoji and the symbol blocks they come from): a change that adds one is
    // reverted like one that adds a blocked text; deleting is always accepted.
    void blockEmoji() { blockPictographs_ = true; }
    static bool isPictograph(int32_t codePoint);

    void setText(const String& text) override;
    // A new limit also cuts the accepted text to it.
    void setMaxTextLength(int utf16Units) override;
    void onTextChanged(const String& newText) override;
    void onTextUpdated(int start, int length) override;
    void onEditingEnded() override;
    void setActive(bool active) override;
    void onCursorMoved(int index) override;
    int cursorMoveQuery(int index, int delta) override;
    // The field's own line move (TextField::moveCaret) when it shows several lines; -1 for one line.
    int lineMoveQuery(int index, int step) override;
    void onSelectionChanged(int start, int length) override;

    // Clears the blocked texts, the accepted text and the field.
    void reset();

    const String& text() const { return text_; }
    // The accepted text (the own value of both bases).
    String ownValue() const override { return text_; }
    String value() const { return NativeBackedWidget::value(); }
    TextField* field() const { return field_; }
    const KeyInput* nativeView() const override { return &view(); }
    int markedStart() const { return markedStart_; }
    int markedLength() const { return markedLength_; }
    int caretIndex() const { return caretIndex_; }
    int selectionStart() const { return selectionStart_; }
    int selectionLength() const { return selectionLength_; }
    int revertCount() const { return reverts_; }
    // The text with every blocked text and (when refused) every pictograph taken out, cut to the limit
    // (UTF-16 units, at a whole character; 0: no limit).
    String heldToRules(const String& text) const;

    // The field shows itself as being edited (caret, marked range, selection) exactly while the keyboard
    // is up for this entry; run when the keyboard comes up or goes away.
    virtual void syncEditing();

protected:
    virtual void showText();
    // The caret, the marked range and the selection on the field (shown while the keyboard is up).
    void showCaret();

    String text_;
    // Two spare members of the entry, a text and a rectangle: they stay empty.
    String spareText_;
    Rect spareRect_{};
    TextField* field_ = nullptr;

private:
    std::vector<String> blockedTexts_;
    int markedStart_ = 0;
    int markedLength_ = 0;
    int caretIndex_ = 0;
    int selectionStart_ = 0;
    int selectionLength_ = 0;
    int reverts_ = 0;
    bool blockPictographs_ = false;
};

// The entry of a screen: a placeholder shown while it is empty and the keyboard is down, upper-casing,
// and callbacks to its owner when editing ends (to fill an empty entry) and on submit.
class PanelInputField : public InputField {
public:
    explicit PanelInputField(TextField* field);

    void setPlaceholder(const String& placeholder) { placeholder_ = placeholder; showText(); }
    void setUpperCase(bool upper) { upperCase = upper; }
    void setOnEditingEnded(std::function<void(PanelInputField&)> hook) { onEnded_ = std::move(hook); }
    void setOnSubmit(std::function<void(PanelInputField&)> hook) { onSubmitted_ = std::move(hook); }

    void onEditingEnded() override;
    void onSubmit() override;
    void setActive(bool active) override;

    // The placeholder while the entry is empty and the keyboard down, else the (upper-cased) text.
    void showTextOrPlaceholder();
    // Fitting after each shown text (off by default): a wrapped field back at its designed size, a single
    // line fitted to the box width from there; the field's box height and y go back to those it had when
    // the entry was made (so a keyboard that moved it leaves no trace), and the text is centred vertically
    // (single lines, and wrapped fields that were centred). Switching it shows the text again.
    void setAutoFit(bool on);
    bool isAutoFit() const { return fitOnShow; }

protected:
    void showText() override { showTextOrPlaceholder(); }

private:
    void showEnteredText();
    String placeholder_;
    std::function<void(PanelInputField&)> onEnded_;
    std::function<void(PanelInputField&)> onSubmitted_;
    float savedY_ = 0.0f;
    float savedBoxHeight_ = 0.0f;
    bool upperCase = false;
    bool fitOnShow = false;
};

// The entry of a popup: a PanelInputField on `field` that refuses line breaks and tabs (the three
// texts kPopupBlockedTexts); when `owner` is given, an entry whose editing ended asks it to fill an empty
// entry (ScalableWidget::fillEmptyInput) and a submit asks it to refresh (markForRefresh).
inline constexpr const char* kPopupBlockedTexts[3] = {"\n", "\r", "\t"};
std::unique_ptr<PanelInputField> createPopupTextInput(TextField* field, ScalableWidget* owner);

// A screen entry limited to a number of UTF-16 units (the view trims longer texts), with the keyboard's
// accessory view. The limit is the constants' entry-length row (table 3), 128 without that table; an
// owner with a length of its own (maxLength > 0) sets it over that.
class LimitedInputField : public PanelInputField {
public:
    static constexpr int kDefaultMaxLength = 128;
    static constexpr const char kMaxLengthRow[] = "EntryMaxLength";
    explicit LimitedInputField(TextField* field, int maxLength = 0);
    // The constants' entry length: the row's value when table 3 holds it (and it is positive), else 128.
    static int configuredMaxLength();

protected:
    void showText() override { InputField::showText(); }
};

// An entry whose text is handed to the send hook (with the entry's mode) on submit. In kModeOnce the
// keyboard goes down and the text is sent once: a second submit is ignored until `resetSent`; the other
// modes send on every submit. A text of one character or none is not sent (except in kModeAnyLength):
// the notice hook gets the too-short notice instead, and the next change of the entry clears it (the
// hook gets the empty text).
class SubmitInputField : public InputField {
public:
    static constexpr const char* kTooShortKey = "entry.too_short";
    static constexpr int kModeOnce = 1;
    static constexpr int kModeAnyLength = 2;

    SubmitInputField(TextField* field, std::function<void(const String&, int mode)> send, int mode);

    void onSubmit() override;
    void onTextChanged(const String& newText) override { onTextEdited(newText); }
    // Sends the accepted text (not when too short, nor again in kModeOnce).
    virtual void submitText();
    // Every change of the entry: accepted as by any entry field, then the owner's notice is cleared.
    virtual void onTextEdited(const String& newText);
    void setNoticeHook(std::function<void(const String&)> hook) { notice_ = std::move(hook); }
    // The sent flag doubles as the entry's lock: a locked entry submits nothing until it is reset.
    bool isSent() const { return sent_; }
    void resetSent() { sent_ = false; }
    void lock() { sent_ = true; }
    // Per frame: the field shows itself as edited exactly while the keyboard is up for this entry.
    void update(float) { syncEditing(); }

private:
    std::function<void(const String&, int)> send_;
    std::function<void(const String&)> notice_;
    int mode_ = 0;
    bool sent_ = false;
};

// The owner side of a submit entry's notices: the hint field shows each notice (fitted to its box
// height) and the entry's text at that moment is remembered; every notice lets the entry submit again.
// The listener installs itself as the entry's notice hook and takes it away again; the entry must outlive
// it.
class SubmitHintListener {
public:
    SubmitHintListener(SubmitInputField& input, TextField* hintField);
    ~SubmitHintListener() { input_.setNoticeHook(nullptr); }
    SubmitHintListener(const SubmitHintListener&) = delete;
    SubmitHintListener& operator=(const SubmitHintListener&) = delete;
    void showHint(const String& hint);
    const String& rememberedText() const { return remembered_; }

private:
    SubmitInputField& input_;
    TextField* hint_ = nullptr;
    String remembered_;
};

class ScrollingInputField;

// The scroll view around a scrolling entry: a touch that ends on it without dragging brings the keyboard
// up; touches are never taken at their start.
class InputScrollView : public ScrollView {
public:
    InputScrollView(ScrollingInputField& input, float width, float height) : ScrollView(width, height), input_(input) {}
    bool onTouchBegin(const TouchEvent&) override { return false; }
    bool onTouchEnd(const TouchEvent& event) override;

private:
    ScrollingInputField& input_;
};

// A one-line entry inside a horizontally scrolling view of the field's size: the field moves into the
// view at (0, 0); the scrolled width follows the text (at least the view's width, 16 units of room past
// the text). The entry owns the view and the field's place in it; the field stays the caller's.
class ScrollingInputField : public InputField {
public:
    explicit ScrollingInputField(TextField* field);
    ~ScrollingInputField() override;
    InputScrollView& scrollView() { return *scrollView_; }
    float viewWidth() const { return viewWidth_; }
    float contentWidth() const { return contentWidth_; }
    // The base, then the scroll view follows its content.
    void syncEditing() override;
    // The base, then the view keeps the caret kCaretMargin inside its visible window: a caret left of
    // the window's left edge + margin (or right of min(text width, window right) - margin) scrolls the
    // window over kCaretScrollSeconds so that the caret lies the margin inside the nearer edge.
    void onCursorMoved(int index) override;
    static constexpr float kCaretMargin = 16.0f;
    static constexpr float kCaretScrollSeconds = 0.125f;

protected:
    void showText() override;

private:
    std::unique_ptr<InputScrollView> scrollView_;
    float viewWidth_ = 0.0f;
    float viewHeight_ = 0.0f;
    float contentWidth_ = 0.0f;
};

// A code entry shown in groups of four characters joined by a separator (ABCD-EFGH-IJ); the composing
// range is shifted into the shown text, the caret of an entry longer than four goes to the end, and the
// return key asks the owner to submit.
class GroupedCodeInputField : public InputField {
public:
    static constexpr const char* kSeparator = "-";

    GroupedCodeInputField(TextField* field, std::function<void(GroupedCodeInputField&)> submit);

    void onTextUpdated(int start, int length) override;
    void onCursorMoved(int index) override;
    void onSelectionChanged(int start, int length) override;
    void onSubmit() override;
    // The shown text holds separators the entry's text lacks: its lines say nothing about the entry's caret.
    int lineMoveQuery(int, int) override { return -1; }
    // The grouped form of a text.
    static String grouped(const String& text);
    // A raw composing (or selected) range in the grouped text.
    static void mapMarkedRange(int start, int length, int& shownStart, int& shownLength);

protected:
    void showText() override;

private:
    std::function<void(GroupedCodeInputField&)> submit_;
};

} // namespace ql
