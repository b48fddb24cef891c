#include "models/ModelMaterial.h"

#include "render/DrawList.h"
#include "render/RenderToolkit.h"

namespace ql {

namespace {

// The feature defines in the order they are written.
struct ModelMaterialDefine {
    uint32_t bit;
    const char* text;
};

constexpr ModelMaterialDefine kModelMaterialDefines[] = {
    {ModelMaterialFeature::kTint, "TINT"},
    {ModelMaterialFeature::kBaseTexture, "BASE"},
    {ModelMaterialFeature::kSecondTexture, "SECOND"},
    {ModelMaterialFeature::kNormalMap, "NORMAL_MAP"},
    {ModelMaterialFeature::kSpecularMap, "SPECULAR"},
    {ModelMaterialFeature::kEmissiveMap, "EMISSIVE"},
    {ModelMaterialFeature::kReflection, "REFLECTION"},
    {ModelMaterialFeature::kDetail, "DETAIL"},
    {ModelMaterialFeature::kAlphaTest, "ALPHA_TEST"},
    {ModelMaterialFeature::kSkinned, "SKINNED"},
    {ModelMaterialFeature::kShadowReceiver, "SHADOWS"},
    {ModelMaterialFeature::kFog, "FOG"},
};

void appendModelDefine(std::string& text, const char* define) {
    text += "#define ";
    text += define;
    text += '\n';
}

} // namespace

ModelMaterial::ModelMaterial(ModelResource* resource) : EngineMaterial(resource), owner(resource) {
    scalar1 = 1.0f;
    scalar2 = 1.0f;
}

ModelMaterial::~ModelMaterial() = default;

String& ModelMaterial::texture(int slot) {
    static thread_local String spare;
    String* slots[9] = {&texture1, &texture2, &texture3, &texture4, &texture5,
                        &texture6, &texture7, &texture8, &texture9};
    if (slot >= 0 && slot < 7) {
        return *slots[slot];
    }
    if (slot >= 7 && slot < kTextureSlots) {
        return extraTextures_[slot - 7];
    }
    spare = String();
    return spare;
}

const String& ModelMaterial::texture(int slot) const {
    return const_cast<ModelMaterial*>(this)->texture(slot);
}

bool ModelMaterial::needsSorting() const {
    if (sortOverride == 0) {
        return renderMode() != 4;
    }
    return sortOverride == 1;
}

String ModelMaterial::shaderDefines() const {
    std::string text;
    const uint32_t bits = flags;
    for (const ModelMaterialDefine& define : kModelMaterialDefines) {
        if ((bits & define.bit) == 0) {
            continue;
        }
        appendModelDefine(text, define.text);
        switch (define.bit) {
        case ModelMaterialFeature::kBaseTexture:
            appendModelDefine(text, !texture(0).isEmpty()                         ? "BASE_TEXTURE"
                                    : (bits & ModelMaterialFeature::kVertexColour) ? "BASE_VERTEX_COLOUR"
                                                                                   : "BASE_COLOUR");
            break;
        case ModelMaterialFeature::kSecondTexture:
            appendModelDefine(text, !texture(1).isEmpty() ? "SECOND_TEXTURE" : "SECOND_COLOUR");
            break;
        case ModelMaterialFeature::kSpecularMap:
            appendModelDefine(text, !texture(4).isEmpty() ? "SPECULAR_TEXTURE" : "SPECULAR_COLOUR");
            break;
        case ModelMaterialFeature::kEmissiveMap:
            appendModelDefine(text, !texture(5).isEmpty() ? "EMISSIVE_TEXTURE" : "EMISSIVE_COLOUR");
            break;
        case ModelMaterialFeature::kReflection:
            appendModelDefine(text, !texture(6).isEmpty() ? "REFLECTION_TEXTURE" : "REFLECTION_COLOUR");
            break;
        case ModelMaterialFeature::kDetail:
            for (int i = 0; i < 3; ++i) {
                if (!texture(7 + i).isEmpty()) {
                    static const char* const detail[3] = {"DETAIL_0", "DETAIL_1", "DETAIL_2"};
                    appendModelDefine(text, detail[i]);
                }
            }
            break;
        default: break;
        }
    }
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

void ModelMaterial::updateShaderKey() {
    const String defines = shaderDefines();
    std::string key(shaderName.view());
    key += defines.view();
    shaderKey = String::fromBytes(key.data(), static_cast<int>(key.size()), -1);
}

Material* ModelMaterial::prepare(const std::shared_ptr<ql3dContext>& device, const VertexLayout& layout) {
    std::lock_guard<std::mutex> guard(lock_);
    if (built_) {
        return pipelineState_.get();
    }
    if (!device) {
        return nullptr;
    }
    pipelineState_ = std::make_unique<FixedPipelineMaterial>(RenderToolkit(device).positionMatrixPipelineDescription(layout));
    built_ = true;
    return pipelineState_.get();
}

} // namespace ql
