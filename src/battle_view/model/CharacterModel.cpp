#include "battle_view/model/CharacterModel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "render/graph/JointPalette.h"
#include "battle_view/model/PoseJob.h"
#include "battle_view/model/RowAnimationLayer.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "core/Task.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/BatchRenderer.h"
#include "ui/ClipHolder.h"
#include "scene3d/ModelHolder.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

std::vector<CharacterModel*>& characterModelList() {
    static std::vector<CharacterModel*> models;
    return models;
}

std::atomic<int64_t> gCharacterPosesQueued{0};
int32_t gCharacterPoseJobNumber = 0;
std::atomic<int64_t> gCharacterPosesJoined{0};
int64_t gExtraViewsMade = 0;
int64_t gAttachedMaterials = 0;
int64_t gStillClipTexturesDrawn = 0;
int64_t gSecondModelsMade = 0;
int64_t gSecondModelPoses = 0;
int64_t gSecondModelNodesFollowed = 0;
int64_t gPartsPosesJoined = 0;
int64_t gExtraViewFollows = 0;
int64_t gPartRefreshes = 0;
int64_t gTextureVariantModels = 0;
int64_t gVariantTexturedMeshes = 0;

// A frame time the pose can use: not negative, not NaN, at most a quarter second (a long pause does not
// spin the gauge part round many times in one step).
float characterPoseDt(float dt) {
    return std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
}

float characterWrapDegrees(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = std::fmod(a, 360.0f);
    while (a < -180.0f) a += 360.0f;
    while (a > 180.0f) a -= 360.0f;
    return a;
}

