#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// Two text-entry panels on the shared name-entry clip ("entry_text" the entry, "edit_btn" the button over
// it, "ok_btn" the submit button, "hint" a line under the title, the content's close button).
//
// The text panel (kind 80): a text to another player. The entry shows a hint until the player taps the
// field button, which clears the hint (and the entry while the hint was shown) and opens the keyboard.
// The submit button is enabled only while the text passes the panel's check and the hint is gone; a submit
// hides the keyboard, keeps the text and sends the text to the stored player (12106). Once per second,
// while the home value 111 is set, the panel shows its closing notice as a floating text and closes.
//
// The timed text panel (kind 7): the entry starts with a text and the panel has a time limit; every frame
// its OK button is enabled only while the entry differs from that text, and the hint line shows the time
// left. Its buttons open the keyboard, close it, or close it and keep the entered text in the game's
// record of it; a touch that ends on the panel hides the keyboard.

namespace ql {

class PanelInputField;

class PlayerTextPanel final : public Popup {
public:
    static constexpr int kKind = 80;
    static constexpr int kMaxLength = 128;
    static constexpr int kCloseHomeValue = 111;
    static constexpr int32_t kTextMessageType = 12106;

    // What the panel reads and sends; the defaults read the running home model and send through the
    // message manager.
    struct Services {
        std::function<bool()> closeRequested;                          // the home value 111
        std::function<bool(const LongId&, const String&)> sendText;    // 12106
    };
    static Services& services();
    static Services defaultServices();

    PlayerTextPanel();
    ~PlayerTextPanel() override;
    void setPlayerId(const LongId& id) { playerId_ = id; }
    const LongId& playerId() const { return playerId_; }

    bool animatesOpen() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeElementsVisible() const override { return false; }
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    // The submit: with null (the button's own), or from the keyboard.
    void onTextEntrySubmit(PanelInputField* entry);
    // The panel's check of a text: something besides spaces, no control characters, at most kMaxLength bytes.
    static bool isTextValid(const String& text);

    bool isHintShown() const { return hintShown_; }
    const String& sentText() const { return sent_; }
    PanelInputField* input() const { return input_.get(); }
    Button* fieldButton() const { return field_; }
    Button* submitButton() const { return submit_; }

private:
    std::unique_ptr<PanelInputField> input_;
    Button* field_ = nullptr;
    Button* submit_ = nullptr;
    LongId playerId_;
    bool hintShown_ = true;
    bool submitPending_ = false;
    float secondTimer_ = 0.0f;
    String sent_;
};

class TimedTextPanel final : public Popup {
public:
    static constexpr int kKind = 7;

    // The entry opened with `text`; `minutes` the time limit (the game's setting).
    TimedTextPanel(const String& text, int minutes);
    ~TimedTextPanel() override;
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    bool onTouchEnd(const TouchEvent& event) override;

    // The milliseconds left: minutes x 60,000 minus the time since opening, at least 0.
    int64_t millisecondsLeft() const;
    const String& timeLeftText() const;
    PanelInputField* input() const { return input_.get(); }
    Button* editButton() const { return edit_; }
    Button* okButton() const { return ok_; }

private:
    std::unique_ptr<PanelInputField> input_;
    Button* edit_ = nullptr;
    Button* ok_ = nullptr;
    String opened_;
    int minutes_ = 0;
    double elapsed_ = 0.0;
};

// The game's record of the text last kept by a timed text panel (empty before).
String& timedEntryRecord();

} // namespace ql
