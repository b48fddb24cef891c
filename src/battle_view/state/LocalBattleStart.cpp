#include "battle_view/state/LocalBattleStart.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/LocalBattleLoadouts.h"
#include "app/ModeManager.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/GameModeSets.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table48Data.h"
#include "files/ResourceReloader.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"

namespace ql {

namespace {
constexpr int kCharacterTable = 16;
} // namespace

LocalBattleState& localBattleState() {
    static LocalBattleState state;
    return state;
}

std::vector<const GameData*> homeSelectedSkins(ModeManager& modes) {
    std::vector<const GameData*> skins;
    const auto* home = static_cast<HomeMode*>(modes.currentHomeMode());
    if (const HomeSettings* settings = home != nullptr ? home->logic().getProgress() : nullptr) {
        for (const GameData* row : settings->rowLists[HomeSettings::kSlotRows]) {
            if (row != nullptr && row->getTableId() == 29) {
                skins.push_back(row);
            }
        }
    }
    return skins;
}

void noteLocalBattleMode(int32_t mode, uint32_t seed) {
    LocalBattleState& state = localBattleState();
    state.gameMode = mode;
    state.setupBattleType = deviceBattleTypeForMode(mode);
    state.teamDraw = countsTeamScores(mode) ? static_cast<int32_t>(seed & 1u) : -1;
    ++state.starts;
}

void cacheDeviceBattleEntries(const BattleMode& battle) {
    // One entry per player with the rows of its first loadout's items.
    clearPlayerEntryCache();
    const Battle* simulation = battle.deviceBattle();
    for (int32_t i = 0; simulation != nullptr && i < simulation->getPlayerCount(); ++i) {
        PlayerEntry entry;
        if (const BattlePlayer* player = simulation->getPlayer(i); player != nullptr && !player->loadouts.empty()) {
            const Loadout& first = player->loadouts.front();
            const GameData* character = first.character != nullptr ? first.character->data : nullptr;
            buildRowList(entry, LoadoutItemSlots(first.itemRows), character);
        }
        playerEntryCache().push_back(std::move(entry));
    }
}

namespace {

// modeRow: the game-mode row of the fixed-row battle (its roster is one entry made from it); null for a
// battle of the characters the options name.
bool startDeviceBattle(ModeManager& modes, bool stopHomeLogic, const LocalBattleOptions& options,
                       const GameData* modeRow) {
    if (!ModeManager::hasModeFactory(ModeKind::kBattle)) {
        reportError("startLocalBattle: no battle mode is registered", false);
        return false;
    }
    auto* home = static_cast<HomeMode*>(modes.currentHomeMode());
    // The skins the home has selected for the player's characters go with the battle's set-up, and the
    // loadouts of the characters the player takes, from the player's state before the home goes.
    localBattleState().setup.characterSkins = homeSelectedSkins(modes);
    std::vector<const GameData*> roster;
    for (const std::string& name : options.characters) {
        roster.push_back(DataTables::findInTable(String(name.c_str()), kCharacterTable, nullptr));
    }
    localBattleState().setup.localLoadouts = buildLocalBattleLoadouts(
        roster, home != nullptr ? home->player() : nullptr, home != nullptr ? home->context() : nullptr);
    localBattleState().roster = modeRow != nullptr ? std::vector<const GameData*>{modeRow} : std::move(roster);
    if (stopHomeLogic) {
        if (home != nullptr) {
            // The commands the logic ran so far go in the final batch, so that the server's home stays in
            // step; the home's logic stops for good.
            home->stopLogic();
        }
    } else if (MessageManager* manager = MessageManager::global()) {
        auto batch = makeMessage<Message14102>();
        batch->finalBatch = true;
        manager->sendMessage(std::move(batch));
    }
    LocalBattleState& state = localBattleState();
    setLocalBattleFlag(true);
    noteLocalBattleMode(options.mode, options.seed);
    setHomeEntered(false);

    modes.setPendingKind(ModeKind::kBattle);
    modes.switchMode();
    auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
    if (battle == nullptr) {
        reportError("startLocalBattle: the battle mode did not become current", false);
        setLocalBattleFlag(false);
        return false;
    }
    if (!battle->createLocalBattle(options, state.setup)) {
        reportError(String("startLocalBattle: ") + battle->localBattle->result.error.c_str());
        battle->leaveBattle(); // back to the home
        return false;
    }
    cacheDeviceBattleEntries(*battle);
    // Content whose required part is in waits no longer for its optional part: it loads during the battle.
    if (ResourceReloader* reloader = ResourceReloader::instance();
        reloader != nullptr && reloader->getState() == ResourceReloader::kFirstPhaseDone) {
        debugLog("startLocalBattle: the optional content loads during the battle");
        reloader->startOptionalPhase();
    }
    return true;
}

} // namespace

bool startLocalBattle(ModeManager& modes, bool stopHomeLogic, const LocalBattleOptions& options) {
    return startDeviceBattle(modes, stopHomeLogic, options, nullptr);
}

bool startLocalBattle(ModeManager& modes, bool stopHomeLogic) {
    // The first battle's loadouts follow the player's own state.
    setLocalFixedLoadout(false);
    setLocalSecondEntry(false);
    const auto* row = static_cast<const Table48Data*>(DataTables::findInTable(String(kLocalBattleModeRow), 48, nullptr));
    if (row == nullptr) {
        reportError("startLocalBattle: the data has no game-mode row for the battle", false);
        return false;
    }
    // The fixed row's battle starts from a set-up of its own: nothing of an earlier start (a level, a map
    // flag, a test battle) carries over.
    localBattleState().setup = DeviceBattleSetup{};
    if (MessageManager* manager = MessageManager::global()) {
        manager->battleKind = row->getGameMode();
    }
    LocalBattleOptions options;
    options.mode = row->getGameMode();
    options.seed = kLocalBattleSeed;
    if (!startDeviceBattle(modes, stopHomeLogic, options, row)) {
        return false;
    }
    if (auto* battle = static_cast<BattleMode*>(modes.currentBattleMode())) {
        battle->deviceBattleKind = 1;
        if (ClientBattleState* state = battle->battleState.get()) {
            state->setBattleType(kLocalBattleType);
            state->startTick = kLocalBattleStartTick;
            // The set-up: the row's kind, the seed, the local player first, the battle type, one player of
            // the row, and its one participant: a fresh record with the fixed value and the roster's row.
            ClientBattleState::StartValues& setup = state->startValues;
            setup = ClientBattleState::StartValues{};
            setup.battleKind = row->getGameMode();
            setup.seed = kLocalBattleSeed;
            setup.ownIndex = 0;
            setup.battleType = kLocalBattleType;
            setup.playerCount = 1;
            setup.modeRow = row;
            BattleSetup& participant = setup.participants.emplace_back();
            participant.textRecord.value = kLocalParticipantValue;
            const std::vector<const GameData*>& roster = localBattleState().roster;
            participant.textRecord.rowA = roster.empty() || roster.front() == nullptr ? 0 : roster.front()->getGlobalId();
            setup.startTick = kLocalBattleStartTick;
        }
    }
    return true;
}

void installLocalBattleRequest(std::function<ModeManager*()> modes) {
    if (!modes) {
        MessageManager::setLocalBattleRequestHandler(nullptr);
        return;
    }
    MessageManager::setLocalBattleRequestHandler([modes = std::move(modes)] {
        if (ModeManager* manager = modes(); manager == nullptr || !startLocalBattle(*manager, true)) {
            reportError("the requested battle on the device did not start", false);
        }
    });
}

} // namespace ql
