/*
 * Collects quads, triangles, strips and ring sectors as projected vertices in batches, and turns
 * the batches into draw calls when flush runs. Each shape is dropped if it lies outside the clip,
 * then batchFor joins it to a recent batch of equal state or opens a new one; scissor changes are
 * kept as commands in the same list, so that replay keeps their order. With a sink set, the shapes
 * go to the sink instead of the batches. Clip, stencil and projection are state that applies to
 * the shapes recorded after a change. A frame runs from beginFrame through drawing and flush to
 * endFrame, and flush needs a current render context to draw.
 */
#include "render/BatchRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/StreamingMemoryOwner.h"
#include "render/ScreenMetrics.h"
#include "render/StripMeshSink.h"
#include "render/TextureSlot.h"
#include "render/device/DepthStencilStateCache.h"
#include "render/device/PipelineCache.h"
#include "core/MappedBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

// How many batches back a quad looks for one of its key; older batches are left alone.
constexpr size_t kMergeWindow = 16;
constexpr uint32_t kTriangles = 4;
constexpr uint32_t kStencilEqual = 2;
constexpr uint32_t kStencilNotEqual = 5;
constexpr uint32_t kStencilReplace = 2;
constexpr uint32_t kVertexBlockBytes = 327680;
constexpr uint32_t kIndexBlockBytes = 32768;
constexpr uint32_t kUniformBlockBytes = 4096;

// Every construction of a renderer, process-wide.
std::atomic<uint64_t> gConstructedBatchRenderers{0};

// Declared ahead of its definition because the destructor below has to reach the stack of waiting
// renderers.
struct CurrentRenderers;
CurrentRenderers& currentRenderers();
std::vector<BatchRenderer*>& currentRendererStack();

} // namespace

// depthStencil_ is built from the member device_, since the parameter has been moved from by then;
// device_ must therefore stay declared before depthStencil_ in the class.
BatchRenderer::BatchRenderer(std::shared_ptr<ql3dContext> device)
    : device_(std::move(device)), depthStencil_(std::make_unique<DepthStencilStateCache>(device_)) {
    gConstructedBatchRenderers.fetch_add(1, std::memory_order_relaxed);
    batches_.resize(150); // room for a typical frame's batches before the array doubles
    bins_.resize(kBinsPerSide * kBinsPerSide);
    // One flat array serves all bins: bin n owns the kEntriesPerBin entries that start at n *
    // kEntriesPerBin.
    binEntries_.resize(static_cast<size_t>(kBinsPerSide * kBinsPerSide * kEntriesPerBin));
    projection_ = orthographicProjection(0, 1, 1, 0, -1, 1);
}

BatchRenderer::~BatchRenderer() {
    // Takes the command buffer off the upload pools if a frame is still open.
    endFrame();
    // A renderer that goes away is no longer current, nor waiting on the stack to become current again.
    if (currentBatchRenderer() == this) setCurrentBatchRenderer(nullptr);
    // Entries are set to null and not erased, so pushes and pops still pair up; a later pop then
    // makes null the current renderer.
    for (auto*& entry : currentRendererStack()) {
        if (entry == this) entry = nullptr;
    }
}

int BatchRenderer::stageWidth() const { return stageUnits(width_, scale_); }
int BatchRenderer::stageHeight() const { return stageUnits(height_, scale_); }

// Area left on the stage, inside the insets, once an a × b block is taken from a corner: the
// full-height strip beside it plus the part of its own column that it leaves free. On a usable
// stage of 100 × 50, a block of 30 × 20 gives 50 * 70 + 30 * 30 = 4400, which is 5000 - 600. A
// block that does not fit gives kNoFreeStageArea.
int64_t BatchRenderer::freeStageArea(int a, int b) const {
    const float scale = scale_ == 0.0f ? 0.1f : scale_;
    auto units = [scale](float pixels) {
        const float value = pixels / scale;
        // Non-finite or out-of-range insets take nothing away rather than reaching an undefined conversion.
        return std::isfinite(value) && std::fabs(value) < 1e9f ? static_cast<int64_t>(value) : int64_t{0};
    };
    const int64_t width = int64_t{stageWidth()} - units(insets_[0] + insets_[1]);
    const int64_t height = int64_t{stageHeight()} - units(insets_[2] + insets_[3]);
    if (a > width || b > height) return kNoFreeStageArea;
    return height * (width - a) + (height - b) * a;
}

int64_t currentFreeStageArea(int a, int b) {
    const BatchRenderer* renderer = currentBatchRenderer();
    return renderer != nullptr ? renderer->freeStageArea(a, b) : BatchRenderer::kNoFreeStageArea;
}

// Maps a pixel rectangle to an inclusive range of bins. Values outside the frame are clamped to
// the border bins, so shapes partly or wholly off screen are still tracked there. beginFrame keeps
// width_ and height_ at 1 or more, which keeps the division defined.
BatchRenderer::BinRange BatchRenderer::binsOf(const QuadRect& rect) const {
    auto cell = [](float value, int size) {
        const float scaled = value * static_cast<float>(kBinsPerSide) / static_cast<float>(size);
        if (!(scaled > 0.0f)) return 0; // also NaN
        return scaled >= static_cast<float>(kBinsPerSide - 1) ? kBinsPerSide - 1 : static_cast<int>(scaled);
    };
    return {cell(rect.left, width_), cell(rect.top, height_), cell(rect.right, width_), cell(rect.bottom, height_)};
}

// Tells whether a shape in a batch later than the given one may overlap the rectangle, in which
// case drawing the rectangle earlier would change the picture. It may answer true without a real
// overlap, which costs one more batch but never the order.
bool BatchRenderer::blockedAfter(size_t batch, const QuadRect& rect, const BinRange& range) const {
    for (int y = range.y0; y <= range.y1; ++y) {
        for (int x = range.x0; x <= range.x1; ++x) {
            const size_t index = static_cast<size_t>(y * kBinsPerSide + x);
            const Bin& bin = bins_[index];
            // A bin whose newest batch is the candidate itself or an older one holds nothing that
            // would be drawn after it.
            if (bin.count == 0 || bin.newestBatch <= batch) continue;
            if (bin.saturated) return true; // too crowded to tell: keep the order
            const BinEntry* entries = &binEntries_[index * kEntriesPerBin];
            for (int i = 0; i < bin.count; ++i) {
                if (entries[i].batch > batch && entries[i].rect.overlaps(rect)) return true;
            }
        }
    }
    return false;
}

// Notes the shape in every bin it touches. A full bin drops the entry and raises its saturated
// flag, but newestBatch moves on regardless, so the quick test in blockedAfter stays correct for
// it.
void BatchRenderer::recordInBins(uint32_t batch, const QuadRect& rect, const BinRange& range) {
    for (int y = range.y0; y <= range.y1; ++y) {
        for (int x = range.x0; x <= range.x1; ++x) {
            const size_t index = static_cast<size_t>(y * kBinsPerSide + x);
            Bin& bin = bins_[index];
            bin.newestBatch = std::max(bin.newestBatch, batch);
            if (bin.count < kEntriesPerBin) {
                binEntries_[index * kEntriesPerBin + bin.count] = {rect, batch};
                ++bin.count;
            } else {
                bin.saturated = true;
            }
        }
    }
}

// Hands out the next slot of a reused array, so vertex storage from earlier frames is used again.
// Just the command flag, texture and vertices are reset: the caller must set the remaining fields,
// which may hold values of an earlier use. Growing the array, from 150 to 300 at first, moves the
// batches, so a reference or pointer taken before the call may no longer be valid.
BatchRenderer::Batch& BatchRenderer::newBatch() {
    if (batchCount_ == batches_.size()) batches_.resize(batches_.size() * 2);
    Batch& batch = batches_[batchCount_++];
    batch.command = false;
    batch.texture.reset();
    batch.vertices.clear();
    return batch;
}

QuadRect BatchRenderer::screenBoundsOf(const QuadRect& rect) const {
    // The corners through the projection in force (clip space), then into the frame's pixels.
    const float xs[2] = {rect.left, rect.right};
    const float ys[2] = {rect.top, rect.bottom};
    QuadRect out{0, 0, 0, 0};
    // Bit 0 of i picks the x and bit 1 the y, which visits left top, right top, left bottom and
    // right bottom. Minimum and maximum are needed because a projection may turn or mirror the
    // rectangle.
    for (int i = 0; i < 4; ++i) {
        float cx = 0.0f, cy = 0.0f;
        projectPoint(xs[i & 1], ys[i >> 1], cx, cy);
        const float px = (cx + 1.0f) * 0.5f * static_cast<float>(width_);
        // Clip space points up while pixels count down, hence the subtraction: in a frame 600
        // high, cy = 1 becomes 0 and cy = -1 becomes 600.
        const float py = (1.0f - cy) * 0.5f * static_cast<float>(height_);
        out = i == 0 ? QuadRect{px, py, px, py}
                     : QuadRect{std::min(out.left, px), std::min(out.top, py), std::max(out.right, px),
                                std::max(out.bottom, py)};
    }
    return out;
}

