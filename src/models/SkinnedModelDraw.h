#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "render/MaterialPipelines.h"
#include "render/MaterialUniformBlocks.h"

// Skinned model parts drawn on the GPU: a lit program whose vertex stage blends each vertex by up to four
// joints of a bone palette held in its uniform block (binding 0: model, model-view-projection and normal
// matrices, the palette, a light vector and the bone count), a mesh layout that carries normals, joints and
// weights, the draw parameters that hand the palette with the draw's skin data, and the material's two
// pipeline states: the primary one for rigid draws and the alternate, skinned one that a draw with skin
// data chooses.

namespace ql {

class ModelMaterial;
class ModelResource;
class ql3dContext;

// The lit, skinned program: the material's alternate define text decides what it does (SKINNED blends by
// the palette, without it the vertices stay in bind pose).
constexpr const char* kLitSkinnedProgram = "model_lit_skinned";
// The joints its palette holds.
constexpr uint32_t kLitSkinnedMaxBones = 16;
// The program with `defines` (lines of "#define NAME [NUMBER]") after the version line; on GL from the
// models' own GLSL, on the null device as named stages, both with the reflection of their blocks. Null
// without a device, or when a define line holds anything but a name and a number.
std::shared_ptr<ProgramPair> builtinLitSkinnedProgram(const std::shared_ptr<ql3dContext>& device,
                                                      const std::string& defines);

// Position, normal, texture coordinates, four joints and four weights (floats), 64 bytes a vertex.
struct LitSkinnedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float joints[4];
    float weights[4];
};
const VertexLayout& litSkinnedVertexLayout();

struct LitSkinnedMesh {
    std::shared_ptr<Mesh> mesh;
    uint32_t triangles = 0;
    uint32_t jointCount = 0;              // bones of the part's skin
    float bounds[6] = {0, 0, 0, 0, 0, 0}; // bind-pose min x, y, z, max x, y, z
};
// The first skinned part of the model in the lit skinned layout, in bind pose (its triangles expanded into a
// list). A vertex's joints come from the mesh's packed joint words and 16-bit weights; a joint at or past
// the skin's bone count keeps weight 0, and a triangle with an index outside the vertices is left out. Null
// mesh for a model without a skinned part that has positions, influences and triangles, or without a device.
LitSkinnedMesh buildLitSkinnedMesh(const std::shared_ptr<ql3dContext>& device, const ModelResource& model);

// The lit layout of a program: per stage, the members of its binding-0 block by name (the palette's room
// in bones as the maximum bone count); a stage without such a block has size 0.
MaterialUniformLayouts litUniformLayouts(const ProgramPair& programs);

// What a skinned draw hands its material: the skin data (palette offset 0 and the joint count while it has
// bones; -1 and 0 without) and the lit block's values.
class SkinnedDrawParams final : public DrawParams {
public:
    LitMaterialValues values;
    // Takes the pose's joint matrices as the bone palette and sets the skin data from them.
    void setBones(std::vector<Matrix4> bones);
    const DrawSkinData* skinData() const override { return &skin_; }
    // The skin data's bytes: the palette offset, then the two 16-bit counts.
    const std::vector<uint8_t>& bytes() const override { return bytes_; }

private:
    DrawSkinData skin_;
    std::vector<uint8_t> bytes_;
};

// The alternate pipeline state: the lit skinned program, its blocks filled by writeLitMaterialUniforms from
// the draw's SkinnedDrawParams with the model material as the blocks' hooks; the material's base texture is
// sampled at fragment index 12.
class LitSkinnedBinding : public ProgramMaterial {
public:
    explicit LitSkinnedBinding(std::shared_ptr<ql3dContext> device, std::string name = {});
    // Builds the program from `defines`; false when it cannot be made.
    bool build(const std::string& defines, ModelMaterial& material);
    const MaterialUniformLayouts& layouts() const { return layouts_; }
    uint32_t flags() const override;
    uint32_t passMask() const override;
    void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                    ql3dRenderEncoder& encoder) override;
    // Draws made through it since it was built.
    uint64_t draws() const { return draws_; }

private:
    std::shared_ptr<ql3dContext> device_;
    MaterialUniformLayouts layouts_;
    ModelMaterial* material_ = nullptr;
    uint64_t draws_ = 0;
};

// A model material's pipeline states as a draw list sees them: the primary state (the material's binding)
// and, for a VariantModelMaterial, the alternate lit skinned state. Each draw's skin data chooses between
// them (takeDraw); every other operation answers for the state chosen last (the primary one at first).
class ModelPipelineChoice final : public Material {
public:
    // `primary` is not owned and outlives this object.
    explicit ModelPipelineChoice(Material& primary) : primary_(&primary) { imageSource = primary.imageSource; }
    // Builds the alternate state once, for a VariantModelMaterial, from its alternate define text; false when
    // the material has no alternate or its program cannot be made (skinned draws then take the primary state).
    bool buildAlternate(const std::shared_ptr<ql3dContext>& device, ModelMaterial& material);

    // Chooses the alternate state when the draw's skin data says it is skinned and there is one.
    void takeDraw(const DrawParams* params) override;
    // The state chosen last, and its programs (null for a state without programs of its own).
    Material* activePipelineState() const { return currentPipelineState_; }
    std::shared_ptr<ProgramPair> pipelineProgram() const;
    const LitSkinnedBinding* alternatePipelineState() const { return alternatePipelineState_.get(); }

    bool hasDirectPipeline() const override { return currentPipelineState_->hasDirectPipeline(); }
    const PipelineDescription* pipelineDesc(const PipelineParams& params) const override {
        return currentPipelineState_->pipelineDesc(params);
    }
    void bindResources(ql3dRenderEncoder& encoder) override { currentPipelineState_->bindResources(encoder); }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                       const VertexLayout& layout, const PipelineDescription* description,
                                                       uint32_t flags, InstanceLayout& instanceLayout) override {
        return currentPipelineState_->pipelineState(encoder, params, layout, description, flags, instanceLayout);
    }
    std::shared_ptr<RenderPipelineState> applyPipeline(const uint8_t* instanceColour, UploadBufferPool& pool,
                                                       const PipelineParams& params, const VertexLayout& layout,
                                                       InstanceLayout& instanceLayout) override {
        return currentPipelineState_->applyPipeline(instanceColour, pool, params, layout, instanceLayout);
    }
    void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                    ql3dRenderEncoder& encoder) override {
        currentPipelineState_->bindParams(params, pool, pipelineParams, encoder);
    }
    std::shared_ptr<GpuTexture> texture() const override { return currentPipelineState_->texture(); }
    uint32_t flags() const override { return currentPipelineState_->flags(); }
    uint32_t passMask() const override { return currentPipelineState_->passMask(); }
    void beforeDraw(ql3dRenderEncoder& encoder) override { currentPipelineState_->beforeDraw(encoder); }
    void afterDraw(ql3dRenderEncoder& encoder) override { currentPipelineState_->afterDraw(encoder); }

private:
    Material* primary_;
    Material* currentPipelineState_ = primary_;
    std::unique_ptr<LitSkinnedBinding> alternatePipelineState_;
    class VariantModelMaterial* variant_ = nullptr;
};

} // namespace ql
