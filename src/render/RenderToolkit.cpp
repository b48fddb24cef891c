/*
 * Describes the fixed pipelines that run without a material, and builds textures out of two
 * images. A description method returns a callable that holds the device weakly. Shader stages are
 * looked up when that callable runs on a RenderPipelineDesc: programOf locks the device and
 * toolkitProgram picks a source for the stage by the kind of device. A shader's attribute
 * locations and uniform blocks are written once in its GLSL and again in its description, so the
 * two must change together. composedTexture takes a separate path: it decodes, merges and uploads
 * pixels at once, and falls back to a placeholder.
 */
#include "render/RenderToolkit.h"

#include <cstring>
#include <string>

#include "core/Log.h"
#include "render/ImagePixels.h"
#include "render/TextureSlot.h"
#include "render/UtilityTextures.h"
#include "render/device/GlslSources.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// Type codes for both vertex attributes and uniform members, which share one numbering. The
// layouts below count 4 bytes for a float, and 4 bytes in total for kUShort2Normalized and for
// kUChar4Normalized.
constexpr uint32_t kFloat = 28;
constexpr uint32_t kFloat2 = 29;
constexpr uint32_t kFloat3 = 30;
constexpr uint32_t kFloat4 = 31;
constexpr uint32_t kUShort2Normalized = 19;
constexpr uint32_t kUChar4Normalized = 9;
constexpr uint32_t kFloat4x4 = 102;

// Full-screen fill: positions already in clip space at the depth of vertex block 1, the colour of
// fragment block 1.
constexpr const char* kFillVertexGlsl = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(std140) uniform VertexUniforms1 { float depth; };
void main() { gl_Position = vec4(position, depth, 1.0); }
)";
// The colour is written exactly as the block holds it, so a caller that blends premultiplied must
// supply a premultiplied colour.
constexpr const char* kFillFragmentGlsl = R"(#version 300 es
precision mediump float;
layout(std140) uniform FragmentUniforms1 { vec4 color; };
out vec4 fragColor;
void main() { fragColor = color; }
)";
// Texture copy: clip-space positions and texture coordinates, the texel as it is.
constexpr const char* kBlitVertexGlsl = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 vUv;
void main() { vUv = uv; gl_Position = vec4(position, 0.0, 1.0); }
)";
constexpr const char* kBlitFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(texture0, vUv); }
)";
// 3-D positions through the matrix of vertex block 1.
constexpr const char* kPositionMatrixVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(std140) uniform VertexUniforms1 { mat4 matrix; };
void main() { gl_Position = matrix * vec4(position, 1.0); }
)";
constexpr const char* kPositionMatrixFragmentGlsl = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";
// Depth of model parts: nothing but the position is needed, no colour is written; the cut-out form reads
// the part's own texture (slot 5) and keeps the depth only where it is at least half opaque.
constexpr const char* kDepthCasterVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(std140) uniform VertexUniforms1 { mat4 matrix; };
out vec2 vUv;
void main() { vUv = uv; gl_Position = matrix * vec4(position, 1.0); }
)";
// The skinned form: the position blended by the joint palette first (glsl::kJointBlend, put in at its
// marker line).
constexpr const char* kDepthCasterSkinnedVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(std140) uniform VertexUniforms1 { mat4 matrix; };
out vec2 vUv;
//JOINT_BLEND
void main() { vUv = uv; gl_Position = matrix * vec4(blendJoints(position), 1.0); }
)";
// An empty main is enough, because depth comes from the rasterised position. The vertex stage
// still writes vUv; GLSL ES lets a fragment stage ignore a vertex output, so both depth programs
// can share one vertex stage.
constexpr const char* kDepthCasterFragmentGlsl = R"(#version 300 es
precision mediump float;
void main() {}
)";
// A discarded fragment writes no depth, which leaves a hole in the caster. The test is strict: for
// an 8-bit alpha, 127 (0.498) is dropped and 128 (0.502) is kept.
constexpr const char* kDepthCasterCutoutFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture5;
in vec2 vUv;
void main() {
    if (texture(texture5, vUv).a < 0.5) discard;
}
)";

