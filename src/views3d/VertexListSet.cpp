/*
 * Gathers vertices into triangle-strip batches, one sink per layer, and draws the layers either
 * straight through an encoder or triangle by triangle through a batch renderer. Fill code begins a
 * batch and adds vertices, which the sink places, packs and links into one strip while texture and
 * state stay the same. Spans name half-open ranges of batches with a sort key, so a layer can be
 * drawn in depth order however it was filled. A frame fills the layers, sorts the runs, draws, and
 * then clears; drawList does its own sorting and clears unless told to keep.
 */
#include "views3d/VertexListSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "render/DrawList.h"
#include "ui/DisplayObject.h"
#include "ui/DrawContext.h"
#include "views3d/SceneGeometry.h"
#include "render/RenderToolkit.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"

namespace ql {

// Read by createBattleSet when a set is made; a later change reaches an existing set only through
// another setViewParams call.
bool battleMirrored = false;

namespace {
// Packs 0..1 into 16 bits, rounding to nearest: 0.5 gives 32768. Non-finite input, infinity
// included, becomes 0 before the clamp, because rounding a NaN to an integer has no defined
// result.
uint16_t vertexListUnitShort(float t) {
    return static_cast<uint16_t>(std::lround(std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f) * 65535.0f));
}
uint8_t vertexListUnitByte(float t) {
    return static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f) * 255.0f));
}
float vertexListCorner(float t, float otherwise) { return std::isfinite(t) ? t : otherwise; }
const uint8_t kNoSecondColour[4] = {0, 0, 0, 0};
} // namespace

// Unlike beginTexture this accepts a null texture, which opens a flat batch. The quad rectangle is
// not used: coordinates run over the whole 0..1 range.
bool MeshBatchSink::beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t state,
                                       const QuadRect&) {
    beginBatch(texture, state, 0.0f, 0.0f, 1.0f, 1.0f);
    return true;
}

bool MeshBatchSink::beginTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t state) {
    if (texture == nullptr) {
        return false;
    }
    beginBatch(texture, state, 0.0f, 0.0f, 1.0f, 1.0f);
    return true;
}

// Opens a batch, or carries on with the last one when texture and state match and no new batch was
// requested. A batch carried on keeps the texture rectangle it was opened with; the corners passed
// here are then ignored.
void MeshBatchSink::beginBatch(const std::shared_ptr<GpuTexture>& texture, uint32_t state, float u0, float v0,
                               float u1, float v1) {
    if (newBatchRequested_) {
        newBatchRequested_ = false;
        joinPending_ = false;
    } else if (!strips_.empty() && strips_.back().texture == texture && strips_.back().state == state) {
        // Only a batch that already holds vertices needs a join; without it the next primitive
        // would form visible triangles with the end of the previous one.
        if (strips_.back().firstVertex < strips_.back().endVertex) {
            joinPending_ = true;
        }
        return;
    }
    MeshBatch batch;
    batch.firstVertex = batch.endVertex = static_cast<uint32_t>(vertices_.size());
    batch.state = state;
    batch.texture = texture;
    batch.uMin = vertexListCorner(u0, 0.0f);
    batch.vMin = vertexListCorner(v0, 0.0f);
    batch.uMax = vertexListCorner(u1, 1.0f);
    batch.vMax = vertexListCorner(v1, 1.0f);
    strips_.push_back(std::move(batch));
}

// Announces a strip of n triangles, which takes n + 2 vertices. append counts them down and asks
// for a join after the last, so several strips can follow each other in one batch without a new
// begin. Announcements add up.
void MeshBatchSink::announceStrip(int n) {
    if (n > 0) {
        remaining_ += static_cast<int64_t>(n) + 2;
    }
}

// Needs an open batch, which append guarantees. The triangle count includes the zero-area ones
// made by joins: 8 vertices count as 6 triangles.
void MeshBatchSink::push(const MeshVertex& vertex) {
    vertices_.push_back(vertex);
    MeshBatch& batch = strips_.back();
    ++batch.endVertex;
    batch.triangles = batch.endVertex - batch.firstVertex >= 3 ? batch.endVertex - batch.firstVertex - 2 : 0;
}

