/*
 * Computes eased values by turning t into a fraction of d, bending that fraction, then scaling by
 * c and adding b. Most in-and-out curves divide by d / 2 instead, which gives a position from 0 to
 * 2: below 1 a half-height ease-in runs, from 1 on a half-height ease-out. The objects hold no
 * state, so the shared constant instances can serve several threads at once. Times are not clamped
 * to 0..d, and d must not be 0 because the curves divide by it.
 */
#include "core/Easing.h"

#include <algorithm>
#include <cmath>

namespace ql {

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

float Easing::evaluate(int variant, float t, float b, float c, float d) const {
    switch (variant) {
    case 0:
        return easeIn(t, b, c, d);
    case 1:
        return easeOut(t, b, c, d);
    case 2:
        return easeInOut(t, b, c, d);
    default:
        // The fallback is 0 whatever b is, so an unknown variant does not hold the start value.
        return 0.0f;
    }
}

float LinearEasing::easeIn(float t, float b, float c, float d) const {
    return c * t / d + b;
}

float LinearEasing::easeOut(float t, float b, float c, float d) const {
    return c * t / d + b;
}

float LinearEasing::easeInOut(float t, float b, float c, float d) const {
    return c * t / d + b;
}

float QuadEasing::easeIn(float t, float b, float c, float d) const {
    t /= d;
    return c * t * t + b;
}

float QuadEasing::easeOut(float t, float b, float c, float d) const {
    t /= d;
    // Expands to c * (2t - t^2) + b; halfway, t = 0.5 gives -c * 0.5 * -1.5 = 0.75c.
    return -c * t * (t - 2.0f) + b;
}

float QuadEasing::easeInOut(float t, float b, float c, float d) const {
    t /= d / 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * t * t + b;
    }
    // Restarts the position at 0 for the second half. There the formula gives -c / 2 * (0 - 1) = c
    // / 2, where the first half ended, and at position 1 it gives -c / 2 * (-1 - 1) = c.
    t -= 1.0f;
    return -c / 2.0f * (t * (t - 2.0f) - 1.0f) + b;
}

float QuarticEasing::easeIn(float t, float b, float c, float d) const {
    const float p = t / d;
    return c * p * p * p * p + b;
}

float QuarticEasing::easeOut(float t, float b, float c, float d) const {
    // u runs from -1 to 0. The even power loses the sign, hence the minus in front of c: the start
    // gives -c * (1 - 1) = 0 and the end -c * (0 - 1) = c.
    const float u = t / d - 1.0f;
    return -c * (u * u * u * u - 1.0f) + b;
}

float QuarticEasing::easeInOut(float t, float b, float c, float d) const {
    const float u = t / (d / 2.0f);
    if (u < 1.0f) {
        return c / 2.0f * u * u * u * u + b;
    }
    // v runs from -1 to 0 over the second half, so the result goes from -c / 2 * (1 - 2) = c / 2
    // to c.
    const float v = u - 2.0f;
    return -c / 2.0f * (v * v * v * v - 2.0f) + b;
}

float easeInQuint(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u * u * u * u + b;
}

float easeOutQuint(float t, float b, float c, float d) {
    // u runs from -1 to 0 and the odd power keeps its sign, so adding 1 is enough to lift the
    // curve to 0..1: halfway, u = -0.5 gives 1 - 0.03125 = 0.96875 of c. CubicEasing::easeOut
    // works the same way.
    const float u = t / d - 1.0f;
    return c * (u * u * u * u * u + 1.0f) + b;
}

float easeInOutQuint(float t, float b, float c, float d) {
    const float u = t / (d / 2.0f);
    if (u < 1.0f) {
        return c / 2.0f * u * u * u * u * u + b;
    }
    const float v = u - 2.0f;
    // The sum goes from -1 + 2 = 1 at the midpoint to 2 at the end, so the halved c gives c / 2
    // and then c.
    return c / 2.0f * (v * v * v * v * v + 2.0f) + b;
}

float QuinticEasing::easeIn(float t, float b, float c, float d) const { return easeInQuint(t, b, c, d); }
float QuinticEasing::easeOut(float t, float b, float c, float d) const { return easeOutQuint(t, b, c, d); }
float QuinticEasing::easeInOut(float t, float b, float c, float d) const { return easeInOutQuint(t, b, c, d); }

float CubicEasing::easeIn(float t, float b, float c, float d) const {
    const float u = t / d;
    return c * u * u * u + b;
}

float CubicEasing::easeOut(float t, float b, float c, float d) const {
    const float u = t / d - 1.0f;
    return c * (u * u * u + 1.0f) + b;
}

