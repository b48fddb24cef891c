#pragma once

// A node graph whose evaluation pass runs inside a command buffer of the render device: each pass takes
// a new command buffer from the device's main queue, hands it to the nodes, evaluates, commits and
// waits for it. Without a device the pass runs as in a plain graph (image nodes are then not ready).

#include <memory>

#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"

namespace ql {

class GpuNodeGraph : public NodeGraph {
public:
    static std::shared_ptr<GpuNodeGraph> create(std::shared_ptr<ql3dContext> device = nullptr);
    GpuNodeGraph();
    // A GraphRenderContext* gives the graph its device (null: none); the nodes keep the graph's own
    // context, whose command buffer exists only during a pass.
    void setContext(void* value) override;
    bool evaluate() override;
    const GraphRenderContext& context() const { return context_; }

protected:
    std::shared_ptr<NodeGraph> makeEmptyCopy() const override;

private:
    void begin();
    void end();
    GraphRenderContext context_;
};

} // namespace ql
