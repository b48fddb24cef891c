#pragma once

#include "core/String.h"
#include "ui/Popup.h"

namespace ql {

// The group event popup (kind 50) that a group result (24333) of code 114 opens and one of code 113
// closes; its title is the localized group event title. Main thread only.
class GroupEventPopup final : public Popup {
public:
    GroupEventPopup();
    const String& title() const { return title_; }

private:
    String title_;
};

} // namespace ql
