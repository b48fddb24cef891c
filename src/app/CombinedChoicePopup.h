#pragma once

#include <cstdint>

#include "ui/Popup.h"

// The combined reward ladder at a glance: where the player stands (the current index and how many tiers
// are done) and how many tiers there are. Its button opens the current tier's entry popup.

namespace ql {

class HomeMode;

class CombinedChoicePopup final : public Popup {
public:
    static constexpr int kKind = 132;
    enum ButtonId : int { kOpenCurrentButton = 1 };

    CombinedChoicePopup(int32_t currentIndex, int32_t doneCount, int32_t tierCount);
    int32_t currentIndex() const { return currentIndex_; }
    int32_t doneCount() const { return doneCount_; }
    int32_t tierCount() const { return tierCount_; }
    bool press(int id);
    void onActionButton(Button* button, int id) override;
    // The home the buttons act on (null: the running one).
    void setHome(HomeMode* home) { home_ = home; }
    HomeMode* home() const { return home_; }

private:
    HomeMode* home_ = nullptr;
    int32_t currentIndex_;
    int32_t doneCount_;
    int32_t tierCount_;
};

} // namespace ql
