#include "views3d/ModelViewportView.h"

#include <algorithm>
#include <cmath>

#include "ui/DrawContext.h"

namespace ql {

std::vector<ViewportPass> modelViewportPasses(bool withShadow) {
    std::vector<ViewportPass> passes;
    PassState s;
    if (withShadow) {
        passes.push_back({ViewportPass::Kind::Shadow, s});
    }
    // Front content always wins: it lies in the nearer half of the depth range.
    s.depthNear = 0.0f;
    s.depthFar = 0.5f;
    passes.push_back({ViewportPass::Kind::FrontOpaque, s});
    s.depthNear = 0.5f;
    s.depthFar = 1.0f;
    passes.push_back({ViewportPass::Kind::Back, s});
    s.depthNear = 0.0f;
    s.depthFar = 0.5f;
    // World sprites: tested against the models' depth, writing none, both faces.
    s.depthWrite = false;
    s.cull = false;
    passes.push_back({ViewportPass::Kind::SpriteLayersBack, s});
    // Cards: masked by the 2D stencil state like the content around them, not depth-tested.
    s.depthTest = false;
    s.cull = true;
    s.applyDepthStencil = false;
    passes.push_back({ViewportPass::Kind::Overlay, s});
    s.applyDepthStencil = true;
    s.depthTest = true;
    s.colorWriteMask = 0;
    PassState depthOnly = s;
    depthOnly.depthWrite = true; // the depth-only lists force their writes on
    passes.push_back({ViewportPass::Kind::DepthOnly, depthOnly});
    s.colorWriteMask = 255;
    passes.push_back({ViewportPass::Kind::FrontTransparent, s});
    s.cull = false;
    s.depthTest = false;
    passes.push_back({ViewportPass::Kind::SpriteLayersFront, s});
    return passes;
}

ModelViewportContent::ModelViewportContent(std::shared_ptr<ModelViewport> viewport, float width, float height)
    : viewport_(std::move(viewport)), width_(width), height_(height) {}

bool ModelViewportContent::drawScene(DrawContext& context, const Scene3DFrame& frame) {
    if (effectLists_ == nullptr && viewport_ != nullptr) {
        effectLists_ = VertexListSet::createViewportSet(context.renderer != nullptr ? context.renderer->device()
                                                                                   : nullptr);
    }
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    frame.screenMatrix.apply(0.0f, 0.0f, left, top);
    frame.screenMatrix.apply(width_, height_, right, bottom);
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    // The pixels left: the viewport's box inside the frame's (clipped) viewport and the target's, to whole
    // pixels (an empty target viewport clips nothing).
    QuadRect visible = frame.viewport;
    const QuadRect& target = context.viewport;
    if (target.right > target.left && target.bottom > target.top) {
        visible = {std::max(visible.left, target.left), std::max(visible.top, target.top),
                   std::min(visible.right, target.right), std::min(visible.bottom, target.bottom)};
    }
    const int clipLeft = static_cast<int>(std::floor(std::max(left, visible.left)));
    const int clipTop = static_cast<int>(std::floor(std::max(top, visible.top)));
    const int clipRight = static_cast<int>(std::ceil(std::min(right, visible.right)));
    const int clipBottom = static_cast<int>(std::ceil(std::min(bottom, visible.bottom)));
    return drawFrame(left, top, right, bottom, clipLeft, clipTop, clipRight, clipBottom);
}

bool ModelViewportContent::drawFrame(float left, float top, float right, float bottom, int clipLeft, int clipTop,
                                     int clipRight, int clipBottom) {
    if (viewport_ == nullptr || clipRight <= clipLeft || clipBottom <= clipTop || !(right > left) ||
        !(bottom > top)) {
        lastPasses.clear();
        return false;
    }
    const bool withShadow =
        viewport_->prepareFrame(left, top, right, bottom, clipLeft, clipTop, clipRight, clipBottom);
    lastPasses = modelViewportPasses(withShadow);
    if (effectLists_ != nullptr) {
        // The fill code reads the frame's billboard axes.
        effectLists_->params.frameAxisA = viewport_->billboardRight;
        effectLists_->params.frameAxisB = viewport_->billboardUp;
    }
    for (const ViewportPass& pass : lastPasses) {
        if (sink != nullptr) {
            sink->drawPass(*viewport_, pass);
        }
        if (pass.kind == ViewportPass::Kind::Shadow) {
            viewport_->shadowPassDrawn();
            ++shadowPasses;
        }
    }
    ++framesDrawn;
    widestClip = std::max(widestClip, clipRight - clipLeft);
    return true;
}

} // namespace ql
