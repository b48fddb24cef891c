#include "battle_view/model/ModelPreview.h"

#include <algorithm>
#include <cmath>

#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/RowAnimationLayer.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "models/ModelMaterial.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/VariantModelMaterial.h"
#include "models/Skeleton.h"
#include "render/OffscreenTarget.h"
#include "render/device/ql3dContext.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The first fourteen view animation ids: id, animation column, clip column, effect column (0: none).
struct PreviewDefault {
    int32_t id;
    int32_t anim;
    int32_t clip;
    int32_t effect;
};
constexpr PreviewDefault kPreviewDefaults[] = {
    {1, 1, 1, 0},  {2, 2, 2, 1},  {3, 3, 3, 0},    {4, 4, 4, 2},    {5, 5, 5, 0},    {6, 6, 6, 3},  {7, 7, 7, 3},
    {8, 8, 8, 4},  {9, 9, 9, 0},  {10, 10, 10, 0}, {11, 11, 11, 5}, {12, 12, 1, 0}, {13, 13, 1, 0}, {14, 14, 12, 0},
};

// The set's entry a mesh copies: the one named like the mesh, else the one named like the mesh's own
// material (our model files name their materials apart from their meshes), else the mesh's own material.
const ModelMaterial* previewMeshMaterial(const AssembledModel& model, size_t p, size_t m, ModelResource* set) {
    const AssembledPart& part = model.parts[p];
    const ModelMaterial* own = assembledMeshMaterial(model, part, m);
    if (set != nullptr) {
        if (m < part.meshNames.size()) {
            if (const ModelMaterial* named = set->findMaterial(part.meshNames[m])) return named;
        }
        if (own != nullptr) {
            if (const ModelMaterial* named = set->findMaterial(own->name)) return named;
        }
    }
    return own;
}

} // namespace

int ModelPreview::clipSide(bool freeSize, float pixelScale) {
    if (!freeSize) return kClipTextureSide;
    const float s = std::isfinite(pixelScale) ? std::clamp(pixelScale, 0.0f, 16.0f) : 0.0f;
    return std::clamp(static_cast<int>(256.0f * s) & ~1, 2, 4096);
}

bool ModelPreview::materialOptionFor(int materialChoice, const Table29Data* appearanceRow) {
    if (materialChoice == 1) return true;
    if (materialChoice != 0) return false;
    const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    return definition != nullptr && definition->materialOption();
}

