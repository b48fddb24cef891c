/*
 * Builds a material's shader programs in three variants, works out where their uniforms lie, and
 * makes and caches the render pipelines that draw with them. build or setProgramSets comes first:
 * it fills the program sets and the description callbacks, and pipelineDesc returns null until
 * then. pipelineState then looks for a pipeline by target formats, vertex layout and draw
 * settings, and creates one on a miss, turning to fallback programs if creation fails. One mutex
 * covers the rebuilding of the sets and the use of the pipeline cache.
 */
#include "render/MaterialPipelines.h"

#include <atomic>
#include <cstring>

#include "core/Log.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// Instancing is off until it is switched on. The flag guards no other data, so its readers and
// writers can use relaxed ordering.
std::atomic<bool>& materialInstancingSwitch() {
    static std::atomic<bool> enabled{false};
    return enabled;
}

// Source colour, source alpha, destination colour, destination alpha for flags words 1..6:
// alpha, premultiplied, additive, alpha-additive, multiply, screen.
constexpr BlendFactors kMaterialBlendTable[6] = {
    {true, 4, 4, 5, 5}, {true, 1, 1, 5, 5}, {true, 1, 1, 1, 1},
    {true, 4, 4, 1, 1}, {true, 6, 6, 0, 0}, {true, 1, 1, 3, 3},
};

// A name's position is its index in ProgramSet::perDraw. The first 14 are looked up in every
// per-draw block; entry 14 + i belongs to entry i of kMaterialOptionalMembers, so rimColour at 15
// pairs with the rim feature at 1. Changing one list means changing the other.
constexpr std::array<const char*, ProgramSet::kPerDrawMembers> kMaterialPerDrawNames = {
    // always
    "modelViewProjection", "model", "normalMatrix", "view", "projection", "cameraPosition", "colour", "emissive",
    "ambient", "lightDirection", "lightColour", "time", "uvTransform", "alphaCutoff",
    // by feature flag
    "fogColour", "rimColour", "specular", "reflectivity", "outlineColour", "tint", "fogRange", "shadowMatrix",
    "jointMatrices"};
// The feature bit of each optional per-draw member and the material value (index, -1: none) that
// suppresses it when non-zero.
constexpr std::array<std::pair<uint32_t, int>, 9> kMaterialOptionalMembers = {
    std::pair<uint32_t, int>{ProgramMaterial::kFeatureFog, -1},
    {ProgramMaterial::kFeatureRim, 0},
    {ProgramMaterial::kFeatureSpecular, 1},
    {ProgramMaterial::kFeatureReflection, 2},
    {ProgramMaterial::kFeatureOutline, 3},
    {ProgramMaterial::kFeatureTint, 4},
    {ProgramMaterial::kFeatureFogRange, -1},
    {ProgramMaterial::kFeatureShadowMatrix, -1},
    {ProgramMaterial::kFeatureJoints, -1}};
// A name's position is its index in ProgramSet::modelMaterial, so reordering the list moves the
// offsets that are read by index.
constexpr std::array<const char*, ProgramSet::kModelMaterialMembers> kMaterialModelNames = {
    "colour1", "colour2", "colour3", "vector1", "colour4", "colour5", "int1", "int3", "int4", "int2", "vector2",
    "stagePixelSize", "materialFloat", "flipRow0", "flipRow1", "flipRow2", "flipRow3", "flipRow4", "flipRow5",
    "flipRow6", "flipRow7", "flipRow8", "flipRow9", "flipRow10", "flipRow11", "params", "timeSeconds"};
constexpr std::array<const char*, ProgramSet::kLightMembers> kMaterialLightNames = {
    "lightPositions", "lightColours", "lightCount", "ambientColour", "exposure"};
// The first four are looked up in every frame block, the last three only when the material has the
// shadow feature.
constexpr std::array<const char*, ProgramSet::kFrameMembers> kMaterialFrameNames = {
    "viewport", "screenSize", "frameTime", "cameraRange", "shadowBias", "shadowTexelSize", "shadowCascades"};