// Bitmap-font text: clip-space positions, texture coordinates and colour; the page's coverage times the
// colour, premultiplied. Variants: 400 rows stored bottom first, 402 / 401 pages of one channel (the grey
// is the coverage) or grey and alpha, 403 the additive mode (destination alpha kept).
constexpr const char* kBitmapTextVertexGlsl = R"(#version 300 es
#define QL_CONSTANT_DEFINITIONS
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
out vec2 vUv;
out vec4 vColor;
void main() {
#ifdef QL_CONSTANT_400
    vUv = vec2(uv.x, 1.0 - uv.y);
#else
    vUv = uv;
#endif
    vColor = color;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";
// Without QL_CONSTANT_402 the coverage is read from alpha. A colour alpha of 0.5 over a coverage
// of 0.5 gives a = 0.25, and that scales the colour too. The additive form outputs alpha 0, so a
// ONE, ONE_MINUS_SRC_ALPHA blend adds the colour without dimming what lies beneath.
constexpr const char* kBitmapTextFragmentGlsl = R"(#version 300 es
#define QL_CONSTANT_DEFINITIONS
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
#ifdef QL_CONSTANT_402
    float coverage = texture(texture0, vUv).r;
#else
    float coverage = texture(texture0, vUv).a;
#endif
    float a = vColor.a * coverage;
#ifdef QL_CONSTANT_403
    fragColor = vec4(vColor.rgb * a, 0.0);
#else
    fragColor = vec4(vColor.rgb * a, a);
#endif
}
)";

// Strips of a 3-D view: list vertices (3-float positions, packed texture coordinates, byte colours)
// through the camera's matrix; the colour is premultiplied, times the texel when textured.
constexpr const char* kStripVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(std140) uniform VertexUniforms1 { mat4 matrix; };
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color;
    gl_Position = matrix * vec4(position, 1.0);
}
)";
// All four channels are multiplied, alpha included, so the result stays premultiplied when the
// texels are premultiplied as well.
constexpr const char* kStripFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(texture0, vUv); }
)";
// Declares no sampler, so a flat strip can be drawn with no texture on slot 0.
constexpr const char* kStripFlatFragmentGlsl = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// One table row. The pointers are not owned and must refer to text that lives as long as the
// program runs.
struct BuiltinProgram {
    const char* name;
    const char* source;
    // Passed on to the GL device's createShaderFunction to select the stage: true for vertex,
    // false for fragment.
    bool vertex;
};
// The skinned depth vertex program has no row here because its text is put together at run time;
// builtinProgram handles it before searching. A program left out of both has no built-in text, and
// toolkitProgram then asks the shader library for it.
constexpr BuiltinProgram kBuiltinPrograms[] = {
    {toolkit_programs::kFillVertex, kFillVertexGlsl, true},
    {toolkit_programs::kFillFragment, kFillFragmentGlsl, false},
    {toolkit_programs::kBlitVertex, kBlitVertexGlsl, true},
    {toolkit_programs::kBlitFragment, kBlitFragmentGlsl, false},
    {toolkit_programs::kPositionMatrixVertex, kPositionMatrixVertexGlsl, true},
    {toolkit_programs::kPositionMatrixFragment, kPositionMatrixFragmentGlsl, false},
    {toolkit_programs::kDepthCasterVertex, kDepthCasterVertexGlsl, true},
    {toolkit_programs::kDepthCasterFragment, kDepthCasterFragmentGlsl, false},
    {toolkit_programs::kDepthCasterCutoutFragment, kDepthCasterCutoutFragmentGlsl, false},
    {toolkit_programs::kBitmapTextVertex, kBitmapTextVertexGlsl, true},
    {toolkit_programs::kBitmapTextFragment, kBitmapTextFragmentGlsl, false},
    {toolkit_programs::kStripVertex, kStripVertexGlsl, true},
    {toolkit_programs::kStripFragment, kStripFragmentGlsl, false},
    {toolkit_programs::kStripFlatFragment, kStripFlatFragmentGlsl, false},
};

// Finds a built-in program by name, giving null for a null or unknown name. The returned pointer
// refers to static storage, so callers may keep it and must not free it.
const BuiltinProgram* builtinProgram(const char* name) {
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, toolkit_programs::kDepthCasterSkinnedVertex) == 0) {
        // Both objects are static, so the joint blend is inserted once, on the first request, and
        // C++ makes that initialisation thread-safe. The string has to be declared first and stay
        // unchanged, since the entry after it keeps its c_str().
        static const std::string source = glsl::placeJointBlend(kDepthCasterSkinnedVertexGlsl, true);
        static const BuiltinProgram skinned{toolkit_programs::kDepthCasterSkinnedVertex, source.c_str(), true};
        return &skinned;
    }
    for (const BuiltinProgram& program : kBuiltinPrograms) {
        // Compares the text, not the pointers: the name constants live in a header, and equal
        // literals in different translation units may have different addresses.
        if (std::strcmp(program.name, name) == 0) return &program;
    }
    return nullptr;
}

