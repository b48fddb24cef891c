/*
 * Leads the player through a list of steps, one current at a time, each going from waiting through
 * running and ending to done. BattleGuide::update drives the current step once a frame, and
 * advance reports a finished step and moves current_ on. A step ends by its own condition or when
 * reportAction names its end kind. The questions about aims, releases and opened controls are
 * answered from the same current_ index. Popups, sounds and marks go through host callbacks, each
 * tested before its call because it may be unset.
 */
#include "battle_view/state/BattleGuide.h"

#include "ui/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "battle/TileMap.h"
#include "battle_view/state/ClientBattleObject.h"
#include "net/ClientEvent.h"

namespace ql {

// Builds the steps walk, attack, super, in that order. The two opens flags are what isOpenedBy
// looks for, so each control stays shut until its step is reached and its half-second delay has
// run out.
std::vector<GuideStep> BattleGuide::defaultSteps() {
    GuideStep move;
    move.startDelay = 1.0f;
    move.endKind = 1;
    move.endRadius = -1; // no place to reach: the player's first move ends it
    move.popupContent.exportName = String(kHintPanelExport);
    move.titleText = String("Move");
    move.bodyText = String("Drag the left stick to walk.");
    move.popupOnLeft = true;
    move.reportText = String("move");
    move.reportDetail = String("done");
    GuideStep attack;
    attack.startDelay = 0.5f;
    attack.endKind = 2;
    attack.opensAttack = true;
    attack.popupContent.exportName = String(kHintPanelExport);
    attack.titleText = String("Attack");
    attack.bodyText = String("Tap or drag the right stick to shoot.");
    attack.reportText = String("attack");
    attack.reportDetail = String("done");
    GuideStep super;
    super.startDelay = 0.5f;
    super.endKind = 3;
    super.opensSuper = true;
    super.popupContent.exportName = String(kHintPanelExport);
    super.titleText = String("Super");
    super.bodyText = String("Your super is charged: drag the super stick to unleash it.");
    super.reportText = String("super");
    super.reportDetail = String("done");
    return {move, attack, super};
}

BattleGuide::~BattleGuide() {
    // A popup still up goes with the guide (the popup manager deletes it once closed).
    for (GuideStep& step : steps_) {
        if (step.popupOpen()) {
            step.popup->startClosing();
        }
    }
}

int32_t BattleGuide::popupsShown() const {
    int32_t shown = 0;
    for (const GuideStep& step : steps_) {
        shown += step.popupsShown;
    }
    return shown;
}

// True only in the running state: a step still waiting for its start, or ending while its popup
// closes, does not count.
bool BattleGuide::currentStarted() const {
    return !isDone() && steps_[static_cast<size_t>(current_)].state == GuideStep::kRunning;
}

// The first step carrying the flag decides; later ones are not looked at. It opens once passed, or
// while current with its delay used up, even if the step has not started yet. If no step carries
// the flag, the answer stays false.
bool BattleGuide::isOpenedBy(bool GuideStep::*flag) const {
    for (int32_t i = 0; i < stepCount(); ++i) {
        if (steps_[static_cast<size_t>(i)].*flag) {
            return i < current_ || (i == current_ && steps_[static_cast<size_t>(i)].startDelay <= 0.001f);
        }
    }
    return false;
}

bool BattleGuide::isAtAimStep() const {
    if (isDone()) {
        return false;
    }
    const GuideStep& step = steps_[static_cast<size_t>(current_)];
    return !step.altHintMark && (step.endKind == 2 || step.endKind == 3);
}

bool BattleGuide::isAtFlaggedStep() const {
    return !isDone() && steps_[static_cast<size_t>(current_)].altHintMark;
}

bool BattleGuide::isAtKind3Step() const {
    return !isDone() && steps_[static_cast<size_t>(current_)].endKind == 3;
}

// Stays true after the kind-3 step has been passed. Once the guide is done current_ lies past the
// end, so it is clamped to the last index; an empty list gives -1 and the loop does not run.
bool BattleGuide::hasReachedKind3Step() const {
    const int32_t last = std::min(current_, static_cast<int32_t>(steps_.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        if (steps_[static_cast<size_t>(i)].endKind == 3) {
            return true;
        }
    }
    return false;
}

// The finished step must be reported before current_ moves. The nested update can finish further
// steps in the same call, at most one level deep per remaining step. After the last step nothing
// is updated, so guideFinished is called on the following update.
void BattleGuide::advance(const ClientBattleObject* ownObject, float dt, const GuideWorld* world) {
    reportStepDone(steps_[static_cast<size_t>(current_)]);
    ++current_;
    if (!isDone()) {
        update(ownObject, dt, world); // the next step is updated in the same frame
    }
}

// Tells whether a shot aimed at (toX, toY) would pass close enough to the step's aim point. A
// negative coordinate means the step asks for no particular point, so every aim is accepted.
bool BattleGuide::acceptsAim(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t rangeUnits) const {
    if (isDone()) {
        return true;
    }
    const GuideStep& step = steps_[static_cast<size_t>(current_)];
    if (step.aimPoint[0] < 0 || step.aimPoint[1] < 0) {
        return true;
    }
    // This tests the line to the wanted point, not the player's aim: while a wall stands between,
    // every aim is refused.
    if (arenaMap != nullptr && !arenaMap->isLineClear(fromX, fromY, step.aimPoint[0], step.aimPoint[1])) {
        return false;
    }
    int64_t dx = int64_t{toX} - fromX, dy = int64_t{toY} - fromY;
    const auto distance = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    if (distance > 0) {
        // Stretches the aim to a fixed length whatever the drag's size: a range of 20 gives 20 *
        // 100 + 200 = 2200 units. With a zero distance the offset stays zero, and the samples
        // below all fall on the shooter's own position.
        const int64_t length = int64_t{std::clamp(rangeUnits, -1000, 1000)} * 100 + 200;
        dx = dx * length / distance;
        dy = dy * length / distance;
    }
    dx /= 10;
    dy /= 10;
    // Samples the path from two tenths to nine tenths of its length. For 2200 units straight along
    // x, dx is 220 and the tested points lie 440 to 1980 units out.
    for (int64_t i = 2; i <= 9; ++i) {
        const int64_t ex = int64_t{fromX} + i * dx - step.aimPoint[0];
        const int64_t ey = int64_t{fromY} + i * dy - step.aimPoint[1];
        if (ex * ex + ey * ey <= kAimAcceptRadius * kAimAcceptRadius) {
            return true;
        }
    }
    return false;
}

// Decides whether letting go of the attack side is refused, and tells the player why. A true
// result has already played the sound, shown the text and been counted, so ask once per release.
bool BattleGuide::refusesRelease(bool aimed, bool superSelected, bool superReady) {
    if (isDone()) {
        return false;
    }
    const GuideStep& step = steps_[static_cast<size_t>(current_)];
    int32_t text = -1; // the refusal text shown (-1: none)
    if (aimed) {
        // An aimed release passes at an unmarked step, except at a kind-3 step when the super is
        // ready and the plain attack was used. Marked steps refuse aimed releases and let taps
        // through.
        if (!step.altHintMark && (step.endKind != 3 || superSelected || !superReady)) {
            return false;
        }
        text = step.endKind == 3 ? 2 : 0;
    } else {
        if (step.altHintMark) {
            return false;
        }
        // Taps are refused at every unmarked step. Kind 3 shows text 2 and kind 2 shows text 1; at
        // other kinds text stays -1, so the refusal is silent.
        if (step.endKind == 3) {
            text = 2;
        } else if (isAtAimStep()) {
            text = 1;
            ++tapsRefusedAtAimStep;
        }
    }
    ++releasesRefused;
    if (text >= 0) {
        if (host.playSound && !refusalSoundName.isEmpty()) {
            host.playSound(refusalSoundName);
        }
        if (host.showFloatingText) {
            host.showFloatingText(refusalTexts[text]);
        }
    }
    return true;
}

bool BattleGuide::showHint() {
    if (isDone()) {
        return false;
    }
    if (host.playSound && !hintSoundName.isEmpty()) {
        host.playSound(hintSoundName);
    }
    if (host.showFloatingText) {
        host.showFloatingText(hintText);
    }
    ++hintsShown;
    return true;
}

// Distance in whole units, rounded down: offsets of 10 and 10 give a square of 200 and a result of
// 14. It is never negative, so a radius of -1 can never be met.
int64_t BattleGuide::distanceTo(const ClientBattleObject& object, const int32_t (&point)[2]) {
    const int64_t dx = int64_t{object.x} - point[0], dy = int64_t{object.y} - point[1];
    const uint64_t square = static_cast<uint64_t>(dx * dx + dy * dy);
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(square)));
    // The square root goes through a double, which cannot hold every large square exactly; these
    // two loops correct the root to the exact integer.
    while (root * root > square) {
        --root;
    }
    while ((root + 1) * (root + 1) <= square) {
        ++root;
    }
    return static_cast<int64_t>(root);
}

