/*
 * Hooks battle handling into a client session and reports on the running battle by polling its
 * state once a frame. Construction installs callbacks that look up the mode manager when they are
 * called. After that, update() compares the current battle with the flags kept in the object and
 * prints a line when a phase is first seen, plus a periodic progress line. With replay seeking
 * switched on, it also passes control to a small step machine that taps the seek buttons through
 * the mode's touch input and waits for the view to arrive.
 */
#include "main/BattleStatus.h"

#include <cstdio>

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/ModeManager.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/BattleMessageHandler.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/LocalBattleStart.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/ObjectVisuals.h"
#include "data/GameData.h"
#include "net/BattleInputSender.h"

// The game is captured by reference and asked for its mode manager on every call, so a manager
// that appears or changes after construction is still found. The game must therefore outlive the
// callbacks.
OnlineBattleStatus::OnlineBattleStatus(ql::ClientSession& session, ql::GameInstance& game)
    : handler_(std::make_unique<ql::BattleMessageHandler>([&game] { return game.modeManager(); })) {
    session.setExtraHandler([this](ql::MessagePtr& message) { return handler_->handle(message); });
    session.setFirstBattleStarter([&game] {
        ql::ModeManager* modes = game.modeManager();
        // Without a mode manager the starter answers false and startLocalBattle is not reached, as
        // the manager is dereferenced for that call.
        return modes != nullptr && ql::startLocalBattle(*modes, false);
    });
    ql::installLocalBattleRequest([&game] { return game.modeManager(); });
}

// Takes back the request installed by the constructor, whose lambda would otherwise keep its
// reference to the game after this object is gone.
OnlineBattleStatus::~OnlineBattleStatus() { ql::installLocalBattleRequest(nullptr); }

int OnlineBattleStatus::battlesStarted() const { return handler_->battlesStarted(); }