float CubicEasing::easeInOut(float t, float b, float c, float d) const {
    const float u = t / (d / 2.0f);
    if (u < 1.0f) {
        return c / 2.0f * u * u * u + b;
    }
    const float v = u - 2.0f;
    return c / 2.0f * (v * v * v + 2.0f) + b;
}

namespace {
float rootOfOneMinusSquare(float u) { return std::sqrt(std::max(0.0f, 1.0f - u * u)); }
} // namespace

float CircularEasing::easeIn(float t, float b, float c, float d) const {
    return -c * (rootOfOneMinusSquare(t / d) - 1.0f) + b;
}

float CircularEasing::easeOut(float t, float b, float c, float d) const {
    return c * rootOfOneMinusSquare(t / d - 1.0f) + b;
}

float CircularEasing::easeInOut(float t, float b, float c, float d) const {
    const float u = t / (d / 2.0f);
    if (u < 1.0f) {
        return -c / 2.0f * (rootOfOneMinusSquare(u) - 1.0f) + b;
    }
    // u - 2 runs from -1 to 0 and the root from 0 to 1, so this half starts at c / 2, where the
    // first one ends with a root of 0.
    return c / 2.0f * (rootOfOneMinusSquare(u - 2.0f) + 1.0f) + b;
}

namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootInOut = 2.5949094f; // 1.70158 x 1.525
} // namespace

float BackEasing::easeIn(float t, float b, float c, float d) const {
    const float s = kBackOvershoot;
    const float u = t / d;
    // The bracket is negative until u = s / (s + 1), about 0.63, so for positive c the value stays
    // below b over the first 63% of the duration. easeOut mirrors this and lies above b + c from
    // about 37% on.
    return c * u * u * ((s + 1.0f) * u - s) + b;
}

float BackEasing::easeOut(float t, float b, float c, float d) const {
    const float s = kBackOvershoot;
    const float u = t / d - 1.0f;
    return c * (u * u * ((s + 1.0f) * u + s) + 1.0f) + b;
}

float BackEasing::easeInOut(float t, float b, float c, float d) const {
    const float s = kBackOvershootInOut;
    const float u = t / (d / 2.0f);
    if (u < 1.0f) {
        return c / 2.0f * (u * u * ((s + 1.0f) * u - s)) + b;
    }
    const float v = u - 2.0f;
    return c / 2.0f * (v * v * ((s + 1.0f) * v + s) + 2.0f) + b;
}

namespace {
constexpr double kPiDouble = 3.14159265358979323846;
} // namespace

float SineEasing::easeIn(float t, float b, float c, float d) const {
    const double u = static_cast<double>(t) / d;
    return static_cast<float>(c - c * std::cos(u * (kPiDouble / 2)) + b);
}

float SineEasing::easeOut(float t, float b, float c, float d) const {
    const double u = static_cast<double>(t) / d;
    return static_cast<float>(c * std::sin(u * (kPiDouble / 2)) + b);
}

float SineEasing::easeInOut(float t, float b, float c, float d) const {
    const double u = static_cast<double>(t) / d;
    // The cosine falls from 1 to -1, so the bracket goes from 0 to -2 and the factor -c / 2 turns
    // that into 0 to c.
    return static_cast<float>(-c / 2.0 * (std::cos(kPiDouble * u) - 1.0) + b);
}

// The exponential and elastic curves work in double precision (powers of two, sines and their products)
// and give a float back.
float ExponentialEasing::easeIn(float t, float b, float c, float d) const {
    // The power is 2^-10 at t = 0, not 0, so without this test the curve would start c / 1024 away
    // from b.
    if (t == 0) return b;
    return static_cast<float>(double{c} * std::exp2(10.0 * (double{t} / d - 1.0)) + b);
}
float ExponentialEasing::easeOut(float t, float b, float c, float d) const {
    // The formula reaches only 1 - 2^-10 of c at t = d; this test closes the remaining c / 1024.
    if (t == d) return b + c;
    return static_cast<float>(double{c} * (1.0 - std::exp2(-10.0 * t / d)) + b);
}
float ExponentialEasing::easeInOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t == d) return b + c;
    // Both halves give c / 2 at u = 1, where the power is 1. Their outer ends miss b and b + c by
    // c / 2048, which is why the two tests above come first.
    const double u = double{t} / (double{d} / 2.0);
    if (u < 1) return static_cast<float>(double{c} / 2.0 * std::exp2(10.0 * (u - 1.0)) + b);
    return static_cast<float>(double{c} / 2.0 * (2.0 - std::exp2(-10.0 * (u - 1.0))) + b);
}

