#include "battle/BattleReplay.h"

#include <algorithm>

#include "battle/Battle.h"

namespace ql {

void BattleReplayLog::record(int32_t tick, int32_t player, const std::vector<BattleInputCommand>& commands) {
    if (!commands.empty() && tick >= furthestTick_) {
        entries_.push_back({tick, player, commands});
    }
}

void BattleReplayLog::queueRecorded(Battle& battle) const {
    const int32_t tick = battle.getTick();
    if (tick >= furthestTick_) {
        return;
    }
    auto next = std::lower_bound(entries_.begin(), entries_.end(), tick,
                                 [](const Entry& entry, int32_t at) { return entry.tick < at; });
    for (; next != entries_.end() && next->tick == tick; ++next) {
        battle.queueCommands(next->player, next->commands);
    }
}

int32_t BattleReplayLog::stepTo(Battle& battle, int32_t target, int32_t limit,
                                const std::vector<LocalDebugCommand>& debug) const {
    BattleListener* heard = battle.outsideListener();
    battle.setListener(nullptr);
    // The kept commands are in tick order: start at the first one of the battle's tick.
    auto next = std::lower_bound(entries_.begin(), entries_.end(), battle.getTick(),
                                 [](const Entry& entry, int32_t tick) { return entry.tick < tick; });
    while (battle.getTick() < target && battle.getTick() < limit && !battle.hasEnded()) {
        for (; next != entries_.end() && next->tick == battle.getTick(); ++next) {
            battle.queueCommands(next->player, next->commands);
        }
        battle.beginInputFrame();
        for (const LocalDebugCommand& command : debug) {
            if (command.tick == battle.getTick()) {
                battle.applyDebugCommand(command.code, command.player);
            }
        }
        battle.runTicks(1);
    }
    battle.setListener(heard);
    // The frame clock goes on from the tick reached, not from where the battle was (half a tick into it, so
    // that the next frame's tick is due however the seconds round).
    battle.elapsedSeconds =
        (static_cast<float>(battle.getTick()) + 0.5f) * static_cast<float>(Battle::kTickMs) / 1000.0f;
    return battle.getTick();
}

bool seekReplayBattle(const LocalBattleOptions& options, LocalBattleSetup& setup, const BattleReplayLog& log,
                      int32_t target, std::vector<std::unique_ptr<Battle>>& retired,
                      const std::function<void(Battle&)>& prepare) {
    if (setup.battle == nullptr) {
        return false;
    }
    const int32_t limit = localBattleTickLimit(options);
    target = std::clamp(target, 0, std::max(limit - 1, 0));
    if (target < setup.battle->getTick()) {
        BattleListener* heard = setup.battle->outsideListener();
        std::unique_ptr<Battle> old = std::move(setup.battle);
        LocalBattleResult result;
        if (!prepareLocalBattle(options, setup, result) || setup.battle == nullptr) {
            setup.battle = std::move(old);
            return false;
        }
        old->setListener(nullptr);
        retired.push_back(std::move(old));
        // A view lets go of a replaced arena within a frame, and seeks come a second apart at most: the two
        // newest replaced battles are kept, older ones go (a long replay sought back often stays small).
        while (retired.size() > kRetiredBattlesKept) {
            retired.erase(retired.begin());
        }
        Battle& fresh = *setup.battle;
        if (prepare) {
            prepare(fresh);
        }
        if (heard != nullptr) {
            fresh.setListener(heard);
        }
    }
    log.stepTo(*setup.battle, target, limit, options.debugCommands);
    return true;
}

} // namespace ql
