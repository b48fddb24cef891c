/*
 * Draws a quad over the whole target into one or more textures, using a fragment program supplied
 * by the derived node. Both validate and render first compare the context's device with the one
 * the node's objects were made on, and drop those objects when it differs. render then makes
 * whatever is missing among targets, pass description and pipeline, opens an encoder and lets
 * encode bind state, resources and transforms before the draw. The versions of the output ports
 * are raised last, after the encoder has ended. The quad and the depth state are shared between
 * nodes through weak references, so they live as long as some node holds them.
 */
#include "graph/RenderPassNode.h"

#include "graph/ValueNodes.h"

#include <cstring>
#include <mutex>
#include <string>

#include "core/MappedBuffer.h"
#include "render/device/DepthStencilStateCache.h"
#include "graph/FilterNodes.h"
#include "graph/GraphAsset.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "graph/UvTextureNode.h"
#include "reflection/FieldVisitor.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/RenderTypes.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr const char* kQuadVertexName = "graph_quad_vert";
// The attribute locations match the two vertex layouts made in loadPipeline, and the block holds
// model before projection, in the order setupTransforms copies them.
constexpr const char* kQuadVertexGlsl = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(std140) uniform VertexUniforms1 { mat4 model; mat4 projection; };
out vec2 vUv;
void main() { vUv = uv; gl_Position = projection * model * vec4(position, 0.0, 1.0); }
)";

// Finds a shader stage in the way the device needs: GL compiles the given source, the null device
// takes only the name, and any other device looks the name up in a library. A builder replaces the
// device's library altogether; a name it lacks is not looked up in the other one.
std::shared_ptr<ShaderFunction> stageOf(ql3dContext& device, const char* name, bool vertex, const char* glsl,
                                        const std::shared_ptr<ShaderLibrary>& builder = nullptr) {
    if (auto* gl = glObjectOf<GlContext>(&device)) return gl->createShaderFunction(name, vertex, glsl);
    if (auto* null = dynamic_cast<NullContext*>(&device)) return null->createShaderFunction(name);
    auto library = builder ? builder : device.shaderLibrary();
    return library ? library->getProgramByName(name) : nullptr;
}

// Whether `madeFor` refers to this very device, still alive. Devices are told apart by their ownership,
// not their address: the weak reference keeps the old device's control block, so a device made later at
// the same address never passes for the one something was made on. A device that no shared pointer owns
// never matches (what is made for it is made again).
bool isSameDevice(const std::weak_ptr<ql3dContext>& madeFor, ql3dContext& device) {
    const std::weak_ptr<ql3dContext> self = device.weak_from_this();
    // When neither reference orders before the other, both share one control block and so mean the
    // same object.
    return !madeFor.expired() && !madeFor.owner_before(self) && !self.owner_before(madeFor);
}

// The depth-stencil state of every render-pass pass (depth test off, compare always), made once per device
// and shared by all nodes; held by the nodes, so that it goes with the last of them.
std::shared_ptr<DepthStencilState> renderPassDepthState(const std::shared_ptr<ql3dContext>& device) {
    static std::mutex mutex;
    static std::weak_ptr<ql3dContext> madeFor;
    static std::weak_ptr<DepthStencilState> cached;
    std::lock_guard<std::mutex> lock(mutex);
    // The state can be gone while its device lives on, once the last node has let go of it; then
    // it is made again.
    if (isSameDevice(madeFor, *device)) {
        if (auto state = cached.lock()) return state;
    }
    auto state = DepthTestStateCache(device).get(false);
    // One device is remembered at a time. When nodes on devices A and B take turns, each request
    // replaces the entry, but a node on A keeps the state it already holds.
    madeFor = device;
    cached = state;
    return state;
}

} // namespace

RenderPassNode::RenderPassNode() : RenderPassNode(false, {"texture"}) {}