// The common end of the add methods: `placed` is already in the list's space. s and t are clamped
// to 0..1 and then mapped into the batch's texture rectangle, so a vertex cannot sample outside
// it.
void MeshBatchSink::append(const Vector3& placed, float s, float t, const uint8_t rgba[4], const uint8_t second[4]) {
    if (strips_.empty()) {
        beginBatch(nullptr, 0, 0.0f, 0.0f, 1.0f, 1.0f); // vertices before any begin: a flat batch of state 0
    }
    const MeshBatch& batch = strips_.back();
    const float sc = std::clamp(std::isfinite(s) ? s : 0.0f, 0.0f, 1.0f);
    const float tc = std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f);
    MeshVertex vertex{placed.x, placed.y, placed.z, vertexListUnitShort(batch.uMin + (batch.uMax - batch.uMin) * sc),
                      vertexListUnitShort(batch.vMin + (batch.vMax - batch.vMin) * tc), {}, {}};
    std::memcpy(vertex.rgba, rgba, 4);
    std::memcpy(vertex.second, second, 4);
    // Joins two primitives by repeating the last vertex and the new one. A B C followed by D E F
    // is stored as A B C C D D E F: of its six triangles only ABC and DEF have an area, the four
    // between them collapse.
    if (joinPending_) {
        joinPending_ = false;
        if (!vertices_.empty()) {
            const MeshVertex last = vertices_.back();
            push(last);
            push(vertex);
        }
    }
    // Runs after the join above, so the flag set on a primitive's last vertex takes effect on the
    // next vertex and not on this one.
    if (remaining_ > 0) {
        if (remaining_ == 1) {
            joinPending_ = true; // the primitive is complete: the next vertex starts another
        }
        --remaining_;
    }
    push(vertex);
}

void MeshBatchSink::addVertex(float x, float y, float u, float v, const std::array<float, 4>& rgba) {
    addPoint({x, y, 0.0f}, u, v, rgba);
}

void MeshBatchSink::addPoint(const Vector3& p, float u, float v, const std::array<float, 4>& rgba) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = vertexListUnitByte(rgba[static_cast<size_t>(i)]);
    }
    append(matrix.transformPoint(p), u, v, bytes, kNoSecondColour);
}

void MeshBatchSink::addVertexBytes(uint16_t u, uint16_t v, const uint8_t rgba[4], const uint8_t second[4], float x,
                                   float y) {
    append(matrix.transformPoint({x, y, 0.0f}), u / 65535.0f, v / 65535.0f, rgba, second);
}

// The point is stored as it is, without the sink's matrix, unlike in the other add methods.
// `packed` holds u in its low 16 bits and v in its high 16; the colours hold their first channel
// in the lowest byte.
void MeshBatchSink::addVertex3D(const Vector3& p, uint32_t packed, uint32_t colour, uint32_t second) {
    const uint8_t c[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    const uint8_t e[4] = {static_cast<uint8_t>(second), static_cast<uint8_t>(second >> 8),
                          static_cast<uint8_t>(second >> 16), static_cast<uint8_t>(second >> 24)};
    append(p, (packed & 0xFFFFu) / 65535.0f, (packed >> 16) / 65535.0f, c, e);
}

// Splits a strip into (start, count) pieces of at most 65535 vertices. A piece normally starts two
// vertices back, since a strip triangle needs its two predecessors: after 0..65534 the next piece
// starts at 65533, so that vertex 65535 still completes its triangle. `end` is cut to the vertices
// present, and an empty range gives no pieces.
std::vector<std::pair<uint32_t, uint32_t>> meshBatchChunks(const std::vector<MeshVertex>& vertices, uint32_t first,
                                                           uint32_t end) {
    std::vector<std::pair<uint32_t, uint32_t>> chunks;
    end = std::min<uint32_t>(end, static_cast<uint32_t>(vertices.size()));
    uint32_t d = first;
    while (d < end) {
        // When the vertex at the cut repeats the one before it, as at a join, the triangles across
        // the cut have no area and no overlap is needed.
        if (d > first + 1 && std::memcmp(&vertices[d], &vertices[d - 1], sizeof(MeshVertex)) != 0) {
            d -= 2;
        }
        const uint32_t n = std::min<uint32_t>(end - d, 0xFFFFu);
        chunks.emplace_back(d, n);
        d += n;
    }
    return chunks;
}

// Merges items and segments into one drawing order by ascending key; true marks a segment index,
// false an item index. The item keys must already ascend. Segments are sorted in place, so the
// indices refer to the new order. On equal keys the segment comes first: items {1, 5} with
// segments {5, 3} give item 0, segment 0 (key 3), segment 1 (key 5), item 1.
std::vector<std::pair<bool, size_t>> meshLayerOrder(const std::vector<int64_t>& itemKeys,
                                                    std::vector<MeshSegment>& segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const MeshSegment& a, const MeshSegment& b) { return a.key < b.key; });
    std::vector<std::pair<bool, size_t>> order;
    size_t item = 0;
    for (size_t segment = 0; segment < segments.size(); ++segment) {
        while (item < itemKeys.size() && itemKeys[item] < segments[segment].key) {
            order.emplace_back(false, item++);
        }
        order.emplace_back(true, segment);
    }
    while (item < itemKeys.size()) {
        order.emplace_back(false, item++);
    }
    return order;
}

