#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/BatchRenderer.h"
#include "render/DrawList.h"
#include "render/MaterialUniformBlocks.h"
#include "render/device/RenderTypes.h"
#include "render/device/ShaderTypes.h"

// A material drawn with its own programs: one program pair per pipeline variant (plain, second stream,
// instanced), every pipeline it has needed kept per combination of target formats, pipeline parameters,
// vertex layout, flags word and description, the instance attributes the pipeline reads, blending from
// the flags word, fallback programs when a pipeline cannot be made, and the offsets of the uniform
// members its programs use. Model materials derive from it.

namespace ql {

class ShaderFunction;
class ql3dContext;

// The offset of the member of that exact name in the block (-1 when there is none); its size (format size
// x elements) goes to sizeOut when given.
int32_t findUniformMember(const UniformBlockInfo& block, const std::string& name, int32_t* sizeOut = nullptr);

// Device blend-factor codes of a non-opaque attachment, by flags word 1..6 (alpha blending otherwise).
BlendFactors blendFactorsForFlags(uint32_t flagsWord);
// The vertex attribute name a program input of that semantic carries.
const char* attributeName(uint32_t semantic);

// Uniform buffer binding indices of the three reflected blocks a material fills.
namespace MaterialBlock {
constexpr int32_t kFrame = 16;   // viewport, time and, with shadows, the shadow settings
constexpr int32_t kLights = 17;  // lights
constexpr int32_t kPerDraw = 18; // matrices, colours and the optional effect members
constexpr int32_t kModelMaterial = 2; // a model material's colours, vectors, switches and texture flip rows
} // namespace MaterialBlock

// The process-wide switch for instanced material pipelines (off until the application turns it on).
bool materialInstancingEnabled();
void setMaterialInstancingEnabled(bool enabled);
// The device capability code that says instanced drawing is available.
constexpr uint32_t kInstancingCapability = 4;

struct ProgramPair {
    std::shared_ptr<ShaderFunction> vertex;
    std::shared_ptr<ShaderFunction> fragment;
};

class ProgramMaterial;

// The programs of one variant and where their uniform members lie (-1: absent).
struct ProgramSet {
    static constexpr size_t kPerDrawMembers = 23, kLightMembers = 5, kFrameMembers = 7;
    std::shared_ptr<ProgramPair> programs;
    std::array<int32_t, 2> perDrawBuffer{-1, -1}, lightBuffer{-1, -1}, frameBuffer{-1, -1}; // per stage
    std::array<std::array<int32_t, kPerDrawMembers>, 2> perDraw{};
    std::array<std::array<int32_t, kLightMembers>, 2> lights{};
    std::array<std::array<int32_t, kFrameMembers>, 2> frame{};
    int32_t shadowCascadeBytes = -1;
    std::array<int32_t, 2> elementCounts{1, 1};
    // The model-material block (binding 2) per stage: member offsets in the order of modelMaterialNames,
    // and the block's size (0: the stage has no such block).
    static constexpr size_t kModelMaterialMembers = 27;
    std::array<std::array<int32_t, kModelMaterialMembers>, 2> modelMaterial{};
    std::array<uint64_t, 2> modelMaterialSize{0, 0};

    ProgramSet() { reset(); }
    void reset();
    void resolveUniforms(const ProgramMaterial& material);
    // The names of the per-draw block's members, in the order of `perDraw`.
    static const std::array<const char*, kPerDrawMembers>& perDrawNames();
    // colour1, colour2, colour3, vector1, colour4, colour5, int1, int3, int4, int2, vector2, stagePixelSize,
    // materialFloat, flipRow0 .. flipRow11, params, timeSeconds.
    static const std::array<const char*, kModelMaterialMembers>& modelMaterialNames();
};

// One stage by name: a toolkit program (GL sources, null stages) or the device's program library's, built
// with those defines and constants.
std::shared_ptr<ShaderFunction> buildMaterialStage(const std::shared_ptr<ql3dContext>& device, const std::string& name,
                                                   const std::vector<std::string>& defines,
                                                   const ShaderConstantMap& constants = {});

// Builds one stage by name with defines (the device's program library by default).
using MaterialProgramBuilder =
    std::function<std::shared_ptr<ShaderFunction>(const std::string& name, const std::vector<std::string>& defines)>;

class ProgramMaterial : public Material {
public:
    // Feature bits that enable optional per-draw members.
    static constexpr uint32_t kFeatureFog = 1u << 0, kFeatureRim = 1u << 1, kFeatureFogRange = 1u << 2,
                              kFeatureReflection = 1u << 3, kFeatureOutline = 1u << 4, kFeatureTint = 1u << 5,
                              kFeatureSpecular = 1u << 7, kFeatureShadows = 1u << 10, kFeatureShadowMatrix = 1u << 11,
                              kFeatureJoints = 1u << 15;

