#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "render/BatchRenderer.h"
#include "render/DrawList.h"
#include "ui/Scene3DView.h"
#include "views3d/VertexListSet.h"

// Mesh layers of the 3-D views: prebuilt triangle strips (text and sprites the batch renderer poured into
// a MeshBatchSink) drawn straight into the current encoder with the batch renderer's programs, in chunks
// that fit 16-bit vertex counts, interleaved by sort key with the items of a 3-D draw list; and the scene
// sprite content that draws its layers on the screen under its camera. Main thread, inside a frame.

namespace ql {

class SceneSprite;
class UploadBufferPool;

class MeshLayer {
public:
    // The pools are shared with the layer's owner (a view's vertex-list set).
    MeshLayer(std::shared_ptr<UploadBufferPool> vertexPool, std::shared_ptr<UploadBufferPool> uniformPool);
    virtual ~MeshLayer();
    MeshLayer(const MeshLayer&) = delete;
    MeshLayer& operator=(const MeshLayer&) = delete;

    // The strips and the segments (runs of strips first .. end, by key) drawn among the draw list's items.
    MeshBatchSink sink;
    std::vector<MeshSegment> segments;

    // Submits the items (ascending keys) through the list, each segment's strips drawn before the first item
    // whose key is not below the segment's (an equal key comes after the segment), with the list's bound
    // state forgotten around every segment and the pools pushed on the encoder's command buffer meanwhile;
    // the override material, texture-bind mode and depth mode go to every item unchanged. Segment indices
    // past the strips are cut. The sink and segments are emptied afterwards.
    virtual MeshDrawCounts draw(ql3dRenderEncoder& encoder, DrawList& list, const std::vector<DrawItem>& items,
                                Material* overrideMaterial, int textureBindMode, int depthMode,
                                BatchRenderer* renderer);
    // Items submitted by the last draw.
    size_t lastItems = 0;
    // Segments are drawn with the depth test on (less or equal), writing depth when this is set; with
    // keepDepthState the encoder's depth-stencil state is left as the caller set it.
    bool depthWrite = true;
    bool keepDepthState = false;
    // The camera (projection x view) of the strips whose draw state has no program of its own, bound to
    // vertex block 1 for every segment: this matrix when set (not owned; the owner's frame camera), else the
    // renderer's current projection (which the owner pushed for the layer).
    const Matrix4* camera = nullptr;

private:
    std::shared_ptr<DepthStencilState> plainDepth_;
    bool plainDepthWrite_ = true;
    std::shared_ptr<UploadBufferPool> vertexPool_;
    std::shared_ptr<UploadBufferPool> uniformPool_;
};

// A draw list's custom walk over vertex list `list` of a set: at every submit the list's strips and spans
// (the set keeps them) go through a mesh layer on the set's pools, interleaved with the draw list's items;
// the strips take the pipelines of the set's own batch renderer, else of the current one.
class VertexListMeshLayer final : public DrawListCustomSubmitter {
public:
    VertexListMeshLayer(VertexListSet& set, size_t list);
    void submit(DrawList& list, ql3dRenderEncoder& encoder, std::vector<DrawItem>& items, Material* overrideMaterial,
                int textureBindMode, int depthMode) override;
    MeshLayer& mesh() { return mesh_; }
    size_t listIndex() const { return list_; }
    MeshDrawCounts lastCounts;

private:
    VertexListSet& set_;
    size_t list_;
    MeshLayer mesh_;
};

// The 3-D scene sprite's content: its enabled layers drawn directly on the screen under the camera's
// combined matrix (the renderer flushed first, its projection pushed for the time the layers draw).
class SceneSpriteContent : public IScene3DContent {
public:
    explicit SceneSpriteContent(std::shared_ptr<ql3dContext> device);
    ~SceneSpriteContent() override;

    struct Layer {
        std::unique_ptr<MeshLayer> mesh;
        std::vector<DrawItem> items;
        bool enabled = true;
    };
    std::vector<Layer> layers;
    Matrix4 cameraProjection;
    Matrix4 cameraView;
    // The scene sprite whose offscreen mode the content draws through (not owned; none: direct mode):
    // with its offscreen flag and pass, the layers (refilled every frame) go into its offscreen target
    // under the camera and the target is shown through its quad. Where no target pass can be opened the
    // layers are drawn directly.
    SceneSprite* sprite = nullptr;
    int offscreenFrames = 0; // frames shown through the sprite's target

    // The owner's offscreen settings for its sprite (a copy kept here): a changed request is stored, handed
    // to SceneSprite::setOffscreen and the sprite hidden while it renders offscreen (shown otherwise); when
    // on and both matrices are given the custom camera is marked, its matrices copied and handed on with the
    // viewport, else the mark is cleared (and the sprite's custom camera with it). Nothing without a sprite.
    void setOffscreenMode(bool enabled, int32_t width, int32_t height, const Matrix4* projection, const Matrix4* view,
                          float x, float y, float viewportWidth, float viewportHeight);
    bool offscreenRequested = false;
    bool customCameraMarked = false;
    Matrix4 customProjection;
    Matrix4 customView;

    bool drawScene(DrawContext& context, const Scene3DFrame& frame) override;
    // Every enabled layer through its draw list and mesh layer (its strips testing depth without writing
    // it); then every layer's items emptied.
    MeshDrawCounts drawLayers(ql3dRenderEncoder& encoder, BatchRenderer* renderer);
    // Adds a mesh layer on the content's pools.
    MeshLayer& addMeshLayer();

    int framesDrawn = 0;
    MeshDrawCounts lastCounts;
    MeshDrawCounts totalCounts; // every frame's

private:
    std::shared_ptr<ql3dContext> device_;
    std::shared_ptr<UploadBufferPool> vertexPool_;
    std::shared_ptr<UploadBufferPool> uniformPool_;
    DrawList list_;
};

} // namespace ql