// Picks the batch that a shape goes into, and enters the shape in the bins for the shapes that
// follow. The caller appends its vertices to the returned batch at once, before another call can
// make the array grow.
BatchRenderer::Batch& BatchRenderer::batchFor(const std::shared_ptr<GpuTexture>& texture, uint32_t material,
                                              const QuadRect& shapeBounds) {
    Batch* target = nullptr;
    // Under a pushed projection the shape's numbers are in other units: overlaps are judged where it lands.
    const QuadRect bounds = projectionStack_.empty() ? shapeBounds : screenBoundsOf(shapeBounds);
    const BinRange range = binsOf(bounds);
    // With 40 batches the window of 16 gives a floor of 24, so batches 39 down to 24 are tried.
    // mergeFloor_ can raise the floor further, up to the last stencil change or command.
    const size_t floor = std::max(mergeFloor_, batchCount_ > kMergeWindow ? batchCount_ - kMergeWindow : size_t{0});
    for (size_t i = batchCount_; i > floor; --i) {
        Batch& candidate = batches_[i - 1];
        if (candidate.command) break;
        // The search ends at the first batch of equal state, even when it is blocked: a shape
        // recorded after this batch is also after every older one, so it would block those as
        // well.
        if (candidate.texture == texture && candidate.material == material && candidate.stencil == stencil_ &&
            candidate.stencilValue == stencilValue_ && candidate.readMask == readMask_ &&
            candidate.compareEqual == compareEqual_) {
            // Joining it moves the shape before the batches recorded since: only when it overlaps none.
            if (!blockedAfter(i - 1, bounds, range)) target = &candidate;
            break;
        }
    }
    if (target == nullptr) {
        // Happens before newBatch on purpose: the command must come ahead of the shape's batch,
        // and recording it takes a slot of its own, which can move the array.
        if (scissorPending_) recordScissor(true, recordedScissor_);
        target = &newBatch();
        target->texture = texture;
        target->material = material;
        target->stencil = stencil_;
        target->stencilValue = stencilValue_;
        target->readMask = readMask_;
        target->compareEqual = compareEqual_;
    }
    // Entered with the same bounds that the overlap test used, so later shapes are compared in the
    // same pixel space, whatever projection they were drawn under.
    recordInBins(static_cast<uint32_t>(target - batches_.data()), bounds, range);
    return *target;
}

// Vertices are projected as they are recorded. That lets shapes drawn under different projections
// share one batch, and a later projection change leaves recorded shapes where they are.
BatchVertex BatchRenderer::vertexAt(const BatchPoint& p, const BatchPoint& uv, const std::array<float, 4>& rgba,
                                    const std::array<uint8_t, 4>& second) const {
    float x = 0.0f, y = 0.0f;
    projectPoint(p.x, p.y, x, y);
    return {x, y, uv.x, uv.y, rgba[0], rgba[1], rgba[2], rgba[3], {second[0], second[1], second[2], second[3]}};
}

// Applies the matrix to a point with z = 0, which is why the third column is not read. The
// elements are stored column by column, with the translation in m[12] and m[13].
void BatchRenderer::projectPoint(float x, float y, float& outX, float& outY) const {
    const float* m = projection_.m;
    outX = m[0] * x + m[4] * y + m[12];
    outY = m[1] * x + m[5] * y + m[13];
    if (divideByW_) {
        // Behind the eye or in its plane: pushed far out, never to infinity or NaN.
        const float w = m[3] * x + m[7] * y + m[15];
        // Written so that a NaN w fails the comparison and takes kMinimumW as well.
        const float shown = w >= kMinimumW ? w : kMinimumW;
        outX /= shown;
        outY /= shown;
        if (!std::isfinite(outX) || !std::isfinite(outY)) outX = outY = 0.0f;
    }
}

void BatchRenderer::addQuad(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& rect,
                            const std::array<float, 4>& rgba, const QuadRect& uv) {
    if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) return; // empty (or NaN) quads draw nothing
    if (sink_ != nullptr) {
        sinkQuad(texture, material, rect,
                 {BatchPoint{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}},
                 rgba, uv);
        return;
    }
    // Culling comes before batchFor, so a hidden shape neither opens a batch nor fills the bins.
    if (culled(rect)) return;
    auto& v = batchFor(texture, material, rect).vertices;
    const BatchVertex tl = vertexAt({rect.left, rect.top}, {uv.left, uv.top}, rgba);
    const BatchVertex tr = vertexAt({rect.right, rect.top}, {uv.right, uv.top}, rgba);
    const BatchVertex br = vertexAt({rect.right, rect.bottom}, {uv.right, uv.bottom}, rgba);
    const BatchVertex bl = vertexAt({rect.left, rect.bottom}, {uv.left, uv.bottom}, rgba);
    // Two triangles that share the diagonal from top left to bottom right. There is no index
    // buffer, so a quad costs six vertices, and the flush statistics rely on that when they count
    // quads as vertices / 6.
    v.push_back(tl);
    v.push_back(tr);
    v.push_back(br);
    v.push_back(tl);
    v.push_back(br);
    v.push_back(bl);
}

// Opens a run: the batch is chosen once for the whole box, and the commitQuad or strip calls that
// follow append to it without culling or overlap tests of their own. The box must therefore
// enclose everything the run draws, or shapes could end up in the wrong order. After false the run
// is closed and those calls do nothing.
bool BatchRenderer::beginQuadRun(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& box) {
    runOpen_ = false;
    if (!(box.right > box.left) || !(box.bottom > box.top)) return false;
    if (sink_ != nullptr) {
        runOpen_ = sink_->beginTextureHolder(texture, material, box);
        return runOpen_;
    }
    if (culled(box)) return false;
    Batch& batch = batchFor(texture, material, box);
    // Kept as an index, since a pointer would dangle once the array grows.
    runBatch_ = static_cast<size_t>(&batch - batches_.data());
    // Set after batchFor, because a scissor command recorded in there closes the run.
    runOpen_ = true;
    return true;
}

// Adds an upright quad to the open run; without one, or with an empty or NaN rectangle, nothing
// happens.
void BatchRenderer::commitQuad(const QuadRect& rect, const std::array<float, 4>& rgba, const QuadRect& uv) {
    if (!runOpen_ || !(rect.right > rect.left) || !(rect.bottom > rect.top)) return;
    const BatchVertex tl = vertexAt({rect.left, rect.top}, {uv.left, uv.top}, rgba);
    const BatchVertex tr = vertexAt({rect.right, rect.top}, {uv.right, uv.top}, rgba);
    const BatchVertex br = vertexAt({rect.right, rect.bottom}, {uv.right, uv.bottom}, rgba);
    const BatchVertex bl = vertexAt({rect.left, rect.bottom}, {uv.left, uv.bottom}, rgba);
    if (sink_ != nullptr) {
        sink_->announceQuad();
        // The sink takes the corners as a strip (top left, top right, bottom left, bottom right),
        // four vertices where the batch needs six.
        sink_->addVertex(rect.left, rect.top, uv.left, uv.top, rgba);
        sink_->addVertex(rect.right, rect.top, uv.right, uv.top, rgba);
        sink_->addVertex(rect.left, rect.bottom, uv.left, uv.bottom, rgba);
        sink_->addVertex(rect.right, rect.bottom, uv.right, uv.bottom, rgba);
        return;
    }
    // resetBatches can drop the batches while a run is open, as renderFrame does at its start; the
    // stored index then points past the live batches and the quad is ignored.
    if (runBatch_ >= batchCount_) return;
    auto& v = batches_[runBatch_].vertices;
    v.push_back(tl);
    v.push_back(tr);
    v.push_back(br);
    v.push_back(tl);
    v.push_back(br);
    v.push_back(bl);
}

// Announces a strip within the open run. A strip of n triangles has n + 2 vertices, so 3 triangles
// let 5 addStripVertex calls through and further ones are ignored. Without an open run, or with a
// count of 0 or less, the allowance is 0 and the vertices go nowhere.
void BatchRenderer::beginPolygon(int triangles) {
    stripSeen_ = 0;
    stripLeft_ = runOpen_ && triangles > 0 ? triangles + 2 : 0;
    if (stripLeft_ > 0 && sink_ != nullptr) {
        sink_->announceStrip(triangles);
    }
}

// Unrolls the strip into separate triangles for the batch: from the third vertex on, each one
// forms a triangle with the two before it. Vertices a, b, c, d become a b c and b c d.
void BatchRenderer::addStripVertex(const BatchPoint& point, const BatchPoint& uv, const std::array<float, 4>& rgba,
                                   const std::array<uint8_t, 4>& second) {
    if (!runOpen_ || stripLeft_ <= 0) return;
    --stripLeft_;
    if (sink_ != nullptr) {
        sink_->addVertex(point.x, point.y, uv.x, uv.y, rgba);
        return;
    }
    const BatchVertex vertex = vertexAt(point, uv, rgba, second);
    if (stripSeen_ >= 2 && runBatch_ < batchCount_) {
        auto& v = batches_[runBatch_].vertices;
        v.push_back(stripLast_[0]);
        v.push_back(stripLast_[1]);
        v.push_back(vertex);
    }
    // The shift happens for the first two vertices too, which is how the pair for the first
    // triangle gets filled.
    stripLast_[0] = stripLast_[1];
    stripLast_[1] = vertex;
    ++stripSeen_;
}

// Adds a quad with free corners, given clockwise from the top left, to the open run. One corner
// that is not finite drops the whole quad, so that no NaN reaches the vertex data.
void BatchRenderer::commitQuad(const std::array<BatchPoint, 4>& corners, const std::array<float, 4>& rgba,
                               const std::array<uint8_t, 4>& second, const QuadRect& uv) {
    if (!runOpen_) return;
    for (const BatchPoint& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    }
    if (sink_ != nullptr) {
        sink_->announceQuad();
        sink_->addVertex(corners[0].x, corners[0].y, uv.left, uv.top, rgba);
        sink_->addVertex(corners[1].x, corners[1].y, uv.right, uv.top, rgba);
        // Corner 3 goes before corner 2, since a strip needs the two neighbours of the first
        // corner ahead of the opposite one.
        sink_->addVertex(corners[3].x, corners[3].y, uv.left, uv.bottom, rgba);
        sink_->addVertex(corners[2].x, corners[2].y, uv.right, uv.bottom, rgba);
        return;
    }
    if (runBatch_ >= batchCount_) return;
    const BatchVertex tl = vertexAt(corners[0], {uv.left, uv.top}, rgba, second);
    const BatchVertex tr = vertexAt(corners[1], {uv.right, uv.top}, rgba, second);
    const BatchVertex br = vertexAt(corners[2], {uv.right, uv.bottom}, rgba, second);
    const BatchVertex bl = vertexAt(corners[3], {uv.left, uv.bottom}, rgba, second);
    auto& v = batches_[runBatch_].vertices;
    v.push_back(tl);
    v.push_back(tr);
    v.push_back(br);
    v.push_back(tl);
    v.push_back(br);
    v.push_back(bl);
}