    ProgramMaterial(std::shared_ptr<ql3dContext> device, std::string name, uint32_t flagsWord = 4);

    // Builds the three program sets from a vertex and a fragment program name; variants 1 and 2 use the
    // same programs with the define "SECOND_STREAM" or "INSTANCING". False when a stage is missing.
    bool build(const std::string& vertexName, const std::string& fragmentName);
    void setProgramBuilder(MaterialProgramBuilder builder) { builder_ = std::move(builder); }
    void setFeatureFlags(uint32_t flags, std::array<uint32_t, 5> suppressors = {}) {
        featureFlags_ = flags;
        suppressors_ = suppressors;
    }
    uint32_t featureFlags() const { return featureFlags_; }
    const std::array<uint32_t, 5>& suppressors() const { return suppressors_; }

    bool hasDirectPipeline() const override { return true; }
    const PipelineDescription* pipelineDesc(const PipelineParams& params) const override;
    uint32_t flags() const override { return flags_; }

    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                       const VertexLayout& layout, const PipelineDescription* description,
                                                       uint32_t flagsWord, InstanceLayout& instanceLayout) override;
    std::shared_ptr<RenderPipelineState> pipelineStateForVariant(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                                 const VertexLayout& layout, InstanceLayout& instanceLayout);
    void resolveAllUniforms();
    // With layouts set, the item's parameters (a 64-byte matrix) and the material's colours are written as
    // plain material blocks at the offsets the layouts give; without, the base class uploads the bytes.
    void setPlainUniformLayouts(MaterialUniformLayouts layouts) {
        plainLayouts_ = std::move(layouts);
        hasPlainLayouts_ = true;
    }
    void setColours(std::array<uint8_t, 4> colour, std::array<uint8_t, 3> emissive) {
        colour_ = colour;
        emissive_ = emissive;
    }
    void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                    ql3dRenderEncoder& encoder) override;

    const std::string& name() const { return name_; }
    // The object the material was made from (a model file's material, say): its name stands in for an
    // empty material name in the material's messages.
    void setSourceName(std::string name) { sourceName_ = std::move(name); }
    // The name messages give: the material's own, else its source's, else "unnamed".
    const std::string& messageName() const;
    const ProgramSet& programSet(size_t variant) const { return sets_[variant < 3 ? variant : 0]; }
    size_t cachedPipelineCount() const;
    uint64_t cacheHits() const { return hits_; }
    uint64_t cacheMisses() const { return misses_; }

protected:
    // Takes three program sets made elsewhere (resolved against this material), as build does.
    void setProgramSets(const std::array<ProgramSet, 3>& sets);
    // Programs used when a pipeline cannot be made with the material's own.
    static constexpr const char* kFallbackVertex = "position_matrix_vert";
    static constexpr const char* kFallbackFragment = "position_matrix_frag";
    // The vertex define that turns instancing on.
    static constexpr const char* kInstancingDefine = "INSTANCING";

private:
    struct CacheKey {
        uint32_t colourFormat, depthStencilFormat;
        int32_t fillMode, cullMode;
        VertexLayout layout;
        uint32_t samples, flagsWord;
        int32_t colourWriteMask;
        const PipelineDescription* description;
    };
    std::shared_ptr<ShaderFunction> buildStage(const std::string& name, const std::vector<std::string>& defines) const;
    bool instancingOn(const ShaderFunction* vertex) const;
    void fillBlending(RenderPipelineDesc& desc, uint32_t flagsWord) const;
    InstanceLayout addInstanceAttributes(RenderPipelineDesc& desc, const ShaderFunction* vertex) const;
    void rebuildDescriptions();

    std::shared_ptr<ql3dContext> device_;
    std::string name_;
    std::string sourceName_;
    uint32_t flags_;
    uint32_t featureFlags_ = 0;
    std::array<uint32_t, 5> suppressors_{};
    MaterialProgramBuilder builder_;
    std::array<ProgramSet, 3> sets_;
    std::array<PipelineDescription, 3> descriptions_;
    std::array<std::vector<std::string>, 3> defines_;
    bool built_ = false;
    mutable std::mutex mutex_;
    std::vector<CacheKey> keys_;
    std::vector<std::shared_ptr<RenderPipelineState>> pipelines_;
    std::vector<InstanceLayout> instanceLayouts_;
    uint64_t hits_ = 0, misses_ = 0;
    MaterialUniformLayouts plainLayouts_;
    bool hasPlainLayouts_ = false;
    std::array<uint8_t, 4> colour_{255, 255, 255, 255};
    std::array<uint8_t, 3> emissive_{0, 0, 0};
};

} // namespace ql
