#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "render/BatchRenderer.h"
#include "render/StripMeshSink.h"
#include "render/device/RenderEncoder.h"
#include "render/device/RenderTypes.h"
#include "scene3d/RenderLayer.h"

// The effect geometry of the 3-D views: a fixed number of vertex lists that the batch renderer's geometry
// can be poured into (each a StripMeshSink keeping its vertices and strips), with the span vectors they
// are drawn through, the upload pools and vertex layout they are drawn with, three matrices and the effect
// parameters for the code that fills them, and — in the battle form — a private 1024 x 1024 batch renderer
// through which 2D content is laid into the lists. Main thread only.

namespace ql {

class DisplayObject;
class ql3dContext;
class UploadBufferPool;

// Whether the battle is seen from the other side (the axes of the battle's effect geometry change sign).
extern bool battleMirrored;

// A vertex list: the geometry the batch renderer hands it, kept as vertices in pixels and the strips over
// them (a quad is a strip of two triangles), for one list of a set.
// A list vertex as the batch vertex layout reads it: position, texture coordinates as unsigned
// normalised shorts, colour and second colour as unsigned normalised bytes (24 bytes).
struct MeshVertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t rgba[4];
    uint8_t second[4];
};
static_assert(sizeof(MeshVertex) == 24, "a list vertex is 24 bytes");

// Part of a list drawn as one run, ordered by key: batches first .. end (exclusive).
struct MeshSegment {
    int64_t key = 0;
    int32_t first = 0;
    int32_t end = 0;
};

// The chunks (first vertex, count) a strip of vertices first .. end (exclusive) is drawn in, each at most
// 65,535 vertices; a chunk after the first repeats the two vertices before it so the strip goes on, unless
// those two are byte-equal (a degenerate join, which needs no repeat). An empty or reversed range: none.
std::vector<std::pair<uint32_t, uint32_t>> meshBatchChunks(const std::vector<MeshVertex>& vertices, uint32_t first,
                                                           uint32_t end);
// The order items (sort keys ascending) and segments (sorted here by key) are drawn in, interleaved: an
// item before a segment of a greater key, after a segment of an equal key. Each entry: true for a segment,
// and the index of the item or of the segment in the sorted order.
std::vector<std::pair<bool, size_t>> meshLayerOrder(const std::vector<int64_t>& itemKeys,
                                                    std::vector<MeshSegment>& segments);

// One batch of a list: the vertices first .. end (exclusive) drawn as one triangle strip with one texture
// and draw state; each primitive after the first is joined to the one before it by two repeated vertices
// (zero-area triangles). The vertices' normalised texture coordinates were mapped into the texture's
// sub-rectangle (uMin, vMin) .. (uMax, vMax) as they came in.
struct MeshBatch {
    uint32_t firstVertex = 0;
    uint32_t triangles = 0; // end - first - 2 once the batch holds three vertices, else 0
    uint32_t state = 0;
    std::shared_ptr<GpuTexture> texture;
    uint32_t endVertex = 0;
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
};

class MeshBatchSink : public StripMeshSink {
public:
    using Vertex = MeshVertex;
    using Strip = MeshBatch;
    // The batch renderer's begin: a batch of the texture (none: a flat colour) and state over the whole
    // texture. Always true: an untextured shape is drawn too.
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t state,
                            const QuadRect& bounds) override;
    // The same for a texture that must be there: false, nothing begun, without one.
    bool beginTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t state);
    // Begins a batch of `texture` and `state` whose vertices' coordinates are mapped into the sub-rectangle
    // (u0, v0) .. (u1, v1). A requested new batch always starts one (no join to what came before); else
    // the last batch goes on when its texture and state are these (its next primitive joined to the last
    // one); else a batch starts at the end of the list.
    void beginBatch(const std::shared_ptr<GpuTexture>& texture, uint32_t state, float u0, float v0, float u1,
                    float v1);
    // The next begin starts a batch of its own even with the texture and state unchanged.
    void requestNewBatch() { newBatchRequested_ = true; }
    void announceQuad() override { remaining_ += 4; }
    void announceStrip(int n) override;
    void addVertex(float x, float y, float u, float v, const std::array<float, 4>& rgba) override;
    // A vertex at pixel (x, y) with 16-bit coordinates in 0 .. 65535 for 0 .. 1 of the batch's rectangle and
    // colours as bytes R, G, B, A.
    void addVertexBytes(uint16_t u, uint16_t v, const uint8_t rgba[4], const uint8_t second[4], float x, float y);
    // A vertex at a point of the layer's space (placed through the matrix like the pixels of addVertex).
    void addPoint(const Vector3& p, float u, float v, const std::array<float, 4>& rgba);
    // A vertex already in the layer's space (the matrix is not applied): packed coordinates u | v << 16,
    // colours as R | G << 8 | B << 16 | A << 24.
    void addVertex3D(const Vector3& p, uint32_t packed, uint32_t colour, uint32_t second);
    // Empties the list (kept storage) and requests a new batch; the matrix and the flags byte stay.
    void clear();
    // The layer's matrix: every vertex handed in, (x, y, 0, 1), is placed through it (identity: the pixels
    // as they come, z 0).
    Matrix4 matrix;
    // 1 once depth-sorted content was drawn into the layer this frame (the owner clears it).
    uint8_t flags = 0;
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Strip>& strips() const { return strips_; }
    const std::vector<MeshBatch>& batches() const { return strips_; }

