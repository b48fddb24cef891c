#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The list of the shown characters' live 3-D models (and the arena objects' models beside them). Each character visual owns its CharacterModel (made
// when its row's appearance names a model file, posed in the visual's update, released with the visual);
// the set only looks them up after the visuals' update and never owns one. A model whose visual went
// since is skipped. The set also hangs each model in the battle view's world view (its drawn side is made
// once and owned by the model, so that it leaves the world with it), places it at its character every
// frame, and, as the world view's frame begins on a device, joins the model's pose and uploads it. The
// materials of the models' files are bound once per material for the device. Main thread only.

namespace ql {

class AnimatedModelView;
class CharacterModel;
class ClientBattleObject;
struct CharacterSkinPiece;
class GpuTexture;
class Material;
class ModelMaterial;
class ModelMaterialBinding;
class ObjectSet;
class WorldView;
class ql3dContext;

// The texture the resource registry holds for a material's texture path, when a load batch (the battle's,
// through queueTextureLoad) has finished loading it as a texture; null otherwise (still loading, failed,
// not a texture, or never queued), and the material decodes the file itself.
std::shared_ptr<GpuTexture> batchLoadedTexture(const std::string& path);
// Material textures taken from load batches since the process started.
int64_t batchLoadedMaterialTextures();

class CharacterModelSet {
public:
    CharacterModelSet();
    ~CharacterModelSet();
    CharacterModelSet(const CharacterModelSet&) = delete;
    CharacterModelSet& operator=(const CharacterModelSet&) = delete;

    // Takes the models of the set's character visuals (after the visuals' update of the frame; the
    // viewer's team and the frame time are the visuals' business and unused here).
    void update(const ObjectSet& set, int32_t localTeam, float dt);
    CharacterModel* find(int32_t objectId) const;
    int32_t live() const;
    int32_t made() const { return made_; }
    // Pose jobs queued by the character models since the set was made.
    int64_t poseJobs() const;
    // Of the live models: the parts they show and how many play animations.
    int32_t shownParts() const;
    int32_t animated() const;

    // The models into `world` (null: the battle view's, when one is shown); the world view's frame calls
    // prepareDraws.
    void setWorld(const std::shared_ptr<WorldView>& world);
    // The models' device side at the start of a world frame: each pose joined (bounded), each model's
    // meshes made once and its skinned vertices uploaded. The number of models drawn this frame.
    int32_t prepareDraws(const std::shared_ptr<ql3dContext>& device);
    // Models drawn in the last world frame, and the most in one frame.
    int32_t drawnModels() const { return drawn_; }
    // Placements of a model moved by its visual's shake offsets.
    int64_t shakenPlacements() const { return shakenPlacements_; }
    // Placements of unanimated bodies (turned along their flight, grown with height) and of models turned
    // round with a view from the far end.
    int64_t bodyPlacements() const { return bodyPlacements_; }
    // Unanimated models without a body row placed at the fixed size.
    int64_t fixedPlacements() const { return fixedPlacements_; }
    int64_t sideTurns() const { return sideTurns_; }
    int32_t mostDrawnModels() const { return mostDrawn_; }
    // Second models drawn (frames times models) since the set was made.
    int64_t secondModelsDrawn() const { return secondDrawn_; }
    // Carried models drawn (frames times models) since the set was made.
    int64_t carriedModelsDrawn() const { return carriedDrawn_; }
    // The arena objects' models (table 18) drawn (frames times models) since the set was made, and those
    // hung in the world in the last update.
    int64_t objectModelsDrawn() const { return objectDrawn_; }
    int32_t objectModels() const { return static_cast<int32_t>(objectViews_.size()); }
    // Frames a model's culling box was fitted to the bounds of its posed parts.
    int64_t fittedBounds() const { return fittedBounds_; }
    // Lets go of everything the models hold on the device (their drawn sides and the bound materials),
    // before the device goes; a later frame makes them again.
    void releaseDraws();
    // The render-world places (x, y, height) of the models drawn in the last world frame.
    std::vector<std::array<float, 3>> drawnPlaces() const;
    // Whether the character's model is drawn (its flat stand-in is then left out).
    bool drawsModel(int32_t objectId) const;
    // The folder the models' texture paths are read below (the data folder).
    static void setTextureRoot(const std::string& folder);

    // The draw material of a model file's material on the device (bound once; white for none).
    Material* materialForDraw(const ModelMaterial* material, const std::shared_ptr<ql3dContext>& device);
    // The same for a piece: a material of the piece's own is kept alive by the set while it is bound.
    Material* materialForDraw(const CharacterSkinPiece& piece, const std::shared_ptr<ql3dContext>& device);

private:
    std::map<int32_t, CharacterModel*> models_;
    std::weak_ptr<WorldView> world_;
    bool ownWorld_ = false; // the world was given (not the battle view's)
    std::shared_ptr<ql3dContext> materialDevice_;
    std::unordered_map<const ModelMaterial*, std::unique_ptr<ModelMaterialBinding>> bindings_;
    std::unordered_map<const ModelMaterial*, Material*> plainMaterials_;
    std::unique_ptr<Material> fallbackMaterial_;
    // The file materials whose texture holders the set filled: emptied again when it goes or the device
    // changes, so that no texture outlives its device through a loaded model.
    std::vector<ModelMaterial*> textured_;
    // The characters' own materials that are bound (their models may go before the bindings).
    std::vector<std::shared_ptr<ModelMaterial>> kept_;
    void releaseMaterials();
    // Hangs the object's table-18 models in `world` at their nodes (the views the visual keeps).
    void standObjectModels(const ClientBattleObject& object, const std::shared_ptr<WorldView>& world);
    int32_t drawn_ = 0;
    int32_t mostDrawn_ = 0;
    int64_t secondDrawn_ = 0;
    int64_t carriedDrawn_ = 0;
    int64_t objectDrawn_ = 0;
    // The arena objects' model views the last update hung in the world (owned by their visuals).
    std::vector<AnimatedModelView*> objectViews_;
    int64_t fittedBounds_ = 0;
    int32_t made_ = 0;
    int64_t poseJobsAtStart_ = 0;
    int64_t shakenPlacements_ = 0;
    int64_t bodyPlacements_ = 0;
    int64_t fixedPlacements_ = 0;
    int64_t sideTurns_ = 0;
};

// The per-frame join of every pending model pose (character models first), before anything draws them;
// the number of jobs joined.
int finishPendingModelPoses();

} // namespace ql
