/*
 * Draws a viewport of 3D models into a rectangle of the 2D screen. drawScene turns the rectangle
 * into a pixel box and a clip box, flushes the 2D content recorded so far and hands over to
 * drawFrame. That prepares the viewport, builds the device objects the first time a device is
 * there, plays the effects and walks the pass list, giving each pass to the sink and to
 * drawPassOnDevice. The order of passes matters: the shadow map comes before the models, and the
 * transparent pass draws from the list the opaque pass filled. The output goes to the current
 * encoder, or to an offscreen picture that is then laid over the clip box.
 */
#include "views3d/ModelViewportView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "render/Mesh.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/RenderContextStack.h"
#include "render/device/ql3dContext.h"
#include "scene3d/SceneDrawLists.h"
#include "ui/DrawContext.h"
#include "views3d/MeshLayer.h"
#include "views3d/SpriteSceneEffects.h"
#include "views3d/ModelCards.h"

namespace ql {

// Lists the passes in drawing order: seven, or eight when the shadow pass leads. One state is
// carried from pass to pass and each step changes only what differs, so moving or removing a step
// also alters the passes after it.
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
    // The two ranges never overlap: a front depth of 0.8 lands at 0.4, while a back depth of 0.1
    // lands at 0.55 and so still lies behind it.
    s.depthNear = 0.5f;
    s.depthFar = 1.0f;
    passes.push_back({ViewportPass::Kind::Back, s});
    // Back to the models' own range; in another range the same scene depth would give a different
    // value and the test against the models would mean nothing.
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
    // No colour is written here: the pass only lays down depth, which the transparent models drawn
    // next are tested against.
    s.colorWriteMask = 0;
    // A copy, so that switching depth writes on does not carry over into the transparent pass,
    // which tests depth without writing it.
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

namespace {
std::recursive_mutex& viewportRegistryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
std::vector<ModelViewportContent*>& viewportRegistry() {
    static std::vector<ModelViewportContent*> registry;
    return registry;
}
int viewportNearest(float v) {
    // 2.5 becomes 3 and -0.5 becomes -1.
    return static_cast<int>(std::lround(v)); // halves away from zero
}
} // namespace

// Maps two opposite corners to the screen and flips y, so that the results count upwards from the
// bottom edge. On a screen 600 high, a box from y 100 down to 250 gets a minimum y of 350 and a
// maximum y of 500. The outputs are written even when the result is false, and a box that merely
// touches the screen's edge counts as outside.
bool viewportScreenRect(const Matrix2x3& m, const QuadRect& rect, int screenWidth, int screenHeight, float minimum[2],
                        float maximum[2]) {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    m.apply(rect.left, rect.top, x0, y0);
    m.apply(rect.right, rect.bottom, x1, y1);
    const float h = static_cast<float>(screenHeight);
    minimum[0] = x0;
    minimum[1] = h - y1;
    maximum[0] = x1;
    maximum[1] = h - y0;
    return minimum[0] < static_cast<float>(screenWidth) && minimum[1] < h && maximum[0] > 0.0f && maximum[1] > 0.0f;
}

// Rounds the box to whole pixels, applies the window and clamps to the screen. Edges count upwards
// from the bottom, while the window's values count downwards with top the larger one: on a screen
// 600 high, a window with bottom 100 and top 400 gives the edges 200 and 500.
bool viewportEdges(const float minimum[2], const float maximum[2], const ViewportWindow& window, int screenWidth,
                   int screenHeight, ViewportEdges& edges) {
    int left = viewportNearest(minimum[0]);
    int bottom = viewportNearest(minimum[1]);
    int right = viewportNearest(maximum[0]);
    int top = viewportNearest(maximum[1]);
    // Mode 1 cuts the box down to the window, mode 2 puts the window in its place, and any other
    // mode leaves the box alone.
    if (window.mode == 1) {
        left = std::max(window.left, left);
        bottom = std::max(screenHeight - window.top, bottom);
        right = std::min(window.right, right);
        top = std::min(screenHeight - window.bottom, top);
    } else if (window.mode == 2) {
        left = window.left;
        bottom = screenHeight - window.top;
        right = window.right;
        top = screenHeight - window.bottom;
    }
    // Clamping collapses a box that lies off the screen: on a width of 800, edges of 900 and 1000
    // both become 800, and the test for at least one pixel then fails.
    left = std::min(std::max(left, 0), screenWidth);
    right = std::min(std::max(right, 0), screenWidth);
    bottom = std::min(std::max(bottom, 0), screenHeight);
    top = std::min(std::max(top, 0), screenHeight);
    edges = {left, bottom, right, top};
    return right - left >= 1 && top - bottom >= 1;
}

ModelViewportContent::ModelViewportContent(std::shared_ptr<ModelViewport> viewport, float width, float height)
    : ModelViewportContent(std::move(viewport), QuadRect{0.0f, 0.0f, width, height}) {}

ModelViewportContent::ModelViewportContent(std::shared_ptr<ModelViewport> viewport, const QuadRect& rect)
    : viewport_(std::move(viewport)), effects_(std::make_unique<SceneEffectHost>()), rect_(rect) {
    std::lock_guard<std::recursive_mutex> lock(viewportRegistryMutex());
    // Added at the end, so snapshotAll gives the contents oldest first.
    viewportRegistry().push_back(this);
}

ModelViewportContent::~ModelViewportContent() {
    std::lock_guard<std::recursive_mutex> lock(viewportRegistryMutex());
    std::vector<ModelViewportContent*>& registry = viewportRegistry();
    const auto it = std::find(registry.begin(), registry.end(), this);
    if (it != registry.end()) {
        registry.erase(it);
    }
}

// Appends to what `out` already holds. The lock covers only the copying, so a pointer in `out` is
// good just as long as its content lives.
void ModelViewportContent::snapshotAll(std::vector<ModelViewportContent*>& out) {
    std::lock_guard<std::recursive_mutex> lock(viewportRegistryMutex());
    out.insert(out.end(), viewportRegistry().begin(), viewportRegistry().end());
}

// Opens the shadow map's encoder on a command buffer of its own, which drawFrame ends and commits.
// Null when there is no device, target or command buffer; the shadow pass then draws nothing on
// the device.
std::shared_ptr<ql3dRenderEncoder> ModelViewportContent::beginShadowPass() {
    if (device_ == nullptr || shadowTarget_ == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<CommandQueue> queue = device_->mainCommandQueue();
    const std::shared_ptr<CommandBuffer> commands = queue != nullptr ? queue->commandBuffer() : nullptr;
    if (commands == nullptr) {
        return nullptr;
    }
    RenderPassDesc passDesc;
    passDesc.depthAttachment.loadAction = 2;
    passDesc.depthAttachment.storeAction = 1;
    // 1 is the far end of the depth range the shadow pass draws with, so any caster is nearer than
    // the cleared map.
    passDesc.setDepthClear(1.0f);
    std::shared_ptr<ql3dRenderEncoder> encoder =
        commands->renderEncoder(device_->createPassDescription(passDesc), shadowTarget_);
    if (encoder != nullptr) {
        // The bias shifts the casters' stored depth a little, which keeps lit surfaces from
        // shadowing themselves.
        encoder->setDepthBias(8.0f, 2.0f, 0.0f);
    }
    return encoder;
}

bool ModelViewportContent::drawScene(DrawContext& context, const Scene3DFrame& frame) {
    // The device comes from the first renderer that has one and is kept from then on.
    if (device_ == nullptr && context.renderer != nullptr) {
        device_ = context.renderer->device();
    }
    if (effectLists_ == nullptr && viewport_ != nullptr) {
        effectLists_ = VertexListSet::createViewportSet(device_);
    }
    colour_ = frame.colour; // the parent's colour already combined with the view's own
    // The effects play by the draw's frame time (one that is not a number plays nothing, a stall at most 10 s).
    frameDt_ = std::isfinite(frame.dt) ? std::clamp(frame.dt, 0.0f, 10.0f) : 0.0f;
    drawScale_ = context.renderer != nullptr ? context.renderer->scale() : 1.0f;
    // The screen is the target's viewport (the frame's own box while there is none).
    const QuadRect& target = context.viewport;
    const QuadRect& screen = target.right > target.left && target.bottom > target.top ? target : frame.viewport;
    const int screenWidth = static_cast<int>(std::lround(screen.right));
    const int screenHeight = static_cast<int>(std::lround(screen.bottom));
    float minimum[2] = {0.0f, 0.0f};
    float maximum[2] = {0.0f, 0.0f};
    ViewportEdges edges;
    ViewportWindow kept = window;
    // A mode 2 window without any area stands for the whole screen; passed on as it is, it would
    // leave nothing to draw.
    if (kept.mode == 2 && (kept.right <= kept.left || kept.top <= kept.bottom)) {
        kept = {2, 0, 0, screenWidth, screenHeight};
    }
    if (!viewportScreenRect(frame.screenMatrix, rect_, screenWidth, screenHeight,
                            minimum, maximum) ||
        !viewportEdges(minimum, maximum, kept, screenWidth, screenHeight, edges)) {
        // The list tells which passes the last draw ran, so it is emptied when nothing is drawn.
        lastPasses.clear();
        return false;
    }
    // Back to top-down pixels, kept inside the view's own clip box.
    const float h = static_cast<float>(screenHeight);
    // The image box keeps its fractions while the clip box is in whole pixels. The y flip is
    // undone here: on a height of 600, the 350 and 500 from above become a bottom of 250 and a top
    // of 100.
    const float left = minimum[0];
    const float right = maximum[0];
    const float top = h - maximum[1];
    const float bottom = h - minimum[1];
    // Rounded outwards, so pixels the view's box covers only in part stay in: 10.4 to 99.2 gives
    // 10 to 100.
    const int clipLeft = std::max(edges.left, static_cast<int>(std::floor(frame.viewport.left)));
    const int clipRight = std::min(edges.right, static_cast<int>(std::ceil(frame.viewport.right)));
    const int clipTop = std::max(screenHeight - edges.top, static_cast<int>(std::floor(frame.viewport.top)));
    const int clipBottom = std::min(screenHeight - edges.bottom, static_cast<int>(std::ceil(frame.viewport.bottom)));
    if (context.renderer != nullptr && device_ != nullptr && currentRenderContext() != nullptr &&
        clipRight > clipLeft && clipBottom > clipTop) {
        // The 2D content recorded so far lies under the models: it goes to the target before them. The next
        // flush starts with nothing bound, so its first batch binds its texture again.
        context.renderer->flush();
    }
    return drawFrame(left, top, right, bottom, clipLeft, clipTop, clipRight, clipBottom);
}

bool ModelViewportContent::drawFrame(float left, float top, float right, float bottom, int clipLeft, int clipTop,
                                     int clipRight, int clipBottom) {
    // Written as negated comparisons so that a NaN edge is turned away too.
    if (viewport_ == nullptr || clipRight <= clipLeft || clipBottom <= clipTop || !(right > left) ||
        !(bottom > top)) {
        lastPasses.clear();
        return false;
    }
    // The answer decides whether the pass list starts with a shadow pass.
    const bool withShadow =
        viewport_->prepareFrame(left, top, right, bottom, clipLeft, clipTop, clipRight, clipBottom);
    lastPasses = modelViewportPasses(withShadow);
    // Made once, at the size the viewport has at that moment, and also on a frame without a shadow
    // pass as long as the mode is not 0. A refusal is remembered, so the device is not asked again
    // and the warning is logged once.
    if (shadowTarget_ == nullptr && !shadowTargetRefused_ && viewport_->shadowMode != 0 && device_ != nullptr) {
        const std::array<uint32_t, 2>& size = viewport_->shadow.shadowMapSize;
        shadowTarget_ = device_->createRenderTarget(std::max(size[0], 1u), std::max(size[1], 1u), 0,
                                                    PixelFormat::kDepth32Float, 2, 0, 1);
        if (shadowTarget_ == nullptr) {
            shadowTargetRefused_ = true;
            warningLog("model viewport: the device made no shadow map target; drawn without shadows");
        }
    }
    mainParams_.shadowTexture = shadowTarget_ != nullptr ? shadowTarget_->depthStencilAttachment() : nullptr;
    const Camera& camera = *viewport_->camera;
    shadowParams_.set(viewport_->shadowMatrix, viewport_->shadowMatrix, viewport_->shadowMatrix);
    mainParams_.set(camera.projection * camera.view, camera.view, viewport_->shadowTexture);
    mainParams_.colour = colour_;
    if (effectLists_ != nullptr) {
        // The fill code reads the frame's billboard axes.
        effectLists_->params.frameAxisA = viewport_->billboardRight;
        effectLists_->params.frameAxisB = viewport_->billboardUp;
    }
    // Null without a device or a current encoder: the sink still gets its passes, but nothing is
    // drawn to the screen.
    const std::shared_ptr<ql3dRenderEncoder> screen = device_ != nullptr ? currentRenderContext() : nullptr;
    // Runs on the first frame that has a device; modelList_ being set marks the set-up as done,
    // and drawPassOnDevice does nothing before that. The layers get plain pointers to the
    // viewport's camera and to effectLists_, which must stay alive while the layers use them.
    if (device_ != nullptr && modelList_ == nullptr) {
        overrideMaterials_ = std::make_unique<DepthCasterMaterials>(device_);
        for (std::unique_ptr<RenderLayer>& layer : layers_) {
            layer = std::make_unique<RenderLayer>(device_, 1, true, 0);
            layer->setCamera(viewport_->camera.get());
            layer->vertexListSet = effectLists_.get(); // the viewport's effect geometry (none before drawScene)
        }
        // Layers 0 and 1 sort their main lists by state and draw runs of more than one like item at once;
        // their override lists keep both halves in submission order, merging the same way.
        for (size_t i = 0; i < 2; ++i) {
            layers_[i]->mainList.setFirstSortMode(kSortByState);
            layers_[i]->mainList.setFirstMergeThreshold(1);
            DrawList& overrides = layers_[i]->overrideList;
            overrideMaterials_->installOn(overrides);
            overrides.setFirstSortMode(kSortByOrder);
            overrides.setFirstMergeThreshold(1);
            overrides.setSecondSortMode(kSortByOrder);
            overrides.setSecondMergeThreshold(1);
        }
        // Layer 0's set-up data: the effect lists 4 and 6 draw through their spans sorted by key, as passes
        // of the layer.
        if (effectLists_ != nullptr) {
            for (const int32_t list : {4, 6}) {
                LayerCommand command;
                command.id = list;
                command.kind = 1;
                command.enabled = 1;
                layers_[0]->applyCommand(command);
            }
        }
        // Points into layer 0, so that layer must not be replaced while this pointer is in use.
        modelList_ = &layers_[0]->mainList;
        depthOnlyList_ = std::make_unique<DrawList>(device_);
        // The override pass (the shadow casters) writes depth for the whole list in both halves, through
        // the two caster materials.
        overrideList_ = std::make_unique<DrawList>(device_);
        overrideMaterials_->installOn(*overrideList_);
        overrideList_->setFirstDepthMode(0);
        overrideList_->setSecondDepthMode(0);
        // offscreenPassSize is read here, once; values below 16 count as 16.
        offscreenPass_ = std::make_unique<SceneOffscreenPass>(device_, std::max(offscreenPassSize, 16), true);
    }
    if (effectLists_ != nullptr && layers_[1] != nullptr && effectLayer_ == nullptr) {
        // Effect list 4 is layer 1's: its strips go among the layer's items by key, over the models'
        // depth without writing any.
        effectLayer_ = std::make_unique<VertexListMeshLayer>(*effectLists_, kEffectLayerList);
        effectLayer_->mesh().depthWrite = false;
        // The list gets a plain pointer, so effectLayer_ has to live as long as the list submits
        // through it.
        layers_[1]->mainList.setFirstCustomSubmitter(effectLayer_.get());
    }
    // Has to come before the passes: SpriteLayersBack draws the strips that are filled here.
    playEffects(camera, frameDt_);
    // These four start again each frame, whereas shadowPasses, effectFrames, pictureFrames and
    // framesDrawn run on from frame to frame.
    shadowDraws = 0;
    modelDraws = 0;
    depthOnlyNodes = 0;
    depthOnlyDraws = 0;
    const int clip[4] = {clipLeft, clipTop, clipRight, clipBottom};
    float screenViewport[6] = {};
    if (screen != nullptr) {
        // The passes set viewports of their own on this encoder, so the present one is kept and
        // put back at the end for whatever draws next.
        screen->getViewport(screenViewport);
    }
    // As a picture: the passes go into the offscreen target, the clip box's image over all of it.
    std::shared_ptr<ql3dRenderEncoder> into = screen;
    int intoClip[4] = {clipLeft, clipTop, clipRight, clipBottom};
    lastFrameAsPicture = false;
    if (screen != nullptr && offscreenPass_ != nullptr && offscreenPass_->target.framebuffer() != nullptr) {
        const std::shared_ptr<ql3dFramebuffer>& frameTarget = screen->framebuffer();
        const bool frameHasDepth = frameTarget == nullptr || depthStencilFormatOf(frameTarget->desc()) != 0;
        // Besides being asked for, the picture is used when the frame's target has no depth
        // format, because the model passes rely on depth testing. An encoder without a framebuffer
        // object counts as having depth.
        if (showAsPicture || !frameHasDepth) {
            OffscreenTarget& target = offscreenPass_->target;
            // Zero in every channel, so the picture starts empty instead of with a background
            // colour.
            std::fill(std::begin(target.clearColour), std::end(target.clearColour), 0.0f);
            std::shared_ptr<ql3dRenderEncoder> picture = target.beginFullPass(*device_);
            // Without an encoder for the picture the passes go straight to the screen as usual.
            if (picture != nullptr) {
                into = std::move(picture);
                intoClip[0] = 0;
                intoClip[1] = 0;
                // The passes fill the whole target whatever the shape of the clip box: a 300 x 150
                // box drawn into a 256 x 256 target is squeezed to fit, and layPicture later gets
                // the original box.
                intoClip[2] = target.width;
                intoClip[3] = target.height;
                lastFrameAsPicture = true;
                // Code that asks for the current encoder during the passes now finds the
                // picture's; the pop after the loop must match this push.
                pushRenderContext(into);
            }
        }
    }
    for (const ViewportPass& pass : lastPasses) {
        std::shared_ptr<ql3dRenderEncoder> shadowEncoder;
        if (pass.kind == ViewportPass::Kind::Shadow) {
            shadowEncoder = beginShadowPass();
        }
        if (sink != nullptr) {
            // The sink gets every pass, ahead of the device's drawing. Back, Overlay and
            // SpriteLayersFront reach only the sink, as drawPassOnDevice returns without drawing
            // them.
            sink->drawPass(*viewport_, pass, pass.kind == ViewportPass::Kind::Shadow ? shadowParams_ : mainParams_);
        }
        drawPassOnDevice(pass, shadowEncoder.get(), into.get(), intoClip);
        if (shadowEncoder != nullptr) {
            // Ended and committed before the loop goes on, so the map's commands are handed over
            // before any pass that samples the map is recorded.
            shadowEncoder->endEncoding();
            shadowEncoder->commandBuffer()->commit();
        }
        if (pass.kind == ViewportPass::Kind::Shadow) {
            // The casters are counted before the viewport is told that the pass is over. This also
            // runs when no shadow encoder could be made, so shadowPasses counts passes walked, not
            // maps drawn.
            shadowCasters = viewport_->shadowCasters().size();
            viewport_->shadowPassDrawn();
            ++shadowPasses;
        }
    }
    if (lastFrameAsPicture) {
        // The order matters: the screen's encoder becomes current again and the picture is
        // finished before it is laid on the screen.
        popRenderContext();
        offscreenPass_->target.endPass();
        layPicture(*screen, clip);
        ++pictureFrames;
    }
    if (screen != nullptr) {
        screen->setViewport(screenViewport[0], screenViewport[1], screenViewport[2], screenViewport[3],
                            screenViewport[4], screenViewport[5]);
    }
    ++framesDrawn;
    widestClip = std::max(widestClip, clipRight - clipLeft);
    return true;
}

// Copies the pass state into a draw description, then fills and flushes the list that belongs to
// the pass kind. `clip` is the box to draw into: the clip box on the screen, or the whole target
// when drawing a picture.
void ModelViewportContent::drawPassOnDevice(const ViewportPass& pass, ql3dRenderEncoder* shadowEncoder,
                                            ql3dRenderEncoder* screen, const int clip[4]) {
    if (modelList_ == nullptr) {
        return;
    }
    DrawPassDesc desc;
    desc.cullFaces = pass.state.cull;
    desc.colourWriteMask = pass.state.colorWriteMask;
    desc.manageDepthStencil = pass.state.applyDepthStencil;
    desc.depthWrite = pass.state.depthWrite;
    desc.depthTest = pass.state.depthTest;
    desc.depthNear = pass.state.depthNear;
    desc.depthFar = pass.state.depthFar;
    desc.depthCompare = pass.state.depthCompare;
    desc.stencilEnabled = pass.state.stencil;
    // One node list is reused by the passes. It holds plain pointers and is emptied again once a
    // list has been collected from it.
    passScene_.nodes.clear();
    if (pass.kind == ViewportPass::Kind::Shadow) {
        if (shadowEncoder == nullptr) {
            return;
        }
        for (const ModelView* caster : viewport_->shadowCasters()) {
            passScene_.nodes.push_back(const_cast<SceneNode*>(&caster->node));
        }
        // The static mode keeps to visible, unanimated parts; the others cast with every part.
        collectShadowCasters(passScene_, *overrideList_, shadowParams_, viewport_->shadowMode == 1);
        overrideList_->sort();
        // The same lower limit of 1 as when the target was made, so the viewport covers the map
        // exactly.
        const std::array<uint32_t, 2>& size = viewport_->shadow.shadowMapSize;
        shadowEncoder->setViewport(0, 0, static_cast<float>(std::max(size[0], 1u)), static_cast<float>(std::max(size[1], 1u)),
                                   0.0f, 1.0f);
        desc.colourWriteMask = 0;
        shadowDraws += overrideList_->flush(*shadowEncoder, desc);
        passScene_.nodes.clear();
        return;
    }
    if (pass.kind == ViewportPass::Kind::DepthOnly) {
        if (screen == nullptr || cards == nullptr || depthOnlyList_ == nullptr) {
            return;
        }
        // The card size follows the renderer's scale: a size of 10 at scale 2 is queued as 20.
        CardSizing sizing;
        sizing.eye = viewport_->camera->eye();
        sizing.size = viewport_->cardSize * drawScale_;
        sizing.sizeMode = viewport_->cardSizeMode;
        depthOnlyNodes = queueCardDepth(*cards, *depthOnlyList_, mainParams_, sizing);
        if (depthOnlyNodes == 0) {
            return; // an empty list is not drawn
        }
        depthOnlyList_->sort();
        screen->setViewport(static_cast<float>(clip[0]), static_cast<float>(clip[1]), static_cast<float>(clip[2] - clip[0]),
                            static_cast<float>(clip[3] - clip[1]), desc.depthNear, desc.depthFar);
        depthOnlyDraws += depthOnlyList_->flush(*screen, desc);
        return;
    }
    if (pass.kind == ViewportPass::Kind::SpriteLayersBack) {
        const MeshBatchSink* strips = effectLists_ != nullptr ? effectLists_->list(kEffectLayerList) : nullptr;
        if (screen == nullptr || effectLayer_ == nullptr || layers_[1] == nullptr || strips == nullptr ||
            strips->strips().empty()) {
            return; // an empty list is not drawn
        }
        screen->setViewport(static_cast<float>(clip[0]), static_cast<float>(clip[1]), static_cast<float>(clip[2] - clip[0]),
                            static_cast<float>(clip[3] - clip[1]), desc.depthNear, desc.depthFar);
        // The strips take the batch renderer's programs under the viewport's camera.
        BatchRenderer* renderer = currentBatchRenderer();
        // The pop below tests the same pointer, so each push is undone and the 2D content after
        // the models keeps its own projection.
        if (renderer != nullptr) {
            renderer->pushProjection(mainParams_.viewProjection);
        }
        layers_[1]->mainList.flushFirstList(*screen, desc);
        if (renderer != nullptr) {
            renderer->popProjection();
        }
        // Copied after the flush that runs the submitter. playEffects zeroes the counts each
        // frame, so a frame that skips this pass reports none.
        lastEffectCounts = effectLayer_->lastCounts;
        ++effectFrames;
        return;
    }
    if (screen == nullptr ||
        (pass.kind != ViewportPass::Kind::FrontOpaque && pass.kind != ViewportPass::Kind::FrontTransparent)) {
        return;
    }
    if (pass.kind == ViewportPass::Kind::FrontOpaque) {
        // The models are collected once, after the shadow pass has drawn from their part states.
        for (const std::unique_ptr<ModelView>& view : viewport_->views) {
            if (view != nullptr && view->node.isVisible()) {
                passScene_.nodes.push_back(&view->node);
            }
        }
        // The collector of the shadow pass also fills the main list, here with the main camera's
        // parameters; false means that animated parts are taken too.
        collectShadowCasters(passScene_, *modelList_, mainParams_, false);
        modelList_->sort();

        passScene_.nodes.clear();
    }
    // The camera was fitted to the clip box: the image goes exactly there.
    screen->setViewport(static_cast<float>(clip[0]), static_cast<float>(clip[1]), static_cast<float>(clip[2] - clip[0]),
                        static_cast<float>(clip[3] - clip[1]), desc.depthNear, desc.depthFar);
    // The list has two halves: the opaque pass draws the first and the transparent pass the
    // second. The transparent pass collects nothing itself, so it depends on the opaque pass
    // having run earlier in the frame.
    modelDraws += pass.kind == ViewportPass::Kind::FrontOpaque ? modelList_->flushFirstList(*screen, desc)
                                                                : modelList_->flushSecondList(*screen, desc);
}

// Empties the effect lists, moves the running effects on by the frame's time and fills the lists
// again. The clearing comes before the test for running effects, so the strips of an effect that
// has ended do not stay on screen.
void ModelViewportContent::playEffects(const Camera& camera, float dt) {
    lastEffectCounts = {};
    if (effectLists_ == nullptr) {
        return;
    }
    // Refilled every frame: what the last frame collected goes first.
    effectLists_->clearLayers();
    std::vector<std::unique_ptr<SceneEffect>>& running = effects_->effects;
    if (running.empty()) {
        return;
    }
    // The billboard axes that drawFrame set are saved and put back around copyCamera, so the fill
    // code sees them whatever that call does to the parameters.
    const Vector3 right = effectLists_->params.frameAxisA;
    const Vector3 up = effectLists_->params.frameAxisB;
    effectLists_->copyCamera(camera.view, camera.projection);
    effectLists_->params.frameAxisA = right;
    effectLists_->params.frameAxisB = up;
    // Whole milliseconds, with the fraction dropped: 0.0167 s becomes 16. The overlay update below
    // gets the exact time. As drawScene limits the time to 10 s, the value stays at or below
    // 10000.
    const int32_t ms = static_cast<int32_t>(dt * 1000.0f);
    for (size_t i = 0; i < running.size();) {
        // True means the effect is done. The index stays put after an erase because the next
        // effect moves into the gap: with three running, removing number 1 makes the old number 2
        // the new number 1.
        if (running[i]->advance(ms)) {
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    // The last added first, then the runs in key order.
    updateEffectOverlay(*effects_, *effectLists_, dt);
}

// Needs offscreenPass_ to exist, which drawFrame makes sure of before it draws a picture.
uint32_t ModelViewportContent::layPicture(ql3dRenderEncoder& screen, const int clip[4]) {
    return offscreenPass_->layOver(device_, screen, clip);
}

} // namespace ql