RenderPassNode::RenderPassNode(bool hasTargetInput, std::vector<std::string> outputNames)
    : hasTargetInput_(hasTargetInput), outputNames_(std::move(outputNames)),
      targetInput_(std::make_unique<DefaultTextureSource>()) {
    // An empty list becomes one output and a long one is cut, so outputCount_ is at least 1 and
    // stays within the per-output arrays.
    if (outputNames_.empty()) outputNames_.push_back("texture");
    if (outputNames_.size() > kMaxOutputs) outputNames_.resize(kMaxOutputs);
    outputCount_ = outputNames_.size();
    outputFormats_.push_back(PixelFormat::kRgba8);
    // The default UV texture needs a device: the first render puts it in.
    if (hasTargetInput_) targetInput_->createPort(*this, "target", nullptr);
    for (size_t i = 0; i < outputCount_; ++i) {
        // The port is given the address of its array element, so the elements have to stay where
        // they are; followDevice empties them in place.
        outputPorts_[i] = addTextureOutput(*this, &outputTextures_[i], outputNames_[i].c_str());
    }
    markDirty(); // the first pass draws whatever the inputs say
}

RenderPassNode::~RenderPassNode() = default;

// The pointer is kept, not the context's contents, so the context has to outlive its use here.
// Null is allowed and makes validate report an error.
void RenderPassNode::setContext(void* value) { context_ = static_cast<GraphRenderContext*>(value); }

ql3dContext* RenderPassNode::device() const { return context_ != nullptr ? context_->device.get() : nullptr; }

void RenderPassNode::validate() {
    ql3dContext* device = context_ != nullptr ? context_->device.get() : nullptr;
    // A null context also passes a null device and command buffer, so the links count as missing
    // without anything being dereferenced.
    const bool linked =
        validateRequiredLinks(context_, device, context_ != nullptr ? context_->commandBuffer.get() : nullptr);
    if (!linked) return;
    // A node whose pass or programs cannot be made would draw nothing and still announce new content:
    // it is held in error instead, so that linked nodes keep what they have.
    followDevice(*device);
    // setErrorIf only raises the flag, which validateRequiredLinks has just cleared, so a node
    // recovers as soon as both builds succeed.
    setErrorIf(!ensurePass(*device) || !loadPipeline(*device), "the pass or its programs failed to build");
}

// Drops what was made on another device and remembers the new one. Size, write masks and the
// transform are plain values and stay.
void RenderPassNode::followDevice(ql3dContext& device) {
    if (isSameDevice(stateDevice_, device)) return;
    stateDevice_ = device.weak_from_this();
    outputTargets_ = {};
    // The output ports are bound to these elements, so clearing them keeps linked nodes from being
    // handed a texture of the old device.
    outputTextures_ = {};
    passTarget_.reset();
    pass_.reset();
    // Gives a build that failed on the old device a fresh attempt on the new one.
    pipelineTried_ = false;
    pipeline_.reset();
    quad_ = QuadGridMesh{};
    depthState_.reset();
    for (auto& stage : blocks_) {
        for (ParameterBlock& block : stage) block = ParameterBlock{};
    }
    // render puts a default texture of the current device back in when it finds none.
    targetInput_->defaultTexture.reset();
}

void RenderPassNode::accept(FieldVisitor& visitor) {
    static const char* const kMaskKeys[4] = {"writeMask0", "writeMask1", "writeMask2", "writeMask3"};
    // A changed mask takes effect at the next loadPipeline, which compares the masks with those
    // its pipeline was built from.
    for (int i = 0; i < 4; ++i) writeMasks_[static_cast<size_t>(i)] = visitor.visitInt(writeMasks_[static_cast<size_t>(i)], kMaskKeys[i], 255);
    ReflectedObject::accept(visitor);
}

// Only stores the numbers. The range check is in render, and ensureOutputs replaces targets of
// another size at the next pass.
void RenderPassNode::setOutputSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
}

bool RenderPassNode::ensurePass(ql3dContext& device) {
    // One description per device is enough: it holds actions and clear values but no size or
    // texture, so a resize leaves it usable.
    if (pass_) return true;
    RenderPassDesc desc;
    for (size_t i = 0; i < outputCount_; ++i) {
        desc.colorAttachments[i].loadAction = 2; // clear to transparent black
        desc.colorAttachments[i].storeAction = 1;
    }
    desc.setDepthClear(1.0f);
    pass_ = device.createPassDescription(desc);
    return pass_ != nullptr;
}

