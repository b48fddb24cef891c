#pragma once

#include <vector>

#include "net/BattleSetup.h"

// The player entries of the battle being set up (a battle setup's players, or the roster of a battle on
// the device), kept until the battle mode goes or the next battle starts. An entry is a deep copy: its
// row set, row list and row table are its own; the rows they name are shared data. Main thread only.

namespace ql {

struct BattlePlayerEntry;
class ClientBattleState;
class GameData;

using PlayerEntry = BattleSetupPlayer;

std::vector<PlayerEntry>& playerEntryCache();
// Deletes every cached entry.
void clearPlayerEntryCache();

// A collection of a player's items as a battle entry asks it: the row it holds for a character row and
// a slot number (1 to 5), or null for none.
class ItemSlotCollection {
public:
    virtual ~ItemSlotCollection() = default;
    virtual const GameData* rowForSlot(const GameData* characterRow, int32_t slot) const = 0;
};

// The items of a device battle's loadout (item rows as GlobalIds, in slot order): slot n is the n-th row
// (0 or missing: none), whatever the character row.
class LoadoutItemSlots final : public ItemSlotCollection {
public:
    explicit LoadoutItemSlots(const std::vector<int32_t>& itemRows) : itemRows_(itemRows) {}
    const GameData* rowForSlot(const GameData* characterRow, int32_t slot) const override;

private:
    const std::vector<int32_t>& itemRows_;
};

// A new row list for the entry: slots 1 to 5 hold the GlobalId of the row the collection answers for the
// character row and that slot (0 for none); slot 0 stays unused.
void buildRowList(PlayerEntry& entry, const ItemSlotCollection& collection, const GameData* characterRow);

// The selected character's record of a battle player entry from a setup's item: the item's character
// row, and from its chosen rows of table 53 (rowTable) the emotes (rows of a panel slot) and the pins (rows
// of no slot), each list cut to five; references that name no such row are left out. `muted`: the player's emote mute choice.
// The item's skin (a table-29 row that dresses the character) becomes the entry's chosen skin.
void takeSelectedCharacter(BattlePlayerEntry& entry, const PlayerEntry& item, bool muted);
// The same for every player entry of a battle start's participants (participant i is player i; its first
// item is the selected character). Participants without items leave their entries as they are.
void takeSelectedCharacters(ClientBattleState& state, const std::vector<const BattleSetup*>& participants);

} // namespace ql
