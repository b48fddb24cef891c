#pragma once

#include <array>
#include <cstdint>

// Random directions for effects and views, drawn from one process-wide seed, and the blend of 2-vectors.

namespace ql {

// The seed randomUnitVector advances (main thread only; not guarded).
extern uint32_t randomSeed;

// A direction uniformly distributed over the unit sphere (x, y, z), by rejection sampling of the unit disc
// with the seed's linear congruential steps; the seed advances two steps per attempt.
std::array<float, 3> randomUnitVector();

// a x (1 - t) + b x t per component.
std::array<float, 2> blend2(const std::array<float, 2>& a, const std::array<float, 2>& b, float t);

} // namespace ql
