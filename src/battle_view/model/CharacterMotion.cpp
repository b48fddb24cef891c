// The character model's motion update before each pose job (the body animation chosen from what the
// character does, the attack poses, the smoothed yaws, the scale and the appear overshoot) and the visual's
// angle tracking it reads. Main thread only: the previous pose job is joined before any of it runs.

#include <algorithm>
#include <cmath>

#include "battle/ObjectRow.h"
#include "core/BattleRandom.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/RowAnimationLayer.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table44Data.h"
#include "models/Skeleton.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "scene3d/ModelHolder.h"

namespace ql {

namespace {
// The fade of a body animation handed over to the next one, and of an attack pose in and out.
constexpr float kCharacterMotionStateFade = 0.15f;
constexpr float kCharacterMotionPoseFadeIn = 0.05f;
constexpr float kCharacterMotionAttackPose = 0.45f;
int64_t gCharacterMotionStateSwitches = 0;
int64_t gCharacterMotionAttackAnimations = 0;
int64_t gCharacterMotionEndPoses = 0;
int64_t gCharacterMotionChargeLandings = 0;
int64_t gCharacterMotionSpecialUses = 0;
int64_t gCharacterMotionSpecialIdles = 0;
int64_t gCharacterMotionAmmunitionPoses = 0;
int64_t gCharacterMotionSetChanges = 0;
int64_t gCharacterMotionCompanionTurns = 0;
int64_t gCharacterMotionLevelChoices = 0;
int64_t gCharacterMotionTrailTurns = 0;
int64_t gCharacterMotionBodyTurns = 0;
int64_t gCharacterMotionExtraTurns = 0;
int64_t gCharacterMotionExtraPlays[2] = {0, 0}; // the first and the third carried model
// The body animations switchState stops when it leaves them.
bool characterMotionStopsOnLeave(int32_t id) {
    switch (id) {
    case 2: case 3: case 7: case 9: case 10: case 15: case 20: case 24: case 29: return true;
    default: return false;
    }
}
} // namespace

float CharacterModel::wrapDegrees(float a) {
    if (!std::isfinite(a)) return 0.0f;
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;
}

float CharacterModel::wrapDifference(float d) {
    if (!std::isfinite(d)) return 0.0f;
    float r = std::fmod(d, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (r < -180.0f) r += 360.0f;
    // Exactly half a turn goes the positive way.
    return r == -180.0f ? 180.0f : r;
}

float CharacterModel::lerpAngle(float a, float b, float t) { return wrapDegrees(a + t * wrapDifference(b - a)); }

float CharacterModel::turnToward(float current, float target, float step) {
    const float d = wrapDifference(target - current);
    const float limit = std::max(step, 0.0f);
    return wrapDegrees(current + std::clamp(d, -limit, limit));
}

float CharacterModel::clampAround(float value, float centre, float limit) {
    const float d = wrapDifference(value - centre);
    return wrapDegrees(centre + std::clamp(d, -limit, limit));
}

float CharacterModel::easeOutBack(float p) {
    const float u = p - 1.0f;
    return u * u * (2.70158f * u + 1.70158f) + 1.0f;
}

float CharacterModel::sampleSpeed(float dx, float dy, float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dx) || !std::isfinite(dy)) return 0.0f;
    return std::sqrt(dx * dx + dy * dy) / dt;
}

void CharacterModel::steerFlight(float vx, float vy, float vz, float dt, int32_t bodyState, bool onGround,
                                 bool constantSteering, float size) {
    if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vz) || !std::isfinite(dt)) return;
    const float across = std::sqrt(vx * vx + vy * vy);
    const float ux = across > 0.0f ? vy / across : 0.0f;
    const float uy = across > 0.0f ? vx / across : 0.0f;
    if (lastBodyState == 0 && bodyState != 0) {
        flightDirection = {ux * 90.0f, uy * 90.0f, 0.0f};
    } else if ((lastVerticalSpeed < 0.0f && vz > 0.0f) || onGround || constantSteering) {
        const float k = 0.5f * 0.666f * across / std::max(size, 1.0f);
        flightDirection = {flightDirection[0] * 0.5f + ux * k, flightDirection[1] * 0.5f + uy * k, flightDirection[2] * 0.5f};
    }
    const float length = std::sqrt(flightDirection[0] * flightDirection[0] + flightDirection[1] * flightDirection[1] +
                                   flightDirection[2] * flightDirection[2]);
    if (length > 0.0f && dt > 0.0f) {
        // A model that never turned yet starts from no turn (a zero quaternion cannot be renormalised).
        if (orientation.lengthSquared() <= 0.0f) orientation = Quaternion::identity();
        const float half = length * dt * 0.5f * 3.14159265f / 180.0f;
        const float s = std::sin(half) / length;
        const Quaternion turn{flightDirection[0] * s, flightDirection[1] * s, flightDirection[2] * s, std::cos(half)};
        orientation = Quaternion::multiply(orientation, turn).normalized();
    }
    lastBodyState = bodyState;
}

Quaternion CharacterModel::turnAboutDown(float degrees) {
    if (!std::isfinite(degrees)) return Quaternion::identity();
    const float half = degrees * 0.5f * 3.14159265f / 180.0f;
    return Quaternion{0.0f, 0.0f, -std::sin(half), std::cos(half)};
}

