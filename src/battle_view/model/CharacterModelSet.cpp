#include "battle_view/model/CharacterModelSet.h"

#include <algorithm>

#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/ObjectVisuals.h"
#include "battle_view/view/VisualAnchor.h"
#include "app/GameInstance.h"
#include "core/Log.h"
#include "data/ResourceEntry.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/ResourceRegistry.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "render/DrawList.h"
#include "render/RenderToolkit.h"
#include "render/TextureSlot.h"
#include "ui/TextureResources.h"
#include "views3d/ModelCards.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

std::string& modelSetTextureRoot() {
    static std::string root = ".";
    return root;
}

int64_t gBatchLoadedTextures = 0;

Material* modelSetMaterialFor(void* user, const CharacterSkinPiece& piece, const std::shared_ptr<ql3dContext>& device) {
    return static_cast<CharacterModelSet*>(user)->materialForDraw(piece, device);
}

} // namespace

std::shared_ptr<GpuTexture> batchLoadedTexture(const std::string& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    // Only a finished load is taken: a texture still on its way is decoded by the material instead of
    // holding up the draw.
    if (path.empty() || !registry.hasFile(path) || registry.isPending(path)) return nullptr;
    const std::shared_ptr<ResourcePayload> payload = registry.getPayload(path);
    const auto* texture = dynamic_cast<const TexturePayload*>(payload.get());
    if (texture == nullptr) return nullptr;
    const TextureSlot* slot = texture->slot();
    return slot != nullptr ? slot->texture : nullptr;
}

int64_t batchLoadedMaterialTextures() {
    return gBatchLoadedTextures;
}

CharacterModelSet::CharacterModelSet() : poseJobsAtStart_(CharacterModel::poseJobsQueued()) {
    GameInstance::setPoseFinisher(&finishPendingModelPoses);
}

CharacterModelSet::~CharacterModelSet() {
    if (const std::shared_ptr<WorldView> world = world_.lock()) world->prepareFrame = nullptr;
    releaseMaterials();
}

void CharacterModelSet::releaseDraws() {
    for (const auto& [id, model] : models_) {
        if (CharacterModel::isLive(model)) {
            model->draw.reset();
            model->secondDraw.reset();
            for (AnimatedModelView* carried : model->carriedViews()) {
                if (carried != nullptr) carried->draw.reset();
            }
        }
    }
    for (AnimatedModelView* view : objectViews_) {
        if (AnimatedModelView::isLive(view)) view->draw.reset();
    }
    releaseMaterials();
    drawn_ = 0;
}

void CharacterModelSet::releaseMaterials() {
    bindings_.clear();
    plainMaterials_.clear();
    fallbackMaterial_.reset();
    for (ModelMaterial* material : textured_) {
        for (ModelTextureHolder& holder : material->textureHolders) holder = ModelTextureHolder{};
    }
    textured_.clear();
    kept_.clear();
    materialDevice_.reset();
}

void CharacterModelSet::setTextureRoot(const std::string& folder) {
    modelSetTextureRoot() = folder.empty() ? std::string(".") : folder;
}

void CharacterModelSet::setWorld(const std::shared_ptr<WorldView>& world) {
    if (const std::shared_ptr<WorldView> old = world_.lock(); old != nullptr && old != world) old->prepareFrame = nullptr;
    world_ = world;
    ownWorld_ = world != nullptr;
    if (world != nullptr) {
        world->prepareFrame = [this](const std::shared_ptr<ql3dContext>& device) { prepareDraws(device); };
    }
}

std::vector<std::array<float, 3>> CharacterModelSet::drawnPlaces() const {
    std::vector<std::array<float, 3>> places;
    for (const auto& [id, model] : models_) {
        if (!CharacterModel::isLive(model) || model->draw == nullptr || !model->draw->drawable() ||
            !model->draw->view().node.isVisible()) {
            continue;
        }
        const Vector3& p = model->draw->view().node.position;
        places.push_back({p.x, p.y, p.z});
    }
    return places;
}

bool CharacterModelSet::drawsModel(int32_t objectId) const {
    const CharacterModel* model = find(objectId);
    return model != nullptr && model->draw != nullptr && model->draw->drawable() && model->draw->attached();
}

Material* CharacterModelSet::materialForDraw(const CharacterSkinPiece& piece, const std::shared_ptr<ql3dContext>& device) {
    Material* made = materialForDraw(piece.material, device);
    if (piece.ownMaterial != nullptr && piece.ownMaterial.get() == piece.material &&
        std::find(kept_.begin(), kept_.end(), piece.ownMaterial) == kept_.end()) {
        kept_.push_back(piece.ownMaterial);
    }
    return made;
}

