/*
 * Implements the small UI actions as state machines advanced by step, which returns true once the
 * action has finished. Timed actions add up the frame time through frameTime, so a negative or
 * non-finite dt leaves them where they are. CountUpAction drives a HopAction of its own and plays
 * its sounds through the shared player, and DeferredAction passes its calls on to an action it
 * builds late. The sound player and the duration text maker are function-local statics shared by
 * all actions.
 */
#include "ui/UiActions.h"

#include "ui/ClipSoundCues.h"
#include "ui/DisplayObject.h"
#include "ui/FlyingItem.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace ql {

namespace {

ActionSoundPlayer& soundPlayer() {
    static ActionSoundPlayer player;
    return player;
}

DurationTextMaker& durationText() {
    static DurationTextMaker maker;
    return maker;
}

// A length or height: 0 when not finite.
float sane(float value) { return std::isfinite(value) ? value : 0.0f; }

// A frame time: 0 when negative or not finite, so that no action runs backwards.
float frameTime(float dt) { return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f; }

} // namespace

void setActionSoundPlayer(ActionSoundPlayer player) { soundPlayer() = std::move(player); }

void playActionSound(const GameData* soundRow, bool rowDelay) {
    if (soundRow != nullptr && soundPlayer()) {
        soundPlayer()(soundRow, rowDelay);
    }
}

void playActionSoundNamed(const String& name) {
    if (name.length() > 0) {
        playActionSound(findSoundRowByName(name), true);
    }
}

void setCountUpDurationText(DurationTextMaker maker) { durationText() = std::move(maker); }

// Scans the pattern once and copies what it does not recognise. With value 7, "Lv %d (%%)" gives
// "Lv 7 (%)", while "%5d" stays "%5d" because only the character right after the '%' is looked at.
// A '%' at the very end is copied too.
String formatCountPattern(const String& pattern, int64_t value) {
    const std::string number = std::to_string(value);
    if (pattern.length() == 0) {
        return String(number.c_str());
    }
    const char* p = pattern.c_str();
    const size_t n = static_cast<size_t>(pattern.length());
    std::string out;
    out.reserve(n + number.size());
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '%' && i + 1 < n) {
            const char next = p[i + 1];
            if (next == 'd' || next == 'i') {
                out += number;
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += p[i];
    }
    return String(out.c_str());
}

// ---- DelayAction

DelayAction::DelayAction(float seconds) : remaining_(sane(seconds)) {}

DelayAction::~DelayAction() = default;

bool DelayAction::step(float dt) {
    remaining_ -= frameTime(dt);
    // The test is strict: a delay of 0.5 s stepped by 0.25 s stands at exactly 0 after two steps
    // and finishes on the third.
    return remaining_ < 0.0f;
}

// ---- ClipRangeAction

ClipRangeAction::ClipRangeAction(MovieClip* clip, bool resetFirst) : clip_(clip), resetFirst_(resetFirst) {}

ClipRangeAction::~ClipRangeAction() = default;

// A label that is not found stores -1, which the first step turns into frame 0.
int32_t ClipRangeAction::setStartLabel(const String& label) {
    startFrame_ = clip_ != nullptr ? clip_->findFrameLabelString(label) : -1;
    return startFrame_;
}

int32_t ClipRangeAction::setEndLabel(const String& label) {
    endFrame_ = clip_ != nullptr ? clip_->findFrameLabelString(label) : -1;
    return endFrame_;
}

// The first step settles the range and starts the clip; later steps only watch it. The range is
// corrected here rather than in the setters, because these may be called in any order. In a clip
// of 30 frames, a start of 40 becomes 0 and an unset end of -1 becomes 29.
bool ClipRangeAction::step(float dt) {
    if (clip_ == nullptr) {
        return true;
    }
    if (!started_) {
        const int32_t n = clip_->getFrameCount();
        if (!(startFrame_ > 0 && startFrame_ < n)) {
            startFrame_ = 0;
        }
        if (loop_) {
            endFrame_ = -1;
        } else if (reverse_) {
            endFrame_ = std::min(std::max(endFrame_, 0), std::max(n - 1, 0));
        } else if (!(startFrame_ <= endFrame_ && endFrame_ < n)) {
            endFrame_ = n - 1;
        }
        if (resetFirst_) {
            clip_->resetToFirstFrame();
        }
        if (reverse_) {
            clip_->playRangeOnce(startFrame_, endFrame_);
        } else {
            clip_->playForwardRange(startFrame_, endFrame_, false);
        }
        started_ = true;
    }
    elapsed_ += frameTime(dt);
    // Tested before the other endings, since a looping range returns false below and has no end
    // but this one.
    if (timeLimit_ > 0.0f && elapsed_ > timeLimit_) {
        if (finalFrame_ == -1) {
            clip_->stop();
        } else {
            clip_->gotoAndStop(finalFrame_);
        }
        return true;
    }
    // Without waiting the action is done as soon as the range has been started.
    if (!waitForEnd_) {
        return true;
    }
    if (loop_) {
        return false;
    }
    const int32_t frame = clip_->getCurrentFrame();
    // A backward range from 20 to 5 ends at frame 5 or below. When the end is not below the start,
    // the forward test applies even with reverse_ set.
    if (reverse_ && endFrame_ < startFrame_) {
        return frame <= endFrame_;
    }
    return frame >= endFrame_;
}

