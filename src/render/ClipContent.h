#pragma once

#include <array>
#include <cstdint>
#include <string>

// 2D content with a timeline, as the libraries below the display tree see it: a movie clip behind an
// adapter of the library that owns movie clips. Drawing goes into the batch renderer it is given, in that
// renderer's pixels (top-left origin), with the content's box placed at the origin.

namespace ql {

class BatchRenderer;

class IClipContent {
public:
    virtual ~IClipContent() = default;
    virtual int32_t frameCount() const = 0;
    // Seconds per frame (0 when unknown).
    virtual float frameTime() const = 0;
    // Moves the content to a frame (0 .. frameCount - 1) and keeps it there.
    virtual void showFrame(int32_t frame) = 0;
    // The box the content draws, measured at its origin: width and height in pixels.
    virtual std::array<float, 2> size() = 0;
    // Draws the current frame scaled by (sx, sy) so that its box fills sx x width by sy x height.
    virtual void draw(BatchRenderer& renderer, float sx, float sy) = 0;
    // The resource file the content comes from (empty when none).
    virtual std::string fileName() const { return {}; }
};

} // namespace ql
