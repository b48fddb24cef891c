#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/String.h"

// Builds the 3-D model of an appearance (table 29) from its model definition (table 44): the model file,
// optionally narrowed to a list of its parts ("file:partA,partB"), is loaded through the resource
// registry; its meshes are sorted into the skinned meshes that can share one combined part, the skinned
// meshes that must stay apart (level, variant and detached parts, named by markers) and the rigid meshes
// that follow their part. The skeleton keeps apart the nodes the pose job drives and those that effects
// attach to. Also the small operations the model owners share: variant choice, mesh descriptions, the
// attachment node names of an effect tree. Main thread only; the loading is synchronous.

namespace ql {

class CharacterData;
class CharacterModelSkin;
class GpuTexture;
class ModelMaterial;
class ModelPart;
class ModelResource;
class Skeleton;
class Table07Data;
class Table29Data;

namespace model_assembly {
inline constexpr char kGroupSeparator = ':';
inline constexpr char kListSeparator = ',';
// Skinned meshes whose names hold one of these stay parts of their own.
inline constexpr const char* const kLevelMarker = "_level";
inline constexpr const char* const kVariantMarker = "_variant";
inline constexpr const char* const kDetachedMarker = "_detached";
// The skeleton nodes the character pose job drives: N1 to N10, then S1 (stepped-turn characters), T1 and
// T2 (the others).
inline constexpr const char* const kPoseNodeNames[10] = {"upper_twist", "head_twist", "pair_a",   "pair_a_alt",
                                                         "pair_b",      "pair_b_alt", "step_turn", "aim_roll",
                                                         "aim_yaw",     "gauge_spin"};
inline constexpr const char* const kSteppedBodyNode = "body_step";
inline constexpr const char* const kBodyTiltNode = "body_tilt";
inline constexpr const char* const kBodyTurnNode = "body_turn";
// The textures of the texture variants 1 to 5 (applyTextureVariant).
inline constexpr const char* const kVariantTextures[5] = {"textures/checker.png", "textures/hero.png",
                                                          "textures/solid.ktx", "textures/levels.pvr",
                                                          "textures/hero-mask.png"};
} // namespace model_assembly

// One part of an assembled model: its meshes (by name, each with its description; null: the mesh's own),
// the part of the file a rigid mesh follows, its base matrix and whether it is shown.
struct AssembledPart {
    String name;
    std::vector<String> meshNames;
    std::vector<const ModelMaterial*> meshDescs;
    const ModelPart* group = nullptr;
    Matrix4 baseMatrix;
    bool visible = true;
    bool combined = false;
    // The part's box in the pose the job made last (model space; empty: the pose gave it none), and what
    // the last refresh after that pose took of it: the bounds, their centre and the frame's stamp (the
    // current renderer's draw sequence, 0 without a renderer).
    Box3 posedBounds = Box3::empty();
    Box3 bounds = Box3::empty();
    Vector3 centre{};
    uint32_t frameStamp = 0;
};

// The model instance an appearance is assembled into.
class AssembledModel {
public:
    AssembledModel();
    ~AssembledModel();
    AssembledModel(const AssembledModel&) = delete;
    AssembledModel& operator=(const AssembledModel&) = delete;

    std::vector<AssembledPart> parts;
    bool partsChanged = false;
    // The file's animation timing; the play range and the time are in frames.
    float framesPerSecond = 30.0f;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    float playStart = 0.0f;
    float playEnd = 0.0f;
    float time = 0.0f;
    bool playing = false;
    // The size the model file's items ask for ("file;scale(,1.25)"), 1 without such an item.
    float itemScale = 1.0f;
    // Reset by every assembly (the view's per-part cache generation).
    int32_t cacheGeneration = 0;
    ModelResource* resource = nullptr;
    std::unique_ptr<Skeleton> skeleton;
    // The mesh descriptions the model made for itself (applyTextureVariant); the parts' descriptions may
    // point at them.
    std::vector<std::unique_ptr<ModelMaterial>> ownDescs;

