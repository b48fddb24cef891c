#pragma once

#include <cstdint>

#include "ui/Popup.h"

// The follow-up popup: a page of the home's explanations in a mode (the page and mode it was opened
// with); its button closes it.

namespace ql {

class OfferChoicePopup final : public Popup {
public:
    static constexpr int kKind = 153;
    enum ButtonId : int { kDoneButton = 1 };

    OfferChoicePopup(int32_t page, int32_t mode);
    int32_t page() const { return page_; }
    int32_t mode() const { return mode_; }
    bool press(int id);
    void onActionButton(Button* button, int id) override;

private:
    int32_t page_;
    int32_t mode_;
};

} // namespace ql
