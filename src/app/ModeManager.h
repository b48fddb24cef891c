#pragma once

#include <array>
#include <cstdint>
#include <vector>
#include <functional>
#include <memory>

#include "app/Mode.h"

// The state machine of modes: owns the current mode, switches to a requested kind at the start of the next
// frame, runs the mode's loading steps until it is ready and then its update, and covers loading and every
// switch with the transition overlay (kind 3), which it fades in and out itself. Main thread only.

namespace ql {

class HomeContext;
class PlayerState;
class TouchDispatcher;

class ModeManager : public ITouchReceiver {
public:
    using ModeFactory = std::function<std::unique_ptr<Mode>(ModeManager&)>;

    // The dispatcher the modes are removed from when they leave (may be null). Makes the two lazily built
    // panels (when absent) and a new empty elapsed-seconds counter, which update advances by every frame.
    explicit ModeManager(TouchDispatcher* touches = nullptr);
    // Leaves and deletes the current mode, then the overlay.
    ~ModeManager() override;
    ModeManager(const ModeManager&) = delete;
    ModeManager& operator=(const ModeManager&) = delete;

    // The mode classes by kind. Kinds whose mode is not registered cannot be requested; the overlay (3)
    // is built in. Registered for every manager made afterwards as well as this one.
    static void setModeFactory(ModeKind kind, ModeFactory factory);
    static bool hasModeFactory(ModeKind kind);

    void update(float time, float dt);
    // Carries out the pending kind now.
    void switchMode();
    // The mode of the kind, not yet entered; null for a kind without a mode class.
    std::unique_ptr<Mode> createMode(ModeKind kind);
    // createMode, then enter.
    std::unique_ptr<Mode> createAndEnter(ModeKind kind);
    void destroyMode(std::unique_ptr<Mode>& mode);
    void destroyOverlay();
    bool isOverlayWanted() const;
    bool isOverlayIntroPlaying() const;

    // A kind without a mode class is reported and not stored.
    bool setPendingKind(ModeKind kind);
    bool hasPendingKind() const { return pendingKind_ != ModeKind::kNone; }
    ModeKind pendingKind() const { return pendingKind_; }
    bool isModeKind(ModeKind kind) const { return currentKind_ == kind; }
    ModeKind currentKind() const { return currentKind_; }
    bool isLoadingOrOverlay() const {
        return currentKind_ == ModeKind::kLoading || currentKind_ == ModeKind::kTransitionOverlay;
    }
    Mode* getCurrentMode() const { return current_.get(); }
    // The current mode when it is of that kind, else null.
    Mode* currentHomeMode() const { return currentKind_ == ModeKind::kHome ? current_.get() : nullptr; }
    Mode* currentBattleMode() const { return currentKind_ == ModeKind::kBattle ? current_.get() : nullptr; }
    Mode* currentMapEditMode() const { return currentKind_ == ModeKind::kMapEdit ? current_.get() : nullptr; }
    Mode* getOverlay() const { return overlay_.get(); }
    float overlayFade() const { return overlayFade_; }
    ModeKind nextKind() const { return nextKind_; }
    void setNextKind(ModeKind kind) { nextKind_ = kind; }
    bool overlayStartsOpaque() const { return overlayStartsOpaque_; }
    void setOverlayStartsOpaque(bool value) { overlayStartsOpaque_ = value; }
    void setOverlaySkipFadeIn(bool value) { overlaySkipFadeIn_ = value; }
    // The system alert the game instance shows (kind 10 keeps the overlay up); -1 for none.
    void setShownAlertKind(int kind) { shownAlertKind_ = kind; }
    int shownAlertKind() const { return shownAlertKind_; }
    // Whether a system alert may come up now: the data tables are loaded, the mode is not the title or
    // notice mode, and the loading mode shows its screen (app/SystemAlerts.cpp).
    bool canShowSystemAlert() const;
    // The server refused game starts for this run (20161): raised once, never lowered.
    void raiseStartBlocked() { startBlocked_ = true; }
    bool isStartBlocked() const { return startBlocked_; }