// Asking for a new batch also drops any join, so the first begin after a clear starts afresh. The
// matrix and the flags are left alone; clearLayers resets the flags.
void MeshBatchSink::clear() {
    vertices_.clear();
    strips_.clear();
    remaining_ = 0;
    joinPending_ = false;
    newBatchRequested_ = true;
}

namespace {
// Returned by reference for an index out of range, so it has to outlive the call.
const std::vector<MeshSegment> kVertexListNoSpans;
} // namespace

// Without a device both pools stay null: the lists can still be filled and handed to a renderer by
// drawLayer, but drawList draws nothing.
VertexListSet::VertexListSet(size_t count, const std::shared_ptr<ql3dContext>& device) {
    if (count > kMaxLists) {
        char line[96];
        std::snprintf(line, sizeof line, "vertex list set: %zu lists asked for, %zu kept", count, kMaxLists);
        warningLog(line);
        count = kMaxLists;
    }
    lists_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        lists_.push_back(std::make_unique<MeshBatchSink>());
        lists_.back()->clear();
    }
    spans_.resize(count);
    layout_ = batchVertexLayout();
    if (device != nullptr) {
        // One vertex block holds the largest chunk a mesh batch draws at once.
        vertexPool_ = createUploadBufferPool(device, static_cast<uint32_t>(65535u * layout_.stride), 1);
        constantPool_ = createUploadBufferPool(device, 4096, 4);
    }
}

VertexListSet::~VertexListSet() {
    // The lists go last first.
    while (!lists_.empty()) {
        lists_.pop_back();
    }
}

const std::vector<MeshSegment>& VertexListSet::spans(size_t i) const {
    return i < spans_.size() ? spans_[i] : kVertexListNoSpans;
}

void VertexListSet::addSpan(size_t i, const MeshSegment& span) {
    if (i < spans_.size()) {
        spans_[i].push_back(span);
    }
}

