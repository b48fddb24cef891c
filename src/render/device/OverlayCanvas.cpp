/*
 * Turns text, rectangles and lines into indexed draws in one vertex format and plays them into a
 * render encoder. begin binds the canvas to the encoder's device, prepares pipelines and pools and
 * uploads the projection; the draw calls then write into ranges taken from the pools, and record
 * turns each filled range into a command; end flushes what is open and replays the list. Lines
 * gather in a shared range, while text and rectangles flush it first, so drawing order is kept.
 * When the device shuts down, a listener releases what was built on it.
 */
#include "render/device/OverlayCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "render/device/CommandBuffer.h"
#include "render/device/DrawCommandList.h"
#include "render/device/GlslSources.h"
#include "render/device/GpuResource.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/StatsOverlay.h"
#include "render/device/gl/GlContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint32_t kVertexBlock = 0x24000;
constexpr uint32_t kIndexBlock = 8192;
constexpr uint32_t kUniformBlock = 4096;
// Uniform ranges start on this boundary: it satisfies every uniform-buffer offset alignment in use.
constexpr uint32_t kUniformStride = 256;
// 16 floats of matrix and 4 of tint, as in the vertex shader's uniform block.
constexpr uint32_t kProjectionBytes = 80;
// With 36-byte vertices this holds 512 of them, and the index size below holds 512 indices, so a
// line range runs out of both after 256 lines.
constexpr uint32_t kLineVertexBytes = 0x4800;
constexpr uint32_t kLineIndexBytes = 1024;
constexpr uint32_t kTriangles = 4;
constexpr uint32_t kTriangleStrip = 5;
constexpr uint32_t kLines = 2;
constexpr uint32_t kIndex16 = 0;
constexpr uint32_t kLuminance8 = 264;
constexpr uint32_t kLuminanceAlpha8 = 265;

constexpr const char* kOverlayVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(std140) uniform VertexUniforms1 {
    mat4 projection;
    vec4 tint;
};
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color * tint;
    gl_Position = projection * vec4(position, 1.0);
}
)";

// Glyph coverage in the red channel (luminance atlases) or in alpha (colour atlases).
constexpr const char* kOverlayTextFragmentLuminanceGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(texture0, vUv).r); }
)";

constexpr const char* kOverlayTextFragmentLuminanceAlphaGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { vec4 t = texture(texture0, vUv); fragColor = vec4(vColor.rgb * t.r, vColor.a * t.a); }
)";

constexpr const char* kOverlayTextFragmentColourGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(texture0, vUv) * vColor; }
)";

// Six indices of a quad of vertices b..b+3 in the order tl, tr, br, bl.
constexpr uint16_t kQuadPattern[6] = {0, 2, 1, 0, 3, 2};

// A sink over two open allocations.
class AllocationSink : public TextQuadSink {
public:
    // The counts are references to the caller's own, so record later sees what was written through
    // the sink.
    AllocationSink(UploadAllocation& vertices, UploadAllocation& indices, uint32_t& vertexCount, uint32_t& indexCount)
        : vertices_(vertices), indices_(indices), vertexCount_(vertexCount), indexCount_(indexCount) {}
    bool hasRoom(uint32_t vertices, uint32_t indices) const override {
        // The vertex count test keeps every vertex within reach of a 16-bit index, whose highest
        // value is 65535.
        return vertices_.remaining() >= static_cast<int32_t>(vertices * sizeof(OverlayVertex)) &&
               indices_.remaining() >= static_cast<int32_t>(indices * 2) && vertexCount_ + vertices <= 65536;
    }
    void addVertex(const OverlayVertex& vertex) override {
        std::memcpy(vertices_.cursor(), &vertex, sizeof vertex);
        vertices_.advance(sizeof vertex);
        ++vertexCount_;
    }
    void addIndex(uint16_t index) override {
        std::memcpy(indices_.cursor(), &index, sizeof index);
        indices_.advance(sizeof index);
        ++indexCount_;
    }
    // Has to be read before a shape's vertices are added, when it is the index its first vertex
    // will get.
    uint32_t baseVertex() const override { return vertexCount_; }

private:
    UploadAllocation& vertices_;
    UploadAllocation& indices_;
    uint32_t& vertexCount_;
    uint32_t& indexCount_;
};

} // namespace

