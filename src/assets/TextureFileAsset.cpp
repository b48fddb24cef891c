/*
 * Turns a node's file into a device texture on demand and hands back the resource held so far
 * whenever a step fails: no device, no path, a stream that does not open or no texture from the
 * loader.
 */
#include "assets/TextureFileAsset.h"

#include "assets/TextureLoader.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

std::shared_ptr<AssetResource> TextureFileAsset::resource() {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (device == nullptr) {
        return resource_;
    }
    if (resource_ != nullptr && !stale_ && device_.lock() == device) {
        return resource_;
    }
    const std::string path = pathWithoutScheme();
    if (path.empty()) {
        return resource_;
    }
    StreamPtr stream = openStream(path, 0);
    if (stream == nullptr || !stream->isOpen()) {
        reportError(("Texture asset: cannot open " + path).c_str(), true);
        return resource_;
    }
    TextureLoader loader(device);
    std::shared_ptr<GpuTexture> texture = loader.loadByName(String(path.c_str()), std::move(stream));
    if (texture == nullptr) {
        return resource_;
    }
    if (resource_ == nullptr) {
        resource_ = std::make_shared<TextureAssetResource>();
    } else {
        ++resource_->generation; // the same resource with new content: links compare generations
    }
    resource_->texture = std::move(texture);
    // The device and the flag are updated only after a successful load, so a failed one leaves the
    // asset due and the next call tries the file again.
    device_ = device;
    stale_ = false;
    return resource_;
}

} // namespace ql