float CharacterModel::bodyScale(int32_t z, int32_t maxHeight, int32_t groundScale, int32_t topScale) {
    // Between the ground and the top height the scale goes from the ground's to the top's (a body row
    // without a top height keeps the ground's).
    const float rise = maxHeight > 0 ? static_cast<float>(z) / static_cast<float>(maxHeight) : 0.0f;
    return static_cast<float>(groundScale) + rise * static_cast<float>(topScale - groundScale);
}

CharacterModel::Placement CharacterModel::placementOf(float x, float y, float shakeX, float shakeY) {
    return {x + (std::isfinite(shakeX) ? shakeX * 5.0f : 0.0f), y + (std::isfinite(shakeY) ? shakeY * 5.0f : 0.0f)};
}

float CharacterModel::locomotionRate(float baseScale, float scale, float averageSpeed, float nominalSpeed, int32_t level,
                                     int32_t speedPercent) {
    float rate = scale > 0.0f && std::isfinite(baseScale / scale) ? baseScale / scale : 1.0f;
    if (nominalSpeed > 0.0f && averageSpeed > nominalSpeed && std::isfinite(averageSpeed)) rate *= averageSpeed / nominalSpeed;
    if (level >= 1) rate *= 1.2f;
    return rate * static_cast<float>(speedPercent == 0 ? 100 : speedPercent) / 100.0f;
}

int32_t CharacterModel::walkSpeedPercent(const AnimationLayer& layer) {
    const auto* fromRow = dynamic_cast<const RowAnimationLayer*>(&layer);
    return fromRow != nullptr && fromRow->row() != nullptr ? fromRow->row()->percent : 100;
}

int32_t CharacterModel::pairedBaseId(int32_t id) { return id >= 18 && id <= 24 ? kAlternateSources[id - 18] : id; }

AnimationLayer* CharacterModel::findAnimationOrPaired(int32_t id) const {
    AnimationMixer* m = mixer();
    if (m == nullptr || id < 0) return nullptr;
    if (AnimationLayer* layer = m->findLayer(id)) return layer;
    const int32_t base = pairedBaseId(id);
    return base != id ? m->findLayer(base) : nullptr;
}

void CharacterModel::switchState(int32_t from, int32_t to, int32_t startMs, int32_t durationMs) {
    AnimationMixer* m = mixer();
    if (m == nullptr) return;
    // A model without an animation for the state keeps what it shows: nothing fades out for a layer that
    // would not come in, and the mixer's current animation stays one it has.
    const bool pairedState = to == 0 || to == 18 || to == 9 || to == 20 || to == 24;
    const AnimationLayer* target = pairedState ? findAnimationOrPaired(to) : m->findLayer(to);
    if (target == nullptr && (to == 11 || to == 13)) target = m->findLayer(to + 1);
    if (target == nullptr) return;
    if (characterMotionStopsOnLeave(from)) {
        if (AnimationLayer* layer = findAnimationOrPaired(from)) layer->fadeOut(kCharacterMotionStateFade);
    }
    // The idle animations fade out under any other state and come back with it.
    if (to != 0 && to != 18) {
        for (int32_t idle : {0, 18}) {
            if (AnimationLayer* layer = m->findLayer(idle)) layer->fadeOut(kCharacterMotionStateFade);
        }
    }
    const auto start = [&](AnimationLayer* layer) {
        if (layer == nullptr) return;
        layer->rewind();
        layer->loop = true;
        if (durationMs > 0) layer->setDuration(static_cast<float>(durationMs) / 1000.0f);
        if (startMs >= 1) layer->seekSeconds(static_cast<float>(startMs) / 1000.0f);
        layer->fadeIn(kCharacterMotionStateFade);
    };
    switch (to) {
    case 0: case 18: {
        AnimationLayer* idle = findAnimationOrPaired(to);
        if (idle != nullptr) idle->fadeIn(kCharacterMotionStateFade);
        break;
    }
    case 2: case 3: case 7: case 10: case 15: case 29: start(m->findLayer(to)); break;
    case 9: case 20: case 24: start(findAnimationOrPaired(to)); break;
    case 11: case 13:
        start(m->findLayer(to));
        start(m->findLayer(to + 1));
        break;
    default: return;
    }
    m->currentAnimationId = target->id;
    ++stateSwitches;
    ++gCharacterMotionStateSwitches;
}

void CharacterModel::enterAlternateSet() {
    AnimationMixer* m = mixer();
    if (m == nullptr) return;
    for (const auto& [base, alternate] : {std::pair{0, 18}, std::pair{1, 19}, std::pair{8, 23}}) {
        AnimationLayer* from = m->findLayer(base);
        AnimationLayer* to = m->findLayer(alternate);
        if (from == nullptr || to == nullptr) continue;
        to->currentFrame = to->startFrame + (from->currentFrame - from->startFrame);
        to->weight = to->weightFrom = to->weightTo = from->weight;
        to->fadeProgress = to->fadeRate = 1.0f;
        from->weight = from->weightFrom = from->weightTo = 0.0f;
    }
    if (m->currentAnimationId == 0 && m->findLayer(18) != nullptr) m->currentAnimationId = 18;
    if (stateAnimation == 0) stateAnimation = 18;
}

void CharacterModel::leaveAlternateSet() {
    AnimationMixer* m = mixer();
    if (m == nullptr) return;
    for (const auto& [base, alternate] : {std::pair{0, 18}, std::pair{1, 19}, std::pair{8, 23}}) {
        AnimationLayer* from = m->findLayer(alternate);
        AnimationLayer* to = m->findLayer(base);
        if (from == nullptr || to == nullptr) continue;
        to->currentFrame = to->startFrame + (from->currentFrame - from->startFrame);
        to->weight = to->weightFrom = to->weightTo = from->weight;
        to->fadeProgress = to->fadeRate = 1.0f;
        from->weight = from->weightFrom = from->weightTo = 0.0f;
    }
    if (m->currentAnimationId == 18) m->currentAnimationId = 0;
    if (stateAnimation == 18) stateAnimation = 0;
}

