/*
 * Computes resampling weights from a distance, gives the radii of the filters, and writes a glyph
 * outline into the second byte of each pixel. The kernels take the absolute distance first, so
 * they are symmetric, and they keep no state. The outline pass runs over rows into a temporary
 * buffer and then over columns of that buffer, so its work per pixel grows with the sum of the
 * extents, not their product.
 */
#include "data/FilterKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ql {

float triangleKernel(float x) {
    const float a = std::fabs(x);
    return a <= 1.0f ? 1.0f - a : 0.0f;
}

float cubicBSplineKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) {
        // The weights at distances 0 and 1 are 4/6 and 1/6, so even a position exactly on a sample
        // blends in its neighbours: 1/6 + 4/6 + 1/6 = 1.
        return (3.0f * a * a * a - 6.0f * a * a + 4.0f) / 6.0f;
    }
    if (a < 2.0f) {
        return (-a * a * a + 6.0f * a * a - 12.0f * a + 8.0f) / 6.0f;
    }
    return 0.0f;
}

float mitchellKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) {
        return (21.0f * a * a * a - 36.0f * a * a + 16.0f) / 18.0f;
    }
    if (a < 2.0f) {
        return (-7.0f * a * a * a + 36.0f * a * a - 60.0f * a + 32.0f) / 18.0f;
    }
    return 0.0f;
}

float catmullRomKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) {
        // This gives 1 at distance 0 and 0 at distance 1, so a position exactly on a sample
        // returns that sample unchanged.
        return 1.5f * a * a * a - 2.5f * a * a + 1.0f;
    }
    if (a < 2.0f) {
        return -0.5f * a * a * a + 2.5f * a * a - 4.0f * a + 2.0f;
    }
    return 0.0f;
}

float boxKernel(float x, float width) {
    const float a = std::fabs(x);
    const float h = width / 2.0f;
    if (a <= 0.5f - h) {
        return 1.0f;
    }
    if (a >= 0.5f + h) {
        return 0.0f;
    }
    // The sloping edge: with width 0.5 and a = 0.5 this is (0.75 - 0.5) / 0.5 = 0.5. With width 0
    // the two tests above take every finite distance, so the division is not reached.
    return (0.5f + h - a) / width;
}

float unitToHalfRange(float x) {
    return x / 2.0f + 0.5f;
}

float boxSupport(float width) {
    return 0.5f + width / 2.0f;
}

float triangleSupport() {
    return 1.0f;
}

float cubicSupport() {
    return 2.0f;
}

float nearestSupport() {
    return 0.0f;
}

void glyphOutlinePass(int x0, int y0, int width, int height, int stride, uint8_t* pixels, int down, int right,
                      int up, int left) {
    // The buffer's height is not passed in, so the caller must provide at least y0 + height rows.
    if (pixels == nullptr || (down == 0 && right == 0 && up == 0 && left == 0) || width < 2 || height < 2 ||
        x0 < 0 || y0 < 0 || stride < x0 + width || down < 0 || right < 0 || up < 0 || left < 0) {
        return;
    }
    auto coverage = [&](int c, int r) -> uint8_t {
        return pixels[(static_cast<size_t>(y0 + r) * stride + x0 + c) * 4];
    };
    // Separable dilation: the largest coverage along each row within [c - left, c + right], then along
    // each column within [r - up, r + down]. Reading channel 0 only, so the writes to channel 1 below do
    // not disturb it.
    std::vector<uint8_t> rowMax(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            uint8_t best = 0;
            const int from = std::max(0, c - left);
            const int to = std::min(width - 1, c + right);
            for (int k = from; k <= to; ++k) {
                best = std::max(best, coverage(k, r));
            }
            rowMax[static_cast<size_t>(r) * width + c] = best;
        }
    }
    // The last row and column still count as sources for the windows, but are not written.
    for (int r = 0; r + 1 < height; ++r) {
        for (int c = 0; c + 1 < width; ++c) {
            uint8_t best = 0;
            const int from = std::max(0, r - up);
            const int to = std::min(height - 1, r + down);
            for (int k = from; k <= to; ++k) {
                best = std::max(best, rowMax[static_cast<size_t>(k) * width + c]);
            }
            uint8_t* pixel = &pixels[(static_cast<size_t>(y0 + r) * stride + x0 + c) * 4];
            // With a largest coverage of 200 and an own coverage of 80 the outline gets 120; a
            // fully covered pixel gets 0.
            pixel[1] = static_cast<uint8_t>(best > pixel[0] ? best - pixel[0] : 0);
        }
    }
}

} // namespace ql
