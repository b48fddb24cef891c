#pragma once

#include <cstdint>

#include "models/ModelMaterial.h"
#include "models/ModelObjectFactory.h"

// The model material every imported material becomes once the game's factory is installed: besides the
// base pipeline it keeps an alternate one (the skinned, shadow-receiving program: defines 324 and 325
// added) that a draw with skinning data chooses, and two option switches that add defines of their own.

namespace ql {

class VariantModelMaterial : public ModelMaterial {
public:
    explicit VariantModelMaterial(ModelResource* resource = nullptr);

    bool optionA = false; // adds define 2001
    bool optionB = false; // adds define 2002
    // shaderName followed by the define text and the two alternate defines; made by buildShaderKeys.
    String alternateShaderKey;

    void copyFrom(const ModelMaterial& other) override;
    // The base text, then 2003 when the second texture is the base texture, 2001 and 2002 by the options.
    String shaderDefines(const ql3dContext* device = nullptr) const override;
    // Once: clears feature bits 8 and 9 (the alternate pipeline carries them), then makes both keys.
    void buildShaderKeys(const ql3dContext* device = nullptr) override;
    bool keysBuilt() const { return keysBuilt_; }

    // Chooses the pipeline of a draw from its first skinning word and the two 16-bit fields after it: the
    // alternate one unless the word is -1 and both fields are 0. The choice is kept as the current one.
    bool chooseAlternate(int32_t skinWord, uint16_t fieldA, uint16_t fieldB);
    bool currentIsAlternate() const { return currentAlternate_; }
    const String& currentShaderKey() const { return currentAlternate_ ? alternateShaderKey : shaderKey; }

private:
    bool keysBuilt_ = false;
    bool currentAlternate_ = false;
};

// The model-object factory the game installs: every material it makes is a VariantModelMaterial.
class VariantModelObjectFactory : public ModelObjectFactory {
public:
    std::unique_ptr<ModelMaterial> createMaterial(ModelResource* resource) override;
};

// The glTF material builder's factory over the installed model-object factory: description materials of
// both importers are made by makeModelMaterial, and its flag texts are the model feature names.
class ModelMaterialFactory : public MaterialFactory {
public:
    std::unique_ptr<EngineMaterial> createMaterial(ModelResource* resource, const String& kind) override;
    uint32_t flagBits(const String& text) const override;
};

// Installs both process-wide factories (the game's set-up), or removes them when `on` is false.
void installVariantModelMaterials(bool on);

} // namespace ql
