#include "core/MtRandom.h"

namespace ql {

namespace {

constexpr uint32_t kSeedMultiplier = 1812433253u;
constexpr int kTwistOffset = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7ffffffeu;
constexpr uint32_t kTwistConstant = 0x9908b0dfu;
constexpr uint32_t kTemperMaskB = 0x9d2c5680u;
constexpr uint32_t kTemperMaskC = 0xefc60000u;

// Wrapping conversions: unsigned arithmetic wraps, and these give the signed word of the same bits.
constexpr int32_t asSigned(uint32_t bits) { return static_cast<int32_t>(bits); }
constexpr uint32_t asBits(int32_t value) { return static_cast<uint32_t>(value); }

} // namespace

MtRandom::MtRandom() {
    fillFrom(kDefaultSeed);
}

void MtRandom::fillFrom(int32_t value) {
    state[0] = value;
    int32_t x = value;
    for (int i = 1; i < kStateWords; ++i) {
        // The added term is the multiplier itself, not the word's index.
        x = asSigned((asBits(x ^ (x >> 30)) * kSeedMultiplier) + kSeedMultiplier);
        state[i] = x;
    }
    index = 0;
}

void MtRandom::seed(int32_t value) {
    fillFrom(value);
}

void MtRandom::regenerate() {
    for (int i = 0; i < kStateWords; ++i) {
        const int32_t nextWord = state[(i + 1) % kStateWords];
        const int32_t y = asSigned((asBits(state[i]) & kUpperMask) | (asBits(nextWord) & kLowerMask));
        int32_t word = state[(i + kTwistOffset) % kStateWords] ^ (y >> 1);
        if ((nextWord & 1) != 0) {
            word ^= asSigned(kTwistConstant);
        }
        state[i] = word;
    }
    ++regenerationCount;
}

int32_t MtRandom::next() {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kStateWords)) {
        index = 0; // a damaged index starts a fresh round rather than reading outside the state
    }
    if (index == 0) {
        regenerate();
    }
    int32_t y = state[index];
    index = (index + 1) % kStateWords;
    y ^= y >> 11;
    y ^= asSigned((asBits(y) << 7) & kTemperMaskB);
    y ^= asSigned((asBits(y) << 15) & kTemperMaskC);
    return y ^ (y >> 18);
}

int32_t MtRandom::nextBelow(int32_t n) {
    if (n <= 0) {
        return 0;
    }
    return (next() & 0x7fffffff) % n;
}

MtRandom& globalRandom() {
    static MtRandom instance;
    return instance;
}

int32_t randomBelow(int32_t n) {
    return globalRandom().nextBelow(n);
}

} // namespace ql
