/*
 * Draws a ModelMaterial: supplies built-in GLSL programs, loads the slots' textures and writes the
 * uniform blocks and texture bindings of each draw. Textures are loaded into the material's
 * holders first; build then looks up the program variants and fixes the texture mask. For a draw,
 * bindParams writes the material block, the joint palette when skinned and a neutral colour block,
 * and uploadDrawData may put the item's own colour over the last. build keeps a plain pointer to
 * the material, which must therefore outlive its use by the binding.
 */
#include "models/ModelMaterialBinding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "json/gltf/GltfTexts.h"
#include "models/ModelMaterial.h"
#include "render/ImagePixels.h"
#include "render/RenderContextStack.h"
#include "render/TextureSlot.h"
#include "render/UtilityTextures.h"
#include "render/device/GlslSources.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// Batch-layout vertices (position, texture coordinates, colour) through the matrix of vertex block 1;
// block 2 holds the texture transform, holder 0's flip row and, for a material with parameters (feature
// bit 15), the scroll of its texture coordinates: params x and y per second of the game clock. With
// SKINNED the position is first blended by the joint palette (glsl::kJointBlend, put in at its marker line).
constexpr const char* kModelBindingVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 color2;
layout(std140) uniform VertexUniforms1 { mat4 matrix; };
layout(std140) uniform VertexUniforms2 { vec4 vector1; vec4 flipRow0; vec4 params; int int1; float timeSeconds; } modelVertex;
//JOINT_BLEND
out vec2 vUv;
out vec4 vColor;
out vec4 vAdd;
void main() {
    vec2 t = uv * modelVertex.vector1.xy + modelVertex.vector1.zw;
    if ((modelVertex.int1 & 0x8000) != 0) t += modelVertex.params.xy * modelVertex.timeSeconds;
    vUv = t * modelVertex.flipRow0.xy + modelVertex.flipRow0.zw;
    vColor = color;
    vAdd = color2;
#ifdef SKINNED
    gl_Position = matrix * vec4(blendJoints(position), 1.0);
#else
    gl_Position = matrix * vec4(position, 1.0);
#endif
}
)";
// The base colour (colour 1), times texture 0 when the texture mask (int 2) has bit 0, times the vertex colour,
// plus the vertex's second colour (its added colour; zero in most meshes); then the draw's colour (block 3:
// its multipliers and adds, white and none unless the binding takes its draws' colours), its alpha
// multiplier scaling the output alpha (what a faded draw blends by).
constexpr const char* kModelBindingFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { vec4 colour1; vec4 colour3; int int1; int int2; } modelFragment;
layout(std140) uniform FragmentUniforms3 { vec4 multiply; vec4 add; } modelDraw;
in vec2 vUv;
in vec4 vColor;
in vec4 vAdd;
out vec4 fragColor;
void main() {
    vec4 base = modelFragment.colour1;
    if ((modelFragment.int2 & 1) != 0) base *= texture(texture0, vUv);
    fragColor = base * vColor;
    fragColor.rgb = min(fragColor.rgb + vAdd.rgb, vec3(1.0));
    fragColor.rgb = min(fragColor.rgb * modelDraw.multiply.rgb + modelDraw.add.rgb, vec3(1.0));
    fragColor.a *= modelDraw.multiply.a;
}
)";

constexpr int32_t kModelBindingFloat = 28, kModelBindingFloat4 = 31, kModelBindingInt = 32, kModelBindingFloat4x4 = 102;
constexpr const char* kModelBindingSecondSuffix = "_second";
constexpr const char* kModelBindingInstancedSuffix = "_instanced";