private:
    // Appends a vertex with normalised coordinates (s, t) to the last batch (see beginBatch).
    void append(const Vector3& placed, float s, float t, const uint8_t rgba[4], const uint8_t second[4]);
    void push(const MeshVertex& vertex);
    std::vector<Vertex> vertices_;
    std::vector<MeshBatch> strips_;
    // Vertices still expected for the primitives announced.
    int64_t remaining_ = 0;
    // The next vertex starts a new primitive, joined to the last vertex by a degenerate pair.
    bool joinPending_ = false;
    bool newBatchRequested_ = true;
};

// One row of a list of sinks to combine: the sink and the batch ranges {first, end (exclusive)} of it that
// are taken.
struct MeshSinkRow {
    MeshBatchSink* sink = nullptr;
    std::vector<std::pair<int32_t, int32_t>> ranges;
};

// The mesh two parallel lists of sink rows are combined into: the vertices, the batches and, per row, the
// index of its first batch.
struct CombinedSinkMesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshBatch> batches;
    std::vector<size_t> rowFirstBatch;
};

// Combines the rows of `first` and `second` (of equal length; rows past the shorter list are taken from
// the longer one alone) row by row into `mesh`: the row's first batch is the combined batch count; then
// row i of `first`, then row i of `second` is appended: its vertices after the combined ones, and each
// batch of its ranges (clamped to the sink's batches) with its first and end vertex moved by the combined
// vertex count before the append. Each appended sink is cleared and its ranges emptied.
void combineSinkRows(std::vector<MeshSinkRow>& first, std::vector<MeshSinkRow>& second, CombinedSinkMesh& mesh);

// The effect parameters the fill code reads.
struct VertexListEffectParams {
    Vector3 axisA;
    Vector3 axisB;
    Vector3 frameAxisA; // written from the camera each frame
    Vector3 frameAxisB;
    std::array<float, 2> scalePair{0.0f, 0.0f};
    float angle1 = 0.0f; // degrees
    float angle2 = 0.0f;
};

// What drawing strips did: chunks copied into the vertex pool and draws issued (a chunk whose pipeline
// cannot be made is copied, not drawn).
struct MeshDrawCounts {
    size_t chunks = 0;
    size_t draws = 0;
    MeshDrawCounts& operator+=(const MeshDrawCounts& o) {
        chunks += o.chunks;
        draws += o.draws;
        return *this;
    }
};

// Draws strip `strip` of the sink: each chunk copied into the vertex pool and bound, its texture bound, the
// pipeline the batch renderer chooses for the strip's draw state and texture, the state's material
// resources, a triangle strip; `fixedPipeline`, when given, instead of the renderer's choice. A draw state
// without a program of its own takes the renderer's strip pipeline (BatchRenderer::stripPipelineFor) when
// `cameraBound` says the caller has bound the camera matrix to vertex block 1; else its chunks are copied
// and not drawn. Nothing for a strip index past the sink's strips or an empty strip.
MeshDrawCounts drawMeshBatch(ql3dRenderEncoder& encoder, UploadBufferPool& vertexPool, BatchRenderer* renderer,
                             const MeshBatchSink& sink, size_t strip,
                             const std::shared_ptr<RenderPipelineState>& fixedPipeline = nullptr,
                             bool cameraBound = false);

// The strips first .. end of a span (indices cut to the sink's strips), each through drawMeshBatch.
MeshDrawCounts drawMeshSpan(ql3dRenderEncoder& encoder, UploadBufferPool& vertexPool, BatchRenderer* renderer,
                            const MeshBatchSink& sink, const MeshSegment& span,
                            const std::shared_ptr<RenderPipelineState>& fixedPipeline = nullptr,
                            bool cameraBound = false);

class VertexListSet final : public LayerVertexLists {
public:
    // The most lists a set holds.
    static constexpr size_t kMaxLists = 32;
    // The half-length of the battle's billboard axes.
    static constexpr float kBattleAxisLength = 300.0f / 48.0f;

    // `count` empty lists (at most kMaxLists), all drawn unsorted; the pools come from `device` (none
    // without one): vertex blocks of 65,535 list vertices, constant blocks of 4,096 bytes.
    VertexListSet(size_t count, const std::shared_ptr<ql3dContext>& device);
    ~VertexListSet() override;
    VertexListSet(const VertexListSet&) = delete;
    VertexListSet& operator=(const VertexListSet&) = delete;

