#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/HomeActionPopup.h"
#include "app/HomeShortcuts.h"
#include "app/ModelPopupLinks.h"
#include "core/LongId.h"
#include "core/String.h"
#include "scene3d/ModelHolder.h"
#include "home/HomeEntry.h"
#include "ui/ListWidget.h"
#include "ui/MessageDrivenWidget.h"
#include "ui/Popup.h"
#include "ui/SettingsForm.h"

// The small operations through which the home's screens reach the player model and tell the home what a
// press changed: the accessors over the running home mode, the player settings word, the row queue's
// commands, the row information bubble and the invitation action. Main thread only.

namespace ql {

class Button;
class DisplayObject;
class GameData;
class GroupMemberStatus;
class HomeContext;
class HomeMode;
struct HomeSelections;
class HomeSettings;
class MemberIdentity;
class PlayerState;
class TransientPopup;

// The home context of the running home mode's logic; null outside the home.
HomeContext* currentHomeContext();
// The linked context (the settings record) of that home context; null outside the home or without a
// logic context.
HomeSettings* currentLinkedContext();
// Whether the home model of `home` (null: the running home) exists and holds 1 for the key.
bool isHomeModelValueSet(HomeMode* home, int key);
// The player's state: in a battle the one its battle mode was given, when it has one; else the running
// home's; else that of the home data waiting for the home (null when there is none).
const PlayerState* currentPlayerState();
// The running home's selections as the row queue (null outside the home or without selections).
HomeSelections* currentRowQueue();
// The member entry of the group whose id is the player's; null when none.
const MemberIdentity* findOwnEntry(const GroupMemberStatus& group, const LongId& player);
// False without a group, a running home or a player state, or when the group has no entry for the
// player; true when that entry's flag (value1) is set; else true exactly when the group's first value
// is 0.
bool isOwnEntryFlagged(const GroupMemberStatus* group);
// The same for a given player state.
bool isOwnEntryFlagged(const GroupMemberStatus* group, const PlayerState* player);

// ---- the player settings word ----
uint32_t setSettingBit8(uint32_t word, bool on);
uint32_t setSettingBit4(uint32_t word, bool on);
// A copy of the word on the heap, made through its byte form.
std::unique_ptr<int32_t> cloneSettings(uint32_t word);
// Queues the player's settings word with bit 3 (value 8) or bit 0 (value 1) inverted relative to the
// player's current value (a 552 command); false outside the home.
bool toggleSettingBit8();
bool toggleSettingBit1();
// Kind 1, 4 or 8 clears bit 0, 2 or 3; another kind is reported and the word comes back unchanged.
uint32_t clearSettingByKind(uint32_t word, int kind);

// ---- home refresh ----
// What every press tells the home first (`full` 0) and a shown popup asks for (`full` 1): the top popup is
// refreshed and the home screen with it; a full refresh also drops the transient bubble. Nothing outside the
// home.
void closeHomeOverlays(HomeMode* home, bool full);

// ---- the row queue ----
// Queues a 565 command with the row of the queue's first selected entry; false without one.
bool sendQueueHeadRowCommand(HomeMode* home = nullptr);

// The row's stage popup (kind 160, the screens' maker's) shown without centring, force or backing; whether
// the popup manager kept it (false without the maker).
bool showRowPopup(const GameData* row);
bool showRowPopup(const GameData* row, int extra);

// An entry's action content, of two kinds. The borrowing kind (entryNumber set) acts: its action queues a
// 528 command with the entry's number and code 27. The owning kind holds a copy of a type-54 entry (made
// by createEntryActionContent): it is actionable, is marked handled once the player dealt with it, and
// queues nothing.
struct EntryActionContent {
    static constexpr int32_t kActionCode = 27;
    static constexpr int32_t kOwnedEntryType = 54;
    EntryActionContent() = default;
    explicit EntryActionContent(int32_t number, HomeMode* mode = nullptr) : entryNumber(number), home(mode) {}
    int32_t entryNumber = 0;
    HomeMode* home = nullptr; // null: the running home
    std::unique_ptr<HomeEntry> ownedEntry;
    bool handled = false;
    bool act() const;
    // The owning kind only; the borrowing kind is never marked.
    void markHandled() {
        if (ownedEntry != nullptr) {
            handled = true;
        }
    }
    bool isActionable() const { return ownedEntry != nullptr; }
};
// The owning content over a copy of the entry when the entry is of type 54; null otherwise.
std::unique_ptr<EntryActionContent> createEntryActionContent(const HomeEntry* entry);

// ---- bubbles and actions ----
// The row's information bubble (id = `kind`) centred below the anchor's stage bounds; when that bubble is
// shown already, the top popup is refreshed instead. The bubble, or null when none was shown.
TransientPopup* showRowInfoBubble(DisplayObject* anchor, const GameData* row, int kind);
// An item's information bubble beside the anchor (above it, below when there is no room): the item's name,
// with " x<amount>" for an amount above 1; `id` is the bubble's id. It replaces the transient popup shown
// before. The bubble, or null without a popup manager, an anchor or an item.
TransientPopup* showItemInfoBubble(DisplayObject* anchor, const GameData* item, int32_t id, int32_t amount);

// What an invitation goes to: a target that accepts gets the client message, else the home context acts
// on its id, else a message floats.
struct InviteTarget {
    LongId id;
    std::function<bool()> accepts;
    // The message type sent to an accepting target (the join or the request of the group messages).
    int32_t messageType = 0;
    std::function<void()> resume;
};
// 1 a message was sent, 2 the home acted on the id, 0 the refusal message floated.
int sendInviteAction(InviteTarget& target, const std::function<bool(const LongId&)>& homeActs);

// ---- press actions of the home's popups ----
// Each press first tells the home (closeHomeOverlays with `full` 0); `home` null: the running home.

// Unlocks an item: queues a 557 command for the stored item (paid with the premium currency), refreshes
// the top popup (a shown bubble stays), then closes the popup. Whether the command was queued.
struct UnlockAndCloseAction {
    int32_t itemIndex = 0;
    HomeMode* home = nullptr;
    bool press(Popup& popup) const;
};

// Switches the player's grade flag of a row: queues a 547 command with the row and the flag's inverse,
// and floats the message of the old state (`wasOnMessage` when the flag was on). Whether it was queued.
struct GradeFlagSwitchAction {
    const GameData* row = nullptr;
    String wasOnMessage;
    String wasOffMessage;
    HomeMode* home = nullptr;
    bool press() const;
};

// Disables and hides its two buttons (either may be null), then queues a 562 command with the row.
struct CheckItemAction {
    const GameData* row = nullptr;
    Button* first = nullptr;
    Button* second = nullptr;
    HomeMode* home = nullptr;
    bool press() const;
};

// A reward notice (kind 146): its action button closes it; the button with id 0, the first time only,
// also flies the stored amount (kind 1) from the pressed button and queues a 528 command with the stored
// entry value and code 28.
// Opened for a home entry of type 51 it is a question of the popup parts: a title, the entry's first two
// numbers in its message, its third (the amount that flies) centred in the info part, and one button with
// id 0, or id 1 for an entry whose second flag is set (that button only closes the notice: no reward); an
// outside tap closes it while the entry's second flag is set, and always once its reward has started; the
// command takes the entry's number.
class RewardNoticePopup : public Popup146 {
public:
    static constexpr int32_t kLogCode = 28;
    static constexpr int kFlyingKind = 1;
    RewardNoticePopup(int32_t amount, int32_t entryValue, HomeMode* home = nullptr);
    RewardNoticePopup(const HomeEntry& entry, HomeMode* home);
    void onActionButton(Button* button, int id) override;
    bool rewarded() const { return rewarded_; }
    Button* actionButton() const { return action_; }
    int actionButtonId() const { return buttonId_; }

private:
    int32_t amount_ = 0;
    int32_t entryValue_ = 0;
    HomeMode* home_ = nullptr;
    Button* action_ = nullptr; // the entry's question: its one button
    int buttonId_ = 0;         // the id that button answers with
    bool rewarded_ = false;
};

// The settings form's hooks over the running home and the server connection. The messages name the form's
// row of data table 8 (mainRow / rowA) by its global id.
SettingsForm::Hooks makeHomeSettingsFormHooks(HomeMode* home, int32_t cost);
// A row of data table 8 picked at random (rand() modulo the row count) as the settings form shows it: its
// name, and its name and first text; an empty row without the table.
SettingsStyleRow randomSettingsFormRow();

} // namespace ql