// If the device is already gone, lock() yields null and so does toolkitProgram, leaving the
// descriptor with a null stage instead of a dangling device.
std::shared_ptr<ShaderFunction> programOf(const std::weak_ptr<ql3dContext>& device, const char* name) {
    return toolkitProgram(device.lock(), name);
}

// Describes a block with a single member, at binding 1, the block the GLSL above calls
// VertexUniforms1 or FragmentUniforms1. The size is in bytes and must cover the member: 4 for a
// float, 16 for a float4, 64 for a float4x4.
UniformBlockDesc blockOf(uint32_t type, const char* name, uint32_t size) {
    UniformBlockDesc block;
    block.bindingIndex = 1;
    block.members.push_back(UniformMemberDesc{type, 0, name});
    block.blockSize = size;
    return block;
}

// Every layout built here reads one interleaved vertex buffer at index 0. The stride is the byte
// distance between vertices and is not checked against the attributes, so the caller has to keep
// them in agreement.
VertexLayout layoutOf(uint64_t stride, std::vector<VertexAttribute> attributes) {
    VertexLayout layout;
    layout.bufferIndex = 0;
    layout.stride = stride;
    layout.stepFunction = 1;
    layout.stepRate = 1;
    layout.attributes = std::move(attributes);
    return layout;
}

} // namespace

// The text is the stored one, before any variant definitions are added, and remains valid for the
// life of the program.
const char* toolkitProgramSource(const char* name) {
    const BuiltinProgram* program = builtinProgram(name);
    return program != nullptr ? program->source : nullptr;
}

// Tries the built-in text first on GL, then a name-only stage on the null device, then the shader
// library. A device without a library gives null.
std::shared_ptr<ShaderFunction> toolkitProgram(const std::shared_ptr<ql3dContext>& device, const char* name) {
    if (device == nullptr || name == nullptr) return nullptr;
    if (auto* gl = glObjectOf<GlContext>(device.get())) {
        // A known name ends the search here: whatever createShaderFunction returns is passed on,
        // even null, and the library is not tried. An unknown name falls through to the library.
        if (const BuiltinProgram* program = builtinProgram(name)) {
            return gl->createShaderFunction(program->name, program->vertex, program->source);
        }
    }
    if (auto* null = dynamic_cast<NullContext*>(device.get()); null != nullptr && builtinProgram(name) != nullptr) {
        return null->createShaderFunction(name); // stages that only carry their names
    }
    auto library = device->shaderLibrary();
    return library != nullptr ? library->getProgramByName(name) : nullptr;
}

// The offsets follow from the sizes: 12 bytes of position, then 4 each for uv, color and color2,
// so 12, 16, 20 and a stride of 24. Locations 0 to 2 must match the strip vertex program, which
// does not read color2 at location 3.
VertexLayout batchVertexLayout() {
    return layoutOf(24, {VertexAttribute{0, kFloat3, 0, "position", 0}, VertexAttribute{1, kUShort2Normalized, 12, "uv", 0},
                         VertexAttribute{2, kUChar4Normalized, 16, "color", 0},
                         VertexAttribute{3, kUChar4Normalized, 20, "color2", 0}});
}

// The argument is tested before it is moved from. The current device is read once, at
// construction, so a later change of current device does not affect this toolkit.
RenderToolkit::RenderToolkit(std::shared_ptr<ql3dContext> device)
    : device_(device != nullptr ? std::move(device) : currentDevice()) {}

// The callable assigns its fields instead of appending, so running it on a descriptor that was
// filled before replaces the earlier programs, layouts and uniform blocks. Fields it does not name
// keep their values.
PipelineDescription RenderToolkit::fillPipelineDescription() const {
    std::weak_ptr<ql3dContext> device = device_; // a cache kept with the device must not keep it alive
    return [device](RenderPipelineDesc& d) {
        d.vertexFunction = programOf(device, toolkit_programs::kFillVertex);
        d.fragmentFunction = programOf(device, toolkit_programs::kFillFragment);
        d.vertexLayouts = {layoutOf(8, {VertexAttribute{0, kFloat2, 0, "position", 0}})};
        d.vertexUniformBlocks = {blockOf(kFloat, "depth", 4)};
        d.fragmentUniformBlocks = {blockOf(kFloat4, "color", 16)};
    };
}

