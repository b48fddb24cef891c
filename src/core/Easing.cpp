#include "core/Easing.h"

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
    return -c * t * (t - 2.0f) + b;
}

float QuadEasing::easeInOut(float t, float b, float c, float d) const {
    t /= d / 2.0f;
    if (t < 1.0f) {
        return c / 2.0f * t * t + b;
    }
    t -= 1.0f;
    return -c / 2.0f * (t * (t - 2.0f) - 1.0f) + b;
}

float QuarticEasing::easeIn(float t, float b, float c, float d) const {
    const float p = t / d;
    return c * p * p * p * p + b;
}

float QuarticEasing::easeOut(float t, float b, float c, float d) const {
    const float u = t / d - 1.0f;
    return -c * (u * u * u * u - 1.0f) + b;
}

float QuarticEasing::easeInOut(float t, float b, float c, float d) const {
    const float u = t / (d / 2.0f);
    if (u < 1.0f) {
        return c / 2.0f * u * u * u * u + b;
    }
    const float v = u - 2.0f;
    return -c / 2.0f * (v * v * v * v - 2.0f) + b;
}

float SineEasing::easeIn(float t, float b, float c, float d) const { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
float SineEasing::easeOut(float t, float b, float c, float d) const { return c * std::sin(t / d * (kPi / 2)) + b; }
float SineEasing::easeInOut(float t, float b, float c, float d) const {
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

float ExponentialEasing::easeIn(float t, float b, float c, float d) const {
    return t == 0 ? b : c * std::pow(2.0f, 10 * (t / d - 1)) + b;
}
float ExponentialEasing::easeOut(float t, float b, float c, float d) const {
    return t == d ? b + c : c * (-std::pow(2.0f, -10 * t / d) + 1) + b;
}
float ExponentialEasing::easeInOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0f, 10 * (t - 1)) + b;
    return c / 2 * (-std::pow(2.0f, -10 * (t - 1)) + 2) + b;
}

float ElasticEasing::easeIn(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t / d == 1) return b + c;
    const float p = 0.3f * d;
    const float s = p / 4;
    const float u = t / d - 1;
    return b - c * std::pow(2.0f, 10 * u) * std::sin((u * d - s) * (2 * kPi) / p);
}
float ElasticEasing::easeOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t / d == 1) return b + c;
    const float p = 0.3f * d;
    const float s = p / 4;
    const float u = t / d;
    return c * std::pow(2.0f, -10 * u) * std::sin((u * d - s) * (2 * kPi) / p) + c + b;
}
float ElasticEasing::easeInOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    const float T = t / (d / 2);
    if (T == 2) return b + c;
    const float p = 0.45f * d;
    const float s = p / 4;
    const float u = T - 1;
    const float wave = std::sin((u * d - s) * (2 * kPi) / p);
    if (T < 1) return b - 0.5f * c * std::pow(2.0f, 10 * u) * wave;
    return b + c + 0.5f * c * std::pow(2.0f, -10 * u) * wave;
}

float BounceEasing::easeOut(float t, float b, float c, float d) const {
    float a = t / d;
    if (a < 1.0f / 2.75f) {
        return c * (7.5625f * a * a) + b;
    }
    if (a < 2.0f / 2.75f) {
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
float BounceEasing::easeIn(float t, float b, float c, float d) const { return c - easeOut(d - t, 0.0f, c, d) + b; }
float BounceEasing::easeInOut(float t, float b, float c, float d) const {
    if (t < d / 2.0f) {
        return easeIn(t * 2.0f, 0.0f, c, d) * 0.5f + b;
    }
    return easeOut(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

const Easing& easing(EasingKind kind) {
    static const LinearEasing linear;
    static const SineEasing sine;
    static const ExponentialEasing exponential;
    static const ElasticEasing elastic;
    static const BounceEasing bounce;
    switch (kind) {
    case EasingKind::Sine: return sine;
    case EasingKind::Exponential: return exponential;
    case EasingKind::Elastic: return elastic;
    case EasingKind::Bounce: return bounce;
    default: return linear;
    }
}

} // namespace ql