// The blocks run in phase order, so a battle first seen while already playing prints its start
// line and its playing line in the same call. The announced flags are not reset here: each of
// those lines is printed once per object. Without a current battle, or before it has a state,
// nothing is printed and no flag changes.
void OnlineBattleStatus::update(double seconds) {
    ql::BattleMode* mode = handler_->currentBattle();
    if (mode == nullptr || mode->battleState == nullptr) {
        return;
    }
    const ql::ClientBattleState& state = *mode->battleState;
    // The start is told once the battle has loaded (or already plays): its channel comes with the 24112
    // that follows the start, a frame or two after the mode appeared.
    if (!announcedStart_ && (mode->isReady() || state.playing)) {
        announcedStart_ = true;
        std::printf("[%7.3f] battle started: mode %d, own player %d, datagram channel %s\n", seconds, state.gameMode,
                    state.localPlayerIndex, mode->link().hasChannel() ? "open" : "closed");
        // Flushed at once, so that the line also shows up promptly when the output goes to a pipe
        // or a file, where stdout is usually buffered in blocks.
        std::fflush(stdout);
    }
    if (!announcedPlaying_ && state.playing) {
        announcedPlaying_ = true;
        std::printf("[%7.3f] battle playing from tick %d\n", seconds, state.displayTick);
        // The screen's lines are extras: the flag above is already set, so if there is no manager
        // or screen in this frame they are left out and not made up for later.
        if (const ql::ClientBattleManager* shown = ql::getClientBattleManager();
            shown != nullptr && shown->battleScreen != nullptr) {
            std::printf("[%7.3f] battle controls: %s\n", seconds, shown->battleScreen->describeControls().c_str());
            std::printf("[%7.3f] battle intro: %s\n", seconds, ql::describeIntroPanel(shown->battleScreen->introPanel).c_str());
            std::printf("[%7.3f] battle emote panel: %s\n", seconds, shown->battleScreen->describeEmoteViews().c_str());
        }
        std::fflush(stdout);
    }
    const ql::ClientBattleManager* manager = ql::getClientBattleManager();
    // A kept message on the manager is the sign that the result has arrived. The parts below are
    // guarded one by one, so a battle without visuals, a screen or models still prints the
    // remaining totals.
    if (!announcedResult_ && manager != nullptr && manager->keptMessage() != nullptr) {
        announcedResult_ = true;
        std::printf("[%7.3f] battle result received after snapshot tick %d (%d snapshots missed)\n", seconds,
                    state.lastSnapshotTick, state.missedTicks);
        if (const ql::BattleVisualRegistry* visuals = manager->visualRegistry.get()) {
            std::printf("[%7.3f] battle visuals: %d character visuals made, %d placements of visuals at their objects, "
                        "%d effects spawned by id, %d following a visual\n",
                        seconds, ql::CharacterVisual::visualsMade(), visuals->placements(),
                        visuals->playedEffects().groupsStarted(), visuals->playedEffects().anchoredSpawns());
            std::printf("[%7.3f] battle object visuals: %d projectile visuals made, %d trails started, %d tile reactions; "
                        "%d table-17 and %d table-18 object visuals made\n",
                        seconds, ql::ProjectileVisual::visualsMade(), ql::ProjectileVisual::trailsStarted(),
                        visuals->tileReactions(), ql::GameObjectType2Visual::visualsMade(),
                        ql::GameObjectType3Visual::visualsMade());
        }
        {
            const ql::CharacterVisual::Activity& shown = ql::CharacterVisual::activity();
            std::printf("[%7.3f] battle character visuals: %d status effects started, %d footprints, %d floating damage "
                        "numbers, %d health bar changes\n",
                        seconds, shown.statusEffectsStarted, shown.footprints, shown.damageNumbers, shown.healthBarChanges);
            std::printf("[%7.3f] battle character poses: %d attack poses, %d lock poses, %d burst repeats, %d attack "
                        "effects placed, %d footstep effects, %d locked-state effects, %d marks\n",
                        seconds, shown.attackPoses, shown.lockPoses, shown.burstPoses, shown.attackEffects,
                        shown.footstepEffects, shown.lockedStateEffects, shown.markers);
            std::printf("[%7.3f] battle character arrivals: %d appear effects, %d appear sounds of the own character, "
                        "%d shot impacts\n",
                        seconds, shown.appearEffects, shown.appearSounds, shown.impactEffects);
            // The skin the own character's visual shows and where it came from, beside the one its player chose.
            const ql::BattlePlayerEntry* own = state.player(state.localPlayerIndex);
            // Either skin may be missing, and so may the player entry itself, hence a fallback
            // word for each before a name is read.
            std::printf("[%7.3f] battle own skin: %s (%s), the player chose %s\n", seconds,
                        shown.controlledSkin != nullptr ? shown.controlledSkin->getName().c_str() : "no skin",
                        ql::CharacterVisual::skinSourceName(
                            static_cast<ql::CharacterVisual::SkinSource>(shown.controlledSkinSource)),
                        own != nullptr && own->chosenSkin != nullptr ? own->chosenSkin->getName().c_str() : "none");
        }
        if (manager->battleScreen != nullptr) {
            std::printf("[%7.3f] HUD: %s\n", seconds, manager->battleScreen->hud.statusLine().c_str());
        }
        if (manager->characterModels != nullptr) {
            // The cast makes the argument match %lld whatever integer type the job count has.
            std::printf("[%7.3f] battle models: %d character models, %lld pose jobs\n", seconds,
                        manager->characterModels->live(), static_cast<long long>(manager->characterModels->poseJobs()));
        }
        std::printf("[%7.3f] battle aim: target %d,%d (object %d), %d lock changes, %d refused shots; camera: %d moves\n",
                    seconds, manager->autoAim.target.x, manager->autoAim.target.y, manager->autoAim.targetId,
                    manager->autoAim.lockChanges, manager->controls.attacksRefused, manager->camera.moves);
        std::printf("[%7.3f] battle frame: %d frames drew tethers (at most %d at once), mode-end index %d, %d frame "
                    "times held within a frame, %d moves slid along walls\n",
                    seconds, manager->tetherFrames, manager->mostTethers, manager->modeEndIndex(),
                    manager->heldFrameTimes, manager->controls.wallSlides);
        std::fflush(stdout);
    }
    if (seekReplay_ && state.viewerKind == 2) {
        seekThroughReplay(*mode, seconds);
    }
    // Both conditions must hold: three seconds since the last report and a snapshot tick that has
    // changed. With a report at 6.0 s for tick 120, nothing is printed at 9.1 s if the tick is
    // still 120; if tick 130 is there at 9.4 s it is reported, and the next line comes at 12.4 s
    // at the earliest.
    if (seconds - lastReport_ >= 3.0 && state.lastSnapshotTick != lastReportTick_) {
        lastReport_ = seconds;
        lastReportTick_ = state.lastSnapshotTick;
        std::printf("[%7.3f] battle: snapshot tick %d, shown tick %d, %d objects, %d missed ticks, inputs acknowledged to tick %d\n",
                    seconds, state.lastSnapshotTick, state.displayTick, state.currentSet->size(), state.missedTicks,
                    mode->inputSender->getAckTick());
        std::fflush(stdout);
    }
}

