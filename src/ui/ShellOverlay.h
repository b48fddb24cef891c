#pragma once

#include "core/String.h"
#include "ui/DisplayObject.h"

// The platform overlay of a text entry: a sprite the shell's text-entry host puts on the stage while an
// entry is being edited. Showing it hands the host's content object its text, attaches it to the stage and
// sets its toggle (when it has one) to the opposite of the mode.

namespace ql {

class Stage;
class ToggleWidget;

// The operation the overlay calls on its owner's content when it is shown.
class ShellOverlayContent {
public:
    virtual ~ShellOverlayContent() = default;
    virtual void setOverlayText(const String& text) = 0;
};

class ShellOverlay : public Sprite {
public:
    // The text handed to the content on show.
    static constexpr const char* kShowText = "Done";
    // The show value set on show.
    static constexpr float kShownValue = 0.2f;

    // Neither the content nor the stage is owned; a null stage means the main stage.
    explicit ShellOverlay(ShellOverlayContent* content, Stage* stage = nullptr) : content_(content), stage_(stage) {}

    // Mode 0 or 1; nothing when already shown.
    void show(int mode);
    // Takes the overlay off the stage; it may be shown again.
    void hide();
    void setToggle(ToggleWidget* toggle) { toggle_ = toggle; }

    bool isShown() const { return shown_; }
    int mode() const { return mode_; }
    float showValue() const { return showValue_; }

private:
    ShellOverlayContent* content_ = nullptr;
    Stage* stage_ = nullptr;
    ToggleWidget* toggle_ = nullptr;
    bool shown_ = false;
    int mode_ = 0;
    float showValue_ = 0.0f;
};

// The host of the shell's text entries: owns the overlay and shows it while an entry is edited (mode 1
// when the entry shows its accessory view). It is its overlay's content.
class ShellTextEntryHost : public ShellOverlayContent {
public:
    ShellTextEntryHost() : overlay_(this) {}
    void beginEntry(int mode) { overlay_.show(mode); }
    void endEntry() { overlay_.hide(); }
    void setOverlayText(const String& text) override { text_ = text; }
    const String& overlayText() const { return text_; }
    ShellOverlay& overlay() { return overlay_; }

private:
    ShellOverlay overlay_;
    String text_;
};

// The process-wide host.
ShellTextEntryHost& shellTextEntryHost();

} // namespace ql
