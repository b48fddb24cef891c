/*
 * Runs the evaluation of a node graph inside one command buffer of the render device and blocks
 * until the device has finished it. The nodes hold a pointer to the graph's own context, so begin
 * and end change what they see by filling and clearing that context. A change of device drops the
 * batch, and the next pass makes a new one.
 */
#include "graph/GpuNodeGraph.h"

#include "render/device/CommandBuffer.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"

namespace ql {

std::shared_ptr<GpuNodeGraph> GpuNodeGraph::create(std::shared_ptr<ql3dContext> device) {
    auto graph = std::make_shared<GpuNodeGraph>();
    graph->adoptDevice(std::move(device));
    return graph;
}

void GpuNodeGraph::adoptDevice(std::shared_ptr<ql3dContext> device) {
    // The batch was made by the old device, so it is kept only while the device stays the same.
    if (device != context_.device) {
        context_.batch.reset();
        context_.programBuilder = device ? device->shaderLibrary() : nullptr;
    }
    context_.device = std::move(device);
}

GpuNodeGraph::GpuNodeGraph() { NodeGraph::setContext(&context_); }

GpuNodeGraph::GpuNodeGraph(const GpuNodeGraph& source) : NodeGraph(source) {
    // The command buffer is left out because it belongs to a running pass of the source.
    context_.device = source.context_.device;
    context_.batch = source.context_.batch;
    context_.programBuilder = source.context_.programBuilder;
    NodeGraph::setContext(&context_);
}

void GpuNodeGraph::setContext(void* value) {
    auto* given = static_cast<GraphRenderContext*>(value);
    adoptDevice(given != nullptr ? given->device : nullptr);
    NodeGraph::setContext(&context_);
}

void GpuNodeGraph::begin() {
    if (!context_.device) return;
    if (!context_.batch)
        context_.batch = context_.device->createUploadBatch(GraphRenderContext::kBatchBlockSize, GraphRenderContext::kBatchUsage);
    if (auto queue = context_.device->mainCommandQueue()) context_.commandBuffer = queue->commandBuffer();
    if (context_.batch && context_.commandBuffer) context_.batch->pushCommandBuffer(context_.commandBuffer);
}

void GpuNodeGraph::end() {
    // Without a command buffer begin pushed nothing onto the batch, so there is nothing to pop or
    // commit.
    if (!context_.commandBuffer) return;
    if (context_.batch) context_.batch->popCommandBuffer();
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

std::shared_ptr<NodeGraph> GpuNodeGraph::makeEmptyCopy() const {
    auto copy = create(context_.device);
    copy->context_.batch = context_.batch;
    copy->context_.programBuilder = context_.programBuilder;
    return copy;
}

} // namespace ql
