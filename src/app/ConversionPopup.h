#pragma once

#include <cstdint>

#include "ui/Popup.h"

// A reward that the player receives as its conversion: the reward as offered and what it turns into. Its
// button acknowledges and closes it.

namespace ql {

class ConversionPopup final : public Popup {
public:
    static constexpr int kKind = 163;
    enum ButtonId : int { kOkButton = 1 };

    struct Shown {
        int32_t type = 0;
        int32_t amount = 0;
    };

    ConversionPopup(const Shown& offered, const Shown& converted);
    const Shown& offered() const { return offered_; }
    const Shown& converted() const { return converted_; }
    bool press(int id);
    void onActionButton(Button* button, int id) override;

private:
    Shown offered_;
    Shown converted_;
};

} // namespace ql
