/*
 * Bakes a gradient's stops into CPU texels when they differ from the last baked list, then
 * overwrites the single texture made at construction.
 */
#include "render/GradientTexture.h"

#include "core/MappedBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

bool sameStops(const std::vector<ColourStop>& a, const std::vector<ColourStop>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].position != b[i].position || a[i].colour != b[i].colour) return false;
    }
    return true;
}

} // namespace

GradientTexture::GradientTexture(const std::shared_ptr<ql3dContext>& device) {
    if (!device) return;
    TextureDesc desc;
    desc.width = kColourRampTexels;
    desc.height = 1;
    desc.pixelFormat = PixelFormat::kRgba8;
    texture_ = device->createTextureWithData(desc, MappedBuffer(), 0);
}

bool GradientTexture::refresh() {
    // A new gradient without stops equals the empty bakedStops_, so baked_ is what forces its
    // first bake.
    if (baked_ && sameStops(stops_, bakedStops_)) return false;
    bakeColourRamp(stops_, texels_.data());
    // Without a texture the texels are still baked and counted. One row is 255 * 4 = 1020 bytes.
    if (texture_) {
        texture_->replaceRegion(0, 0, 0, kColourRampTexels, 1, texels_.data(), texels_.size(),
                                kColourRampTexels * 4);
    }
    bakedStops_ = stops_;
    baked_ = true;
    ++bakes_;
    return true;
}

} // namespace ql
