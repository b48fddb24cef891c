#pragma once

#include <cstdint>

#include "app/HomeActionPopup.h"

// The progress of the cost target: the points gathered towards its price and the pool waiting to be spent
// on it, in one of the home's modes (0: the target as it stands, 1: after points were added). Its button
// spends the pool on the target.

namespace ql {

class HomeMode;

class GameData;

class TargetProgressPopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 161;
    enum ButtonId : int { kSpendButton = 1 };

    TargetProgressPopup(int mode, const GameData* row, int32_t progress, int32_t price, int32_t pool);
    int mode() const { return mode_; }
    const GameData* row() const { return row_; }
    int32_t progress() const { return progress_; }
    int32_t price() const { return price_; }
    int32_t pool() const { return pool_; }
    void onActionButton(Button* button, int id) override;
    bool keepsHomeElementsVisible() const override { return false; }

private:
    int mode_;
    const GameData* row_;
    int32_t progress_;
    int32_t price_;
    int32_t pool_;
};

} // namespace ql
