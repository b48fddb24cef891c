#pragma once

#include "core/Easing.h"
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

// The bounce easing curves (BounceEasing) and the easing interface (Easing) are core's (core/Easing.h).

} // namespace ql
