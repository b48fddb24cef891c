#pragma once

#include <cstdint>

namespace ql {

// An axis-aligned rectangle: left, top, right, bottom (y grows downwards).
struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float getWidth() const { return right - left; }
    float getHeight() const { return bottom - top; }
};

static_assert(sizeof(Rect) == 16, "Rect is its four floats");

// Sets the four values to 0 (readers clear a Rect before filling it).
inline Rect& zeroSixteenBytes(Rect& rect) {
    rect = Rect();
    return rect;
}

} // namespace ql
