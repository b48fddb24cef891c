/*
 * Puts skinned model parts on the GPU, from shader text to per-draw choice of pipeline. The define
 * text is checked and spliced into two built-in GLSL stages, whose hand-written reflection gives
 * the byte offsets that uniform writes use later. The mesh builder flattens a part's indexed
 * triangles into vertices that match the vertex layout. At draw time the parameters carry the bone
 * palette along with a small skin record; takeDraw reads that record to select the rigid or
 * skinned state, and the calls that follow go to the state selected. So takeDraw has to run before
 * a draw's binding calls, and buildAlternate before a skinned state can be selected.
 */
#include "models/SkinnedModelDraw.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "models/VariantModelMaterial.h"
#include "render/Mesh.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// Vertex block 0 (std140): model, model-view-projection and normal matrices, the bone palette, the light
// vector (xyz, towards the light) and the bone count. With SKINNED each vertex is the weighted sum of its
// joints' matrices applied to it; joints at or past the bone count are skipped and the other weights
// renormalised, and a vertex whose used weights sum to 0 keeps its bind pose.
constexpr const char* kLitSkinnedVertexGlsl = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 5) in vec4 joints;
layout(location = 6) in vec4 weights;
layout(std140) uniform VertexUniforms0 {
    mat4 model;
    mat4 modelViewProjection;
    mat4 normalMatrix;
    mat4 bones[16];
    vec4 vector;
    int boneCount;
} lit;
out vec3 vNormal;
out vec2 vUv;
void main() {
    mat4 skin = mat4(1.0);
#ifdef SKINNED
    mat4 sum = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        int j = int(joints[i] + 0.5);
        float w = weights[i];
        if (w > 0.0 && j >= 0 && j < lit.boneCount && j < 16) {
            sum += lit.bones[j] * w;
            total += w;
        }
    }
    if (total > 0.0) skin = sum * (1.0 / total);
#endif
    vNormal = (lit.normalMatrix * skin * vec4(normal, 0.0)).xyz;
    vUv = uv;
    gl_Position = lit.modelViewProjection * skin * vec4(position, 1.0);
}
)";
// Fragment block 0: the light vector, the ints (x: 1 when the base texture is bound at index 12) and the
// base colour. Lambert light over a quarter of ambient.
constexpr const char* kLitSkinnedFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D texture12;
layout(std140) uniform FragmentUniforms0 {
    vec4 vector;
    ivec3 groupA;
    vec3 groupB;
} litFragment;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 0.0, 1.0);
    float light = 0.25 + 0.75 * max(dot(n, normalize(litFragment.vector.xyz + vec3(0.0, 0.0, 1e-6))), 0.0);
    vec4 base = vec4(litFragment.groupB, 1.0);
    if (litFragment.groupA.x != 0) base *= texture(texture12, vUv);
    fragColor = vec4(base.rgb * light, base.a);
}
)";

constexpr int32_t kLitFloat3 = 30, kLitFloat4 = 31, kLitInt = 32, kLitInt3 = 34, kLitFloat4x4 = 102;
// The palette follows three 64-byte matrices, so it starts at 3 * 64 = 192. Sixteen bones take
// 1024 bytes, the vector sits at 1216 and the count at 1232; the end at 1236 is rounded up to a
// multiple of 16, which gives 1248.
constexpr uint64_t kLitPaletteOffset = 192;
constexpr uint64_t kLitVertexBlockSize = 1248;
constexpr uint64_t kLitFragmentBlockSize = 48;