bool RenderPassNode::loadPipeline(ql3dContext& device) {
    // Failure is remembered as well: validate and render both come here, and a program that did
    // not build is tried again only after the masks or the device have changed.
    if (pipelineTried_ && pipelineMasks_ == writeMasks_) return pipeline_ != nullptr;
    // Recorded before the work starts, so that each early return below counts as an attempt too.
    pipelineTried_ = true;
    pipelineMasks_ = writeMasks_;
    pipeline_.reset();
    const GraphFragmentProgram program = fragmentProgram();
    if (program.name == nullptr) return false;
    RenderPipelineDesc desc;
    const std::shared_ptr<ShaderLibrary> builder = context_ != nullptr ? context_->programBuilder : nullptr;
    desc.vertexFunction = stageOf(device, kQuadVertexName, true, kQuadVertexGlsl, builder);
    desc.fragmentFunction = stageOf(device, program.name, false, program.glsl, builder);
    if (!desc.vertexFunction || !desc.fragmentFunction) return false;
    // Positions from vertex buffer 0, texture coordinates from vertex buffer 1 (two floats each).
    for (uint32_t stream = 0; stream < 2; ++stream) {
        VertexLayout layout;
        layout.bufferIndex = stream;
        // Two floats of four bytes each, tightly packed.
        layout.stride = 8;
        layout.attributes.push_back(VertexAttribute{stream, 29, 0, stream == 0 ? "position" : "uv", 0, stream});
        desc.vertexLayouts.push_back(layout);
    }
    desc.cullMode = 0;
    desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
    for (size_t i = 0; i < outputCount_; ++i) {
        desc.colorAttachments[i].pixelFormat = outputFormat(i);
        // Only the low eight bits of the stored number count: -1 gives 255 and 256 gives 0.
        desc.colorAttachments[i].writeMask = static_cast<uint32_t>(writeMasks_[i]) & 0xFFu;
    }
    pipeline_ = device.createRenderPipeline(desc);
    ++pipelinesMade_;
    // Storing the mesh in the node is what keeps the shared buffers alive, since fullViewportQuad
    // itself holds only weak references.
    quad_ = fullViewportQuad(device);
    return pipeline_ != nullptr;
}

void RenderPassNode::encode(ql3dRenderEncoder& encoder) {
    if (!pipeline_) return;
    encoder.setPipelineState(pipeline_);
    // Fetched at the first draw and then held by the node until the device changes. context_ is
    // not checked here because render has done so before calling encode.
    if (!depthState_) depthState_ = renderPassDepthState(context_->device);
    encoder.setDepthStencilState(depthState_);
    if (!quad_.positions || !quad_.uvs || !quad_.indices) return;
    encoder.setVertexBuffer(quad_.positions, 0, 0);
    encoder.setVertexBuffer(quad_.uvs, 0, 1);
    // The node's own resources go in first. setupTransforms then fills uniform index 1 of both
    // stages, so anything bindResources places at that index is replaced.
    bindResources(encoder);
    setupTransforms(encoder);
    encoder.drawIndexed(4, quad_.indexCount(), 0, quad_.indices, 0, 1); // triangles over the whole target
}

void RenderPassNode::bindTextureSource(ql3dRenderEncoder& encoder, TextureSource& source, uint32_t index) {
    auto texture = source.getTexture(device());
    encoder.setFragmentTexture(texture, index);
    // A source without its own sampler leaves the sampler at this index as it is.
    if (source.ownSampler) encoder.setFragmentSamplerState(source.getSampler(device()), index);
}

void RenderPassNode::uploadFragmentBytes(ql3dRenderEncoder& encoder, const void* bytes, size_t size, uint32_t index) {
    uploadBytes(encoder, bytes, size, index, false);
}

void RenderPassNode::uploadVertexBytes(ql3dRenderEncoder& encoder, const void* bytes, size_t size, uint32_t index) {
    uploadBytes(encoder, bytes, size, index, true);
}

