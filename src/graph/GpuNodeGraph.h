#pragma once

// A node graph whose evaluation pass runs inside a command buffer of the render device: each pass makes the
// context's batch on first use (ql3dContext::createUploadBatch(1024, 4)), takes a new command buffer from the
// device's main queue, begins the batch with it, evaluates, ends the batch, commits and waits for the command
// buffer. The context also keeps the device's shader-program builder (its shader library). Without a device
// the pass runs as in a plain graph (image nodes are then not ready).

#include <memory>

#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"

namespace ql {

class GpuNodeGraph : public NodeGraph {
public:
    static std::shared_ptr<GpuNodeGraph> create(std::shared_ptr<ql3dContext> device = nullptr);
    GpuNodeGraph();
    // The copy's own context shares the source context's device, batch and program builder.
    GpuNodeGraph(const GpuNodeGraph& source);
    // A GraphRenderContext* gives the graph its device (null: none); the nodes keep the graph's own
    // context, whose command buffer exists only during a pass.
    void setContext(void* value) override;
    bool evaluate() override;
    const GraphRenderContext& context() const { return context_; }

protected:
    std::shared_ptr<NodeGraph> makeEmptyCopy() const override;

private:
    void adoptDevice(std::shared_ptr<ql3dContext> device);
    void begin();
    void end();
    GraphRenderContext context_;
};

} // namespace ql