Material* CharacterModelSet::materialForDraw(const ModelMaterial* material, const std::shared_ptr<ql3dContext>& device) {
    if (device != materialDevice_) {
        releaseMaterials();
        materialDevice_ = device;
    }
    if (material == nullptr) {
        // A mesh group without a material of its own: plain white.
        if (fallbackMaterial_ == nullptr) {
            fallbackMaterial_ = std::make_unique<FixedPipelineMaterial>(RenderToolkit(device).positionMatrixPipelineDescription(batchVertexLayout()));
        }
        return fallbackMaterial_.get();
    }
    if (const auto at = bindings_.find(material); at != bindings_.end()) return at->second.get();
    if (const auto at = plainMaterials_.find(material); at != plainMaterials_.end()) return at->second;
    // The material's colours and textures through the model program; its default draw state when that
    // program cannot be built.
    auto& editable = const_cast<ModelMaterial&>(*material);
    std::string problems;
    int fromBatch = 0;
    if (loadModelMaterialTextures(editable, device, modelSetTextureRoot(), problems, &batchLoadedTexture, &fromBatch) > 0)
        textured_.push_back(&editable);
    gBatchLoadedTextures += fromBatch;
    if (!problems.empty()) reportError(("character model: " + problems).c_str(), true);
    auto binding = std::make_unique<ModelMaterialBinding>(device, "character model");
    binding->setDrawColoured(true); // each model's draws in its own colour (a character's tint and flash)
    if (binding->build(kModelMaterialProgram, editable)) {
        Material* made = binding.get();
        bindings_.emplace(material, std::move(binding));
        return made;
    }
    Material* plain = editable.prepare(device, batchVertexLayout());
    plainMaterials_.emplace(material, plain);
    return plain;
}

int32_t CharacterModelSet::prepareDraws(const std::shared_ptr<ql3dContext>& device) {
    int32_t drawn = 0;
    for (const auto& [id, model] : models_) {
        if (!CharacterModel::isLive(model) || model->draw == nullptr || !model->draw->attached()) continue;
        // The pose the job is still making is joined first: its vertices are read below.
        if (!model->finishPose()) continue;
        if (model->draw->prepare(model->skin(), device, &modelSetMaterialFor, this) && device != nullptr &&
            model->draw->view().node.isVisible()) {
            ++drawn;
        }
        // The culling box follows the pose the parts were refreshed from.
        if (model->model() != nullptr && model->draw->fitBounds(shownPartBounds(*model->model()))) ++fittedBounds_;
        if (model->secondDraw != nullptr && model->secondSkin != nullptr && model->secondDraw->attached() &&
            model->secondDraw->prepare(*model->secondSkin, device, &modelSetMaterialFor, this) && device != nullptr &&
            model->secondDraw->view().node.isVisible()) {
            ++secondDrawn_;
        }
        // The carried models, their poses joined with the character's.
        for (AnimatedModelView* carried : model->carriedViews()) {
            if (carried == nullptr || carried->draw == nullptr || !carried->draw->attached() || carried->skin() == nullptr) continue;
            if (carried->draw->prepare(*carried->skin(), device, &modelSetMaterialFor, this) && device != nullptr &&
                carried->draw->view().node.isVisible()) {
                ++carriedDrawn_;
            }
            carried->draw->fitBounds(shownPartBounds(*carried->model()));
        }
    }
    // The arena objects' models, drawn through the same path as a carried model.
    for (AnimatedModelView* view : objectViews_) {
        if (!AnimatedModelView::isLive(view) || view->draw == nullptr || !view->draw->attached()) continue;
        view->finishPose();
        if (view->skin() == nullptr) continue;
        if (view->draw->prepare(*view->skin(), device, &modelSetMaterialFor, this) && device != nullptr &&
            view->draw->view().node.isVisible()) {
            ++objectDrawn_;
        }
        view->draw->fitBounds(shownPartBounds(*view->model()));
    }
    drawn_ = drawn;
    mostDrawn_ = std::max(mostDrawn_, drawn);
    return drawn;
}

CharacterModel* CharacterModelSet::find(int32_t objectId) const {
    const auto at = models_.find(objectId);
    return at != models_.end() && CharacterModel::isLive(at->second) ? at->second : nullptr;
}

