/*
 * Turns the 3-D model views hanging under a display-list node into pixels of the current 2-D
 * frame. Each draw first works out the node's pixel rectangle, then brings the child models'
 * animation and camera matrices up to date, and last takes either the direct or the offscreen
 * path. Both paths end in the same routine, which queues the models in the target's one shared
 * draw list and flushes it into an encoder. They differ in the matrix put before each view's
 * projection: a sub-pixel correction for the frame, a crop for the texture. The screen position is
 * stored on the layer before either path runs, and both read it from there.
 */
#include "views3d/Scene3DLayer.h"

#include <algorithm>
#include <cmath>

#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/DrawContext.h"
#include "ui/Scene3DView.h"
#include "views3d/ModelCards.h"

namespace ql {

namespace {

// Truncates toward zero, so a negative input gives a negative part (-2.25 gives -0.25). That
// matches the int casts that place the viewport in drawDirect, and the two must round alike.
float fraction(float v) { return v - static_cast<float>(static_cast<int32_t>(v)); }

} // namespace

// `matrix` acts after each view's own projection, in clip space. Null views are skipped, and with
// nothing queued the list is still flushed and its pass ended, leaving it ready for the next call.
bool drawModelViewsDirect(LayerTarget& target, ql3dRenderEncoder& encoder, Scene3DModelView* const* views, size_t count,
                          const Matrix4& matrix) {
    if (target.drawList == nullptr) target.drawList = std::make_unique<DirectViewDraw>(target.device);
    DirectViewDraw& holder = *target.drawList;
    holder.cullFaces = target.cullFaces;
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        if (views[i] == nullptr) continue;
        ViewDrawState& state = views[i]->getDrawState();
        // The copy is needed twice: as the source of the product, which is written over the
        // original, and to put the view's matrix back so that a second pass in the same frame does
        // not apply `matrix` again.
        const Matrix4 saved = state.viewProjection;
        Matrix4::multiplyInto(matrix, saved, state.viewProjection);
        // The call stands left of the ||, so every view is queued even after an earlier one has
        // returned true.
        any = views[i]->drawModel(holder.list, state, nullptr) || any;
        state.viewProjection = saved;
    }
    holder.list.sort();
    holder.list.flush(encoder, depthTestedViewsPass(holder.cullFaces));
    holder.list.endPass();
    return any;
}

Scene3DLayer::Scene3DLayer(int32_t width, int32_t height, Material* companion, std::shared_ptr<ql3dContext> device)
    : target(std::make_unique<LayerTarget>(width, height, companion, std::move(device))) {}

Scene3DLayer::~Scene3DLayer() = default;

std::unique_ptr<Scene3DLayer> createScene3DLayer(int32_t width, int32_t height, Material* companion,
                                                 std::shared_ptr<ql3dContext> device) {
    return std::make_unique<Scene3DLayer>(width, height, companion, std::move(device));
}

// Gives non-owning pointers, good only while the children stay in place. draw filters the children
// by the same tests, so the views it updates are the views it renders.
std::vector<Scene3DModelView*> Scene3DLayer::modelChildren() const {
    std::vector<Scene3DModelView*> views;
    for (int i = 0; i < getNumChildren(); ++i) {
        DisplayObject* child = getChildAt(i);
        if (child == nullptr || !child->isScene3DView()) continue;
        if (Scene3DModelView* model = scene3DModelOf(*static_cast<Scene3DView*>(child))) views.push_back(model);
    }
    return views;
}

