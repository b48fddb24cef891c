#pragma once

#include "core/String.h"
#include "ui/Popup.h"

// The group event popup (kind 50): a group result (24333) of code 114 opens it through the popup kind
// registry and one of code 113 closes it (GroupEntryLists). Built from its export of the popup clip file;
// its title field shows the localized group event title. Main thread only.

namespace ql {

namespace group_event_popup {
inline constexpr int kKind = 50;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "group_event_popup";
inline constexpr const char kTitleKey[] = "TID_GROUP_EVENT_TITLE";
inline constexpr const char kTitleFallback[] = "Group event";
} // namespace group_event_popup

class GroupEventPopup final : public Popup {
public:
    QL_POPUP_CLASS(GroupEventPopup, Popup, "group_event")

    GroupEventPopup();
    const String& title() const { return title_; }

private:
    String title_;
};

} // namespace ql