namespace {

// The box around `count` points; false when a coordinate is not finite or the box has no area.
bool boundsOf(const BatchPoint* points, size_t count, QuadRect& out) {
    // Starts from the first point, so count must be at least 1. The loop visits that point again
    // in order to test it for NaN and infinity as well.
    out = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (size_t i = 0; i < count; ++i) {
        const BatchPoint& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        out.left = std::min(out.left, p.x);
        out.right = std::max(out.right, p.x);
        out.top = std::min(out.top, p.y);
        out.bottom = std::max(out.bottom, p.y);
    }
    return out.right > out.left && out.bottom > out.top;
}

} // namespace

// Draws a quad with free corners, clockwise from the top left, as a shape of its own. Culling and
// merging look at its upright bounding box, which is larger than a turned quad: that may keep a
// shape or refuse a merge needlessly, but does not change the order. A quad flattened to an
// upright or level line has a box without area and is dropped.
void BatchRenderer::addQuadCorners(const std::shared_ptr<GpuTexture>& texture, uint32_t material,
                                   const std::array<BatchPoint, 4>& corners, const std::array<float, 4>& rgba,
                                   const QuadRect& uv) {
    QuadRect bounds;
    if (!boundsOf(corners.data(), corners.size(), bounds)) return;
    if (sink_ != nullptr) {
        sinkQuad(texture, material, bounds, corners, rgba, uv);
        return;
    }
    if (culled(bounds)) return;
    auto& v = batchFor(texture, material, bounds).vertices;
    const BatchVertex tl = vertexAt(corners[0], {uv.left, uv.top}, rgba);
    const BatchVertex tr = vertexAt(corners[1], {uv.right, uv.top}, rgba);
    const BatchVertex br = vertexAt(corners[2], {uv.right, uv.bottom}, rgba);
    const BatchVertex bl = vertexAt(corners[3], {uv.left, uv.bottom}, rgba);
    v.push_back(tl);
    v.push_back(tr);
    v.push_back(br);
    v.push_back(tl);
    v.push_back(br);
    v.push_back(bl);
}

// Draws a triangle list as one shape with a single bounding box, so it is culled or merged as a
// whole. One point that is not finite drops the entire list. Without uvs, each vertex gets (0, 0).
void BatchRenderer::addTriangles(const std::shared_ptr<GpuTexture>& texture, uint32_t material,
                                 const BatchPoint* points, const BatchPoint* uvs, size_t count,
                                 const std::array<float, 4>& rgba) {
    // A trailing incomplete triangle is cut off: 8 points draw as 6.
    count -= count % 3;
    if (points == nullptr || count == 0) return;
    QuadRect bounds;
    if (!boundsOf(points, count, bounds)) return;
    if (sink_ != nullptr) {
        if (!sink_->beginTextureHolder(texture, material, bounds)) return;
        for (size_t i = 0; i < count; ++i) {
            // Each triangle is sent as a strip of its own, because neighbours in a list need not
            // share an edge.
            if (i % 3 == 0) sink_->announceStrip(1);
            const BatchPoint uv = uvs != nullptr ? uvs[i] : BatchPoint{0, 0};
            sink_->addVertex(points[i].x, points[i].y, uv.x, uv.y, rgba);
        }
        return;
    }
    if (culled(bounds)) return;
    auto& v = batchFor(texture, material, bounds).vertices;
    for (size_t i = 0; i < count; ++i) v.push_back(vertexAt(points[i], uvs != nullptr ? uvs[i] : BatchPoint{0, 0}, rgba));
}

// Draws the border of a rectangle as four trapezoids that meet along the corner diagonals, so no
// area is covered twice and translucent colours stay even. The matrix is applied to the finished
// corners, so the line width is in the rectangle's own units and is scaled and slanted along with
// it.
void BatchRenderer::drawRectOutline(const std::array<float, 6>& matrix, const std::array<float, 4>& rgba, float x,
                                    float y, float width, float height, float lineWidth, uint32_t material) {
    for (float value : matrix) {
        if (!std::isfinite(value)) return;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(lineWidth) || !(width > 0) || !(height > 0) || !(lineWidth > 0))
        return;
    // The line grows inwards and stops at the middle: for 10 × 4 with a line width of 5 the inset
    // is 2, and the inner corners then fall onto one line, which fills the rectangle.
    const float inset = std::min(lineWidth, 0.5f * std::min(width, height));
    auto at = [&](float px, float py) {
        return BatchPoint{matrix[0] * px + matrix[2] * py + matrix[4], matrix[1] * px + matrix[3] * py + matrix[5]};
    };
    // Outer and inner corners clockwise from the top left.
    const BatchPoint outer[4] = {at(x, y), at(x + width, y), at(x + width, y + height), at(x, y + height)};
    const BatchPoint inner[4] = {at(x + inset, y + inset), at(x + width - inset, y + inset),
                                 at(x + width - inset, y + height - inset), at(x + inset, y + height - inset)};
    std::array<BatchPoint, 24> points;
    std::array<BatchPoint, 24> uvs;
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        BatchPoint* p = &points[static_cast<size_t>(side) * 6];
        // Each side is split along the diagonal from its first outer corner to the next inner
        // corner.
        p[0] = outer[side], p[1] = outer[next], p[2] = inner[next];
        p[3] = outer[side], p[4] = inner[next], p[5] = inner[side];
        BatchPoint* t = &uvs[static_cast<size_t>(side) * 6];
        // Follows the corner order above: entries 0, 1 and 3 are outer corners, 2, 4 and 5 inner
        // ones. The texture coordinate therefore changes evenly across the line.
        t[0] = t[1] = t[3] = kOutlineOuterUv;
        t[2] = t[4] = t[5] = kOutlineInnerUv;
    }
    addTriangles(builtinTexture(), material, points.data(), uvs.data(), points.size(), rgba);
}

// Draws a sector of a disc, or of a ring when innerRadius is above 0, from straight segments.
// Angles may come in either order, and a sweep of more than a full turn is cut to one. Radii that
// leave no area, a zero sweep and values that are not finite draw nothing.
void BatchRenderer::addRingSector(const std::shared_ptr<GpuTexture>& texture, uint32_t material, BatchPoint centre,
                                  float innerRadius, float outerRadius, float startAngle, float endAngle,
                                  const std::array<float, 4>& rgba) {
    constexpr float kTwoPi = 6.28318530718f;
    constexpr int kMaxSegments = 256;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(innerRadius) ||
        !std::isfinite(outerRadius) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    innerRadius = std::max(0.0f, innerRadius);
    if (!(outerRadius > innerRadius)) return;
    float sweep = endAngle - startAngle;
    if (sweep < 0) std::swap(startAngle, endAngle), sweep = -sweep;
    if (!(sweep > 0)) return;
    sweep = std::min(sweep, kTwoPi);
    // Segments short enough that the chord strays under half a pixel from the circle.
    const float step = 2.0f * std::acos(std::max(0.0f, 1.0f - 0.5f / std::max(outerRadius, 0.5f)));
    // For radius 100 the step is 2 * acos(0.995), about 0.2, so a full circle takes 32 segments.
    // The lower bound on the step keeps the quotient small enough to convert to int, and the clamp
    // then limits the count to 1 to 256.
    const int segments = std::clamp(static_cast<int>(std::ceil(sweep / std::max(step, 1e-3f))), 1, kMaxSegments);
    auto at = [&](float radius, float angle) {
        return BatchPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    };
    // The box of the full circle, even for a narrow sector: simple to get and never too small, at
    // the price of an occasional missed cull or merge.
    const QuadRect bounds{centre.x - outerRadius, centre.y - outerRadius, centre.x + outerRadius,
                          centre.y + outerRadius};
    const BatchPoint uv{0.5f, 0.5f};
    if (sink_ != nullptr) {
        if (!sink_->beginTextureHolder(texture, material, bounds)) return;
        for (int i = 0; i < segments; ++i) {
            // Both angles are computed from the index and not added up, so the end of one segment
            // is exactly the start of the next and no gap opens between them.
            const float a0 = startAngle + sweep * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = startAngle + sweep * static_cast<float>(i + 1) / static_cast<float>(segments);
            const BatchPoint strip[4] = {at(innerRadius, a0), at(outerRadius, a0), at(innerRadius, a1), at(outerRadius, a1)};
            const int triangles = innerRadius > 0 ? 2 : 1;
            sink_->announceStrip(triangles);
            for (int k = 0; k < triangles + 2; ++k) {
                // In a wedge both inner points are the centre, so the third vertex skips the
                // second copy and takes the outer point at a1.
                const BatchPoint& p = strip[triangles == 1 && k == 2 ? 3 : k];
                sink_->addVertex(p.x, p.y, uv.x, uv.y, rgba);
            }
        }
        return;
    }
    if (culled(bounds)) return;
    auto& v = batchFor(texture, material, bounds).vertices;
    for (int i = 0; i < segments; ++i) {
        const float a0 = startAngle + sweep * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = startAngle + sweep * static_cast<float>(i + 1) / static_cast<float>(segments);
        const BatchVertex o0 = vertexAt(at(outerRadius, a0), uv, rgba);
        const BatchVertex o1 = vertexAt(at(outerRadius, a1), uv, rgba);
        const BatchVertex i0 = vertexAt(at(innerRadius, a0), uv, rgba);
        v.push_back(i0);
        v.push_back(o0);
        v.push_back(o1);
        if (innerRadius > 0) { // a ring: the segment is a quad; a wedge needs only the triangle
            const BatchVertex i1 = vertexAt(at(innerRadius, a1), uv, rgba);
            v.push_back(i0);
            v.push_back(o1);
            v.push_back(i1);
        }
    }
}

