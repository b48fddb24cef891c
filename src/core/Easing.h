#pragma once

// Easing curves with the usual parameters: the value at time t of a change from b by c over duration d.
// One stateless object per curve family, each with an ease-in, an ease-out and an ease-in-out curve;
// easing(kind) gives the shared instance of a family.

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

enum class EasingKind { Linear, Sine, Exponential, Elastic, Bounce };
// The shared instance of the family (linear for an unknown kind).
const Easing& easing(EasingKind kind);

} // namespace ql