    // The server's home data (24101), held across modes. The home mode takes the context (its logic owns
    // it from then on) and borrows the player state, which stays here while the battle and map modes run.
    // Replacing the data logs a line first when some was held. A player state that is replaced or cleared
    // is deleted at once, unless the running mode may point at it (it was held when that mode was entered,
    // or the mode borrowed it with borrowPlayerState): that one is deleted at the next mode switch.
    static constexpr int32_t kNoHomeData = -1;
    void setHomeData(std::unique_ptr<HomeContext> context, std::unique_ptr<PlayerState> player, int32_t value,
                     int32_t mark);
    bool hasHomeData() const { return homeDataMark_ != kNoHomeData; }
    // True while the context has not been taken yet.
    bool hasHomeContext() const { return homeContext_ != nullptr; }
    // The held context (null once taken or without home data).
    const HomeContext* heldHomeContext() const { return homeContext_.get(); }
    std::unique_ptr<HomeContext> takeHomeContext();
    PlayerState* getPlayerState() const { return playerState_.get(); }
    // The held player state, which the running mode keeps a pointer to from now on (the home's logic).
    PlayerState* borrowPlayerState();
    // Replaced or cleared player states kept until the next switch because the running mode may hold them.
    size_t retiredPlayerStateCount() const { return retiredPlayerStates_.size(); }
    int32_t getHomeValue() const { return homeValue_; }
    int32_t homeDataMark() const { return homeDataMark_; }
    // No home data: the context and the player state are deleted, the value 0, the mark -1. Run on
    // construction as well.
    void clearHomeData();

    // Touches go to the current mode; the overlay never receives them.
    void onTouch1(int touchId) override;
    void onTouch2(int touchId) override;
    // A moved touch with its positions, to the current mode.
    void onTouchMovedAt(const TouchEvent& event) override;
    // Began and ended touches with their points, to the current mode.
    void onTouchBeganAt(const TouchEvent& event) override;
    void onTouchEndedAt(const TouchEvent& event) override;
    void onTouch3(int touchId) override;
    void onTouchCancelled(int touchId) override;

private:
    TouchDispatcher* touches_;
    ModeKind nextKind_ = ModeKind::kHome;
    float overlayFade_ = 0.0f;
    std::unique_ptr<Mode> overlay_;
    std::unique_ptr<Mode> current_;
    ModeKind currentKind_ = ModeKind::kNone;
    ModeKind pendingKind_ = ModeKind::kNone;
    bool overlayStartsOpaque_ = false;
    bool overlaySkipFadeIn_ = false;
    int shownAlertKind_ = -1;
    bool startBlocked_ = false;
    std::unique_ptr<HomeContext> homeContext_;
    std::unique_ptr<PlayerState> playerState_;
    int32_t homeValue_ = 0;
    int32_t homeDataMark_ = kNoHomeData;
    // Lets the held player state go: deleted now, or retired while the running mode may hold it.
    void releasePlayerState();

    // Player states let go while a mode that may borrow them still ran; deleted once it has gone. At most
    // two: the one held when the mode was entered and the one it borrowed later.
    std::vector<std::unique_ptr<PlayerState>> retiredPlayerStates_;
    // The states the running mode may point at (null when none).
    const PlayerState* heldAtEntry_ = nullptr;
    const PlayerState* borrowed_ = nullptr;
};

// A play mode that ends closes every popup of the global popup manager that is not closing yet, from the
// topmost to the first (a popup a close opens is not swept); nothing without a manager. The mode deletes
// the manager itself last (PopupManager::destroyInstance); the next mode makes it again as it gets ready.
void closeEveryPopupFromTop();

// The game's mode manager (null while none exists); made and destroyed by the game instance. A manager
// that is destroyed while installed uninstalls itself.
ModeManager* getModeManager();
void setModeManager(ModeManager* manager);

} // namespace ql
