#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleInputMessage.h"
#include "battle/BattleReplay.h"
#include "battle/LocalBattle.h"

// The battle the test server runs for its client: the battle library's own battle with bots, set up as a
// battle on the device is (the same options give the same battle), the client's player steered by the
// inputs it sends. Each tick gives the client player's snapshot. Used on the peer's thread only.

namespace ql {

class PeerBattle {
public:
    struct AppliedInputs {
        int32_t tick = 0; // the battle tick whose step applied them
        std::vector<BattleInputCommand> commands;
    };

    explicit PeerBattle(const LocalBattleOptions& options);
    ~PeerBattle();
    PeerBattle(const PeerBattle&) = delete;
    PeerBattle& operator=(const PeerBattle&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return result_.error; }
    // Queues the client's commands for the next step.
    void addInputs(const std::vector<BattleInputCommand>& commands);
    // One step; the tick it ran and the local player's snapshot bytes. False once the battle is over.
    bool step(int32_t& tick, std::vector<uint8_t>& snapshot);
    bool finished() const { return finished_; }
    int32_t tick() const;
    const std::vector<AppliedInputs>& applied() const { return applied_; }
    // A replay (before the first step): the battle is played through once unseen to learn its last tick;
    // from then on the client's seek inputs (kind 2, the target tick in x) move the battle there before the
    // next step instead of steering anything.
    bool makeReplay();
    bool isReplay() const { return replay_; }
    int32_t replayEndTick() const { return replayEndTick_; }
    int32_t seeksAnswered() const { return seeksAnswered_; }
    int32_t seeksBack() const { return seeksBack_; }
    const LocalBattleOptions& options() const { return options_; }
    const std::string& map() const { return result_.map; }
    int32_t playerCount() const;
    int32_t teamOf(int32_t playerIndex) const;
    // The GlobalId of the player's first character row (0 without one).
    int32_t characterRowOf(int32_t playerIndex) const;

private:
    struct Capture;
    LocalBattleOptions options_;
    LocalBattleResult result_;
    LocalBattleSetup setup_;
    std::unique_ptr<Capture> capture_;
    std::vector<BattleInputCommand> queued_;
    std::vector<AppliedInputs> applied_;
    int32_t limit_ = 0;
    bool replay_ = false;
    int32_t replayEndTick_ = 0;
    int32_t pendingSeek_ = -1;
    int32_t seeksAnswered_ = 0;
    int32_t seeksBack_ = 0;
    BattleReplayLog log_;
    std::vector<std::unique_ptr<Battle>> retired_;
    bool ok_ = false;
    bool finished_ = false;
};

} // namespace ql
