#include "battle_view/state/BattleMode.h"

#include <algorithm>
#include <utility>

#include "app/ModeManager.h"
#include "net/BattleMessages.h"
#include "net/MessageFactory.h"
#include "net/MessageManager.h"

namespace ql {

BattleMode::BattleMode()
    : battleState(std::make_unique<ClientBattleState>()),
      sink_([this]() { return battleState.get(); }) {}

BattleMode::~BattleMode() = default;

void BattleMode::registerMode() {
    ModeManager::setModeFactory(ModeKind::kBattle, [](ModeManager&) { return std::make_unique<BattleMode>(); });
}

bool BattleMode::createLocalBattle(const LocalBattleOptions& options) {
    localBattle = std::make_unique<DeviceBattle>();
    localBattle->options = options;
    localBattle->options.hashSnapshots = true;
    DeviceBattle* battle = localBattle.get();
    localBattle->options.onViewerSnapshot = [battle](int32_t tick, const uint8_t* bytes, size_t length) {
        DeviceBattle::Snapshot snapshot;
        snapshot.tick = tick;
        if (bytes != nullptr) {
            snapshot.bytes.assign(bytes, bytes + length);
        }
        battle->snapshots.push_back(std::move(snapshot));
    };
    localBattle->result = runLocalBattle(localBattle->options);
    localBattle->options.onViewerSnapshot = nullptr;
    battleState->isLocalBattle = true;
    battleState->gameMode = options.mode;
    battleState->localPlayerIndex = 0;
    battleState->localTeam = 0;
    if (!localBattle->result.ok) {
        localBattle->snapshots.clear();
        return false;
    }
    return true;
}

bool BattleMode::receiveSnapshot(std::unique_ptr<Message24109> message) {
    std::unique_ptr<Message24109> whole = snapshotParts_.take(std::move(message));
    return whole != nullptr && battleState->addSnapshot(std::move(whole));
}

void BattleMode::enter() { speed = 1.0f; }

MessagePtr BattleMode::makeLeaveMessage() {
    constexpr int32_t kLeaveDeviceBattle = 14109;
    const MessageFactory factory;
    return factory.createMessage(kLeaveDeviceBattle);
}

void BattleMode::leave() {
    if (localBattle != nullptr && !sink_.ignoreSnapshots) {
        MessageManager* manager = MessageManager::global();
        MessagePtr message = manager != nullptr ? makeLeaveMessage() : nullptr;
        if (message != nullptr) {
            manager->sendMessage(std::move(message));
        }
    }
    sink_.ignoreSnapshots = true;
    snapshotParts_.clear();
}

void BattleMode::update(float time, float dt) {
    const float step = std::clamp(dt, 0.0f, 0.25f) * speed;
    if (localBattle != nullptr) {
        DeviceBattle& battle = *localBattle;
        battle.clock += step;
        const int64_t due = static_cast<int64_t>(battle.clock * 1000.0f) / ClientBattleState::kTickMs;
        while (battle.released < battle.snapshots.size() && battle.snapshots[battle.released].tick <= due) {
            const DeviceBattle::Snapshot& snapshot = battle.snapshots[battle.released];
            sink_.deliver(snapshot.tick, snapshot.bytes.data(), snapshot.bytes.size());
            ++battle.released;
        }
        battleState->update(battle.clock, step);
        decideLocalOutcome();
        return;
    }
    battleState->update(time, step);
}

void BattleMode::decideLocalOutcome() {
    DeviceBattle& battle = *localBattle;
    if (battleState->battleOutcome != -1 || battle.released < battle.snapshots.size()) {
        return;
    }
    // Everything is handed in: the outcome shows once playback has reached the last snapshot (or cannot
    // play at all, with fewer than three snapshots).
    const bool shownAll = battleState->bufferedCount() < 3 || !battleState->playing ||
                          battleState->displayTick >= battleState->newestTick() - 1;
    if (!shownAll) {
        return;
    }
    const int32_t winner = battle.result.winnerTeam;
    battleState->battleOutcome = winner < 0 ? 2 : (winner == battleState->localTeam ? 0 : 1);
}

} // namespace ql