// A shape that just touches the edge counts as outside. Under an empty clip cull_ lies at 30000 on
// all sides, so shapes that end before that are dropped here.
bool BatchRenderer::culled(const QuadRect& b) const {
    if (!projectionStack_.empty()) return false; // shapes in another space: the target's clip says nothing
    return b.right <= cull_.left || b.bottom <= cull_.top || b.left >= cull_.right || b.top >= cull_.bottom;
}

void BatchRenderer::sinkQuad(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& bounds,
                             const std::array<BatchPoint, 4>& corners, const std::array<float, 4>& rgba,
                             const QuadRect& uv) {
    if (!sink_->beginTextureHolder(texture, material, bounds)) return;
    sink_->announceQuad();
    // Strip order: a corner, its two neighbours, the opposite corner.
    sink_->addVertex(corners[0].x, corners[0].y, uv.left, uv.top, rgba);
    sink_->addVertex(corners[1].x, corners[1].y, uv.right, uv.top, rgba);
    sink_->addVertex(corners[3].x, corners[3].y, uv.left, uv.bottom, rgba);
    sink_->addVertex(corners[2].x, corners[2].y, uv.right, uv.bottom, rgba);
}

// Narrows the clip in force by a rectangle in logical units: each edge is scaled, moved by the
// insets and intersected with clip_, so nested calls can only shrink an enabled clip. With scale 2
// and a left inset of 10, l = 20 becomes pixel 50. The result tells whether any area is left. With
// enabled false the rectangle is ignored and the whole frame becomes the clip.
bool BatchRenderer::clipToLogicalRect(bool enabled, float l, float t, float r, float b) {
    float left = std::max(scale_ * l + insets_[0], clip_.left);
    float top = std::max(scale_ * t + insets_[2], clip_.top);
    float right = std::min(scale_ * r + insets_[0], clip_.right);
    float bottom = std::min(scale_ * b + insets_[2], clip_.bottom);
    // Pulls the edges of a rectangle that misses the clip back onto its border. With a clip of 0
    // to 100 and a request of 150 to 200, left goes from 150 to 100 and meets right at 100, which
    // gives an empty clip.
    left = std::min(left, clip_.right);
    top = std::min(top, clip_.bottom);
    right = std::max(right, clip_.left);
    bottom = std::max(bottom, clip_.top);
    setClipRect(enabled, {left, top, right, bottom});
    return clip_.right > clip_.left && clip_.bottom > clip_.top;
}

void BatchRenderer::setClipRect(bool enabled, const QuadRect& rect) {
    const QuadRect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    QuadRect clamped = enabled ? rect : whole;
    // Coordinates that are not finite make the clip empty, so nothing is drawn by accident.
    if (!std::isfinite(clamped.left) || !std::isfinite(clamped.top) || !std::isfinite(clamped.right) ||
        !std::isfinite(clamped.bottom))
        clamped = {0, 0, 0, 0};
    clamped.left = std::max(clamped.left, whole.left);
    clamped.top = std::max(clamped.top, whole.top);
    // The right edge is never left of the left one, so the width cannot become negative; the next
    // line does the same for the height.
    clamped.right = std::max(std::min(clamped.right, whole.right), clamped.left);
    clamped.bottom = std::max(std::min(clamped.bottom, whole.bottom), clamped.top);
    // The two start equal but serve different readers: clip_ is what clipToLogicalRect intersects
    // with, while cull_ is what shapes are tested against.
    clip_ = cull_ = clamped;
    clipEnabled_ = enabled;
    // A clip under one pixel wide or high counts as empty: 10.2 to 11.1 truncates to 0.
    if (static_cast<int>(clamped.right - clamped.left) == 0 || static_cast<int>(clamped.bottom - clamped.top) == 0) {
        cull_ = {30000, 30000, 30000, 30000}; // nothing is visible through an empty clip
        return;                                // and nothing drawn needs a scissor for it
    }
    // A clip that reaches every edge of the viewport needs no scissor; a command is recorded only when the
    // scissor changes (on or off, or its rectangle while on), so clips set again do not stop merging.
    const bool scissor = enabled && (clamped.left > whole.left || clamped.top > whole.top ||
                                     clamped.right < whole.right || clamped.bottom < whole.bottom);
    if (scissor == scissorRecorded_ && (!scissor || clamped == recordedScissor_)) {
        return;
    }
    recordScissor(scissor, clamped);
}

// Puts the scissor change into the batch list, where flush meets it in drawing order. Raising
// mergeFloor_ past it stops later shapes from joining a batch recorded before the change.
void BatchRenderer::recordScissor(bool enabled, const QuadRect& rect) {
    runOpen_ = false; // a command ends a run of quads
    Batch& batch = newBatch();
    batch.command = true;
    batch.scissorEnabled = enabled;
    batch.scissor = rect;
    mergeFloor_ = batchCount_;
    scissorRecorded_ = enabled;
    scissorPending_ = false;
    recordedScissor_ = rect;
}

// Sets the stencil state that batchFor stamps on new batches. The merge floor rises even if the
// values are the same, because a mask's shape, its content and the next mask must be drawn in that
// order.
void BatchRenderer::setStencil(StencilUse use, uint8_t reference, uint8_t readMask, bool compareEqual) {
    stencil_ = use;
    stencilValue_ = reference;
    readMask_ = readMask;
    compareEqual_ = compareEqual;
    mergeFloor_ = batchCount_;
}

void BatchRenderer::beginMask(uint8_t value) { setStencil(StencilUse::kWrite, value, 0xFF, false); }

// Tests against the value left by the last setStencil call, so it belongs after beginMask.
void BatchRenderer::useMask() { setStencil(StencilUse::kTest, stencilValue_, 0xFF, false); }

void BatchRenderer::endMask() { setStencil(StencilUse::kNone, 0, 0xFF, false); }

namespace {

// The stencil holds values up to 255: eight bits, every one usable.
constexpr uint32_t kLastStencilValue = 255;
constexpr int kStencilBits = 8;
constexpr uint32_t kStencilBitsMask = 0xFF;

// One top bit per enclosing level below the outermost: level 2 uses bit 7, level 3 bit 6, ...
uint32_t levelBits(size_t levels) {
    uint32_t bits = 0;
    // One level gives 0, two give 128, three give 192. Bit 0 is never used, since i stays below 8.
    for (size_t i = 1; i + 1 <= levels && static_cast<int>(i) < kStencilBits; ++i) bits |= 1u << (kStencilBits - i);
    return bits;
}

} // namespace

// Turns the mask stack into a stencil reference and read mask. The low bits identify the outermost
// mask, the top bits the nesting level. With counter 1, a mask at level 2 writes 129 where the
// bits below 128 already equal 1, that is, inside the outer mask, and its content then tests for
// 129. Without an open mask, just kNone has an effect.
void BatchRenderer::applyMaskState(StencilUse mode) {
    if (maskModes_.empty()) {
        if (mode == StencilUse::kNone) setStencil(StencilUse::kNone, 0, 0xFF, false);
        return;
    }
    maskModes_.back() = mode;
    uint32_t c = levelBits(maskModes_.size());
    uint32_t d = levelBits(maxMaskDepth_);
    const uint32_t e = stencilCounter_;
    // Counter and level bits must not share a bit: counter 128 collides with level 2. The mask
    // then uses the counter alone and is no longer limited to the mask around it.
    if ((e | c) > kLastStencilValue || (c != 0 && e >= c) || (e & c) != 0) c = d = 0; // too deep: plain mask
    const auto reference = static_cast<uint8_t>(e | c);
    switch (mode) {
    case StencilUse::kWrite:
        setStencil(mode, reference, static_cast<uint8_t>(kStencilBitsMask & ~c), c != 0);
        break;
    case StencilUse::kTest:
    case StencilUse::kTestOutside:
        // The bits of deeper levels are left out of the comparison. Back at level 1 after a nested
        // mask, c is 0 and d is 128, so the read mask is 127 and pixels holding 129 still pass as
        // 1.
        setStencil(mode, reference, static_cast<uint8_t>(c | (kStencilBitsMask & ~d)), c != 0);
        break;
    case StencilUse::kNone:
        setStencil(mode, stencilValue_, 0xFF, false);
        break;
    }
}