// The std140 layout of the blocks above, as the programs' reflection (the joint block with SKINNED).
std::vector<UniformBlockInfo> modelBindingBlocks(bool vertex, bool skinned) {
    UniformBlockInfo matrix{"VertexUniforms1", 1, 64, {{kModelBindingFloat4x4, 1, 0, "matrix"}}};
    if (vertex) {
        // The offsets have to match the GLSL above: three vec4 at 0, 16 and 32, int1 at 48 and
        // timeSeconds at 52. The data ends at 56, and std140 rounds the block up to a multiple of
        // 16, hence 64.
        std::vector<UniformBlockInfo> blocks{matrix, {"VertexUniforms2", MaterialBlock::kModelMaterial, 64,
                                                      {{kModelBindingFloat4, 1, 0, "vector1"}, {kModelBindingFloat4, 1, 16, "flipRow0"},
                                                       {kModelBindingFloat4, 1, 32, "params"}, {kModelBindingInt, 1, 48, "int1"},
                                                       {kModelBindingFloat, 1, 52, "timeSeconds"}}}};
        if (skinned) {
            blocks.push_back({"VertexUniforms3", kModelJointBlockIndex, modelJointBlockBytes(),
                              {{kModelBindingFloat4, 3 * kModelSkinnedJointCapacity, 0, "rows"},
                               {kModelBindingInt, 1, glsl::kJointPaletteCountOffset, "count"}}});
        }
        return blocks;
    }
    // The two ints end at byte 40, which std140 rounds up to 48. `skinned` plays no part here,
    // since joints are blended in the vertex stage.
    return {{"FragmentUniforms2", MaterialBlock::kModelMaterial, 48,
             {{kModelBindingFloat4, 1, 0, "colour1"}, {kModelBindingFloat4, 1, 16, "colour3"},
              {kModelBindingInt, 1, 32, "int1"}, {kModelBindingInt, 1, 36, "int2"}}},
            {"FragmentUniforms3", kModelDrawColourBlockIndex, kModelDrawColourBlockBytes,
             {{kModelBindingFloat4, 1, 0, "multiply"}, {kModelBindingFloat4, 1, 16, "add"}}}};
}

// The draw colour block: the colour's multipliers (red, green, blue, alpha) and adds (alpha 0), 0..1.
bool writeModelDrawColour(ql3dRenderEncoder& encoder, UploadBufferPool& pool, const std::array<uint8_t, 4>& multiply,
                          const std::array<uint8_t, 3>& add) {
    UploadAllocation a = pool.allocate(static_cast<uint32_t>(kModelDrawColourBlockBytes));
    // Both failure returns come before the encoder call, so a failed write binds nothing new.
    if (!a.valid()) return false;
    const float values[8] = {multiply[0] / 255.0f, multiply[1] / 255.0f, multiply[2] / 255.0f, multiply[3] / 255.0f,
                             add[0] / 255.0f,      add[1] / 255.0f,      add[2] / 255.0f,      0.0f};
    std::memcpy(a.cursor(), values, sizeof values);
    a.advance(static_cast<int32_t>(kModelDrawColourBlockBytes));
    const UploadAllocation::Result placed = a.finish();
    if (!placed.buffer) return false;
    encoder.setFragmentUniformBuffer(placed.buffer, placed.offset, kModelDrawColourBlockIndex);
    return true;
}

// Makes one stage of a program. A GL device compiles it from the source above, a null device gets
// a function with a name only, and a device of another kind gives null. Both kinds receive the
// same reflection, so uniform offsets resolve alike on either.
std::shared_ptr<ShaderFunction> modelBindingStage(const std::shared_ptr<ql3dContext>& device, const std::string& name,
                                                  bool vertex, const char* define) {
    std::shared_ptr<ShaderFunction> stage;
    const bool skinned = define != nullptr && std::strcmp(define, "SKINNED") == 0;
    if (auto* gl = glObjectOf<GlContext>(device.get())) {
        std::string source = vertex ? kModelBindingVertexGlsl : kModelBindingFragmentGlsl;
        if (define != nullptr) {
            // GLSL ES needs #version on the first line, so the define goes in right after it:
            // "#version 300 es", then "#define SKINNED", then the rest.
            const size_t lineEnd = source.find('\n');
            source.insert(lineEnd + 1, std::string("#define ") + define + "\n");
        }
        stage = gl->createShaderFunction(name, vertex, glsl::placeJointBlend(std::move(source), skinned && vertex));
    } else if (auto* null = dynamic_cast<NullContext*>(device.get())) {
        stage = null->createShaderFunction(name);
    }
    if (!stage) return nullptr;
    std::vector<SampledImageBinding> textures;
    if (!vertex) textures.push_back({"texture0", 0, 0, 1, true});
    stage->setReflection(modelBindingBlocks(vertex, skinned), 0, nullptr, {}, {}, std::move(textures), {});
    return stage;
}

// A texture slot that names a file (the reserved no-texture text names none).
bool bindingSlotNamesTexture(const String& path) { return !path.isEmpty() && path.view() != gltf_texts::kNoTextureUri; }

} // namespace