uint32_t CharacterModel::chooseState(const MotionChoice& in) {
    locomotionAllowed = true;
    const auto alt = [&in](uint32_t base, uint32_t alternate) { return in.alternate ? alternate : base; };
    uint32_t h = 0;
    if (in.hasUsableAttack) {
        h = in.usableIsMain ? alt(2, 20) : 3;
    } else if (in.stunned) {
        h = in.rowKind == 13 ? alt(0, 18) : alt(9, 24);
    } else if (in.specialMove) {
        if (in.mainAttackKind2) {
            heldState = h = alt(2, 20);
            locomotionAllowed = !in.hasOwner;
        } else if (in.hasSuper) {
            heldState = in.superKind2 ? 3 : 7;
            if (in.aboveGround) {
                stateHoldTime = 0.5f;
                locomotionAllowed = false;
            }
            if (in.specialUnit) {
                stateHoldTime = 0.5f;
                heldState = 7;
                locomotionAllowed = false;
            }
            h = heldState;
        } else {
            h = alt(0, 18);
        }
    } else if (in.ownersFlightObject) {
        h = 3;
    } else if (in.moving) {
        if (in.isSpecialState) {
            h = 3;
        } else {
            h = !in.specialUnit || in.hasReadyAttack ? alt(2, 20) : 15;
        }
    } else if (in.moveState == 4) {
        h = 10;
    } else if (stateHoldTime > 0.0f) {
        h = heldState;
    } else if (in.specialCharged && in.hasSpecialIdle) {
        h = 29;
    } else {
        h = alt(0, 18);
    }
    if (h != heldState) stateHoldTime = 0.0f;
    return h;
}

int32_t CharacterModel::attackStartAnimation(bool altAttack, bool isSpecialState, bool specialUnit, bool hasReadyAttack,
                                             int32_t rowKind, bool alternate) {
    if (altAttack) {
        if (isSpecialState) return 7;
        if (specialUnit && !hasReadyAttack) return 17;
        return alternate ? 22 : 5;
    }
    if (isSpecialState) return 6;
    if (!specialUnit || hasReadyAttack) {
        if (rowKind == 13) return -1;
        return alternate ? 21 : 4;
    }
    return 16;
}

void CharacterModel::startAttackAnimation(int32_t id) {
    AnimationLayer* layer = findAnimationOrPaired(id);
    if (layer == nullptr) return;
    // The previous pose hands over at once.
    if (attackAnimation >= 0 && attackAnimation != id) {
        if (AnimationLayer* previous = findAnimationOrPaired(attackAnimation)) previous->fadeOut(kCharacterMotionPoseFadeIn);
    }
    layer->rewind();
    layer->loop = true;
    layer->fadeIn(kCharacterMotionPoseFadeIn);
    attackAnimation = id;
    attackPoseTime = kCharacterMotionAttackPose;
    ++attackAnimationsStarted;
    ++gCharacterMotionAttackAnimations;
}

void CharacterModel::startEndPose(int32_t id) {
    AnimationLayer* layer = findAnimationOrPaired(id);
    if (layer == nullptr) return;
    // The pose plays through once from its beginning and fades out as it ends (a mixer draws a layer by
    // its weight: a looping one would never leave).
    layer->rewind();
    layer->loop = false;
    if (!(layer->autoFadeOutSeconds > 0.0f)) layer->autoFadeOutSeconds = kCharacterMotionStateFade;
    layer->setWeight(0.0f);
    layer->fadeIn(kCharacterMotionPoseFadeIn);
    ++endPosesStarted;
    ++gCharacterMotionEndPoses;
}

int64_t CharacterModel::endPosesMade() { return gCharacterMotionEndPoses; }

int64_t CharacterModel::chargeLandingsSeen() { return gCharacterMotionChargeLandings; }

float CharacterModel::unanimatedTurn(bool turnsFreely, float smoothedFacingYaw, bool sideTurn) {
    // The smoothed facing is -1 before the first motion frame, and 90 degrees ahead of the draw's turn.
    if (turnsFreely && smoothedFacingYaw >= 0.0f) return smoothedFacingYaw - 90.0f;
    return sideTurn ? 180.0f : 0.0f;
}

// The gauge pays for the main attack when it holds at least what the attack needs; a character without
// a gauge pays nothing.
bool CharacterModel::mainAttackAffordable(const ClientCharacterObject& character) {
    return character.gaugeCurrent >= character.gaugeNeeded;
}

bool CharacterModel::startSpecialUse() {
    AnimationMixer* m = mixer();
    AnimationLayer* layer = m != nullptr ? m->findLayer(30) : nullptr;
    if (layer == nullptr) return false;
    layer->rewind();
    layer->loop = true;
    layer->setWeight(0.0f);
    layer->fadeIn(kCharacterMotionPoseFadeIn);
    ++gCharacterMotionSpecialUses;
    return true;
}

int64_t CharacterModel::specialUsesMade() { return gCharacterMotionSpecialUses; }
int64_t CharacterModel::specialIdlesMade() { return gCharacterMotionSpecialIdles; }

