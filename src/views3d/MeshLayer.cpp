/*
 * Draws prebuilt triangle strips and draw-list items in one key order. MeshLayer::draw does the
 * merging; VertexListMeshLayer feeds it a copy of one list of a vertex-list set, and
 * SceneSpriteContent feeds it layers filled for the frame, drawn either into the sprite's
 * offscreen target or straight to the screen. Drawing consumes the strips, so a layer has to be
 * filled again before its next draw.
 */
#include "views3d/MeshLayer.h"

#include "scene3d/SceneSprite.h"

#include <algorithm>

#include "render/RenderContextStack.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"

namespace ql {

MeshLayer::MeshLayer(std::shared_ptr<UploadBufferPool> vertexPool, std::shared_ptr<UploadBufferPool> uniformPool)
    : vertexPool_(std::move(vertexPool)), uniformPool_(std::move(uniformPool)) {}

MeshLayer::~MeshLayer() = default;

MeshDrawCounts MeshLayer::draw(ql3dRenderEncoder& encoder, DrawList& list, const std::vector<DrawItem>& items,
                               Material* overrideMaterial, int textureBindMode, int depthMode,
                               BatchRenderer* renderer) {
    MeshDrawCounts counts;
    lastItems = 0;
    std::vector<int64_t> keys;
    keys.reserve(items.size());
    for (const DrawItem& item : items) {
        // An item given its own key by the caller is placed between the spans by that key.
        keys.push_back(item.hasExtra ? item.extraKey() : item.sortKey);
    }
    if (sink.vertices().empty()) {
        segments.clear(); // nothing to draw between the items
    }
    for (const auto& [isSegment, index] : meshLayerOrder(keys, segments)) {
        if (!isSegment) {
            list.submitItem(encoder, items[index], overrideMaterial, textureBindMode, depthMode);
            ++lastItems;
            continue;
        }
        // The strips bind their own state on the encoder without the list knowing, so the list
        // must forget what it believes is bound; otherwise the next item could skip a binding it
        // needs.
        list.resetBoundState();
        // Without a vertex pool the segments are passed over, while the items still go through.
        if (vertexPool_ == nullptr) {
            continue;
        }
        UploadPoolScope vertexScope(vertexPool_, encoder.commandBuffer());
        UploadPoolScope uniformScope(uniformPool_, encoder.commandBuffer());
        if (!keepDepthState && renderer != nullptr && renderer->device() != nullptr) {
            // The state is kept between calls and made again only when depthWrite has changed
            // since, or when the last creation gave null.
            if (plainDepth_ == nullptr || plainDepthWrite_ != depthWrite) {
                DepthStencilDesc desc;
                desc.depthCompare = 3; // less or equal
                desc.depthWriteEnabled = depthWrite;
                plainDepth_ = renderer->device()->createDepthStencilState(desc);
                plainDepthWrite_ = depthWrite;
            }
            if (plainDepth_ != nullptr) {
                encoder.setDepthStencilState(plainDepth_);
            }
        }
        bool cameraBound = false;
        if (renderer != nullptr && uniformPool_ != nullptr) {
            // The upload is made inside this segment's pool scope, so it is repeated for each
            // segment; cameraBound tells drawMeshSpan whether the matrix was really bound.
            const Matrix4& matrix = camera != nullptr ? *camera : renderer->projection();
            const UploadBufferPool::Placed placed = uniformPool_->upload(matrix.m, sizeof matrix.m);
            if (placed.buffer != nullptr) {
                encoder.setVertexUniformBuffer(placed.buffer, placed.offset, 1);
                cameraBound = true;
            }
        }
        counts += drawMeshSpan(encoder, *vertexPool_, renderer, sink, segments[index], nullptr, cameraBound);
    }
    sink.clear();
    segments.clear();
    list.resetBoundState();
    return counts;
}

VertexListMeshLayer::VertexListMeshLayer(VertexListSet& set, size_t list)
    : set_(set), list_(list), mesh_(set.vertexPool(), set.constantPool()) {}

void VertexListMeshLayer::submit(DrawList& list, ql3dRenderEncoder& encoder, std::vector<DrawItem>& items,
                                 Material* overrideMaterial, int textureBindMode, int depthMode) {
    // Works on copies because MeshLayer::draw empties its sink and segments, whereas the set keeps
    // its own for the next submit. If the set has no such list, the mesh layer goes on with what
    // it holds, which its last draw left empty, so just the items are drawn.
    if (const MeshBatchSink* source = set_.list(list_)) {
        mesh_.sink = *source;
        mesh_.segments = set_.spans(list_);
    }
    BatchRenderer* renderer = set_.ownRenderer() != nullptr ? set_.ownRenderer() : currentBatchRenderer();
    lastCounts = mesh_.draw(encoder, list, items, overrideMaterial, textureBindMode, depthMode, renderer);
}

// The submitter keeps a reference to this set, so the set must outlive it.
std::unique_ptr<DrawListCustomSubmitter> VertexListSet::makeMeshLayer(size_t i) {
    return std::make_unique<VertexListMeshLayer>(*this, i);
}

SceneSpriteContent::SceneSpriteContent(std::shared_ptr<ql3dContext> device)
    : device_(std::move(device)), list_(device_) {
    if (device_ != nullptr) {
        // Room for 65535 vertices, the largest count that fits 16 bits. Without a device both
        // pools stay null and the layers draw no strips.
        vertexPool_ = createUploadBufferPool(device_, static_cast<uint32_t>(65535u * sizeof(MeshVertex)), 1);
        uniformPool_ = createUploadBufferPool(device_, 4096, 4);
    }
}

SceneSpriteContent::~SceneSpriteContent() = default;

void SceneSpriteContent::setOffscreenMode(bool enabled, int32_t width, int32_t height, const Matrix4* projection,
                                          const Matrix4* view, float x, float y, float viewportWidth,
                                          float viewportHeight) {
    if (sprite == nullptr) return;
    // Width and height travel with a flip of the request; the camera below is handed on at every
    // call.
    if (enabled != offscreenRequested) {
        offscreenRequested = enabled;
        sprite->setOffscreen(enabled, width, height);
        sprite->setVisible(!enabled);
    }
    if (enabled && projection != nullptr && view != nullptr) {
        customCameraMarked = true;
        customProjection = *projection;
        customView = *view;
        // Points at the copies kept in this object, so the caller's matrices need not live beyond
        // the call.
        sprite->setCustomCamera(&customProjection, &customView, x, y, viewportWidth, viewportHeight);
    } else {
        customCameraMarked = false;
        sprite->setCustomCamera(nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

MeshLayer& SceneSpriteContent::addMeshLayer() {
    Layer layer;
    layer.mesh = std::make_unique<MeshLayer>(vertexPool_, uniformPool_);
    layers.push_back(std::move(layer));
    // The mesh layer lives on the heap, so this reference survives later growth of layers; a
    // reference to the Layer itself would not.
    return *layers.back().mesh;
}

MeshDrawCounts SceneSpriteContent::drawLayers(ql3dRenderEncoder& encoder, BatchRenderer* renderer) {
    MeshDrawCounts counts;
    for (Layer& layer : layers) {
        if (layer.enabled && layer.mesh) {
            // The scene sprite's mesh layers lie over what its lists drew: they test depth, never write it.
            const bool savedWrite = layer.mesh->depthWrite;
            layer.mesh->depthWrite = false;
            counts += layer.mesh->draw(encoder, list_, layer.items, nullptr, 0, 1, renderer);
            layer.mesh->depthWrite = savedWrite;
        }
    }
    // Disabled layers are emptied too, so that nothing collected for this frame turns up when one
    // is enabled later.
    for (Layer& layer : layers) {
        layer.items.clear();
        if (layer.mesh) {
            layer.mesh->sink.clear();
            layer.mesh->segments.clear();
        }
    }
    return counts;
}

bool SceneSpriteContent::drawScene(DrawContext& context, const Scene3DFrame&) {
    BatchRenderer* renderer = context.renderer;
    std::shared_ptr<ql3dRenderEncoder> encoder = currentRenderContext();
    if (renderer == nullptr || encoder == nullptr) {
        return false;
    }
    const Matrix4 combined = cameraProjection * cameraView;
    if (sprite != nullptr && sprite->offscreen && sprite->offscreenPass != nullptr && sprite->renderTarget() != nullptr &&
        sprite->renderTarget()->framebuffer() != nullptr) {
        // The owner's custom camera draws the target's picture under its own matrices.
        const Matrix4 targetCombined =
            sprite->customCamera ? sprite->customMatrices[0] * sprite->customMatrices[1] : combined;
        const Matrix4& targetView = sprite->customCamera ? sprite->customMatrices[1] : cameraView;
        // Offscreen mode: the layers were refilled for this frame, so the target is drawn again.
        sprite->targetDirty = true;
        MeshDrawCounts counts;
        const uint32_t shown = sprite->drawOffscreen(*encoder, renderer, targetCombined, targetView, [&](ql3dRenderEncoder& target) {
            renderer->pushProjection(targetCombined);
            counts = drawLayers(target, renderer);
            renderer->popProjection();
        });
        // A flag still set is taken to mean that the target was not drawn: the layers are then
        // still full and the direct path below draws them. Once drawLayers has run they are empty.
        if (!sprite->targetDirty) {
            lastCounts = counts;
            totalCounts += lastCounts;
            offscreenFrames += shown > 0 ? 1 : 0;
            ++framesDrawn;
            return shown > 0;
        }
    }
    // Direct mode: what the renderer holds goes first, then the layers under the camera.
    renderer->flush();
    // Mesh layers without a camera of their own read the renderer's current projection, so the
    // push must surround drawLayers.
    renderer->pushProjection(combined);
    lastCounts = drawLayers(*encoder, renderer);
    totalCounts += lastCounts;
    renderer->popProjection();
    ++framesDrawn;
    return lastCounts.draws > 0;
}

} // namespace ql
