#pragma once

#include <memory>

#include "app/GroupViews.h"
#include "core/LongId.h"
#include "ui/Popup.h"

// The popup that shows one group before the player joins it (kind 33, which it shares with the request
// panel: made by name). It is opened for a group id and waits for that group's details (24301, handed on by
// the group state through IGroupJoinPopup): a full group (30 members or more) offers only its first button,
// moved to the middle, and names the group in its text; a group with room offers both buttons and shows the
// join details. The first button then joins the group (GroupState::joinGroup), every button closes the
// popup. Main thread only.

namespace ql {

class Button;
class GroupInfoRecord;
class HeldName;

namespace group_join_popup {
inline constexpr const char kClipFile[] = "ui/group_popups.qc";
inline constexpr const char kExport[] = "group_join_popup";
inline constexpr const char kDescription[] = "description";
inline constexpr const char kFirstButton[] = "button_a";
inline constexpr const char kSecondButton[] = "button_b";
inline constexpr const char kDetails[] = "join_details";
inline constexpr int kFirstId = 1;
inline constexpr int kSecondId = 2;
// A group of this many members has no free place.
inline constexpr int32_t kFullMemberCount = 30;
inline constexpr const char kNameToken[] = "<NAME>";
inline constexpr const char kFullTitleKey[] = "TID_GROUP_JOIN_FULL_TITLE";
inline constexpr const char kFullTextKey[] = "TID_GROUP_JOIN_FULL_TEXT";
inline constexpr const char kFullButtonKey[] = "TID_GROUP_JOIN_FULL_OK";
inline constexpr const char kTitleKey[] = "TID_GROUP_JOIN_TITLE";
inline constexpr const char kTextKey[] = "TID_GROUP_JOIN_TEXT";
inline constexpr const char kJoinButtonKey[] = "TID_GROUP_JOIN_JOIN";
inline constexpr const char kCancelButtonKey[] = "TID_GROUP_JOIN_CANCEL";
} // namespace group_join_popup

class GroupJoinPopup final : public Popup, public IGroupJoinPopup {
public:
    static constexpr int kKind = group_views::kGroupJoinPopupKind;
    static constexpr PopupInterfaceTag kPopupInterface{"group_join"};
    using PopupTagOwner = GroupJoinPopup;
    void* popupInterface(const PopupInterfaceTag& tag) override;

    // What the popup shows: nothing yet (0), a full group (1), a group with room (2).
    enum State { kWaiting = 0, kFull = 1, kOpen = 2 };

    // Both buttons and the join details hidden until the group's details come.
    explicit GroupJoinPopup(const LongId& groupId);
    ~GroupJoinPopup() override;

    // Kept when the popup holds no details yet and they are the group's it was opened for; otherwise let go.
    void showGroupInfo(std::unique_ptr<GroupInfoRecord> info) override;

    const LongId& groupId() const { return groupId_; }
    State state() const { return state_; }
    const GroupInfoRecord* record() const { return record_.get(); }
    Button* firstButton() const { return first_; }
    Button* secondButton() const { return second_; }

    // The first button joins the group while it has room; every button closes the popup.
    void onActionButton(Button* button, int id) override;

private:
    std::unique_ptr<HeldName> file_; // the clip file, held while the popup stands
    LongId groupId_;
    std::unique_ptr<GroupInfoRecord> record_;
    State state_ = kWaiting;
    Button* first_ = nullptr;
    Button* second_ = nullptr;
};

// The popup's place in the popup kind registry (made by its openers, by name, for a group id).
void registerGroupJoinPopupKind();

} // namespace ql
