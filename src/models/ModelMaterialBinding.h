#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "render/device/GlslSources.h"
#include "render/device/ql3dContext.h"

#include "render/MaterialPipelines.h"

// Binds a loaded model's material to shader programs: three program sets (the material's program, a second
// variant when the material's options ask for it, an instanced variant when the device and the process
// allow instancing), and at each draw the material's colours, vectors, switches and texture flip rows
// written into one uniform block per stage at the offsets the programs declare (binding 2), and the
// material's textures — or the default texture for a holder without one — bound at fragment indices 0..11.

namespace ql {

class GpuTexture;
class ModelMaterial;
class UploadBufferPool;
class ql3dRenderEncoder;

// The program pair at a program path; null when there is none.
using ModelProgramLookup = std::function<std::shared_ptr<ProgramPair>(const std::string& path)>;

// The built-in model program and its two variants (the second stream and instancing), on GL from the
// models' own GLSL, on the null device as named stages, both with the reflection of their blocks.
constexpr const char* kModelMaterialProgram = "model_material";
std::shared_ptr<ProgramPair> builtinModelProgram(const std::shared_ptr<ql3dContext>& device, const std::string& path);
// The path of variant 1 (332) or 2 (331) of a program path.
std::string modelProgramVariantPath(const std::string& path, int variant);

// The skinned model program: the built-in program whose vertex stage blends each bind position by up to four
// joints (attribute 5, palette indices as floats, negative for none; attribute 6, the weights) of the joint
// palette in vertex block 3 (three affine rows a joint, then the joint count), as the CPU skinning does.
constexpr const char* kModelSkinnedProgram = "model_material_skinned";
// The joints its palette holds, the vertex uniform index of the palette block and that block's bytes.
constexpr uint32_t kModelSkinnedJointCapacity = glsl::kJointPaletteCapacity;
constexpr uint32_t kModelJointBlockIndex = glsl::kJointPaletteBlock;
constexpr uint64_t modelJointBlockBytes() { return glsl::kJointPaletteBlockBytes; }
// The fragment block of a draw's own colour: multipliers, then adds (two float4).
constexpr uint32_t kModelDrawColourBlockIndex = 3;
constexpr uint64_t kModelDrawColourBlockBytes = 32;
// The vertex uniform vectors the skinned program needs for `joints` joints (three a joint, the draw matrix,
// the material block and the joint count).
constexpr uint32_t modelSkinningVectors(uint32_t joints) { return 3 * joints + 9; }
// Whether a palette of `joints` joints is drawn through the skinned program on a vertex stage of
// `deviceVectors` uniform vectors: within the program's capacity and the device's vectors.
bool modelSkinningFits(size_t joints, uint32_t deviceVectors);
// Writes the joint rows of `count` matrices (past the capacity left out) and the count into vertex block 3
// from the pool, and binds it; false when nothing could be written.
bool writeModelJointPalette(ql3dRenderEncoder& encoder, UploadBufferPool& pool, const Matrix4* joints, size_t count);

// Texture mask bits from the material's feature flags and filled texture holders (bit 12: flag 0x400).
uint32_t modelTextureMask(const ModelMaterial& material);

// The texture of a material's texture path below `rootDirectory` (the options after '#' dropped): an RGBA
// texture of the decoded image. Null with a problem text for a path that is absolute, climbs with "..",
// holds a backslash or a scheme, a missing or oversized file, or bytes that are no image.
std::shared_ptr<GpuTexture> loadMaterialTexture(const std::shared_ptr<ql3dContext>& device,
                                                const std::string& rootDirectory, const std::string& path,
                                                std::string& problem);
// Fills the holders of the material's filled texture slots that have no texture (and draw no slot's
// texture) yet; the count loaded.
// Each slot that fails adds a line to `problems` and keeps an empty holder (drawn with the default texture).
int loadModelMaterialTextures(ModelMaterial& material, const std::shared_ptr<ql3dContext>& device,
                              const std::string& rootDirectory, std::string& problems);
// A texture that is already loaded under a material's texture path (by a resource load batch), or null.
using ModelTextureLookup = std::function<std::shared_ptr<GpuTexture>(const std::string& path)>;
// The same, each slot first asking `loaded` (when set) and decoding the file only when it answers null
// or with a texture of another device;
// `fromLookup` (when given) counts the slots it served.
int loadModelMaterialTextures(ModelMaterial& material, const std::shared_ptr<ql3dContext>& device,
                              const std::string& rootDirectory, std::string& problems, const ModelTextureLookup& loaded,
                              int* fromLookup = nullptr);

class ModelMaterialBinding : public ProgramMaterial {
public:
    // The material's option bit that asks for variant 1.
    static constexpr uint32_t kSecondVariantOption = 1u << 2;

