#pragma once

#include <cstdint>

// The battle's deterministic random generator and its integer angle functions: the same seed gives the
// same sequence on every device and compiler. Reused wherever a reproducible sequence is needed (seeded
// grid bumps). No floating point; safe on any thread as long as each state word has one user.

namespace ql {

// A 32-bit xorshift generator (shifts 13, arithmetic 17, 5).
class BattleRandom {
public:
    BattleRandom() = default;
    explicit BattleRandom(int32_t seed) : state(seed) {}

    // Advances the state and returns a value in 0 .. n - 1: the magnitude of the new state (taken as
    // unsigned, so -2^31 gives 2^31) modulo n. A zero state is first replaced by -1. n <= 0 gives 0 and
    // leaves the state unchanged; n = 1 gives 0 but advances.
    int32_t next(int32_t n) { return next(state, n); }

    // The same step on any state word held elsewhere.
    static int32_t next(int32_t& state, int32_t n);

    int32_t state = 0;
};

// Direction of the vector (x, y) in whole degrees 0 .. 359, from the positive x axis towards the positive
// y axis, from a 129-entry arctangent table; (0, 0) gives 0.
int32_t fixedAtan2(int32_t x, int32_t y);

// Absolute difference of two directions in whole degrees, 0 .. 180: (a - b) mod 360 brought into
// -180 .. 179, then its magnitude. Any integers are accepted.
int32_t angleDifference(int32_t a, int32_t b);

// sin and cos of whole degrees (any integer, taken modulo 360), scaled by 1024: -1024 .. 1024, from a
// 91-entry table of sin(i degrees) x 1024 rounded to nearest.
int32_t fixedSin(int32_t degrees);
int32_t fixedCos(int32_t degrees);

// The vector (x, y) turned by `degrees`: first = (x sin + y cos) / 1024, second = (x cos - y sin) / 1024,
// 32-bit wrapping products, truncating divisions.
int32_t fixedRotate(int32_t x, int32_t y, int32_t degrees);
int32_t fixedRotateSecond(int32_t x, int32_t y, int32_t degrees);

// Shuffles count entries in place with the generator's step on `state`: for i from count down to 2,
// j = next(state, i) and entries i - 1 and j trade places. Fewer than 2 entries draw nothing.
template <typename T>
void shuffleEntries(T* entries, int32_t count, int32_t& state) {
    for (int32_t i = count; i >= 2; --i) {
        const int32_t j = BattleRandom::next(state, i);
        T held = entries[i - 1];
        entries[i - 1] = entries[j];
        entries[j] = held;
    }
}

} // namespace ql