// 0x80FF0000 gives {1, 0, 0, 128 / 255}: red comes first and alpha last.
std::array<float, 4> argbToFloats(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

// Can be resumed: false means the sink is full and nextGlyph names the first glyph not yet
// written; true means none is left. The caller passes the same request with a new sink to go on.
// laidOut makes layout and alignment run once, as a second pass would shift x and y again.
bool layoutTextQuads(TextLayoutRequest& request, TextQuadSink& sink) {
    if (request.font == nullptr) return true;
    if (!request.laidOut) {
        request.font->layoutGlyphs(request.text, request.glyphs, request.width, request.height);
        request.laidOut = true;
        request.nextGlyph = 0;
        // Bits 0 and 1 pick the horizontal alignment, bits 2 and 3 the vertical; a value that
        // matches no case leaves the coordinate as given.
        const uint32_t horizontal = request.flags & 3u;
        if (horizontal == TextAlign::kRight) {
            request.x -= request.width;
        } else if (horizontal == TextAlign::kCentre) {
            // Rounding down puts centred text on a whole pixel: x = 100 and width 31 give 84, not
            // 84.5.
            request.x = std::floor(request.x - request.width / 2.0f);
        }
        const uint32_t vertical = request.flags & 12u;
        if (vertical == TextAlign::kBottom) {
            request.y -= request.height;
        } else if (vertical == TextAlign::kMiddle) {
            request.y -= std::floor(request.height / 2.0f);
        } else if (vertical == TextAlign::kBaseline) {
            request.y -= static_cast<float>(request.font->overlayBaseline());
        }
    }
    const auto c = argbToFloats(request.argb);
    while (request.nextGlyph < request.glyphs.size()) {
        // Room is checked for a whole quad, so a glyph is never split between two draws.
        if (!sink.hasRoom(4, 6)) return false;
        const OverlayGlyph& g = request.glyphs[request.nextGlyph];
        // Atlas coordinates are scaled so that 65535 becomes 1.
        const float u0 = g.u0 / 65535.0f, v0 = g.v0 / 65535.0f, u1 = g.u1 / 65535.0f, v1 = g.v1 / 65535.0f;
        const float x0 = request.x + g.x0, y0 = request.y + g.y0, x1 = request.x + g.x1, y1 = request.y + g.y1;
        const uint32_t base = sink.baseVertex();
        sink.addVertex({x0, y0, 0, u0, v0, c[0], c[1], c[2], c[3]});
        sink.addVertex({x1, y0, 0, u1, v0, c[0], c[1], c[2], c[3]});
        sink.addVertex({x1, y1, 0, u1, v1, c[0], c[1], c[2], c[3]});
        sink.addVertex({x0, y1, 0, u0, v1, c[0], c[1], c[2], c[3]});
        // base makes the pattern relative to this glyph: the third glyph of a range starts at
        // vertex 8 and adds 8, 10, 9, 8, 11, 10.
        for (uint16_t i : kQuadPattern) sink.addIndex(static_cast<uint16_t>(base + i));
        ++request.nextGlyph;
    }
    return true;
}

// The result holds text vertex, text fragment, flat vertex and flat fragment, in that order. The
// atlas format decides how the text fragment reads its texture. Without a GL context and without a
// shader library all four stay null, and ensurePipelines then makes no pipelines.
std::array<std::shared_ptr<ShaderFunction>, 4> overlayShaders(ql3dContext& device, uint32_t atlasFormat) {
    std::array<std::shared_ptr<ShaderFunction>, 4> stages{};
    if (auto* gl = glObjectOf<GlContext>(&device)) {
        const char* text = atlasFormat == kLuminance8        ? kOverlayTextFragmentLuminanceGlsl
                           : atlasFormat == kLuminanceAlpha8 ? kOverlayTextFragmentLuminanceAlphaGlsl
                                                             : kOverlayTextFragmentColourGlsl;
        stages[0] = gl->createShaderFunction("overlay_vert", true, kOverlayVertexGlsl);
        stages[1] = gl->createShaderFunction("overlay_text_frag", false, text);
        stages[2] = stages[0];
        stages[3] = gl->createShaderFunction("overlay_flat_frag", false, glsl::kColouredFragment);
        return stages;
    }
    if (auto library = device.shaderLibrary()) {
        ShaderConstantMap constants;
        // Here the atlas format travels as a program constant to both textured stages; the flat
        // stages are fetched without constants.
        if (atlasFormat == kLuminanceAlpha8) constants.emplace(401, makeShaderConstant(true));
        if (atlasFormat == kLuminance8) constants.emplace(402, makeShaderConstant(true));
        stages[0] = library->getProgramWithConstants(kTexturedPassVertex, constants);
        stages[1] = library->getProgramWithConstants(kTexturedPassFragment, constants);
        stages[2] = library->getProgramByName(kColorPassVertex);
        stages[3] = library->getProgramByName(kColorPassFragment);
    }
    return stages;
}

// ---- Canvas

OverlayCanvas::OverlayCanvas(uint32_t sourceBlendFactor) : sourceBlendFactor_(sourceBlendFactor) {}

OverlayCanvas::~OverlayCanvas() {
    if (isOpen()) end();
    // The listener captures this, so it has to be taken off the device before the canvas goes
    // away.
    if (auto device = device_.lock(); device && shutdownListener_) device->removeShutdownListener(shutdownListener_.get());
}

// Runs as the shutdown listener. An open canvas is ended first, since end still needs the pools
// and the command list. With device_ cleared, the next begin builds everything again, but the font
// is gone too, and drawText does nothing until a new one is set.
void OverlayCanvas::releaseDeviceObjects() {
    if (isOpen()) end();
    vertexPool_.reset();
    indexPool_.reset();
    uniformPool_.reset();
    commands_.reset();
    texturedPipeline_.reset();
    flatPipeline_.reset();
    depthState_.reset();
    shaders_ = {};
    font_.reset();
    request_ = TextLayoutRequest{};
    device_.reset();
}

// The pipelines hold the old shaders, so both are dropped and made again at the next begin. If one
// of the four is null, ensurePipelines replaces all four with the default set.
void OverlayCanvas::setShaders(std::shared_ptr<ShaderFunction> textVertex, std::shared_ptr<ShaderFunction> textFragment,
                               std::shared_ptr<ShaderFunction> flatVertex, std::shared_ptr<ShaderFunction> flatFragment) {
    shaders_ = {std::move(textVertex), std::move(textFragment), std::move(flatVertex), std::move(flatFragment)};
    texturedPipeline_.reset();
    flatPipeline_.reset();
}

// Pipelines are tied to the target's colour and depth formats: they are kept while these stay the
// same and rebuilt otherwise. The target is read through encoder_, which begin must set
// beforehand.
bool OverlayCanvas::ensurePipelines(const std::shared_ptr<ql3dContext>& device) {
    const auto& framebuffer = encoder_->framebuffer();
    if (!framebuffer) return false;
    const FramebufferDesc& target = framebuffer->desc();
    const uint32_t color = targetFormatsOf(target).formats[0];
    const uint32_t depth = depthStencilFormatOf(target);
    if (texturedPipeline_ && flatPipeline_ && color == pipelineColorFormat_ && depth == pipelineDepthFormat_) {
        return true;
    }
    if (!shaders_[0] || !shaders_[1] || !shaders_[2] || !shaders_[3]) {
        const auto texture = font_ ? font_->overlayTexture() : nullptr;
        // Without a font texture the format is 0, which on GL picks the colour-atlas shader.
        shaders_ = overlayShaders(*device, texture ? texture->desc().pixelFormat : 0);
    }
    RenderPipelineDesc desc = StatsOverlay::pipelineDesc(target);
    ColorAttachmentDesc& attachment = desc.colorAttachments[0];
    attachment.sourceRgbBlendFactor = attachment.sourceAlphaBlendFactor = sourceBlendFactor_;
    desc.cullMode = 0;
    desc.vertexFunction = shaders_[0];
    desc.fragmentFunction = shaders_[1];
    texturedPipeline_ = shaders_[0] && shaders_[1] ? device->createRenderPipeline(desc) : nullptr;
    desc.vertexFunction = shaders_[2];
    desc.fragmentFunction = shaders_[3];
    flatPipeline_ = shaders_[2] && shaders_[3] ? device->createRenderPipeline(desc) : nullptr;
    if (!depthState_) {
        DepthStencilDesc always; // compare always on depth and both stencil faces, no writes
        always.depthCompare = 7;
        always.front.compare = always.back.compare = 7;
        always.front.writeMask = always.back.writeMask = 0;
        depthState_ = device->createDepthStencilState(always);
    }
    pipelineColorFormat_ = color;
    pipelineDepthFormat_ = depth;
    // A missing textured pipeline is no failure: shapes still draw, record skips text, and the
    // next begin tries to make it again.
    return flatPipeline_ != nullptr && depthState_ != nullptr;
}

// On false the canvas has not been opened by this call and needs no end. A second begin before end
// is refused.
bool OverlayCanvas::begin(const std::shared_ptr<ql3dRenderEncoder>& encoder) {
    if (isOpen() || !encoder || !encoder->framebuffer() || !encoder->commandBuffer()) return false;
    auto device = encoder->commandBuffer()->device();
    if (!device) return false;
    if (device != device_.lock()) {
        // Objects of another device are never mixed in.
        if (auto previous = device_.lock(); previous && shutdownListener_) {
            // Otherwise the old device's shutdown would release objects built for the new one.
            previous->removeShutdownListener(shutdownListener_.get());
        }
        device_ = device;
        // One listener object serves every device the canvas meets, and its address is what
        // identifies it on removal.
        if (!shutdownListener_) {
            shutdownListener_ = std::make_shared<std::function<void(const std::shared_ptr<ql3dContext>&)>>(
                [this](const std::shared_ptr<ql3dContext>&) { releaseDeviceObjects(); });
        }
        device->addShutdownListener(shutdownListener_);
        vertexPool_ = createUploadBufferPool(device, kVertexBlock, 1);
        indexPool_ = createUploadBufferPool(device, kIndexBlock, 2);
        uniformPool_ = createUploadBufferPool(device, kUniformBlock, 4);
        commands_ = DrawCommandList::make(device);
        texturedPipeline_.reset();
        flatPipeline_.reset();
        depthState_.reset();
        shaders_ = {};
    }
    encoder_ = encoder;
    if (!ensurePipelines(device)) {
        encoder_.reset();
        return false;
    }
    // Each push is matched by the pop in end, which is why a failed uniform allocation below
    // leaves through end.
    for (auto* pool : {&vertexPool_, &indexPool_, &uniformPool_}) (*pool)->pushCommandBuffer(encoder->commandBuffer());
    const auto& framebuffer = encoder->framebuffer();
    width_ = static_cast<float>(framebuffer->width());
    height_ = static_cast<float>(framebuffer->height());
    texts_ = 0;

    // Projection: the target's clip-space correction times an orthographic projection of the encoder's
    // viewport (left x, right x + width, top y, bottom y + height, near -1, far 1; the whole target while no
    // viewport is set), stored column by column; then a white tint.
    float viewport[6] = {};
    encoder->getViewport(viewport);
    if (viewport[2] <= 0.0f || viewport[3] <= 0.0f) {
        viewport[0] = viewport[1] = 0.0f;
        viewport[2] = width_;
        viewport[3] = height_;
    }
    const float vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    // For a viewport of 200 x 100 at the origin, (0, 0) maps to (-1, 1) and (200, 100) to (1, -1),
    // so y grows downwards.
    const float ortho[16] = {2.0f / vw, 0, 0, -(2.0f * vx + vw) / vw, 0, -2.0f / vh, 0, (2.0f * vy + vh) / vh,
                             0,         0, -1, 0,                      0, 0,          0, 1}; // row-major
    const std::array<float, 16> adjust = framebuffer->clipSpaceAdjust();
    float block[20] = {};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += adjust[static_cast<size_t>(row * 4 + k)] * ortho[k * 4 + column];
            // adjust and ortho are stored row by row; writing to column * 4 + row turns the
            // product into the column order in which the shader reads a mat4.
            block[column * 4 + row] = sum;
        }
    }
    block[16] = block[17] = block[18] = block[19] = 1.0f;
    UploadAllocation uniforms = uniformPool_->allocate(kUniformStride);
    if (!uniforms.valid()) {
        end();
        return false;
    }
    std::memcpy(uniforms.cursor(), block, kProjectionBytes);
    uniforms.advance(kUniformStride);
    const auto placed = uniforms.finish();
    projectionBuffer_ = placed.buffer;
    projectionOffset_ = placed.offset;
    return true;
}

