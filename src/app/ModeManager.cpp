/*
 * Runs the mode state machine frame by frame: a pending kind is switched in first, the current
 * mode then loads or updates, and the overlay's fade moves last. Loading waits for that fade, so
 * its value at the end of one frame decides what the next may do. Modes come from a factory table
 * shared by the process. Home data outlives the modes, and a player state the running mode may
 * point at is parked until that mode is deleted.
 */
#include "app/ModeManager.h"

#include <algorithm>
#include <array>

#include "app/ElapsedSecondsCounter.h"
#include "app/LazyPanel.h"
#include "app/TouchDispatcher.h"
#include "app/TransitionOverlay.h"
#include "core/Log.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr const char* kNoSuchMode = "ModeManager: no mode class for the requested kind; the request is ignored";
constexpr int kKindSlots = 16;

// Built on first use, so a factory can be registered during static initialisation, whatever the
// order of the source files.
std::array<ModeManager::ModeFactory, kKindSlots>& factories() {
    static std::array<ModeManager::ModeFactory, kKindSlots> table;
    return table;
}

// Valid slots are 1 to 15; kNone and a kind of 16 or more give -1 instead of an index outside the
// table.
int kindIndex(ModeKind kind) {
    const int k = static_cast<int>(kind);
    return k > 0 && k < kKindSlots ? k : -1;
}

ModeManager* gModeManager = nullptr;

} // namespace

ModeManager* getModeManager() {
    return gModeManager;
}

void setModeManager(ModeManager* manager) {
    gModeManager = manager;
}

void closeEveryPopupFromTop() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    // Counts down by index because a close may shrink the stack. If closing index 4 of five popups
    // leaves two, indices 3 and 2 are skipped and the sweep goes on at 1.
    for (int i = popups->getPopupCount() - 1; i >= 0; --i) {
        if (i >= popups->getPopupCount()) {
            continue; // a close took popups off the stack
        }
        Popup* popup = popups->getPopupAt(i);
        if (popup != nullptr && !popup->isClosing() && !popup->isClosed()) {
            popup->close();
        }
    }
}

// An empty factory unregisters its kind, as hasModeFactory tests the stored function itself.
void ModeManager::setModeFactory(ModeKind kind, ModeFactory factory) {
    if (const int i = kindIndex(kind); i >= 0 && kind != ModeKind::kTransitionOverlay) {
        factories()[i] = std::move(factory);
    }
}

bool ModeManager::hasModeFactory(ModeKind kind) {
    if (kind == ModeKind::kTransitionOverlay) {
        return true;
    }
    const int i = kindIndex(kind);
    return i >= 0 && static_cast<bool>(factories()[i]);
}

ModeManager::ModeManager(TouchDispatcher* touches) : touches_(touches) {
    createLazyPanelA();
    createLazyPanelB();
    createElapsedSecondsCounter();
    clearHomeData();
}

ModeManager::~ModeManager() {
    destroyMode(current_);
    destroyMode(overlay_);
    // The modes are gone: nothing borrows the player state any more.
    retiredPlayerStates_.clear();
    playerState_.reset();
    homeContext_.reset();
    // The age ticker and the two chat panels live as long as the mode manager.
    destroyElapsedSecondsCounter();
    destroyLazyPanelA();
    destroyLazyPanelB();
    if (gModeManager == this) {
        gModeManager = nullptr; // never left installed past its life
    }
}

std::unique_ptr<Mode> ModeManager::createMode(ModeKind kind) {
    if (kind == ModeKind::kTransitionOverlay) {
        return std::make_unique<TransitionOverlay>(*this);
    }
    const int i = kindIndex(kind);
    if (i < 0 || !factories()[i]) {
        return nullptr;
    }
    return factories()[i](*this);
}

std::unique_ptr<Mode> ModeManager::createAndEnter(ModeKind kind) {
    std::unique_ptr<Mode> mode = createMode(kind);
    if (mode) {
        mode->enter();
    }
    return mode;
}

// The dispatcher drops the receiver first, so it keeps no pointer to a deleted mode. The owner is
// reset only after leave, which therefore still finds the mode in place.
void ModeManager::destroyMode(std::unique_ptr<Mode>& mode) {
    if (!mode) {
        return;
    }
    if (touches_ != nullptr) {
        touches_->removeReceiver(mode.get());
    }
    mode->leave();
    mode.reset();
}

void ModeManager::destroyOverlay() {
    destroyMode(overlay_);
}

// A refused kind leaves an earlier request standing; an accepted one replaces it, so the last
// request before the next update wins.
bool ModeManager::setPendingKind(ModeKind kind) {
    if (kind == ModeKind::kNone || kind == ModeKind::kTransitionOverlay || !hasModeFactory(kind)) {
        reportError(kNoSuchMode, false);
        return false;
    }
    pendingKind_ = kind;
    return true;
}

bool ModeManager::isOverlayWanted() const {
    if (current_) {
        if (!current_->isReady() || !current_->canShow()) {
            return true;
        }
    }
    if (pendingKind_ != ModeKind::kNone) {
        return true;
    }
    return shownAlertKind_ == 10;
}

bool ModeManager::isOverlayIntroPlaying() const {
    // The cast holds because overlay_ is filled only with kTransitionOverlay, for which createMode
    // builds a TransitionOverlay.
    return overlay_ && static_cast<const TransitionOverlay*>(overlay_.get())->isIntroPlaying();
}