    // The model viewport's set: 7 lists, lists 4 and 6 drawn sorted, the view's billboard parameters.
    static std::unique_ptr<VertexListSet> createViewportSet(const std::shared_ptr<ql3dContext>& device);
    // The battle's set: as the viewport's (axes and second angle follow battleMirrored), with its own batch
    // renderer begun on a 1024 x 1024 frame when there is a device.
    static std::unique_ptr<VertexListSet> createBattleSet(const std::shared_ptr<ql3dContext>& device);

    size_t size() const { return lists_.size(); }
    // What a render layer's commands reach: the lists, their sorted-spans bits and a mesh layer over list i
    // (see VertexListMeshLayer).
    size_t listCount() const override { return lists_.size(); }
    void setSortedSpans(size_t i, bool sorted) override;
    std::unique_ptr<DrawListCustomSubmitter> makeMeshLayer(size_t i) override;
    // List i, or null past the end.
    MeshBatchSink* list(size_t i) { return i < lists_.size() ? lists_[i].get() : nullptr; }
    // The span vector of list i (empty past the end); spans index the list's strips.
    const std::vector<MeshSegment>& spans(size_t i) const;
    void addSpan(size_t i, const MeshSegment& span);
    // Draws list i into the encoder with the pipeline (the caller's, from the batch renderer's programs):
    // its strips (through its spans, sorted by key, when its sort bit is set), each in chunks copied into
    // the vertex pool, pushed on the encoder's command buffer meanwhile. Without `keep` the list and its
    // spans are emptied afterwards. The draws issued; none without a pipeline, pools or vertices.
    size_t drawList(ql3dRenderEncoder& encoder, size_t i, const std::shared_ptr<RenderPipelineState>& pipeline,
                    bool keep);
    bool sortedSpans(size_t i) const { return i < lists_.size() && sorted_.test(i); }

    // The three matrices of the sets' camera: projection, view and view-projection.
    std::array<Matrix4, 3> matrices;
    // Takes the camera's matrices and refreshes the camera-facing billboard basis: frameAxisA the view's
    // right axis (its first row, normalised) x the axis length, frameAxisB its up axis (second row) x -the
    // length (a zero row stays zero).
    void copyCamera(const Matrix4& view, const Matrix4& projection);
    const Matrix4& viewMatrix() const { return matrices[1]; }
    VertexListEffectParams params;
    // Logic units to render units: 300 a tile across, -300 a tile down, 180 a height unit.
    Vector3 sceneScale{300.0f, -300.0f, 180.0f};

    // A display object laid flat into list `layer` at `position` (render units) on the plane of the two
    // axes: its pixel (x, y) lands at position + x axisA + y axisB. The object draws as a root (identity
    // matrix, neutral colour, flags 3, dt) through the set's own batch renderer, else `fallback` (the
    // global renderer when null); the renderer's vertex sink is the list while it draws. A sorted list gets
    // its flags byte set and, when the object added strips, one span keyed by the depth of `position` in
    // the view. False, nothing drawn, for a list outside the set, no renderer or a null object.
    bool drawSprite(DisplayObject* object, const Vector3& position, const Vector3& axisA, const Vector3& axisB,
                    size_t layer, float dt, BatchRenderer* fallback = nullptr);
    // Every list's spans in key order (ascending; equal keys in no kept order); a list with strips but no
    // span gets one span over all its strips, key 0; an empty list is left as it is.
    void sortRuns();
    // Draws list i through the batch renderer's 2D path: every strip of it (by its spans when it has any)
    // as triangles with the strip's texture, draw state and first vertex colour. Each vertex is a point of
    // space taken whole (x, y and z) through the renderer's projection and divided by its w, so that a list
    // filled under a perspective camera lands where that camera sees it; a triangle with a corner behind the
    // eye is left out. A renderer with a vertex sink is handed the vertices' x and y as they are. The
    // triangles handed on.
    size_t drawLayer(size_t i, BatchRenderer& renderer) const;
    // Empties every list and span vector and clears the flags bytes.
    void clearLayers();
    const std::shared_ptr<UploadBufferPool>& vertexPool() const { return vertexPool_; }
    const std::shared_ptr<UploadBufferPool>& constantPool() const { return constantPool_; }
    const VertexLayout& layout() const { return layout_; }
    BatchRenderer* ownRenderer() const { return ownRenderer_.get(); }

private:
    void setViewParams(bool mirrored);
    std::vector<std::unique_ptr<MeshBatchSink>> lists_;
    std::vector<std::vector<MeshSegment>> spans_;
    std::bitset<kMaxLists> sorted_;
    std::shared_ptr<UploadBufferPool> vertexPool_;
    std::shared_ptr<UploadBufferPool> constantPool_;
    VertexLayout layout_;
    std::unique_ptr<BatchRenderer> ownRenderer_;
};

} // namespace ql