bool Scene3DLayer::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                        uint32_t flags, float dt) {
    const Matrix2x3 world = Matrix2x3::concat(parentMatrix, matrix_);
    // Measuring ends here, before the animation or the stored screen position changes. The default
    // bounds (0, 0, -1, -1) count as empty and measure as false.
    if (context.measuring) {
        // The layer measures as its rectangle.
        return bounds.right >= bounds.left && bounds.bottom >= bounds.top && context.touchesViewport(world, bounds);
    }
    BatchRenderer* renderer = context.renderer;
    if (renderer == nullptr) return true; // nothing draws in this pass
    const QuadRect& screen = context.viewport;
    const bool hasScreen = screen.right > screen.left && screen.bottom > screen.top;
    // The viewport's right and bottom edges are used, not its width and height, because the
    // rectangle is in pixels counted from the screen's origin. Adding 0.5 rounds: 1023.6 becomes
    // 1024.
    const int32_t Ws = hasScreen ? static_cast<int32_t>(screen.right + 0.5f) : renderer->width();
    const int32_t Hs = hasScreen ? static_cast<int32_t>(screen.bottom + 0.5f) : renderer->height();
    const float x1 = world.tx + world.a * bounds.left + world.c * bounds.top;
    const float y2 = world.ty + world.b * bounds.right + world.d * bounds.bottom;
    screenX = x1;
    // Flips from y down to y up: with a screen 768 high and a bottom edge at y2 = 700, screenY is
    // 68.
    screenY = static_cast<float>(Hs) - y2;
    if (!(x1 < static_cast<float>(Ws) && screenY < static_cast<float>(Hs))) return false;
    const float W = (world.tx + world.a * bounds.right + world.c * bounds.bottom) - x1;
    const float H = y2 - (world.ty + world.b * bounds.left + world.d * bounds.top);
    // Drops rectangles wholly left of or below the screen, and also empty or mirrored ones, whose
    // W or H is not above 0. Past this point W / H can be used as an aspect ratio.
    if (x1 + W <= 0.0f || screenY + H <= 0.0f || !(W > 0.0f) || !(H > 0.0f)) return false;

    // Reached only when the rectangle touches the screen, so the models' time stands still while
    // the layer is off it.
    const std::vector<Scene3DModelView*> views = modelChildren();
    for (int i = 0; i < getNumChildren(); ++i) {
        DisplayObject* child = getChildAt(i);
        if (child == nullptr || !child->isScene3DView()) continue;
        auto* view = static_cast<Scene3DView*>(child);
        Scene3DModelView* model = scene3DModelOf(*view);
        if (model == nullptr) continue;
        if (dt > 0.0f && (model->drawList.animated || model->animationPlayer() != nullptr)) view->advanceAnimation(dt);
        // Node poses are worked out again only when the view's time differs from the one last
        // recorded in the draw list.
        if (view->getTime() != model->drawList.lastAnimationTime) model->evaluateNodeAnimation(view->getTime());
        if (model->cameraIndex() >= 0) {
            Matrix4 cameraView;
            Matrix4 cameraProjection;
            if (model->modelCameraMatrices(W / H, view->getTime(), cameraView, cameraProjection)) {
                view->setCameraMatrices(cameraView, cameraProjection);
            }
        }
        // Must follow the camera step above: a model camera writes its matrices into the view, and
        // the model takes its matrices from the view in either case.
        model->setCameraMatrices(view->getViewMatrix(), view->getProjection(), -1);
    }
    const bool any = offscreen ? drawOffscreen(context, views, world, parentColour, flags, W, H, Ws, Hs)
                               : drawDirect(context, views, W, H);
    // The low bits stay the layer's own; the rest are replaced by those of the current pass, and
    // only when something was drawn.
    if (any) flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    return any;
}