// Uploads one batch piece by piece and draws each piece as a strip. The pipeline is the fixed one
// if given, else the renderer's material program for the state, else its plain strip program, but
// that last one only when the caller has bound a camera.
MeshDrawCounts drawMeshBatch(ql3dRenderEncoder& encoder, UploadBufferPool& vertexPool, BatchRenderer* renderer,
                             const MeshBatchSink& sink, size_t strip,
                             const std::shared_ptr<RenderPipelineState>& fixedPipeline, bool cameraBound) {
    MeshDrawCounts counts;
    if (strip >= sink.strips().size()) {
        return counts;
    }
    const MeshBatchSink::Strip& s = sink.strips()[strip];
    const std::vector<MeshVertex>& vertices = sink.vertices();
    // A batch running past the list is cut at its end (meshBatchChunks).
    const uint32_t end = s.endVertex;
    std::shared_ptr<RenderPipelineState> pipeline = fixedPipeline;
    if (pipeline == nullptr && renderer != nullptr && renderer->hasMaterialProgram(s.state)) {
        // Render-target textures keep their rows bottom first.
        const bool flip = s.texture && (s.texture->desc().usage & 4u) != 0;
        // The strips' vertices are the 24-byte list vertices, not the renderer's own.
        static const VertexLayout meshLayout = batchVertexLayout();
        pipeline = renderer->pipelineFor(encoder, s.state, flip, s.texture ? s.texture->desc().pixelFormat : 0, true,
                                         &meshLayout);
    } else if (pipeline == nullptr && renderer != nullptr && cameraBound) {
        // Plain textured or flat quads: the 3-D strip program under the camera the caller bound.
        pipeline = renderer->stripPipelineFor(encoder, s.state, s.texture != nullptr);
    }
    for (const auto& [start, count] : meshBatchChunks(vertices, s.firstVertex, end)) {
        const UploadBufferPool::Placed placed =
            vertexPool.upload(&vertices[start], static_cast<uint32_t>(count * sizeof(MeshVertex)));
        // A failed upload ends the batch; the counts then cover only the pieces handled so far.
        if (placed.buffer == nullptr) {
            break;
        }
        ++counts.chunks;
        encoder.setVertexBuffer(placed.buffer, placed.offset, 0);
        if (s.texture != nullptr) {
            encoder.setFragmentTexture(s.texture, 0);
        }
        // Without a pipeline the piece still counts as a chunk but not as a draw, which is why the
        // two counts can differ.
        if (pipeline == nullptr) {
            continue; // copied, not drawn
        }
        encoder.setPipelineState(pipeline);
        if (renderer != nullptr) {
            renderer->bindMaterialResources(s.state, encoder);
        }
        encoder.draw(5, 0, count, 1); // triangle strip
        ++counts.draws;
    }
    return counts;
}

MeshDrawCounts drawMeshSpan(ql3dRenderEncoder& encoder, UploadBufferPool& vertexPool, BatchRenderer* renderer,
                            const MeshBatchSink& sink, const MeshSegment& span,
                            const std::shared_ptr<RenderPipelineState>& fixedPipeline, bool cameraBound) {
    MeshDrawCounts counts;
    // Span indices come from the fill code: only the strips the sink has are drawn.
    const size_t from = static_cast<size_t>(std::max(span.first, 0));
    const size_t to = std::min(static_cast<size_t>(std::max(span.end, 0)), sink.strips().size());
    for (size_t s = from; s < to; ++s) {
        counts += drawMeshBatch(encoder, vertexPool, renderer, sink, s, fixedPipeline, cameraBound);
    }
    return counts;
}

// Draws list i and returns the number of draw calls. Unless `keep` is set the list and its spans
// are emptied even when nothing could be drawn, so old vertices do not pile up into the next
// frame.
size_t VertexListSet::drawList(ql3dRenderEncoder& encoder, size_t i, const std::shared_ptr<RenderPipelineState>& pipeline,
                               bool keep) {
    MeshBatchSink* sink = list(i);
    if (sink == nullptr) {
        return 0;
    }
    size_t draws = 0;
    if (!sink->vertices().empty() && pipeline != nullptr && vertexPool_ != nullptr) {
        UploadPoolScope vertexScope(vertexPool_, encoder.commandBuffer());
        UploadPoolScope constantScope(constantPool_, encoder.commandBuffer());
        const std::vector<MeshBatchSink::Strip>& strips = sink->strips();
        auto drawStrip = [&](size_t s) { draws += drawMeshBatch(encoder, *vertexPool_, nullptr, *sink, s, pipeline).draws; };
        // A sorted list draws only what its spans cover, in ascending key order, equal keys in the
        // order they were added. A batch outside every span is not drawn; an unsorted list draws
        // all its batches in fill order.
        if (sortedSpans(i)) {
            std::vector<MeshSegment>& spans = spans_[i];
            std::stable_sort(spans.begin(), spans.end(),
                             [](const MeshSegment& a, const MeshSegment& b) { return a.key < b.key; });
            for (const MeshSegment& span : spans) {
                draws += drawMeshSpan(encoder, *vertexPool_, nullptr, *sink, span, pipeline).draws;
            }
        } else {
            for (size_t s = 0; s < strips.size(); ++s) {
                drawStrip(s);
            }
        }
    }
    if (!keep) {
        sink->clear();
        spans_[i].clear();
    }
    return draws;
}