    AssembledPart* findPart(const String& name);
    void setPlayRange(float start, float end);
    void setTime(float frame) { time = frame; }
    // The timeline from its start, playing or held there.
    void playFromStart();
    void stopAtStart();
};

// Every part takes the bounds of its last pose, their centre and the frame's stamp (the joined pose's
// refresh off the GPU skinning path); the parts refreshed.
int refreshPosedParts(AssembledModel& model, uint32_t frameStamp);
// The stamp refreshPosedParts takes now: the current batch renderer's draw sequence, 0 without one.
uint32_t currentPoseFrameStamp();
// The union of the refreshed bounds of the shown parts (empty when none has any).
Box3 shownPartBounds(const AssembledModel& model);
// Each part's posed bounds: the box of the skeleton's nodes through the part's base matrix (a model
// whose meshes are not skinned here is boxed by its posed joints); empty without a skeleton.
void boundPartsBySkeleton(AssembledModel& model);
// Each part with skinned pieces in `skin` takes the union of their boxes as its posed bounds; the others
// keep theirs.
void boundPartsBySkin(AssembledModel& model, const CharacterModelSkin& skin);
// Poses the model at its file's start frame: every skeleton node takes the file's keyframes there (the
// skeleton is built in the bind pose) and the parts their bounds of that pose. The nodes posed; 0
// without a skeleton or a file. Assembly ends with it.
int poseAtStartFrame(AssembledModel& model);

// Where assembleModel loads model files (null result: the file does not load); the resource registry by
// default.
using ModelFileSource = ModelResource* (*)(const String& path);
void setModelFileSource(ModelFileSource source);

// The model text split: the file, and the part names after the group separator (none when the
// separator is missing or at position 0). Items after a ';' are not part of it: assembleModel splits them off first
// (splitAssetDescriptor) and honours a scale item.
struct ModelText {
    String file;
    std::vector<String> groups;
};
ModelText parseModelText(const String& modelText);
// The models assembled so far whose file's items gave them a size of their own.
int64_t modelsSizedByItems();

// Fills `view` (may be null: the resource is only loaded and its meshes sorted) from the appearance's
// model definition; `suffix` follows the file path when the text lists parts. The number of
// parts added.
int assembleModel(const Table29Data* appearance, AssembledModel* view, const String& suffix);
// The same for a model text of its own (a model definition's second model file); the character and the
// appearance decide the node names kept apart.
int assembleModelText(const String& modelText, const CharacterData* character, const Table29Data* appearance,
                      AssembledModel* view, const String& suffix);

// Of the parts whose names hold the variant marker, the n-th (in list order) is shown exactly when
// (seed + n) mod m = 0, m being their count; the others are hidden. Other parts are untouched.
void selectPartVariants(std::vector<AssembledPart>& parts, uint32_t seed);
// Parts with the level marker followed by a digit are shown when that digit is `level`, hidden otherwise.
// Parts whose names carry the level marker followed by digits (and underscores between them) show when
// one of the digits is the level's; the number of parts that changed.
int showLevelParts(std::vector<AssembledPart>& parts, char level);
bool hasLevelParts(const std::vector<AssembledPart>& parts);
// Every part whose name contains the marker shown or hidden; the number of parts that changed.
int showMarkedParts(std::vector<AssembledPart>& parts, const char* marker, bool shown);
// Installs a mesh description in the given slot (ignored outside the parts and their meshes) and marks
// the parts changed.
void setMeshDesc(AssembledModel& model, size_t part, size_t mesh, const ModelMaterial* desc);
// Appends the effect row's attachment node name (when not empty and not yet listed) and those of its
// nested effects; a row met again through its own children is not followed twice.
void collectEffectNodeNames(std::vector<String>& names, const Table07Data* effectRow);
// Where applyTextureVariant takes a variant's texture from (null: not found); by default the file is
// loaded now through the resource registry (when it is not there yet) and its texture taken.
using VariantTextureSource = std::shared_ptr<GpuTexture> (*)(const String& path);
void setVariantTextureSource(VariantTextureSource source);

// What applyTextureVariant did: the meshes that got a fresh description, and those of them that took the
// variant's texture.
struct TextureVariantResult {
    int32_t refreshed = 0;
    int32_t textured = 0;
};
// Every mesh of every part gets a fresh copy of its description (of the material its file names when it
// has none of its own; a mesh with neither gets a plain one), rebuilt; for the variants 1 to 5 the copy
// draws the variant's texture (kVariantTextures) when that texture is found, else keeps the copied one.
// Other variants only refresh the descriptions. The copies are plain ModelMaterials (what copyFrom takes:
// a variant material's own options stay with it) and the model's own (ownDescs); those of an earlier call
// go once replaced.
TextureVariantResult applyTextureVariant(int variant, AssembledModel& view);

// The node names the assembly keeps out of the combined mesh for this character (null: the pose nodes and
// T1, T2 only) with this appearance's effects.
std::vector<String> keptNodeNames(const CharacterData* character, const Table29Data* appearance);

} // namespace ql
