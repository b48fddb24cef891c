#include "battle_view/model/CharacterModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/PoseJob.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "core/Task.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"

namespace ql {

namespace {

std::vector<CharacterModel*>& characterModelList() {
    static std::vector<CharacterModel*> models;
    return models;
}

std::atomic<int64_t> gCharacterPosesQueued{0};
std::atomic<int64_t> gCharacterPosesJoined{0};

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
    // 9. The parts follow the posed skeleton: skinned on the CPU.
    posedParts = 0;
    for (const AssembledPart& part : model.parts) posedParts += part.visible ? 1 : 0;
    skin.update(skeleton);
}

CharacterModel::CharacterModel(CharacterVisual* owner) : visual(owner) {
    construct();
}

CharacterModel::CharacterModel(CharacterVisual* owner, const CharacterData* character, const Table29Data* appearance,
                               const String& suffix, bool alternate)
    : visual(owner), characterRow(character),
      appearanceRow(appearance != nullptr ? appearance : (character != nullptr ? character->getDefaultAppearance() : nullptr)),
      animationSuffix(suffix), alternateSet(alternate) {
    construct();
}

void CharacterModel::construct() {
    characterModelList().push_back(this);
    pose_ = std::make_shared<PoseState>();
    assembleModel(appearanceRow, &pose_->model, String());
    baseScale = kModelUnitScale * (characterRow != nullptr ? characterRow->getScaleFactor1() : 1.0f);
    scale = targetScale(CharacterScaleInputs{});
    if (characterRow != nullptr && characterRow->getKind() == 13) {
        pose_->model.playFromStart();
    } else {
        pose_->model.stopAtStart();
    }
    bindAnimations();
    // The parts stand with their y and z axes exchanged (the files are z-up).
    for (AssembledPart& part : pose_->model.parts) {
        part.baseMatrix = Matrix4::fromRows(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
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
}

CharacterModel::~CharacterModel() {
    auto& list = characterModelList();
    const auto at = std::find(list.begin(), list.end(), this);
    if (at != list.end()) list.erase(at);
    finishPose();
    // A job still late keeps its pose state alive through its own reference.
    poseResult_.reset();
    draw.reset(); // out of the world view before anything else of the model goes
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

AnimationMixer* CharacterModel::mixer() const {
    return pose_->mixer.get();
}

bool CharacterModel::hasAnimations() const {
    return pose_->mixer != nullptr && pose_->mixer->getLayerCount() > 0;
}

int32_t CharacterModel::currentAnimation() const {
    return pose_->mixer != nullptr ? pose_->mixer->currentAnimationId : -1;
}

void CharacterModel::addAnimation(const Table24Data* row, int32_t id) {
    if (row == nullptr || pose_->mixer == nullptr) return;
    AssembledModel& model = pose_->model;
    const float start = static_cast<float>(row->start);
    const float end = static_cast<float>(std::max(row->start, row->end));
    AnimationLayer* layer = pose_->mixer->addLayerOnSkeleton(model.skeleton.get(), model.resource, id, start, end);
    if (layer != nullptr && row->percent > 0) layer->speed = static_cast<float>(row->percent) / 100.0f;
}

void CharacterModel::bindAnimations() {
    const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    if (definition == nullptr) return;
    // Every row first, by id.
    const Table24Data* rows[31] = {};
    for (const BattleAnimation& animation : kBattleAnimations) {
        const String& name = definition->getAnimText(animation.column);
        if (animation.id >= 0 && animation.id < 31 && !name.isEmpty()) {
            rows[animation.id] = findInTable24(name + animationSuffix, appearanceRow);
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
    return f * unitScale * (row->getScaleFactor1() + growth);
}

float CharacterModel::targetScale(const CharacterScaleInputs& object) const {
    return targetScaleFor(characterRow, object, kModelUnitScale);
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
}

void CharacterModel::evaluatePose(float dt) {
    givePoseInputs();
    pose_->run(dt);
    takePoseOutputs();
}

void CharacterModel::updateMotion(float dt) {
    // The previous pose first: nothing below may change what a running job reads.
    if (!finishPose()) return; // still late: this frame keeps the last pose
    givePoseInputs();
    std::shared_ptr<PoseState> state = pose_;
    const float frame = dt;
    poseResult_ = postPoseJob([state, frame] { state->run(frame); });
    gCharacterPosesQueued.fetch_add(1, std::memory_order_relaxed);
}

bool CharacterModel::finishPose() {
    if (poseResult_ == nullptr) return true;
    if (!joinPoseJob(poseResult_, kPoseWaitMilliseconds)) {
        if (latePoses++ == 0) reportError("character model: a pose job is late; the model keeps its last pose", true);
        return false;
    }
    takePoseOutputs();
    gCharacterPosesJoined.fetch_add(1, std::memory_order_relaxed);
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
    const Table29Data* appearance = row != nullptr ? row->getDefaultAppearance() : nullptr;
    const Table44Data* definition = appearance != nullptr ? appearance->getPartner().get() : nullptr;
    return definition != nullptr && !definition->getModelFile().isEmpty() ? appearance : nullptr;
}

int64_t CharacterModel::poseJobsQueued() {
    return gCharacterPosesQueued.load(std::memory_order_relaxed);
}

int64_t CharacterModel::poseJobsJoined() {
    return gCharacterPosesJoined.load(std::memory_order_relaxed);
}

} // namespace ql
