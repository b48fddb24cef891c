#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Button.h"

// The card of one group entry in a list of groups: a game button over a card clip with the group type's
// icon, an action button whose text, number and enabled state follow the entry's join state, the member
// count, a badge naming a data row and a highlighted look.
//
// The action button (the clip's child "action_btn") takes the entry's join state g and the player's own
// state e, in this order of rules:
//   second value set and not closed         text F, number 1, off
//   g = 8 / 7 / 6                           text A / B / C, number 0, off
//   e is not 6                              default text, number 1, on
//   g = 10 or 11                            default text, number 1, on
//   g = 1                                   default text, number 0 (1 when the player's record asks), on
//   g = 2                                   text D, number 0, on
//   g = 3                                   text E, number 0, off
//   g = 4, 5 or 9                           default text, number 1, on
//   any other g                             no text, number 0, off
// The member count shows as frame min(max(count, 1), 3) of its clip for limits below 4, else frame 0 with
// the text "count/limit". The card's clip stops at "open", "open_lit", "closed" or "closed_lit".
// A press tells the listener, then the secondary listener. As a listener of its own buttons the card names
// itself by its button name.

namespace ql {

class MovieClip;
class TextField;

namespace group_card {
inline constexpr const char kClipFile[] = "builtin/group_card.qc";
inline constexpr const char kExport[] = "group_card";
inline constexpr const char kActionButton[] = "action_btn";
inline constexpr const char kActionText[] = "label";
inline constexpr const char kActionNumber[] = "number";
inline constexpr const char kActionOnLabel[] = "on";
inline constexpr const char kActionOffLabel[] = "off";
inline constexpr const char kCountClip[] = "members";
inline constexpr const char kCountText[] = "members_text";
inline constexpr const char kCountFormat[] = "%1/%2";
inline constexpr const char kBadge[] = "badge";
inline constexpr const char kBadgeInfo[] = "badge_info";
inline constexpr const char kBadgeInfoText[] = "badge_text";
inline constexpr const char kSpecialBadgeExport[] = "badge_special"; // badge kinds 14 and 15
inline constexpr const char kEventBadgeExport[] = "badge_event";     // badge kind 18
// The card's four looks: closed or open, highlighted or not.
inline constexpr const char kLookLabels[2][2][12] = {{"open", "open_lit"}, {"closed", "closed_lit"}};
// The type icon parts: one for each of the types 1, 5, 4, 7, 8, 14, 15 and 16, one shared by the others
// of 2 to 13 (the set bits of 3971 from type 2).
inline constexpr int kOwnIconTypes[8] = {1, 5, 4, 7, 8, 14, 15, 16};
inline constexpr const char kIconNames[9][12] = {"icon_1", "icon_5", "icon_4", "icon_7", "icon_8",
                                                 "icon_14", "icon_15", "icon_16", "icon_other"};
inline constexpr unsigned kSharedIconTypeBits = 3971;
inline constexpr int kSharedIconFirstType = 2;
inline constexpr int kNoIcon = -1;
} // namespace group_card

// One entry of the group list.
struct GroupEntry {
    int groupId = 0;
    int type = 0;
    bool secondValue = false;
    bool closed = false;
    int memberCount = 0;
    int memberLimit = 0;
    // The badge's data row (its GlobalId; -1: none), its kind and its text. Kinds 14, 15 and 18 show the
    // card's own badges, any other the row's clip (its clip file and export).
    int badgeRowId = -1;
    int badgeKind = 0;
    String badgeText;
};

// What the card asks of the player and the group state.
class IGroupCardPlayer {
public:
    virtual ~IGroupCardPlayer() = default;
    // The join state of the entry for the player's own group.
    virtual int joinState(const GroupEntry& entry) const = 0;
    // The player's own state.
    virtual int ownState() const = 0;
    // Whether the player's record asks for the number on a join state of 1.
    virtual bool recordAsksNumber() const = 0;
};

// The card's second listener, told after the first.
class IGroupCardListener {
public:
    virtual ~IGroupCardListener() = default;
    virtual void onGroupCardPressed(class GroupCard& card) = 0;
};

class GroupCard : public ListeningGameButton {
public:
    enum class ActionText { None, Default, A, B, C, D, E, F };
    struct Action {
        ActionText text = ActionText::None;
        int number = 0;
        bool enabled = false;
    };
    // The action button's text, number and state for an entry (the rules above).
    static Action chooseAction(const GroupEntry& entry, int joinState, int ownState, bool recordAsksNumber);
    // The icon part shown for a type (an index of kIconNames; kNoIcon for a type without one).
    static int iconIndex(int type);

    // Over a given card clip (null: the built-in card).
    GroupCard(std::unique_ptr<MovieClip> clip, const IGroupCardPlayer* player);
    ~GroupCard() override;

    // Pointers cleared, the highlight pair set, no badge row, empty texts.
    void reset();
    void setEntry(const GroupEntry* entry) { entry_ = entry; }
    const GroupEntry* entry() const { return entry_; }
    // The highlight pair (both set after reset): a type-1 entry is highlighted while both are set.
    void setHighlight(bool first, bool second) {
        highlightPair_[0] = first;
        highlightPair_[1] = second;
    }
    void setSecondaryListener(IGroupCardListener* listener) { secondary_ = listener; }
    // Shows the entry: icons, the action button, the member count, the badge and the look.
    void refresh();

    const String& statusText() const { return status_; }
    GameButton* actionButton() const { return action_; }
    // Frame of the member count clip (-1 without one) and its text.
    int countFrame() const;
    String countText() const;
    // The badge clip made for the current badge row (null when none).
    MovieClip* badgeClip() const { return badgeClip_.get(); }
    int badgeChanges() const { return badgeChanges_; }

    void onButtonPressed(Button& button) override;

protected:
    void notifyListener() override;

private:
    void showAction(const Action& action);
    void showBadge();

    const IGroupCardPlayer* player_ = nullptr;
    IGroupCardListener* secondary_ = nullptr;
    String status_;
    const GroupEntry* entry_ = nullptr;
    int badgeRowId_ = -1;
    int badgeKind_ = 0;
    int lastBadgeRowId_ = -1;
    String lastStatus_;
    bool highlightPair_[2] = {true, true};
    std::unique_ptr<MovieClip> badgeClip_; // shown in the badge part
    GameButton* action_ = nullptr;
    int badgeChanges_ = 0;
};

// The built-in card clip file (registered once).
void registerGroupCardParts();

} // namespace ql