// Draws a display object into a list by making the list the renderer's vertex sink for the
// duration of the call. The set's own renderer is preferred, then `fallback`, then the current
// one. True means the object was asked to draw, not that it added anything.
bool VertexListSet::drawSprite(DisplayObject* object, const Vector3& position, const Vector3& axisA,
                               const Vector3& axisB, size_t layer, float dt, BatchRenderer* fallback) {
    MeshBatchSink* sink = list(layer);
    BatchRenderer* renderer = ownRenderer_ != nullptr ? ownRenderer_.get() : fallback;
    if (renderer == nullptr) {
        renderer = currentBatchRenderer();
    }
    if (sink == nullptr || renderer == nullptr || object == nullptr) {
        return false;
    }
    // A sprite pixel (x, y) lands at position + x axisA + y axisB. Depth within the sprite is
    // dropped, as the third column is zero.
    sink->matrix = matrixFromColumns4(axisA, axisB, {0.0f, 0.0f, 0.0f}, position, 0.0f, 0.0f, 0.0f, 1.0f);
    const bool sorted = sortedSpans(layer);
    if (sorted) {
        sink->flags = 1;
        // If the sprite carried on the last batch, the batch count would not grow and its vertices
        // would be drawn with another span's depth.
        sink->requestNewBatch(); // the sprite's span holds batches of its own
    }
    const size_t before = sink->strips().size();
    StripMeshSink* previous = renderer->vertexSink();
    renderer->setVertexSink(sink);
    DrawContext context;
    context.renderer = renderer;
    context.viewport = {0.0f, 0.0f, static_cast<float>(std::max(renderer->width(), 1)),
                        static_cast<float>(std::max(renderer->height(), 1))};
    object->draw(context, Matrix2x3{}, ColorTransform{}, 3u, dt);
    // The previous sink goes back and the matrix returns to identity; otherwise later drawing
    // would land in this list, or be placed on this sprite's axes.
    renderer->setVertexSink(previous);
    sink->matrix = Matrix4{};
    const size_t after = sink->strips().size();
    // An object that added no batch gets no span. The whole sprite shares one key, taken from the
    // depth of its position, so it sorts as a unit.
    if (sorted && after > before) {
        addSpan(layer, {depthSortKey(viewDepth(viewMatrix(), position)), static_cast<int32_t>(before),
                        static_cast<int32_t>(after)});
    }
    return true;
}

// Prepares each list for drawLayer, which takes the runs in the order it finds them. A list with
// batches but no runs gets one run over all of them with key 0. Runs with equal keys have no fixed
// order among themselves.
void VertexListSet::sortRuns() {
    for (size_t i = 0; i < lists_.size(); ++i) {
        std::vector<MeshSegment>& runs = spans_[i];
        if (!runs.empty()) {
            std::sort(runs.begin(), runs.end(), [](const MeshSegment& a, const MeshSegment& b) { return a.key < b.key; });
        } else if (!lists_[i]->strips().empty()) {
            runs.push_back({0, 0, static_cast<int32_t>(lists_[i]->strips().size())});
        }
    }
}