uint32_t characterPackArgb(float a, float r, float g, float b) {
    const auto channel = [](float v) { return static_cast<uint32_t>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace

const CharacterModel::BattleAnimation CharacterModel::kBattleAnimations[20] = {
    {0, 1},   {1, 20},  {2, 23},  {3, 21},  {4, 24},  {5, 25},  {6, 26},  {7, 27},  {8, 28},  {9, 29},
    {10, 30}, {11, 2},  {12, 3},  {13, 4},  {14, 5},  {15, 31}, {16, 32}, {17, 33}, {29, 34}, {30, 35},
};

const int32_t CharacterModel::kAlternateSources[7] = {0, 1, 2, 4, 5, 8, 9};

const CharacterModel::ExtraViewCase CharacterModel::kExtraViewCases[4] = {
    {"duelist", ExtraSlot::kFirst, "%s_blade", "duelist", 0.0625f},
    {"mage", ExtraSlot::kSecond, "%s_familiar", "mage", 0.0625f},
    {"knight", ExtraSlot::kParts, "%s_familiar", "knight", 0.25f},
    {"warden", ExtraSlot::kThird, "%s_banner", "warden", 0.0625f},
};
const int32_t CharacterModel::kPartsAnimationIds[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 29, 30};
const char* const CharacterModel::kFirstExtraAnimations[4] = {"idle", "attack", "idle", "attack"};
const char* const CharacterModel::kThirdExtraAnimationFormats[2] = {"%s_idle", "%s_attack"};

const CharacterModel::ExtraViewCase* CharacterModel::extraViewCaseOf(const CharacterData* row) {
    if (row == nullptr) return nullptr;
    for (const ExtraViewCase& c : kExtraViewCases) {
        if (row->getName() == c.characterName) return &c;
    }
    return nullptr;
}

int CharacterModel::liveExtraViews() {
    int views = 0;
    for (const CharacterModel* model : characterModelList()) {
        views += (model->extraView1 != nullptr ? 1 : 0) + (model->extraView2 != nullptr ? 1 : 0) +
                 (model->partsView != nullptr ? 1 : 0) + (model->extraView3 != nullptr ? 1 : 0);
    }
    return views;
}

// What the pose job owns: shared with the job, so that a job still running when its model goes finishes
// on data that stays alive.
struct CharacterModel::PoseState {
    AssembledModel model;
    std::unique_ptr<AnimationMixer> mixer;
    bool steppedTurn = false;
    bool fixedUpperBody = false;
    bool defaultSkin = true;
    bool pairFlag1 = false;
    bool pairFlag2 = false;
    bool hideUpperForKind = false;
    CharacterPoseInputs in;
    // The parts model posed with this one (null: none) and whether its upper body stays as animated.
    std::shared_ptr<AnimatedModelView::PoseState> parts;
    bool partsFixedUpperBody = false;
    int32_t partsLayersFollowed = 0;
    float spinAngle = 0.0f;
    float turnTime = 0.0f;
    uint32_t glowAdd = 0;
    uint32_t glowTint = 0xFFFFFFFFu;
    int32_t posedParts = 0;
    // The parts' vertices, skinned on the posed skeleton by every run.
    CharacterModelSkin skin;

    void run(float dt);
};

void CharacterModel::PoseState::run(float dt) {
    dt = characterPoseDt(dt);
    Skeleton* skeleton = model.skeleton.get();
    const auto node = [skeleton](const char* name) -> SkeletonNode* {
        return skeleton != nullptr ? skeleton->findNode(String(name)) : nullptr;
    };
    const auto rotate = [](SkeletonNode* target, float x, float y, float z, float degrees) {
        if (target != nullptr) target->adjustMatrix = Matrix4::rotationDegrees(Vector3{x, y, z}, degrees);
    };
    const auto scaleTo = [](SkeletonNode* target, float s) {
        if (target != nullptr) target->adjustMatrix = Matrix4::fromUniformScale(s);
    };
    using namespace model_assembly;
    // 1. The upper body twists toward the aim.
    if (!fixedUpperBody) {
        const float twist = characterWrapDegrees(in.aimYaw - in.facingYaw);
        rotate(node(kPoseNodeNames[0]), 1, 0, 0, twist);
        rotate(node(kPoseNodeNames[1]), 0, 1, 0, twist);
    }
    // 2. The body turns toward the facing.
    const float body = characterWrapDegrees(in.facingYaw - in.bodyYaw);
    if (steppedTurn) {
        rotate(node(kSteppedBodyNode), 0, 1, 0, body);
    } else {
        rotate(node(kBodyTiltNode), 1, 0, 0, body);
        rotate(node(kBodyTurnNode), 0, 1, 0, body);
    }
    // 3. The scaled pairs.
    const float extra = in.chargeTime > 0.0f ? 1.5f : 0.0f;
    const float m1 = in.moveBlend > 1.0f || pairFlag1 ? in.moveBlend : 1.0f;
    const float m2 = in.moveBlend > 1.0f || pairFlag2 ? in.moveBlend : 1.0f;
    SkeletonNode* first = node(kPoseNodeNames[2]);
    scaleTo(first != nullptr ? first : node(kPoseNodeNames[3]), extra + m1);
    SkeletonNode* second = node(kPoseNodeNames[4]);
    scaleTo(second != nullptr ? second : node(kPoseNodeNames[5]), extra + m2);
    // 4. The aim turn.
    const float aim = 180.0f - static_cast<float>(static_cast<int>(in.trackedAim)) - in.bodyYaw;
    rotate(node(kPoseNodeNames[7]), 0, 0, 1, aim);
    rotate(node(kPoseNodeNames[8]), 0, 1, 0, aim);
    // 5. The stepped turn: 30 degrees a second, each step ending in a damped wobble.
    if (steppedTurn) {
        if (in.alternateSetByte) scaleTo(node(kPoseNodeNames[1]), 0.0f);
        turnTime += in.speedBoosted ? dt * 2.0f : dt;
        const float whole = std::floor(turnTime);
        const float f = turnTime - whole;
        rotate(node(kPoseNodeNames[6]), 0, 1, 0, whole * 30.0f + std::pow(1.0f - f, 4.0f) * std::cos(100.0f * f) * 10.0f);
    }
    // 6. The gauge glow.
    if (in.gaugeKind == 1) {
        float p = 0.0f;
        if (in.gaugeNeeded > 0 && in.gaugeCurrent > 0) {
            p = std::clamp(static_cast<float>(in.gaugeCurrent) / static_cast<float>(in.gaugeNeeded), 0.0f, 1.0f);
        }
        const float l = std::pow(p, 8.0f);
        const bool full = in.gaugeCurrent >= in.gaugeNeeded;
        if (defaultSkin) {
            spinAngle = full ? std::fmod(dt * 2200.0f + spinAngle, 360.0f) : 0.0f;
            if (SkeletonNode* spin = node(kPoseNodeNames[9])) {
                spin->adjustMatrix = Matrix4::rotationDegrees(Vector3{0, 1, 0}, spinAngle);
                spin->adjustMatrix = spin->adjustMatrix * Matrix4::fromUniformScale(l * 0.3f + 1.0f);
            }
        }
        float o = l * 0.5f;
        if (full) o += (std::sin(spinAngle * 0.00045454546f * 10.0f) * 0.5f + 0.5f) * 0.5f;
        const float glow[3] = {in.ownTeam ? 0x4B / 255.0f : 0xBF / 255.0f, in.ownTeam ? 0x4B / 255.0f : 0.0f,
                               in.ownTeam ? 0xE1 / 255.0f : 0.0f};
        const float tint[3] = {in.ownTeam ? 0xA8 / 255.0f : 0x7F / 255.0f, in.ownTeam ? 0xA5 / 255.0f : 0x7F / 255.0f,
                               in.ownTeam ? 0xAA / 255.0f : 0x7F / 255.0f};
        glowAdd = characterPackArgb(1.0f, o * glow[0], o * glow[1], o * glow[2]);
        glowTint = characterPackArgb(1.0f, (1 - l) + l * tint[0], (1 - l) + l * tint[1], (1 - l) + l * tint[2]);
    }
    // 7. Rows of kind 13, sub-kind 2 hide the head.
    if (hideUpperForKind) scaleTo(node(kPoseNodeNames[1]), 0.0f);
    // 8. The animations.
    if (mixer != nullptr && skeleton != nullptr) mixer->update(skeleton, dt);
    // 9. The parts follow the posed skeleton: skinned on the CPU, or (drawn on the GPU path) the pose's joint
    // palette made for the vertex stage.
    posedParts = 0;
    for (const AssembledPart& part : model.parts) posedParts += part.visible ? 1 : 0;
    skin.update(skeleton);
    // Each part's posed box: the union of its skinned pieces (a part without pieces has none).
    for (AssembledPart& part : model.parts) part.posedBounds = Box3::empty();
    boundPartsBySkin(model, skin);
    // 10. The parts model follows: its upper body turned to the aim, every layer in step with ours.
    if (parts != nullptr) {
        partsLayersFollowed = AnimatedModelView::poseFollowing(*parts, mixer.get(), partsFixedUpperBody,
                                                               characterWrapDegrees(in.aimYaw - in.facingYaw));
    }
}

CharacterModel::CharacterModel(CharacterVisual* owner) : visual(owner) {
    construct();
}

CharacterModel::CharacterModel(CharacterVisual* owner, const CharacterData* character, const Table29Data* appearance,
                               const String& suffix, bool alternate, const ModelMaterial* templateMaterial,
                               const char* suffixForMaterials)
    : visual(owner), characterRow(character),
      appearanceRow(appearance != nullptr ? appearance : (character != nullptr ? character->getDefaultAppearance() : nullptr)),
      animationSuffix(suffix), alternateSet(alternate), materialTemplate(templateMaterial),
      materialSuffix(suffixForMaterials != nullptr ? suffixForMaterials : "") {
    construct();
}

void CharacterModel::construct() {
    characterModelList().push_back(this);
    pose_ = std::make_shared<PoseState>();
    assembleModel(appearanceRow, &pose_->model, String());
    // An appearance drawn in a texture variant gives every mesh a description of its own in that variant
    // (before the skin is built: its pieces draw with them).
    if (appearanceRow != nullptr && appearanceRow->getTextureVariant() != 0) {
        const TextureVariantResult variant = applyTextureVariant(appearanceRow->getTextureVariant(), pose_->model);
        variantMeshes = variant.refreshed;
        variantTexturedMeshes = variant.textured;
        ++gTextureVariantModels;
        gVariantTexturedMeshes += variant.textured;
    }
    baseScale = kModelUnitScale * pose_->model.itemScale * battleRowScale(characterRow);
    // The first scale is the object's own target (as the motion update computes it each frame).
    {
        const auto* character = visual != nullptr ? dynamic_cast<const ClientCharacterObject*>(visual->object()) : nullptr;
        scale = targetScale(character != nullptr ? scaleInputsOf(*character, getClientBattleState()) : CharacterScaleInputs{});
    }
    if (characterRow != nullptr && characterRow->getKind() == 13) {
        pose_->model.playFromStart();
    } else {
        pose_->model.stopAtStart();
    }
    const Table44Data* clipDefinition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    const String clipName = clipDefinition != nullptr ? clipDefinition->getClipText(1) : String();
    makeStillClipTexture(clipName.isEmpty() ? nullptr : findInTable30(clipName, appearanceRow));
    bindAnimations();
    // An animated model's parts stand with their y and z axes exchanged (the files are z-up); a model
    // without animations keeps its parts as assembled.
    if (mixer() != nullptr) {
        for (AssembledPart& part : pose_->model.parts) {
            part.baseMatrix = Matrix4::fromRows(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
        }
    }
    const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    const Table29Data* ownAppearance = characterRow != nullptr ? characterRow->getDefaultAppearance() : nullptr;
    const Table44Data* ownDefinition = ownAppearance != nullptr ? ownAppearance->getPartner().get() : nullptr;
    pose_->steppedTurn = characterRow != nullptr && characterRow->specialFlag();
    pose_->fixedUpperBody = definition != nullptr && definition->fixedUpperBody();
    pose_->defaultSkin = definition == nullptr || ownDefinition == nullptr ||
                         definition->getModelFile() == ownDefinition->getModelFile();
    pose_->pairFlag1 = characterRow != nullptr && characterRow->getPairFlag1();
    pose_->pairFlag2 = characterRow != nullptr && characterRow->getPairFlag2();
    pose_->hideUpperForKind = characterRow != nullptr && characterRow->getKind() == 13 && characterRow->getKindValue() == 2;
    pose_->skin.build(pose_->model);
    pose_->skin.update(pose_->model.skeleton.get());
    // With a template every piece takes a copy of it (the default set-up is the visual's otherwise).
    if (materialTemplate != nullptr) applyMaterialTemplate(materialTemplate);
    const ClientBattleObject* object = visual != nullptr ? visual->object() : nullptr;
    makeExtraView(object);
    takeBattleOwner(object);
    // A player's character that already wants its alternate set starts in it.
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object);
    if (character != nullptr && characterRow != nullptr && characterRow->isIntFieldZero()) {
        alternateSet = character->wantsAlternateSet();
        if (alternateSet) enterAlternateSet();
    }
}

float CharacterModel::displayPixelScale() {
    if (const BatchRenderer* renderer = currentBatchRenderer()) return renderer->scale();
    // Between frames no renderer is current: the main stage's scale is the one its renderer takes each frame.
    if (const Stage* stage = mainStage(); stage != nullptr && stage->scale() > 0.0f) return stage->scale();
    return 1.0f;
}

namespace {
std::atomic<bool> gFreeSizeClipTextures{false};
} // namespace

void CharacterModel::setFreeSizeClipTextures(bool on) { gFreeSizeClipTextures.store(on, std::memory_order_relaxed); }
bool CharacterModel::freeSizeClipTextures() { return gFreeSizeClipTextures.load(std::memory_order_relaxed); }

void CharacterModel::makeStillClipTexture(const Table30Data* clipRow) {
    const bool hasClip = clipRow != nullptr && !clipRow->getText1().isEmpty();
    clipTextureSide = clipTextureSize(displayPixelScale(), freeSizeClipTextures(), hasClip);
    clipTarget = std::make_unique<ClipHolder>(clipTextureSide, clipTextureSide);
    if (!hasClip) return;
    // The clip is placed for the render target's own side (never below the least a target has).
    const int side = std::max(clipTextureSide, ClipHolder::kMinTargetSide);
    std::unique_ptr<MovieClip> clip =
        AnimatedModelView::loadBoundClip(clipRow, side, side, kClipDirectory, kClipSeparator);
    if (clip == nullptr) return;
    if (clipRow->getName() == kClipShownAtOneSecond) clip->gotoTime(1.0f);
    clipTarget->setClip(std::move(clip));
    // Drawn once, now where a renderer is current, else by the next stage draw (a character made during
    // the game's update): the texture stays, the clip goes.
    clipTarget->renderOnce(ClipHolder::kRenderStill, true, [this](bool drawn) {
        clipTextureDrawn = drawn;
        gStillClipTexturesDrawn += drawn ? 1 : 0;
    });
}

void CharacterModel::makeExtraView(const ClientBattleObject* object) {
    const ExtraViewCase* c = extraViewCaseOf(characterRow);
    if (c == nullptr) return;
    const String appearanceName = appearanceRow != nullptr ? appearanceRow->getName() : String();
    const Table29Data* appearance = findInTable29(String::format(c->appearanceFormat, appearanceName.c_str()), nullptr);
    const auto* fallback = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(c->fallbackRow), 16, nullptr));
    if (appearance == nullptr && fallback != nullptr) appearance = fallback->getDefaultAppearance();
    BattleEffectList* effects = visual != nullptr ? visual->effectList() : nullptr;
    const bool parts = c->slot == ExtraSlot::kParts;
    auto view = std::make_unique<AnimatedModelView>(effects, nullptr, fallback, appearance, 3, String(),
                                                    parts ? materialTemplate : nullptr, c->textureScale, !parts);
    switch (c->slot) {
    case ExtraSlot::kParts: {
        // The battle ids from the extra appearance's own columns (id 0 with its first clip too).
        const Table44Data* definition = appearance != nullptr ? appearance->getPartner().get() : nullptr;
        for (const int32_t id : kPartsAnimationIds) {
            const BattleAnimation* binding = nullptr;
            for (const BattleAnimation& animation : kBattleAnimations) {
                if (animation.id == id) binding = &animation;
            }
            const String name = definition != nullptr && binding != nullptr ? definition->getAnimText(binding->column) : String();
            const String clipName = id == 0 && definition != nullptr ? definition->getClipText(1) : String();
            view->addAnimation(id, name.isEmpty() ? nullptr : findInTable24(name, appearance),
                               clipName.isEmpty() ? nullptr : findInTable30(clipName, appearance), nullptr);
        }
        view->playAnimation(0, 0.0f);
        pose_->parts = view->poseState();
        const Table44Data* own = appearance != nullptr ? appearance->getPartner().get() : nullptr;
        pose_->partsFixedUpperBody = own != nullptr && own->fixedUpperBody();
        break;
    }
    case ExtraSlot::kFirst: {
        for (int32_t k = 0; k < 4; ++k) {
            view->addAnimation(25 + k, findInTable24(String(kFirstExtraAnimations[k]), nullptr), nullptr, nullptr);
        }
        const auto* character = dynamic_cast<const ClientCharacterObject*>(object);
        const bool charged = character == nullptr || character->mainAttackCharged();
        view->playAnimation(charged ? 26 : 25, 0.0f);
        break;
    }
    case ExtraSlot::kSecond: break;
    case ExtraSlot::kThird: {
        const String extraName = appearance != nullptr ? appearance->getName() : String();
        for (int32_t k = 0; k < 2; ++k) {
            const String rowName = String::format(kThirdExtraAnimationFormats[k], extraName.c_str());
            view->addAnimation(31 + k, findInTable24(rowName, nullptr), nullptr, nullptr);
        }
        view->playAnimation(31, 0.0f);
        break;
    }
    }
    // The carried model's meshes get materials of their own for its row, sampling its clip texture when
    // single-textured.
    const CharacterMaterialSetup setup = view->setUpAttachedMaterials(view->materialSuffix);
    gAttachedMaterials += setup.materials;
    // Its clip texture is drawn once and then kept (the parts model's stays live); a carried model is
    // drawn with the character, skinned by its own pose jobs, the parts model by the character's.
    view->buildSkin();
    if (!parts) {
        view->clipTargetOption = 1;
        // Its one drawing, now or by the next stage draw (as the still clip texture's), is the view's own
        // clip texture render; the view is frozen from here on, so that nothing draws into it again.
        AnimatedModelView* still = view.get();
        if (ClipHolder* holder = view->clipHolder()) {
            holder->drawOnce([still] {
                still->clipTextureLive = true;
                const bool drawn = still->renderClipTexture(nullptr, 0.0f);
                still->clipTextureLive = false;
                return drawn;
            }, false);
        }
        view->clipTextureLive = false;
    }
    std::unique_ptr<AnimatedModelView>& slot =
        c->slot == ExtraSlot::kFirst ? extraView1
                                     : (c->slot == ExtraSlot::kSecond ? extraView2 : (parts ? partsView : extraView3));
    slot = std::move(view);
    extraGroup.members.push_back(slot.get());
    ++gExtraViewsMade;
}

