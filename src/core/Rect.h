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

    // Grows to take in the point (x, y).
    Rect& extend(float x, float y) {
        left = x < left ? x : left;
        right = x > right ? x : right;
        top = y < top ? y : top;
        bottom = y > bottom ? y : bottom;
        return *this;
    }
    // Left and top edges inside, right and bottom edges outside.
    bool contains(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool equals(const Rect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
    Rect& unite(const Rect& o) {
        left = o.left < left ? o.left : left;
        top = o.top < top ? o.top : top;
        right = o.right > right ? o.right : right;
        bottom = o.bottom > bottom ? o.bottom : bottom;
        return *this;
    }
};

static_assert(sizeof(Rect) == 16, "Rect is its four floats");

// Sets the four values to 0 (readers clear a Rect before filling it).
inline Rect& zeroSixteenBytes(Rect& rect) {
    rect = Rect();
    return rect;
}

} // namespace ql