// Indexed by attribute semantic. addInstanceAttributes uses 8 and 9 for the instance colours and
// 10 to 12 for the matrix rows, so these positions are fixed.
constexpr std::array<const char*, 13> kMaterialAttributeNames = {
    "position", "normal", "uv", "uv1", "color", "joints", "weights", "tangent",
    "instanceColour", "instanceSecondColour", "instanceRow0", "instanceRow1", "instanceRow2"};

constexpr const char* kMaterialSecondStreamDefine = "SECOND_STREAM";
constexpr uint32_t kMaterialFloat4 = 31;

bool sameMaterialKeyLayout(const VertexLayout& a, const VertexLayout& b) { return a.sameAs(b); }

// Matches by attribute name, so an instance colour takes up room in the instance buffer only when
// the vertex program declares it.
bool vertexReads(const ShaderFunction* vertex, const char* name) {
    if (vertex == nullptr) return false;
    for (const VertexInputInfo& input : vertex->vertexInputs())
        if (input.name == name) return true;
    return false;
}

// Turns the define mask of a compiled stage back into names, so that a fallback stage can be built
// for the same variant.
std::vector<std::string> definesOf(const ShaderFunction* stage) {
    if (stage == nullptr || !stage->defineNames()) return {};
    return defineNameList(*stage->defineNames(), stage->defineMask());
}

} // namespace

bool materialInstancingEnabled() { return materialInstancingSwitch().load(std::memory_order_relaxed); }
void setMaterialInstancingEnabled(bool enabled) { materialInstancingSwitch().store(enabled, std::memory_order_relaxed); }

// Returns the byte offset of the first member with this name, or -1 when there is none or the
// offset does not fit an int32_t. The size is element bytes times element count, with a count of 0
// taken as one: 16-byte elements give 64 for a count of 4 and 16 for a count of 0. On a miss
// sizeOut is not written, so callers set it beforehand.
int32_t findUniformMember(const UniformBlockInfo& block, const std::string& name, int32_t* sizeOut) {
    for (const UniformMemberInfo& member : block.members) {
        if (member.name != name) continue;
        if (sizeOut != nullptr)
            *sizeOut = static_cast<int32_t>(vertexFormatInfo(static_cast<uint32_t>(member.format)).bytes *
                                            (member.elementCount == 0 ? 1 : member.elementCount));
        return member.offset > INT32_MAX ? -1 : static_cast<int32_t>(member.offset);
    }
    return -1;
}

// Words 1 to 6 pick row word - 1, so 3 reads row 2, the additive one. Any other word gets the same
// factors as word 2, premultiplied.
BlendFactors blendFactorsForFlags(uint32_t flagsWord) {
    if (flagsWord >= 1 && flagsWord <= 6) return kMaterialBlendTable[flagsWord - 1];
    return {true, 1, 1, 5, 5};
}

const char* attributeName(uint32_t semantic) {
    return semantic < kMaterialAttributeNames.size() ? kMaterialAttributeNames[semantic] : "";
}

// An offset or buffer of -1 means that the stage has no such member or block. The programs are
// dropped as well, so a caller that wants to keep them must hold them first.
void ProgramSet::reset() {
    programs.reset();
    perDrawBuffer = lightBuffer = frameBuffer = {-1, -1};
    for (auto& stage : perDraw) stage.fill(-1);
    for (auto& stage : lights) stage.fill(-1);
    for (auto& stage : frame) stage.fill(-1);
    for (auto& stage : modelMaterial) stage.fill(-1);
    modelMaterialSize = {0, 0};
    shadowCascadeBytes = -1;
    elementCounts = {1, 1};
}

const std::array<const char*, ProgramSet::kPerDrawMembers>& ProgramSet::perDrawNames() { return kMaterialPerDrawNames; }
const std::array<const char*, ProgramSet::kModelMaterialMembers>& ProgramSet::modelMaterialNames() {
    return kMaterialModelNames;
}

