#pragma once

// Graph nodes that produce images: each evaluation draws one full-target pass into the node's render
// target on the command buffer the graph was given, then counts a new frame on its output "image" so
// that linked nodes see new content.

#include <array>
#include <cstdint>
#include <memory>

#include "graph/ReflectedObject.h"

namespace ql {

class CommandBuffer;
class FieldVisitor;
class NodeTypeLibrary;
class PassDescription;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;

// What a graph of render-pass nodes draws with; handed to the nodes through NodeGraph::setContext.
struct GraphRenderContext {
    std::shared_ptr<ql3dContext> device;
    std::shared_ptr<CommandBuffer> commandBuffer; // empty between passes
};

class RenderPassNode : public ReflectedObject {
public:
    static constexpr int32_t kMaxSize = 8192;

    RenderPassNode();
    ~RenderPassNode() override;
    int32_t category() const override { return 7; }
    void setContext(void* value) override; // a GraphRenderContext*
    // Not ready without a device, a command buffer or a size within 1..kMaxSize.
    void validate() override;
    void accept(FieldVisitor& visitor) override;
    void evaluate() override { render(); }

    void setOutputSize(int32_t width, int32_t height);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const std::shared_ptr<ql3dFramebuffer>& target() const { return target_; }
    int32_t frames() const { return frames_; }

protected:
    // Binds the class's pipeline, parameters and textures and draws.
    virtual void encode(ql3dRenderEncoder& encoder);
    void render();

    std::array<int32_t, 4> writeMasks_{255, 255, 255, 255};

private:
    GraphRenderContext* context_ = nullptr;
    int32_t width_ = 256;
    int32_t height_ = 256;
    std::shared_ptr<PassDescription> pass_;
    std::shared_ptr<ql3dFramebuffer> target_;
    int32_t targetWidth_ = 0;
    int32_t targetHeight_ = 0;
    int32_t frames_ = 0;
};

// Fills its target with one colour (packed RGBA8 input "colour").
class SolidColorPassNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Solid colour";
    SolidColorPassNode();
    const char* typeName() const override { return kTypeName; }
    void accept(FieldVisitor& visitor) override;

    uint32_t colour = 0xFFFFFFFFu;

protected:
    void encode(ql3dRenderEncoder& encoder) override;
};

// The library of the render-pass node classes.
std::shared_ptr<NodeTypeLibrary> renderPassNodeLibrary();

} // namespace ql
