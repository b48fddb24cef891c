#pragma once

#include <memory>

#include "core/String.h"
#include "port/input/KeyInput.h"

// The game's side of a text entry: the listener of one KeyInput view, which it creates and owns. The
// base operations do nothing but keep the shown flag and the process-wide current input (the input whose
// keyboard is up); entry fields derive from it.

namespace ql {

class TextInput : public KeyInputListener {
public:
    TextInput();
    ~TextInput() override;
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    KeyInput& view() { return *view_; }
    const KeyInput& view() const { return *view_; }

    virtual void setText(const String& text) { view_->setText(text); }
    virtual void revert() { view_->revert(); }
    // True: this input becomes current and its keyboard comes up (an already shown one is shown again);
    // false: the keyboard goes down and the input stops being current.
    virtual void setActive(bool active);
    bool isShown() const { return shown_; }
    void setShowAccessoryView(bool shows) { view_->setShowsAccessory(shows); }
    bool useAccessoryField() const { return view_->showsAccessory(); }
    // The font of the accessory bar's text view (empty: the system's).
    void setFontName(const String& name) { view_->setFontName(name); }
    void setKeyboardType(int type) { view_->setKeyboardType(type); }
    virtual void setMaxTextLength(int utf16Units) { view_->setMaxLength(utf16Units); }
    int maxTextLength() const { return view_->maxLength(); }
    String getText() const { return view_->text(); }
    // The entry's value: while its view is up (the view's activity test), the view's text; otherwise the
    // entry's own value (ownValue). Every entry reads its value through this one rule.
    String value() const { return KeyInput::backedValue(view_.get(), ownValue()); }
    // The entry's own value (the base keeps none of its own: the view's text).
    virtual String ownValue() const { return view_->text(); }

    void onTextChanged(const String&) override {}
    void onTextUpdated(int, int) override {}
    void onCursorMoved(int) override {}
    void onSubmit() override {}
    void onEditingEnded() override { shown_ = false; }
    void onKeyboardHidden() override { setActive(false); }
    int cursorMoveQuery(int index, int) override { return index; }

protected:
    // A spare value and a spare pointer of the input: zero and null, nothing reads them.
    int spareValue_ = 0;
    bool shown_ = false;
    void* spareHandle_ = nullptr;

private:
    std::unique_ptr<KeyInput> view_;
};

// The input whose keyboard is up, or null.
TextInput* currentTextInput();

} // namespace ql