// Looks up every offset again from the two stages' uniform blocks, choosing the table by the
// block's binding number. Index 0 is the vertex stage and 1 the fragment stage. The result depends
// on the feature flags and suppressors at the time of the call, so it must run again when either
// changes.
void ProgramSet::resolveUniforms(const ProgramMaterial& material) {
    // reset clears the programs too; without this copy there would be nothing left to resolve.
    const std::shared_ptr<ProgramPair> pair = programs;
    reset();
    programs = pair;
    if (!programs) return;
    const uint32_t features = material.featureFlags();
    const auto& values = material.suppressors();
    const ShaderFunction* stages[2] = {programs->vertex.get(), programs->fragment.get()};
    for (size_t s = 0; s < 2; ++s) {
        if (stages[s] == nullptr) continue;
        for (const UniformBlockInfo& block : stages[s]->uniformBlocks()) {
            if (block.binding == MaterialBlock::kPerDraw) {
                perDrawBuffer[s] = block.binding;
                for (size_t i = 0; i < 14; ++i) perDraw[s][i] = findUniformMember(block, kMaterialPerDrawNames[i]);
                for (size_t i = 0; i < kMaterialOptionalMembers.size(); ++i) {
                    const auto [bit, suppressor] = kMaterialOptionalMembers[i];
                    // A skipped member keeps the offset -1 from reset even if the program declares
                    // it. With the rim feature set and suppressor 0 non-zero, for example,
                    // perDraw[s][15] stays -1.
                    if ((features & bit) == 0 || (suppressor >= 0 && values[static_cast<size_t>(suppressor)] != 0))
                        continue;
                    perDraw[s][14 + i] = findUniformMember(block, kMaterialPerDrawNames[14 + i]);
                }
            } else if (block.binding == MaterialBlock::kModelMaterial) {
                modelMaterialSize[s] = block.size;
                for (size_t i = 0; i < kModelMaterialMembers; ++i)
                    modelMaterial[s][i] = findUniformMember(block, kMaterialModelNames[i]);
            } else if (block.binding == MaterialBlock::kLights) {
                lightBuffer[s] = block.binding;
                for (size_t i = 0; i < kLightMembers; ++i) lights[s][i] = findUniformMember(block, kMaterialLightNames[i]);
            } else if (block.binding == MaterialBlock::kFrame) {
                frameBuffer[s] = block.binding;
                for (size_t i = 0; i < 4; ++i) frame[s][i] = findUniformMember(block, kMaterialFrameNames[i]);
                if ((features & ProgramMaterial::kFeatureShadows) != 0) {
                    frame[s][4] = findUniformMember(block, kMaterialFrameNames[4]);
                    frame[s][5] = findUniformMember(block, kMaterialFrameNames[5]);
                    int32_t size = -1;
                    frame[s][6] = findUniformMember(block, kMaterialFrameNames[6], &size);
                    // One value serves both stages. The fragment stage is visited last, so its
                    // size wins when both declare the array.
                    if (frame[s][6] >= 0) shadowCascadeBytes = size;
                }
            }
        }
    }
}

// The sets begin with offsets of -1, so a material that has not been built yet shows its members
// as absent rather than at offset 0.
ProgramMaterial::ProgramMaterial(std::shared_ptr<ql3dContext> device, std::string name, uint32_t flagsWord)
    : device_(std::move(device)), name_(std::move(name)), flags_(flagsWord) {
    for (ProgramSet& set : sets_) set.reset();
}

// Falls back from the material's own name to its source name and then to a fixed word. That word
// is static because the method returns a reference.
const std::string& ProgramMaterial::messageName() const {
    static const std::string unnamed = "unnamed";
    if (!name_.empty()) return name_;
    return sourceName_.empty() ? unnamed : sourceName_;
}

