/*
 * Runs a bot battle one tick per call and returns the snapshot bytes that the battle delivers to a
 * listener. The constructor prepares the battle and attaches that listener; if the preparation
 * fails, step returns false from the start. Between steps, addInputs gathers commands, and step
 * then serves a pending seek first, the queued commands second and one tick last. makeReplay has
 * to come before the first step, since it refuses a battle whose tick is not 0.
 */
#include "PeerBattle.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "core/BitStream.h"
#include "data/GameData.h"

namespace ql {

// Holds just the latest delivery. A null stream still updates the tick but leaves the bytes empty.
struct PeerBattle::Capture final : BattleListener {
    int32_t tick = -1;
    std::vector<uint8_t> bytes;
    void deliverSnapshot(int32_t snapshotTick, std::unique_ptr<BitStream> stream) override {
        tick = snapshotTick;
        bytes.clear();
        if (stream != nullptr) {
            stream->reset();
            bytes.assign(stream->getBuffer(), stream->getBuffer() + stream->getLength());
        }
    }
};

PeerBattle::PeerBattle(const LocalBattleOptions& options) : options_(options), capture_(std::make_unique<Capture>()) {
    ok_ = prepareLocalBattle(options_, setup_, result_);
    if (ok_) {
        setup_.battle->isLocal = true; // one snapshot a tick: the client player's view
        setup_.battle->setListener(capture_.get());
        limit_ = localBattleTickLimit(options_);
    }
}

PeerBattle::~PeerBattle() {
    // capture_ is declared after setup_ and so is destroyed before it; without this the battle
    // would keep a dangling listener pointer.
    if (setup_.battle != nullptr) {
        setup_.battle->setListener(nullptr);
    }
    retired_.clear(); // before the rows they point into
}

bool PeerBattle::makeReplay() {
    if (!ok_ || setup_.battle == nullptr || setup_.battle->getTick() != 0) {
        return false;
    }
    LocalBattleSetup played;
    LocalBattleResult result;
    if (!prepareLocalBattle(options_, played, result)) {
        return false;
    }
    played.battle->isLocal = true;
    // Plays a second battle from the same options with a throwaway log, so the live battle stays
    // at tick 0 and log_ stays empty.
    replayEndTick_ = BattleReplayLog().stepTo(*played.battle, limit_, limit_, options_.debugCommands);
    replay_ = true;
    return true;
}

int32_t PeerBattle::tick() const { return setup_.battle != nullptr ? setup_.battle->getTick() : 0; }

int32_t PeerBattle::playerCount() const { return setup_.battle != nullptr ? setup_.battle->getPlayerCount() : 0; }

int32_t PeerBattle::teamOf(int32_t playerIndex) const {
    const BattlePlayer* player = setup_.battle != nullptr ? setup_.battle->getPlayer(playerIndex) : nullptr;
    return player != nullptr ? player->team : 0;
}

int32_t PeerBattle::characterRowOf(int32_t playerIndex) const {
    const BattlePlayer* player = setup_.battle != nullptr ? setup_.battle->getPlayer(playerIndex) : nullptr;
    const Loadout* loadout = player != nullptr && !player->loadouts.empty() ? &player->loadouts.front() : nullptr;
    return loadout != nullptr && loadout->character != nullptr && loadout->character->data != nullptr
               ? loadout->character->data->getGlobalId()
               : 0;
}

void PeerBattle::addInputs(const std::vector<BattleInputCommand>& commands) {
    for (const BattleInputCommand& command : commands) {
        if (replay_ && command.kind == 2) {
            // A negative x means no seek to step, so it also cancels an earlier one still pending.
            pendingSeek_ = command.x; // the replay's seek: the newest one wins
        } else {
            queued_.push_back(command);
        }
    }
}

bool PeerBattle::step(int32_t& tick, std::vector<uint8_t>& snapshot) {
    if (!ok_ || finished_) {
        return false;
    }
    // With replayEndTick_ at 500, a seek to 800 lands on 499. The inner max keeps the upper bound
    // from dropping below 0, which std::clamp requires.
    if (pendingSeek_ >= 0) {
        // Never into the battle's last 100 ticks, never before its first: the client asks within them.
        const int32_t target = std::clamp(pendingSeek_, 0, std::max(replayEndTick_ - 1, 0));
        pendingSeek_ = -1;
        // Compared before the seek moves the battle; a seek to the current tick does not count as
        // back.
        const bool back = target < setup_.battle->getTick();
        if (seekReplayBattle(options_, setup_, log_, target, retired_, [](Battle& b) { b.isLocal = true; })) {
            ++seeksAnswered_;
            seeksBack_ += back ? 1 : 0;
            log_.stepped(setup_.battle->getTick());
        }
    }
    Battle& battle = *setup_.battle;
    const int32_t player = options_.humanPlayer >= 0 ? options_.humanPlayer : 0;
    log_.queueRecorded(battle); // a replay sought back plays what it took before
    if (!queued_.empty()) {
        // Kept even when queueCommands refuses the commands, whereas log_ records accepted ones
        // only. The tick is read before runTicks advances it.
        applied_.push_back({battle.getTick(), queued_});
        if (battle.queueCommands(player, queued_)) {
            log_.record(battle.getTick(), player, queued_);
        }
        queued_.clear();
    }
    battle.beginInputFrame();
    battle.runTicks(1);
    log_.stepped(battle.getTick());
    tick = capture_->tick;
    snapshot = capture_->bytes;
    // The call that ends the battle still returns true with its snapshot; the next one returns
    // false.
    finished_ = battle.hasEnded() || battle.getTick() >= limit_;
    return true;
}

} // namespace ql