// Opens a mask inside those already open. Just an outermost mask takes a new stencil value, and
// nested ones reuse it with level bits added. The shape drawn next goes to the stencil;
// setMaskMode then switches to the content.
void BatchRenderer::pushMask() {
    if (maskModes_.empty()) {
        if (stencilCounter_ >= kLastStencilValue) {
            // Every value has been used this frame: a reused one would let this mask's content through
            // an older mask's shape too. The stencil is cleared (zero written over the whole target) and
            // the values start again.
            const Matrix4 projection = projection_;
            // Projection, divide flag and cull rectangle are swapped out for the clearing quad and
            // put back after it, so the caller's state survives.
            const bool divide = divideByW_;
            divideByW_ = false;
            projection_ = orthographicProjection(0, static_cast<float>(width_), static_cast<float>(height_), 0, -1, 1);
            setStencil(StencilUse::kWrite, 0, 0xFF, false);
            const QuadRect cull = cull_;
            cull_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; // the clear is never culled
            addQuad(nullptr, 0, {0, 0, static_cast<float>(width_), static_cast<float>(height_)}, {0, 0, 0, 0});
            cull_ = cull;
            projection_ = projection;
            divideByW_ = divide;
            // The increment below turns this into 1: value 0 stays reserved for pixels that no
            // mask has touched.
            stencilCounter_ = 0;
        }
        ++stencilCounter_;
    }
    // Pushed before the state is applied, because applyMaskState takes the level from the stack
    // size and stores the mode in the top entry.
    maskModes_.push_back(StencilUse::kWrite);
    maxMaskDepth_ = std::max(maxMaskDepth_, maskModes_.size());
    applyMaskState(StencilUse::kWrite);
}

// Closes the innermost mask and returns to the mode the enclosing one was in, so its content can
// go on after a nested mask. The deepest level is forgotten once the outermost mask closes. A call
// without an open mask is reported and changes nothing.
void BatchRenderer::popMask() {
    if (maskModes_.empty()) {
        reportError("BatchRenderer: popMask without an open mask", false);
        return;
    }
    maskModes_.pop_back();
    if (!maskModes_.empty()) {
        applyMaskState(maskModes_.back());
    } else {
        setStencil(StencilUse::kNone, stencilValue_, 0xFF, false);
        maxMaskDepth_ = 0;
    }
}

void BatchRenderer::setMaskMode(int mode) {
    switch (mode) {
    case kMaskModeBegin: pushMask(); break;
    case kMaskModeContent: applyMaskState(StencilUse::kTest); break;
    case kMaskModeEnd: popMask(); break;
    default: break;
    }
}

// Builds the depth-stencil state for a kind of stencil use. Writing replaces the stored value, for
// a nested mask just where the enclosing one is present; testing sets the write mask to 0, so
// content never alters the mask. Both faces get the same settings, so the winding of a shape does
// not matter.
std::shared_ptr<DepthStencilState> BatchRenderer::depthStencilFor(StencilUse use, uint8_t readMask,
                                                                  bool compareEqual) {
    DepthStencilDesc desc;
    if (use != StencilUse::kNone) {
        desc.stencilEnabled = true;
        for (StencilFace* face : {&desc.front, &desc.back}) {
            face->readMask = readMask;
            if (use == StencilUse::kWrite) {
                face->depthStencilPass = kStencilReplace;
                if (compareEqual) face->compare = kStencilEqual;
            } else {
                face->compare = use == StencilUse::kTest ? kStencilEqual : kStencilNotEqual;
                face->writeMask = 0;
            }
        }
    }
    return depthStencil_->getOrCreate(desc);
}

void BatchRenderer::runCommand(ql3dRenderEncoder& encoder, const Batch& batch) {
    ++stats_.commands;
    if (batch.scissorEnabled) {
        const auto& r = batch.scissor;
        encoder.setScissorRect(r.left, r.top, std::max(0.0f, r.right - r.left), std::max(0.0f, r.bottom - r.top));
    } else {
        // Switching the scissor off is done by setting it to the whole frame.
        encoder.setScissorRect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    }
}

// Installs a new program for a material. The shader variants built for a previous one go with it,
// so they are built again when the material is next drawn.
void BatchRenderer::setMaterialProgram(uint32_t material, const std::string& vertexName, const std::string& fragmentName,
                                       const ShaderConstantMap& constants) {
    auto program = std::make_unique<MaterialProgram>();
    program->vertexName = vertexName;
    program->fragmentName = fragmentName;
    program->constants = constants;
    materialPrograms_[material & BatchState::kMaterialMask] = std::move(program);
}

// Finds or builds the vertex and fragment function for one combination of blend mode, texture
// orientation and texture format. Variants are built on first use and kept per material. Either
// result may be null, and pipelineFor then yields no pipeline.
std::pair<std::shared_ptr<ShaderFunction>, std::shared_ptr<ShaderFunction>>
BatchRenderer::shaderVariants(uint32_t state, uint32_t blendMode, bool flipTexture, uint32_t textureFormat) {
    const uint64_t key = shaderVariantKey(blendMode, flipTexture, textureFormat);
    MaterialProgram* program = materialPrograms_[state & BatchState::kMaterialMask].get();
    std::shared_ptr<ShaderFunction> vertex, fragment;
    if (program != nullptr) {
        vertex = program->vertexVariants.find(key);
        fragment = program->fragmentVariants.find(key);
        if (!vertex || !fragment) {
            const ShaderConstantMap constants =
                shaderVariantConstants(program->constants, blendMode, flipTexture, textureFormat);
            // A stage that does not build is remembered as missing: it is not tried again every batch.
            if (!vertex && !program->vertexVariants.contains(key)) {
                vertex = makeVariantFunction(device_, program->vertexName, constants);
                program->vertexVariants.entries.emplace_back(key, vertex);
            }
            if (!fragment && !program->fragmentVariants.contains(key)) {
                fragment = makeVariantFunction(device_, program->fragmentName, constants);
                program->fragmentVariants.entries.emplace_back(key, fragment);
            }
        }
    }
    // A missing stage is borrowed from material 0, each stage on its own. This only looks at
    // variants that material 0 has already built; it does not build one.
    const MaterialProgram* fallback = materialPrograms_[0].get();
    if (fallback != nullptr && fallback != program) {
        if (!vertex) vertex = fallback->vertexVariants.find(key);
        if (!fragment) fragment = fallback->fragmentVariants.find(key);
    }
    return {vertex, fragment};
}

namespace {

// The colour attachment's blend factors for a draw state's blend mode (opaque: source over nothing).
void applyBlendFactors(ColorAttachmentDesc& c, uint32_t state) {
    const BlendFactors f = blendFactorsFor(state);
    if (f.enabled) {
        c.sourceRgbBlendFactor = f.sourceColour;
        c.sourceAlphaBlendFactor = f.sourceAlpha;
        c.destinationRgbBlendFactor = f.destinationColour;
        c.destinationAlphaBlendFactor = f.destinationAlpha;
    } else {
        c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = 1;
        c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = 0;
    }
}

} // namespace

// Returns a pipeline for the shader pair, blend mode, target formats, sample count, colour writes
// and vertex layout, creating it on first use. These are the parts of the description that vary,
// so anything new that changes it has to join the comparison too. A missing shader or framebuffer
// gives null and is not remembered.
std::shared_ptr<RenderPipelineState> BatchRenderer::pipelineFor(const ql3dRenderEncoder& encoder, uint32_t state,
                                                                bool flipTexture, uint32_t textureFormat,
                                                                bool colourWrites, const VertexLayout* vertexLayout) {
    const uint32_t blend = state & BatchState::kBlendMask;
    const auto [vertex, fragment] = shaderVariants(state, blend, flipTexture, textureFormat);
    const auto& framebuffer = encoder.framebuffer();
    if (!vertex || !fragment || !framebuffer || !device_) return nullptr;
    const uint32_t colourFormat = targetFormatsOf(framebuffer->desc()).formats[0];
    const uint32_t depthStencilFormat = depthStencilFormatOf(framebuffer->desc());
    const uint32_t samples = framebuffer->desc().sampleCount;
    // A given layout is told apart by its stride (the strip vertices' 24 bytes against the batch's 36).
    const uint32_t layoutStride = vertexLayout != nullptr ? vertexLayout->stride : 0;
    for (const ProgramPipeline& entry : programPipelines_) {
        if (entry.vertex == vertex.get() && entry.fragment == fragment.get() && entry.blend == blend &&
            entry.colourFormat == colourFormat && entry.depthStencilFormat == depthStencilFormat &&
            entry.samples == samples && entry.colourWrites == colourWrites && entry.layoutStride == layoutStride)
            return entry.pipeline;
    }
    RenderPipelineDesc desc;
    desc.vertexFunction = vertex;
    desc.fragmentFunction = fragment;
    VertexLayout layout;
    layout.stride = sizeof(BatchVertex);
    // The offsets follow BatchVertex as vertexAt fills it: two floats of position, two of uv and
    // four of colour. The last four bytes of the 36-byte stride are not described by this layout.
    layout.attributes = {VertexAttribute{0, 29, 0, "position", 0}, VertexAttribute{1, 29, 8, "uv", 0},
                         VertexAttribute{2, 31, 16, "color", 0}};
    desc.vertexLayouts = {vertexLayout != nullptr ? *vertexLayout : layout};
    desc.cullMode = 0;
    desc.sampleCount = samples;
    desc.depthFormat = desc.stencilFormat = depthStencilFormat;
    auto& c = desc.colorAttachments[0];
    c.pixelFormat = colourFormat;
    // Without colour writes a mask's shape still passes through the pipeline and marks the
    // stencil, but leaves the picture alone.
    c.writeMask = colourWrites ? 0xFF : 0;
    applyBlendFactors(c, state);
    auto pipeline = device_->createRenderPipeline(desc);
    programPipelines_.push_back(
        {vertex.get(), fragment.get(), blend, colourFormat, depthStencilFormat, samples, colourWrites, layoutStride, pipeline});
    return pipeline;
}