// Variant 1 of "p" is "p_second332" and variant 2 is "p_instanced331"; another number returns the
// path unchanged. build asks for these names and builtinModelProgram compares against them, so
// both must go through this function.
std::string modelProgramVariantPath(const std::string& path, int variant) {
    if (variant == 1) return path + kModelBindingSecondSuffix + String::format("%d", 332).c_str();
    if (variant == 2) return path + kModelBindingInstancedSuffix + String::format("%d", 331).c_str();
    return path;
}

// Answers exact paths only: the skinned program, the plain material program and the latter's two
// variants. Any other path gives null, which build treats as a variant that does not exist, or as
// a failure when it is the base program.
std::shared_ptr<ProgramPair> builtinModelProgram(const std::shared_ptr<ql3dContext>& device, const std::string& path) {
    if (device == nullptr) return nullptr;
    const char* define = nullptr;
    if (path == kModelSkinnedProgram) {
        define = "SKINNED";
    } else if (path == modelProgramVariantPath(kModelMaterialProgram, 1)) {
        define = "SECOND_STREAM";
    } else if (path == modelProgramVariantPath(kModelMaterialProgram, 2)) {
        define = "INSTANCING";
    } else if (path != kModelMaterialProgram) {
        return nullptr;
    }
    auto pair = std::make_shared<ProgramPair>();
    pair->vertex = modelBindingStage(device, path + "_vert", true, define);
    pair->fragment = modelBindingStage(device, path + "_frag", false, define);
    if (!pair->vertex || !pair->fragment) return nullptr;
    return pair;
}

bool modelSkinningFits(size_t joints, uint32_t deviceVectors) {
    // The capacity test comes first, so the cast to 32 bits sees only counts that fit the joint
    // block.
    return joints <= kModelSkinnedJointCapacity && deviceVectors >= modelSkinningVectors(static_cast<uint32_t>(joints));
}

bool writeModelJointPalette(ql3dRenderEncoder& encoder, UploadBufferPool& pool, const Matrix4* joints, size_t count) {
    constexpr uint64_t kBytes = modelJointBlockBytes();
    UploadAllocation a = pool.allocate(static_cast<uint32_t>(kBytes));
    if (!a.valid()) return false;
    uint8_t* block = a.cursor();
    // Rows past the last joint stay zero instead of holding whatever the upload memory contained
    // before.
    std::memset(block, 0, kBytes);
    // Null joints count as none, and joints beyond the block's capacity are cut off.
    const size_t n = joints != nullptr ? std::min<size_t>(count, kModelSkinnedJointCapacity) : 0;
    for (size_t j = 0; j < n; ++j) {
        // Rows 0..2 of the column-major matrix: x, y, z and translation each.
        const float* m = joints[j].m;
        // The translation m[12], m[13], m[14] ends up as the fourth value of each row, so the
        // shader can take a dot product per axis. The matrix's own fourth row is not stored, which
        // loses nothing for an affine matrix, where it is 0 0 0 1.
        const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        std::memcpy(block + glsl::kJointPaletteRowBytes * j, rows, sizeof rows);
    }
    const auto written = static_cast<int32_t>(n);
    std::memcpy(block + glsl::kJointPaletteCountOffset, &written, sizeof written);
    a.advance(static_cast<int32_t>(kBytes));
    const UploadAllocation::Result placed = a.finish();
    if (!placed.buffer) return false;
    encoder.setVertexUniformBuffer(placed.buffer, placed.offset, kModelJointBlockIndex);
    return true;
}