void ModeManager::switchMode() {
    destroyMode(current_);
    retiredPlayerStates_.clear(); // the mode that could borrow them has gone
    // The new mode may take the held state as it enters (a battle's state points at it).
    heldAtEntry_ = playerState_.get();
    borrowed_ = nullptr;
    // While enter runs, current_ is null and currentKind_ still names the old mode. pendingKind_
    // is read again afterwards and then cleared, so a mode must not request another kind from its
    // own enter.
    current_ = createAndEnter(pendingKind_);
    currentKind_ = current_ ? pendingKind_ : ModeKind::kNone;
    pendingKind_ = ModeKind::kNone;
}

void ModeManager::update(float time, float dt) {
    // The intro holds back the whole frame: no switch, load step, chat panel update or fade
    // happens until it ends.
    if (overlay_ && isOverlayIntroPlaying()) {
        static_cast<TransitionOverlay*>(overlay_.get())->countIntroTime(dt);
        return;
    }
    if (pendingKind_ != ModeKind::kNone) {
        switchMode();
        // The new mode is not charged for time that passed before it existed. The fade step
        // becomes 0 too, so an overlay that is not up yet is made on the following frame.
        dt = 0.0f;
    }
    if (current_) {
        if (current_->isReady()) {
            current_->update(time, dt);
        } else {
            if (overlayFade_ >= 0.99f) {
                current_->loadStep(dt);
            }
            // A mode that has just become ready gets one update of zero length, so it is set up
            // before the overlay starts to uncover it.
            if (current_ && current_->isReady()) {
                current_->update(time, 0.0f);
            }
        }
    }
    // The two chat panels run every frame, wherever they are shown.
    for (LazyPanel* panel : {getLazyPanelA(), getLazyPanelB()}) {
        if (panel != nullptr) {
            panel->update(dt);
        }
    }
    // A full fade takes 0.6 s of frame time; frames longer than 0.1 s count as 0.1 s.
    const float step = std::min(dt, 0.1f) * 1.6666666f;
    if (isOverlayWanted()) {
        overlayFade_ = std::min(overlayFade_ + step, 1.0f);
    } else {
        overlayFade_ -= step;
        // Also the normal path without an overlay: the step takes the fade below 0, it is put back
        // to 0, and the frame ends here.
        if (overlayFade_ < 0.0f) {
            overlayFade_ = 0.0f;
            destroyOverlay();
            return;
        }
    }
    // The starting fade replaces the step just added. 0.01 is the lowest value the branch below
    // keeps alive; 1.0 lets loading begin on the next frame.
    if (overlayFade_ > 0.0f && !overlay_) {
        overlay_ = createAndEnter(ModeKind::kTransitionOverlay);
        overlayFade_ = overlayStartsOpaque_ || overlaySkipFadeIn_ ? 1.0f : 0.01f;
    } else if (overlayFade_ < 0.01f && overlay_) {
        destroyOverlay();
    }
    if (overlay_) {
        overlay_->setFade(overlayFade_);
        overlay_->update(time, dt);
    }
}

void ModeManager::setHomeData(std::unique_ptr<HomeContext> context, std::unique_ptr<PlayerState> player,
                              int32_t value, int32_t mark) {
    if (homeDataMark_ != kNoHomeData) {
        debugLog("ModeManager: home data replaces the data held before");
    }
    // Passing in the object already held would give it two owners and delete it twice, so the
    // second owner lets go without deleting.
    if (player.get() != playerState_.get()) {
        releasePlayerState();
        playerState_ = std::move(player);
    } else {
        player.release(); // the same object: already ours
    }
    if (context.get() != homeContext_.get()) {
        homeContext_ = std::move(context);
    } else {
        context.release();
    }
    homeValue_ = value;
    homeDataMark_ = mark;
}

std::unique_ptr<HomeContext> ModeManager::takeHomeContext() {
    return std::move(homeContext_);
}

PlayerState* ModeManager::borrowPlayerState() {
    borrowed_ = playerState_.get();
    return playerState_.get();
}

void ModeManager::releasePlayerState() {
    if (playerState_ == nullptr) {
        return;
    }
    // If A was held at entry, B replaced it and was borrowed, and C now replaces B, both A and B
    // wait here until switchMode has destroyed the mode.
    if (playerState_.get() == heldAtEntry_ || playerState_.get() == borrowed_) {
        retiredPlayerStates_.push_back(std::move(playerState_));
    } else {
        playerState_.reset(); // no mode took it: nothing points at it
    }
}

void ModeManager::clearHomeData() {
    homeContext_.reset();
    releasePlayerState();
    homeValue_ = 0;
    homeDataMark_ = kNoHomeData;
}

void ModeManager::onTouch1(int touchId) {
    if (current_) current_->onTouch1(touchId);
}

void ModeManager::onTouchMovedAt(const TouchEvent& event) {
    if (current_) current_->onTouchMovedAt(event);
}

void ModeManager::onTouchBeganAt(const TouchEvent& event) {
    if (current_) current_->onTouchBeganAt(event);
}

void ModeManager::onTouchEndedAt(const TouchEvent& event) {
    if (current_) current_->onTouchEndedAt(event);
}

void ModeManager::onTouch2(int touchId) {
    if (current_) current_->onTouch2(touchId);
}

void ModeManager::onTouch3(int touchId) {
    if (current_) current_->onTouch3(touchId);
}

void ModeManager::onTouchCancelled(int touchId) {
    if (current_) current_->onTouchCancelled(touchId);
}

} // namespace ql
