#pragma once

#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The story popup: texts shown one after another. A touch that ends on it, once the half second after the
// last page change has passed, shows the next text (fitted into its field, which stands 40 points down
// less half the text's height) and plays the page turn; after the last text, a touch while the clip stands
// at the end of the turn closes the popup. It has no closing animation and does not shade the screen.
//
// The simple dialog panel: a message whose own close button closes it; it does not shade the screen and
// does not lift the home bar.

namespace ql {

class TextField;

namespace story_popup {
inline constexpr const char kExport[] = "story_popup";
inline constexpr const char kTextField[] = "story_text";
inline constexpr const char kTurnStart[] = "turn";
inline constexpr const char kTurnEnd[] = "turn_end";
inline constexpr float kPageWait = 0.5f;
inline constexpr float kTextDrop = 40.0f;
} // namespace story_popup

class StoryPopup : public Popup {
public:
    explicit StoryPopup(std::vector<String> texts);
    ~StoryPopup() override;

    void update(float dt) override;
    bool onTouchEnd(const TouchEvent& event) override;
    bool animatesClose() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }

    // The texts shown so far (the first counts from the start).
    int page() const { return page_; }
    float waitTime() const { return wait_; }
    bool atTurnEnd() const { return atTurnEnd_; }
    TextField* textField() const { return field_; }

private:
    void showPage();

    std::vector<String> texts_;
    TextField* field_ = nullptr;
    float fieldY_ = 0.0f;
    int page_ = 0;
    float wait_ = 0.0f;
    bool atTurnEnd_ = false;
};

class SimpleDialogPanel : public Popup {
public:
    SimpleDialogPanel(const String& title, const String& message);
    ~SimpleDialogPanel() override;
    void onButtonPressed(Button& button) override;
    bool closesOnOutsideTap() const override { return false; }
    bool liftsHomeBar() const override { return false; }
};

} // namespace ql
