#include "render/graph/FrameGraph.h"

#include "render/graph/GraphResources.h"
#include "render/graph/TransientBuffer.h"

namespace ql {

FrameGraph::FrameGraph(int workerCount, std::shared_ptr<GpuResourcePool> pool)
    : pool_(std::move(pool)), graph_(workerCount, "frame-graph") {
    models_ = static_cast<ModelListResource*>(graph_.addResource(std::make_unique<ModelListResource>()));
    if (pool_) {
        graph_.addService(std::make_unique<GpuResourcePoolService>(pool_));
        palettes_ = graph_.createTransientBuffer(kPaletteUsage, "bone-palettes");
        vertices_ = graph_.createTransientBuffer(kVertexUsage, "skinned-vertex-buffer");
    }
    SkinningPass::add(graph_, graph_.importResource(models_), &skinned_, palettes_, vertices_);
}

bool FrameGraph::beginFrame() {
    // A frame whose passes still run is never overlapped by the next one.
    if (running_ && !endFrame()) return false;
    running_ = graph_.runFrame();
    fenced_ = false;
    return running_;
}

bool FrameGraph::endFrame(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    if (!running_) return false;
    const bool finished = graph_.waitForFrame(kFrameWaitBound) && !graph_.frameRunning();
    // Fenced once, even when the passes run late: whatever they wrote stays busy until the GPU is done.
    if (pool_ && !fenced_) pool_->fenceFrame(commandBuffer);
    fenced_ = true;
    if (!finished) return false;
    running_ = false;
    ++framesCompleted_;
    return true;
}

void FrameGraph::finishFrame() {
    while (running_ && !endFrame()) {
    }
}

} // namespace ql
