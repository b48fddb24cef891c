#pragma once

// One stop of a colour gradient, shared by the graph's gradient ports and the gradient values of asset
// parameter tables.

#include <cstdint>

namespace ql {

// Position 0..1, packed RGBA8 colour with red (the first channel) in the low byte, id (0 until a
// gradient stop list gives it one). The id takes no part in equality.
struct GradientStop {
    float position = 0.0f;
    uint32_t colour = 0;
    int32_t id = 0;

    constexpr GradientStop() = default;
    constexpr GradientStop(float at, uint32_t packed, int32_t stopId = 0) : position(at), colour(packed), id(stopId) {}
    // The stop at a whole step of 1/255 (the byte positions of parameter tables): 0 is the start, 255 the end.
    static constexpr GradientStop atStep(int step, uint32_t packed, int32_t stopId = 0) {
        return GradientStop(static_cast<float>(step) / 255.0f, packed, stopId);
    }

    bool operator==(const GradientStop& o) const { return position == o.position && colour == o.colour; }
};

} // namespace ql
