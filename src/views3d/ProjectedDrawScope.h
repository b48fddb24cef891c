#pragma once

#include "core/Matrix4.h"
#include "render/BatchRenderer.h"
#include "ui/DrawContext.h"

// A drawing seen through a camera: while the scope lives, the context's renderer draws through `through`
// (the homogeneous map of the drawn pixels into the frame's pixels, after the renderer's projection) and the
// context culls against `seen` (the box of the drawn pixels that the screen shows); both are put back when
// it ends. The context must have a renderer.

namespace ql {

class ProjectedDrawScope {
public:
    ProjectedDrawScope(DrawContext& context, const Matrix4& through, const QuadRect& seen)
        : context_(context), screen_(context.viewport) {
        context_.renderer->pushPerspectiveProjection(context_.renderer->projection() * through);
        context_.viewport = seen;
    }
    ~ProjectedDrawScope() {
        context_.viewport = screen_;
        context_.renderer->popProjection();
    }
    ProjectedDrawScope(const ProjectedDrawScope&) = delete;
    ProjectedDrawScope& operator=(const ProjectedDrawScope&) = delete;

private:
    DrawContext& context_;
    QuadRect screen_;
};

} // namespace ql
