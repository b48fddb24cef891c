#pragma once

#include <vector>

#include "ui/Popup.h"

namespace ql::test {

// A popup that records, by kind, the order in which popups were told to close.
class ClosingOrderPopup : public Popup {
public:
    ClosingOrderPopup(int kind, std::vector<int>& closes) : Popup(kind), closes_(closes) {}
    void close() override {
        closes_.push_back(getKind());
        Popup::close();
    }

private:
    std::vector<int>& closes_;
};

} // namespace ql::test
