#include "render/graph/FrameGraph.h"

namespace ql {

FrameGraph::FrameGraph(int workerCount) : graph_(workerCount, "frame-graph") {
    models_ = static_cast<ModelListResource*>(graph_.addResource(std::make_unique<ModelListResource>()));
    SkinningPass::add(graph_, graph_.importResource(models_), &skinned_);
}

bool FrameGraph::beginFrame() {
    if (running_) endFrame();
    running_ = graph_.runFrame();
    return running_;
}

bool FrameGraph::endFrame() {
    if (!running_) return false;
    running_ = false;
    if (!graph_.waitForFrame(kFrameWaitBound)) return false;
    ++framesCompleted_;
    return true;
}

} // namespace ql