namespace {
int64_t gCharacterExtraStatesSet = 0;
} // namespace

void CharacterModel::followAction(bool acting) {
    const bool starts = acting && !extraActing;
    extraActing = acting;
    if (!starts || extraGroup.members.empty()) return;
    // The models bound to the default ids strike and settle back to their idle; the blade swings and
    // comes back to rest. Each member takes only the states it knows.
    extraGroup.setState(2, 1, 0.1f);
    extraGroup.setState(26, 25, 0.1f);
    gCharacterExtraStatesSet += 2;
}

int64_t CharacterModel::extraStatesSet() {
    return gCharacterExtraStatesSet;
}

int64_t CharacterModel::attachedMaterialsMade() {
    return gAttachedMaterials;
}

int64_t CharacterModel::extraViewsMade() {
    return gExtraViewsMade;
}

int64_t CharacterModel::partsPosesJoined() {
    return gPartsPosesJoined;
}

int64_t CharacterModel::stillClipTexturesDrawn() {
    return gStillClipTexturesDrawn;
}

void CharacterModel::takeBattleOwner(const ClientBattleObject* object) {
    if (object == nullptr || object->ownerIndex < 0) return;
    const ClientBattleState* state = getClientBattleState();
    if (state == nullptr || object->ownerIndex >= state->playerCount) return;
    // The owner's gadget record is its special record: its uses are the counter the model starts from, and
    // with it the model definition's second model is made (standing in its rest pose with the character).
    // The part variants are the battle's, the same on every device, record or not.
    const BattlePlayerEntry* owner = state->player(object->ownerIndex);
    if (owner != nullptr && owner->gadgetRow != nullptr) {
        seenSpecialCount = owner->specialCounter;
        const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
        if (definition != nullptr && !definition->getSecondModelFile().isEmpty()) makeSecondModel(definition->getSecondModelFile());
    }
    const int64_t seed = static_cast<int64_t>(state->randomSeed) + object->id;
    selectPartVariants(pose_->model.parts, static_cast<uint32_t>(seed));
    partVariantSeed = seed;
}