PipelineDescription RenderToolkit::blitPipelineDescription() const {
    std::weak_ptr<ql3dContext> device = device_; // a cache kept with the device must not keep it alive
    return [device](RenderPipelineDesc& d) {
        d.vertexFunction = programOf(device, toolkit_programs::kBlitVertex);
        d.fragmentFunction = programOf(device, toolkit_programs::kBlitFragment);
        d.vertexLayouts = {layoutOf(16, {VertexAttribute{0, kFloat2, 0, "position", 0},
                                         VertexAttribute{1, kFloat2, 8, "uv", 0}})};
        // The blit program has no uniforms; clearing removes blocks an earlier description may
        // have left in the descriptor.
        d.vertexUniformBlocks.clear();
        d.fragmentUniformBlocks.clear();
    };
}

PipelineDescription RenderToolkit::positionMatrixPipelineDescription() const {
    std::weak_ptr<ql3dContext> device = device_; // a cache kept with the device must not keep it alive
    return [device](RenderPipelineDesc& d) {
        d.vertexFunction = programOf(device, toolkit_programs::kPositionMatrixVertex);
        d.fragmentFunction = programOf(device, toolkit_programs::kPositionMatrixFragment);
        // Three 4-byte floats make the stride of 12. The overload that takes a layout replaces
        // this entry after the rest has been filled in.
        d.vertexLayouts = {layoutOf(12, {VertexAttribute{0, kFloat3, 0, "position", 0}})};
        d.vertexUniformBlocks = {blockOf(kFloat4x4, "matrix", 64)};
        d.fragmentUniformBlocks.clear();
    };
}

PipelineDescription RenderToolkit::depthCasterPipelineDescription(bool cutout) const {
    std::weak_ptr<ql3dContext> device = device_; // a cache kept with the device must not keep it alive
    return [device, cutout](RenderPipelineDesc& d) {
        d.vertexFunction = programOf(device, toolkit_programs::kDepthCasterVertex);
        // Both fragment programs pair with the same vertex program and layout, so the cut-out
        // choice changes nothing else here. The cut-out one samples slot 5, which the caller must
        // bind.
        d.fragmentFunction =
            programOf(device, cutout ? toolkit_programs::kDepthCasterCutoutFragment : toolkit_programs::kDepthCasterFragment);
        // 12 bytes of position and 8 of texture coordinates give the stride of 20. The solid form
        // keeps the uv attribute too, as its vertex program reads it.
        d.vertexLayouts = {layoutOf(20, {VertexAttribute{0, kFloat3, 0, "position", 0},
                                         VertexAttribute{1, kFloat2, 12, "uv", 0}})};
        d.vertexUniformBlocks = {blockOf(kFloat4x4, "matrix", 64)};
        d.fragmentUniformBlocks.clear();
    };
}

PipelineDescription RenderToolkit::skinnedDepthCasterPipelineDescription(bool cutout) const {
    return [base = depthCasterPipelineDescription(cutout), device = std::weak_ptr<ql3dContext>(device_)](RenderPipelineDesc& d) {
        // The base has to run first. It assigns the vertex function and the list of vertex blocks,
        // so run later it would undo the skinned program and drop the palette.
        base(d);
        d.vertexFunction = programOf(device, toolkit_programs::kDepthCasterSkinnedVertex);
        UniformBlockDesc palette = blockOf(kFloat4, "rows", glsl::kJointPaletteBlockBytes);
        // blockOf gives binding 1, which the matrix already occupies, so the palette is moved to
        // its own block before it is added.
        palette.bindingIndex = glsl::kJointPaletteBlock;
        d.vertexUniformBlocks.push_back(std::move(palette));
    };
}

// The layout is copied into the callable, so the caller's object may go away before a pipeline is
// made. It must supply 3-float positions at location 0, the one input the program reads.
PipelineDescription RenderToolkit::positionMatrixPipelineDescription(const VertexLayout& layout) const {
    return [base = positionMatrixPipelineDescription(), layout](RenderPipelineDesc& d) {
        base(d);
        d.vertexLayouts = {layout};
    };
}

PipelineDescription RenderToolkit::stripPipelineDescription(bool textured) const {
    std::weak_ptr<ql3dContext> device = device_; // a cache kept with the device must not keep it alive
    return [device, textured](RenderPipelineDesc& d) {
        d.vertexFunction = programOf(device, toolkit_programs::kStripVertex);
        d.fragmentFunction =
            programOf(device, textured ? toolkit_programs::kStripFragment : toolkit_programs::kStripFlatFragment);
        // Shares the layout function with the code that draws batch vertices, so the stride and
        // offsets are defined in one place.
        d.vertexLayouts = {batchVertexLayout()};
        d.vertexUniformBlocks = {blockOf(kFloat4x4, "matrix", 64)};
        d.fragmentUniformBlocks.clear();
    };
}

