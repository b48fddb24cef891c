#pragma once

#include <memory>

#include "net/Message.h"
#include "ui/Popup.h"

// The popups the group state hands group messages to while they are open. Each is found by its kind
// through the popup manager and answers the interface query for its tag with itself; a popup of the kind
// that does not answer (another class holding the kind) is passed over, as is a kind with no popup open.
// Main thread only.

namespace ql {

class GroupInfoRecord;
class TabPage;

namespace group_views {
inline constexpr int kGroupPopupKind = 65;     // the group popup: the own group's page or the group search
inline constexpr int kGroupJoinPopupKind = 33; // one group shown before joining it
inline constexpr int kProfilePopupKind = 63;   // waits for one player's profile (24113)
inline constexpr int kRecordPopupKind = 103;   // shows the tally status and the group status
} // namespace group_views

// The group popup (kind 65).
class IGroupPopup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"group_popup"};
    virtual ~IGroupPopup() = default;
    // The page shown (null when none).
    virtual TabPage* currentPage() = 0;
    // A group's details (a copy the popup owns from now on): lent to the current page when that page
    // shows the same group, then let go.
    virtual void showGroupInfo(std::unique_ptr<GroupInfoRecord> info) = 0;
    // The content built again: the group search when the player has no group (or forceSearch), else a new
    // own-group page over the group state's group data.
    virtual void setContent(bool forceSearch) = 0;
    // Whether the popup shows its group search, which takes the group lists (24304, 24310).
    virtual bool showsSearchPanel() const = 0;
    virtual void forwardGroupListMessage(const Message& message) = 0;
};

// The popup that shows one group before the player joins it (kind 33).
class IGroupJoinPopup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"group_join_popup"};
    virtual ~IGroupJoinPopup() = default;
    // A group's details (a copy the popup owns from now on); kept only when the popup holds none yet and
    // the group is the one it was opened for.
    virtual void showGroupInfo(std::unique_ptr<GroupInfoRecord> info) = 0;
};

// The profile popup (kind 63), which waits for one player's profile.
class IProfileMessageTaker {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"profile_message_taker"};
    virtual ~IProfileMessageTaker() = default;
    // True when the popup kept the message (the pointer is then null): it held none yet and the profile is
    // the player's it waits for. False leaves the message with the caller.
    virtual bool takeProfileMessage(MessagePtr& message) = 0;
};

// The record popup (kind 103), which shows the tally status (22161) and the group status (22165).
class IGroupRecordViews {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"group_record_views"};
    virtual ~IGroupRecordViews() = default;
    virtual void onMemberRecordChanged() = 0;
    virtual void onSecondRecordChanged() = 0;
    // The whole content built again (the membership changed).
    virtual void refreshPopup103() = 0;
};

// The open group popup (null when none answers).
IGroupPopup* findGroupPopup();
// While the group popup is open: the open paged popup's pages hear the message, then the group popup's
// current page; what they answer is not asked. Nothing without the group popup.
void offerToGroupPopup(const Message& message);

} // namespace ql
