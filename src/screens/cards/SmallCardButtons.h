#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/GroupState.h"
#include "core/LongId.h"
#include "core/String.h"
#include "ui/Button.h"

// Small game buttons of the item lists: the shop's end card that names the item an account link grants and
// opens the account service's window, the button of one quick message, and the button of one group with
// its join-request badge. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class HomeScreenHolder;
class MovieClip;
class Table40Data;
class Table52Data;
struct RewardEntry;

namespace end_card {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "end_card";
// The header child and its text, the description text and its two placeholders: the item's name and the
// account service's name.
inline constexpr const char kHeader[] = "header";
inline constexpr const char kHeaderText[] = "header_text";
inline constexpr const char kHeaderKey[] = "TID_END_CARD_HEADER";
inline constexpr const char kDescription[] = "description";
inline constexpr const char kTextKey[] = "TID_END_CARD_TEXT";
inline constexpr const char kItemPlaceholder[] = "<ITEM>";
inline constexpr const char kServicePlaceholder[] = "<SERVICE>";
inline constexpr const char kServiceName[] = "QLID";
// The item (table 29) the account link grants.
inline constexpr int kRewardItemTable = 29;
inline constexpr const char kRewardItemRow[] = "bow";
// The popups that leave the screen uncovered for the card (the shop, the shop's shelf) and the reward list
// popup a reward card closes first.
inline constexpr int kShopPopupKind = 6;
inline constexpr int kShelfPopupKind = 113;
inline constexpr int kRewardPopupKind = 104;
} // namespace end_card

// Refreshes the running home's screen, then: true unless the popup manager's top popup (closing or not)
// exists and is of neither kind 6 nor kind 113.
bool isScreenUncovered();
// Sets the holder's account-window state (waiting for the window) when it is not yet set.
void markAccountWindowOpened(HomeScreenHolder& holder);
// The account card's action: when the screen is uncovered, the account service's window is not open and
// the configuration notice (value 6) does not apply, the holder is marked and the window opens (empty view
// name). True when it opened.
bool openAccountWindowFromCard();
// The same for a reward card: the open reward list popup (kind 104) closes first, and while it goes it
// does not count as the top popup.
bool openAccountWindowFromReward();

// The fixed end card of the shop's panel row.
class EndCard final : public GameButton {
public:
    // The card over the export of the clip file with its description from the text key; null when the
    // export cannot be made (reported).
    static std::unique_ptr<EndCard> create(const String& clipFile, const String& textKey);
    EndCard();
    ~EndCard() override;
    // Clears the two values and takes the clip; the header's text and the description (the item's name and
    // the service's name in the localized text key) when the clip has them.
    void setup(std::unique_ptr<MovieClip> clip, const String& textKey);

    int32_t firstValue() const { return values_[0]; }
    int32_t secondValue() const { return values_[1]; }
    // Whether the last press opened the account window.
    bool lastPressOpened() const { return lastPressOpened_; }

protected:
    // The button's own sound, lock message or callback, then the account card's action.
    void notifyListener() override;

private:
    std::vector<std::unique_ptr<DisplayObject>> objects_;
    std::vector<std::unique_ptr<RewardEntry>> rewards_;
    int32_t values_[2] = {0, 0};
    bool lastPressOpened_ = false;
};

namespace quick_message {
// The frame a quick message's clip stands at (its last frame without the label).
inline constexpr const char kShownLabel[] = "shown";
} // namespace quick_message

// The clip file and export a quick-message row (table 40) names: Text2 and Text3.
const String& quickMessageClipFile(const Table40Data& row);
const String& quickMessageClipExport(const Table40Data& row);

// The button of one quick message in the social panel's lists; its clip is the one the table-52 row names
// when it was made from one, else the one of the quick-message row.
class QuickMessageItem final : public GameButton {
public:
    QuickMessageItem(const Table40Data& row, const Table52Data* variant, IButtonListener* owner);
    static std::unique_ptr<QuickMessageItem> create(const Table40Data& row, const Table52Data* variant,
                                                    IButtonListener* owner) {
        return std::make_unique<QuickMessageItem>(row, variant, owner);
    }
    ~QuickMessageItem() override;

    const Table40Data& row() const { return *row_; }
    IButtonListener* owner() const { return owner_; }
    // The GlobalId of the table-52 row it was made from (0 without one).
    int32_t variantId() const { return variantId_; }

private:
    const Table40Data* row_;
    IButtonListener* owner_;
    int32_t variantId_ = 0;
};

namespace group_entry_button {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "group_entry_button";
// The child the button keeps: its join-request badge.
inline constexpr const char kBadge[] = "badge";
} // namespace group_entry_button

// The button of one group; its badge says whether the player's own group has join requests to handle.
class GroupEntryButton final : public GameButton, public IButtonListener {
public:
    // Over its stored clip (every clip stopped), interactive, keeping the record; the group id stays empty
    // until the list that shows the button gives it one.
    explicit GroupEntryButton(const GroupRecord& record);
    static std::unique_ptr<GroupEntryButton> create(const GroupRecord& record) {
        return std::make_unique<GroupEntryButton>(record);
    }
    ~GroupEntryButton() override;

    // As the listener of its parts the button names itself and takes no presses.
    const String& listenerText() const override;
    void onButtonPressed(Button&) override {}

    // badge = hasPendingJoinRequests of the button's group.
    void refreshBadge();
    bool hasBadge() const { return badge_; }
    // Whether the group of that id is the player's own with a join request waiting that the player has not
    // seen (GroupState::hasNewStreamEntries); false for a null id and without a group state.
    static bool hasPendingJoinRequests(const LongId& groupId);
    const GroupRecord& record() const { return record_; }
    const LongId& groupId() const { return groupId_; }
    void setGroupId(const LongId& groupId) { groupId_ = groupId; }
    // The clip's badge child (null without the clip or the child).
    DisplayObject* badgeChild() const { return badgeChild_; }
    // An object the button keeps (deleted with it).
    void setOwned(std::unique_ptr<DisplayObject> object);
    DisplayObject* owned() const { return owned_.get(); }

private:
    GroupRecord record_;
    std::unique_ptr<DisplayObject> owned_;
    DisplayObject* badgeChild_ = nullptr;
    LongId groupId_;
    bool badge_ = false;
};

} // namespace ql