// The counterpart of pipelineFor for strips, whose shaders come from RenderToolkit. A description
// without both functions is remembered with a null pipeline, so it is not attempted again for the
// same target and blend mode.
std::shared_ptr<RenderPipelineState> BatchRenderer::stripPipelineFor(const ql3dRenderEncoder& encoder, uint32_t state,
                                                                     bool textured) {
    const auto& framebuffer = encoder.framebuffer();
    if (!framebuffer || !device_) return nullptr;
    const uint32_t blend = state & BatchState::kBlendMask;
    const uint32_t colourFormat = targetFormatsOf(framebuffer->desc()).formats[0];
    const uint32_t depthStencilFormat = depthStencilFormatOf(framebuffer->desc());
    const uint32_t samples = framebuffer->desc().sampleCount;
    for (const StripPipeline& entry : stripPipelines_) {
        if (entry.textured == textured && entry.blend == blend && entry.colourFormat == colourFormat &&
            entry.depthStencilFormat == depthStencilFormat && entry.samples == samples)
            return entry.pipeline;
    }
    RenderPipelineDesc desc;
    RenderToolkit(device_).stripPipelineDescription(textured)(desc);
    std::shared_ptr<RenderPipelineState> pipeline;
    if (desc.vertexFunction && desc.fragmentFunction) {
        // Set after the toolkit has filled the description, so that the fields which depend on the
        // target fit the current framebuffer.
        desc.cullMode = 0;
        desc.sampleCount = samples;
        desc.depthFormat = desc.stencilFormat = depthStencilFormat;
        auto& c = desc.colorAttachments[0];
        c.pixelFormat = colourFormat;
        c.writeMask = 0xFF;
        applyBlendFactors(c, state);
        pipeline = device_->createRenderPipeline(desc);
    }
    stripPipelines_.push_back({textured, blend, colourFormat, depthStencilFormat, samples, pipeline});
    return pipeline;
}

// Draws part of a batch and sends the encoder just what differs from the last draw, as noted in
// bound. The caller keeps one BindState for a whole flush; anything else that changes these
// bindings in between has to update it. Without a buffer or a pipeline the draw is skipped.
void BatchRenderer::drawBatch(ql3dRenderEncoder& encoder, const Batch& batch, const std::shared_ptr<GpuBuffer>& buffer,
                              uint64_t offset, uint32_t first, uint32_t count, BindState& bound) {
    if (!buffer || count == 0) return;
    // Without stencil handling a mask's shape and content are drawn as any other batch.
    const StencilUse stencil = bound.stencilHandling ? batch.stencil : StencilUse::kNone;
    const bool colourWrites = stencil != StencilUse::kWrite;
    std::shared_ptr<RenderPipelineState> pipeline;
    if (hasMaterialProgram(batch.material)) {
        // Render-target textures keep their rows bottom first.
        const bool flip = textureOriginFlag(batch.texture.get()) == 0;
        pipeline = pipelineFor(encoder, batch.material, flip, batch.texture ? batch.texture->desc().pixelFormat : 0,
                               colourWrites);
    } else if (resolver_) {
        pipeline = resolver_(batch.material, colourWrites);
    }
    if (!pipeline) return;
    if (buffer.get() != bound.buffer || offset != bound.offset) {
        encoder.setVertexBuffer(buffer, offset, 0);
        bound.buffer = buffer.get();
        bound.offset = offset;
    }
    if (pipeline.get() != bound.pipeline) {
        encoder.setPipelineState(pipeline);
        bound.pipeline = pipeline.get();
    }
    // A batch without a texture leaves the previous one bound, which is harmless to the
    // bookkeeping because bound.texture is left alone too.
    if (batch.texture && batch.texture.get() != bound.texture) {
        encoder.setFragmentTexture(batch.texture, 0);
        bound.texture = batch.texture.get();
    }
    const std::shared_ptr<DepthStencilState> depthStencil =
        bound.stencilHandling ? depthStencilFor(batch.stencil, batch.readMask, batch.compareEqual) : nullptr;
    if (depthStencil && depthStencil.get() != bound.depthStencil) {
        encoder.setDepthStencilState(depthStencil);
        bound.depthStencil = depthStencil.get();
        // Binding a state sets the reference to the state's own on Metal: the batch's is sent again.
        bound.reference = -1;
    }
    if (BatchState::customSlotOf(batch.material) >= 0) bindMaterialResources(batch.material, encoder);
    // Comes after the depth-stencil state, since a newly bound state makes the earlier reference
    // invalid.
    if (stencil != StencilUse::kNone && bound.reference != batch.stencilValue) {
        encoder.setStencilReference(batch.stencilValue, batch.stencilValue);
        bound.reference = batch.stencilValue;
    }
    encoder.draw(kTriangles, first, count, 1);
    ++stats_.drawCalls;
}

// Starts a frame with a clean projection, mask stack, clip and scissor. The size is raised to at
// least 1 × 1 because the bins and the projection divide by it. With a command buffer, vertices
// and uniforms go through the upload pools until endFrame; without one, flush uses its own
// buffers.
void BatchRenderer::beginFrame(int width, int height, std::shared_ptr<CommandBuffer> commandBuffer) {
    runOpen_ = false;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (frameCommands_) endFrame(); // a frame left open: its pools are closed first
    frameBegun_ = true;
    projectionStack_.clear();
    divideByW_ = false;
    // Each frame's pass clears the stencil: mask values start again.
    maskModes_.clear();
    maxMaskDepth_ = 0;
    stencilCounter_ = 0;
    setStencil(StencilUse::kNone, 0, 0xFF, false);
    // Top and bottom are given so that y runs downwards: (0, 0) is the top left corner of the
    // frame.
    projection_ = orthographicProjection(0, static_cast<float>(width_), static_cast<float>(height_), 0, -1, 1);
    clip_ = cull_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    clipEnabled_ = false;
    scissorRecorded_ = scissorPending_ = false; // a frame's pass starts without a scissor
    if (commandBuffer && device_) {
        // The pools are made once and then serve every later frame.
        if (!pools_[0]) {
            pools_[0] = createUploadBufferPool(device_, kVertexBlockBytes, 1);
            pools_[1] = createUploadBufferPool(device_, kIndexBlockBytes, 2);
            pools_[2] = createUploadBufferPool(device_, kUniformBlockBytes, 4);
        }
        frameCommands_ = std::move(commandBuffer);
        for (auto& pool : pools_) pool->pushCommandBuffer(frameCommands_);
    }
}

// Sets the viewport on the current encoder and remembers it for toScaledPoint. Without an encoder
// or with an empty size, the remembered viewport stays as it was.
bool BatchRenderer::setViewportPixels(int x, int y, int width, int height) {
    auto encoder = currentRenderContext();
    if (!encoder || width <= 0 || height <= 0) return false;
    encoder->setViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                         static_cast<float>(height), 0.0f, 1.0f);
    viewportPixels_ = {x, y, width, height};
    return true;
}

bool BatchRenderer::syncViewportPixels() {
    auto encoder = currentRenderContext();
    if (!encoder) return false;
    float viewport[6] = {};
    encoder->getViewport(viewport);
    auto whole = [](float v) {
        if (!(v > 0.0f)) return 0; // negative, zero and NaN
        // Converting a float beyond the int range is undefined, so large values stop at the
        // largest int.
        return v >= 2147483647.0f ? 2147483647 : static_cast<int>(v);
    };
    viewportPixels_ = {whole(viewport[0]), whole(viewport[1]), whole(viewport[2]), whole(viewport[3])};
    return true;
}

// Adds the viewport origin and the inset before scaling: origin 10, inset 5, x = 20 and scale 2
// give 70.
void BatchRenderer::toScaledPoint(float x, float y, float& outX, float& outY) const {
    outX = ((static_cast<float>(viewportPixels_[0]) + insets_[0]) + x) * scale_;
    outY = ((static_cast<float>(viewportPixels_[1]) + insets_[2]) + y) * scale_;
}

// Replaces the projection for the shapes that follow and saves the old one with its divide flag.
// While anything is on the stack, shapes are not culled and their overlaps are judged in screen
// pixels. Each push needs its popProjection.
void BatchRenderer::pushProjection(const Matrix4& projection) {
    projectionStack_.push_back({projection_, divideByW_});
    projection_ = projection;
    divideByW_ = false;
}

void BatchRenderer::pushPerspectiveProjection(const Matrix4& projection) {
    pushProjection(projection);
    // Set after the push, which has just saved the old flag and cleared it.
    divideByW_ = true;
}

void BatchRenderer::popProjection() {
    if (projectionStack_.empty()) {
        reportError("BatchRenderer: projection popped without a push", false);
        return;
    }
    projection_ = projectionStack_.back().matrix;
    divideByW_ = projectionStack_.back().dividesByW;
    projectionStack_.pop_back();
}