void RenderPassNode::uploadBytes(ql3dRenderEncoder& encoder, const void* bytes, size_t size, uint32_t index, bool vertex) {
    if (index > 3 || bytes == nullptr || size == 0) return;
    // Rounded up to a multiple of 16: 20 bytes give 35 / 16 = 2 blocks, so 32 bytes, while 16 stay
    // 16.
    const size_t padded = (size + 15) / 16 * 16;
    // Inside a GPU graph's pass the bytes go into a range of the pass's transient batch.
    if (context_ != nullptr && context_->batch && context_->commandBuffer) {
        // The padded copy is zero-filled, so the tail has a known value and the caller's memory is
        // not read beyond size.
        std::vector<uint8_t> data(padded, 0);
        std::memcpy(data.data(), bytes, size);
        const UploadBufferPool::Placed placed = context_->batch->upload(data.data(), static_cast<uint32_t>(padded));
        // When the batch gives no buffer, the upload falls through to the node's own block below.
        if (placed.buffer) {
            if (vertex) {
                encoder.setVertexUniformBuffer(placed.buffer, placed.offset, index);
            } else {
                encoder.setFragmentUniformBuffer(placed.buffer, placed.offset, index);
            }
            return;
        }
    }
    // Each stage and index has its own block, so a vertex upload and a fragment upload at the same
    // index do not disturb each other.
    ParameterBlock& block = blocks_[vertex ? 1 : 0][index];
    // A block already handed to the device is never written again: a change makes a new buffer.
    const bool same = block.buffer && block.bytes.size() == padded && std::memcmp(block.bytes.data(), bytes, size) == 0;
    if (!same) {
        std::vector<uint8_t> data(padded, 0);
        std::memcpy(data.data(), bytes, size);
        block.buffer = device()->createBuffer(padded, 0, 0);
        // A failed creation leaves block.buffer null, which counts as changed at the next call, so
        // the upload is tried again.
        if (!block.buffer) return;
        if (uint8_t* p = block.buffer->map(0, 0, 2)) std::memcpy(p, data.data(), padded);
        block.buffer->unmap();
        block.bytes = std::move(data);
    }
    if (vertex) {
        encoder.setVertexUniformBuffer(block.buffer, 0, index);
    } else {
        encoder.setFragmentUniformBuffer(block.buffer, 0, index);
    }
}

namespace {

// The orthographic projection of the box (column-major, as Matrix4).
Matrix4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Matrix4 m;
    // For the box used below (left -1, right 1) this gives 2 / 2 = 1 and an offset of 0, so x is
    // unchanged. With near -1 and far 1 the z scale is -2 / 2 = -1, which reverses z.
    m.m[0] = 2.0f / (right - left);
    m.m[5] = 2.0f / (top - bottom);
    m.m[10] = -2.0f / (farZ - nearZ);
    m.m[12] = -(right + left) / (right - left);
    m.m[13] = -(top + bottom) / (top - bottom);
    m.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return m;
}

} // namespace

Matrix4 renderPassProjection(const ql3dFramebuffer* target) {
    // The clip-space correction comes row-major from the target; Matrix4 is column-major.
    Matrix4 adjust;
    if (target != nullptr) {
        const std::array<float, 16> rows = target->clipSpaceAdjust();
        // Transposes while copying: row 0, column 3 is rows[3] and lands in m[12].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) adjust.m[4 * c + r] = rows[static_cast<size_t>(4 * r + c)];
    }
    const bool flipped = target != nullptr && target->queryCapability(ql3dFramebuffer::kViewportFlippedQuery);
    Matrix4 projection = adjust;
    // On a flipped target bottom and top change places, which turns the y scale from 2 / 2 = 1
    // into 2 / -2 = -1 and mirrors the picture vertically.
    projection.multiply(orthographic(-1.0f, 1.0f, flipped ? 1.0f : -1.0f, flipped ? -1.0f : 1.0f, -1.0f, 1.0f));
    return projection;
}