// Takes at most one action per call, chosen by seekStep_: even steps 0 and 2 press a button, odd
// steps 1 and 3 wait for the view, and at 4 nothing is left to do. Once the battle has an outcome,
// the sequence stops where it is.
void OnlineBattleStatus::seekThroughReplay(ql::BattleMode& mode, double seconds) {
    ql::ClientBattleManager* manager = ql::getClientBattleManager();
    const ql::ClientBattleState& state = *mode.battleState;
    if (manager == nullptr || manager->battleScreen == nullptr || !state.playing || state.battleOutcome != -1) {
        return;
    }
    ql::BattleScreen& screen = *manager->battleScreen;
    // Began and ended carry the same touch id and position, so the two calls form one complete tap
    // within the frame.
    auto tap = [&mode](float x, float y) {
        ql::TouchEvent touch;
        touch.touchId = 3;
        touch.x = x;
        touch.y = y;
        mode.onTouchBeganAt(touch);
        mode.onTouchEndedAt(touch);
    };
    // Zero means that no button is wanted now. At step 0, tick 39 gives 0 and tick 40 gives the
    // forward button; step 2 gives the back button at any tick.
    const int tag = seekStep_ == 0 && state.displayTick >= 40 ? ql::BattleScreen::kSeekButtons
                    : seekStep_ == 2                          ? ql::BattleScreen::kSeekButtons + 2
                                                              : 0;
    float x = 0.0f, y = 0.0f;
    if (tag != 0 && screen.seekButtonCentre(tag, x, y)) {
        // The counter is compared across the tap to learn whether it really caused a seek. If not,
        // seekStep_ stays and the same button is tried again in a later frame.
        const int sent = screen.seeksSent;
        tap(x, y);
        if (screen.seeksSent > sent) {
            std::printf("[%7.3f] battle replay: tapped the %s button at tick %d, seeking tick %d of %d\n", seconds,
                        tag == ql::BattleScreen::kSeekButtons ? "+10 s" : "-10 s", state.displayTick,
                        screen.lastSeekTarget, state.replayEndTick);
            std::fflush(stdout);
            ++seekStep_;
        }
    } else if (tag != 0 && screen.seekPanelAlpha <= 0.0f) {
        // This tap leaves seekStep_ alone, so the button itself is pressed in a later call, once
        // its centre can be had.
        tap(screen.usableWidth * 0.5f, screen.usableHeight * 0.4f); // a touch brings the faded panels back
    } else if ((seekStep_ == 1 || seekStep_ == 3) && state.displayTick >= screen.lastSeekTarget &&
               state.displayTick <= screen.lastSeekTarget + 20) {
        // Arrival is a window of 20 ticks, as the view may not be seen on the exact target: for
        // target 100, ticks 100 to 120 count. The upper bound matters for the back seek, where the
        // old position, say 300, is already past the target and would otherwise pass as arrived.
        std::printf("[%7.3f] battle replay: the view shows tick %d after the seek to tick %d\n", seconds,
                    state.displayTick, screen.lastSeekTarget);
        std::fflush(stdout);
        ++seekStep_;
    }
}