// Hands list i to a batch renderer as separate triangles and returns how many were passed on. The
// list stays as it was. The vertices' second colour is not handed on.
size_t VertexListSet::drawLayer(size_t i, BatchRenderer& renderer) const {
    const MeshBatchSink* sink = i < lists_.size() ? lists_[i].get() : nullptr;
    if (sink == nullptr) {
        return 0;
    }
    const std::vector<MeshVertex>& vertices = sink->vertices();
    const std::vector<MeshBatchSink::Strip>& strips = sink->strips();
    // The vertices are points of space: each goes through the projection in force as a whole point (its z
    // too) and is divided by its w, and the renderer takes the points so placed under an identity
    // projection. Only a vertex sink, which keeps what it is handed as it is, takes the x and y unchanged.
    const bool projected = renderer.vertexSink() == nullptr;
    // Taken before the identity projection is pushed below; read later, it would no longer hold
    // the caller's projection.
    const Matrix4 through = renderer.projection();
    size_t triangles = 0;
    std::vector<BatchPoint> points;
    std::vector<BatchPoint> uvs;
    const auto place = [&](const MeshVertex& p, BatchPoint& out) {
        if (!projected) {
            out = {p.x, p.y};
            return true;
        }
        const Vector4 clip = through.transformVector4Copy({p.x, p.y, p.z, 1.0f});
        // Behind the eye or in its plane the point has no place on the screen.
        if (!(clip.w >= BatchRenderer::kMinimumW)) {
            return false;
        }
        out = {clip.x / clip.w, clip.y / clip.w};
        return std::isfinite(out.x) && std::isfinite(out.y);
    };
    // A batch's triangles, the zero-area ones that join its primitives left out (and those reaching behind
    // the eye), handed on in runs of one colour (each triangle takes the colour of its newest vertex).
    auto drawStrip = [&](const MeshBatchSink::Strip& strip) {
        const size_t first = strip.firstVertex;
        const size_t end = std::min<size_t>(vertices.size(), strip.endVertex);
        const uint8_t* runColour = nullptr;
        // Passes the collected triangles on in one colour and empties the buffers. The buffers are
        // shared by all strips, so each strip must flush at its end, before the texture or state
        // can change.
        auto flush = [&]() {
            if (!points.empty() && runColour != nullptr) {
                const std::array<float, 4> rgba{runColour[0] / 255.0f, runColour[1] / 255.0f, runColour[2] / 255.0f,
                                                runColour[3] / 255.0f};
                renderer.addTriangles(strip.texture, strip.state, points.data(), uvs.data(), points.size(), rgba);
                triangles += points.size() / 3;
            }
            points.clear();
            uvs.clear();
        };
        points.clear();
        uvs.clear();
        // Each vertex with its two successors is one strip triangle. For A B C C D D E F the loop
        // looks at six and keeps two, ABC and DEF.
        for (size_t v = first; v + 2 < end; ++v) {
            const MeshVertex* corners[3] = {&vertices[v], &vertices[v + 1], &vertices[v + 2]};
            BatchPoint a, b, c;
            if (!place(*corners[0], a) || !place(*corners[1], b) || !place(*corners[2], c)) {
                continue;
            }
            const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            // Measured after the projection, so a triangle seen exactly edge-on is left out along
            // with those made by joins.
            if (area == 0.0f) {
                continue;
            }
            // The flush has to come before runColour changes, because it draws what was collected
            // in the old colour.
            if (runColour != nullptr && std::memcmp(runColour, corners[2]->rgba, 4) != 0) {
                flush();
            }
            runColour = corners[2]->rgba;
            for (const BatchPoint& point : {a, b, c}) {
                points.push_back(point);
            }
            for (const MeshVertex* p : corners) {
                uvs.push_back({p->u / 65535.0f, p->v / 65535.0f});
            }
        }
        flush();
    };
    // The points are already divided by w; under the caller's projection they would be transformed
    // twice. The pop at the end must match this push.
    if (projected) {
        renderer.pushProjection(Matrix4{});
    }
    const std::vector<MeshSegment>& runs = spans_[i];
    // Without runs all batches go in fill order; with runs only the batches they cover are drawn.
    if (runs.empty()) {
        for (const MeshBatchSink::Strip& strip : strips) {
            drawStrip(strip);
        }
    } else {
        for (const MeshSegment& run : runs) {
            // Runs come from the fill code: only the strips the list has are drawn.
            const size_t from = static_cast<size_t>(std::max(run.first, 0));
            const size_t to = std::min(static_cast<size_t>(std::max(run.end, 0)), strips.size());
            for (size_t s = from; s < to; ++s) {
                drawStrip(strips[s]);
            }
        }
    }
    if (projected) {
        renderer.popProjection();
    }
    return triangles;
}

// Empties the lists, spans and flags for a new frame. Which lists are sorted stays set, as do the
// camera and the view parameters.
void VertexListSet::clearLayers() {
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i]->clear();
        lists_[i]->flags = 0;
        spans_[i].clear();
    }
}

void VertexListSet::setSortedSpans(size_t i, bool sorted) {
    if (i < lists_.size()) {
        sorted_.set(i, sorted);
    }
}

// Stores projection, view and their product, which applies the view first. The frame axes are the
// camera's right and up directions, read from the first two rows of the view matrix and scaled to
// the billboard length. The second is negated so that sprite y runs down the screen: an identity
// view gives (6.25, 0, 0) and (0, -6.25, 0).
void VertexListSet::copyCamera(const Matrix4& view, const Matrix4& projection) {
    matrices[0] = projection;
    matrices[1] = view;
    matrices[2] = projection * view;
    auto row = [&view](int r, float length) {
        Vector3 v{view.m[r], view.m[4 + r], view.m[8 + r]};
        const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A row of zero or non-finite length gives a zero axis instead of a division by zero.
        return n > 0.0f && std::isfinite(n) ? Vector3{v.x / n * length, v.y / n * length, v.z / n * length} : Vector3{};
    };
    params.frameAxisA = row(0, kBattleAxisLength);
    params.frameAxisB = row(1, -kBattleAxisLength);
}

