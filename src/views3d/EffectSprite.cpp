/*
 * Plays scene effects inside the 2D display list and draws vertex strips into a pass of their own.
 * EffectSprite::draw builds the matrices from the renderer's projection and the parent matrix,
 * advances the effects, lets updateEffectOverlay work on the vertex-list set, draws its layers and
 * empties them for the next frame. drawVertexStrips works apart from the sprite: it encodes given
 * strips on the main queue with a pipeline such as createStripOverlayPipeline makes, and commits
 * them itself.
 */
#include "views3d/EffectSprite.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"
#include "scene3d/PointProjection.h"
#include "ui/DrawContext.h"
#include "views3d/SpriteSceneEffects.h"
#include "views3d/VertexListSet.h"

namespace ql {

// Turns display-list pixels into effect units: 96 pixels become 2 units. Its initial value is the
// reciprocal of the sceneScale of 48 set in the constructor, so the two belong together.
float effectUnitScale = 1.0f / 48.0f;

EffectSprite::EffectSprite() : scene_(std::make_unique<VertexListSet>(kLayers, nullptr)) {
    scene_->params.axisA = {1.0f, 0.0f, 0.0f};
    scene_->params.axisB = {0.0f, 1.0f, 0.0f};
    scene_->sceneScale = {48.0f, 48.0f, 48.0f};
    scene_->params.scalePair = {1.0f, 0.0f};
    scene_->params.angle1 = 1.0f;
    scene_->params.angle2 = 180.0f;
}

EffectSprite::~EffectSprite() = default;

bool EffectSprite::addEffect(std::unique_ptr<SceneEffect> effect) {
    if (effect == nullptr) {
        return false;
    }
    host_.effects.push_back(std::move(effect));
    return true;
}

bool EffectSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform&, uint32_t, float dt) {
    lastTriangles_ = 0;
    layersDrawn_ = 0;
    // Effects do not age on this path, so a measuring pass cannot advance them a second time in
    // the frame.
    if (context.renderer == nullptr || context.measuring || host_.effects.empty()) {
        return true;
    }
    BatchRenderer& renderer = *context.renderer;
    const Matrix2x3& m = parentMatrix;
    // The 2D matrix is widened to 4x4 with its translation in the last column; z passes through
    // unchanged.
    const Matrix4 view = Matrix4::fromRows(m.a, m.b, 0.0f, m.tx, m.c, m.d, 0.0f, m.ty, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                           0.0f, 1.0f);
    scene_->matrices[0] = renderer.projection();
    scene_->matrices[1] = view;
    scene_->matrices[2] = renderer.projection() * view;
    viewProjection_ = scene_->matrices[2];
    // A frame time that is not a number or out of reason plays nothing (a stall is at most 10 s).
    const float seconds = std::isfinite(dt) ? std::clamp(dt, 0.0f, 10.0f) : 0.0f;
    // Effects advance in whole milliseconds, the fraction cut off: 0.0167 s gives 16. The overlay
    // update below gets the uncut seconds.
    const int32_t ms = static_cast<int32_t>(seconds * 1000.0f);
    SceneEffectHost& host = getOwnerObject();
    std::vector<std::unique_ptr<SceneEffect>>& effects = host.effects;
    for (size_t i = 0; i < effects.size();) {
        SceneEffect& effect = *effects[i];
        // The position is set before advance, so the effect steps from where its object is now.
        // The followed object is not owned here and must live as long as the effect follows it.
        if (effect.follows != nullptr) {
            float x = 0.0f, y = 0.0f;
            effect.follows->localToGlobal(0.0f, 0.0f, x, y);
            effect.setPosition(x * effectUnitScale, y * effectUnitScale, 0.0f);
        }
        // A true result means the effect has ended. Erasing moves the next one into slot i, so the
        // index stays put.
        if (effect.advance(ms)) {
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    updateEffectOverlay(host, *scene_, seconds);
    bool any = false;
    for (size_t i = 0; i < kLayers; ++i) {
        any = any || !scene_->list(i)->strips().empty();
    }
    if (any) {
        // Quads batched so far belong to the old projection and have to go out before the new one
        // is pushed. The push needs its matching pop below, or later siblings would be drawn with
        // this sprite's matrix.
        renderer.flush();
        renderer.pushProjection(viewProjection_);
        for (size_t i = 0; i < kLayers; ++i) {
            const size_t triangles = scene_->drawLayer(i, renderer);
            lastTriangles_ += triangles;
            layersDrawn_ += triangles > 0 ? 1 : 0;
        }
        renderer.popProjection();
        renderer.endQuadRun();
    }
    // Runs even when nothing was drawn, so that strips do not pile up from frame to frame.
    scene_->clearLayers();
    return true;
}

namespace {
constexpr uint32_t kStripTriangles = 4; // the device's triangle-list primitive
} // namespace

StripOverlayDraw drawVertexStrips(const std::shared_ptr<ql3dContext>& device, const StripOverlayPass& overlay,
                                  const std::vector<VertexStrip>& strips) {
    StripOverlayDraw result;
    if (device == nullptr || overlay.pass == nullptr || overlay.target == nullptr) {
        return result;
    }
    const std::shared_ptr<CommandQueue> queue = device->mainCommandQueue();
    const std::shared_ptr<CommandBuffer> commands = queue != nullptr ? queue->commandBuffer() : nullptr;
    const std::shared_ptr<ql3dRenderEncoder> encoder =
        commands != nullptr ? commands->renderEncoder(overlay.pass, overlay.target) : nullptr;
    if (encoder == nullptr) {
        return result;
    }
    result.encoded = true;
    pushRenderContext(encoder);
    const FramebufferDesc& desc = overlay.target->desc();
    encoder->setViewport(0.0f, 0.0f, static_cast<float>(desc.width), static_cast<float>(desc.height), 0.0f, 1.0f);
    // Taken after setViewport, because the projection is derived from the encoder's viewport.
    const Matrix4 matrix = overlay.targetTransform * orthographicForViewport(*encoder);
    UploadBufferPool::Placed placed;
    if (overlay.uniforms != nullptr) {
        UploadPoolScope scope(overlay.uniforms, commands);
        placed = overlay.uniforms->upload(matrix.m, sizeof matrix.m);
    }
    // A missing pipeline or matrix block skips just the draws. The encoder must still be ended,
    // the context popped and the buffer committed, so there is no early return from here on.
    if (placed.buffer != nullptr && overlay.pipeline != nullptr) {
        encoder->setVertexUniformBuffer(placed.buffer, placed.offset, 1);
        for (const VertexStrip& strip : strips) {
            if (strip.buffer == nullptr || strip.vertexCount == 0) {
                continue;
            }
            encoder->setVertexBuffer(strip.buffer, strip.offset, 0);
            if (overlay.depthStencil != nullptr) {
                encoder->setDepthStencilState(overlay.depthStencil);
            }
            encoder->setPipelineState(overlay.pipeline);
            // The vertices are read as separate triangles, three at a time: a count of 6 draws
            // two.
            encoder->draw(kStripTriangles, 0, strip.vertexCount, 1);
            ++result.draws;
        }
    } else if (!strips.empty()) {
        warningLog(overlay.pipeline == nullptr ? "strip overlay: no pipeline; its strips are not drawn"
                                               : "strip overlay: the matrix block could not be written; its strips are not drawn");
    }
    encoder->endEncoding();
    popRenderContext();
    // The pools are fenced with the same command buffer that reads from them, and before it is
    // committed.
    for (const std::shared_ptr<UploadBufferPool>& pool : overlay.fencedPools) {
        if (pool != nullptr) {
            pool->fenceFrame(commands);
        }
    }
    commands->commit();
    return result;
}

std::shared_ptr<RenderPipelineState> createStripOverlayPipeline(const std::shared_ptr<ql3dContext>& device,
                                                                const ql3dFramebuffer* target) {
    if (device == nullptr || target == nullptr) {
        return nullptr;
    }
    // Formats and sample count come from the target because a pipeline has to match the pass it is
    // used in; a target with other formats needs its own pipeline.
    const FramebufferDesc& targetDesc = target->desc();
    RenderPipelineDesc desc;
    desc.colorAttachments[0].pixelFormat = targetFormatsOf(targetDesc).formats[0];
    desc.colorAttachments[0].writeMask = 0xFF;
    desc.depthFormat = desc.stencilFormat = depthStencilFormatOf(targetDesc);
    desc.sampleCount = targetDesc.sampleCount;
    desc.cullMode = 0;
    RenderToolkit(device).positionMatrixPipelineDescription()(desc);
    return device->createRenderPipeline(desc);
}

} // namespace ql