// The std140 layout of the blocks above, as the programs' reflection.
std::vector<UniformBlockInfo> litSkinnedBlocks(bool vertex) {
    // These offsets have to agree with the GLSL text member by member, because uniform values are
    // placed by them. The shader writes its array size as a literal 16, so changing
    // kLitSkinnedMaxBones means changing the GLSL and the block size too.
    if (vertex) {
        return {{"VertexUniforms0", 0, kLitVertexBlockSize,
                 {{kLitFloat4x4, 1, 0, "model"},
                  {kLitFloat4x4, 1, 64, "modelViewProjection"},
                  {kLitFloat4x4, 1, 128, "normalMatrix"},
                  {kLitFloat4x4, kLitSkinnedMaxBones, kLitPaletteOffset, "bones"},
                  {kLitFloat4, 1, kLitPaletteOffset + 64 * kLitSkinnedMaxBones, "vector"},
                  {kLitInt, 1, kLitPaletteOffset + 64 * kLitSkinnedMaxBones + 16, "boneCount"}}}};
    }
    // Under std140 a three-component member is aligned to 16 bytes, so the vec3 after the ivec3 at
    // 16 starts at 32, not 28. It ends at 44, rounded up to 48.
    return {{"FragmentUniforms0", 0, kLitFragmentBlockSize,
             {{kLitFloat4, 1, 0, "vector"}, {kLitInt3, 1, 16, "groupA"}, {kLitFloat3, 1, 32, "groupB"}}}};
}

// Every line "#define NAME" or "#define NAME NUMBER" with a name of letters, digits and underscores.
bool plainDefineLines(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines pass, so an empty define text is accepted as a whole.
        if (line.empty()) continue;
        constexpr const char* kPrefix = "#define ";
        if (line.compare(0, std::strlen(kPrefix), kPrefix) != 0) return false;
        size_t at = std::strlen(kPrefix);
        const size_t name = at;
        while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) != 0 || line[at] == '_')) ++at;
        // The name needs at least one character and may not begin with a digit, as a preprocessor
        // identifier requires.
        if (at == name || std::isdigit(static_cast<unsigned char>(line[name])) != 0) return false;
        if (at == line.size()) continue;
        // After the name only a single space with something behind it is accepted. "#define A "
        // fails here, and so does a line that ends in a carriage return.
        if (line[at] != ' ' || at + 1 == line.size()) return false;
        // The value is digits to the end of the line: "#define A 12" passes, while "-1", "1.5" and
        // "1 2" are refused.
        for (++at; at < line.size(); ++at) {
            if (std::isdigit(static_cast<unsigned char>(line[at])) == 0) return false;
        }
    }
    return true;
}

// Makes one stage for whichever backend the device is: compiled GLSL on GL, a stage with just a
// name on the null context, and null for another kind of device. Both kinds then get the same
// reflection, so offset lookups work without a real GPU.
std::shared_ptr<ShaderFunction> litSkinnedStage(const std::shared_ptr<ql3dContext>& device, const std::string& name,
                                                bool vertex, const std::string& defines) {
    std::shared_ptr<ShaderFunction> stage;
    if (auto* gl = glObjectOf<GlContext>(device.get())) {
        std::string source = vertex ? kLitSkinnedVertexGlsl : kLitSkinnedFragmentGlsl;
        std::string lines = defines;
        // Without this newline the last define would swallow the GLSL line that follows it.
        if (!lines.empty() && lines.back() != '\n') lines += '\n';
        // GLSL ES wants the version directive first, so the defines go right after the first
        // newline, ahead of the code that tests them.
        source.insert(source.find('\n') + 1, lines);
        stage = gl->createShaderFunction(name, vertex, source);
    } else if (auto* null = dynamic_cast<NullContext*>(device.get())) {
        stage = null->createShaderFunction(name);
    }
    if (!stage) return nullptr;
    std::vector<SampledImageBinding> textures;
    // Only the fragment stage samples, so the vertex stage reports no textures.
    if (!vertex) textures.push_back({"texture12", static_cast<int32_t>(kLitMaterialTextureIndex), 0, 1, true});
    stage->setReflection(litSkinnedBlocks(vertex), 0, nullptr, {}, {}, std::move(textures), {});
    return stage;
}