// Open ranges have to become commands before the replay, and encoder_ is cleared last because the
// replay draws into it.
void OverlayCanvas::end() {
    if (!isOpen()) return;
    flushGeometry();
    commands_->replay(encoder_);
    for (auto* pool : {&vertexPool_, &indexPool_, &uniformPool_}) (*pool)->popCommandBuffer();
    projectionBuffer_.reset();
    encoder_.reset();
}

// Never below 1, because LogOverlay::draw divides by it.
int OverlayCanvas::lineHeight() const { return font_ ? std::max(font_->overlayLineHeight(), 1) : 16; }

// Each take returns what has gathered since the last one and sets the count back to zero.
uint32_t OverlayCanvas::takeDrawCount() { return std::exchange(draws_, 0u); }
uint32_t OverlayCanvas::takePrimitiveCount() { return std::exchange(primitives_, 0u); }

// The counts restart with the range, since indices are relative to the vertex offset that record
// binds.
bool OverlayCanvas::reserve(Pending& pending, uint32_t vertexBytes, uint32_t indexBytes) {
    pending.vertices = vertexPool_->allocate(vertexBytes);
    pending.indices = indexPool_->allocate(indexBytes);
    pending.vertexCount = pending.indexCount = 0;
    return pending.vertices.valid() && pending.indices.valid();
}

