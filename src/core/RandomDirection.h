#pragma once

#include <array>
#include <cstdint>
#include <functional>

// Random directions for effects and views, drawn from one process-wide seed, and the blend of 2-vectors.

namespace ql {

// The seed randomUnitVector advances (main thread only; not guarded).
extern uint32_t randomSeed;

// A direction uniformly distributed over the unit sphere (x, y, z), by rejection sampling of the unit disc
// with the seed's linear congruential steps; the seed advances two steps per attempt.
std::array<float, 3> randomUnitVector();

// Sets the seed from the calendar time in seconds AND 0x7FFF (done once at start-up).
void seedRandomFromTime();
// One step of the seed (seed x 22695477 + 1) and its 15 bits (seed >> 16) AND 0x7FFF times 1/32767: a
// fraction in [0, 1] with both ends reachable.
float randomFraction();
// 2 x randomFraction() - 1.
float randomSigned();
// min(a, b) + int(randomFraction() x |b - a| + 0.5): the ends are half as likely as the inner values.
int32_t randomIntBetween(int32_t a, int32_t b);
// a without a draw when a equals b, else randomIntBetween(a, b).
int32_t randomIntBetweenOrEqual(int32_t a, int32_t b);
// A unit vector of a uniformly drawn angle.
std::array<float, 2> randomDirection2();
// r = randomIntBetween(1, sides); r when r > limit, else fallback's result (an empty fallback gives r).
int32_t randomRollAtMost(int32_t limit, int32_t sides, const std::function<int32_t()>& fallback);
// The C library's rand() modulo 10000, divided by 10000.
float randomFourDigitFraction();

// a x (1 - t) + b x t per component.
std::array<float, 2> blend2(const std::array<float, 2>& a, const std::array<float, 2>& b, float t);

} // namespace ql
