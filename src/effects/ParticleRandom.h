#pragma once

#include <cstdint>

#include "core/Vector3.h"

// Counter-based randomness of the particle system: every value is a hash of a seed and a position in a
// sequence, so an effect replays identically from its seed whatever the frame rate does. Also the 3-D
// gradient noise built on the same hash.

namespace ql {

constexpr uint32_t kRandomSequenceStep = 0xB5297A4Du;
constexpr float kParticlePi = 3.1415927f;

uint32_t hashMix(uint32_t x);
// hashMix (seed + position * step).
inline uint32_t sequenceHash(uint32_t seed, uint32_t position) { return hashMix(seed + position * kRandomSequenceStep); }
// A hash as a unit value in [0, 1] (round to nearest, so hashes near 2^32 give 1).
inline float unitValue(uint32_t hash) { return static_cast<float>(hash) * 2.3283064e-10f; }
inline float sequenceUnit(uint32_t seed, uint32_t position) { return unitValue(sequenceHash(seed, position)); }

struct ParticleRandom {
    uint32_t seed = 0;
    uint32_t counter = 0;
    // The unit value of position counter under seed; the counter advances by one.
    float draw() { return sequenceUnit(seed, counter++); }
};

float noiseFade(float t);
// The gradient of a 3-D gradient noise at (x, y, z).
Vector3 noise3(uint32_t seed, float x, float y, float z);

} // namespace ql
