/*
 * Computes the hash behind the particle system's random values and the exact gradient of a lattice
 * noise. noise3 finds the cell around a point, hashes a gradient for each of its eight corners and
 * blends them with noiseFade weights. No state is kept, so equal arguments give equal results.
 */
#include "effects/ParticleRandom.h"

#include <cmath>

namespace ql {

// Unsigned arithmetic wraps, so the mix is defined for any input. Changing a constant or the order
// of steps would alter how existing seeds replay.
uint32_t hashMix(uint32_t x) {
    x ^= x >> 8;
    x += 0x68E31DA4u;
    x ^= x << 8;
    x *= 0x1B56C4E9u;
    x ^= x >> 8;
    return x;
}

// Rises from 0 to 1 with zero slope at both ends, so neighbouring cells join smoothly; 0.5 maps to
// 0.5.
float noiseFade(float t) {
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

namespace {

Vector3 cornerGradient(uint32_t seed, uint32_t n) {
    const uint32_t base = seed + n * kRandomSequenceStep;
    return {2.0f * unitValue(hashMix(base)) - 1.0f, 2.0f * unitValue(hashMix(base + 1)) - 1.0f,
            2.0f * unitValue(hashMix(base + 2)) - 1.0f};
}

int32_t floorToInt(float v) {
    const float f = std::floor(v);
    if (!(f > -2147483520.0f && f < 2147483520.0f)) {
        return 0; // far outside any useful noise range (or not a number): one fixed cell
    }
    return static_cast<int32_t>(f);
}

} // namespace

Vector3 noise3(uint32_t seed, float x, float y, float z) {
    const int32_t ix = floorToInt(x);
    const int32_t iy = floorToInt(y);
    const int32_t iz = floorToInt(z);
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    const float fz = z - static_cast<float>(iz);
    const float u = noiseFade(fx), v = noiseFade(fy), w = noiseFade(fz);
    // Slopes of noiseFade, needed because the blend weights vary with position too; at 0.5 the
    // slope is 1.875.
    const float du = 30.0f * fx * fx * (fx * (fx - 2.0f) + 1.0f);
    const float dv = 30.0f * fy * fy * (fy * (fy - 2.0f) + 1.0f);
    const float dw = 30.0f * fz * fz * (fz * (fz - 2.0f) + 1.0f);
    Vector3 g[8];
    float val[8];
    for (int corner = 0; corner < 8; ++corner) {
        const uint32_t cx = corner & 1, cy = (corner >> 1) & 1, cz = (corner >> 2) & 1;
        // Unsigned sums wrap, so negative cells work, and a corner shared by two cells gets the
        // same number: on x, cell -1 with cx 1 and cell 0 with cx 0 both give 0.
        const uint32_t n = (static_cast<uint32_t>(ix) + cx) + (static_cast<uint32_t>(iy) + cy) * 198491317u +
                           (static_cast<uint32_t>(iz) + cz) * 6542989u;
        g[corner] = cornerGradient(seed, n);
        val[corner] = g[corner].x * (fx - static_cast<float>(cx)) + g[corner].y * (fy - static_cast<float>(cy)) +
                      g[corner].z * (fz - static_cast<float>(cz));
    }
    // corners: a=0 (000) b=1 (100) c=2 (010) d=3 (110) e=4 (001) f=5 (101) g=6 (011) h=7 (111)
    const float va = val[0], vb = val[1], vc = val[2], vd = val[3], ve = val[4], vf = val[5], vg = val[6], vh = val[7];
    const float k1 = vb - va, k2 = vc - va, k3 = ve - va;
    const float k4 = va - vb - vc + vd, k5 = va - vc - ve + vg, k6 = va - vb - ve + vf;
    const float k7 = -va + vb + vc - vd + ve - vf - vg + vh;
    const Vector3 ga = g[0], gb = g[1], gc = g[2], gd = g[3], ge = g[4], gf = g[5], gg = g[6], gh = g[7];
    const Vector3 G = ga + (gb - ga) * u + (gc - ga) * v + (ge - ga) * w + (ga - gb - gc + gd) * (u * v) +
                      (ga - gc - ge + gg) * (v * w) + (ga - gb - ge + gf) * (w * u) +
                      (-ga + gb + gc - gd + ge - gf - gg + gh) * (u * v * w);
    // Product rule: G is the blend of the corner gradients, and the added terms are the weight
    // slopes times differences of the corner values.
    return {G.x + du * (k1 + v * k4 + w * k6 + v * w * k7), G.y + dv * (k2 + w * k5 + u * k4 + w * u * k7),
            G.z + dw * (k3 + u * k6 + v * k5 + u * v * k7)};
}

} // namespace ql
