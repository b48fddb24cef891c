#pragma once

#include <memory>

#include "app/HomeSharedQueries.h"
#include "ui/Popup.h"

// The entry where the player types another player's tag to contact them. Editing clears the placeholder
// (once) and opens the input; a submit hands the upper-cased text to submitPlayerTag, which answers an
// empty or invalid text with a floating text and sends the contact request for a valid tag. The input
// closes once the text was decoded as a tag, valid or not; the popup stays open.

namespace ql {

class PanelInputField;

class PlayerTagEntryPopup final : public Popup {
public:
    static constexpr int kKind = 171;
    // The input events the popup reacts to.
    static constexpr int kSubmitEvent = 1;
    static constexpr int kEditingStartsEvent = 2;

    PlayerTagEntryPopup();
    ~PlayerTagEntryPopup() override;

    void onInputEvent(int kind);
    // Types a text as the player would (for the UI tests and the tour); nothing without an input.
    void typeText(const String& text);

    PanelInputField* input() const { return input_.get(); }
    int submits() const { return submits_; }
    PlayerTagSubmit lastSubmit() const { return last_; }

private:
    std::unique_ptr<PanelInputField> input_;
    String typed_; // what was typed when the popup has no input field (no layout loaded)
    bool placeholderCleared_ = false;
    int submits_ = 0;
    PlayerTagSubmit last_ = PlayerTagSubmit::kNotSent;
};

} // namespace ql