// Runs only while the step is running and no self-closing popup is up, so the kind-0 timer stands
// still until such a popup has closed. Without a world, or an object for kind 1, the condition is
// unmet.
bool GuideStep::endConditionMet(const ClientBattleObject* ownObject, float dt, const GuideWorld* world) {
    switch (endKind) {
    case 0:
        endTimer -= dt;
        return endTimer <= 0.0f;
    case 1: return ownObject != nullptr && BattleGuide::distanceTo(*ownObject, endPoint) <= endRadius;
    case 2: return world != nullptr && world->liveOtherTeamObjects == 0;
    case 3: return world != nullptr && world->battleFlag;
    case 4: return world != nullptr && world->ownObjectFlag;
    case 5: return world != nullptr && world->itemObjects <= highlightCount;
    default: return false; // an unknown end kind keeps the step running
    }
}

// The popup belongs to whoever showed it and may be deleted at any time, so the token must be
// checked before the pointer is used.
bool GuideStep::popupOpen() const {
    return popup != nullptr && !popupToken.expired() && !popup->hasClosed();
}

// Can be called repeatedly. With no popup up, both blocks run in one call and the step goes
// straight from running to done; otherwise it stays ending, and update calls again until the popup
// has closed.
void GuideStep::end() {
    if (state == kRunning) {
        state = kEnding;
        if (!autoClosePopup && popupOpen()) {
            popup->startClosing(); // the step is through once it has closed
        }
    }
    // A self-closing popup is not waited for here, so callers must not end such a step while its
    // popup is still open.
    if (state == kEnding && (autoClosePopup || !popupOpen())) {
        popup = nullptr; // closed: the popup manager lets it go
        popupToken.reset();
        for (DisplayObject* marker : {marker1.get(), marker2.get()}) {
            if (marker != nullptr) {
                marker->setVisible(false);
                marker->removeFromParent(); // out of the world overlay (a bobbing mark shows itself again)
            }
        }
        state = kDone;
    }
}

