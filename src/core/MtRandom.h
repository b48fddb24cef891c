#pragma once

#include <cstdint>

// The 624-word twister generator of the program's cosmetic randomness (screen shakes, idle delays), computed
// in signed 32-bit arithmetic: products and sums wrap modulo 2^32 and every right shift is arithmetic (it
// copies the sign bit), so its sequence differs from the textbook generator's after the first words whose
// top bit is set. Not for anything that must be unpredictable. Not thread-safe: the process-wide instance is
// drawn from on the main thread.

namespace ql {

class MtRandom {
public:
    static constexpr int kStateWords = 624;
    static constexpr int32_t kDefaultSeed = 324876476;

    // Seeded with kDefaultSeed; the first draw regenerates the state.
    MtRandom();

    // The next tempered word; regenerates the state first when the index is 0.
    int32_t next();
    // Replaces every state word by the twist of its neighbours and counts one regeneration.
    void regenerate();
    // Word 0 = value, words 1..623 by the seeding rule, index 0. The regeneration count is kept.
    void seed(int32_t value);
    // 0 when n <= 0, else (next() & 0x7fffffff) mod n.
    int32_t nextBelow(int32_t n);

    int32_t state[kStateWords];
    int32_t index = 0;             // next word to draw; 0 = regenerate before drawing
    int32_t regenerationCount = 0; // regenerations so far

private:
    void fillFrom(int32_t value);
};

// The process-wide generator, made on first use.
MtRandom& globalRandom();

// globalRandom().nextBelow(n).
int32_t randomBelow(int32_t n);

} // namespace ql
