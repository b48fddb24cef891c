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
    if (running_) endFrame();
    running_ = graph_.runFrame();
    return running_;
}

bool FrameGraph::endFrame(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    if (!running_) return false;
    running_ = false;
    const bool finished = graph_.waitForFrame(kFrameWaitBound);
    // Fenced even when the passes ran late: whatever they wrote stays busy until the GPU is done.
    if (pool_) pool_->fenceFrame(commandBuffer);
    if (!finished) return false;
    ++framesCompleted_;
    return true;
}

} // namespace ql
