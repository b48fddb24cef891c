#pragma once

#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "screens/cards/ScrollAreas.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"

// The small menus of actions on another player that the list screens open when a player's row, member
// slot or entry is pressed: the player info menu (a vertical list of player entries with the group-page
// and room panels beside the pressed one), the member menu and the row menu of a list screen, and what
// panel 8023 and 8019 do for a member. Main thread only.

namespace ql {

class HomePanelSet;
class MovieClip;
class ScrollView;

// Whether the player can be reached for a room: the player is in a group, the group's member list holds
// `member`, and the home model's value 84 is not 1 (without a home model the value counts as 0).
bool canReachMember(const LongId& member);

// The room popup (kind 32) for a reachable member: nothing when it is the top popup already; when it is
// open under another popup it is closed and a new one is shown forced; otherwise a new one is shown.
// True when a popup was shown.
bool openMemberRoomPopup();

// A player entry of a player info menu: the player's id, and where it is moving to (it stands still when
// its position and its move target differ by less than 1 on both axes).
class PlayerInfoEntry : public Sprite {
public:
    explicit PlayerInfoEntry(const LongId& player) : player_(player) {}

    const LongId& player() const { return player_; }
    void setMoveTarget(float x, float y) {
        targetX_ = x;
        targetY_ = y;
    }
    // The position and the move target together.
    void placeAt(float x, float y) {
        setPosition(x, y);
        setMoveTarget(x, y);
    }
    bool isMoving() const;

private:
    LongId player_;
    float targetX_ = 0.0f;
    float targetY_ = 0.0f;
};

class PlayerInfoMenu : public IButtonListener {
public:
    static constexpr int kGroupPanel = 8019;
    static constexpr int kRoomPanel = 8023;
    static constexpr int kEntryCapacity = 10;
    // The remembered y while no entry is selected.
    static constexpr float kNoY = -1e10f;
    // The parent clip's text field the list takes the place of.
    static constexpr const char* kListPlaceholder = "player_list_area";
    // Shown instead of the room popup for a player who cannot be reached.
    static constexpr const char* kUnreachableKey = "TID_PLAYER_MENU_NOT_REACHABLE";

    // `owner` hears what the menu forwards (may be null); `parentClip` must be given (a null one is
    // reported, and the menu then has no list). The list is the scroll area over the parent's placeholder
    // text field (makeScrollFromNamedPlaceholder: vertical, no zoom; a missing field is reported); the
    // parent is made interactive; the panel set goes under the parent with panels 8019 and 8023.
    PlayerInfoMenu(IButtonListener* owner, MovieClip* parentClip, float offset);
    ~PlayerInfoMenu() override;
    PlayerInfoMenu(const PlayerInfoMenu&) = delete;
    PlayerInfoMenu& operator=(const PlayerInfoMenu&) = delete;

    // The entry pressed: with ignoreMovingEntries set, nothing while the entry is still moving. Otherwise
    // the entry and its y are kept, panel 8023 shows only when the entry's player can be reached, and the
    // panels open beside the entry for its player (pressing the same entry again closes them).
    virtual void openFor(PlayerInfoEntry& entry);
    // The panels: 8019 opens the group page for the player the panels show, 8023 the room popup for a
    // reachable player (else a centred notice); both then close the panels and forget the entry. Any other
    // button does nothing.
    virtual void onPanelPressed(Button& panel);
    void onButtonPressed(Button& button) override { onPanelPressed(button); }
    const String& listenerText() const override;
    // A press the menu does not handle, handed to the owner.
    void forwardToOwner(Button& button);

    // Takes the entry into the list at (x, y) (a null one is ignored); answers it.
    PlayerInfoEntry* addEntry(std::unique_ptr<PlayerInfoEntry> entry, float x, float y);
    // Per frame: the list, the panels' transition; the panels close when the selected entry moves.
    void update(float dt);
    // The panels close, no entry is selected and the remembered y is kNoY again.
    void reset();

    void setIgnoreMovingEntries(bool ignore) { ignoreMoving_ = ignore; }
    ScrollView* scrollView() const { return scrolls_.second.get(); }
    HomePanelSet& panelSet() const { return *panelSet_; }
    PlayerInfoEntry* selected() const { return selected_; }
    float selectedY() const { return selectedY_; }
    float offset() const { return offset_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }

private:
    IButtonListener* owner_ = nullptr; // not owned
    MovieClip* parent_ = nullptr;      // not owned
    ScrollSlots scrolls_; // the list is the second slot's view
    std::vector<std::unique_ptr<PlayerInfoEntry>> entries_; // shown in the list's content
    std::unique_ptr<HomePanelSet> panelSet_;
    PlayerInfoEntry* selected_ = nullptr;
    DisplayObject* tracked_ = nullptr; // the selected entry as the per-frame tick follows it
    float selectedY_ = kNoY;
    bool ignoreMoving_ = false;
    float offset_ = 0.0f;
    float timer_ = 0.0f;
};

// A member row of a list screen, as its member menu opens for it.
struct MemberMenuRow {
    LongId playerId;
    LongId groupId;
    String name;
    // 1 a member whose own row refuses the menu (the self check), 3 a member the menu is not offered for.
    int memberKind = 0;
    bool flagged = false;
    DisplayObject* anchor = nullptr; // the row (the menu opens beside it)
};

namespace member_menu {
inline constexpr int kHiddenPanel = 8026;
inline constexpr float kOffsetPerWidth = -0.4f;
inline constexpr const char* kNotOfferedKey = "TID_MEMBER_MENU_NOT_OFFERED";
} // namespace member_menu

// The member menu of a list screen: for a member of kind 3 a centred notice only. Otherwise panel 8026 is
// hidden and the menu opens beside the row for the row's player, the relationship panel shown for a row
// of the player's own group or a flagged member, at an x offset of -0.4 row widths, with the self check
// for a member of kind 1; the row is then kept in `kept`. True when the menu opened.
bool openMemberMenu(HomePanelSet& menu, const MemberMenuRow& row, MemberMenuRow& kept);

// The row menu of a list screen with three menus: all three close, then the third opens beside the row
// for the row's player (the self check on; the side by the right edge). True when it opened.
bool openRowMenu(HomePanelSet* const (&menus)[3], const LongId& player, DisplayObject& row);

} // namespace ql
