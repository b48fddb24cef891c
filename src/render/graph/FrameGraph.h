#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/device/GpuResourcePool.h"
#include "render/graph/RenderGraph.h"
#include "render/graph/SkinningPass.h"

// The game's per-frame render graph: the frame code lists the skinned models it draws, starts the graph
// when it begins recording the frame (the passes run on the graph's workers while the main thread records)
// and waits for it before the frame's draws read what the passes made. Main thread only.

namespace ql {

class FrameGraph {
public:
    // A wait this long for a frame's passes is reported and the frame goes on without their results.
    static constexpr std::chrono::milliseconds kFrameWaitBound{250};

    // Usage of the bone-palette buffers (uniform data) and of the skinned-vertex buffers.
    static constexpr uint32_t kPaletteUsage = 4;
    static constexpr uint32_t kVertexUsage = 1;

    // With a resource pool, the skinning pass writes the deformed vertices and each model's bone palette
    // into per-frame GPU buffers from it, which endFrame fences on the frame's command buffer.
    explicit FrameGraph(int workerCount = 2, std::shared_ptr<GpuResourcePool> pool = nullptr);
    FrameGraph(const FrameGraph&) = delete;
    FrameGraph& operator=(const FrameGraph&) = delete;

    // The skinned models of the coming frame (kept until changed; the models must outlive the frame).
    std::vector<const ModelInstance*>& models() { return models_->instances; }
    // Starts the frame's passes; false (reported by the graph) when it could not start.
    bool beginFrame();
    // Waits (bounded) for the passes of the frame begun last, then fences the frame's pooled buffers on
    // `commandBuffer` (they are reused once it completes); false when none ran or the bound ran out. When
    // the bound ran out the frame stays open: passesRunning() holds, the next endFrame waits for it again
    // and beginFrame starts nothing until it is done.
    bool endFrame(const std::shared_ptr<CommandBuffer>& commandBuffer = nullptr);
    // Whether a pass of the last frame still runs: while it does, the frame code leaves the model list,
    // the listed models and skinnedVertices() alone.
    bool passesRunning() { return running_ && graph_.frameRunning(); }
    // Waits, however long it takes, for the last frame's passes (before a listed model goes away).
    void finishFrame();
    GpuResourcePool* resourcePool() const { return pool_.get(); }

    // The deformed vertices of the last completed frame.
    const SkinnedVertexResource& skinnedVertices() const { return *skinned_; }
    RenderGraph& graph() { return graph_; }
    const RenderGraph& graph() const { return graph_; }
    uint64_t framesCompleted() const { return framesCompleted_; }

private:
    std::shared_ptr<GpuResourcePool> pool_;
    RenderGraph graph_;
    TransientBuffer* palettes_ = nullptr;
    TransientBuffer* vertices_ = nullptr;
    ModelListResource* models_ = nullptr;
    SkinnedVertexResource* skinned_ = nullptr;
    bool running_ = false;
    bool fenced_ = false;
    uint64_t framesCompleted_ = 0;
};

} // namespace ql
