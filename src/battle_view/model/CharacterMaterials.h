#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "battle_view/model/CharacterTextureLoads.h"
#include "core/String.h"

// Every character model gets materials of its own when its visual is made: each drawn piece's material
// (or the override model's material of the same name, when the character's row names an override model)
// is copied into a private VariantModelMaterial, the row's own textures replace the base and second
// textures, a model whose pieces share one base texture is marked for the single-texture path, and the
// configured characters get their options, texture parameters and colour variant. The model file's own
// materials are never changed. Main thread, once per visual, before the model's first pose job.

namespace ql {

class AssembledModel;
struct AssembledPart;
class CharacterModelSkin;
class CharacterVisual;
class GameData;
class ModelMaterial;
class ModelResource;
class TextureSlot;
class VariantModelMaterial;

namespace character_materials {
// Texture and model paths of the data rows are relative to the data folder: no directory is put before them.
constexpr const char* kBaseDirectory = "";
constexpr char kSeparator = '/';
// What a single-textured material's third texture names: the no-texture path (nothing is loaded for it).
constexpr const char* kSingleTextureMarker = "-";
// Row names with their own settings (the character visual's and the row textures' sets).
constexpr const char* kOptionBNames[] = {"mage", "warden"};
constexpr const char* kColourVariantNames[] = {"knight", "duelist"};
constexpr const char* kTextureParamNames[] = {"archer"};
constexpr const char* kParameterNames[] = {"mage"};
// The attached model visuals' own texts and name sets: what a single-textured attached material's third
// texture names (the visual's clip texture, which the material then samples), the mark an extra texture
// path takes the visual's suffix at, and the rows whose attached models get option A, option B or the
// plain texture parameters.
constexpr const char* kAttachedSingleTextureMarker = "@clip";
constexpr const char* kSpliceMarker = "~";
constexpr const char* kAttachedOptionANames[] = {"mage"};
constexpr const char* kAttachedOptionBNames[] = {"knight", "archer", "duelist", "warden"};
constexpr const char* kAttachedTextureParamNames[] = {"archer"};
// The row columns the set-up reads.
constexpr const char* kOverrideModelColumn = "MaterialModel";
constexpr const char* kTextureAColumn = "TextureA";
constexpr const char* kTextureAAltColumn = "TextureAAlt";
constexpr const char* kTextureBColumn = "TextureB";
constexpr const char* kTextureBAltColumn = "TextureBAlt";
// The kept-colour look (the battle's kept-colour option): one override material for every piece, named
// kKeptColourName followed by kCompanionPart for a companion (category 18) or kOwnPart for any other
// character; a companion's model also takes kCompanionSuffix as its material suffix. The material draws
// the pieces in kKeptColourBase (white: the model's tint alone colours them) with the default shader.
constexpr const char* kKeptColourName = "kept_colour";
constexpr const char* kCompanionPart = "_companion";
constexpr const char* kOwnPart = "_own";
constexpr const char* kCompanionSuffix = "_companion";
constexpr uint32_t kKeptColourBase = 0xFFFFFFFFu;
} // namespace character_materials

// The path below the base directory: unchanged when empty or already below it; base + path when the base
// ends with the separator or the path starts with it; base + separator + path for any other non-empty base.
// (In its own namespace: the texture resources' prefixWithBaseDirectory(path) joins a run-time base instead.)
namespace character_materials {
String prefixWithBaseDirectory(const String& path, const char* base = kBaseDirectory);
} // namespace character_materials
// The path under which the content update serves the file (the path itself without an update).
String resolvePathVariant(const String& path);

// The row columns of the set-up, read on the row's first line (empty for a null row or a missing column).
String overrideModelPathOf(const GameData* row);
void overrideModelPathInto(const GameData* row, String& out);
String textureAOf(const GameData* row);
String textureAAltOf(const GameData* row);
String textureBOf(const GameData* row);
String textureBAltOf(const GameData* row);

// True when every non-empty base texture of the pieces' materials (each replaced by the override model's
// material of its name, when there is one; with a material suffix first by the material named with it) is
// the same path; also when no material has one.
bool usesSingleTexture(const CharacterModelSkin& skin, ModelResource* overrideResource,
                       const String& materialSuffix = String());

// The row's textures (the alternate pair unless usePrimaryTextures) into the material's base and second
// textures, each only where the material has one and the row's path is not empty; their loaded textures
// are dropped so that the next draw loads the new ones. A row named in the parameter set also turns on
// the parameter vector (0, 0, 1, 0).
void applyRowTextures(VariantModelMaterial& material, const GameData* row, bool usePrimaryTextures, const String& suffix);

// A texture path rebuilt: the prefix, the path with every occurrence of `removed` taken out (nothing is
// taken out for an empty `removed`), then the suffix. Unchanged for an empty path.
String rebuildTextureName(const String& path, std::string_view prefix, std::string_view removed, std::string_view suffix);

// An extra texture path with the suffix spliced in: the splice marker, the suffix, then the path with
// every splice marker taken out. Unchanged for an empty path or an empty suffix.
String spliceTextureSuffix(const String& path, const String& suffix);

// What the set-up did to one character's model.
struct CharacterMaterialSetup {
    int32_t materials = 0;   // private materials made
    int32_t rowTextures = 0; // base or second textures the row replaced
    int32_t overridden = 0;  // materials copied from the override model
    bool singleTexture = false;
    int32_t colourVariant = -1; // the tint applied (-1: none)
};

// Gives every piece of the visual's character model a private material set up for the character the
// visual shows (shaderName, when not empty, replaces the materials' shader). Nothing without a model.
CharacterMaterialSetup setupCharacterMaterials(CharacterVisual& visual, const String& shaderName);
// The model the row's override column names, loaded now when not yet registered (null: none, or it did
// not load).
ModelResource* overrideModelOf(const GameData* row);
// The same over a model's pieces for a character row, its override model (null: none), side flag, texture
// suffix and colour variant sum. With a material suffix a piece whose material is named N copies the
// material named N + suffix where the override model or its own model file has one (the model's
// materialSuffix: a companion's "_companion" materials), else the material it would copy without it.
// With `effectTexture` (the texture of the visual's optional effect object; null: none), every material
// whose feature bit 2 is set draws its third texture with it.
CharacterMaterialSetup setupCharacterMaterials(CharacterModelSkin& skin, const GameData* row, ModelResource* overrideResource,
                                               bool primarySide, const String& textureSuffix, int32_t variantSum,
                                               const String& shaderName, const String& materialSuffix = String(),
                                               const TextureSlot* effectTexture = nullptr);

// The material mesh m of an assembled part draws with: its description, else the material its mesh's
// first index group names in the model file (null: none).
const ModelMaterial* assembledMeshMaterial(const AssembledModel& model, const AssembledPart& part, size_t m);
// The same test over an attached model's meshes.
bool usesSingleTexture(const AssembledModel& model, ModelResource* overrideResource);
// Every texture of `material` that names `marker` samples `texture` (nothing for an empty marker). A copy
// starts without the slots of the material it copies: each copy is bound anew.
void bindMarkedTextures(ModelMaterial& material, std::string_view marker, const TextureSlot* texture);

// Gives every mesh of an attached model visual (a model a character's visual carries) a private material
// for the row: copied from the mesh's material (or the override model's of its name), the row's
// textures (usePrimaryTextures picks the pair), the suffix spliced into extra textures 0 and 2, the
// single-texture mark as the third texture, every texture that names the mark sampling the visual's clip
// texture (`offscreenTexture`, may be null), the row's options and texture parameters, then the shader keys. The new materials are
// appended to `owned`; the meshes' own materials are not changed. A mesh without a description copies the
// material its first index group names in the model file; a mesh with neither is left.
CharacterMaterialSetup setupAttachedMaterials(AssembledModel& model, const GameData* row, ModelResource* overrideResource,
                                              bool usePrimaryTextures, const String& suffix,
                                              const TextureSlot* offscreenTexture,
                                              std::vector<std::unique_ptr<ModelMaterial>>& owned);

// The default set-up of an animated model view without a material template: every mesh that has a material
// (its description, else its file's) gets a private copy; the appearance row's texture columns (when it has
// them) replace the base and second textures with the suffix after them, the suffix is spliced into extra
// textures 0 and 2, and a copy whose base texture names `clipMarker` keeps it; every texture that names it
// samples `clipTexture` (may be null).
// The new materials are appended to `owned`; the meshes' own materials are not changed.
CharacterMaterialSetup setupDefaultMaterials(AssembledModel& model, const GameData* appearanceRow, const String& suffix,
                                             const char* clipMarker, const TextureSlot* clipTexture,
                                             std::vector<std::unique_ptr<ModelMaterial>>& owned);

// The kept-colour override material of a character (companion: the category-18 flag B); the caller keeps it
// alive as long as the model made with it.
std::unique_ptr<ModelMaterial> makeKeptColourMaterial(bool companion);

// Characters set up since the process started, their private materials and the textures their rows replaced.
int64_t characterMaterialSetups();
int64_t characterPrivateMaterials();
int64_t characterRowTextures();

} // namespace ql