bool Scene3DLayer::drawDirect(DrawContext& context, const std::vector<Scene3DModelView*>& views, float W, float H) {
    BatchRenderer& renderer = *context.renderer;
    const float wholeW = static_cast<float>(static_cast<int32_t>(W));
    const float wholeH = static_cast<float>(static_cast<int32_t>(H));
    if (wholeW < 1.0f || wholeH < 1.0f) return false;
    // The whole-pixel viewport mapped onto the exact rectangle.
    Matrix4 correction;
    // Example: W = 100.5 and screenX = 10.25 give a viewport 100 wide at x = 10, m[0] = 1.005 and
    // m[12] = (0.5 + 0.5) / 100 = 0.01. The left clip edge -1 goes to -0.995, which is pixel
    // 10.25, and the right edge lands on 110.75, the exact rectangle.
    correction.m[0] = W / wholeW;
    correction.m[5] = H / wholeH;
    correction.m[12] = (W - wholeW + 2.0f * fraction(screenX)) / wholeW;
    correction.m[13] = (H - wholeH + 2.0f * fraction(screenY)) / wholeH;
    // Quads batched so far come earlier in the draw order, so they must reach the frame before the
    // models do.
    renderer.flush();
    const std::shared_ptr<ql3dRenderEncoder> encoder = currentRenderContext();
    if (encoder == nullptr) return false;
    float saved[6] = {};
    encoder->getViewport(saved);
    const int32_t targetHeight = renderer.height();
    // The viewport's y counts from the top: with a target 768 high, screenY = 10.25 and H = 100.5
    // it is 768 - (10 + 100) = 658.
    encoder->setViewport(static_cast<float>(static_cast<int32_t>(screenX)),
                         static_cast<float>(targetHeight - (static_cast<int32_t>(screenY) + static_cast<int32_t>(H))),
                         wholeW, wholeH, 0.0f, 1.0f);
    prepareChildren();
    const bool any = drawModelViewsDirect(*target, *encoder, views.data(), views.size(), correction);
    encoder->setViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    if (any) ++directDraws;
    return any;
}

bool Scene3DLayer::renderInto(OffscreenTarget& into, const std::vector<Scene3DModelView*>& views, float W, float H,
                              bool companion) {
    LayerTarget& t = *target;
    if (t.device == nullptr) return false;
    // The target never shrinks: at 256 wide, a need of 300.2 asks for 301, and a later need of 100
    // keeps 301. The texture can therefore be larger than the part in use.
    const int32_t needW = std::max(into.width, static_cast<int32_t>(std::ceil(t.rect.width)));
    const int32_t needH = std::max(into.height, static_cast<int32_t>(std::ceil(t.rect.height)));
    if (!into.ensureSize(*t.device, needW, needH)) return false;
    const std::shared_ptr<ql3dRenderEncoder> encoder = into.beginFullPass(*t.device);
    if (encoder == nullptr) return false;
    // The used part lies at the texture's origin; on devices whose rows run bottom first that origin is
    // the target's last rows.
    const bool rowsFromTop = t.device->deviceProperty(2) != 0;
    const float w = static_cast<float>(static_cast<int32_t>(t.rect.width));
    const float h = static_cast<float>(static_cast<int32_t>(t.rect.height));
    encoder->setViewport(0.0f, rowsFromTop ? 0.0f : static_cast<float>(into.height) - h, w, h, 0.0f, 1.0f);
    Material* savedFirst = nullptr;
    Material* savedSecond = nullptr;
    // Made here if missing, since the overrides below need the list before drawModelViewsDirect
    // would create it.
    if (t.drawList == nullptr) t.drawList = std::make_unique<DirectViewDraw>(t.device);
    DrawList& list = t.drawList->list;
    if (companion) {
        savedFirst = list.firstOverride();
        savedSecond = list.secondOverride();
        list.setFirstOverride(t.companion, 0);
        list.setSecondOverride(t.companion, 0);
    }
    const Matrix4 crop = BackdropQuad::cropMatrix(W, H, t.rect.x, t.rect.y, t.rect.width, t.rect.height);
    pushRenderContext(encoder);
    const bool any = drawModelViewsDirect(t, *encoder, views.data(), views.size(), crop);
    popRenderContext();
    into.endPass();
    // The colour pass and the direct path use this same list, so the companion material must not
    // stay set on it.
    if (companion) {
        list.setFirstOverride(savedFirst, 0);
        list.setSecondOverride(savedSecond, 0);
    }
    return any;
}