// Both ranges are finished before the early returns, so one that stayed empty or has no pipeline
// is still closed and adds no draw.
void OverlayCanvas::record(Pending& pending, uint32_t primitiveType, bool textured) {
    const uint32_t indexCount = pending.indexCount;
    const auto vertices = pending.vertices.finish();
    const auto indices = pending.indices.finish();
    pending.vertexCount = pending.indexCount = 0;
    if (indexCount == 0 || !vertices.buffer || !indices.buffer) return;
    const auto& pipeline = textured ? texturedPipeline_ : flatPipeline_;
    if (!pipeline) return;
    DrawStateBuilder builder;
    builder.setPipeline(pipeline)
        .setDepthStencilState(depthState_)
        .setUniformBuffer(1, projectionBuffer_, projectionOffset_)
        .setVertexBuffer(vertices.buffer, vertices.offset, 0)
        .setIndexBuffer(indices.buffer, indices.offset);
    if (textured && font_) builder.setFragmentTexture(0, font_->overlayTexture());
    const auto item = builder.take();
    const DrawState* items[] = {item.get()};
    commands_->recordIndexedDraw(DrawParameters{primitiveType, indexCount, kIndex16}, items, 1);
    ++draws_;
    // Six indices count as 2 triangles in a list, 4 in a strip, or 3 lines.
    primitives_ += primitiveType == kTriangles ? indexCount / 3
                   : primitiveType == kTriangleStrip ? (indexCount >= 2 ? indexCount - 2 : 0)
                                                     : indexCount / 2;
}

