#include "graph/GpuNodeGraph.h"

#include "render/device/CommandBuffer.h"
#include "render/device/ql3dContext.h"

namespace ql {

std::shared_ptr<GpuNodeGraph> GpuNodeGraph::create(std::shared_ptr<ql3dContext> device) {
    auto graph = std::make_shared<GpuNodeGraph>();
    graph->context_.device = std::move(device);
    return graph;
}

GpuNodeGraph::GpuNodeGraph() { NodeGraph::setContext(&context_); }

void GpuNodeGraph::setContext(void* value) {
    auto* given = static_cast<GraphRenderContext*>(value);
    context_.device = given != nullptr ? given->device : nullptr;
    NodeGraph::setContext(&context_);
}

void GpuNodeGraph::begin() {
    if (!context_.device) return;
    if (auto queue = context_.device->mainCommandQueue()) context_.commandBuffer = queue->commandBuffer();
}

void GpuNodeGraph::end() {
    if (!context_.commandBuffer) return;
    context_.commandBuffer->commit();
    context_.commandBuffer->waitUntilCompleted();
    context_.commandBuffer.reset();
}

bool GpuNodeGraph::evaluate() {
    begin();
    const bool any = NodeGraph::evaluate();
    end();
    return any;
}

std::shared_ptr<NodeGraph> GpuNodeGraph::makeEmptyCopy() const { return create(context_.device); }

} // namespace ql