void CharacterModel::makeSecondModel(const String& modelText) {
    auto second = std::make_unique<AssembledModel>();
    if (assembleModelText(modelText, characterRow, appearanceRow, second.get(), String()) <= 0) return; // reported
    secondSkin = std::make_unique<CharacterModelSkin>();
    secondSkin->build(*second);
    secondSkin->update(second->skeleton.get());
    secondNode = std::move(second);
    ++gSecondModelsMade;
}

int64_t CharacterModel::secondModelsMade() { return gSecondModelsMade; }

int32_t CharacterModel::followWithSecondModel() {
    Skeleton* first = pose_->model.skeleton.get();
    if (secondNode == nullptr || secondNode->skeleton == nullptr || secondSkin == nullptr || first == nullptr) return 0;
    Skeleton& second = *secondNode->skeleton;
    // Which node of the character's skeleton each node of the second model follows (-1: none), found by
    // name once.
    if (secondFollowNodes_.size() != second.nodes.size()) {
        secondFollowNodes_.assign(second.nodes.size(), -1);
        for (size_t i = 0; i < second.nodes.size(); ++i) {
            int32_t at = -1;
            if (!second.nodes[i].name.isEmpty() && first->findNode(second.nodes[i].name, &at) != nullptr) secondFollowNodes_[i] = at;
        }
    }
    int32_t followed = 0;
    for (size_t i = 0; i < second.nodes.size(); ++i) {
        const int32_t at = secondFollowNodes_[i];
        if (at < 0 || static_cast<size_t>(at) >= first->nodes.size()) continue;
        second.nodes[i].worldMatrix = first->nodes[static_cast<size_t>(at)].worldMatrix;
        ++followed;
    }
    if (followed == 0) return 0;
    secondSkin->update(&second);
    ++gSecondModelPoses;
    gSecondModelNodesFollowed += followed;
    return followed;
}