// A builder set on the material replaces the usual program lookup, for the fallback programs as
// well.
std::shared_ptr<ShaderFunction> ProgramMaterial::buildStage(const std::string& name,
                                                            const std::vector<std::string>& defines) const {
    if (builder_) return builder_(name, defines);
    return buildMaterialStage(device_, name, defines);
}

std::shared_ptr<ShaderFunction> buildMaterialStage(const std::shared_ptr<ql3dContext>& device, const std::string& name,
                                                   const std::vector<std::string>& defines,
                                                   const ShaderConstantMap& constants) {
    if (device == nullptr) return nullptr;
    // Toolkit programs win over library programs of the same name, and a null device gets nothing
    // else. The defines and constants are not used on this path.
    if (toolkitProgramSource(name.c_str()) != nullptr || device->kind() == DeviceKind::kNull)
        return toolkitProgram(device, name.c_str());
    const auto library = device->shaderLibrary();
    return library != nullptr ? library->getProgram(name, constants, defines) : nullptr;
}

// Builds variant 0 without defines, 1 with the second vertex stream and 2 with instancing. A stage
// that cannot be built does not stop the others: its pointer stays null, the result is false, and
// the material still counts as built.
bool ProgramMaterial::build(const std::string& vertexName, const std::string& fragmentName) {
    std::lock_guard<std::mutex> lock(mutex_);
    defines_ = {std::vector<std::string>{}, {kMaterialSecondStreamDefine}, {kInstancingDefine}};
    bool complete = true;
    for (size_t v = 0; v < 3; ++v) {
        auto pair = std::make_shared<ProgramPair>();
        pair->vertex = buildStage(vertexName, defines_[v]);
        pair->fragment = buildStage(fragmentName, defines_[v]);
        complete = complete && pair->vertex && pair->fragment;
        // The pair must be in the set before resolveUniforms runs, since that reads the blocks
        // from it.
        sets_[v].programs = std::move(pair);
        sets_[v].resolveUniforms(*this);
    }
    built_ = true;
    rebuildDescriptions();
    // The cache has to go with the old programs. A key holds only the address of a description,
    // which stays the same after a rebuild, so old entries would still match and return pipelines
    // made from the previous programs.
    keys_.clear();
    pipelines_.clear();
    instanceLayouts_.clear();
    return complete;
}

// Takes over finished sets, with their uniform offsets as given. The defines of each variant are
// read back from its vertex program, and a variant without one keeps an empty list.
void ProgramMaterial::setProgramSets(const std::array<ProgramSet, 3>& sets) {
    std::lock_guard<std::mutex> lock(mutex_);
    sets_ = sets;
    defines_ = {};
    for (size_t v = 0; v < 3; ++v) {
        if (sets_[v].programs && sets_[v].programs->vertex && sets_[v].programs->vertex->defineNames())
            defines_[v] = definesOf(sets_[v].programs->vertex.get());
    }
    built_ = true;
    rebuildDescriptions();
    keys_.clear();
    pipelines_.clear();
    instanceLayouts_.clear();
}

// Each callback holds its own reference to the pair, so it goes on giving out the old programs
// until this runs again. Call it after any change to the programs in sets_.
void ProgramMaterial::rebuildDescriptions() {
    for (size_t v = 0; v < 3; ++v) {
        const std::shared_ptr<ProgramPair> pair = sets_[v].programs;
        descriptions_[v] = [pair](RenderPipelineDesc& d) {
            if (!pair) return;
            d.vertexFunction = pair->vertex;
            d.fragmentFunction = pair->fragment;
        };
    }
}

void ProgramMaterial::resolveAllUniforms() {
    for (ProgramSet& set : sets_) set.resolveUniforms(*this);
}

// A variant outside 0 to 2 is treated as 0. The returned address points into the material and is
// also part of the cache key, so equal variants compare equal.
const PipelineDescription* ProgramMaterial::pipelineDesc(const PipelineParams& params) const {
    if (!built_) return nullptr;
    const size_t v = params.variant >= 0 && params.variant < 3 ? static_cast<size_t>(params.variant) : 0;
    return &descriptions_[v];
}

