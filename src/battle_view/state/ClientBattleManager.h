#pragma once

#include <cstdint>

#include "app/ModeController.h"
#include "net/Message.h"

// The controller of one battle as the player sees it, online or on the device: the battle mode creates it
// when the battle's data is ready, starts it, updates it once a frame and stops and deletes it when the
// mode ends. It holds the state of the controls and the presentation timers, answers the queries of the
// battle screen, keeps the battle's result message, and — in a device battle — is the simulation's
// snapshot sink while it runs. Exactly one lives at a time (`getClientBattleManager`). No drawing here.
// Main thread only.

namespace ql {

class BattleMode;
class ClientBattleState;

class ClientBattleManager final : public ModeController {
public:
    static constexpr float kIntroLength = 3.0f;
    static constexpr float kIdleLimitSeconds = 60.0f;
    static constexpr int32_t kResultMessageType = 23456;

    explicit ClientBattleManager(BattleMode& mode);
    ~ClientBattleManager() override;

    // Attaches to the battle state and, in a device battle, becomes the simulation's snapshot sink.
    void enter() override;
    // Stops taking device snapshots, closes the real-time link and detaches.
    void leave() override;
    void update(float dt, float dt2) override;
    void onTouch1(int touchId) override;
    void onTouch2(int touchId) override;

    BattleMode& mode() const { return mode_; }
    ClientBattleState* state() const;

    // The result message (23456); a later one replaces (and deletes) the kept one.
    void keepResultMessage(MessagePtr message);
    const Message* keptMessage() const { return keptMessage_.get(); }
    // Leaves the battle for the home (once): see BattleMode::leaveBattle.
    void leaveDeviceBattle();

    // Queries of the battle screen (false while the controls are closed unless said).
    bool canUseMoveControl() const;
    bool canUseAttackControl() const;
    bool canUseSuperControl() const;
    // Not gated by the controls: the result is unset and the battle runs.
    bool aimIndicatorsAllowed() const;
    // Not gated: the player has been idle long enough to be warned (online battles only).
    bool idleWarningDue() const;
    float introTimeLeft() const;
    bool isInIntroWindow() const;
    void setPulse(float value, float rate);
    float effectPulse() const { return pulseValue * 0.1f; }

    bool introCountdownEnabled = false;
    bool controlsEnabled = true;
    bool followsOther = false;
    bool ownObjectBusy = false;
    bool ownObjectLocked = false;
    bool steeringProjectile = false;
    bool moveActive = false;
    bool aimingActive = false;
    bool superActive = false;
    bool hideView = false;
    bool localEndSent = false;
    bool leaveSent = false;
    float idleTime = 0.0f;
    float totalTime = 0.0f;
    float pulseValue = 0.0f;
    float pulseRate = 0.0f;
    bool pulseActive = false;
    int32_t frames = 0;

private:
    BattleMode& mode_;
    MessagePtr keptMessage_;
};

// The live manager, or null.
ClientBattleManager* getClientBattleManager();

} // namespace ql
