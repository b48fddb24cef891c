#pragma once

#include <cstdint>

#include "ui/Popup.h"

// The details of the selected cost entry: its character, the progress made towards its price, the percent
// that is, and what the rest costs. Its buttons release the target's progress into the pool and ask
// whether the row may finish the target.

namespace ql {

class HomeMode;

class GameData;

class TargetDetailsPopup final : public Popup {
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
    bool press(int id);
    void onActionButton(Button* button, int id) override;
    // The home the buttons act on (null: the running one).
    void setHome(HomeMode* home) { home_ = home; }
    HomeMode* home() const { return home_; }

private:
    HomeMode* home_ = nullptr;
    Values values_;
};

} // namespace ql