// The stream's float values, `components` a vertex, for `vertices` vertices (empty when absent or short).
std::vector<float> litStreamFloats(const ModelMesh& mesh, const char* name, size_t components, size_t vertices) {
    const VertexStream* stream = mesh.findStream(name);
    std::vector<float> out;
    // A stream with more components than asked for is fine, since the extra ones are skipped
    // below; one with fewer counts as absent.
    if (stream == nullptr || stream->componentCount < static_cast<int32_t>(components)) return out;
    const auto stride = static_cast<size_t>(stream->componentCount);
    const bool floats = stream->dataKind == VertexStream::kFloat;
    const size_t available = floats ? stream->floats.size() : stream->shorts.size();
    // Whole vertices are counted: 10 values at a stride of 4 hold 2 vertices, so a request for 3
    // returns empty instead of reading past the end.
    if (vertices == 0 || available / stride < vertices) return out;
    out.resize(vertices * components);
    for (size_t v = 0; v < vertices; ++v) {
        for (size_t c = 0; c < components; ++c) {
            // Source steps go by the stream's own stride and output steps by the requested count.
            // With stride 4 and 3 components, vertex 2 is read from element 8 and written at
            // element 6. Values that are not floats are scaled by the dequantize factor.
            out[v * components + c] = floats ? stream->floats[v * stride + c]
                                             : static_cast<float>(stream->shorts[v * stride + c]) * stream->dequantizeFactor;
        }
    }
    return out;
}

} // namespace

std::shared_ptr<ProgramPair> builtinLitSkinnedProgram(const std::shared_ptr<ql3dContext>& device,
                                                      const std::string& defines) {
    if (device == nullptr) return nullptr;
    // The text ends up inside shader source, so it is checked before a stage is made from it.
    if (!plainDefineLines(defines)) {
        debugLog(String::format("lit skinned program: a define line is not '#define NAME [NUMBER]'"));
        return nullptr;
    }
    auto pair = std::make_shared<ProgramPair>();
    // The suffix only changes the stage names; the blending itself is switched by the preprocessor
    // test in the vertex source.
    const std::string name = std::string(kLitSkinnedProgram) + (defines.find("SKINNED") != std::string::npos ? "_skinned" : "");
    pair->vertex = litSkinnedStage(device, name + "_vert", true, defines);
    pair->fragment = litSkinnedStage(device, name + "_frag", false, defines);
    // A pair is handed out only with both stages present, so callers can test the pointer alone.
    if (!pair->vertex || !pair->fragment) return nullptr;
    return pair;
}

const VertexLayout& litSkinnedVertexLayout() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Offsets and stride come from the struct itself, which keeps the layout in step
    // with the vertices copied into the buffer.
    static const VertexLayout layout = [] {
        VertexLayout l;
        l.add(VertexSemantic::kPosition, kLitFloat3, 0, offsetof(LitSkinnedVertex, position));
        l.add(VertexSemantic::kNormal, kLitFloat3, 0, offsetof(LitSkinnedVertex, normal));
        l.add(VertexSemantic::kUv0, 29, 0, offsetof(LitSkinnedVertex, uv));
        l.add(VertexSemantic::kJoints, kLitFloat4, 0, offsetof(LitSkinnedVertex, joints));
        l.add(VertexSemantic::kWeights, kLitFloat4, 0, offsetof(LitSkinnedVertex, weights));
        l.stride = sizeof(LitSkinnedVertex);
        return l;
    }();
    return layout;
}

