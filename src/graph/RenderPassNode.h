#pragma once

// Graph nodes that produce images: each evaluation draws one full-target pass into the node's render
// target on the command buffer the graph was given, with the class's fragment program, its textures and
// its parameter block; then counts the frame and announces the new content on each of its texture
// outputs, so that linked nodes see the change.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/ReflectedObject.h"
#include "core/Matrix4.h"
#include "render/device/MeshQuadGrid.h"

namespace ql {

class CommandBuffer;
class DepthStencilState;
class FieldVisitor;
class GpuBuffer;
class GpuTexture;
class NodeTypeLibrary;
class PassDescription;
class RenderPipelineState;
class ShaderFunction;
class ShaderLibrary;
class TexturePort;
class TextureSource;
class UploadBufferPool;
class DefaultTextureSource;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;

// What a graph of render-pass nodes draws with; handed to the nodes through NodeGraph::setContext.
struct GraphRenderContext {
    // A GPU graph's batch of transient uniform ranges: 1024-byte blocks of uniform usage (4).
    static constexpr uint32_t kBatchBlockSize = 1024;
    static constexpr uint32_t kBatchUsage = 4;

    std::shared_ptr<ql3dContext> device;
    std::shared_ptr<CommandBuffer> commandBuffer;   // empty between passes
    std::shared_ptr<UploadBufferPool> batch;        // made by the first pass on a device
    std::shared_ptr<ShaderLibrary> programBuilder;  // the device's shader-program builder
};

// A fragment program of the graph nodes: its name, and its GLSL ES 3.0 text for the OpenGL ES device.
// The full-screen vertex stage gives "vUv" (0..1, v up) and "gl_FragCoord"; textures are "texture0".. and
// the parameter block is "FragmentUniforms2".
struct GraphFragmentProgram {
    const char* name = nullptr;
    const char* glsl = nullptr;
};

class RenderPassNode : public ReflectedObject {
public:
    static constexpr int32_t kMaxSize = 8192;

    static constexpr size_t kMaxOutputs = 4;
    // The fragment texture index the target input is bound to.
    static constexpr uint32_t kTargetTextureIndex = 10;

    // One RGBA8 output "texture", no target input.
    RenderPassNode();
    // One texture output per name (1 to 4; names past the fourth are dropped, no name gives "texture"), each
    // a colour attachment of the pass; with a target input, a texture input "target" (the default UV
    // texture while unlinked) bound as fragment texture 10 whose half texel goes to the fragment constants.
    RenderPassNode(bool hasTargetInput, std::vector<std::string> outputNames);
    ~RenderPassNode() override;
    int32_t category() const override { return 7; }
    void setContext(void* value) override; // a GraphRenderContext*
    // Not ready without a device or a command buffer, nor while its pass object
    // or its pipeline (the class's fragment program with the full-target vertex stage) cannot be made on
    // the device. A node that cannot draw never announces new content.
    void validate() override;
    void accept(FieldVisitor& visitor) override;
    void evaluate() override { render(); }

