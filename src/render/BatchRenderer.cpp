#include "render/BatchRenderer.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "render/RenderContextStack.h"
#include "render/ScreenMetrics.h"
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
constexpr uint32_t kStencilReplace = 2;
constexpr uint32_t kVertexBlockBytes = 327680;
constexpr uint32_t kIndexBlockBytes = 32768;
constexpr uint32_t kUniformBlockBytes = 4096;

struct CurrentRenderers;
CurrentRenderers& currentRenderers();
std::vector<BatchRenderer*>& currentRendererStack();

} // namespace

BatchRenderer::BatchRenderer(std::shared_ptr<ql3dContext> device) : device_(std::move(device)) {
    batches_.resize(64);
    bins_.resize(kBinsPerSide * kBinsPerSide);
    binEntries_.resize(static_cast<size_t>(kBinsPerSide * kBinsPerSide * kEntriesPerBin));
    projection_ = orthographicProjection(0, 1, 1, 0, -1, 1);
}

BatchRenderer::~BatchRenderer() {
    endFrame();
    // A renderer that goes away is no longer current, nor waiting on the stack to become current again.
    if (currentBatchRenderer() == this) setCurrentBatchRenderer(nullptr);
    for (auto*& entry : currentRendererStack()) {
        if (entry == this) entry = nullptr;
    }
}

int BatchRenderer::stageWidth() const { return stageUnits(width_, scale_); }
int BatchRenderer::stageHeight() const { return stageUnits(height_, scale_); }

BatchRenderer::BinRange BatchRenderer::binsOf(const QuadRect& rect) const {
    auto cell = [](float value, int size) {
        const float scaled = value * static_cast<float>(kBinsPerSide) / static_cast<float>(size);
        if (!(scaled > 0.0f)) return 0; // also NaN
        return scaled >= static_cast<float>(kBinsPerSide - 1) ? kBinsPerSide - 1 : static_cast<int>(scaled);
    };
    return {cell(rect.left, width_), cell(rect.top, height_), cell(rect.right, width_), cell(rect.bottom, height_)};
}