// Tries the parts in order and stops at the first one that yields a triangle. Parts lacking a
// skin, positions or complete influences are passed over.
LitSkinnedMesh buildLitSkinnedMesh(const std::shared_ptr<ql3dContext>& device, const ModelResource& model) {
    LitSkinnedMesh result;
    for (const auto& part : model.parts()) {
        // The static cast relies on the component kind: what is found under kSkinnedMesh is taken
        // to be a MeshComponent without a further check.
        const auto* component =
            part != nullptr ? static_cast<const MeshComponent*>(part->findComponent(PartComponent::kSkinnedMesh)) : nullptr;
        const ModelMesh* mesh = component != nullptr ? component->mesh : nullptr;
        if (mesh == nullptr || mesh->skinVertexCount <= 0 || mesh->bones.empty()) continue;
        const auto vertices = static_cast<size_t>(mesh->skinVertexCount);
        const std::vector<float> positions = litStreamFloats(*mesh, "POSITION", 3, vertices);
        // The loops below index these arrays by vertex without checking again, so there must be
        // exactly one joint word and four weights for each vertex.
        if (positions.empty() || mesh->jointWords.size() != vertices || mesh->weights.size() != 4 * vertices) continue;
        // Normals and texture coordinates are optional. Missing ones stay zero in the vertex, and
        // the fragment stage replaces a zero-length normal with (0, 0, 1).
        const std::vector<float> normals = litStreamFloats(*mesh, "NORMAL", 3, vertices);
        const std::vector<float> uvs = litStreamFloats(*mesh, "TEXCOORD_0", 2, vertices);
        const size_t bones = mesh->bones.size();
        std::vector<LitSkinnedVertex> expanded;
        // Marks that no vertex has seeded the bounds yet. Without it the initial zeros would count
        // as a point and stretch a box that doesn't contain the origin. It spans all index groups
        // of the part.
        bool first = true;
        for (const auto& group : mesh->indexGroups) {
            // The width is a divisor below and an index is held in 32 bits, so only 1 to 4 bytes
            // are accepted.
            if (group == nullptr || group->bytesPerIndex <= 0 || group->bytesPerIndex > 4) continue;
            // Never more triangles than the group's bytes hold.
            const size_t held = group->data.size() / static_cast<size_t>(group->bytesPerIndex) / 3;
            // Twenty bytes of 2-byte indices hold 10 indices, hence 3 whole triangles; a stated
            // count of 5 is cut to 3, and a negative count becomes 0.
            const size_t triangles = std::min(static_cast<size_t>(std::max(group->triangleCount, 0)), held);
            for (size_t t = 0; t < triangles; ++t) {
                const uint32_t corners[3] = {group->indexAt(t * 3), group->indexAt(t * 3 + 1), group->indexAt(t * 3 + 2)};
                // The triangle is dropped as a whole, which keeps the expanded list a multiple of
                // three.
                if (std::max({corners[0], corners[1], corners[2]}) >= vertices) continue;
                for (const uint32_t index : corners) {
                    LitSkinnedVertex v{};
                    std::memcpy(v.position, &positions[index * 3], sizeof v.position);
                    if (!normals.empty()) std::memcpy(v.normal, &normals[index * 3], sizeof v.normal);
                    if (!uvs.empty()) std::memcpy(v.uv, &uvs[index * 2], sizeof v.uv);
                    const uint32_t word = mesh->jointWords[index];
                    for (int k = 0; k < 4; ++k) {
                        // The first joint is in the highest byte: the word 0x03010200 gives joints
                        // 3, 1, 2, 0.
                        const uint32_t joint = (word >> (24 - 8 * k)) & 0xFFu;
                        v.joints[k] = static_cast<float>(joint);
                        // Weights are 16-bit fractions, so 65535 becomes 1.0. When a joint's
                        // weight is zeroed the remaining ones no longer sum to 1; the vertex stage
                        // divides by their total to make up for it.
                        v.weights[k] = joint < bones ? static_cast<float>(mesh->weights[index * 4 + static_cast<size_t>(k)]) / 65535.0f
                                                     : 0.0f;
                    }
                    for (int axis = 0; axis < 3; ++axis) {
                        if (first || v.position[axis] < result.bounds[axis]) result.bounds[axis] = v.position[axis];
                        if (first || v.position[axis] > result.bounds[3 + axis]) result.bounds[3 + axis] = v.position[axis];
                    }
                    first = false;
                    expanded.push_back(v);
                }
            }
        }
        if (expanded.empty()) continue;
        // Without a device the bounds are already filled in, but the mesh stays null and both
        // counts stay 0.
        if (!device) return result;
        result.mesh = Mesh::create(device, expanded.data(), expanded.size() * sizeof(LitSkinnedVertex), litSkinnedVertexLayout(),
                                   {{0, static_cast<uint32_t>(expanded.size())}});
        // The counts are set only with a mesh to match. If creation fails the function still
        // returns here, and later parts are not tried.
        if (result.mesh) {
            result.triangles = static_cast<uint32_t>(expanded.size() / 3);
            result.jointCount = static_cast<uint32_t>(bones);
            const float* b = result.bounds;
            result.mesh->setBounds(Box3{b[0], b[1], b[2], b[3], b[4], b[5]});
        }
        return result;
    }
    return result;
}

