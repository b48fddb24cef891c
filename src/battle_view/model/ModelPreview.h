#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ModelPreviewHolder.h"
#include "battle_view/model/CharacterMaterials.h"
#include "core/String.h"

// A light model for screens that show many characters at once: the appearance (table 29) assembled into
// a model instance of its own, an animation mixer whose layers are addressed by the view animation ids
// and a square clip texture. Unlike AnimatedModelView it has no scene node, no effect anchor and no pose
// job: the screen that keeps its previews in a list places, poses and draws their models. Main thread only.

namespace ql {

class AnimationLayer;
class AnimationMixer;
class AssembledModel;
class CharacterData;
class ModelMaterial;
class ModelResource;
class MovieClip;
class OffscreenTarget;
class Table07Data;
class Table24Data;
class Table29Data;
class Table30Data;
class ql3dContext;

class ModelPreview : public HeldPreviewModel {
public:
    struct ClipBinding {
        int32_t id = 0;
        // The clip row's clip, loaded with the binding and placed on the clip texture; owned.
        std::unique_ptr<MovieClip> clip;
    };
    struct EffectBinding {
        int32_t id = 0;
        const Table07Data* effectRow = nullptr;
    };
    static constexpr int kClipTextureSide = 512;

    // materialChoice 0 follows the appearance's material option, 1 turns it on, any other value off.
    // The clip texture is made on `device` (none without one).
    ModelPreview(const CharacterData* characterRow, const Table29Data* appearanceRow, bool bindDefaults, int materialChoice,
                 const String& suffix, ql3dContext* device = nullptr);
    virtual ~ModelPreview();
    ModelPreview(const ModelPreview&) = delete;
    ModelPreview& operator=(const ModelPreview&) = delete;

    // Screens may hook here; the preview itself does nothing.
    void onShown() override {}

    // Binds the id: a mixer layer set up from the animation row (with the preview's suffix; null: none
    // made), the clip row's clip loaded now and placed on the clip texture (scaled by its side / 512, moved
    // down by its height; a row without a file, or whose file does not load, binds no clip) and the effect
    // when given. The layer made, or null.
    AnimationLayer* addAnimation(int32_t id, Table24Data* animationRow, const Table30Data* clipRow,
                                 const Table07Data* effectRow);

    // The clip texture's side: 512, or with the free-size option int(256 x pixelScale), lowest bit cleared
    // (at least 2, at most 4096).
    static int clipSide(bool freeSize, float pixelScale);
    // What a mesh's first and second texture names are rebuilt with: the prefix they are put below (the
    // data rows' base directory) and the text taken out of them (the splice mark of the attached visuals'
    // texture paths, no part of a file name); the preview's suffix follows.
    static constexpr const char* kTextureNamePrefix = character_materials::kBaseDirectory;
    static constexpr const char* kTextureNameRemoved = character_materials::kSpliceMarker;
    // The name clip-texture materials carry.
    static constexpr const char* kClipMaterialName = "clip_texture";
    // Whether the model's meshes, each with the material-set entry it copies (the set may be null), ask for
    // the clip texture (a base texture naming AnimatedModelView::kClipTextureMarker).
    static bool usesClipTexture(const AssembledModel& model, ModelResource* materialSet);
    // The material option a choice gives for an appearance.
    static bool materialOptionFor(int materialChoice, const Table29Data* appearanceRow);

    const CharacterData* characterRow = nullptr;
    const Table29Data* appearanceRow = nullptr;
    std::unique_ptr<AssembledModel> model;
    std::unique_ptr<AnimationMixer> mixer;
    std::unique_ptr<OffscreenTarget> clipTarget;
    std::vector<ClipBinding> clipBindings;
    std::vector<EffectBinding> effectBindings;
    int32_t reserved = 0;
    std::unique_ptr<int64_t> counter;
    String suffix;
    // What construction settled: the clip texture's side and the material option.
    int clipTextureSide = kClipTextureSide;
    bool materialOption = false;
    // The meshes' own materials (copies of the material set's entries named like them, else of their own
    // descriptions, also without a set, wearing the appearance's textures) and whether, with the set, they
    // sample the clip texture.
    std::vector<std::unique_ptr<ModelMaterial>> materials;
    bool clipTextureUsed = false;
};

// The home's previews keep a ModelPreview of their row (bound to the default animations, the row's own
// material option, clip texture on the current device): installed as the preview holder's model maker
// at the client's start.
std::unique_ptr<HeldPreviewModel> makeHomePreviewModel(const Table29Data* row);
void installHomePreviewModels();

} // namespace ql
