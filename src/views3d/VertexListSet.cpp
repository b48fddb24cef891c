#include "views3d/VertexListSet.h"

#include <cstdio>

#include "core/Log.h"
#include "render/RenderToolkit.h"
#include "render/device/UploadBufferPool.h"

namespace ql {

bool battleMirrored = false;

bool MeshBatchSink::beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t state,
                                       const QuadRect&) {
    texture_ = texture;
    state_ = state;
    return true;
}

void MeshBatchSink::announceStrip(int n) {
    if (n <= 0) {
        return;
    }
    strips_.push_back({static_cast<uint32_t>(vertices_.size()), static_cast<uint32_t>(n), state_, texture_});
}

void MeshBatchSink::addVertex(float x, float y, float u, float v, const std::array<float, 4>& rgba) {
    vertices_.push_back({x, y, u, v, rgba});
}

void MeshBatchSink::clear() {
    vertices_.clear();
    strips_.clear();
    texture_.reset();
    state_ = 0;
}

namespace {
const std::vector<uint32_t> kVertexListNoSpans;
} // namespace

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

const std::vector<uint32_t>& VertexListSet::spans(size_t i) const {
    return i < spans_.size() ? spans_[i] : kVertexListNoSpans;
}

void VertexListSet::setSortedSpans(size_t i, bool sorted) {
    if (i < lists_.size()) {
        sorted_.set(i, sorted);
    }
}

void VertexListSet::setViewParams(bool mirrored) {
    // The viewport's billboard length 6.25 and the battle's 300 / 48 are one length.
    const float s = kBattleAxisLength;
    params.axisA = {mirrored ? -s : s, 0.0f, 0.0f};
    params.axisB = {0.0f, mirrored ? s : -s, 0.0f};
    params.scalePair = {300.0f, -300.0f};
    params.angle1 = 180.0f;
    params.angle2 = mirrored ? 0.0f : 180.0f;
    setSortedSpans(4, true);
    setSortedSpans(6, true);
}

std::unique_ptr<VertexListSet> VertexListSet::createViewportSet(const std::shared_ptr<ql3dContext>& device) {
    auto set = std::make_unique<VertexListSet>(7, device);
    set->setViewParams(false);
    return set;
}

std::unique_ptr<VertexListSet> VertexListSet::createBattleSet(const std::shared_ptr<ql3dContext>& device) {
    auto set = std::make_unique<VertexListSet>(7, device);
    set->setViewParams(battleMirrored);
    if (device != nullptr) {
        set->ownRenderer_ = std::make_unique<BatchRenderer>(device);
        set->ownRenderer_->beginFrame(1024, 1024);
    }
    return set;
}

} // namespace ql
