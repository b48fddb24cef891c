/*
 * Gives a model material two shader keys, a base one and one with the skinning and shadow defines
 * added, and remembers which of them the current draw uses. chooseAlternate builds the keys on its
 * first call, so flags, textures and options have to be set before it. The factories below make
 * materials of this type for as long as they are installed.
 */
#include "models/VariantModelMaterial.h"

namespace ql {

// The texture transform stays the base one (1, 1, 0, 0): our model files store texture coordinates in
// 0..1 with the first row on top, so no scale or flip is needed at draw time.
VariantModelMaterial::VariantModelMaterial(ModelResource* resource) : ModelMaterial(resource) {}

// Copying onto itself returns early, so keys already built are kept. Otherwise they are dropped
// and made again from the copied state at the next buildShaderKeys. A source of another type
// leaves both options as they were.
void VariantModelMaterial::copyFrom(const ModelMaterial& other) {
    if (&other == this) {
        return;
    }
    ModelMaterial::copyFrom(other);
    keysBuilt_ = false;
    currentAlternate_ = false;
    alternateShaderKey = String();
    if (const auto* variant = dynamic_cast<const VariantModelMaterial*>(&other)) {
        optionA = variant->optionA;
        optionB = variant->optionB;
    }
}

String VariantModelMaterial::shaderDefines(const ql3dContext* device) const {
    const String base = ModelMaterial::shaderDefines(device);
    std::string text(base.view());
    if ((flags & ModelMaterialFeature::kSecondTexture) != 0 && texture(0) == texture(1)) {
        appendModelDefine(text, "SECOND_IS_BASE", 2003);
    }
    if (optionA) {
        appendModelDefine(text, "OPTION_A", 2001);
    }
    if (optionB) {
        appendModelDefine(text, "OPTION_B", 2002);
    }
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

void VariantModelMaterial::buildShaderKeys(const ql3dContext* device) {
    // Once the keys are built, a later change of an option or flag does not reach them; only
    // copyFrom lets them be built again.
    if (keysBuilt_) {
        return;
    }
    // Cleared before the base key is made, because the two defines are appended by hand to the
    // alternate key. The bits stay cleared in flags afterwards.
    flags &= ~(ModelMaterialFeature::kSkinned | ModelMaterialFeature::kShadowReceiver);
    updateShaderKey(device);
    std::string alternate(shaderKey.view());
    appendModelDefine(alternate, "SKINNED", modelFeatureDefineNumber(ModelMaterialFeature::kSkinned));
    appendModelDefine(alternate, "SHADOWS", modelFeatureDefineNumber(ModelMaterialFeature::kShadowReceiver));
    alternateShaderKey = String::fromBytes(alternate.data(), static_cast<int>(alternate.size()), -1);
    currentAlternate_ = false;
    keysBuilt_ = true;
}

bool VariantModelMaterial::chooseAlternate(int32_t skinWord, uint16_t fieldA, uint16_t fieldB) {
    buildShaderKeys();
    currentAlternate_ = skinWord != -1 || fieldA != 0 || fieldB != 0;
    return currentAlternate_;
}

std::unique_ptr<ModelMaterial> VariantModelObjectFactory::createMaterial(ModelResource* resource) {
    return std::make_unique<VariantModelMaterial>(resource);
}

std::unique_ptr<EngineMaterial> ModelMaterialFactory::createMaterial(ModelResource* resource, const String&) {
    return makeModelMaterial(resource);
}

uint32_t ModelMaterialFactory::flagBits(const String& text) const {
    if (ModelObjectFactory* factory = modelObjectFactory()) {
        return factory->featureBit(text);
    }
    return modelFeatureBit(text);
}

void installVariantModelMaterials(bool on) {
    // Function statics live until the program exits, so the installed pointers stay valid after
    // this call returns.
    static VariantModelObjectFactory objects;
    static ModelMaterialFactory materials;
    installModelObjectFactory(on ? &objects : nullptr);
    setMaterialFactory(on ? &materials : nullptr);
}

} // namespace ql