// Includes combinations whose pipeline could not be made, because they keep a key too.
size_t ProgramMaterial::cachedPipelineCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.size();
}

// Needs the global switch, the device's support and a vertex program compiled with the instancing
// define. If one is missing, the pipeline gets no per-instance buffer.
bool ProgramMaterial::instancingOn(const ShaderFunction* vertex) const {
    if (vertex == nullptr || device_ == nullptr || !materialInstancingEnabled()) return false;
    if (!device_->supportsFeature(kInstancingCapability)) return false;
    return vertex->defineNames() && defineIsSet(*vertex->defineNames(), vertex->defineMask(), kInstancingDefine);
}

// Words whose low three bits are 4, such as 4 or 12, leave the attachment as it is. The caller
// must therefore have reset it to its defaults, as pipelineState does.
void ProgramMaterial::fillBlending(RenderPipelineDesc& desc, uint32_t flagsWord) const {
    // The word the pipeline is made for decides (a draw list may draw an opaque material's faint item blended).
    if ((flagsWord & 7u) == 4u) return;
    ColorAttachmentDesc& a = desc.colorAttachments[0];
    a.rgbBlendOperation = a.alphaBlendOperation = 1;
    const BlendFactors f = blendFactorsForFlags(flagsWord);
    a.sourceRgbBlendFactor = f.sourceColour;
    a.sourceAlphaBlendFactor = f.sourceAlpha;
    a.destinationRgbBlendFactor = f.destinationColour;
    a.destinationAlphaBlendFactor = f.destinationAlpha;
}

// Adds one buffer of 16-byte attributes that advances per instance. With both colours the offsets
// are 0 and 16, the rows follow at 32, 48 and 64, and the stride is 80; without colours the rows
// start at 0 and the stride is 48. Its buffer index is the number of layouts already present, so
// the mesh's own layouts must be in place first.
InstanceLayout ProgramMaterial::addInstanceAttributes(RenderPipelineDesc& desc, const ShaderFunction* vertex) const {
    InstanceLayout out;
    if (!instancingOn(vertex)) return out;
    VertexLayout group;
    group.bufferIndex = static_cast<uint32_t>(desc.vertexLayouts.size());
    group.stepFunction = 2; // per instance
    group.stepRate = 1;
    uint64_t offset = 0;
    auto append = [&](uint32_t semantic) {
        group.attributes.push_back(VertexAttribute{semantic, kMaterialFloat4, offset, attributeName(semantic), 0,
                                                   group.bufferIndex, 4});
        const auto at = static_cast<int32_t>(offset);
        offset += 16;
        return at;
    };
    // The second colour comes before the first. Code that fills the instance buffer should go by
    // the returned offsets and not assume an order.
    if (vertexReads(vertex, attributeName(9))) out.secondColourOffset = append(9);
    if (vertexReads(vertex, attributeName(8))) out.colourOffset = append(8);
    out.row0Offset = append(10);
    out.row1Offset = append(11);
    out.row2Offset = append(12);
    group.stride = offset;
    out.stride = static_cast<int32_t>(offset);
    out.bufferIndex = static_cast<int32_t>(group.bufferIndex);
    out.enabled = true;
    desc.vertexLayouts.push_back(std::move(group));
    return out;
}