void RenderPassNode::setupTransforms(ql3dRenderEncoder& encoder) {
    // Read from the pass target at each draw, because both the clip-space correction and the flip
    // belong to the target.
    const Matrix4 projection = renderPassProjection(passTarget_.get());
    // Two matrices of 16 floats, model first and projection second, as the vertex program's
    // uniform block declares them.
    float vertexConstants[32];
    std::memcpy(vertexConstants, transform.m, sizeof transform.m);
    std::memcpy(vertexConstants + 16, projection.m, sizeof projection.m);
    uploadVertexBytes(encoder, vertexConstants, sizeof vertexConstants, 1);
    const GpuTexture* first = outputTextures_[0].get();
    // Falls back to 1 when the first output has no texture or no width, so a program that divides
    // by the size does not divide by zero.
    const float w = static_cast<float>(first != nullptr && first->desc().width > 0 ? first->desc().width : 1);
    const float h = static_cast<float>(first != nullptr && first->desc().height > 0 ? first->desc().height : 1);
    // Every node's fragment program finds these four floats at index 1: the size of the first
    // output, then half a texel of the target input.
    const float fragmentConstants[4] = {w, h, halfTexel_[0], halfTexel_[1]};
    uploadFragmentBytes(encoder, fragmentConstants, sizeof fragmentConstants, 1);
}

QuadGridMesh fullViewportQuad(ql3dContext& device) {
    static std::mutex mutex;
    static std::weak_ptr<ql3dContext> madeFor;
    static std::weak_ptr<GpuBuffer> positions, uvs, indices;
    static int32_t cells = 0;
    std::lock_guard<std::mutex> lock(mutex);
    QuadGridMesh mesh;
    if (isSameDevice(madeFor, device)) {
        mesh.positions = positions.lock();
        mesh.uvs = uvs.lock();
        mesh.indices = indices.lock();
        mesh.n = cells;
        // All three buffers must still be alive; if even one has gone, the whole mesh is built
        // anew so that its parts belong together.
        if (mesh.positions && mesh.uvs && mesh.indices) return mesh;
    }
    // The mesh builder needs a shared pointer to the device, so a device that none owns gets an
    // empty mesh.
    const std::shared_ptr<ql3dContext> owner = device.weak_from_this().lock();
    if (!owner) return QuadGridMesh{};
    // The full viewport in normalised device coordinates.
    mesh = makeQuadGridMesh(owner, kFullViewportGridCells, {-1.0f, -1.0f, 1.0f, 1.0f});
    if (!mesh.positions || !mesh.uvs || !mesh.indices) return QuadGridMesh{};
    // The shared entry is replaced only after a complete build, so a failed one leaves it as it
    // was.
    madeFor = owner;
    positions = mesh.positions;
    uvs = mesh.uvs;
    indices = mesh.indices;
    cells = mesh.n;
    return mesh;
}

// Brings targets, textures and pass target to the current size. The size must already be checked:
// a negative number would turn into a huge one in the casts to uint32.
bool RenderPassNode::ensureOutputs(ql3dContext& device) {
    bool changed = false;
    for (size_t i = 0; i < outputCount_; ++i) {
        const auto& target = outputTargets_[i];
        if (target && target->width() == static_cast<uint32_t>(width_) && target->height() == static_cast<uint32_t>(height_)) {
            continue;
        }
        outputTargets_[i] = device.createRenderTarget(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                                      outputFormat(i), 0, 0, 0, 1);
        outputTextures_[i] = outputTargets_[i] ? outputTargets_[i]->colorAttachment(0) : nullptr;
        // The empty target fails the size test at the next call, so this output is tried again
        // then, while outputs already made at the right size are kept.
        if (!outputTextures_[i]) return false;
        changed = true;
    }
    // Also entered when no texture changed but the pass target is missing, which repeats a
    // framebuffer creation that failed before.
    if (changed || !passTarget_) {
        if (outputCount_ == 1) {
            // A single output is drawn into its own target; several need a framebuffer that
            // gathers their textures as attachments of one pass.
            passTarget_ = outputTargets_[0];
        } else {
            FramebufferDesc desc;
            desc.width = static_cast<uint32_t>(width_);
            desc.height = static_cast<uint32_t>(height_);
            desc.colorFormat = outputFormat(0);
            for (size_t i = 0; i < outputCount_; ++i) desc.colorTextures[i] = outputTextures_[i];
            passTarget_ = device.createFramebuffer(desc);
        }
    }
    return passTarget_ != nullptr;
}