// Text has no part here because drawText records its own ranges as it fills them.
void OverlayCanvas::flushGeometry() {
    if (triangles_.vertices.block != nullptr) record(triangles_, kTriangles, false);
    if (lines_.vertices.block != nullptr) record(lines_, kLines, false);
}

// A rectangle is a draw of its own: flushing first puts earlier lines beneath it, and flushing
// afterwards puts it in the list ahead of whatever comes later.
void OverlayCanvas::drawRect(uint32_t argb, float x, float y, float width, float height) {
    if (!isOpen()) return;
    flushGeometry();
    if (!reserve(triangles_, 4 * sizeof(OverlayVertex), 12)) return;
    const auto c = argbToFloats(argb);
    AllocationSink sink(triangles_.vertices, triangles_.indices, triangles_.vertexCount, triangles_.indexCount);
    sink.addVertex({x, y, 0, 0, 0, c[0], c[1], c[2], c[3]});
    sink.addVertex({x + width, y, 0, 1, 0, c[0], c[1], c[2], c[3]});
    sink.addVertex({x + width, y + height, 0, 1, 1, c[0], c[1], c[2], c[3]});
    sink.addVertex({x, y + height, 0, 0, 1, c[0], c[1], c[2], c[3]});
    for (uint16_t i : kQuadPattern) sink.addIndex(i);
    flushGeometry();
}