int64_t CharacterModel::secondModelPosesMade() { return gSecondModelPoses; }
int64_t CharacterModel::secondModelNodesFollowed() { return gSecondModelNodesFollowed; }

CharacterModel::~CharacterModel() {
    auto& list = characterModelList();
    const auto at = std::find(list.begin(), list.end(), this);
    if (at != list.end()) list.erase(at);
    finishPose();
    // A job still late keeps its pose state alive through its own reference; the layers no longer join
    // this model nor follow their rows.
    detachRowLayers(pose_->mixer.get());
    poseResult_.reset();
    // The extra views let go of the visual's effect list as it stands now: a battle that goes first has
    // the visual forget the list before its models are released.
    for (AnimatedModelView* view : {extraView1.get(), extraView2.get(), partsView.get(), extraView3.get()}) {
        if (view != nullptr && visual != nullptr) view->effects = visual->effectList();
    }
    extraGroup.members.clear();
    extraView1.reset();
    extraView2.reset();
    partsView.reset(); // a late job keeps its pose state through its own reference
    extraView3.reset();
    draw.reset(); // out of the world view before anything else of the model goes
    secondDraw.reset();
    secondSkin.reset();
    secondNode.reset();
    clipTarget.reset();
}

const CharacterModelSkin& CharacterModel::skin() const {
    return pose_->skin;
}

CharacterModelSkin& CharacterModel::skinForSetup() {
    finishPose();
    return pose_->skin;
}

bool CharacterModel::findAttachmentPoint(const String& name, const Matrix4& sceneNodeMatrix, float& x, float& y,
                                         float& z, float& scale) const {
    Skeleton* skeleton = pose_->model.skeleton.get();
    if (skeleton == nullptr) return false;
    const Matrix4 firstPart = pose_->model.parts.empty() ? Matrix4::identity() : pose_->model.parts.front().baseMatrix;
    Vector3 point;
    float s = 1.0f;
    if (!skeleton->nodeWorldPoint(name, firstPart, sceneNodeMatrix, point, s)) return false;
    x = point.x;
    y = point.y;
    z = point.z;
    scale = s;
    return true;
}