ModelPreview::ModelPreview(const CharacterData* character, const Table29Data* appearance, bool bindDefaults,
                           int materialChoice, const String& nameSuffix, ql3dContext* device)
    : characterRow(character), appearanceRow(appearance), suffix(nameSuffix) {
    clipTextureSide = clipSide(CharacterModel::freeSizeClipTextures(), CharacterModel::displayPixelScale());
    clipTarget = std::make_unique<OffscreenTarget>();
    if (device != nullptr) {
        clipTarget->resize(*device, clipTextureSide, clipTextureSide);
        (void)clipTarget->texture();
        clipTarget->endPass(); // finished: the bound clips are drawn into it later, each in a pass of its own
    } else {
        clipTarget->width = clipTextureSide;
        clipTarget->height = clipTextureSide;
    }
    model = std::make_unique<AssembledModel>();
    assembleModel(appearanceRow, model.get(), suffix);
    mixer = std::make_unique<AnimationMixer>();
    mixer->currentAnimationId = -1;
    mixer->queuedAnimationId = -1;
    mixer->queuedFadeTime = -1.0f;
    const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    if (bindDefaults && definition != nullptr) {
        for (const PreviewDefault& d : kPreviewDefaults) {
            const String& animName = definition->getAnimText(d.anim);
            const String& clipName = definition->getClipText(d.clip);
            const String& effectName = d.effect > 0 ? definition->getEffectText(d.effect) : String();
            addAnimation(d.id, animName.isEmpty() ? nullptr : findInTable24(animName, appearanceRow),
                         clipName.isEmpty() ? nullptr : findInTable30(clipName, appearanceRow),
                         effectName.isEmpty() ? nullptr : findInTable7(effectName, appearanceRow));
        }
    }
    materialOption = materialOptionFor(materialChoice, appearanceRow);
    const String materialFile = appearanceRow != nullptr ? appearanceRow->getMaterialFile() : String();
    // The set is a model file loaded now (a missing one, or none named, leaves every mesh a copy of its
    // own description); every mesh draws with a copy of its own, so that the option, the appearance's
    // textures and the suffix apply.
    ModelResource* set = nullptr;
    if (!materialFile.isEmpty()) {
        set = loadedModelResource(character_materials::prefixWithBaseDirectory(materialFile) + suffix);
        clipTextureUsed = usesClipTexture(*model, set);
    }
    for (size_t p = 0; p < model->parts.size(); ++p) {
        for (size_t m = 0; m < model->parts[p].meshNames.size(); ++m) {
            const ModelMaterial* source = previewMeshMaterial(*model, p, m, set);
            if (source == nullptr) continue;
            auto material = std::make_unique<VariantModelMaterial>(source->owner);
            material->copyFrom(*source);
            // The appearance: the chosen material option and the row's own textures, where the copy has
            // a texture in their slot. A mesh that asks for the clip texture keeps asking.
            if (materialOption) material->options |= 4u;
            const String asked = material->texture(0);
            applyRowTextures(*material, appearanceRow, true, String());
            if (asked == AnimatedModelView::kClipTextureMarker) material->texture(0) = asked;
            // The two texture names, rebuilt below the texture prefix with the preview's suffix (the row's
            // textures take it here with the model's own, once).
            for (const int slot : {0, 1}) {
                String& name = material->texture(slot);
                if (!name.isEmpty() && name != AnimatedModelView::kClipTextureMarker) {
                    name = rebuildTextureName(name, kTextureNamePrefix, kTextureNameRemoved, suffix.view());
                }
            }
            if (clipTextureUsed) material->setFlags(material->featureFlags() | 4u);
            if ((material->featureFlags() & 4u) != 0) material->name = kClipMaterialName;
            material->buildShaderKeys();
            if ((material->featureFlags() & 4u) != 0 && clipTarget != nullptr) {
                material->textureHolders[0].texture = clipTarget->texture();
            }
            setMeshDesc(*model, p, m, material.get());
            materials.push_back(std::move(material));
        }
    }
    counter = std::make_unique<int64_t>(0);
}

ModelPreview::~ModelPreview() {
    // The meshes let go of the preview's materials before they go.
    if (model != nullptr) {
        for (size_t p = 0; p < model->parts.size(); ++p) {
            for (size_t m = 0; m < model->parts[p].meshDescs.size(); ++m) setMeshDesc(*model, p, m, nullptr);
        }
    }
}

bool ModelPreview::usesClipTexture(const AssembledModel& model, ModelResource* materialSet) {
    for (size_t p = 0; p < model.parts.size(); ++p) {
        for (size_t m = 0; m < model.parts[p].meshNames.size(); ++m) {
            const ModelMaterial* material = previewMeshMaterial(model, p, m, materialSet);
            if (material != nullptr && material->texture(0) == AnimatedModelView::kClipTextureMarker) return true;
        }
    }
    return false;
}

AnimationLayer* ModelPreview::addAnimation(int32_t id, Table24Data* animationRow, const Table30Data* clipRow,
                                           const Table07Data* effectRow) {
    // The layer follows its row: a reloaded table sets it up again.
    AnimationLayer* layer = addRowAnimationLayer(mixer.get(), model.get(), animationRow, id, suffix);
    const int w = clipTarget != nullptr ? clipTarget->width : clipTextureSide;
    const int h = clipTarget != nullptr ? clipTarget->height : clipTextureSide;
    if (std::unique_ptr<MovieClip> clip = AnimatedModelView::loadBoundClip(clipRow, w, h)) {
        ClipBinding binding;
        binding.id = id;
        binding.clip = std::move(clip);
        clipBindings.push_back(std::move(binding));
    }
    if (effectRow != nullptr) effectBindings.push_back({id, effectRow});
    return layer;
}

std::unique_ptr<HeldPreviewModel> makeHomePreviewModel(const Table29Data* row) {
    if (row == nullptr) return nullptr;
    const std::shared_ptr<ql3dContext> device = currentDevice();
    return std::make_unique<ModelPreview>(nullptr, row, true, 0, String(), device.get());
}

void installHomePreviewModels() { ModelPreviewHolder::setPreviewModelMaker(&makeHomePreviewModel); }

} // namespace ql
