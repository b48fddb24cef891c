#include "core/RandomDirection.h"

#include <cmath>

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

std::array<float, 2> blend2(const std::array<float, 2>& a, const std::array<float, 2>& b, float t) {
    return {a[0] * (1.0f - t) + b[0] * t, a[1] * (1.0f - t) + b[1] * t};
}

} // namespace ql