void CharacterModelSet::standObjectModels(const ClientBattleObject& object, const std::shared_ptr<WorldView>& world) {
    auto* visual = dynamic_cast<GameObjectType3Visual*>(object.getVisual());
    if (visual == nullptr) return;
    // Shown while the object is placed and seen, and its node is; coloured as the object's main display object.
    const bool shownNow = object.x != ClientBattleObject::kNotPlaced && object.visibility > 0;
    for (AnimatedModelView* view : {visual->modelView.get(), visual->secondModelView.get()}) {
        if (view == nullptr || !view->attachToWorld(world)) continue;
        view->placeDraw();
        view->draw->setShown(shownNow && !view->nodeHidden);
        WorldObjectVisual& look = view->draw->worldVisual();
        look.hasDisplayObject = true;
        look.displayColour = visual->mainHolder().getColorTransform();
        look.tintColour = look.displayColour;
        look.drawOrder = shownNow ? object.y : 0;
        look.ownTeam = visual->isOwnTeam();
        objectViews_.push_back(view);
    }
}

void CharacterModelSet::update(const ObjectSet& set, int32_t, float) {
    // The battle view's world unless one was given.
    BattleViewLayers* layers = nullptr;
    if (ClientBattleManager* manager = getClientBattleManager(); manager != nullptr && manager->view != nullptr) {
        layers = manager->view.get();
    }
    if (!ownWorld_ && layers != nullptr && world_.lock() != layers->worldView()) {
        setWorld(layers->worldView());
        ownWorld_ = false;
    }
    const std::shared_ptr<WorldView> world = world_.lock();
    if (world != nullptr) {
        const ClientBattleState* state = getClientBattleState();
        world->gameMode = state != nullptr ? state->gameMode : -1;
    }
    std::vector<int32_t> modelled;
    std::map<int32_t, CharacterModel*> shown;
    objectViews_.clear();
    for (const auto& object : set.objects) {
        if (object != nullptr && object->kind() == ClientBattleObject::kItem && world != nullptr) standObjectModels(*object, world);
    }
    for (const auto& object : set.objects) {
        if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) continue;
        const auto* visual = dynamic_cast<const CharacterVisual*>(object->getVisual());
        CharacterModel* model = visual != nullptr ? visual->characterModel() : nullptr;
        if (model == nullptr) continue;
        const auto before = models_.find(object->id);
        if (before == models_.end() || before->second != model) ++made_;
        shown[object->id] = model;
        // Into the world at the character's place (its drawn side made once, owned by the model).
        if (world != nullptr) {
            model->attachToScene(world);
            const auto* character = asCharacter(object.get());
            const bool placed = object->x != ClientBattleObject::kNotPlaced;
            const bool shownNow = placed && object->visibility > 0 && (character == nullptr || character->isAlive());
            model->draw->setShown(shownNow);
            // What the world reads of the character's visual this frame: its main display object's colour
            // (hidden: alpha 0), the tint of its overlay holder, its depth as draw order and its team.
            WorldObjectVisual& look = model->draw->worldVisual();
            look.hasDisplayObject = true;
            look.displayColour = visual->mainHolder().getColorTransform();
            if (!shownNow) look.displayColour.multiplyAlpha = 0;
            const VisualHolder* second = visual->overlayHolder();
            look.tintColour = second != nullptr ? second->getColorTransform() : look.displayColour;
            look.drawOrder = placed ? object->y : 0;
            look.ownTeam = visual->isOwnTeam();
            // The model is drawn in the visual's model colour: its tint, state colour and hit flash.
            model->draw->view().colour = visual->modelColour();
            if (model->secondDraw != nullptr) model->secondDraw->view().colour = model->draw->view().colour;
            model->draw->setSkinningCollector([model] { model->finishPose(); });
            // The ground overlay of a modelled character lies in the world, under its model.
            DisplayObject* ground = shownNow && second != nullptr && second->isVisible() ? second->content() : nullptr;
            model->draw->setGroundSprite(ground, static_cast<float>(object->x), static_cast<float>(object->y),
                                         second != nullptr ? second->getScaleX() : 1.0f);
            if (placed) {
                const Matrix4 base = model->model()->parts.empty() ? Matrix4::identity() : model->model()->parts.front().baseMatrix;
                // The body turns by the motion update's smoothed yaw once it ran (its yaws are 90 degrees
                // ahead of the draw's turn), and grows in with the appear overshoot and with height.
                const float facing = character != nullptr ? static_cast<float>(character->facing) : 0.0f;
                const bool moved = model->facingYaw >= 0.0f;
                // A row of side mode 1 is turned round with a view from the far end.
                const CharacterData* row = model->characterRow;
                const bool sideTurn = row != nullptr && row->getSideMode() == 1 && getClientBattleManager() != nullptr &&
                                      getClientBattleManager()->mirroredView;
                const float turn = (moved ? model->bodyYaw - 90.0f : -facing) + (sideTurn ? 180.0f : 0.0f);
                const float grown = model->scale * (moved ? model->introScale : 1.0f) *
                                    (1.0f + static_cast<float>(std::max(object->z, 0)) * 0.00014f);
                // The visual's shakes (a hit, a recoil, a stun) move the model too, 5 logic units a unit.
                const CharacterModel::Placement at = CharacterModel::placementOf(
                    static_cast<float>(object->x), static_cast<float>(object->y), visual->shown.shakeX, visual->shown.shakeY);
                const Table60Data* body = row != nullptr ? row->getBodyRow() : nullptr;
                if (body != nullptr && model->mixer() == nullptr) {
                    // An unanimated body grows from its ground scale to its top scale as it rises, turns
                    // along its flight and stands on its lowest point.
                    const float s = CharacterModel::bodyScale(object->z, body->getMaxHeight(), body->getGroundScale(),
                                                              body->getTopScale());
                    model->draw->placeTurned(at.x, at.y, static_cast<float>(object->z), model->orientation, s,
                                             -s * model->draw->resourceHeight(), base);
                    ++bodyPlacements_;
                } else if (model->mixer() == nullptr) {
                    // An unanimated model without a body row stands at its fixed size, grown in with the
                    // appear overshoot: a character that moves turns with its smoothed facing, a side-mode
                    // row turns round in a view from the far end, anything else keeps its own turn.
                    const bool turnsFreely = character != nullptr && character->speed > 0;
                    const float fixedTurn = CharacterModel::unanimatedTurn(turnsFreely, model->facingYaw, sideTurn);
                    model->draw->place(at.x, at.y, static_cast<float>(object->z), fixedTurn,
                                       model->introScale * CharacterModel::kUnanimatedModelScale, base);
                    ++fixedPlacements_;
                } else {
                    model->draw->place(at.x, at.y, static_cast<float>(object->z), turn, grown, base);
                }
                sideTurns_ += sideTurn ? 1 : 0;
                shakenPlacements_ += at.x != static_cast<float>(object->x) || at.y != static_cast<float>(object->y) ? 1 : 0;
                // The second model stands with the character, turned and grown with it.
                if (model->secondDraw != nullptr && model->secondNode != nullptr) {
                    const Matrix4 secondBase = model->secondNode->parts.empty() ? Matrix4::identity()
                                                                                 : model->secondNode->parts.front().baseMatrix;
                    model->secondDraw->place(at.x, at.y, static_cast<float>(object->z), turn, grown, secondBase);
                }
            }
            if (model->secondDraw != nullptr) {
                model->secondDraw->setShown(shownNow);
                model->secondDraw->worldVisual() = look;
            }
            // A carried model stands where its node was put by the character's motion (at the model node
            // just placed), shown while the character is and the motion does not hide it.
            if (placed) model->standCarriedAtModel();
            for (AnimatedModelView* carried : model->carriedViews()) {
                if (carried == nullptr || carried->draw == nullptr) continue;
                carried->placeDraw();
                carried->draw->setShown(shownNow && !carried->nodeHidden);
                carried->draw->worldVisual() = look;
                carried->draw->view().colour = model->draw->view().colour; // it flashes with its carrier
            }
            if (shownNow && model->draw->drawable()) modelled.push_back(object->id);
        }
    }
    models_ = std::move(shown);
    if (layers != nullptr) layers->modelCharacterIds = std::move(modelled);
}

int32_t CharacterModelSet::live() const {
    int32_t count = 0;
    for (const auto& [id, model] : models_) count += CharacterModel::isLive(model) ? 1 : 0;
    return count;
}

int64_t CharacterModelSet::poseJobs() const {
    return CharacterModel::poseJobsQueued() - poseJobsAtStart_;
}

int32_t CharacterModelSet::shownParts() const {
    int32_t parts = 0;
    for (const auto& [id, model] : models_) {
        if (!CharacterModel::isLive(model)) continue;
        for (const AssembledPart& part : model->model()->parts) parts += part.visible ? 1 : 0;
    }
    return parts;
}

int32_t CharacterModelSet::animated() const {
    int32_t count = 0;
    for (const auto& [id, model] : models_) count += CharacterModel::isLive(model) && model->hasAnimations() ? 1 : 0;
    return count;
}

int finishPendingModelPoses() {
    const int characters = CharacterModel::finishAllCharacterModelPoses();
    return characters + AnimatedModelView::finishAllModelViewPoses();
}

} // namespace ql