bool BatchRenderer::blockedAfter(size_t batch, const QuadRect& rect, const BinRange& range) const {
    for (int y = range.y0; y <= range.y1; ++y) {
        for (int x = range.x0; x <= range.x1; ++x) {
            const size_t index = static_cast<size_t>(y * kBinsPerSide + x);
            const Bin& bin = bins_[index];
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

BatchRenderer::Batch& BatchRenderer::newBatch() {
    if (batchCount_ == batches_.size()) batches_.resize(batches_.size() * 2);
    Batch& batch = batches_[batchCount_++];
    batch.command = false;
    batch.texture.reset();
    batch.vertices.clear();
    return batch;
}

void BatchRenderer::addQuad(const std::shared_ptr<GpuTexture>& texture, uint32_t material, const QuadRect& rect,
                            const std::array<float, 4>& rgba, const QuadRect& uv) {
    if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) return; // empty (or NaN) quads draw nothing
    Batch* target = nullptr;
    const BinRange range = binsOf(rect);
    const size_t floor = std::max(mergeFloor_, batchCount_ > kMergeWindow ? batchCount_ - kMergeWindow : size_t{0});
    for (size_t i = batchCount_; i > floor; --i) {
        Batch& candidate = batches_[i - 1];
        if (candidate.command) break;
        if (candidate.texture == texture && candidate.material == material && candidate.stencil == stencil_ &&
            candidate.stencilValue == stencilValue_) {
            // Joining it moves the quad before the batches recorded since: only when it overlaps none.
            if (!blockedAfter(i - 1, rect, range)) target = &candidate;
            break;
        }
    }
    if (target == nullptr) {
        target = &newBatch();
        target->texture = texture;
        target->material = material;
        target->stencil = stencil_;
        target->stencilValue = stencilValue_;
    }
    recordInBins(static_cast<uint32_t>(target - batches_.data()), rect, range);
    const float* m = projection_.m;
    auto map = [m](float x, float y, float& outX, float& outY) {
        outX = m[0] * x + m[4] * y + m[12];
        outY = m[1] * x + m[5] * y + m[13];
    };
    float x0, y0, x1, y1, x2, y2, x3, y3;
    map(rect.left, rect.top, x0, y0);
    map(rect.right, rect.top, x1, y1);
    map(rect.right, rect.bottom, x2, y2);
    map(rect.left, rect.bottom, x3, y3);
    const BatchVertex tl{x0, y0, uv.left, uv.top, rgba[0], rgba[1], rgba[2], rgba[3]};
    const BatchVertex tr{x1, y1, uv.right, uv.top, rgba[0], rgba[1], rgba[2], rgba[3]};
    const BatchVertex br{x2, y2, uv.right, uv.bottom, rgba[0], rgba[1], rgba[2], rgba[3]};
    const BatchVertex bl{x3, y3, uv.left, uv.bottom, rgba[0], rgba[1], rgba[2], rgba[3]};
    auto& v = target->vertices;
    v.push_back(tl);
    v.push_back(tr);
    v.push_back(br);
    v.push_back(tl);
    v.push_back(br);
    v.push_back(bl);
}

void BatchRenderer::setClipRect(bool enabled, const QuadRect& rect) {
    Batch& batch = newBatch();
    batch.command = true;
    batch.scissorEnabled = enabled;
    batch.scissor = rect;
    mergeFloor_ = batchCount_;
}

void BatchRenderer::beginMask(uint8_t value) {
    stencil_ = StencilUse::kWrite;
    stencilValue_ = value;
    mergeFloor_ = batchCount_;
}

void BatchRenderer::useMask() {
    stencil_ = StencilUse::kTest;
    mergeFloor_ = batchCount_;
}

void BatchRenderer::endMask() {
    stencil_ = StencilUse::kNone;
    stencilValue_ = 0;
    mergeFloor_ = batchCount_;
}

const std::shared_ptr<DepthStencilState>& BatchRenderer::depthStencilFor(StencilUse use) {
    auto& state = depthStencil_[static_cast<size_t>(use)];
    if (!state && device_) {
        DepthStencilDesc desc;
        if (use == StencilUse::kWrite) {
            desc.stencilEnabled = true;
            desc.front.depthStencilPass = desc.back.depthStencilPass = kStencilReplace;
        } else if (use == StencilUse::kTest) {
            desc.stencilEnabled = true;
            desc.front.compare = desc.back.compare = kStencilEqual;
            desc.front.writeMask = desc.back.writeMask = 0;
        }
        state = device_->createDepthStencilState(desc);
    }
    return state;
}

void BatchRenderer::runCommand(ql3dRenderEncoder& encoder, const Batch& batch) {
    ++stats_.commands;
    if (batch.scissorEnabled) {
        const auto& r = batch.scissor;
        encoder.setScissorRect(r.left, r.top, std::max(0.0f, r.right - r.left), std::max(0.0f, r.bottom - r.top));
    } else {
        encoder.setScissorRect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    }
}

void BatchRenderer::drawBatch(ql3dRenderEncoder& encoder, const Batch& batch, const std::shared_ptr<GpuBuffer>& buffer,
                              uint64_t offset, uint32_t first, uint32_t count, BindState& bound) {
    if (!buffer || count == 0 || !resolver_) return;
    auto pipeline = resolver_(batch.material, batch.stencil != StencilUse::kWrite);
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
    if (batch.texture && batch.texture.get() != bound.texture) {
        encoder.setFragmentTexture(batch.texture, 0);
        bound.texture = batch.texture.get();
    }
    const auto& depthStencil = depthStencilFor(batch.stencil);
    if (depthStencil && depthStencil.get() != bound.depthStencil) {
        encoder.setDepthStencilState(depthStencil);
        bound.depthStencil = depthStencil.get();
    }
    if (batch.stencil != StencilUse::kNone && bound.reference != batch.stencilValue) {
        encoder.setStencilReference(batch.stencilValue, batch.stencilValue);
        bound.reference = batch.stencilValue;
    }
    encoder.draw(kTriangles, first, count, 1);
    ++stats_.drawCalls;
}

void BatchRenderer::beginFrame(int width, int height, std::shared_ptr<CommandBuffer> commandBuffer) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (frameCommands_) endFrame(); // a frame left open: its pools are closed first
    frameBegun_ = true;
    projectionStack_.clear();
    projection_ = orthographicProjection(0, static_cast<float>(width_), static_cast<float>(height_), 0, -1, 1);
    if (commandBuffer && device_) {
        if (!pools_[0]) {
            pools_[0] = createUploadBufferPool(device_, kVertexBlockBytes, 1);
            pools_[1] = createUploadBufferPool(device_, kIndexBlockBytes, 2);
            pools_[2] = createUploadBufferPool(device_, kUniformBlockBytes, 4);
        }
        frameCommands_ = std::move(commandBuffer);
        for (auto& pool : pools_) pool->pushCommandBuffer(frameCommands_);
    }
}

void BatchRenderer::pushProjection(const Matrix4& projection) {
    projectionStack_.push_back(projection_);
    projection_ = projection;
}

void BatchRenderer::popProjection() {
    if (projectionStack_.empty()) {
        reportError("BatchRenderer: projection popped without a push", false);
        return;
    }
    projection_ = projectionStack_.back();
    projectionStack_.pop_back();
}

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
struct CurrentRenderers {
    BatchRenderer* current = nullptr;
    std::vector<BatchRenderer*> stack;
};
CurrentRenderers& currentRenderers() {
    static CurrentRenderers r;
    return r;
}
std::vector<BatchRenderer*>& currentRendererStack() { return currentRenderers().stack; }
} // namespace