int64_t CharacterModel::stateSwitchesMade() { return gCharacterMotionStateSwitches; }
int64_t CharacterModel::attackAnimationsMade() { return gCharacterMotionAttackAnimations; }
int64_t CharacterModel::alternateSetChangesMade() { return gCharacterMotionSetChanges; }
int64_t CharacterModel::companionPartTurnsMade() { return gCharacterMotionCompanionTurns; }
int64_t CharacterModel::levelPartChoicesMade() { return gCharacterMotionLevelChoices; }
int64_t CharacterModel::extraViewTurnsMade() { return gCharacterMotionExtraTurns; }
int64_t CharacterModel::extraViewPlaysMade(bool third) { return gCharacterMotionExtraPlays[third ? 1 : 0]; }

void CharacterModel::hideExtraView(AnimatedModelView* view) {
    if (view == nullptr || view->nodeHidden) return;
    view->nodeHidden = true;
    ++gCharacterMotionExtraTurns;
}

void CharacterModel::showExtraView(AnimatedModelView* view) {
    if (view == nullptr) return;
    if (view->nodeHidden) ++gCharacterMotionExtraTurns;
    view->nodeHidden = false;
    const SceneNode* shown = draw != nullptr ? draw->worldNode() : nullptr;
    if (view->node != nullptr) view->node->setLocalFromMatrix(shown != nullptr ? shown->worldMatrix : Matrix4::identity());
}
int64_t CharacterModel::attackTrailTurnsMade() { return gCharacterMotionTrailTurns; }
int64_t CharacterModel::bodyTurnsMade() { return gCharacterMotionBodyTurns; }

float CharacterModel::showAmmunition(const ClientCharacterObject& character, float step) {
    if (characterRow == nullptr || character.rowKind() != 4 || !characterRow->getAmmoDisplay() ||
        character.abilitySlots.empty()) {
        return step;
    }
    // The stored uses of the main attack (its charge counts thousandths of a use).
    const int32_t uses = std::max(character.abilitySlots.front().charge, 0) / 1000;
    if (lastAmmo == -1 || uses < lastAmmo) {
        AnimationMixer* m = mixer();
        AnimationLayer* loading = m != nullptr ? m->findLayer(11) : nullptr;
        if (loading != nullptr) loading->rewind();
        if (m != nullptr && m->findLayer(12) != nullptr) {
            if (loading != nullptr && loading->weight > 0.0f) {
                // The loading pose shows: the loaded one takes over at once.
                m->crossFadeTo(12, 0.0f);
                m->currentAnimationId = 12;
            } else if (AnimationLayer* loaded = m->findLayer(12)) {
                // Queued: it comes in from its start.
                loaded->rewind();
                loaded->fadeIn(kCharacterMotionStateFade);
            }
            ++gCharacterMotionAmmunitionPoses;
        }
    }
    lastAmmo = uses;
    return static_cast<float>(uses) * 50.0f / 1000.0f;
}

int64_t CharacterModel::ammunitionPosesMade() { return gCharacterMotionAmmunitionPoses; }