const AssembledModel* CharacterModel::model() const {
    return &pose_->model;
}

AssembledModel* CharacterModel::modelForMotion() {
    return &pose_->model;
}

AnimationMixer* CharacterModel::mixer() const {
    return pose_->mixer.get();
}

bool CharacterModel::hasAnimations() const {
    return pose_->mixer != nullptr && pose_->mixer->getLayerCount() > 0;
}

int32_t CharacterModel::currentAnimation() const {
    return pose_->mixer != nullptr ? pose_->mixer->currentAnimationId : -1;
}

int32_t CharacterModel::animationFlags() const {
    const int32_t id = currentAnimation();
    return id >= 0 && id < kAnimationIds ? animationRowFlags[static_cast<size_t>(id)] : 0;
}

void CharacterModel::addAnimation(const Table24Data* row, int32_t id) {
    if (row == nullptr || pose_->mixer == nullptr) return;
    if (id >= 0 && id < kAnimationIds) animationRowFlags[static_cast<size_t>(id)] = row->animationFlags;
    // The row's layer: its file (with this model's suffix; the model's own keyframes while it names none),
    // range, speed, fade times, loop flag and mask, set up again when the row changes once the pose job that
    // reads the layer has been joined.
    if (RowAnimationLayer* layer = addRowAnimationLayer(pose_->mixer.get(), &pose_->model, row, id, animationSuffix)) {
        layer->beforeReload = [this] { finishPose(); };
    }
}

void CharacterModel::bindAnimations() {
    const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    if (definition == nullptr) return;
    // Every row first, by id.
    const Table24Data* rows[31] = {};
    for (const BattleAnimation& animation : kBattleAnimations) {
        const String& name = definition->getAnimText(animation.column);
        if (animation.id >= 0 && animation.id < 31 && !name.isEmpty()) {
            rows[animation.id] = findInTable24(name, appearanceRow);
        }
    }
    const Table24Data* alternates[7] = {};
    for (int k = 0; k < 7; ++k) {
        const int32_t source = kAlternateSources[k];
        for (const BattleAnimation& animation : kBattleAnimations) {
            if (animation.id != source) continue;
            const String& name = definition->getAnimText(animation.column);
            if (!name.isEmpty()) alternates[k] = findInTable24(name + kAlternateSuffix, nullptr);
        }
    }
    if (rows[0] == nullptr) return; // without a first animation the model has no mixer
    pose_->mixer = std::make_unique<AnimationMixer>();
    for (const int32_t id : {0, 1, 2, 3, 4, 8, 9, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 29, 30, 10}) {
        addAnimation(rows[id], id);
    }
    for (int k = 0; k < 7; ++k) addAnimation(alternates[k], 18 + k);
    const int32_t first = alternates[0] != nullptr && alternateSet ? 18 : 0;
    pose_->mixer->currentAnimationId = first;
    pose_->mixer->crossFadeTo(first, 0.0f);
}

float CharacterModel::targetScaleFor(const CharacterData* row, const CharacterScaleInputs& object, float unitScale) {
    if (row == nullptr) return unitScale;
    float f = object.companionNearOwner ? 0.75f : 1.0f;
    if (row->getKind() == 5) {
        const int32_t m = row->getChargeTime();
        // A row without a charge time keeps its size instead of dividing by zero.
        if (m > 0) {
            const float progress = static_cast<float>(std::clamp(object.chargeProgress, 0, m));
            f = (static_cast<float>(m) - progress) / static_cast<float>(m) * 0.5f + 0.5f;
        }
    }
    const float step = row->getGrowthFlag() ? 0.15f : 0.35f;
    const float growth = step * static_cast<float>(object.colourIndex);
    return f * unitScale * (battleRowScale(row) + growth);
}

float CharacterModel::battleRowScale(const CharacterData* row) {
    return row != nullptr ? row->displayScaleOfKind(kBattleScaleKind) : 1.0f;
}

CharacterScaleInputs CharacterModel::scaleInputsOf(const ClientCharacterObject& character, const ClientBattleState* state) {
    CharacterScaleInputs inputs;
    inputs.colourIndex = character.colourIndex;
    inputs.chargeProgress = character.chargeProgress;
    // A companion (status A, category 18) close to its owner's main character shows smaller.
    if (state != nullptr && character.status('A') && character.rowKind() == 18) {
        if (const ClientBattleObject* owner = character.findOwnersMainCharacter(*state);
            owner != nullptr && owner != &character && owner->x != ClientBattleObject::kNotPlaced &&
            character.x != ClientBattleObject::kNotPlaced) {
            const int64_t dx = static_cast<int64_t>(owner->x) - character.x;
            const int64_t dy = static_cast<int64_t>(owner->y) - character.y;
            inputs.companionNearOwner = dx * dx + dy * dy < 810001;
        }
    }
    return inputs;
}

float CharacterModel::targetScale(const CharacterScaleInputs& object) const {
    // The model file's own size item scales the unit the row's sizes are in.
    return targetScaleFor(characterRow, object, kModelUnitScale * (pose_ != nullptr ? pose_->model.itemScale : 1.0f));
}

int CharacterModel::clipTextureSize(float pixelScale, bool freeSize, bool hasClip) {
    if (!hasClip) return 4;
    const float raw = std::isfinite(pixelScale) ? std::clamp(64.0f * pixelScale, 0.0f, 4096.0f) : 0.0f;
    int n = static_cast<int>(raw) & ~1;
    n = std::clamp(n, 4, 128);
    if (!freeSize) {
        int power = 1;
        while (power * 2 < n) power *= 2;
        n = power;
    }
    return n;
}