BatchRenderer* currentBatchRenderer() { return currentRenderers().current; }
void setCurrentBatchRenderer(BatchRenderer* renderer) { currentRenderers().current = renderer; }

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

void BatchRenderer::endFrame() {
    frameBegun_ = false;
    if (!frameCommands_) return;
    for (auto& pool : pools_) pool->popCommandBuffer();
    frameCommands_.reset();
}

void BatchRenderer::flushThroughPools(ql3dRenderEncoder& encoder) {
    UploadBufferPool& pool = *pools_[0];
    constexpr uint32_t kQuadBytes = 6 * sizeof(BatchVertex);
    const uint32_t blockQuads = kVertexBlockBytes / kQuadBytes;
    uint64_t bytesLeft = 0;
    for (size_t i = 0; i < batchCount_; ++i) bytesLeft += batches_[i].vertices.size() * sizeof(BatchVertex);
    UploadAllocation range;
    std::shared_ptr<GpuBuffer> buffer;
    uint32_t rangeOffset = 0;
    BindState bound;
    for (size_t i = 0; i < batchCount_; ++i) {
        Batch& batch = batches_[i];
        if (batch.command) {
            runCommand(encoder, batch);
            continue;
        }
        const auto count = static_cast<uint32_t>(batch.vertices.size());
        ++stats_.batches;
        stats_.quads += count / 6;
        // A batch larger than what a block has left is drawn in pieces of whole quads.
        uint32_t done = 0;
        while (done < count) {
            if (!range.valid() || range.remaining() < static_cast<int32_t>(kQuadBytes)) {
                range.finish();
                const uint64_t want = std::min<uint64_t>(bytesLeft, uint64_t{blockQuads} * kQuadBytes);
                range = pool.allocate(static_cast<uint32_t>(want));
                if (!range.valid()) {
                    reportError("BatchRenderer: no vertex memory for the frame; its batches are dropped", true);
                    return;
                }
                buffer = range.buffer;
                rangeOffset = static_cast<uint32_t>(range.offset);
            }
            const uint32_t room = static_cast<uint32_t>(range.remaining()) / kQuadBytes * 6;
            const uint32_t piece = std::min(count - done, room);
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

void BatchRenderer::flushThroughRing(const std::shared_ptr<ql3dRenderEncoder>& encoder) {
    size_t vertexCount = 0;
    for (size_t i = 0; i < batchCount_; ++i) vertexCount += batches_[i].vertices.size();
    std::shared_ptr<GpuBuffer> buffer;
    if (device_ && vertexCount > 0) {
        const uint64_t bytes = vertexCount * sizeof(BatchVertex);
        auto& slot = vertexBuffers_[nextBuffer_];
        nextBuffer_ = (nextBuffer_ + 1) % vertexBuffers_.size();
        if (!slot || slot->length() < bytes) {
            slot = device_->createBuffer(std::max<uint64_t>(bytes + bytes / 4, 4096), 0, 0);
        }
        uint8_t* out = slot ? slot->map(0, bytes, 2) : nullptr;
        if (out != nullptr) {
            for (size_t i = 0; i < batchCount_; ++i) {
                const auto& v = batches_[i].vertices;
                if (v.empty()) continue;
                std::memcpy(out, v.data(), v.size() * sizeof(BatchVertex));
                out += v.size() * sizeof(BatchVertex);
            }
            slot->unmap();
            buffer = slot;
        } else {
            reportError("BatchRenderer: no vertex memory for the frame; its batches are dropped", true);
        }
    }
    BindState bound;
    uint32_t start = 0;
    for (size_t i = 0; i < batchCount_; ++i) {
        Batch& batch = batches_[i];
        if (batch.command) {
            runCommand(*encoder, batch);
            continue;
        }
        const auto count = static_cast<uint32_t>(batch.vertices.size());
        ++stats_.batches;
        stats_.quads += count / 6;
        drawBatch(*encoder, batch, buffer, 0, start, count, bound);
        start += count;
    }
}

uint32_t BatchRenderer::flush() {
    stats_ = {};
    auto encoder = currentRenderContext();
    if (encoder) {
        if (frameCommands_ && pools_[0]) {
            flushThroughPools(*encoder);
        } else {
            flushThroughRing(encoder);
        }
    }
    for (size_t i = 0; i < batchCount_; ++i) {
        batches_[i].texture.reset();
        batches_[i].vertices.clear();
    }
    batchCount_ = 0;
    mergeFloor_ = 0;
    std::fill(bins_.begin(), bins_.end(), Bin{});
    return stats_.drawCalls;
}

} // namespace ql