bool Scene3DLayer::drawOffscreen(DrawContext& context, const std::vector<Scene3DModelView*>& views,
                                 const Matrix2x3& world, const ColorTransform& parentColour, uint32_t flags, float W,
                                 float H, int32_t Ws, int32_t Hs) {
    (void)world;
    BatchRenderer& renderer = *context.renderer;
    LayerTarget& t = *target;
    // Sets the part of the layer worth rendering, which the viewport, the crop and the quad below
    // all rely on.
    if (!t.computeRect(views.data(), views.size(), screenX, screenY, W, H, Ws, Hs)) return false;
    if (renderChildren) {
        renderer.flush();
        prepareChildren();
        // A colour pass that fails or queues nothing ends the draw without a quad. The companion
        // pass's result is not looked at.
        if (t.colorTarget == nullptr || !renderInto(*t.colorTarget, views, W, H, false)) return false;
        if (t.companionTarget != nullptr && t.companion != nullptr) renderInto(*t.companionTarget, views, W, H, true);
        ++offscreenRenders;
    }
    // With `composite` off the picture stays in the target and the draw still counts as done. The
    // size test also guards the divisions by width and height below.
    if (!composite || t.colorTarget == nullptr || t.colorTarget->width < 1 || t.colorTarget->height < 1) return true;
    const std::shared_ptr<GpuTexture> texture = t.colorTarget->texture();
    if (texture == nullptr) return true;
    const float hs = static_cast<float>(Hs);
    // Edges are rounded to whole pixels and turned back to y down: hs = 768, screenY = 20, rect.y
    // = 10 and a height of 100 give Ytop = 638 and Ybottom = 738.
    const float X0 = std::round(t.rect.x + screenX);
    const float X1 = std::round(t.rect.width + t.rect.x + screenX);
    const float Ytop = std::round(hs - (t.rect.height + t.rect.y + screenY));
    const float Ybottom = std::round(hs - (t.rect.y + screenY));
    ColorTransform colour;
    uint32_t quadFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, quadFlags);
    const QuadRect quad{X0, Ytop, X1, Ybottom};
    // The quad is already in screen pixels, hence the identity matrix.
    if (!context.touchesViewport(Matrix2x3{}, quad)) return true;
    const float texW = static_cast<float>(t.colorTarget->width);
    const float texH = static_cast<float>(t.colorTarget->height);
    // Shader blocks and a second texture go with materials that have a custom slot; others draw the
    // picture alone.
    const bool customMaterial = BatchState::customSlotOf(quadMaterial) >= 0;
    if (customShaderParams && customMaterial) {
        const float scaleBlock[2] = {paramScale / texW, paramScale / texH};
        renderer.setVertexUniforms(quadMaterial, scaleBlock, sizeof scaleBlock);
        renderer.setFragmentUniforms(quadMaterial, params.data(), sizeof(float) * params.size());
    }
    // Only the used part of the target is sampled, in 1/65535 steps; its rows run bottom-up, so the top
    // edge takes vMax.
    const int32_t uMax = (static_cast<int32_t>(t.rect.width) * 0xFFFF) / t.colorTarget->width;
    const int32_t vMax = (static_cast<int32_t>(t.rect.height) * 0xFFFF) / t.colorTarget->height;
    const float u = static_cast<float>(uMax) / 65535.0f;
    const float v = static_cast<float>(vMax) / 65535.0f;
    const bool rowsFromTop = t.device != nullptr && t.device->deviceProperty(2) != 0;
    const QuadRect uv = rowsFromTop ? QuadRect{0.0f, 0.0f, u, v} : QuadRect{0.0f, v, u, 0.0f};
    const bool companionBound = customMaterial && t.companionTarget != nullptr && t.companion != nullptr &&
                                t.companionTarget->texture() != nullptr;
    if (companionBound) renderer.setCustomMaterialTexture(quadMaterial, false, 1, t.companionTarget->texture());
    renderer.addQuad(texture, quadMaterial, quad, colour.apply({1.0f, 1.0f, 1.0f, 1.0f}), uv);
    ++context.quads;
    ++compositeQuads;
    lastQuad = quad;
    lastQuadUv = uv;
    // The uniforms and the second texture belong to this quad alone, so it is drawn at once,
    // before a later quad of the same material can set others.
    if ((customShaderParams && customMaterial) || companionBound) renderer.flush();
    return true;
}

} // namespace ql
