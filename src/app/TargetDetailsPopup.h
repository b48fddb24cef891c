#pragma once

#include <cstdint>

#include "app/HomeActionPopup.h"

// The details of the selected cost entry: its character, the progress made towards its price, the percent
// that is, and what the rest costs. Its buttons release the target's progress into the pool and ask
// whether the row may finish the target.

namespace ql {

class HomeMode;

class GameData;

class TargetDetailsPopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 160;
    enum ButtonId : int { kReleaseButton = 1, kPreviewButton = 2 };

    struct Values {
        const GameData* row = nullptr;
        int32_t progress = 0;
        int32_t price = 0;
        int32_t percent = 0;
        int32_t premiumPrice = 0;
    };

    explicit TargetDetailsPopup(const Values& values);
    const Values& values() const { return values_; }
    void onActionButton(Button* button, int id) override;
    void onBackButton(Button&) override { close(); }
    bool keepsHomeElementsVisible() const override { return false; }
    // A touch on the details lets a transient bubble of kind kDismissedBubbleKind go; the touch stays
    // with the popup.
    static constexpr int kDismissedBubbleKind = 3;
    bool onTouchBegin(const TouchEvent& event) override;

private:
    Values values_;
};

} // namespace ql