    // Without a name of its own, its messages name the model material it was built for.
    explicit ModelMaterialBinding(std::shared_ptr<ql3dContext> device, std::string name = {});
    ~ModelMaterialBinding() override;

    // Fills the three program sets from `programPath` (variant 0) and its variant paths, resolves their
    // uniforms and computes the texture mask. False when variant 0 has no program.
    virtual bool build(const std::string& programPath, ModelMaterial& material);
    // Writes and binds the material's blocks and textures for that variant, on the current render context.
    virtual bool bind(const ModelMaterial& material, UploadBufferPool& pool, size_t variant);
    bool bind(ql3dRenderEncoder& encoder, const ModelMaterial& material, UploadBufferPool& pool, size_t variant);
    virtual const ProgramSet& firstProgramSet() const { return ProgramMaterial::programSet(0); }
    // Variant `index` when it has programs, else variant 0.
    virtual const ProgramSet& programSet(size_t index) const;

    uint32_t textureMask() const { return textureMask_; }
    void setProgramLookup(ModelProgramLookup lookup) { lookup_ = std::move(lookup); }
    // What a holder without a texture binds; when none is set, the device's 64 x 64 checkerboard (format
    // 70), made once for the binding.
    void setDefaultTexture(std::shared_ptr<GpuTexture> texture) { defaultTexture_ = std::move(texture); }
    // The stage size in pixels (the batch renderer's stage size times its scale, truncated).
    void setStagePixelSize(float width, float height) { stagePixelSize_ = {width, height}; }
    const ModelMaterial* material() const { return material_; }
    // The joint palette every draw of a binding built on kModelSkinnedProgram writes into vertex block 3
    // (not owned; null: none, the vertices keep their bind pose).
    void setJointPalette(const std::vector<Matrix4>* joints) { jointPalette_ = joints; }
    bool skinned() const { return skinned_; }

    // The bound material's render mode is the flags word: 4 draws opaque, modes 1 to 6 blend by the
    // material blend table, mode 1 leaves depth unwritten. Before build, the binding's own word.
    uint32_t flags() const override;
    // The draw-list passes the bound material may be drawn in (every pass before build).
    uint32_t passMask() const override;
    // The texture the bound material shows (holder 0's, when the program samples it): what a pass drawing
    // the part through another material (a cut-out shadow caster) reads as the part's own texture.
    std::shared_ptr<GpuTexture> texture() const override;

    // A draw item's matrix goes to vertex block 1, then the bound material's blocks and textures, and a
    // plain draw colour (fragment block 3).
    void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                    ql3dRenderEncoder& encoder) override;
    // A binding that takes its draws' colours draws each item in its colour (its view's colour: the
    // multipliers and adds over the material's own colours, its alpha multiplying the output alpha); others
    // draw plain. Such a binding's items at alpha 0 are not drawn and, when its material is opaque, those
    // below 1 are drawn faded (DrawItem::faded).
    void setDrawColoured(bool coloured) { drawColoured_ = coloured; }
    bool drawColoured() const { return drawColoured_; }
    bool takesDrawAlpha() const override { return drawColoured_; }
    void uploadDrawData(const InstanceData& instance, UploadBufferPool& pool, const PipelineParams& params,
                        ql3dRenderEncoder& encoder) override;

private:
    const std::shared_ptr<GpuTexture>& missingTexturePlaceholder();

    std::shared_ptr<ql3dContext> device_;
    ModelProgramLookup lookup_;
    uint32_t textureMask_ = 0;
    std::shared_ptr<GpuTexture> defaultTexture_;
    std::shared_ptr<GpuTexture> placeholder_;
    std::array<float, 2> stagePixelSize_{0, 0};
    ModelMaterial* material_ = nullptr;
    const std::vector<Matrix4>* jointPalette_ = nullptr;
    bool skinned_ = false;
    bool drawColoured_ = false;
};

} // namespace ql
