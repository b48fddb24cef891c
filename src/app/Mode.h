#pragma once

#include <cstdint>

#include "app/TouchDispatcher.h"
#include "core/String.h"

// A mode of the game (loading, title, home, battle, map editing, …): the mode manager makes it, enters it,
// runs its loading steps until it is ready and then its per-frame update, and leaves and deletes it at the
// next switch. Main thread only.

namespace ql {

class LogicListenerSlot;
class PlayerState;
class ModeController;

enum class ModeKind : int {
    kNone = 0,
    kLoading = 2,
    kTransitionOverlay = 3,
    kHome = 4,
    kBattle = 5,
    kMapEdit = 6,
    kTitle = 8,
    kAccountPrompt = 9,
    kNotice = 10,
};

class Mode : public ITouchReceiver {
public:
    ~Mode() override = default;

    virtual void enter() = 0;
    virtual void leave() = 0;
    virtual bool isReady() const = 0;
    // False keeps the transition overlay up although the mode is ready.
    virtual bool canShow() const { return true; }
    // One loading step; called only while not ready and the overlay is fully opaque.
    virtual void loadStep(float dt) = 0;
    virtual float getLoadProgress() const = 0;
    virtual String getName() const { return String(); }
    // True lets the overlay's progress bar move backwards and show its hint.
    virtual bool isProgressResettable() const { return false; }
    // time: a running clock in seconds; dt: the frame time in seconds.
    virtual void update(float time, float dt) = 0;
    virtual void notifyController() {}
    // The mode's controller (the screen that takes its keys), or null.
    virtual ModeController* modeController() const { return nullptr; }
    // Advances the logic without the view (on resume, by the length of the pause).
    virtual void updateLogicOnly(float /*dt*/) {}
    virtual void setFade(float /*fade*/) {}
    virtual int extraQueryA() const { return 0; }
    virtual int extraQueryB(int /*value*/) { return 0; }
    // The play modes (home, battle, map editing) answer true.
    virtual bool isPlayMode() const { return false; }
    // The game-mode kind of the battle a play mode shows; -1 outside battles.
    virtual int32_t battleGameModeKind() const { return -1; }
    // A battle mode's state as the activity report reads it (1 and 2 while it starts), and whether its
    // battle runs on the device.
    virtual int32_t activityBattleState() const { return 0; }
    // A battle mode whose battle's outcome is known; false for every other mode.
    virtual bool battleOutcomeDecided() const { return false; }
    virtual bool runsOnDevice() const { return false; }
    // The player state a battle mode was given for its battle (null: none; the other modes have none).
    virtual const PlayerState* battlePlayerState() const { return nullptr; }
    // The listener slot of the mode's logic, where its controller attaches itself; null without logic.
    virtual LogicListenerSlot* logicListenerSlot() { return nullptr; }
    // A mode whose update advances the popups itself once it is ready (the game instance leaves them to
    // it then).
    virtual bool updatesPopups() const { return false; }
    // A mode whose update runs the purchase manager's update and stored-record resume itself once it is
    // ready (the game instance leaves them to it then).
    virtual bool updatesPurchases() const { return false; }
};

// The base of the loading, overlay, title, account-prompt and notice modes: touches ignored.
class ScreenMode : public Mode {};

} // namespace ql