// Maps left..right and bottom..top to -1..1, so the limits of each pair must differ. For an 800 ×
// 600 frame with bottom 600 and top 0, the point (400, 300) lands at (0, 0), and y = 0 lands at 1,
// the upper edge.
Matrix4 orthographicProjection(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Matrix4 p;
    p.m[0] = 2.0f / (right - left);
    p.m[5] = 2.0f / (top - bottom);
    p.m[10] = -2.0f / (farZ - nearZ);
    p.m[12] = -(right + left) / (right - left);
    p.m[13] = -(top + bottom) / (top - bottom);
    p.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

namespace {
// The pointers are not owned; a renderer removes itself from here when it is destroyed.
struct CurrentRenderers {
    BatchRenderer* current = nullptr;
    std::vector<BatchRenderer*> stack;
};
CurrentRenderers& currentRenderers() {
    // Created on first use, so it also works from static initialisers. It is shared by the whole
    // process without a lock.
    static CurrentRenderers r;
    return r;
}
std::vector<BatchRenderer*>& currentRendererStack() { return currentRenderers().stack; }
} // namespace

BatchRenderer* currentBatchRenderer() { return currentRenderers().current; }
void setCurrentBatchRenderer(BatchRenderer* renderer) { currentRenderers().current = renderer; }

// Saves the current renderer, which may be null, and replaces it until the matching pop.
void pushCurrentBatchRenderer(BatchRenderer* renderer) {
    currentRenderers().stack.push_back(currentRenderers().current);
    currentRenderers().current = renderer;
}

void popCurrentBatchRenderer() {
    auto& r = currentRenderers();
    if (r.stack.empty()) {
        reportError("BatchRenderer: current renderer popped without a push", false);
        return;
    }
    r.current = r.stack.back();
    r.stack.pop_back();
}

// Closes the frame and releases its command buffer. A second call does no harm, since the pools
// are popped just when a buffer was pushed. Recorded batches stay; a flush after this no longer
// goes through the pools.
void BatchRenderer::endFrame() {
    frameBegun_ = false;
    if (!frameCommands_) return;
    for (auto& pool : pools_) pool->popCommandBuffer();
    frameCommands_.reset();
}

// Writes each batch into pool memory and draws it at once, so commands and draws reach the encoder
// in recorded order. Batches share an allocation until it has no room for another triangle. Draw
// calls may therefore outnumber batches.
void BatchRenderer::flushThroughPools(ql3dRenderEncoder& encoder, BindState& bound) {
    UploadBufferPool& pool = *pools_[0];
    constexpr uint32_t kTriangleBytes = 3 * sizeof(BatchVertex);
    // A triangle takes 3 * 36 = 108 bytes, so a block of 327680 holds 3034 whole triangles.
    const uint32_t blockTriangles = kVertexBlockBytes / kTriangleBytes;
    uint64_t bytesLeft = 0;
    for (size_t i = 0; i < batchCount_; ++i) bytesLeft += batches_[i].vertices.size() * sizeof(BatchVertex);
    UploadAllocation range;
    std::shared_ptr<GpuBuffer> buffer;
    uint32_t rangeOffset = 0;
    for (size_t i = 0; i < batchCount_; ++i) {
        Batch& batch = batches_[i];
        if (batch.command) {
            runCommand(encoder, batch);
            continue;
        }
        const auto count = static_cast<uint32_t>(batch.vertices.size());
        ++stats_.batches;
        stats_.triangles += count / 3;
        stats_.quads += count / 6;
        // A batch larger than what a block has left is drawn in pieces of whole triangles.
        uint32_t done = 0;
        while (done < count) {
            if (!range.valid() || range.remaining() < static_cast<int32_t>(kTriangleBytes)) {
                range.finish();
                // Asks for all that is still to come, up to one block of whole triangles, so a
                // small frame does not claim a full block.
                const uint64_t want = std::min<uint64_t>(bytesLeft, uint64_t{blockTriangles} * kTriangleBytes);
                range = pool.allocate(static_cast<uint32_t>(want));
                if (!range.valid()) {
                    reportError("BatchRenderer: no vertex memory for the frame; its batches are dropped", true);
                    return;
                }
                buffer = range.buffer;
                rangeOffset = static_cast<uint32_t>(range.offset);
            }
            // Rounded down to whole triangles: 250 bytes left give 2 triangles, or 6 vertices.
            const uint32_t room = static_cast<uint32_t>(range.remaining()) / kTriangleBytes * 3;
            const uint32_t piece = std::min(count - done, room);
            // Counted from the start of the allocation, because that is where the buffer is bound.
            // It has to be taken before advance moves the range on.
            const uint32_t first = static_cast<uint32_t>(range.block->used - range.offset) / sizeof(BatchVertex);
            std::memcpy(range.cursor(), batch.vertices.data() + done, piece * sizeof(BatchVertex));
            range.advance(static_cast<int32_t>(piece * sizeof(BatchVertex)));
            bytesLeft -= piece * sizeof(BatchVertex);
            drawBatch(encoder, batch, buffer, rangeOffset, first, piece, bound);
            done += piece;
        }
    }
    range.finish();
}

// Uploads the vertices of all batches in one piece and then draws them from one buffer at offset
// 0. Copying and drawing walk the batches in the same order, which keeps the start positions
// right: batches of 6, 12 and 6 vertices start at 0, 6 and 18. If the upload fails, the scissor
// commands still run but nothing is drawn.
void BatchRenderer::flushThroughRing(const std::shared_ptr<ql3dRenderEncoder>& encoder, BindState& bound) {
    size_t vertexCount = 0;
    for (size_t i = 0; i < batchCount_; ++i) vertexCount += batches_[i].vertices.size();
    std::shared_ptr<GpuBuffer> buffer;
    if (device_ && vertexCount > 0) {
        const uint64_t bytes = vertexCount * sizeof(BatchVertex);
        auto write = [&](uint8_t* out) {
            for (size_t i = 0; i < batchCount_; ++i) {
                const auto& v = batches_[i].vertices;
                if (v.empty()) continue;
                std::memcpy(out, v.data(), v.size() * sizeof(BatchVertex));
                out += v.size() * sizeof(BatchVertex);
            }
        };
        if (streaming_) {
            buffer = streaming_->stream(static_cast<size_t>(bytes), 1, encoder->commandBuffer().get(), write);
        } else {
            auto& slot = vertexBuffers_[nextBuffer_];
            // Each flush moves on to the next buffer, so the one just handed to the encoder is not
            // overwritten by the flush after it.
            nextBuffer_ = (nextBuffer_ + 1) % vertexBuffers_.size();
            if (!slot || slot->length() < bytes) {
                // A quarter is added so that slowly growing frames do not need a new buffer each
                // time: 10000 bytes ask for 12500. The minimum is 4096.
                slot = device_->createBuffer(std::max<uint64_t>(bytes + bytes / 4, 4096), 0, 0);
            }
            uint8_t* out = slot ? slot->map(0, bytes, 2) : nullptr;
            if (out != nullptr) {
                write(out);
                slot->unmap();
                buffer = slot;
            }
        }
        if (!buffer) reportError("BatchRenderer: no vertex memory for the frame; its batches are dropped", true);
    }
    uint32_t start = 0;
    for (size_t i = 0; i < batchCount_; ++i) {
        Batch& batch = batches_[i];
        if (batch.command) {
            runCommand(*encoder, batch);
            continue;
        }
        const auto count = static_cast<uint32_t>(batch.vertices.size());
        ++stats_.batches;
        stats_.triangles += count / 3;
        stats_.quads += count / 6;
        drawBatch(*encoder, batch, buffer, 0, start, count, bound);
        start += count;
    }
}

// Draws what has been recorded into the current render context and empties the batches. Without a
// context they are dropped and the result is 0. The statistics start from zero on each call, so
// they describe the last flush alone.
uint32_t BatchRenderer::flush(int flags) {
    runOpen_ = false;
    stats_ = {};
    auto encoder = currentRenderContext();
    if (encoder) {
        // Starts out empty on every flush, because other code may have bound things on the encoder
        // since the last one.
        BindState bound;
        // The caller keeps its own depth-stencil state: none is set here, and masks have no
        // effect.
        if ((flags & kFlushCallerDepthStencil) != 0) {
            bound.stencilHandling = false;
        } else if (encoder->framebuffer() && depthStencilFormatOf(encoder->framebuffer()->desc()) == 0) {
            bound.stencilHandling = false;
            // The target has no stencil, so one neutral state is bound for the whole flush and
            // batches draw as if unmasked.
            if (auto state = depthStencilFor(StencilUse::kNone, 0xFF, false)) {
                encoder->setDepthStencilState(state);
                bound.depthStencil = state.get();
            }
        }
        if (frameCommands_ && pools_[0]) {
            flushThroughPools(*encoder, bound);
        } else {
            flushThroughRing(encoder, bound);
        }
    }
    resetBatches();
    return stats_.drawCalls;
}

// Empties the batches but keeps the array and the vertex storage for the next ones; textures are
// let go at once. The bins must be cleared along with them, because their entries name batches by
// index and the indices start again at 0.
void BatchRenderer::resetBatches() {
    for (size_t i = 0; i < batchCount_; ++i) {
        batches_[i].texture.reset();
        batches_[i].vertices.clear();
    }
    batchCount_ = 0;
    mergeFloor_ = 0;
    std::fill(bins_.begin(), bins_.end(), Bin{});
    // The scissor in force goes before the next drawing: it may be drawn into another pass.
    scissorPending_ = scissorRecorded_;
}

void BatchRenderer::beginFrameWithOffset(int width, int height, float left, float right, float top, float bottom,
                                         std::shared_ptr<CommandBuffer> commandBuffer) {
    // beginFrame does not touch the insets, so they stay in force for later frames until they are
    // set again.
    insets_ = {left, right, top, bottom};
    beginFrame(width, height, std::move(commandBuffer));
}

// Draws the display root as a complete frame and flushes it. If the glyph atlas was emptied while
// the root was drawing, quads recorded earlier refer to glyphs that are gone, so the recording is
// thrown away and made once more. The result is the number of draw calls.
uint32_t BatchRenderer::renderFrame(float frameArgument) {
    if (!frameBegun_) debugLog("BatchRenderer: a frame is rendered that was not begun");
    // Whatever was recorded before is dropped: the frame is the root's drawing alone.
    resetBatches();
    maskModes_.clear();
    maxMaskDepth_ = 0;
    stencilCounter_ = 0;
    setStencil(StencilUse::kNone, 0, 0xFF, false);
    const uint32_t savedSequence = drawSequence_;
    // Moves on to a multiple of 1024 that is higher than before: 1024 gives 2048, and 1500 gives
    // 2048 as well.
    drawSequence_ = (drawSequence_ + 1024) & ~1023u;
    if (drawSequence_ == 0) drawSequence_ = 1024; // 0 is the stamp of what never drew
    if (displayRoot_ == nullptr) return flush();
    // Read before drawing and compared after it: a changed generation means the atlas was emptied
    // in between.
    const uint32_t generation = displayRoot_->glyphAtlasGeneration();
    displayRoot_->drawRoot(*this, drawSequence_, frameArgument);
    if (displayRoot_->glyphAtlasGeneration() == generation) return flush();
    // Ends the recursion after one retry. This frame is shown as it is, and the larger atlas helps
    // the next one.
    if (retrying_) {
        // Emptied again while drawing the frame a second time: the atlas cannot hold one frame's glyphs.
        const uint32_t draws = flush();
        displayRoot_->growGlyphAtlas();
        return draws;
    }
    retrying_ = true;
    // Puts the old number back, so the second attempt computes the same stamp as the first.
    drawSequence_ = savedSequence;
    const uint32_t draws = renderFrame(0.0f);
    retrying_ = false;
    return draws;
}

// Next size for a full atlas: the height doubles up to 2048 first, then the width. From 512 × 512
// the steps are 512 × 1024, 512 × 2048, 1024 × 2048 and 2048 × 2048, where it stays. A size above
// half the limit goes straight to it, so 1500 becomes 2048.
std::pair<int, int> grownGlyphAtlasSize(int width, int height) {
    constexpr int kLargest = 2048;
    if (width < 1 || height < 1) return {width, height};
    if (height < kLargest) return {width, std::min(height <= kLargest / 2 ? 2 * height : kLargest, kLargest)};
    return {width >= kLargest ? width : std::min(width <= kLargest / 2 ? 2 * width : kLargest, kLargest), height};
}

BlendFactors blendFactorsFor(uint32_t state) {
    constexpr uint32_t kZero = 0, kOne = 1, kOneMinusSourceColour = 3, kSourceAlpha = 4, kOneMinusSourceAlpha = 5,
                       kDestinationColour = 6;
    BlendFactors f;
    switch (state & BatchState::kBlendMask) {
    case BatchState::kBlendAdditive:
        f = {true, kOne, kZero, kOne, kOne};
        break;
    case BatchState::kBlendMultiply:
        f = {true, kDestinationColour, kDestinationColour, kOneMinusSourceAlpha, kOneMinusSourceAlpha};
        break;
    case BatchState::kBlendScreen:
        f = {true, kOne, kOne, kOneMinusSourceColour, kOneMinusSourceColour};
        break;
    case BatchState::kBlendOpaque:
        f = {false, kOne, kOne, kZero, kZero};
        break;
    case BatchState::kBlendStraightAlpha:
        f = {true, kSourceAlpha, kSourceAlpha, kOneMinusSourceAlpha, kOneMinusSourceAlpha};
        break;
    default: // premultiplied over (0x000, 0x300, 0x380)
        f = {true, kOne, kOne, kOneMinusSourceAlpha, kOneMinusSourceAlpha};
        break;
    }
    return f;
}

// Fills two rows of 256 texels with two bytes each, brightness and alpha. Both rows hold the same
// brightness curve, where 0 stays 0, 64 becomes 136 and 255 stays 255; the first row is opaque and
// the second fully transparent.
std::array<uint8_t, 1024> BatchRenderer::builtinTextureTexels() {
    std::array<uint8_t, 1024> texels{};
    for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<uint8_t>(std::pow(static_cast<float>(i) / 255.0f, 0.45454544f) * 255.0f);
        texels[static_cast<size_t>(i * 2)] = g;
        texels[static_cast<size_t>(i * 2 + 1)] = 255;
        texels[static_cast<size_t>(512 + i * 2)] = g;
        texels[static_cast<size_t>(512 + i * 2 + 1)] = 0;
    }
    return texels;
}