void RenderPassNode::render() {
    if (context_ == nullptr || !context_->device || !context_->commandBuffer) return;
    ql3dContext& device = *context_->device;
    // Repeated here although validate does it too, so that render does not depend on validate
    // having seen this same device.
    followDevice(device);
    // A size a document gave (or none yet) outside 1..kMaxSize makes no targets.
    if (width_ < 1 || height_ < 1 || width_ > kMaxSize || height_ > kMaxSize) return;
    // Nothing drawn, nothing announced: without outputs, a pass or a pipeline the node stays as it was.
    if (!ensureOutputs(device) || !ensurePass(device) || !loadPipeline(device)) return;
    std::shared_ptr<ql3dRenderEncoder> encoder = context_->commandBuffer->renderEncoder(pass_, passTarget_);
    if (!encoder) return;
    const std::string label = displayName();
    encoder->pushDebugGroup(label.c_str());
    // The half texel is the target input's; without one (or without its texture) it stays as it was.
    if (hasTargetInput_) {
        if (!targetInput_->defaultTexture) targetInput_->defaultTexture = defaultUvTexture(&device);
        if (auto texture = targetInput_->getTexture(&device)) {
            encoder->setFragmentTexture(texture, kTargetTextureIndex);
            // Half the width of one texel in texture coordinates: a texture 256 wide gives 0.5 /
            // 256 = 0.001953125.
            halfTexel_[0] = 0.5f / static_cast<float>(texture->desc().width > 0 ? texture->desc().width : 1);
            halfTexel_[1] = 0.5f / static_cast<float>(texture->desc().height > 0 ? texture->desc().height : 1);
        }
    }
    encode(*encoder);
    encoder->popDebugGroup();
    encoder->endEncoding();
    ++frames_;
    // Raising the version is how linked nodes learn of new content, as the texture object itself
    // stays the same from pass to pass while the size does.
    for (size_t i = 0; i < outputCount_; ++i) outputPorts_[i]->bumpVersion();
}

SolidColorPassNode::SolidColorPassNode() {
    addColorInput(*this, &colour, "colour")->makeParameter();
    // render makes no targets for a size below 1, so the node starts with a usable one.
    setOutputSize(256, 256);
}

void SolidColorPassNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    // The colour travels as a 64-bit integer, so a value with high alpha bits stays positive in
    // the document. Without an entry it is opaque white.
    colour = static_cast<uint32_t>(visitor.visitInt64(colour, "colour", 0xFFFFFFFF));
}

GraphFragmentProgram SolidColorPassNode::fragmentProgram() const {
    // The block holds a single vec4, the same 16 bytes that bindResources uploads at index 2.
    return {"graph_solid_frag", R"(#version 300 es
precision mediump float;
layout(std140) uniform FragmentUniforms2 { vec4 colour; };
out vec4 fragColor;
void main() { fragColor = colour; }
)"};
}

void SolidColorPassNode::bindResources(ql3dRenderEncoder& encoder) {
    // Red comes from the lowest byte and alpha from the highest: 0xFF0000FF gives 1, 0, 0, 1,
    // which is opaque red.
    const float rgba[4] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f};
    // Index 2, because setupTransforms writes index 1 right after this call.
    uploadFragmentBytes(encoder, rgba, sizeof rgba, 2);
}

// The library can create only types added to it, so a new node type that has to be created by name
// from this library needs a line here.
void registerGpuNodeTypes(NodeTypeLibrary& lib) {
    lib.add<BlendNode>();
    lib.add<ResizeNode>();
    lib.add<PatternGeneratorNode>();
    lib.add<TextureInputNode>();
    lib.add<IntQuadFilterNode>();
    lib.add<FloatPairFilterNode>();
    lib.add<PlainFilterNode>();
    lib.add<ChannelCombineNode>();
    lib.add<IntFilterNode>();
    lib.add<GradientMapNode>();
    lib.add<LevelsNode>();
    lib.add<GeneratorNode>();
    lib.add<UvTextureNode>();
    lib.add<ScalarPairFilterNode>();
    lib.add<RotateNode>();
}

std::shared_ptr<NodeTypeLibrary> renderPassNodeLibrary() {
    // A local static is initialised once, even when several threads arrive together. All callers
    // share this one library, so a type added through one pointer is seen by the others.
    static const std::shared_ptr<NodeTypeLibrary> library = [] {
        auto lib = std::make_shared<NodeTypeLibrary>();
        registerGpuNodeTypes(*lib);
        return lib;
    }();
    return library;
}

} // namespace ql