float CharacterModel::stepMotion(float dt) {
    const ClientBattleObject* object = visual != nullptr ? visual->object() : nullptr;
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object);
    const float frame = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    if (character == nullptr) return frame;
    float step = frame;
    // 1. Timers.
    stateHoldTime -= step;
    lifeTime += step;
    attackPoseTime -= step;
    // 2. Velocity: the first frame starts from where the character stands; a frame without time adds no
    // sample.
    const auto x = static_cast<float>(character->x);
    const auto y = static_cast<float>(character->y);
    const auto z = static_cast<float>(character->z);
    if (lastX < 0.0f) {
        lastX = x;
        lastY = y;
        lastZ = z;
    }
    const float vx = step > 0.0f ? (x - lastX) / step : 0.0f;
    const float vy = step > 0.0f ? (y - lastY) / step : 0.0f;
    const float vz = step > 0.0f ? (z - lastZ) / step : 0.0f;
    if (step > 0.0f) {
        std::rotate(speedHistory.begin(), speedHistory.begin() + 1, speedHistory.end());
        speedHistory.back() = sampleSpeed(x - lastX, y - lastY, step);
    }
    // 3. A character with a body of its own: turned along its flight when its body row asks for it, else
    // facing the way the character it is linked to faces (turned round in a view from the far end).
    if (const Table60Data* body = characterRow != nullptr ? characterRow->getBodyRow() : nullptr) {
        ++bodyTurnFrames;
        ++gCharacterMotionBodyTurns;
        if (body->getFlightTurn()) {
            const float size = character->objectRow != nullptr ? static_cast<float>(character->objectRow->radius) : 0.0f;
            steerFlight(vx, vy, vz, step, character->bodyState, character->z <= 0, body->getSteadySteering(), size);
        } else {
            const ClientBattleManager* manager = getClientBattleManager();
            const ClientBattleState* shown = manager != nullptr ? manager->state() : nullptr;
            const ClientBattleObject* linked = shown != nullptr ? character->findLinkedCharacter(*shown) : nullptr;
            const auto* linkedVisual = linked != nullptr ? dynamic_cast<const CharacterVisual*>(linked->getVisual()) : nullptr;
            const float turn = linkedVisual != nullptr ? linkedVisual->shown.trackedFacing + 180.0f
                                                       : (manager != nullptr && manager->mirroredView ? -180.0f : 0.0f);
            orientation = turnAboutDown(turn);
        }
    }
    lastBodyState = character->bodyState;
    if (vz != 0.0f) lastVerticalSpeed = vz;
    lastX = x;
    lastY = y;
    lastZ = z;

    const ObjectRow* row = character->objectRow;
    const AbilityRowInfo* mainAttack = row != nullptr && row->abilities[0].present() ? &row->abilities[0] : nullptr;
    const AbilityRowInfo* superAttack = row != nullptr && row->abilities[1].present() ? &row->abilities[1] : nullptr;
    const bool specialUnit = row != nullptr && row->specialFlag;
    const AbilityRowInfo* active = character->activeAttack();
    // The records mark a walking character with move state 1 (2 is busy on its own).
    const bool moving = character->moveState == 1;
    const int32_t rowKind = character->characterClass();
    // 9. The state of the frame (an attack being performed stands for the usable one: the trigger values
    // that make an attack usable by itself are not carried).
    MotionChoice in;
    in.hasUsableAttack = active != nullptr;
    in.usableIsMain = active != nullptr && mainAttack != nullptr && active->globalId == mainAttack->globalId;
    in.stunned = character->stunned;
    in.rowKind = rowKind;
    in.specialMove = character->specialMove;
    in.mainAttackKind2 = mainAttack != nullptr && mainAttack->type == 2;
    in.hasSuper = superAttack != nullptr;
    in.superKind2 = superAttack != nullptr && superAttack->type == 2;
    in.hasOwner = character->ownerIndex >= 0;
    in.aboveGround = character->z > 0;
    in.specialUnit = specialUnit;
    // A returning shot of the owner still out keeps the attack pose (the thrower waits for it).
    {
        const ClientBattleState* shown = getClientBattleState();
        in.ownersFlightObject = shown != nullptr && character->ownerIndex >= 0 &&
                                character->findOwnersFlightKind5Object(*shown) != nullptr;
    }
    in.moving = moving;
    in.isSpecialState = character->isSpecialState();
    in.hasReadyAttack = character->readyAttack() != nullptr;
    in.moveState = character->moveState;
    in.hasSpecialIdle = mixer() != nullptr && mixer()->findLayer(29) != nullptr;
    // The owner player's special: charged, it stands in its special idle; each use plays its own pose.
    const BattlePlayerEntry* ownerEntry = nullptr;
    if (const ClientBattleState* shown = getClientBattleState(); shown != nullptr && character->ownerIndex >= 0) {
        ownerEntry = shown->player(character->ownerIndex);
    }
    in.specialCharged = ownerEntry != nullptr && ownerEntry->specialCharged();
    in.alternate = alternateSet;
    // 4. Row kind 12: its full gauge swaps the idle for its alternate.
    if (rowKind == 12 && character->gaugeFull() != specialPoseOn) {
        specialPoseOn = character->gaugeFull();
        if (AnimationMixer* m = mixer()) {
            AnimationLayer* idle = m->findLayer(0);
            AnimationLayer* special = m->findLayer(18);
            if (specialPoseOn && special != nullptr) {
                if (idle != nullptr) idle->fadeOut(0.0f);
                special->rewind();
                special->loop = true;
                special->fadeIn(kCharacterMotionStateFade);
            } else if (!specialPoseOn && special != nullptr) {
                special->fadeOut(0.0f);
                if (idle != nullptr && stateAnimation == 0) idle->fadeIn(kCharacterMotionStateFade);
            }
        }
    }
    // 5. A player's character changes set: its idle, walk and end animations go over to the other set and
    // the change plays its own pose (6 going in, 7 coming out); a rising pose flag plays 6 too.
    if (characterRow != nullptr && characterRow->isIntFieldZero()) {
        const bool wanted = character->wantsAlternateSet();
        if (wanted != alternateSet) {
            if (wanted) {
                enterAlternateSet();
            } else {
                leaveAlternateSet();
            }
            alternateSet = wanted;
            in.alternate = wanted;
            ++alternateSetChanges;
            ++gCharacterMotionSetChanges;
            // A row may go over without the poses (the table's NoSetChangePoses column).
            if (!characterRow->getBoolByColumnName(String("NoSetChangePoses"))) {
                startAttackAnimation(wanted ? 6 : 7);
                ++setChangePoses;
            }
        }
        if (character->poseFlag() && !poseFlagState) startAttackAnimation(6);
        poseFlagState = character->poseFlag();
    }
    motion.alternateSetByte = character->alternateSetByte();
    // 6. The level parts follow the character's level.
    if (AssembledModel* assembled = modelForMotion(); assembled != nullptr && character->level != shownLevel &&
                                                      hasLevelParts(assembled->parts)) {
        const char digit = static_cast<char>('1' + std::clamp(character->level, 0, 8));
        if (showLevelParts(assembled->parts, digit) > 0) assembled->partsChanged = true;
        shownLevel = character->level;
        ++gCharacterMotionLevelChoices;
    }
    // 7. The companion parts show only while none of the owner's companion shots is out.
    if (characterRow != nullptr && characterRow->getName() == kCompanionPartsCharacter) {
        const ClientBattleState* shown = getClientBattleState();
        const bool out = shown != nullptr && character->ownerIndex >= 0 &&
                         character->findOwnersProjectileNamed(*shown, String(kCompanionPartsProjectile)) != nullptr;
        if (out == companionPartsShown) {
            companionPartsShown = !out;
            ++companionPartsTurns;
            ++gCharacterMotionCompanionTurns;
            if (AssembledModel* assembled = modelForMotion();
                assembled != nullptr && showMarkedParts(assembled->parts, kCompanionPartsMarker, !out) > 0) {
                assembled->partsChanged = true;
            }
        }
    }
    // 8. Locomotion: the walk layer weighs in with the speed against the character's own, and plays
    // faster when the character runs faster than that, when it has levels, and slower as it grows.
    if (AnimationLayer* walk = mixer() != nullptr ? mixer()->findLayer(alternateSet ? 19 : 1) : nullptr) {
        float weight = 0.0f;
        if (locomotionAllowed && stateHoldTime < 0.3f) {
            if (walk->weight == 0.0f) walk->rewind();
            float avg = 0.0f;
            for (const float v : speedHistory) avg += v;
            avg /= static_cast<float>(speedHistory.size());
            const auto nominal = static_cast<float>(character->speed);
            // A row whose walk is forced shows it whole while the character moves or appears, not at all
            // while it stands or is busy.
            if (characterRow != nullptr && characterRow->getForcedLocomotion()) {
                weight = character->moveState != 0 && character->moveState != 2 ? 1.0f : 0.0f;
            } else {
                weight = std::min(avg / std::max(nominal, 1.0f), 1.0f);
            }
            walk->speed = locomotionRate(baseScale, scale, avg, nominal, character->level, walkSpeedPercent(*walk));
        }
        walk->setWeight(weight);
        walk->loop = true;
        // (The familiar's id 1 is its idle, the first of its views' default animations: it keeps its own
        // weight.)
    }
    uint32_t h = chooseState(in);
    // The state animations of the special state start where the character's action stands.
    const bool fromAction = !in.hasUsableAttack && !in.stunned && in.specialMove && (in.mainAttackKind2 || in.hasSuper);
    const float runFactor = characterRow != nullptr ? characterRow->getRunFactor() : 1.0f;
    if (!in.hasUsableAttack && !in.stunned && !in.specialMove && !in.ownersFlightObject && moving) {
        moveBlend = std::min(runFactor, moveBlend + runFactor * step * 2.0f);
    }
    // 10. Attack starts: a new attack restarts the visual's attack clock.
    const int32_t clock = visual->attackClock;
    if (clock >= 0 && clock < seenAttackCount) {
        const int32_t id = attackStartAnimation(visual->shown.altAttack, character->isSpecialState(), specialUnit,
                                                in.hasReadyAttack, rowKind, alternateSet);
        if (id >= 0) {
            startAttackAnimation(id);
            // The skin says whether its main attack and its super turn the character to the target.
            const Table44Data* skin = visual->skinRow;
            if ((id == 4 || id == 5 || id == 21 || id == 22) && skin != nullptr && skin->turnForMainAttack()) {
                visual->startTargetTurn();
                specialAnimation = id;
                specialEndState = alternateSet ? 20 : 2;
            } else if (id == 6 && skin != nullptr && skin->turnForSuper()) {
                visual->startTargetTurn();
                specialAnimation = 6;
                specialEndState = 3;
            }
        }
        visual->shown.altAttack = !visual->shown.altAttack;
    }
    if (clock >= 0) seenAttackCount = clock;
    // 11. The owner player's special counter grew: the use plays its pose (30); a use that carried a
    // direction turns the aim that way while the special idle has weight.
    if (ownerEntry != nullptr && ownerEntry->specialCounter > seenSpecialCount) {
        if (startSpecialUse()) ++specialUsesShown;
        if (ownerEntry->specialDirection >= 0) {
            visual->setTargetAngle(ownerEntry->specialDirection);
            specialAnimation = specialEndState = 29;
        }
    }
    if (ownerEntry != nullptr) seenSpecialCount = ownerEntry->specialCounter;
    // The attack pose ends by itself.
    if (attackPoseTime <= 0.0f && attackAnimation >= 0) {
        if (AnimationLayer* layer = findAnimationOrPaired(attackAnimation)) layer->fadeOut(kCharacterMotionStateFade);
        attackAnimation = -1;
    }
    // 12. A charging attack (kind 8) holds the character in its attack state while it charges.
    const AbilityRowInfo* ready = character->readyAttack();
    // An attack sequence ends when a charge lets go or a reload row stands charged long enough.
    bool sequenceEnded = false;
    if (character->rowKind() == 0 && ready != nullptr && ready->kind == 8) {
        chargeTime += step;
        h = 3;
    } else {
        sequenceEnded = chargeTime != 0.0f;
        chargeTime = 0.0f;
    }
    motion.chargeTime = chargeTime;
    // The pose hold: walking resets it, standing counts it down with the idle fidget's countdown.
    if (character->rowKind() == 0) {
        if (moving) {
            holdTime = 0.0f;
            idleFidgetTime = 0.05f;
            // Walking: the blade shows only in the special state, the banner only outside it.
            if (character->isSpecialState()) {
                if (extraView1 != nullptr && extraView1->nodeHidden) showExtraView(extraView1.get());
                hideExtraView(extraView3.get());
            } else {
                hideExtraView(extraView1.get());
            }
        } else {
            holdTime -= step;
            idleFidgetTime -= step;
            const bool reloadRow = characterRow != nullptr && (characterRow->getPairFlag1() || characterRow->getPairFlag2());
            const ClientBattleState* shown = getClientBattleState();
            const bool battleOver = shown != nullptr && shown->isBattleOver();
            if (idleFidgetTime <= 0.0f && reloadRow && character->mainAttackCharged() && !battleOver) {
                idleFidgetTime = 9999.0f;
                sequenceEnded = true;
            }
            // Standing longer than the super's cast time brings the banner out waving.
            const float superDelay = superAttack != nullptr ? static_cast<float>(superAttack->castTimeMs) / 1000.0f : 0.0f;
            if (extraView3 != nullptr && extraView3->nodeHidden && holdTime < -superDelay) {
                extraView3->playAnimation(31, 0.0f);
                extraView3->fadeInAnimation(32);
                showExtraView(extraView3.get());
                ++gCharacterMotionExtraPlays[1];
            }
        }
        // The familiar stays away while one of its owner's steered shots is out.
        if (extraView2 != nullptr) {
            if (in.ownersFlightObject) {
                hideExtraView(extraView2.get());
            } else if (extraView2->nodeHidden) {
                showExtraView(extraView2.get());
            }
        }
        // The end of an attack sequence, a charge landing, or the hold running out while the character
        // stands, plays the end pose (8, 23 in the alternate set): not for a reload row standing charged
        // without a sequence that ended. The blade comes out with it: at rest (25) or ready (26) by whether
        // the gauge holds the main attack's cost, the swing (27, 28) fading in on top. Once until a charge
        // lands: that re-arms it.
        {
            const ClientBattleState* shown = getClientBattleState();
            const bool battleOver = shown != nullptr && shown->isBattleOver();
            // The first slot's next charge is in its last stretch while this is 1 or more; it falling
            // below 1 from there is the charge landing.
            const int32_t chargeTicks = shown != nullptr ? character->ticksToNextCharge(*shown) : 0;
            const bool chargeLanded = chargeTicksSeen >= 1 && chargeTicks < 1;
            chargeTicksSeen = chargeTicks;
            const bool due =
                chargeLanded || (moving || poseHeld ? sequenceEnded : sequenceEnded || (holdTime <= 0.0f && !battleOver));
            if (due) {
                const bool reloadRow = characterRow != nullptr && (characterRow->getPairFlag1() || characterRow->getPairFlag2());
                if (!(reloadRow && !sequenceEnded && character->mainAttackCharged())) startEndPose(alternateSet ? 23 : 8);
                if (extraView1 != nullptr) {
                    const bool ready = mainAttackAffordable(*character);
                    extraView1->playAnimation(ready ? 26 : 25, 0.0f);
                    extraView1->fadeInAnimation(ready ? 28 : 27);
                    showExtraView(extraView1.get());
                    ++gCharacterMotionExtraPlays[0];
                }
                poseHeld = true;
            }
            if (chargeLanded) {
                poseHeld = false;
                ++chargeLandings;
                ++gCharacterMotionChargeLandings;
            }
        }
    }
    sequencesEnded += sequenceEnded ? 1 : 0;
    // 13. The battle's end: the characters of the players stand in their winning or losing pose. The
    // winners' pose goes to the own team when the local side won (victory, or first place), and to the
    // other team when it lost; every other end (a draw, a lower place, an end not yet decided) poses as
    // losing.
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    if (state != nullptr && state->gameMode != 7 && state->gameMode != 8 && state->gameMode != 29 && (h == 0 || h == 18) &&
        state->isBattleOver() && character->rowKind() == 0 && lifeTime > 3.0f) {
        const bool won = state->localSideWon();
        const bool lost = state->battleOutcome == 1 && !ClientBattleState::isPlacingMode(state->gameMode);
        const bool ownTeam = visual->isOwnTeam();
        h = (ownTeam && won) || (!ownTeam && lost) ? 11 : 13;
    }
    // A tower's ammunition paces the rest of the frame.
    step = showAmmunition(*character, step);
    // 14. The body animation follows the state.
    if (h != stateAnimation) {
        switchState(static_cast<int32_t>(stateAnimation), static_cast<int32_t>(h), fromAction ? character->actionTimeMs() : 0, 0);
        stateAnimation = h;
        gCharacterMotionSpecialIdles += h == 29 ? 1 : 0;
    }
    // 16. A skin of trail kind 1 draws its attack trails only while the character attacks with another
    // attack (state 3), and only when its skeleton has the bone its first trail follows.
    if (characterRow != nullptr && characterRow->getModelMode(appearanceRow) == 1) {
        const Table07Data* first = characterRow->getTrailEffect(1, appearanceRow);
        const Skeleton* skeleton = model() != nullptr ? model()->skeleton.get() : nullptr;
        const bool boneThere = first != nullptr && !first->getAnchorPoint().isEmpty() && skeleton != nullptr &&
                               const_cast<Skeleton*>(skeleton)->findNode(first->getAnchorPoint()) != nullptr;
        const bool on = h == 3 && boneThere;
        if (on != attackTrailsOn) {
            visual->setTrailEffects(on);
            attackTrailsOn = on;
            ++gCharacterMotionTrailTurns;
        }
    }
    // 15. Standing still, the locomotion factor eases back to 1.
    // A row with a reload flag (either of its two pair flags, whose pair nodes the pose job scales by the
    // factor) shows them empty while its main attack is not charged or an attack pose runs.
    if (!moving) {
        if (moveBlend < 1.0f) {
            moveBlend = std::min(1.0f, moveBlend + 4.0f * step);
        } else if (moveBlend > 1.0f) {
            moveBlend = std::max(1.0f, moveBlend - runFactor * 2.0f * step);
        }
        const bool reloadRow = characterRow != nullptr && (characterRow->getPairFlag1() || characterRow->getPairFlag2());
        if (reloadRow && (!character->mainAttackCharged() || attackPoseTime > 0.0f)) moveBlend = 0.0f;
    }
    // 17. The scale eases toward the target; the siege side of mode 7 stands larger.
    float target = targetScale(scaleInputsOf(*character, state));
    if (state != nullptr && state->gameMode == 7 && character->team == 1) target *= character->rowKind() == 0 ? 1.5f : 1.2f;
    scale = scale > 0.0f ? 0.04f * target + 0.96f * scale : target;
    // 18. Appearing: the model grows in with an overshoot.
    if (character->moveState == 4) {
        introProgress = std::min(1.0f, introProgress + step * 1.5f);
    } else {
        introProgress = 1.0f;
    }
    introScale = easeOutBack(introProgress);
    // 19. The yaws: the body follows the facing, the upper body the aim (at most 45 degrees from the
    // facing), a started target turn pulls the aim while its attack pose has weight.
    const auto& tracked = visual->shown;
    const float m = wrapDegrees(180.0f - std::trunc(tracked.trackedFacing));
    float o = wrapDegrees(180.0f - std::trunc(tracked.trackedAim));
    const bool specialState = stateAnimation == 0 || stateAnimation == 1 || stateAnimation == 18 || stateAnimation == 19 ||
                              static_cast<int32_t>(stateAnimation) == specialEndState;
    if (specialAnimation >= 0 && specialState) {
        const AnimationLayer* layer = findAnimationOrPaired(specialAnimation);
        const float w = layer != nullptr ? layer->weight : 0.0f;
        o = wrapDegrees(o + w * wrapDifference(wrapDegrees(180.0f - std::trunc(tracked.trackedTarget)) - o));
    } else {
        specialAnimation = specialEndState = -1;
    }
    if (facingYaw < 0.0f) {
        bodyYaw = m;
        facingYaw = aimYaw = o;
    } else {
        bool freeBody = (active != nullptr && active->aimsAtPoint) || character->specialMove ||
                        (rowKind == 13 && alternateSet);
        // The own player's character turns its body toward the point of a queued attack that turns it.
        const ClientBattleState* own = manager != nullptr ? manager->state() : nullptr;
        if (active == nullptr && own != nullptr && own->getLocalCharacter() == character && character->rowKind() == 0 &&
            manager->queuedAttack != nullptr && manager->queuedTimer > 0.0f && manager->queuedAttack->aimsAtPoint) {
            const int32_t toward = fixedAtan2(manager->queuedTarget[0] - character->x, manager->queuedTarget[1] - character->y);
            o = wrapDegrees(180.0f - static_cast<float>(toward + 90));
            freeBody = true;
            ++queuedAttackTurns;
        }
        if (!freeBody) o = lerpAngle(facingYaw, o, 0.5f);
        facingYaw = o;
        // Only a row that moves turns its lower body: one without speed (a turret) keeps its base where
        // the first frame put it and turns its upper body alone.
        const bool mobile = character->speed != 0;
        if (mobile) bodyYaw = lerpAngle(bodyYaw, m, 0.25f);
        // Standing, the upper body looks toward the nearest enemy in front of it.
        float x = o;
        if (!moving && manager != nullptr && manager->visualRegistry != nullptr) {
            const int32_t aim = static_cast<int32_t>(std::lround(wrapDegrees(90.0f - o)));
            x = wrapDegrees(90.0f - static_cast<float>(manager->visualRegistry->nearestEnemyAngle(*character, aim)));
        }
        aimYaw = clampAround(lerpAngle(aimYaw, x, 0.3f), facingYaw, 45.0f);
        if (mobile) bodyYaw = freeBody ? facingYaw : clampAround(bodyYaw, facingYaw, 90.0f);
    }
    // A kind-13 row of sub-kind 2 does not turn at all.
    if (characterRow != nullptr && characterRow->getKind() == 13 && characterRow->getKindValue() == 2) {
        bodyYaw = facingYaw = aimYaw = 0.0f;
    }
    motion.bodyYaw = bodyYaw;
    motion.facingYaw = facingYaw;
    motion.aimYaw = aimYaw;
    motion.trackedAim = tracked.trackedAim;
    motion.moveBlend = moveBlend;
    return step;
}