void OverlayCanvas::drawLine(float x0, float y0, float x1, float y1, uint32_t argb) {
    if (!isOpen()) return;
    // A line needs 72 bytes for two 36-byte vertices and 4 bytes for two 16-bit indices. When
    // either is short, the open range is recorded and a new one taken.
    if (lines_.vertices.block == nullptr || lines_.vertices.remaining() < 72 || lines_.indices.remaining() <= 3) {
        if (lines_.vertices.block != nullptr) record(lines_, kLines, false);
        if (!reserve(lines_, kLineVertexBytes, kLineIndexBytes)) return;
    }
    const auto c = argbToFloats(argb);
    AllocationSink sink(lines_.vertices, lines_.indices, lines_.vertexCount, lines_.indexCount);
    const uint32_t base = sink.baseVertex();
    sink.addVertex({x0, y0, 0, 0, 0, c[0], c[1], c[2], c[3]});
    sink.addVertex({x1, y1, 0, 1, 1, c[0], c[1], c[2], c[3]});
    sink.addIndex(static_cast<uint16_t>(base));
    sink.addIndex(static_cast<uint16_t>(base + 1));
}

// A string too long for one range becomes several draws: each round reserves a range, lets
// layoutTextQuads fill it and records it, until no glyph is left.
void OverlayCanvas::drawText(std::string_view text, uint32_t argb, float x, float y, uint32_t flags) {
    if (!isOpen() || !font_ || text.empty()) return;
    ++texts_;
    countStatText(); // the process-wide text draw count the statistics keep
    flushGeometry(); // one open range per pool at a time
    request_.font = font_.get();
    request_.text = text;
    request_.x = x;
    request_.y = y;
    request_.flags = flags;
    request_.argb = argb;
    request_.laidOut = false;
    // Glyphs per draw: as many as one vertex block and one index block take.
    const uint32_t perBlock = std::min<uint32_t>(kVertexBlock / (4 * sizeof(OverlayVertex)), kIndexBlock / 12);
    // At 36 bytes a vertex, a vertex block takes 1024 glyphs and an index block 8192 / 12 = 682,
    // so 682 is the limit. Shorter text asks for one glyph per byte: 5 bytes reserve 20 vertices
    // and 30 indices.
    const uint32_t capacity = std::min<uint32_t>(static_cast<uint32_t>(std::min<size_t>(text.size(), perBlock)), perBlock);
    // The bound ends the loop even if the ranges were too small to take a single quad.
    for (int guard = 0; guard < 1 << 16; ++guard) {
        if (!reserve(text_, capacity * 4 * sizeof(OverlayVertex), capacity * 12)) return;
        AllocationSink sink(text_.vertices, text_.indices, text_.vertexCount, text_.indexCount);
        const bool finished = layoutTextQuads(request_, sink);
        record(text_, kTriangles, true);
        if (finished) return;
    }
}

} // namespace ql
