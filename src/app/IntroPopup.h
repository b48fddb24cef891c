#pragma once

#include "ui/Popup.h"

// The introduction shown before the follow-up page: its continue button closes it and opens the follow-up
// popup on its second page.

namespace ql {

class IntroPopup final : public Popup {
public:
    static constexpr int kKind = 20;
    enum ButtonId : int { kContinueButton = 1 };

    IntroPopup();
    bool press(int id);
    void onActionButton(Button* button, int id) override;
};

} // namespace ql
