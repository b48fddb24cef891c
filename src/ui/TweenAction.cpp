/*
 * Animates one property of a display object over time, either once or as a rise, a hold and a
 * return. TweenAction::step turns the elapsed time into a value through an easing curve and writes
 * it to the target. InHoldOutAction runs one such tween per phase, each built from a template that
 * supplies the property, target and end values and is itself not stepped. Both report the end by
 * returning true from step. The targets are plain pointers that are not owned, so they must
 * outlive the actions.
 */
#include "ui/TweenAction.h"

#include "core/Easing.h"
#include "ui/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ql {

namespace {

const Easing* easingOfType(int32_t type) {
    switch (type) {
    case tween_easing::kLinear: return &easing(EasingKind::Linear);
    case tween_easing::kExponential: return &easing(EasingKind::Exponential);
    case tween_easing::kBack: return &easing(EasingKind::Back);
    case tween_easing::kElastic: return &easing(EasingKind::Elastic);
    case tween_easing::kQuadratic: return &easing(EasingKind::Quad);
    case tween_easing::kCubic: return &easing(EasingKind::Cubic);
    default: return nullptr;
    }
}

// Negative, infinite and NaN times become 0, so a bad frame time cannot spoil elapsed_ for good.
float saneSeconds(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

} // namespace

TweenAction::TweenAction(int32_t property, float duration, DisplayObject* target, float from, float to,
                         bool showFirst, int32_t easingType, int32_t easingMode)
    : property_(property), duration_(saneSeconds(duration)), target_(target), from_(from), to_(to),
      showFirst_(showFirst), easingType_(easingType), easingMode_(easingMode) {}

TweenAction::~TweenAction() = default;

bool TweenAction::step(float dt) {
    if (showFirst_ && target_ != nullptr) {
        target_->setVisible(true);
    }
    // The value is applied before the time advances, so the first step shows the start value. With
    // a duration of 1 and steps of 0.5, the values are those for 0, 0.5 and 1, and the third step
    // ends the tween.
    applyTweenProperty(*this, evaluateTween(*this));
    elapsed_ += saneSeconds(dt);
    if (elapsed_ > duration_) {
        // Lands exactly on the end value, also when the easing type is unknown and the tween has
        // stood at its start value until now.
        applyTweenProperty(*this, to_);
        return true;
    }
    return false;
}

float easeNormalized(const TweenAction& tween) {
    const Easing* curve = easingOfType(tween.easingType());
    const float d = tween.duration();
    // Written as a negation so that NaN is caught too; a zero duration would otherwise reach the
    // curves as a divisor.
    if (curve == nullptr || !(d > 0.0f)) {
        return 0.0f;
    }
    const float t = tween.elapsed();
    float value = 0.0f;
    switch (tween.easingMode()) {
    case tween_easing::kIn:
    case tween_easing::kInToo: value = curve->easeIn(t, 0.0f, 1.0f, d); break;
    case tween_easing::kOut: value = curve->easeOut(t, 0.0f, 1.0f, d); break;
    case tween_easing::kInOut: value = curve->easeInOut(t, 0.0f, 1.0f, d); break;
    default: return 0.0f;
    }
    // Not limited to 0..1: the back and elastic curves may overshoot, and the property then passes
    // its end value for a while.
    return std::isfinite(value) ? value : 0.0f;
}

float evaluateTween(const TweenAction& tween) {
    if (easingOfType(tween.easingType()) == nullptr) {
        return tween.from();
    }
    return tween.from() + (tween.to() - tween.from()) * easeNormalized(tween);
}

void applyTweenProperty(const TweenAction& tween, float value) {
    applyTweenProperty(tween.target(), tween.property(), value);
}

void applyTweenProperty(DisplayObject* target, int32_t property, float value) {
    // A value that is not finite leaves the property as it was.
    if (target == nullptr || !std::isfinite(value)) {
        return;
    }
    switch (static_cast<TweenProperty>(property)) {
    case TweenProperty::kX: target->setX(value); break;
    case TweenProperty::kY: target->setY(value); break;
    case TweenProperty::kScale: target->setScale(value); break;
    case TweenProperty::kBrightness: {
        // Limited before the narrowing, so an overshoot stays at 255 and does not wrap round; 0.5
        // gives 127.
        const auto add = static_cast<uint8_t>(std::clamp(static_cast<int>(value * 255.0f), 0, 255));
        ColorTransform& colour = target->colorTransform();
        colour.addRed = add;
        colour.addGreen = add;
        colour.addBlue = add;
        break;
    }
    case TweenProperty::kScaleY: target->setScaleY(value); break;
    case TweenProperty::kAlpha: target->setAlpha(value); break;
    default: break;
    }
}

InHoldOutAction::InHoldOutAction(float in, float hold, float out, std::unique_ptr<TweenAction> tween)
    : in_(saneSeconds(in)), hold_(saneSeconds(hold)), out_(saneSeconds(out)), template_(std::move(tween)) {}

InHoldOutAction::~InHoldOutAction() = default;

std::unique_ptr<TweenAction> InHoldOutAction::makeTween(float from, float to, float duration, int32_t type,
                                                        int32_t mode) const {
    if (template_ == nullptr) {
        // Without a template there is nothing to animate, and step then reports the end on its
        // first call.
        return nullptr;
    }
    return std::make_unique<TweenAction>(template_->property(), duration, template_->target(), from, to, false,
                                         type, mode);
}

bool InHoldOutAction::step(float dt) {
    if (current_ != nullptr) {
        // A phase change uses up the whole call: the new tween takes its first step in the next
        // one, and time left over from the old phase is not carried on.
        if (!current_->step(dt)) {
            return false;
        }
        current_.reset();
    }
    switch (phase_) {
    case kNotStarted: startIn(); break;
    case kIn: startHold(); break;
    case kHold: startOut(); break;
    // The way out has ended. phase_ stays at kOut, so further calls return true again and
    // retrigger can still start anew.
    default: return true;
    }
    return template_ == nullptr;
}

void InHoldOutAction::startIn() {
    phase_ = kIn;
    if (template_ != nullptr) {
        current_ = makeTween(template_->from(), template_->to(), in_, template_->easingType(), tween_easing::kOut);
    }
}

void InHoldOutAction::startHold() {
    phase_ = kHold;
    if (template_ != nullptr) {
        // A tween from the end value to itself: it serves as a timer and keeps writing that value
        // during the hold.
        current_ = makeTween(template_->to(), template_->to(), hold_, tween_easing::kLinear, tween_easing::kIn);
    }
}

void InHoldOutAction::startOut() {
    phase_ = kOut;
    if (template_ != nullptr) {
        current_ = makeTween(template_->to(), template_->from(), out_, template_->easingType(), tween_easing::kInToo);
    }
}

// Keeps the effect going when it is asked for again: on the way out it turns back to rising from
// about the value reached, in the hold it starts the hold time afresh, and before or during the
// way in it changes nothing.
void InHoldOutAction::retrigger() {
    if (phase_ == kOut) {
        // Has to be read before the tween is dropped. If the way out has already ended, the value
        // reached is the template's start value.
        const float reached = current_ != nullptr ? evaluateTween(*current_) : (template_ ? template_->from() : 0.0f);
        current_.reset();
        startIn();
        if (current_ == nullptr) {
            return;
        }
        // Bounded by a step count as well: a float elapsed time stops growing long before a huge duration.
        const bool rising = current_->to() > current_->from();
        // Runs the new way in forward until its value passes the one reached: from 0 to 1 with 0.4
        // reached, it stops at the first value above 0.4. Each step also writes to the target. If
        // no value passes, the loop ends with the tween or at the step limit.
        for (int32_t i = 0; i < kRetriggerMaxSteps && !current_->step(kRetriggerStep); ++i) {
            const float value = evaluateTween(*current_);
            if (rising ? value > reached : value < reached) {
                break;
            }
        }
        return;
    }
    if (phase_ == kHold) {
        current_.reset();
        // The target already has the end value, so a new hold causes no jump.
        startHold();
    }
}

} // namespace ql