void CharacterVisual::setTargetAngle(int32_t angle) {
    shown.targetAngle = static_cast<float>(((angle + 90) % 360 + 360) % 360);
}

void CharacterVisual::startTargetTurn() {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    setTargetAngle(character != nullptr ? character->aimFacing : 0);
    holdTarget = true;
    trackAngles(0.0f);
}

void CharacterVisual::trackAngles(float dt) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character == nullptr) return;
    const float facing = static_cast<float>(((character->facing + 90) % 360 + 360) % 360);
    float aim = static_cast<float>(((character->aimFacing + 90) % 360 + 360) % 360);
    // An attack that turns the character to its target takes the facing for both.
    if (const AbilityRowInfo* active = character->activeAttack(); active != nullptr && active->aimsAtPoint) {
        shown.targetAngle = facing;
        aim = facing;
    }
    const float step = std::max(dt, 0.0f) * (character->speed != 0 ? 2500.0f : 1000.0f);
    if (snapFacing || character->specialMove) {
        shown.trackedFacing = facing;
        snapFacing = false;
    } else {
        shown.trackedFacing = CharacterModel::turnToward(shown.trackedFacing, facing, step);
    }
    if (!holdTarget && !character->specialMove) {
        shown.trackedAim = CharacterModel::turnToward(shown.trackedAim, aim, step);
        shown.trackedTarget = CharacterModel::turnToward(shown.trackedTarget, shown.targetAngle, step);
    } else {
        shown.trackedAim = aim;
        shown.trackedTarget = shown.targetAngle;
        holdTarget = false;
    }
}

} // namespace ql