    void setOutputSize(int32_t width, int32_t height);
    // The model matrix of the pass's quad (identity: the quad covers the whole target).
    Matrix4 transform;
    // Half a texel of the target input's texture as last drawn (0 until then, and without a target input).
    std::array<float, 2> halfTexel() const { return {halfTexel_[0], halfTexel_[1]}; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Output i's render target and texture (null past the outputs or before the first pass).
    std::shared_ptr<ql3dFramebuffer> target(size_t i = 0) const { return i < kMaxOutputs ? outputTargets_[i] : nullptr; }
    std::shared_ptr<GpuTexture> outputTexture(size_t i = 0) const { return i < kMaxOutputs ? outputTextures_[i] : nullptr; }
    size_t outputCount() const { return outputCount_; }
    bool hasTargetInput() const { return hasTargetInput_; }
    // The pipelines made so far (a new one only when the device or a write mask changes).
    int32_t pipelinesMade() const { return pipelinesMade_; }
    // The passes drawn so far.
    int32_t frames() const { return frames_; }

protected:
    // The class's fragment program (none: the node cannot draw and is held in error).
    virtual GraphFragmentProgram fragmentProgram() const { return {}; }
    // Binds the class's textures and parameter block.
    virtual void bindResources(ql3dRenderEncoder&) {}
    // Binds the pipeline, the resources and draws the full-target quad.
    virtual void encode(ql3dRenderEncoder& encoder);
    void render();
    ql3dContext* device() const;
    void bindTextureSource(ql3dRenderEncoder& encoder, TextureSource& source, uint32_t index);
    // Sends size bytes to fragment (or vertex) parameter block `index` 0..3 (rounded up to 16 bytes).
    void uploadFragmentBytes(ql3dRenderEncoder& encoder, const void* bytes, size_t size, uint32_t index);
    void uploadVertexBytes(ql3dRenderEncoder& encoder, const void* bytes, size_t size, uint32_t index);
    // Vertex block 1: the model matrix and the projection (with the device's clip-space correction);
    // fragment block 1: the target size and the half-texel of the target.
    void setupTransforms(ql3dRenderEncoder& encoder);

    std::array<int32_t, 4> writeMasks_{255, 255, 255, 255};
    // Pixel format per output; an output without an entry gets format 0 (the device's own colour format).
    std::vector<uint32_t> outputFormats_;

private:
    uint32_t outputFormat(size_t i) const { return i < outputFormats_.size() ? outputFormats_[i] : 0; }
    // Makes the output textures of the current size (those of the right size stay) and the pass's target.
    bool ensureOutputs(ql3dContext& device);
    // Everything the node made on a device (outputs, pass, pipeline, quad, depth state, parameter blocks,
    // the default target texture) is let go when it meets another device: objects of a device are never
    // used on a later one, even one that lives at the same address.
    void followDevice(ql3dContext& device);
    // The pass object and the pipeline, made once for the device (the pipeline again when a write mask
    // changes); false when the device cannot make them (a failed pipeline is not tried again until then).
    bool ensurePass(ql3dContext& device);
    bool loadPipeline(ql3dContext& device);

    GraphRenderContext* context_ = nullptr;
    // Set by each class (setOutputSize) before it renders.
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool hasTargetInput_ = false;
    size_t outputCount_ = 0;
    std::vector<std::string> outputNames_;
    std::unique_ptr<DefaultTextureSource> targetInput_;
    std::shared_ptr<PassDescription> pass_;
    std::array<std::shared_ptr<ql3dFramebuffer>, kMaxOutputs> outputTargets_{};
    std::array<std::shared_ptr<GpuTexture>, kMaxOutputs> outputTextures_{};
    std::array<TexturePort*, kMaxOutputs> outputPorts_{};
    // What the pass draws into: output 0's target, or one framebuffer over every output texture.
    std::shared_ptr<ql3dFramebuffer> passTarget_;
    float halfTexel_[2] = {0.0f, 0.0f};
    int32_t frames_ = 0;
    int32_t pipelinesMade_ = 0;
    std::array<int32_t, 4> pipelineMasks_{};
    std::weak_ptr<ql3dContext> stateDevice_; // the device everything below was made on
    bool pipelineTried_ = false;
    std::shared_ptr<RenderPipelineState> pipeline_;
    QuadGridMesh quad_;
    std::shared_ptr<DepthStencilState> depthState_;
    struct ParameterBlock {
        std::shared_ptr<GpuBuffer> buffer;
        std::vector<uint8_t> bytes;
    };
    void uploadBytes(ql3dRenderEncoder& encoder, const void* bytes, size_t size, uint32_t index, bool vertex);
    ParameterBlock blocks_[2][4]; // [fragment, vertex][index]
};

// The cached full-viewport grid mesh (-1..1 on both axes, kFullViewportGridCells x kFullViewportGridCells
// cells: a position buffer, a texture-coordinate buffer and a 16-bit index buffer, makeQuadGridMesh), made on
// first use for the device and shared by every render-pass node that draws on it; made again when one of
// its buffers has gone or it was made for another device.
inline constexpr int32_t kFullViewportGridCells = 1;

// The projection of a pass into the target: orthographic over (-1, 1) on every axis, bottom and top exchanged
// when the target answers its viewport-flipped capability query, times the target's clip-space correction.
Matrix4 renderPassProjection(const ql3dFramebuffer* target);
QuadGridMesh fullViewportQuad(ql3dContext& device);

// Fills its target with one colour (packed RGBA8 input "colour").
class SolidColorPassNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Solid colour";
    SolidColorPassNode();
    const char* typeName() const override { return kTypeName; }
    void accept(FieldVisitor& visitor) override;

    uint32_t colour = 0xFFFFFFFFu;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// The library of the render-pass node classes.
std::shared_ptr<NodeTypeLibrary> renderPassNodeLibrary();

} // namespace ql
