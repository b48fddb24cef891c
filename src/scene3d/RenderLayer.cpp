#include "scene3d/RenderLayer.h"

#include "core/Log.h"

namespace ql {

RenderLayer::RenderLayer(std::shared_ptr<ql3dContext> device, int32_t layerCount, bool layerFlag, int32_t layerIndex)
    : count(layerCount), flag(layerFlag), index(layerIndex), mainList(device), overrideList(device),
      device_(std::move(device)) {}

RenderLayer::~RenderLayer() = default; // the entries' lists and the queued items go with the layer

RenderLayer* RenderLayer::setCamera(Camera* camera) {
    camera_ = camera;
    if (camera == nullptr) {
        reportError("RenderLayer: set without a camera", true);
        return nullptr;
    }
    return this;
}

std::unique_ptr<RenderLayer::Item> RenderLayer::popItem() {
    if (queue_.empty()) return nullptr;
    std::unique_ptr<Item> item = std::move(queue_.front());
    queue_.pop_front();
    return item;
}

} // namespace ql