// Returns true only in the frame the step starts. A starting step falls through to the running
// part, so it can start and finish in one call.
bool GuideStep::update(const ClientBattleObject* ownObject, int32_t /*index*/, float dt, const GuideWorld* world,
                       const GuideStepHost* host) {
    bool started = false;
    if (state == kWaiting) {
        // The delay keeps falling below zero while a placed step waits for the object to come
        // near.
        startDelay -= dt;
        if (startDelay > 0.0f) {
            return false;
        }
        // A step placed on the map waits for the own object to come near its start point.
        if (startKind == 1 && (ownObject == nullptr || BattleGuide::distanceTo(*ownObject, startPoint) > startRadius)) {
            return false;
        }
        if (!popupContent.empty() && host != nullptr && host->showPopup) {
            auto made = std::make_unique<GuideHintPopup>(popupContent, autoClosePopup, popupOption1, popupOption2,
                                                         titleText, bodyText, popupOnLeft);
            // At the top of the screen, on the left edge past its inset or on the right edge past the
            // usable width.
            made->setPosition(popupOnLeft ? -host->leftInsetUnits : host->usableWidth + host->rightInsetUnits, 0.0f);
            GuideHintPopup* shown = made.get();
            std::weak_ptr<const GuideHintPopup*> token = made->lifeToken();
            // Ownership has moved to the host, which may refuse or already have destroyed the
            // popup; the raw pointer is kept only if the token is still alive.
            if (host->showPopup(std::move(made)) && !token.expired()) {
                popup = shown;
                popupToken = token;
                ++popupsShown;
            }
            if (host->stepAction) {
                host->stepAction(*this, ownObject);
            }
        }
        if (!soundName.isEmpty() && host != nullptr && host->playSound) {
            host->playSound(soundName);
        }
        if (host != nullptr && host->showMarker) {
            if (marker1 != nullptr) {
                host->showMarker(*marker1, marker1Point[0], marker1Point[1]);
                ++markersShown;
            }
            if (marker2 != nullptr) {
                host->showMarker(*marker2, marker2Point[0], marker2Point[1]);
                ++markersShown;
            }
        }
        if (highlightRow != nullptr && host != nullptr && host->startHighlight) {
            host->startHighlight(highlightRow, highlightA, highlightB, 0, highlightCount, kHighlightSeconds);
            ++highlightsStarted;
        }
        state = kRunning;
        started = true;
    }
    if (state == kRunning) {
        if (popup != nullptr && autoClosePopup) {
            // The popup closes by its timer; until it has closed the step acts and cannot end.
            popupCloseTimer -= dt;
            if (popupCloseTimer <= 0.0f && popupOpen() && !popup->isClosing()) {
                popup->startClosing();
                popupCloseTimer = 9999.0f;
            }
            if (popupOpen()) {
                if (host != nullptr && host->stepAction) {
                    host->stepAction(*this, ownObject);
                }
                return started;
            }
            // Once the popup is gone the end condition is tested in this same frame.
            popup = nullptr;
            popupToken.reset();
        }
        if (endConditionMet(ownObject, dt, world)) {
            end();
        }
    } else if (state == kEnding) {
        end(); // waits for a closing popup
    }
    return started;
}

