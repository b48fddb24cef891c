#pragma once

#include <cstdint>

#include "app/HomeActionPopup.h"

// The combined reward ladder at a glance: where the player stands (the current index and how many tiers
// are done) and how many tiers there are. Its button opens the current tier's entry popup.

namespace ql {

class HomeMode;

class CombinedChoicePopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 132;
    enum ButtonId : int { kOpenCurrentButton = 1 };

    CombinedChoicePopup(int32_t currentIndex, int32_t doneCount, int32_t tierCount);
    int32_t currentIndex() const { return currentIndex_; }
    int32_t doneCount() const { return doneCount_; }
    int32_t tierCount() const { return tierCount_; }
    void onActionButton(Button* button, int id) override;

private:
    int32_t currentIndex_;
    int32_t doneCount_;
    int32_t tierCount_;
};

} // namespace ql