namespace {
constexpr double kTwoPi = 6.283185307179586;
// One swing of the elastic curve at u (in durations from its anchor), with period p and shift s = p / 4.
double elasticWave(double u, double d, double p) {
    // The quarter-period shift makes the wave -1 at the anchor, u = 0: the angle is -p / 4 x 2 pi
    // / p = -pi / 2. The callers rely on this, as it makes easeIn arrive at b + c and easeOut
    // leave from b.
    return std::sin((u * d - p / 4.0) * kTwoPi / p);
}
} // namespace

float ElasticEasing::easeIn(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t / d == 1) return b + c;
    const double u = double{t} / d - 1.0;
    return static_cast<float>(b - double{c} * std::exp2(10.0 * u) * elasticWave(u, d, 0.3 * d));
}
float ElasticEasing::easeOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t / d == 1) return b + c;
    const double u = double{t} / d;
    return static_cast<float>(double{c} * std::exp2(-10.0 * u) * elasticWave(u, d, 0.3 * d) + c + b);
}
float ElasticEasing::easeInOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    const double u = double{t} / (double{d} / 2.0);
    if (u == 2) return b + c;
    // Both halves are anchored at the midpoint, v = 0, where the wave is -1 and the power 1; each
    // then gives b + c / 2, so they join without a step.
    const double v = u - 1.0;
    const double wave = elasticWave(v, d, 0.45 * d); // the period of both halves is 0.3 x 1.5 d
    if (u < 1) return static_cast<float>(b - 0.5 * c * std::exp2(10.0 * v) * wave);
    return static_cast<float>(0.5 * c * std::exp2(-10.0 * v) * wave + c + b);
}

float BounceEasing::easeOut(float t, float b, float c, float d) const {
    // Each arc is the parabola 7.5625 a^2 around its own centre, and 7.5625 is 2.75^2, so the
    // first arc reaches exactly 1 at a = 1 / 2.75.
    float a = t / d;
    if (a < 1.0f / 2.75f) {
        return c * (7.5625f * a * a) + b;
    }
    if (a < 2.0f / 2.75f) {
        // Moves a to the arc's centre. The arc is 0.5 / 2.75 wide on either side, so its edges
        // rise by 0.25 above the 0.75 base and meet the neighbours at 1. The later arcs rise by
        // 0.0625 and 0.015625 in the same way, so shift, base and bounds must change together.
        a -= 1.5f / 2.75f;
        return c * (7.5625f * a * a + 0.75f) + b;
    }
    if (static_cast<double>(a) < 2.5 / 2.75) {
        a -= 2.25f / 2.75f;
        return c * (7.5625f * a * a + 0.9375f) + b;
    }
    a -= 2.625f / 2.75f;
    return c * (7.5625f * a * a + 0.984375f) + b;
}
// The ease-out played backwards in time and value: t = 0 reads its end, giving c - c + b = b.
float BounceEasing::easeIn(float t, float b, float c, float d) const { return c - easeOut(d - t, 0.0f, c, d) + b; }
float BounceEasing::easeInOut(float t, float b, float c, float d) const {
    // Each half runs a full curve from 0 at double speed and halves the result; b is added once,
    // outside, so that it is not halved.
    if (t < d / 2.0f) {
        return easeIn(t * 2.0f, 0.0f, c, d) * 0.5f + b;
    }
    return easeOut(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

namespace {
// Made at start-up (constant-initialised: no other start-up code can see them unmade).
constinit const LinearEasing kLinear;
constinit const SineEasing kSine;
constinit const QuinticEasing kQuintic;
constinit const QuarticEasing kQuartic;
constinit const QuadEasing kQuad;
constinit const ExponentialEasing kExponential;
constinit const ElasticEasing kElastic;
constinit const CubicEasing kCubic;
constinit const CircularEasing kCircular;
constinit const BounceEasing kBounce;
constinit const BackEasing kBack;
// easing() uses the enum value as an index here, so a new family needs the same position in both
// lists and a higher kEasingKindCount. With too few entries the rest would be null pointers, which
// easing() dereferences.
constinit const std::array<const Easing*, kEasingKindCount> kStandardEasings{
    &kLinear, &kSine, &kQuintic, &kQuartic, &kQuad, &kExponential, &kElastic, &kCubic, &kCircular, &kBounce, &kBack};
} // namespace

const std::array<const Easing*, kEasingKindCount>& standardEasings() { return kStandardEasings; }

const Easing& easing(EasingKind kind) {
    const int index = static_cast<int>(kind);
    return index >= 0 && index < kEasingKindCount ? *kStandardEasings[static_cast<size_t>(index)] : kLinear;
}

} // namespace ql
