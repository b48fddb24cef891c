#pragma once

#include <cstdint>

// One-dimensional filter kernels of the image resampler (each a weight as a function of the distance x
// between a source sample and the destination position, in source pixels) and the glyph outline pass of
// the text system's glyph rasterizer.

namespace ql {

// 1 - |x| within 1, else 0. Support 1.
float triangleKernel(float x);
// The cubic B-spline. Support 2.
float cubicBSplineKernel(float x);
// Mitchell-Netravali with B = C = 1/3. Support 2.
float mitchellKernel(float x);
// Cubic convolution with parameter -0.5. Support 2.
float catmullRomKernel(float x);
// A box of width 1 convolved with a box of `width`; support 0.5 + width / 2.
float boxKernel(float x, float width);
// Maps [-1, 1] onto [0, 1].
float unitToHalfRange(float x);
// Supports of the box kernel of `width` (0.5 + width / 2), the triangle, the cubic kernels and the nearest
// sample.
float boxSupport(float width);
float triangleSupport();
float cubicSupport();
float nearestSupport();

// The outline channel of a rendered glyph. pixels holds 4 bytes per pixel and stride pixels per row; for
// every pixel of the rectangle (x0, y0, width, height) except its last row and column, channel 1 becomes
// the largest channel-0 value within `up` rows above, `down` below, `left` columns to the left and `right`
// to the right (inside the rectangle) minus the pixel's own channel 0, at least 0: a ring around the
// glyph's coverage. Nothing happens when all four extents are 0 or the rectangle is narrower or lower than
// 2 pixels. Matches the text system's glyph post-processing callback.
void glyphOutlinePass(int x0, int y0, int width, int height, int stride, uint8_t* pixels, int down, int right,
                      int up, int left);

} // namespace ql
