#pragma once

#include <cstdint>
#include <vector>

// The home's checks before a start request (14355): whether the selected entry's game mode still has
// open slots in its selection, the per-kind codes the check uses, and the server's start block (20161):
// once the server has refused starts, every later start is refused on the device with a floating text.
// Main thread only (the block and the texts).

namespace ql {

class GameData;
class TeamRoom;

// The entry the home UI has selected, as the start check reads it.
struct StartEntry {
    int32_t kind = 0;                         // the game-mode kind (from its row, its table-48 row or its own int)
    std::vector<int32_t> participantSides;    // each participant's side; negative: none
    const std::vector<int32_t>* selection = nullptr; // the selected slots; null: no selection list
};

// The selected entry's game-mode kind, in this order: the kind its game-mode row gives (negative: no
// such row), the kind its table-48 row carries (its mode-kind column), then the entry's own int.
int32_t selectedEntryKind(int32_t gameModeRowKind, const GameData* modeTableRow, int32_t ownKind);
// The start entry of the home's held room: its kind by selectedEntryKind (the room references a table-48
// row, no game-mode row), each member's side its team in the room, the given selection (the home screen
// gives the room's closed places). Without a room, an entry of the own kind.
StartEntry startEntryForRoom(const TeamRoom* room, int32_t ownKind, const std::vector<int32_t>* selection);

// The players a match of the mode gathers: a stored count for the modes 6, 8, 9, 10, 14, 15, 18, 24, 28,
// 29 and 30; 1 for mode 13; 6 for every other mode.
int32_t modeCapacity(int32_t modeId);
// The slot count of a kind: its mode capacity (one table for both).
int32_t kindCodeForIndex(int32_t kind);
// No entry or no selection: true. Kinds 6 and 28: at most 8 selected. Kind 9: a mixed-side party is
// always open; otherwise open while a slot outside the party's own pair is unselected. Kind 20: closed
// when 0, 1, 2 or 3, 4, 5 are all selected. Other kinds: true.
bool hasOpenSlots(const StartEntry* entry);

// The text shown when a start is refused because the server blocked starts.
extern const char* const kStartBlockedText;
// The text shown when the server blocks starts (20161).
extern const char* const kStartsPausedText;

// Where anchored floating texts appear (stage units): the middle of the usable width, and 0.3 of the
// usable height outside battles, 0.33 in a battle of game-mode kind 5, 0.24 in other battles.
void floatingTextAnchor(float& x, float& y);
// The mode manager's start block (raised by 20161, never lowered); when raised and a popup manager
// exists, its floating text is shown at floatingTextAnchor first.
bool checkStartBlocked();
// Whether a server-opened popup opens with its pop: always while the home mode exists; otherwise only when
// the settings table's event-reporting switch is on, a battle runs (its battle manager exists with it) and
// the reward-list popup (kind 28) is open.
bool isPopupAnimationAllowed();
// The settings table's row of that switch (also the log-in event's switch); off without the row.
extern const char* const kEventReportingSetting;
bool isEventReportingOn();

// The server's 20161: the floating text of the block (when a popup manager exists), then the block.
void onStartsBlockedByServer();

enum class StartRequestResult { kSent, kNoOpenSlots, kBlocked, kNotSent };
// Starts the selected entry: nothing without open slots; then 14355 with flag 0 when the request's first
// flag is set, else with flag 1 unless checkStartBlocked answers true. kNotSent when not connected.
StartRequestResult requestStart(const StartEntry* entry, bool requestFirstFlag);

} // namespace ql
