#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Mode.h"
#include "net/Message.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/LocalSnapshotSink.h"
#include "battle_view/state/SnapshotAssembler.h"

// The battle mode (mode kind 5): owns the client battle state and plays it back frame by frame. A battle
// on the device is run by the battle library with bots; its snapshots are released to the state by the
// mode's clock (20 a second, scaled by `speed`) through the device snapshot sink, so the state sees exactly
// what an online battle's snapshot messages would bring. The outcome is written when playback has shown
// the last snapshot. Main thread only.

namespace ql {

class BattleInputSender;
class ModeManager;

class BattleMode final : public Mode {
public:
    struct DeviceBattle {
        LocalBattleOptions options;
        LocalBattleResult result;
        struct Snapshot {
            int32_t tick = 0;
            std::vector<uint8_t> bytes;
        };
        std::vector<Snapshot> snapshots; // every tick's snapshot of the local player, in tick order
        size_t released = 0;
        float clock = 0.0f;
    };

    BattleMode();
    ~BattleMode() override;

    // Registers the mode class of kind 5 with the mode manager.
    static void registerMode();

    // Runs the battle on the device (the options' seed, mode and bots); false with a reason in
    // `localBattle->result.error` when it cannot start.
    bool createLocalBattle(const LocalBattleOptions& options);

    void enter() override;
    void leave() override;
    bool isReady() const override { return true; }
    void loadStep(float) override {}
    float getLoadProgress() const override { return 1.0f; }
    String getName() const override { return String("battle"); }
    void update(float time, float dt) override;
    bool isPlayMode() const override { return true; }

    // A received snapshot message (online): parts are joined first; true when the state took the whole
    // snapshot. A refused or dropped message is deleted.
    bool receiveSnapshot(std::unique_ptr<Message24109> message);

    // The message that tells the server the player left a battle run on the device (14109); null when the
    // catalogue lacks it.
    static MessagePtr makeLeaveMessage();

    // The outcome is decided (see ClientBattleState::battleOutcome).
    bool isFinished() const { return battleState != nullptr && battleState->battleOutcome != -1; }
    const LocalSnapshotSink& snapshotSink() const { return sink_; }

    std::unique_ptr<ClientBattleState> battleState;
    std::unique_ptr<DeviceBattle> localBattle;
    BattleInputSender* inputSender = nullptr; // online battles only
    float speed = 1.0f;

private:
    void decideLocalOutcome();

    LocalSnapshotSink sink_;
    SnapshotAssembler snapshotParts_;
};

} // namespace ql
