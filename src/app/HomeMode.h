#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Mode.h"
#include "core/LongId.h"

// The home mode (kind 4): the out-of-battle state of the player. Its loading takes the home data that the
// session holds (context and player state) and becomes ready once it has them; once ready it runs the home
// logic in 50 ms ticks and sends the commands run since the last batch as one command batch (14102), an
// empty batch at the latest every 200 ticks so that the server sees the home alive.
//
// The tick loop here is the minimal one: commands are stamped and queued, and each tick moves the queue
// into the outbox. The home logic of the home library (command execution, checksum) takes over the tick
// in tick() — the one place it plugs in. Main thread only.

namespace ql {

class ClientSession;
class Command;
class HomeContext;
class PlayerState;

class HomeMode final : public Mode {
public:
    static constexpr float kTickSeconds = 0.05f;
    static constexpr int kBatchTickLimit = 200;    // an empty batch at the latest after this many ticks
    static constexpr int kMaxTicksPerUpdate = 100; // a long frame catches up at most 5 s at once
    static constexpr int kReadyState = 7;

    explicit HomeMode(ClientSession* session);
    ~HomeMode() override;

    void enter() override;
    void leave() override;
    bool isReady() const override { return state_ == kReadyState; }
    void loadStep(float dt) override;
    float getLoadProgress() const override;
    String getName() const override { return String("home"); }
    void update(float time, float dt) override;
    void updateLogicOnly(float dt) override;
    bool isPlayMode() const override { return true; }
    void onTouch1(int) override {}
    void onTouch2(int) override {}
    void onTouch3(int) override {}
    void onTouchCancelled(int) override {}

    // Queues a command for the next tick. Refused (false, the command deleted): null, or a type the command
    // factory does not know. Commands of the client get the current tick (at least 1) as their queued tick;
    // server commands (types 200 to 499) keep theirs. Every command gets the player's id.
    bool addCommand(std::unique_ptr<Command> command);
    // Sends the outbox as one batch (also when empty). False when nothing could be sent.
    bool sendPendingCommands(bool finalBatch);
    // The logic no longer ticks (the connection is being rebuilt).
    void stopLogic() { logicStopped_ = true; }

    int tick() const { return tick_; }
    int lastSentTick() const { return lastSentTick_; }
    int batchesSent() const { return batchesSent_; }
    int commandsSent() const { return commandsSent_; }
    size_t pendingCount() const { return pending_.size(); }
    const HomeContext* context() const { return context_.get(); }
    const PlayerState* player() const { return player_.get(); }
    const LongId& playerId() const { return playerId_; }

private:
    void updateLogic(float dt);
    void runTick();

    ClientSession* session_;
    int state_ = 0;
    std::unique_ptr<HomeContext> context_;
    std::unique_ptr<PlayerState> player_;
    LongId playerId_;
    std::vector<std::unique_ptr<Command>> pending_; // queued, run at the next tick
    std::vector<std::unique_ptr<Command>> outbox_;  // run, waiting for the next batch
    int tick_ = 0;
    int lastSentTick_ = 0;
    float tickAccumulator_ = 0.0f;
    bool logicStopped_ = false;
    bool commandAdded_ = false;
    bool finalBatchSent_ = false;
    int batchesSent_ = 0;
    int commandsSent_ = 0;
};

} // namespace ql