std::shared_ptr<RenderPipelineState> ProgramMaterial::pipelineState(ql3dRenderEncoder& encoder,
                                                                    const PipelineParams& params,
                                                                    const VertexLayout& layout,
                                                                    const PipelineDescription* description,
                                                                    uint32_t flagsWord, InstanceLayout& instanceLayout) {
    // Held while the pipeline is created as well, so two threads asking for the same new
    // combination do not both build it.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& framebuffer = encoder.framebuffer();
    if (!framebuffer || device_ == nullptr || description == nullptr || !*description) return nullptr;
    const uint32_t colour = targetFormatsOf(framebuffer->desc()).formats[0];
    const uint32_t depthStencil = depthStencilFormatOf(framebuffer->desc());
    const uint32_t samples = framebuffer->desc().sampleCount;
    // keys_, pipelines_ and instanceLayouts_ run in parallel: index i means the same combination
    // in all three, so they must grow and be cleared together.
    for (size_t i = 0; i < keys_.size(); ++i) {
        const CacheKey& k = keys_[i];
        if (k.colourFormat == colour && k.depthStencilFormat == depthStencil && k.fillMode == params.fillMode &&
            k.cullMode == params.cullMode && sameMaterialKeyLayout(k.layout, layout) && k.samples == samples &&
            k.flagsWord == flagsWord && k.colourWriteMask == params.colourWriteMask && k.description == description &&
            pipelines_[i] != nullptr) { // a combination that failed is built again
            ++hits_;
            instanceLayout = instanceLayouts_[i];
            return pipelines_[i];
        }
    }
    ++misses_;
    size_t failed = keys_.size(); // an equal combination whose pipeline could not be made is replaced
    for (size_t i = 0; i < keys_.size() && failed == keys_.size(); ++i) {
        const CacheKey& k = keys_[i];
        if (pipelines_[i] == nullptr && k.colourFormat == colour && k.depthStencilFormat == depthStencil &&
            k.fillMode == params.fillMode && k.cullMode == params.cullMode && sameMaterialKeyLayout(k.layout, layout) &&
            k.samples == samples && k.flagsWord == flagsWord && k.colourWriteMask == params.colourWriteMask &&
            k.description == description)
            failed = i;
    }
    RenderPipelineDesc desc;
    (*description)(desc);
    // Clears whatever the description callback put into the attachments. The programs it set
    // remain, and format, write mask and blending come from the lines below.
    for (ColorAttachmentDesc& a : desc.colorAttachments) a = ColorAttachmentDesc{};
    desc.colorAttachments[0].pixelFormat = colour;
    desc.colorAttachments[0].writeMask = static_cast<uint32_t>(params.colourWriteMask);
    fillBlending(desc, flagsWord);
    desc.depthFormat = desc.stencilFormat = depthStencil;
    desc.sampleCount = samples;
    desc.winding = 1;
    desc.cullMode = static_cast<uint32_t>(params.cullMode);
    desc.fillMode = static_cast<uint32_t>(params.fillMode);
    // The layout's attributes grouped by the buffer they come from.
    desc.vertexLayouts.clear();
    for (const VertexAttribute& a : layout.attributes) {
        // Binding 0 means the attribute names no buffer of its own and uses the layout's. The list
        // then grows until the buffer number is a valid index: buffers 0 and 2 give three entries,
        // the middle one without attributes.
        const uint32_t buffer = a.binding != 0 ? a.binding : layout.bufferIndex;
        while (desc.vertexLayouts.size() <= buffer) desc.vertexLayouts.emplace_back();
        VertexAttribute copy = a;
        copy.name = attributeName(a.location);
        desc.vertexLayouts[buffer].attributes.push_back(std::move(copy));
    }
    // One buffer: the layout's stride; attributes on two bindings (a mesh's combined layouts): each
    // binding's own.
    bool oneBuffer = true;
    for (const VertexAttribute& a : layout.attributes) oneBuffer = oneBuffer && a.binding == 0;
    for (size_t b = 0; b < desc.vertexLayouts.size(); ++b) {
        desc.vertexLayouts[b].bufferIndex = static_cast<uint32_t>(b);
        desc.vertexLayouts[b].stride = oneBuffer ? layout.stride : layout.strideOfBinding(static_cast<uint32_t>(b));
    }
    // Runs after the loops above because it takes the next free buffer index, and before
    // customizePipeline so that the hook receives the complete description.
    InstanceLayout instances = addInstanceAttributes(desc, desc.vertexFunction.get());
    // What the hook changes is not part of the cache key, so a later hit returns the pipeline as
    // it was customised when first made.
    customizePipeline(desc);
    auto pipeline = device_->createRenderPipeline(desc);
    if (pipeline == nullptr) {
        debugLog(String("material ") + String(messageName().c_str()) + ": no pipeline with its programs, trying the fallback programs");
        const size_t wanted = params.variant >= 0 && params.variant < 3 ? static_cast<size_t>(params.variant) : 0;
        bool haveSets = false;
        // Moves all the variants that have programs to the fallback, not just the wanted one, each
        // with the defines it had. The uniforms are resolved again because the offsets belong to
        // the new programs. Only the wanted variant is tried here.
        for (size_t v = 0; v < 3; ++v) {
            if (!sets_[v].programs) continue;
            haveSets = true;
            auto pair = std::make_shared<ProgramPair>();
            pair->vertex = buildStage(kFallbackVertex, definesOf(sets_[v].programs->vertex.get()));
            pair->fragment = buildStage(kFallbackFragment, definesOf(sets_[v].programs->fragment.get()));
            sets_[v].programs = pair;
            sets_[v].resolveUniforms(*this);
            if (v == wanted) {
                desc.vertexFunction = pair->vertex;
                desc.fragmentFunction = pair->fragment;
                pipeline = device_->createRenderPipeline(desc);
            }
        }
        // The callbacks still hold the replaced pairs, so without this the next miss would start
        // from the failed programs again.
        if (haveSets) rebuildDescriptions();
        // Last attempt, for a description whose programs are not in the sets or whose variant
        // failed again. If this fails too, the null result is stored and returned.
        if (pipeline == nullptr) {
            desc.vertexFunction = buildStage(kFallbackVertex, definesOf(desc.vertexFunction.get()));
            desc.fragmentFunction = buildStage(kFallbackFragment, definesOf(desc.fragmentFunction.get()));
            pipeline = device_->createRenderPipeline(desc);
        }
    }
    CacheKey key{colour, depthStencil, params.fillMode, params.cullMode, layout, samples, flagsWord,
                 params.colourWriteMask, description};
    // Reusing the failed entry keeps the cache from growing each time the same failing combination
    // is asked for.
    if (failed < keys_.size()) {
        keys_[failed] = std::move(key);
        pipelines_[failed] = pipeline;
        instanceLayouts_[failed] = instances;
    } else {
        keys_.push_back(std::move(key));
        pipelines_.push_back(pipeline);
        instanceLayouts_.push_back(instances);
    }
    instanceLayout = instances;
    return pipeline;
}

