#pragma once

#include <cstdint>
#include <vector>

#include "app/LocalBattleLoadouts.h"

// What the battle start of the home gives a battle simulated on the device beyond its mode, map, seed and
// roster (LocalBattleOptions): filled before the battle mode builds the battle, applied by
// BattleMode::createLocalBattle. Main thread only.

namespace ql {

class GameData;

struct DeviceBattleSetup {
    // The battle's setup flag (kept on the battle, Battle::setupFlag).
    bool setupBattleFlag = false;
    // The start value of the battle (Battle::startValue; the snapshots carry it).
    int32_t setupMapFlag = 0;
    // With a battle of kind 2: the local player is the named opponent of a localized text.
    bool namedOpponentSetup = false;
    // The level of the local player's loadouts (0 or less: as the roster gives it).
    int32_t setupLevel = 0;
    // The loadouts built from the player's state for the local player's characters (buildLocalBattleLoadouts):
    // a loadout of the battle whose character one of them names takes its level (a level of 0 or less
    // leaves the roster's). setupLevel, when above 0, comes after them.
    std::vector<LocalBattleLoadout> localLoadouts;
    // A test battle: the battle's test flag, and its level setting 4.
    bool setupTestFlag = false;
    int32_t setupBattleLevel = 0;
    // Handed to the battle's start (Battle::startList).
    std::vector<int32_t> setupStartList;
    // Shown with the local player's name (its player entry's name row); null: none.
    const GameData* setupExtraRow = nullptr;
    // Battle modifiers added to the battle (each once), and the start option.
    std::vector<int32_t> modifierIds;
    int32_t startOption = 0;
    // The skin the local player chose (a table-29 row, the home's selection or the run's choice; null:
    // none). Its loadouts whose character the skin dresses take it as their first presentation row.
    const GameData* chosenSkin = nullptr;
    // The skins the home has selected for the player's characters (table-29 rows, one per character: the
    // home settings' slot rows of table 29). A loadout takes the first of them that dresses its character
    // (skinDressesCharacter) as its first presentation row (its character entry's skin), unless the chosen
    // skin dresses it.
    std::vector<const GameData*> characterSkins;
    // How the local player's aimed ground attacks are placed (its player entry's placementScheme).
    int32_t placementScheme = 0;
    // The battle's presentation options (ClientBattleState::battleOptions).
    std::vector<int32_t> battleOptions;
    // The type of the presentation's selection record for the battle: type 3 turns the start delay off in a
    // battle of variant 8 (the characters act from the first tick).
    int32_t selectionRecordType = 0;
};

// The skin dresses the character: a table-29 row whose partner names that character or none.
bool skinDressesCharacter(const GameData* skin, const GameData* character);

// The localized text that names the opponent of a named-opponent battle.
inline constexpr const char* kNamedOpponentTextKey = "TID_NAMED_OPPONENT";

} // namespace ql