MaterialUniformLayouts litUniformLayouts(const ProgramPair& programs) {
    MaterialStageLayout stages[2];
    const ShaderFunction* functions[2] = {programs.vertex.get(), programs.fragment.get()};
    // Indexed by the lit uniform enumerators, so the order of the names must follow theirs. The
    // null entry is a slot with no block member of its own.
    static constexpr const char* kNames[kLitCount] = {"model",     "modelViewProjection", "normalMatrix",
                                                      "bones",     nullptr,               "vector",
                                                      "boneCount", "groupA",              "groupB"};
    for (size_t s = 0; s < 2; ++s) {
        if (functions[s] == nullptr) continue;
        for (const UniformBlockInfo& block : functions[s]->uniformBlocks()) {
            if (block.binding != 0) continue;
            // Every slot starts at -1, meaning absent, so a member this stage doesn't declare is
            // never mistaken for one at offset 0.
            stages[s].offsets.assign(kLitCount, -1);
            for (size_t k = 0; k < kLitCount; ++k) {
                if (kNames[k] == nullptr) continue;
                int32_t size = 0;
                stages[s].offsets[k] = findUniformMember(block, kNames[k], &size);
                // A bone matrix is 64 bytes, so a palette of 1024 bytes has room for 16 bones; a
                // stage without a palette gets 0.
                if (k == kLitPalette) stages[s].offsets[kLitMaxBones] = stages[s].offsets[k] >= 0 ? size / 64 : 0;
            }
            stages[s].size = block.size;
            break;
        }
    }
    MaterialUniformLayouts layouts;
    layouts.setLayout(0, std::move(stages[0]), std::move(stages[1]));
    return layouts;
}

void SkinnedDrawParams::setBones(std::vector<Matrix4> bones) {
    values.bones = std::move(bones);
    // The joint count is a 16-bit field, so it is capped before the cast: 70000 matrices would
    // give 65535 rather than a wrapped number. The size is read from the member, since the
    // parameter has been moved from.
    const size_t count = std::min<size_t>(values.bones.size(), UINT16_MAX);
    skin_.paletteOffset = count > 0 ? 0 : -1;
    skin_.jointCount = static_cast<uint16_t>(count);
    skin_.normalCount = 0;
    // Mirrors the skin record as 8 bytes in the machine's byte order: offset at 0, joint count at
    // 4, normal count at 6. Both forms are refreshed here together; before the first call the byte
    // form is empty.
    bytes_.resize(8);
    std::memcpy(bytes_.data(), &skin_.paletteOffset, 4);
    std::memcpy(bytes_.data() + 4, &skin_.jointCount, 2);
    std::memcpy(bytes_.data() + 6, &skin_.normalCount, 2);
}

// The base class is initialised before device_, so it receives its copy of the pointer before the
// parameter is moved from.
LitSkinnedBinding::LitSkinnedBinding(std::shared_ptr<ql3dContext> device, std::string name)
    : ProgramMaterial(device, std::move(name), 4), device_(std::move(device)) {}

bool LitSkinnedBinding::build(const std::string& defines, ModelMaterial& material) {
    std::array<ProgramSet, 3> sets;
    // Only the first of the three sets gets programs; the other two stay without.
    sets[0].programs = builtinLitSkinnedProgram(device_, defines);
    setSourceName(material.name.c_str());
    for (ProgramSet& set : sets) set.resolveUniforms(*this);
    setProgramSets(sets);
    // Not owned: the material has to outlive this binding. It is stored and the draw count reset
    // even when the program could not be made, whereas the layouts are replaced only on success.
    material_ = &material;
    draws_ = 0;
    if (!sets[0].programs) return false;
    layouts_ = litUniformLayouts(*sets[0].programs);
    return true;
}