int CharacterModel::applyMaterialTemplate(const ModelMaterial* templateMaterial) {
    if (templateMaterial == nullptr) return 0;
    finishPose();
    CharacterModelSkin& skin = pose_->skin;
    // The pieces of a part are numbered in their order.
    std::vector<size_t> perPart;
    int made = 0;
    for (size_t i = 0; i < skin.pieces.size(); ++i) {
        const size_t part = skin.pieces[i].part;
        if (part >= perPart.size()) perPart.resize(part + 1, 0);
        auto material = std::make_shared<ModelMaterial>(templateMaterial->owner);
        material->copyFrom(*templateMaterial);
        material->buildShaderKeys();
        skin.setPartMaterial(part, perPart[part]++, std::move(material));
        ++made;
    }
    return made;
}

bool CharacterModel::attachToScene(const std::shared_ptr<WorldView>& world) {
    if (world == nullptr) return false;
    if (draw == nullptr) draw = std::make_unique<CharacterModelDraw>();
    const bool attached = draw->attach(world);
    // The second model stands in the world as a node of its own.
    if (secondNode != nullptr) {
        if (secondDraw == nullptr) secondDraw = std::make_unique<CharacterModelDraw>();
        secondDraw->attach(world);
    }
    // The carried models stand in the world as objects of their own, placed by their nodes.
    for (AnimatedModelView* carried : carriedViews()) {
        if (carried != nullptr) carried->attachToWorld(world);
    }
    // The parts model stands in the world as a part of the character, posed with it but never shown itself.
    if (partsView != nullptr) {
        partsView->nodeHidden = true;
        partsView->attachToWorld(world);
        if (partsView->node != nullptr) partsView->node->setVisible(false);
    }
    return attached;
}

std::array<AnimatedModelView*, 3> CharacterModel::carriedViews() const {
    return {extraView1.get(), extraView2.get(), extraView3.get()};
}

void CharacterModel::givePoseInputs() {
    pose_->in = motion;
    pose_->spinAngle = spinAngle;
    pose_->turnTime = turnTime;
}

void CharacterModel::takePoseOutputs() {
    spinAngle = pose_->spinAngle;
    turnTime = pose_->turnTime;
    glowAdd = pose_->glowAdd;
    glowTint = pose_->glowTint;
    posedParts = pose_->posedParts;
    partsLayersFollowed = pose_->partsLayersFollowed;
    applyGlowColours();
}

void CharacterModel::applyGlowColours() {
    // ARGB to the vertices' byte order (red, green, blue, alpha).
    const auto bytesOf = [](uint32_t argb) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                      static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
    };
    const std::array<uint8_t, 4> tint = bytesOf(glowTint), add = bytesOf(glowAdd);
    int32_t glowing = 0;
    bool changed = false;
    for (CharacterSkinPiece& piece : pose_->skin.pieces) {
        if (piece.material == nullptr || (piece.material->featureFlags() & kGlowingMeshFlags) != kGlowingMeshFlags) continue;
        ++glowing;
        for (size_t at = 0; at + CharacterModelSkin::kVertexBytes <= piece.vertices.size(); at += CharacterModelSkin::kVertexBytes) {
            const auto tintAt = piece.vertices.begin() + static_cast<std::ptrdiff_t>(at + 16);
            const auto addAt = piece.vertices.begin() + static_cast<std::ptrdiff_t>(at + 20);
            changed = changed || !std::equal(tint.begin(), tint.end(), tintAt) || !std::equal(add.begin(), add.end(), addAt);
            std::copy(tint.begin(), tint.end(), tintAt);
            std::copy(add.begin(), add.end(), addAt);
        }
    }
    glowingPieces = glowing;
    if (changed) ++pose_->skin.colourVersion;
}

void CharacterModel::evaluatePose(float dt) {
    givePoseInputs();
    pose_->run(dt);
    takePoseOutputs();
}

void CharacterModel::updateMotion(float dt) {
    // The previous pose first: nothing below may change what a running job reads.
    if (!finishPose()) return; // still late: this frame keeps the last pose
    // The second model's named parts take the pose just joined (the special's animations among it).
    followWithSecondModel();
    const float played = stepMotion(dt);
    // The job's number comes from one counter of the process (only the main thread counts).
    poseJobNumber = ++gCharacterPoseJobNumber;
    givePoseInputs();
    // The parts model stands where the character's node stands, turned by the body's lag behind the facing.
    if (partsView != nullptr && partsView->node != nullptr) {
        const SceneNode* shown = draw != nullptr ? draw->worldNode() : nullptr;
        const Matrix4 base = shown != nullptr ? shown->worldMatrix : Matrix4::identity();
        partsView->node->setLocalFromMatrix(
            base * Matrix4::rotationDegrees(Vector3{0, 0, 1}, characterWrapDegrees(motion.facingYaw - motion.bodyYaw)));
    }
    std::shared_ptr<PoseState> state = pose_;
    const float frame = played;
    poseResult_ = postPoseJob([state, frame] { state->run(frame); });
    gCharacterPosesQueued.fetch_add(1, std::memory_order_relaxed);
    // The carried model (the first of the three there is) moves on with the character while it shows and
    // poses on the pool too (the parts model is posed by the job just queued).
    AnimatedModelView* carried = extraView1 != nullptr ? extraView1.get() : extraView2 != nullptr ? extraView2.get()
                                                                                                    : extraView3.get();
    if (carried != nullptr && !carried->nodeHidden) {
        followWithExtraView(*carried, dt);
        carried->update(dt);
    }
}