// The warning is shown once, while the time left lies between the two limits. If the first update
// already finds less than the lower limit, it is never shown; below that limit the dismissal is
// called on every update.
void BattleGuide::runCountdownCues() {
    if (!host.introTimeLeft) {
        return;
    }
    const float t = host.introTimeLeft();
    if (t < kIdleWarningGoneAt) {
        if (host.dismissIdleWarning) {
            host.dismissIdleWarning();
        }
    } else if (!introCueShown_ && t < kIdleWarningAt) {
        introCueShown_ = true;
        if (host.showIdleWarning) {
            host.showIdleWarning(kIdleWarningShift);
        }
    }
}

// Takes ownership of the event. The count goes up even when the event ends up dropped.
void BattleGuide::report(std::unique_ptr<ClientEvent> event) {
    ++eventsSent_;
    if (sendEvent) {
        sendEvent(std::move(event));
    } else {
        ClientEvent::send(event); // without a message manager the event is dropped here
    }
}

void BattleGuide::reportStepDone(const GuideStep& step) {
    if (step.reportText.isEmpty()) {
        return;
    }
    auto event = std::make_unique<ClientEvent>(String(kEventName));
    event->setParam(String("step"), step.reportText);
    event->setParam(String("detail"), step.reportDetail);
    report(std::move(event));
}

void BattleGuide::update(const ClientBattleObject* ownObject, float dt, const GuideWorld* world) {
    runCountdownCues();
    // Comes before the done check, so a guide without steps still reports its start, with a count
    // of 0.
    if (!startReported_) {
        startReported_ = true;
        auto event = std::make_unique<ClientEvent>(String(kEventName));
        event->setParam(String("step"), String("start"));
        event->setParam(String("steps"), String::format("%d", stepCount()));
        report(std::move(event));
    }
    if (isDone()) {
        if (!finishTold_) {
            finishTold_ = true;
            if (host.guideFinished) {
                host.guideFinished();
            }
        }
        return;
    }
    GuideStep& step = steps_[static_cast<size_t>(current_)];
    // Listeners are told before advance changes current_, so the index matches the step even if it
    // finished at once.
    if (step.update(ownObject, current_, dt, world, &host) && stepStarted) {
        stepStarted(step, current_);
    }
    if (step.state == GuideStep::kDone) {
        advance(ownObject, dt, world);
    }
}

// Ends the running step when the player's action matches its end kind. Actions that come too
// early, or match another kind, are ignored and not remembered.
void BattleGuide::reportAction(int32_t endKind) {
    if (currentStarted() && steps_[static_cast<size_t>(current_)].endKind == endKind) {
        GuideStep& step = steps_[static_cast<size_t>(current_)];
        if (step.autoClosePopup && step.popupOpen()) {
            return; // the step cannot end while its popup is up
        }
        step.end();
        if (step.state == GuideStep::kDone) {
            // No frame data is at hand here: the next step loses no delay time, and one placed on
            // the map cannot start before the next regular update. One without a delay may start
            // now, and stepAction then gets a null object.
            advance(nullptr, 0.0f, nullptr);
        }
    }
}

} // namespace ql
