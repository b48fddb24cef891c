#pragma once

#include "core/String.h"

// Small helpers of the shell: checking and reading decimal numbers in texts, and the bounce easing curves.

namespace ql {

// Whether the characters [start, end) form a decimal number: one leading sign, digits with at most one '.'
// before an optional exponent mark (e or E, then an optional sign and digits only). An empty range, a lone
// sign and a trailing exponent mark count as numbers. A range outside the text is clamped to it.
bool isNumberText(const String& text, int start, int end);
bool isNumberText(const String& text);
// The number of [start, end) as a float; 0 (with a debug line) when it is no number.
float parseFloatRange(const String& text, int start, int end);
float parseFloat(const String& text);

// Easing curves with the usual parameters: the value at time t of a change from b by c over duration d.
class Easing {
public:
    virtual ~Easing() = default;
    virtual float easeIn(float t, float b, float c, float d) const = 0;
    virtual float easeOut(float t, float b, float c, float d) const = 0;
    virtual float easeInOut(float t, float b, float c, float d) const = 0;
};

class BounceEasing final : public Easing {
public:
    float easeIn(float t, float b, float c, float d) const override;
    float easeOut(float t, float b, float c, float d) const override;
    float easeInOut(float t, float b, float c, float d) const override;
};

} // namespace ql