// Creates the texture on first use. The result is null without a device or when creation fails,
// and the next call then tries again. The 512 passed on is the length of one row, 256 texels of
// two bytes.
const std::shared_ptr<GpuTexture>& BatchRenderer::builtinTexture() {
    if (!builtinTexture_ && device_) {
        constexpr uint32_t kLuminanceAlpha8 = 265;
        TextureDesc desc;
        desc.width = 256;
        desc.height = 2;
        desc.pixelFormat = kLuminanceAlpha8;
        const auto texels = builtinTextureTexels();
        MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
        if (data.data() != nullptr) {
            std::memcpy(data.data(), texels.data(), texels.size());
            builtinTexture_ = device_->createTextureWithData(desc, data, 512);
        }
    }
    return builtinTexture_;
}

namespace {

// Copies the bytes to the front of the block. A shorter write leaves the tail of an earlier longer
// one in place, and null bytes leave the contents as they are.
void storeUniforms(std::vector<uint8_t>& block, const void* bytes, size_t length) {
    if (length > block.size()) block.resize(length); // the block keeps its largest length
    if (length > 0 && bytes != nullptr) std::memcpy(block.data(), bytes, length);
}

} // namespace

// Copies the bytes now, but the upload happens when flush draws. All batches of one custom
// material in a flush therefore use the bytes set last, so different values need a flush between
// them.
void BatchRenderer::setVertexUniforms(uint32_t state, const void* bytes, size_t length) {
    const int slot = BatchState::customSlotOf(state);
    if (slot < 0) {
        reportError((std::string("BatchRenderer: vertex uniforms for material ") + std::to_string(state & BatchState::kMaterialMask) +
                        ", which is not a custom material").c_str(),
                    false);
        return;
    }
    storeUniforms(customMaterials_[static_cast<size_t>(slot)].vertexUniforms, bytes, length);
}

void BatchRenderer::setFragmentUniforms(uint32_t state, const void* bytes, size_t length) {
    const int slot = BatchState::customSlotOf(state);
    if (slot < 0) {
        reportError((std::string("BatchRenderer: fragment uniforms for material ") +
                        std::to_string(state & BatchState::kMaterialMask) + ", which is not a custom material").c_str(),
                    false);
        return;
    }
    storeUniforms(customMaterials_[static_cast<size_t>(slot)].fragmentUniforms, bytes, length);
}

// Keeps a share of the texture until the entry is replaced. Setting null empties the entry, and
// nothing is bound for it.
void BatchRenderer::setCustomMaterialTexture(uint32_t state, bool vertexStage, uint32_t index,
                                             std::shared_ptr<GpuTexture> texture) {
    const int slot = BatchState::customSlotOf(state);
    if (slot < 0 || index >= 16) {
        reportError((std::string("BatchRenderer: texture ") + std::to_string(index) + " for material " +
                        std::to_string(state & BatchState::kMaterialMask) + ", which has no such custom entry").c_str(),
                    false);
        return;
    }
    auto& m = customMaterials_[static_cast<size_t>(slot)];
    (vertexStage ? m.vertexTextures : m.fragmentTextures)[index] = std::move(texture);
}

// Uploads the uniform blocks of a custom material and binds them with its textures. drawBatch
// calls it for every piece it draws, which may take a fresh range of the pool each time.
void BatchRenderer::bindMaterialResources(uint32_t state, ql3dRenderEncoder& encoder) {
    const int slot = BatchState::customSlotOf(state);
    if (slot < 0) return;
    CustomMaterial& m = customMaterials_[static_cast<size_t>(slot)];
    // The whole block goes up with every bind: through the frame's uniform pool, or into the block's own
    // buffer when the frame has none.
    auto upload = [&](const std::vector<uint8_t>& block, std::shared_ptr<GpuBuffer>& own, bool vertexStage) {
        if (block.empty()) return;
        std::shared_ptr<GpuBuffer> buffer;
        uint64_t offset = 0;
        // The first source that applies is the one used: if the pool has no room, the others are
        // not tried and the earlier binding stays.
        if (frameCommands_ && pools_[2]) {
            UploadAllocation range = pools_[2]->allocate(static_cast<uint32_t>(block.size()));
            if (range.valid()) {
                std::memcpy(range.cursor(), block.data(), block.size());
                range.advance(static_cast<int32_t>(block.size()));
                const UploadAllocation::Result written = range.finish();
                buffer = written.buffer;
                offset = written.offset;
            }
        } else if (streaming_) {
            buffer = streaming_->stream(block.size(), 4, encoder.commandBuffer().get(),
                                        [&](uint8_t* out) { std::memcpy(out, block.data(), block.size()); });
        } else if (device_) {
            // The material's own buffer is replaced just when the block has outgrown it.
            if (!own || own->length() < block.size()) own = device_->createBuffer(block.size(), 0, 4);
            uint8_t* out = own ? own->map(0, block.size(), 2) : nullptr;
            if (out != nullptr) {
                std::memcpy(out, block.data(), block.size());
                own->unmap();
                buffer = own;
            }
        }
        if (!buffer) return;
        if (vertexStage) {
            encoder.setVertexUniformBuffer(buffer, offset, 0);
        } else {
            encoder.setFragmentUniformBuffer(buffer, offset, 0);
        }
    };
    upload(m.vertexUniforms, m.vertexBuffer, true);
    upload(m.fragmentUniforms, m.fragmentBuffer, false);
    for (uint32_t i = 0; i < 16; ++i) {
        // Empty entries are skipped, so whatever is bound at their index stays bound.
        if (m.vertexTextures[i]) encoder.setVertexTexture(m.vertexTextures[i], i);
        if (m.fragmentTextures[i]) encoder.setFragmentTexture(m.fragmentTextures[i], i);
    }
}

// Relaxed order is enough, since the count does not guard any other data.
uint64_t constructedBatchRendererCount() { return gConstructedBatchRenderers.load(std::memory_order_relaxed); }

} // namespace ql
