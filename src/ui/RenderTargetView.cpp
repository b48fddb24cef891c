#include "ui/RenderTargetView.h"

#include <algorithm>
#include <utility>

#include "ui/DrawContext.h"

namespace ql {

RenderTargetView::RenderTargetView(int width, int height, const QuadRect& source, std::shared_ptr<GpuTexture> texture,
                                   const QuadRect& uv)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), source_(source) {
    setPosition(source.left, source.top);
    addChild(&quad_);
    setTexture(std::move(texture), uv);
}

RenderTargetView::~RenderTargetView() {
    removeAllChildren();
}

void RenderTargetView::setTexture(std::shared_ptr<GpuTexture> texture, const QuadRect& uv) {
    if (texture == nullptr) {
        quad_.setItems({});
        return;
    }
    ShapeItem item;
    item.rect = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    item.uv = uv;
    item.texture = std::move(texture);
    item.material = DrawContext::kImageMaterial;
    quad_.setItems({item});
}

} // namespace ql