std::shared_ptr<RenderPipelineState> ProgramMaterial::pipelineStateForVariant(ql3dRenderEncoder& encoder,
                                                                              const PipelineParams& params,
                                                                              const VertexLayout& layout,
                                                                              InstanceLayout& instanceLayout) {
    // Uses the material's own flags word; callers that need other blending pass their word to
    // pipelineState directly.
    return pipelineState(encoder, params, layout, pipelineDesc(params), flags_, instanceLayout);
}

// Without plain layouts the base class does the binding. Otherwise the matrix, colour and emissive
// values are gathered here and written for the chosen variant.
void ProgramMaterial::bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                                 ql3dRenderEncoder& encoder) {
    if (!hasPlainLayouts_) {
        Material::bindParams(params, pool, pipelineParams, encoder);
        return;
    }
    PlainMaterialValues values;
    // The bytes are taken as a matrix only when their size matches exactly; otherwise the matrix
    // keeps its initial value.
    if (params != nullptr && params->bytes().size() == sizeof values.matrix.m)
        std::memcpy(values.matrix.m, params->bytes().data(), sizeof values.matrix.m);
    values.colour = colour_;
    values.emissive = emissive_;
    const size_t variant = pipelineParams.variant >= 0 ? static_cast<size_t>(pipelineParams.variant) : 0;
    writePlainMaterialUniforms(encoder, plainLayouts_, nullptr, values, pool, variant);
}

} // namespace ql