void ClipRangeAction::finish() {
    if (clip_ != nullptr) {
        const int32_t frame = finalFrame_ != -1 ? finalFrame_ : endFrame_ != -1 ? endFrame_ : clip_->getFrameCount() - 1;
        clip_->gotoAndStop(frame);
    }
    // Keeps a later step from starting the range again and moving the clip off the frame just
    // shown.
    started_ = true;
}

// ---- sounds

SoundAction::SoundAction(const GameData* soundRow, bool useRowDelay) : row_(soundRow), useRowDelay_(useRowDelay) {}

SoundAction::~SoundAction() = default;

bool SoundAction::step(float /*dt*/) {
    if (enabled_) {
        playActionSound(row_, useRowDelay_);
    }
    return true;
}

FrameSoundAction::FrameSoundAction(const GameData* soundRow, MovieClip* clip, const String& frameLabel)
    : row_(soundRow), clip_(clip), frame_(clip != nullptr ? clip->findFrameLabelString(frameLabel) : -1) {}

FrameSoundAction::FrameSoundAction(const GameData* soundRow, MovieClip* clip, int32_t frame)
    : row_(soundRow), clip_(clip), frame_(frame) {}

FrameSoundAction::~FrameSoundAction() = default;

// After finish the next step ends the action without a sound. Otherwise it waits until a step
// finds the clip on exactly this frame.
bool FrameSoundAction::step(float /*dt*/) {
    if (!enabled_) {
        return true;
    }
    if (clip_ == nullptr || clip_->getCurrentFrame() != frame_) {
        return false;
    }
    playActionSound(row_, true);
    return true;
}

// ---- instant actions

SetVisibleAction::~SetVisibleAction() = default;

bool SetVisibleAction::step(float /*dt*/) {
    if (target_ != nullptr) {
        target_->setVisible(visible_);
    }
    return true;
}

SetTextAction::~SetTextAction() = default;

bool SetTextAction::step(float /*dt*/) {
    if (field_ != nullptr) {
        if (fitted_) {
            field_->setTextFitted(text_);
        } else {
            field_->setText(text_);
        }
    }
    return true;
}

ActionListener::~ActionListener() = default;

CallbackAction::~CallbackAction() = default;

bool CallbackAction::step(float /*dt*/) {
    if (listener_ != nullptr) {
        listener_->onAction(argument_);
    }
    return true;
}

PollAction::~PollAction() = default;

// An empty callable finishes at once. Clearing it after success frees what it captured and keeps
// later steps from calling it again.
bool PollAction::step(float /*dt*/) {
    if (!poll_) {
        return true;
    }
    if (poll_()) {
        poll_ = nullptr;
        return true;
    }
    return false;
}

// ---- fades and hops

FadeInAction::~FadeInAction() = default;

// The alpha comes from the time before this step, so the target first appears at 0: a 1 s fade
// stepped by 0.5 s shows 0, 0.5 and 1, and finishes on the third step. Without a target the action
// still takes its full time.
bool FadeInAction::step(float dt) {
    // A fade of no time shows the target whole at once.
    const float fraction = duration_ > 0.0f ? elapsed_ / duration_ : 1.0f;
    if (target_ != nullptr) {
        if (shows_ == kOwnFlag) {
            // The qualified call bypasses an override of setVisible in the target's class, which
            // is what limits the change to the target's own flag.
            target_->DisplayObject::setVisible(true);
        } else {
            target_->setVisible(true);
        }
        target_->setAlpha(std::min(fraction, 1.0f));
    }
    elapsed_ += frameTime(dt);
    return fraction >= 1.0f;
}