// Runs through decoding, checks, merging and upload, and returns null at the first step that
// fails. It makes no placeholder itself; composedTexture does that.
std::shared_ptr<GpuTexture> composeTexture(RenderToolkit& toolkit, const MappedBuffer& colourImage,
                                           const String& colourName, const MappedBuffer& alphaImage,
                                           const String& alphaName, bool mipmapped) {
    const DecodedImage colour = decodeImage(colourImage.data(), colourImage.length(), 3);
    // The third argument asks for three channels per pixel, while fileChannels tells what the file
    // held. A grey colour image is therefore refused even though it decodes, and the alpha of a
    // four-channel one is ignored.
    if (colour.pixels.empty() || (colour.fileChannels != 3 && colour.fileChannels != 4)) {
        debugLog(String::format("composed texture: %s is no RGB image (with %s)", colourName.c_str(), alphaName.c_str()));
        return nullptr;
    }
    const DecodedImage alpha = decodeImage(alphaImage.data(), alphaImage.length(), 3);
    if (alpha.pixels.empty()) {
        debugLog(String::format("composed texture: %s does not decode", alphaName.c_str()));
        return nullptr;
    }
    // The merge loop walks both images with one index, so differing sizes would pair the wrong
    // pixels or read past the smaller image.
    if (colour.width != alpha.width || colour.height != alpha.height) {
        debugLog(String::format("composed texture: %s is %ux%u, %s is %ux%u", colourName.c_str(), colour.width,
                                colour.height, alphaName.c_str(), alpha.width, alpha.height));
        return nullptr;
    }
    // The width is widened before multiplying: 70000 x 70000 is 4.9 billion pixels, more than 32
    // bits can hold.
    const uint64_t count = static_cast<uint64_t>(colour.width) * colour.height;
    MappedBuffer out = MappedBuffer::createAnonymous(count * 4);
    if (out.data() == nullptr) {
        debugLog("composed texture: out of memory");
        return nullptr;
    }
    const uint8_t* c = colour.pixels.data();
    const uint8_t* a = alpha.pixels.data();
    // With one or two channels in the file, the first byte of the decoded pixel serves as alpha.
    // With more, the three are averaged: 10, 20 and 40 sum to 70 and give 23. The sum is formed as
    // an int, so 3 x 255 does not wrap.
    const bool averaged = alpha.fileChannels > 2;
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* o = out.data() + i * 4;
        o[0] = c[i * 3];
        o[1] = c[i * 3 + 1];
        o[2] = c[i * 3 + 2];
        o[3] = averaged ? static_cast<uint8_t>((a[i * 3] + a[i * 3 + 1] + a[i * 3 + 2]) / 3) : a[i * 3];
    }
    const uint32_t levels = mipmapped ? textureLevelCount(colour.width, colour.height) : 1;
    auto texture = makeTextureWithPixels(toolkit.device(), out, colour.width, colour.height, colour.width * 4, 70,
                                         kTextureType2D, 2, 1, levels, 1, 1);
    // The buffer holds just the full-size level, so the smaller ones have to be generated after
    // the upload.
    if (texture != nullptr && levels > 1) {
        TextureLoadSettings settings;
        settings.device = toolkit.device();
        generateMipmapsFor(settings, texture);
    }
    return texture;
}

std::shared_ptr<GpuTexture> RenderToolkit::composedTexture(bool failEarly, const MappedBuffer& colourImage,
                                                           const String& colourName, const MappedBuffer& alphaImage,
                                                           const String& alphaName, bool mipmapped) {
    // This path gives neither a placeholder nor a log line, so callers that set failEarly must
    // handle null.
    if (failEarly) {
        return nullptr;
    }
    auto texture = composeTexture(*this, colourImage, colourName, alphaImage, alphaName, mipmapped);
    if (texture == nullptr) {
        debugLog(String::format("composed texture: placeholder for %s", colourName.c_str()));
        auto utilities = utilityTexturesOf(device_);
        // Uses the same format number, 70, as the composed texture. The result can still be null
        // when the device has no utility textures.
        texture = utilities != nullptr ? utilities->checkerboard(70, 64, 64, kTextureType2D) : nullptr;
    }
    if (texture != nullptr) {
        // The placeholder gets the colour image's name as well, so the label does not show that
        // composing failed; the log line does.
        texture->setLabel(colourName.c_str());
    }
    return texture;
}

} // namespace ql