std::shared_ptr<GpuTexture> loadMaterialTexture(const std::shared_ptr<ql3dContext>& device,
                                                const std::string& rootDirectory, const std::string& path,
                                                std::string& problem) {
    constexpr long kMaxTextureFileBytes = 32L << 20;
    // Text from '#' on is not part of the file name: "a/b.png#x" opens "a/b.png". Without a '#',
    // find gives npos and the whole path is kept.
    const std::string file = path.substr(0, path.find('#'));
    // The path has to be relative, without backslash or colon, and without a NUL, at which fopen
    // would cut the name short.
    bool safe = !file.empty() && file.front() != '/' && file.find('\\') == std::string::npos &&
                file.find(':') == std::string::npos && file.find('\0') == std::string::npos;
    // Checks each part between slashes; an empty part, "." or ".." ends the loop with a refusal.
    // The `<=` matters for a trailing slash: for "a/" the second round starts at 2, equal to the
    // size, finds an empty part and refuses the path.
    for (size_t start = 0; safe && start <= file.size();) {
        const size_t end = std::min(file.find('/', start), file.size());
        const std::string part = file.substr(start, end - start);
        safe = !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
    if (!safe) {
        problem = "texture path '" + path + "' is not a plain path below the content folder";
        return nullptr;
    }
    // With an empty root the path is taken relative to the process's working directory.
    const std::string full = rootDirectory.empty() ? file : rootDirectory + "/" + file;
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (f == nullptr) {
        problem = "texture '" + file + "' cannot be opened";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // A file of exactly 32 MiB is still read. A failed seek, a length out of range or a short read
    // all leave `bytes` empty, which the one check after the close reports.
    if (length > 0 && length <= kMaxTextureFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
        bytes.resize(static_cast<size_t>(length));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
    std::fclose(f);
    if (bytes.empty()) {
        problem = "texture '" + file + "' is empty, unreadable or larger than 32 MiB";
        return nullptr;
    }
    DecodedImage image = decodeImage(bytes.data(), bytes.size(), 4);
    if (image.pixels.data() == nullptr || image.width == 0 || image.height == 0) {
        problem = "texture '" + file + "' is no image: " + lastImageDecodeFailure();
        return nullptr;
    }
    // RGBA8 takes 4 bytes per pixel, so a row of a 256-pixel-wide image is 1024 bytes.
    auto texture = makeTextureWithPixels(device, image.pixels, image.width, image.height, image.width * 4,
                                         PixelFormat::kRgba8, 2, 0, 1, 1, 1, 1);
    if (!texture) problem = "texture '" + file + "' could not be made on the device";
    return texture;
}

int loadModelMaterialTextures(ModelMaterial& material, const std::shared_ptr<ql3dContext>& device,
                              const std::string& rootDirectory, std::string& problems) {
    return loadModelMaterialTextures(material, device, rootDirectory, problems, ModelTextureLookup());
}

// Fills each holder that has neither a texture nor a slot and whose path names a file, asking the
// lookup before the disk. A repeated call skips what is loaded and tries failed slots again. The
// result counts textures from both sources, and `problems` gains one line per failure.
int loadModelMaterialTextures(ModelMaterial& material, const std::shared_ptr<ql3dContext>& device,
                              const std::string& rootDirectory, std::string& problems, const ModelTextureLookup& lookup,
                              int* fromLookup) {
    int loaded = 0;
    for (int i = 0; i < ModelMaterial::kTextureSlots; ++i) {
        ModelTextureHolder& holder = material.textureHolders[static_cast<size_t>(i)];
        const String& path = material.texture(i);
        // A holder that draws a slot's texture (a view's clip texture) loads no file of its path.
        if (holder.texture || holder.slot != nullptr || !bindingSlotNamesTexture(path)) continue;
        if (lookup) {
            // A texture made on another device cannot be bound here.
            std::shared_ptr<GpuTexture> ready = lookup(std::string(path.view()));
            if (ready != nullptr && ready->device() == device) {
                holder.texture = std::move(ready);
                holder.flipped = false;
                ++loaded;
                // Added to, not reset, so one counter can sum over several materials.
                if (fromLookup != nullptr) ++*fromLookup;
                continue;
            }
        }
        // A failure does not stop the other slots. The holder stays empty, but modelTextureMask
        // still counts the slot because its path names a file, so bind puts a substitute texture
        // there.
        std::string problem;
        holder.texture = loadMaterialTexture(device, rootDirectory, std::string(path.view()), problem);
        if (holder.texture) {
            ++loaded;
        } else {
            problems += "material '" + std::string(material.name.view()) + "': " + problem + "\n";
        }
    }
    return loaded;
}

// Sets bit i when holder i has its feature flag and a texture, a slot or a file path. Flags 0x42
// with holders 0 and 8 filled give 0x101; a filled holder 1 would add nothing, as its flag 0x80 is
// not set.
uint32_t modelTextureMask(const ModelMaterial& material) {
    // The feature flag that enables each texture holder, in holder order.
    static constexpr uint32_t kHolderFlags[12] = {0x2, 0x80, 0x4, 0x8, 0x10, 0x20, 0x40, 0x40, 0x40, 0x4000, 0x10000, 0x1000};
    const uint32_t flags = material.featureFlags();
    uint32_t mask = 0;
    for (int i = 0; i < ModelMaterial::kTextureSlots; ++i) {
        const bool present =
            material.textureHolders[static_cast<size_t>(i)].texture != nullptr ||
            material.textureHolders[static_cast<size_t>(i)].slot != nullptr || bindingSlotNamesTexture(material.texture(i));
        if ((flags & kHolderFlags[i]) != 0 && present) mask |= 1u << i;
    }
    // Bit 12 has no holder behind it: it reaches the shaders through int2, while bind's texture
    // loop stops before it.
    if ((flags & 0x400) != 0) mask |= 1u << 12;
    return mask;
}

// The base class is initialised first and gets a copy of the device; only then is the parameter
// moved into device_. Moving it into the base instead would leave device_ null.
ModelMaterialBinding::ModelMaterialBinding(std::shared_ptr<ql3dContext> device, std::string name)
    : ProgramMaterial(device, std::move(name), 4), device_(std::move(device)) {
    // The draw item's matrix: vertex block 1 at offset 0.
    MaterialUniformLayouts plain;
    plain.setLayout(0, {{0, -1, -1, -1, -1}, 64}, {{}, 0});
    setPlainUniformLayouts(std::move(plain));
}

ModelMaterialBinding::~ModelMaterialBinding() = default;

bool ModelMaterialBinding::build(const std::string& programPath, ModelMaterial& material) {
    // Without a lookup of its own the binding uses the built-in programs.
    const ModelProgramLookup lookup =
        lookup_ ? lookup_ : [device = device_](const std::string& path) { return builtinModelProgram(device, path); };
    std::array<ProgramSet, 3> sets;
    // Set 0 is the base program, 1 the second variant and 2 the instanced one. Sets 1 and 2 stay
    // empty when the material or device does not ask for them, and programSet then falls back to
    // set 0.
    sets[0].programs = lookup(programPath);
    if ((material.options & kSecondVariantOption) != 0) sets[1].programs = lookup(modelProgramVariantPath(programPath, 1));
    if (device_ != nullptr && device_->supportsFeature(kInstancingCapability) && materialInstancingEnabled())
        sets[2].programs = lookup(modelProgramVariantPath(programPath, 2));
    textureMask_ = modelTextureMask(material);
    setSourceName(material.name.c_str());
    for (ProgramSet& set : sets) set.resolveUniforms(*this);
    setProgramSets(sets);
    material_ = &material;
    skinned_ = programPath == kModelSkinnedProgram;
    // The mask, sets and material have already been replaced at this point, so a false result does
    // not restore an earlier build.
    if (!sets[0].programs) {
        debugLog(String::format("model material '%s': no program at '%s'", material.name.c_str(), programPath.c_str()));
        return false;
    }
    return true;
}

// A variant without programs is answered with set 0, so asking for an unavailable one still draws
// with the base program. Set 0 itself may be empty after a failed build.
const ProgramSet& ModelMaterialBinding::programSet(size_t index) const {
    const ProgramSet& wanted = ProgramMaterial::programSet(index);
    return wanted.programs ? wanted : ProgramMaterial::programSet(0);
}

bool ModelMaterialBinding::bind(const ModelMaterial& material, UploadBufferPool& pool, size_t variant) {
    const auto encoder = currentRenderContext();
    // Without a current render context nothing is bound and the result is false.
    return encoder && bind(*encoder, material, pool, variant);
}

bool ModelMaterialBinding::bind(ql3dRenderEncoder& encoder, const ModelMaterial& material, UploadBufferPool& pool,
                                size_t variant) {
    // Goes through the fallback above, so the offsets written below belong to the program that is
    // really used.
    const ProgramSet& set = programSet(variant);
    MaterialUniformLayouts layouts;
    MaterialStageLayout stages[2];
    for (size_t s = 0; s < 2; ++s) {
        stages[s].offsets.assign(set.modelMaterial[s].begin(), set.modelMaterial[s].end());
        stages[s].size = set.modelMaterialSize[s];
    }
    layouts.setLayout(0, std::move(stages[0]), std::move(stages[1]));
    ModelMaterialValues values;
    values.colours = {material.colour1, material.colour2, material.colour3, material.colour4, material.colour5};
    values.vector1 = material.textureParams;
    values.vector2 = material.vector;
    values.int1 = static_cast<int32_t>(material.featureFlags());
    // This is the mask from the last build, not a fresh one: a holder or flag changed since then
    // needs another build, whereas the other values are read anew on each call.
    values.int2 = static_cast<int32_t>(textureMask_);
    values.stagePixelSize = stagePixelSize_;
    values.materialFloat = material.evaluate();
    values.params = material.params;
    values.timeSeconds = material.timeSeconds();
    for (size_t h = 0; h < values.flipped.size(); ++h) values.flipped[h] = material.textureHolders[h].flipped;
    if (device_ != nullptr) {
        values.rowsTopFirst = device_->deviceProperty(2) != 0 ? 1 : 0;
    }
    // The hooks are the material's own; they may not change what the binding reads from it.
    writeModelMaterialUniforms(encoder, layouts, const_cast<ModelMaterial*>(&material), values, pool, variant);
    for (size_t i = 0; i < 12; ++i) {
        if ((textureMask_ & (1u << i)) == 0) continue;
        // The order is the holder's own or slot texture, then the default texture, then the
        // checkerboard. A slot whose texture is still null takes the same way. If none of the
        // three exists, the unit keeps its earlier binding.
        const std::shared_ptr<GpuTexture>& texture = material.textureHolders[i].drawnTexture();
        if (texture) {
            encoder.setFragmentTexture(texture, static_cast<uint32_t>(i));
        } else if (defaultTexture_) {
            encoder.setFragmentTexture(defaultTexture_, static_cast<uint32_t>(i));
        } else if (const std::shared_ptr<GpuTexture>& placeholder = missingTexturePlaceholder()) {
            encoder.setFragmentTexture(placeholder, static_cast<uint32_t>(i));
        }
    }
    return true;
}

const std::shared_ptr<GpuTexture>& ModelMaterialBinding::missingTexturePlaceholder() {
    // A texture that did not load shows the 64 x 64 checkerboard rather than whatever the slot last held.
    if (!placeholder_) {
        // Kept after the first success; while the utility textures are unavailable, each call
        // tries again.
        if (auto utilities = utilityTexturesOf(device_)) placeholder_ = utilities->checkerboard(70, 64, 64, kTextureType2D);
    }
    return placeholder_;
}

uint32_t ModelMaterialBinding::flags() const {
    // The mode is read from the material on each call, so a change shows without another build.
    // Before a build the base class answers.
    return material_ != nullptr ? static_cast<uint32_t>(material_->renderMode()) : ProgramMaterial::flags();
}

std::shared_ptr<GpuTexture> ModelMaterialBinding::texture() const {
    if (material_ == nullptr || (textureMask_ & 1u) == 0) return nullptr;
    return material_->textureHolders[0].drawnTexture();
}

uint32_t ModelMaterialBinding::passMask() const {
    // The default of -1 becomes 0xFFFFFFFF, which lets every pass draw the material.
    return material_ != nullptr ? static_cast<uint32_t>(material_->passMask) : ProgramMaterial::passMask();
}

void ModelMaterialBinding::bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                                      ql3dRenderEncoder& encoder) {
    ProgramMaterial::bindParams(params, pool, pipelineParams, encoder);
    // A negative variant means the base program, set 0. Before a build there is no material, and
    // this step is skipped.
    if (material_ != nullptr)
        bind(encoder, *material_, pool, pipelineParams.variant >= 0 ? static_cast<size_t>(pipelineParams.variant) : 0);
    if (skinned_) {
        // A skinned program declares the joint block, so it is written even without a palette,
        // then all zero with a count of 0.
        writeModelJointPalette(encoder, pool, jointPalette_ != nullptr ? jointPalette_->data() : nullptr,
                               jointPalette_ != nullptr ? jointPalette_->size() : 0);
    }
    // Every draw has its colour block: white and nothing added until a draw of its own colour, which the
    // item's data writes.
    writeModelDrawColour(encoder, pool, {255, 255, 255, 255}, {0, 0, 0});
}

void ModelMaterialBinding::uploadDrawData(const InstanceData& instance, UploadBufferPool& pool, const PipelineParams&,
                                          ql3dRenderEncoder& encoder) {
    // Has to run after bindParams, whose white block it replaces. Without drawColoured_ the item's
    // colours are ignored and the neutral block stays bound.
    if (drawColoured_) writeModelDrawColour(encoder, pool, instance.colour, instance.secondColour);
}

} // namespace ql