// Sets the fixed billboard axes, scales and angles. Mirroring negates both axes, a half turn in
// the plane: (6.25, 0), (0, -6.25) becomes (-6.25, 0), (0, 6.25). The frame axes from copyCamera
// are not touched.
void VertexListSet::setViewParams(bool mirrored) {
    // The viewport's billboard length 6.25 and the battle's 300 / 48 are one length.
    const float s = kBattleAxisLength;
    params.axisA = {mirrored ? -s : s, 0.0f, 0.0f};
    params.axisB = {0.0f, mirrored ? s : -s, 0.0f};
    params.scalePair = {300.0f, -300.0f};
    params.angle1 = 180.0f;
    params.angle2 = mirrored ? 0.0f : 180.0f;
    // These indices take effect only in a set with more than six lists, as setSortedSpans ignores
    // an index out of range; both create functions make seven.
    setSortedSpans(4, true);
    setSortedSpans(6, true);
}

std::unique_ptr<VertexListSet> VertexListSet::createViewportSet(const std::shared_ptr<ql3dContext>& device) {
    auto set = std::make_unique<VertexListSet>(7, device);
    set->setViewParams(false);
    return set;
}

// With a device the set gets a renderer of its own, which drawSprite then prefers over any other.
std::unique_ptr<VertexListSet> VertexListSet::createBattleSet(const std::shared_ptr<ql3dContext>& device) {
    auto set = std::make_unique<VertexListSet>(7, device);
    set->setViewParams(battleMirrored);
    if (device != nullptr) {
        set->ownRenderer_ = std::make_unique<BatchRenderer>(device);
        // drawSprite takes its viewport from this renderer's width and height.
        set->ownRenderer_->beginFrame(1024, 1024);
    }
    return set;
}

namespace {

// Moves one sink's vertices and chosen batches into the combined mesh, then empties the sink and
// the row's ranges. All vertices are copied, even those of batches in no range, so a single offset
// fits every batch: with 100 vertices present, a batch 4..8 becomes 104..108. Ranges are half-open
// and cut to the batches the sink has; a batch named by two ranges is added twice.
void appendSinkRow(MeshSinkRow& row, CombinedSinkMesh& mesh) {
    if (row.sink == nullptr) {
        row.ranges.clear();
        return;
    }
    // Must be read before the insert, which changes the size.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    const std::vector<MeshVertex>& vertices = row.sink->vertices();
    mesh.vertices.insert(mesh.vertices.end(), vertices.begin(), vertices.end());
    const std::vector<MeshBatch>& batches = row.sink->batches();
    const int32_t count = static_cast<int32_t>(batches.size());
    for (const auto& [from, to] : row.ranges) {
        for (int32_t b = std::max(from, 0); b < std::min(to, count); ++b) {
            MeshBatch batch = batches[static_cast<size_t>(b)];
            batch.firstVertex += base;
            batch.endVertex += base;
            mesh.batches.push_back(std::move(batch));
        }
    }
    row.sink->clear();
    row.ranges.clear();
}

} // namespace

// Appends the rows in turn, the first set's row i before the second's, to whatever `mesh` already
// holds. rowFirstBatch records where each row begins; a row ends where the next begins, and the
// last at the end of the batches. The sets may differ in length, and a row that adds nothing still
// gets its entry.
void combineSinkRows(std::vector<MeshSinkRow>& first, std::vector<MeshSinkRow>& second, CombinedSinkMesh& mesh) {
    const size_t rows = std::max(first.size(), second.size());
    for (size_t i = 0; i < rows; ++i) {
        mesh.rowFirstBatch.push_back(mesh.batches.size());
        if (i < first.size()) appendSinkRow(first[i], mesh);
        if (i < second.size()) appendSinkRow(second[i], mesh);
    }
}

} // namespace ql
