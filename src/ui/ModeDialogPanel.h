#pragma once

#include <memory>
#include <utility>

#include "core/String.h"
#include "ui/Popup.h"

// Dialogs whose texts follow a mode: the title, the message and the labels of their two buttons come from
// a text provider, asked again at each change of mode. They sit on the shared question clip ("ok_btn" is
// the first button, "cancel_btn" the second; the info, back and close parts are hidden) and take the
// presses of their two buttons themselves.

namespace ql {

class PanelTextProvider {
public:
    virtual ~PanelTextProvider() = default;
    virtual String title(int mode) const = 0;
    virtual String message(int mode) const = 0;
    // The label of button 0 (first) or 1 (second) in the mode.
    virtual String buttonLabel(int mode, int button) const = 0;
    // The box (width, height) of the title (field 0) and the message (field 1); a zero size keeps the clip's.
    virtual std::pair<float, float> boxSize(int /*field*/) const { return {0.0f, 0.0f}; }
    // What the provider resets when a dialog asks it to (its own stored state).
    virtual void reset() {}
};

// A provider of popup texts keyed "<prefix>.<mode>.title", ".message", ".first", ".second"; a key without a
// text shows the fallback of the table (an empty text for a mode it lacks).
class KeyedTextProvider : public PanelTextProvider {
public:
    struct ModeTexts {
        int mode;
        const char* title;
        const char* message;
        const char* first;
        const char* second;
    };
    KeyedTextProvider(const char* prefix, const ModeTexts* table, int count) : prefix_(prefix), table_(table), count_(count) {}
    String title(int mode) const override { return text(mode, "title", fallback(mode, 0)); }
    String message(int mode) const override { return text(mode, "message", fallback(mode, 1)); }
    String buttonLabel(int mode, int button) const override {
        return text(mode, button == 0 ? "first" : "second", fallback(mode, button == 0 ? 2 : 3));
    }

private:
    String text(int mode, const char* part, const char* fallbackText) const;
    const char* fallback(int mode, int part) const;

    const char* prefix_;
    const ModeTexts* table_;
    int count_;
};

class ModeDialogPanel : public Popup {
public:
    ModeDialogPanel(int kind, std::unique_ptr<PanelTextProvider> provider, int mode);
    ~ModeDialogPanel() override;

    int mode() const { return mode_; }
    // A new mode: the texts are drawn again.
    void setMode(int mode);
    Button* firstButton() const { return first_; }
    Button* secondButton() const { return second_; }
    // The fourth button ("extra_btn", when the clip has one): while its option is set a press runs the
    // dialog's extra action; without the option it does nothing.
    static constexpr const char kExtraButton[] = "extra_btn";
    Button* extraButton() const { return extra_; }
    // Makes the clip's child of that name the fourth button (once; the constructor asks for kExtraButton);
    // whether the dialog has one.
    bool attachExtraButton(const char* name = kExtraButton);
    void setExtraOption(bool on) { extraOption_ = on; }
    bool extraOption() const { return extraOption_; }
    const String& shownTitle() const { return title_; }
    const String& shownMessage() const { return message_; }
    PanelTextProvider* textProvider() const { return provider_.get(); }
    void onButtonPressed(Button& button) override;

protected:
    // The texts of the current mode on the fields and the buttons.
    virtual void redraw();
    // A message in place of the provider's (until the next redraw).
    void showMessage(const String& message);
    virtual void onFirstButton() = 0;
    virtual void onSecondButton() = 0;
    virtual void onExtraAction() {}

private:
    std::unique_ptr<PanelTextProvider> provider_;
    int mode_ = 0;
    Button* first_ = nullptr;
    Button* second_ = nullptr;
    Button* extra_ = nullptr;
    bool extraOption_ = false;
    String title_;
    String message_;
};

} // namespace ql
