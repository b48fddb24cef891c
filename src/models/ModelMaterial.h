#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/String.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "render/ClipTextureImage.h"
#include "render/MaterialUniformBlocks.h"
#include "render/TextureSlot.h"

// The material of a loaded model. It is the engine material that both importers fill (EngineMaterial:
// kind path, mode, flags, the fixed members and the named parameters) with what the model's draw code
// needs: the shader and its define text, the render mode, sorting, the texture slots, the pass mask, and
// the draw state built on first use.

namespace ql {

class GpuTexture;
class Material;
class ModelResource;
class ql3dContext;
struct VertexLayout;

namespace ModelMaterialFeature {
constexpr uint32_t kTint = 1u << 0;
constexpr uint32_t kBaseTexture = 1u << 1;
constexpr uint32_t kNormalMap = 1u << 2;
constexpr uint32_t kSpecularMap = 1u << 3;
constexpr uint32_t kEmissiveMap = 1u << 4;
constexpr uint32_t kReflection = 1u << 5;
constexpr uint32_t kDetail = 1u << 6;
constexpr uint32_t kSecondTexture = 1u << 7;
constexpr uint32_t kSkinned = 1u << 8;
constexpr uint32_t kShadowReceiver = 1u << 9;
constexpr uint32_t kEnvironment = 1u << 10;
constexpr uint32_t kFog = 1u << 11;
constexpr uint32_t kGloss = 1u << 12;
constexpr uint32_t kVertexColour = 1u << 13;
constexpr uint32_t kAlphaTest = 1u << 14;
constexpr uint32_t kParameters = 1u << 15; // the material's params vector is read and written
constexpr uint32_t kRim = 1u << 16;
constexpr uint32_t kHdr = 1u << 17;
constexpr uint32_t kGpuSkinning = 1u << 18; // set by the combined-mesh cache; no define tests it
} // namespace ModelMaterialFeature

// The number of the define a feature bit writes first (0 for bit 10, whose defines carry no number, and
// for bits without a define). The material descriptions' feature names carry the same numbers.
int modelFeatureDefineNumber(uint32_t bit);
// One line of a material's define text: "#define <text> <number>" (no number when it is 0).
void appendModelDefine(std::string& text, const char* define, int number);

// A loaded texture of one of the material's slots; `flipped` when its rows must be read the other way up.
// With a slot, the holder draws whatever texture the slot holds at the time of the draw (the slot's owner
// keeps it alive longer than the material draws with it).
struct ModelTextureHolder {
    std::shared_ptr<GpuTexture> texture;
    bool flipped = false;
    const TextureSlot* slot = nullptr;
    // The 2-D clip image whose texture the holder shows (not owned; null for a file or slot texture): the
    // model view moves its clip with the play time.
    ClipTextureImage* image = nullptr;
    // The slot's current texture when there is a slot, else the loaded texture.
    const std::shared_ptr<GpuTexture>& drawnTexture() const { return slot != nullptr ? slot->texture : texture; }
};

// The material is also the hook that may add its own values to its uniform blocks (nothing by default).
class ModelMaterial : public EngineMaterial, public MaterialUniformHooks, public ClipImageSource {
public:
    static constexpr int kTextureSlots = 12; // texture0 .. texture6 and the five extra textures

    explicit ModelMaterial(ModelResource* resource = nullptr);
    ~ModelMaterial() override;

    // Resets the draw state and loaded textures, then takes every described member of `other` (name,
    // owner, shader, modes, colours and texture paths, parameters, feature flags, shader key).
    virtual void copyFrom(const ModelMaterial& other);

    String shaderName;
    String shaderKey;   // shaderName followed by shaderDefines()
    int32_t sortOverride = 0; // 0 = by render mode, 1 = needs sorting, other = no sorting
    uint32_t tintColor = 0;   // 0xAARRGGBB
    uint32_t color0 = 0;      // used instead of texture 0
    uint32_t color1 = 0;
    std::array<float, 4> textureParams{1.0f, 1.0f, 0.0f, 0.0f};
    std::array<float, 4> params{};
    int32_t passMask = -1; // the draw-list passes that may draw the material (every one)
    uint32_t options = 0; // bit 2: draw with the program's second variant
    ModelResource* owner = nullptr;
    // The loaded textures of the slots (empty until loadModelMaterialTextures or the caller fills them).
    std::array<ModelTextureHolder, kTextureSlots> textureHolders;

    // The material draws its base colour (holder 0) with whatever texture `slot` holds (null: its own).
    void setTextureSlot(const TextureSlot* slot) { textureHolders[0].slot = slot; }

    // Texture slot 0..11 (the base colour is slot 0); slots above 11 give an empty text.
    String& texture(int slot);
    const String& texture(int slot) const;

    // The render mode (EngineMaterial::mode's low 3 bits); 4 is opaque.
    int32_t renderMode() const { return mode & 7; }
    void setRenderMode(int32_t value) { mode = value; }
    uint32_t featureFlags() const { return flags; }
    bool needsSorting() const;

    // Two queries and a hook that every model material answers the same way (subclasses may override):
    // 0, 0 and nothing.
    virtual int32_t reservedValueA() const { return 0; }
    virtual void reservedHook() {}
    virtual int32_t reservedValueB() const { return 0; }

    // The value the parameter binding writes as the material's float.
    virtual float evaluate() const { return scalar1; }
    // The game clock's elapsed milliseconds / 1000: the time the material's programs animate by (a material
    // with feature bit 15 scrolls its texture coordinates by params x and y per second).
    virtual float timeSeconds() const;

    // The define text of the feature flags and filled texture slots, each define on its own line with its
    // feature number. Bit 10 adds a second define when the device reports feature 3.
    virtual String shaderDefines(const ql3dContext* device = nullptr) const;
    // shaderKey = shaderName + shaderDefines().
    void updateShaderKey(const ql3dContext* device = nullptr);
    // Makes the shader key and, for materials with a second pipeline, its variant (nothing by default).
    virtual void buildShaderKeys(const ql3dContext* device = nullptr) { updateShaderKey(device); }

    // The draw state, built on the first call for the vertex layout given (the position-matrix pipeline
    // of the render toolkit); null without a device. Thread-safe.
    Material* prepare(const std::shared_ptr<ql3dContext>& device, const VertexLayout& layout);
    using MaterialUniformHooks::prepare; // the uniform hook of the same name stays callable
    bool built() const { return built_; }
    // The clip images of the texture holders, in slot order.
    void addClipImages(std::vector<ClipTextureImage*>& images) const override {
        for (const ModelTextureHolder& holder : textureHolders) {
            if (holder.image != nullptr) images.push_back(holder.image);
        }
    }

protected:
    // Drops the draw state and the loaded textures (the next prepare builds again).
    void resetDrawState();

private:
    std::mutex lock_;
    bool built_ = false;
    std::unique_ptr<Material> pipelineState_;
    String extraTextures_[5];
};

} // namespace ql
