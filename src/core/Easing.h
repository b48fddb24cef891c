#pragma once

#include <array>

// Easing curves with the usual parameters: the value at time t of a change from b by c over duration d
// (Robert Penner's equations). One stateless object per curve family, each with an ease-in, an ease-out
// and an ease-in-out curve; the eleven shared instances are made when the program starts, and
// easing(kind) gives the one of a family.

namespace ql {

class Easing {
public:
    virtual ~Easing() = default;
    virtual float easeIn(float t, float b, float c, float d) const = 0;
    virtual float easeOut(float t, float b, float c, float d) const = 0;
    virtual float easeInOut(float t, float b, float c, float d) const = 0;

    // The curve of variant 0 (in), 1 (out) or 2 (in and out); 0 for any other variant.
    float evaluate(int variant, float t, float b, float c, float d) const;
};

// c * t / d + b for all three curves.
class LinearEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Second-power curves.
class QuadEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Fourth-power curves.
class QuarticEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Fifth-power curves.
class QuinticEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Third-power curves.
class CubicEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Quarter circles (the square root is taken of 0 at the least, so times past the ends give no NaN).
class CircularEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Overshoots: in dips below b first, out passes b + c before settling; overshoot 1.70158 (2.5949094 in
// and out).
class BackEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// c - c cos(t / d x pi / 2) + b in, c sin(t / d x pi / 2) + b out, -c / 2 (cos(pi t / d) - 1) + b in and
// out; the cosines and sines in double precision, the result narrowed to float.
class SineEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Exactly b at t = 0 and b + c at t = d.
class ExponentialEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Period 0.3 d (0.45 d in and out), amplitude c; exactly b at t = 0 and b + c at t = d.
class ElasticEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// Four arcs of a bouncing ball landing on b + c.
class BounceEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

// The quintic curves as free functions (QuinticEasing's operations call them), and 2u - u^2.
float easeInQuint(float t, float b, float c, float d);
float easeOutQuint(float t, float b, float c, float d);
float easeInOutQuint(float t, float b, float c, float d);
inline float easeOutQuad01(float u) { return 2.0f * u - u * u; }

// The families in the order of the shared instances (and of the tween runner's easing types).
enum class EasingKind { Linear, Sine, Quintic, Quartic, Quad, Exponential, Elastic, Cubic, Circular, Bounce, Back };
inline constexpr int kEasingKindCount = 11;
// The shared instances, in EasingKind order.
const std::array<const Easing*, kEasingKindCount>& standardEasings();
// The shared instance of the family (linear for an unknown kind).
const Easing& easing(EasingKind kind);

} // namespace ql
