#pragma once

#include <memory>

#include "ui/DisplayObject.h"

// A picture drawn offscreen (a render target's texture) shown as one textured quad of width x height at
// the top left of its source rectangle. The quad takes the texture by the rectangle `uv` given with it:
// the target's upright coordinates (SnapshotTarget::uprightCoordinates), as devices store a target's rows
// bottom first (OpenGL) or top first (Metal).

namespace ql {

class GpuTexture;

class RenderTargetView : public Sprite {
public:
    RenderTargetView(int width, int height, const QuadRect& source, std::shared_ptr<GpuTexture> texture,
                     const QuadRect& uv);
    ~RenderTargetView() override;

    int width() const { return width_; }
    int height() const { return height_; }
    const QuadRect& source() const { return source_; }
    // Shows another texture (a target made again); none shows nothing.
    void setTexture(std::shared_ptr<GpuTexture> texture, const QuadRect& uv);
    const Shape& quad() const { return quad_; }

private:
    int width_;
    int height_;
    QuadRect source_;
    Shape quad_;
};

} // namespace ql
