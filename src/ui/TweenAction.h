#pragma once

#include "core/ActionSequence.h"

#include <cstdint>
#include <memory>

// Eased property tweens: an action that moves one numeric property of a display object from a start value
// to an end value over a duration along an easing curve (core/Easing.h), and an action that chains three
// of them (in, hold, out) and can be sent in again while it runs.

namespace ql {

class DisplayObject;

// The property a tween writes.
enum class TweenProperty : int32_t {
    kX = 1,          // DisplayObject::setX
    kY = 2,          // DisplayObject::setY
    kScale = 3,      // uniform scale
    kBrightness = 4, // the three add terms of the colour transform: int(value x 255)
    kScaleY = 5,     // vertical scale
    kAlpha = 6,
};

// Easing types: 1 linear, 2 exponential, 3 back, 4 elastic, 5 quadratic, 6 cubic; any other type keeps the
// start value. Modes: 1 and 2 ease in, 3 eases out, 4 eases in and out; any other mode keeps the start value.
namespace tween_easing {
inline constexpr int32_t kLinear = 1;
inline constexpr int32_t kExponential = 2;
inline constexpr int32_t kBack = 3;
inline constexpr int32_t kElastic = 4;
inline constexpr int32_t kQuadratic = 5;
inline constexpr int32_t kCubic = 6;
inline constexpr int32_t kIn = 1;
inline constexpr int32_t kInToo = 2;
inline constexpr int32_t kOut = 3;
inline constexpr int32_t kInOut = 4;
} // namespace tween_easing

class TweenAction : public UiAction {
public:
    TweenAction(int32_t property, float duration, DisplayObject* target, float from, float to, bool showFirst,
                int32_t easingType, int32_t easingMode);
    ~TweenAction() override;

    // Shows the target first when asked, applies the value at the elapsed time, then adds dt; once the
    // elapsed time exceeds the duration the exact end value is applied and the tween is finished.
    bool step(float dt) override;

    int32_t property() const { return property_; }
    float duration() const { return duration_; }
    DisplayObject* target() const { return target_; }
    float from() const { return from_; }
    float to() const { return to_; }
    bool showFirst() const { return showFirst_; }
    int32_t easingType() const { return easingType_; }
    int32_t easingMode() const { return easingMode_; }
    float elapsed() const { return elapsed_; }

private:
    int32_t property_;
    float duration_;
    DisplayObject* target_; // not owned
    float from_;
    float to_;
    bool showFirst_;
    int32_t easingType_;
    int32_t easingMode_;
    float elapsed_ = 0.0f;
};

// The eased fraction (0 at the start, 1 at the end) of a tween at its elapsed time; 0 for an easing type
// or mode out of range and for a tween of no duration.
float easeNormalized(const TweenAction& tween);
// from + (to - from) x easeNormalized.
float evaluateTween(const TweenAction& tween);
// Hands the value to the setter of the tween's property on its target (nothing without one).
void applyTweenProperty(const TweenAction& tween, float value);
void applyTweenProperty(DisplayObject* target, int32_t property, float value);

// In, hold, out: the property goes from the template's start to its end (easing out), rests at the end,
// then goes back (easing in). The template supplies property, target, values and easing type.
class InHoldOutAction : public UiAction {
public:
    // The resumed in tween is fast-forwarded in fixed steps, at most this many (200 s).
    static constexpr float kRetriggerStep = 0.02f;
    static constexpr int32_t kRetriggerMaxSteps = 10000;
    static constexpr int32_t kNotStarted = 0;
    static constexpr int32_t kIn = 1;
    static constexpr int32_t kHold = 2;
    static constexpr int32_t kOut = 3;

    InHoldOutAction(float in, float hold, float out, std::unique_ptr<TweenAction> tween);
    ~InHoldOutAction() override;

    bool step(float dt) override;
    void startIn();
    void startHold();
    void startOut();
    // Going out: goes in again from the value reached. Holding: the hold starts again. Otherwise nothing.
    void retrigger();

    int32_t phase() const { return phase_; }
    const TweenAction* current() const { return current_.get(); }

private:
    std::unique_ptr<TweenAction> makeTween(float from, float to, float duration, int32_t type, int32_t mode) const;

    float in_;
    float hold_;
    float out_;
    int32_t phase_ = kNotStarted;
    std::unique_ptr<TweenAction> template_;
    std::unique_ptr<TweenAction> current_;
};

} // namespace ql
