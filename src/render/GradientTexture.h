#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/RenderRoutines.h"

// A colour gradient kept as a 255 x 1 RGBA8 texture: its stop list, baked into texels with
// bakeColourRamp and uploaded in place whenever the stops changed since the last bake.

namespace ql {

class GpuTexture;
class ql3dContext;

class GradientTexture {
public:
    // The texture is made on the device (255 x 1 RGBA8, one level, sampled); none without a device.
    explicit GradientTexture(const std::shared_ptr<ql3dContext>& device);

    // Stops in ascending position order (0..254).
    void setStops(std::vector<ColourStop> stops) { stops_ = std::move(stops); }
    const std::vector<ColourStop>& stops() const { return stops_; }

    // The per-update step: when the stop list differs from the one last baked (a new gradient always
    // bakes once), bakes it into the texels, uploads the 255 x 1 texels into the texture and remembers
    // the stops. True when it baked.
    bool refresh();

    const std::shared_ptr<GpuTexture>& texture() const { return texture_; }
    const std::array<uint8_t, kColourRampTexels * 4>& texels() const { return texels_; }
    int32_t bakes() const { return bakes_; }

private:
    std::shared_ptr<GpuTexture> texture_;
    std::vector<ColourStop> stops_;
    std::vector<ColourStop> bakedStops_;
    bool baked_ = false;
    std::array<uint8_t, kColourRampTexels * 4> texels_{};
    int32_t bakes_ = 0;
};

} // namespace ql