FadeOutAction::~FadeOutAction() = default;

// Hiding needs an alpha below 0, so a 1 s fade stepped by 0.5 s shows 1, 0.5 and 0, and hides the
// target on the fourth step. Unlike a fade in, it ends at once without a target.
bool FadeOutAction::step(float dt) {
    if (target_ == nullptr) {
        return true;
    }
    // A fade of no time hides the target at once.
    const float alpha = duration_ > 0.0f ? 1.0f - elapsed_ / duration_ : -1.0f;
    target_->setAlpha(std::max(alpha, 0.0f));
    elapsed_ += frameTime(dt);
    if (alpha < 0.0f) {
        if (hides_ == kOwnFlag) {
            target_->DisplayObject::setVisible(false);
        } else {
            target_->setVisible(false);
        }
        return true;
    }
    return false;
}

HopAction::HopAction(DisplayObject* target, float seconds, float height)
    : target_(target), duration_(sane(seconds)), height_(sane(height)),
      baseY_(target != nullptr ? target->getY() : 0.0f) {}

HopAction::~HopAction() = default;

// Three half sine waves over the time fraction t: a dip up to 0.2, the hop up to 0.8 and a second
// dip up to 1. Each starts and ends where the sine is 0, so they join without a jump. With height
// 10 the y is base + 2 at t = 0.1, base - 10 at 0.5, base + 2 at 0.9 and the base again at 1.
bool HopAction::step(float dt) {
    elapsed_ += frameTime(dt);
    const float t = duration_ > 0.0f ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
    float angle = 0.0f;
    float weight = 0.2f;
    if (t <= 0.2f) {
        angle = t * 15.707964f + 3.1415927f;
    } else if (t <= 0.8f) {
        angle = (t - 0.2f) * 5.2359877f;
        weight = 1.0f;
    } else {
        angle = (t - 0.8f) * 15.707964f + 3.1415927f;
    }
    if (target_ != nullptr) {
        target_->setY(baseY_ - std::sin(angle) * weight * height_);
    }
    // Clamping t puts the target back on its base y in the step that passes the duration.
    return elapsed_ > duration_;
}

void HopAction::runToEnd() {
    // Each step adds a second: a hop of any finite length ends; the cap guards a length beyond float steps.
    for (int i = 0; i < 1000 && !step(1.0f); ++i) {
    }
}

// ---- CountUpAction

CountUpAction::CountUpAction(TextField* field, DisplayObject* icon, int32_t from, int32_t to, float seconds,
                             String format, String firstSound, String laterSound, int32_t displayMode)
    : field_(field), icon_(icon), from_(from), to_(to), duration_(sane(seconds)), format_(std::move(format)),
      firstSound_(std::move(firstSound)), laterSound_(std::move(laterSound)), displayMode_(displayMode) {
    // A count from 0 starts at 1 or -1, so 0 is not shown on the way to another number. From 0 to
    // 1 this leaves both ends equal, and the first step finishes without sound or hop.
    if (from_ == 0 && to_ != 0) {
        from_ = to_ > 0 ? 1 : -1;
    }
    // The start value counts as shown already, so it sets off no sound or hop.
    lastShown_ = from_;
}

CountUpAction::~CountUpAction() = default;

// A display mode other than the two writes nothing.
void CountUpAction::write(int32_t value) {
    if (field_ == nullptr) {
        return;
    }
    if (displayMode_ == kNumber) {
        field_->setText(formatCountPattern(format_, value));
    } else if (displayMode_ == kDuration) {
        field_->setText(durationText() ? durationText()(value) : formatCountPattern(String(), value));
    }
}

