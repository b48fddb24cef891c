#pragma once

#include <cstdint>

#include "battle_view/hud/BattleHud.h"

// The battle screen's state without its drawing: the start intro, the armed super button and the end of
// the battle (the result banner's timer and what follows it). The battle manager creates it when it
// enters and updates it every frame. Main thread only.

namespace ql {

class ClientBattleManager;

class BattleScreen {
public:
    static constexpr float kIntroSeconds = 3.0f;
    // The end timer starts at 1 and counts up; the banner shows until it reaches this value.
    static constexpr float kEndBannerDuration = 4.0f;

    explicit BattleScreen(ClientBattleManager& manager);

    void update(float dt);
    // The outcome is known (called every frame from then on): the first call starts the end timer and,
    // for a battle on the device, sends the battle's report and keeps the result it builds.
    void onBattleEnded();
    // The super button pressed (armed: the next attack is the super) or released: a change is sent to the
    // battle as an input (5 armed, 6 released) and the shown own character is marked; false when the input
    // could not be queued.
    bool setSuperArmed(bool armed);
    bool isSuperArmed() const { return superArmed_; }
    // The intro plays while its clip exists and has not finished.
    bool isIntroPlaying() const { return hasIntroClip && !introDone; }
    // The result banner is up (or was skipped through).
    bool isEndDisplayActive() const;
    // The end rule ran (once, after the banner).
    bool endRuleDone() const { return endRuleDone_; }

    bool hasIntroClip = true;
    bool introDone = false;
    float introTime = 0.0f;
    float endTimer = -1.0f;
    float endBannerDuration = kEndBannerDuration;
    bool endSkip = false;
    // The HUD's kill feeds, score announcements and team score panels.
    BattleHud hud;

private:
    void runEndRule();
    // A battle run on the device: its result, built here, becomes the manager's current result.
    void keepLocalResult();

    ClientBattleManager& manager_;
    bool superArmed_ = false;
    bool endRuleDone_ = false;
};

} // namespace ql