void CharacterModel::followWithExtraView(AnimatedModelView& view, float dt) {
    const SceneNode* shown = draw != nullptr ? draw->worldNode() : nullptr;
    if (view.node == nullptr || shown == nullptr) return;
    // It stands where the model's node stands, turns after its yaw by a fifth of the way each 40 ms, and
    // takes the node's scale across its first axis (a banner carrier's a quarter larger).
    const float yaw = view.node->rotationZ;
    view.node->setLocalFromMatrix(shown->worldMatrix);
    const float t = std::isfinite(dt) ? std::clamp(dt * 5.0f, 0.0f, 1.0f) : 0.0f;
    view.node->setRotationZ(lerpAngle(yaw, shown->getWorldEulerAngles().z, t));
    const float across = shown->worldMatrix.columnLengths().x * (extraView3 != nullptr ? 1.25f : 1.0f);
    // What the model started on itself (its action's effect) grows and shrinks with it.
    if (std::isfinite(across) && across > 0.0f) view.takeScale(across, true);
    ++extraViewFollows;
    ++gExtraViewFollows;
}

bool CharacterModel::standCarriedAtModel() {
    AnimatedModelView* carried = extraView1 != nullptr ? extraView1.get() : extraView2 != nullptr ? extraView2.get()
                                                                                                    : extraView3.get();
    const SceneNode* shown = draw != nullptr ? draw->worldNode() : nullptr;
    if (carried == nullptr || carried->nodeHidden || carried->node == nullptr || shown == nullptr) return false;
    const Vector3& p = shown->position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    carried->node->setPosition(p.x, p.y, p.z);
    const float across = shown->scale.x * (extraView3 != nullptr ? 1.25f : 1.0f);
    if (std::isfinite(across) && across > 0.0f) carried->takeScale(across, true);
    return true;
}

int64_t CharacterModel::textureVariantModelsMade() {
    return gTextureVariantModels;
}

int64_t CharacterModel::variantTexturedMeshesMade() {
    return gVariantTexturedMeshes;
}

int64_t CharacterModel::partRefreshesMade() {
    return gPartRefreshes;
}

int64_t CharacterModel::extraViewFollowsMade() {
    return gExtraViewFollows;
}

bool CharacterModel::finishPose() {
    if (poseResult_ != nullptr) {
        if (!joinPoseJob(poseResult_, kPoseWaitMilliseconds)) {
            if (latePoses++ == 0) reportError("character model: a pose job is late; the model keeps its last pose", true);
            return false;
        }
        takePoseOutputs();
        // Off the GPU skinning path the parts (and the parts model's) take the joined pose's bounds now.
        if (!gpuSkinningEnabled()) {
            const uint32_t stamp = currentPoseFrameStamp();
            refreshPosedParts(pose_->model, stamp);
            if (pose_->parts != nullptr) refreshPosedParts(AnimatedModelView::posedModel(*pose_->parts), stamp);
            ++partRefreshes;
            ++gPartRefreshes;
        }
        gCharacterPosesJoined.fetch_add(1, std::memory_order_relaxed);
        gPartsPosesJoined += partsView != nullptr ? 1 : 0;
    }
    // Then the extra model's own pose.
    for (AnimatedModelView* view : {extraView1.get(), extraView2.get(), extraView3.get()}) {
        if (view != nullptr) view->finishPose();
    }
    return true;
}

int CharacterModel::finishAllCharacterModelPoses() {
    int joined = 0;
    for (CharacterModel* model : characterModelList()) {
        const bool pending = model->poseResult_ != nullptr;
        if (model->finishPose() && pending) ++joined;
    }
    return joined;
}

int CharacterModel::liveModels() {
    return static_cast<int>(characterModelList().size());
}

bool CharacterModel::isLive(const CharacterModel* model) {
    const auto& list = characterModelList();
    return model != nullptr && std::find(list.begin(), list.end(), model) != list.end();
}

const Table29Data* CharacterModel::modelAppearance(const CharacterData* row) {
    return modelAppearanceOf(row != nullptr ? row->getDefaultAppearance() : nullptr);
}

const Table29Data* CharacterModel::modelAppearanceOf(const Table29Data* skin) {
    const Table44Data* definition = skin != nullptr ? skin->getPartner().get() : nullptr;
    return definition != nullptr && !definition->getModelFile().isEmpty() ? skin : nullptr;
}

bool CharacterModel::isSpeedBoosted(const ClientBattleState* state, const ClientCharacterObject& object) {
    if (state == nullptr) return false;
    const auto* row = dynamic_cast<const CharacterData*>(object.getData());
    if (row != nullptr && row->isIntFieldZero()) {
        // A player's character: its player entry's speed-boost byte.
        const BattlePlayerEntry* player = state->player(object.ownerIndex);
        return player != nullptr && player->speedBoosted;
    }
    return object.rowKind() == 15 && object.isSpeedBoosted();
}

int64_t CharacterModel::poseJobsQueued() {
    return gCharacterPosesQueued.load(std::memory_order_relaxed);
}

int64_t CharacterModel::poseJobsJoined() {
    return gCharacterPosesJoined.load(std::memory_order_relaxed);
}

} // namespace ql