bool CountUpAction::step(float dt) {
    elapsed_ += frameTime(dt);
    if (from_ == to_) {
        // Nothing to count: the end value through the format, whatever the display mode.
        if (field_ != nullptr) {
            field_->setText(formatCountPattern(format_, to_));
        }
        return true;
    }
    // Worked out in double, so the difference of two distant int32 values cannot overflow.
    // Counting from 1 to 11 over 1 s gives 3.5 at 0.25 s, and the cast below cuts that to 3. Past
    // the duration the end value is used directly.
    const double v = elapsed_ > duration_ || !(duration_ > 0.0f)
                         ? static_cast<double>(to_)
                         : from_ + (static_cast<double>(to_) - from_) * elapsed_ / duration_;
    const auto shown = static_cast<int32_t>(v);
    if (shown == lastShown_) {
        if (hop_ != nullptr && hop_->step(dt)) {
            hop_.reset();
        }
    } else {
        lastShown_ = shown;
        if (firstChangeDone_) {
            playActionSoundNamed(laterSound_);
        } else {
            playActionSoundNamed(firstSound_);
            firstChangeDone_ = true;
        }
        // The old hop is run to its end before a new one is built, because HopAction takes its
        // base from the icon's current y; a hop begun in mid-air would leave the icon displaced.
        if (hop_ != nullptr) {
            hop_->runToEnd();
            hop_.reset();
        }
        if (icon_ != nullptr) {
            hop_ = std::make_unique<HopAction>(icon_, kHopSeconds, kHopHeight);
            if (hop_->step(dt)) {
                hop_.reset();
            }
        }
    }
    write(shown);
    // The last change usually starts a hop, so the action outlives its duration until the icon has
    // landed.
    if (elapsed_ > duration_ && hop_ == nullptr) {
        write(to_);
        return true;
    }
    return false;
}

// ---- waits, deferral, marks

FlagWaitAction::~FlagWaitAction() = default;

SignalWaitAction::~SignalWaitAction() = default;

// Only the first signal is accepted; later ones return false, which tells the caller they were not
// used.
bool SignalWaitAction::signal(int32_t /*code*/) {
    if (taken_) {
        return false;
    }
    taken_ = true;
    return true;
}

DeferredAction::~DeferredAction() = default;

// The factory is moved out and cleared before it is called, so it runs at most once, even if the
// call leads back here. If it returns null, step reports the action finished and signal refuses.
UiAction* DeferredAction::made() {
    if (factory_) {
        Factory factory = std::move(factory_);
        factory_ = nullptr;
        action_ = factory();
    }
    return action_.get();
}

bool DeferredAction::step(float dt) {
    UiAction* action = made();
    return action == nullptr || action->step(dt);
}

bool DeferredAction::signal(int32_t code) {
    UiAction* action = made();
    return action != nullptr && action->signal(code);
}

// Builds the action even if it was never stepped, so that its own finish still takes effect.
void DeferredAction::finish() {
    if (UiAction* action = made()) {
        action->finish();
    }
}

MarkerAction::~MarkerAction() = default;

FlyItemAction::~FlyItemAction() = default;

bool FlyItemAction::step(float dt) {
    if (done_) {
        return true;
    }
    if (item_ == nullptr) {
        done_ = true;
        return true;
    }
    if (!started_) {
        started_ = true;
        // Set before the first update, so the item already has its stop state when it moves.
        item_->setStopState(targetState_);
    }
    item_->update(dt);
    // Without waiting, one update of the item is enough; once done_ is set, later steps leave the
    // item alone.
    if (!wait_ || item_->getState() == targetState_) {
        done_ = true;
    }
    return done_;
}

// ---- paged popup header

StagedPanel::~StagedPanel() = default;

PageRefreshAction::~PageRefreshAction() = default;

bool PageRefreshAction::step(float /*dt*/) {
    if (panel_ != nullptr) {
        panel_->showPageBar();
        panel_ = nullptr; // once
    }
    return true;
}

PanelStateAction::~PanelStateAction() = default;

bool PanelStateAction::step(float /*dt*/) {
    if (!applied_) {
        // Marked before the call, so a step made from within setIntroState does not write the
        // value again.
        applied_ = true;
        if (panel_ != nullptr) {
            panel_->setIntroState(value_);
        }
    }
    return true;
}

PageHeaderAction::~PageHeaderAction() = default;

// Both fields are emptied first, so a page that leaves one unfilled does not keep the text of the
// page before it. The fit comes last because it has to work on the new text.
bool PageHeaderAction::step(float /*dt*/) {
    for (TextField* field : {title_, subtitle_}) {
        if (field != nullptr) {
            field->setText(String());
        }
    }
    if (page_ != nullptr) {
        // The fields are passed on unchecked, so either may be null here.
        page_->fillTitle(title_);
        page_->fillSubtitle(subtitle_);
    }
    for (TextField* field : {title_, subtitle_}) {
        if (field != nullptr) {
            field->fitOrRestore();
        }
    }
    return true;
}

} // namespace ql
