#pragma once

// One stop of a colour gradient, shared by the graph's gradient ports and the gradient values of asset
// parameter tables.

#include <cstdint>

namespace ql {

// Position 0..255 (in steps of 1/255 of the gradient), packed RGBA8 colour with red (the first channel)
// in the low byte, id (0 until a gradient stop list gives it one). The id takes no part in equality.
struct GradientStop {
    static constexpr int32_t kLastStep = 255;
    int32_t position = 0;
    uint32_t colour = 0;
    int32_t id = 0;

    constexpr GradientStop() = default;
    constexpr GradientStop(int32_t step, uint32_t packed, int32_t stopId = 0) : position(step), colour(packed), id(stopId) {}
    // The stop at a whole step (the byte positions of parameter tables): 0 is the start, 255 the end.
    static constexpr GradientStop atStep(int step, uint32_t packed, int32_t stopId = 0) {
        return GradientStop(step, packed, stopId);
    }
    // Where the stop sits from 0 to 1.
    constexpr float fraction() const { return static_cast<float>(position) / static_cast<float>(kLastStep); }

    bool operator==(const GradientStop& o) const { return position == o.position && colour == o.colour; }
};

} // namespace ql