// Read from the material on each call, so a later change of its render mode shows at once. Before
// build the base class answers.
uint32_t LitSkinnedBinding::flags() const {
    return material_ != nullptr ? static_cast<uint32_t>(material_->renderMode()) : ProgramMaterial::flags();
}

uint32_t LitSkinnedBinding::passMask() const {
    return material_ != nullptr ? static_cast<uint32_t>(material_->passMask) : ProgramMaterial::passMask();
}

void LitSkinnedBinding::bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                                   ql3dRenderEncoder& encoder) {
    // Null or another kind of parameters gives null here, and the draw goes on with default
    // values.
    const auto* skinned = dynamic_cast<const SkinnedDrawParams*>(params);
    LitMaterialValues values;
    if (skinned != nullptr) values = skinned->values;
    // A texture set on the draw wins over the material's own. The values are a copy, so filling in
    // the fallback leaves the caller's parameters unchanged.
    if (material_ != nullptr && !values.texture) values.texture = material_->textureHolders[0].drawnTexture();
    // This is the switch the fragment stage tests before it samples; without it a bound texture
    // would be ignored.
    if (values.texture) values.groupA[0] = 1;
    const size_t variant = pipelineParams.variant >= 0 ? static_cast<size_t>(pipelineParams.variant) : 0;
    // Counts a draw only when the uniform write reports success.
    if (writeLitMaterialUniforms(encoder, layouts_, material_, values, pool, variant)) ++draws_;
}

bool ModelPipelineChoice::buildAlternate(const std::shared_ptr<ql3dContext>& device, ModelMaterial& material) {
    auto* variant = dynamic_cast<VariantModelMaterial*>(&material);
    if (variant == nullptr) return false;
    // The keys have to be built first, because the alternate key is read on the next line.
    variant->buildShaderKeys(device.get());
    const String& key = variant->alternateShaderKey;
    const size_t base = variant->shaderName.view().size();
    // The alternate key is taken as the shader name followed by the define lines, and the name is
    // cut off by length: name "lit" with key "lit#define SKINNED" leaves "#define SKINNED". A key
    // shorter than the name gives no defines.
    const std::string defines = key.view().size() >= base ? std::string(key.view().substr(base)) : std::string();
    auto alternate = std::make_unique<LitSkinnedBinding>(device, "lit skinned");
    if (!alternate->build(defines, material)) {
        debugLog(String::format("model material '%s': no lit skinned program", material.name.c_str()));
        return false;
    }
    // Installed only after a successful build, so a failure leaves the choice as it was.
    alternatePipelineState_ = std::move(alternate);
    variant_ = variant;
    return true;
}

void ModelPipelineChoice::takeDraw(const DrawParams* params) {
    const DrawSkinData* skin = params != nullptr ? params->skinData() : nullptr;
    // Stands in when the draw has no parameters or no skin data, so the variant is asked about
    // such draws too and its current choice doesn't linger from the draw before.
    const DrawSkinData none;
    const DrawSkinData& data = skin != nullptr ? *skin : none;
    // A base model material has one pipeline state; a variant keeps its choice as its current one.
    const bool alternate =
        variant_ != nullptr && variant_->chooseAlternate(data.paletteOffset, data.jointCount, data.normalCount);
    currentPipelineState_ = alternate && alternatePipelineState_ ? static_cast<Material*>(alternatePipelineState_.get()) : primary_;
}

std::shared_ptr<ProgramPair> ModelPipelineChoice::pipelineProgram() const {
    // Looks at program set 0, the one that the skinned binding fills.
    if (const auto* programs = dynamic_cast<const ProgramMaterial*>(currentPipelineState_)) return programs->programSet(0).programs;
    return nullptr;
}

} // namespace ql
