#include "core/RandomDirection.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace ql {

uint32_t randomSeed = 0;

std::array<float, 3> randomUnitVector() {
    constexpr float k = 1.0f / 32767.0f;
    uint32_t seed = randomSeed;
    float u = 0.0f;
    float v = 0.0f;
    float q = 0.0f;
    do {
        const uint32_t s1 = seed * 22695477u + 1u;
        const uint32_t s2 = s1 * 22695477u + 1u;
        seed = s2;
        u = 2.0f * (static_cast<float>((s1 >> 16) & 0x7FFFu) * k) - 1.0f;
        v = 2.0f * (static_cast<float>((s2 >> 16) & 0x7FFFu) * k) - 1.0f;
        q = u * u + v * v;
    } while (!(q < 1.0f));
    randomSeed = seed;
    const float r = std::sqrt(1.0f - q);
    return {2.0f * u * r, 2.0f * v * r, 1.0f - 2.0f * q};
}

void seedRandomFromTime() { randomSeed = static_cast<uint32_t>(std::time(nullptr)) & 0x7FFFu; }

// One step of the process-wide seed; its 15 drawn bits.
static uint32_t randomDrawBits() {
    randomSeed = randomSeed * 22695477u + 1u;
    return (randomSeed >> 16) & 0x7FFFu;
}

float randomFraction() { return static_cast<float>(randomDrawBits()) * 3.0518509e-5f; }

float randomSigned() { return 2.0f * randomFraction() - 1.0f; }

int32_t randomIntBetween(int32_t a, int32_t b) {
    const int64_t low = a < b ? a : b;
    const int64_t span = a < b ? int64_t{b} - a : int64_t{a} - b;
    // The drawn bits over 32767 in double: a float fraction would be off by one for wide spans such as colour
    // channels (0 .. 0xFF0000).
    const double unit = static_cast<double>(randomDrawBits()) / 32767.0;
    return static_cast<int32_t>(low + static_cast<int64_t>(unit * double(span) + 0.5));
}

int32_t randomIntBetweenOrEqual(int32_t a, int32_t b) { return a == b ? a : randomIntBetween(a, b); }

std::array<float, 2> randomDirection2() {
    const float w = randomFraction() * 3.1415927f;
    return {std::sin(2.0f * w + 1.5707964f), std::sin(2.0f * w)};
}

int32_t randomRollAtMost(int32_t limit, int32_t sides, const std::function<int32_t()>& fallback) {
    const int32_t r = randomIntBetween(1, sides);
    if (r > limit || !fallback) {
        return r;
    }
    return fallback();
}

float randomFourDigitFraction() { return static_cast<float>(std::rand() % 10000) / 10000.0f; }

std::array<float, 2> blend2(const std::array<float, 2>& a, const std::array<float, 2>& b, float t) {
    return {a[0] * (1.0f - t) + b[0] * t, a[1] * (1.0f - t) + b[1] * t};
}

} // namespace ql
