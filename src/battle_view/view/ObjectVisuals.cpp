/*
 * Draws three kinds of battle object: shots, area effects, and items that may also own 3D models.
 * Each visual picks its clips by team from a data row when it is made, and keeps them in owning
 * members while the base class's holders get plain pointers; takeClips() therefore empties the
 * holders before the clips are destroyed. Each update() runs the base update before it reads the
 * main holder's world point, from which shadows, overlays and models are placed. Effects live in a
 * shared list and are remembered by id. release() uses those ids to end the effects and then
 * returns the fields to their "nothing shown yet" values.
 */
#include "battle_view/view/ObjectVisuals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/ModelAssembly.h"
#include "render/device/ql3dContext.h"
#include "files/VirtualFileSystem.h"
#include "scene3d/ModelHolder.h"
#include "core/BattleRandom.h"
#include "app/SoundManager.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table68Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// Running totals for the whole process, handed out by the static methods below and not reset in
// this code. Some grow once per object made, others once per frame in which the feature was shown.
int32_t gObjectVisualsProjectilesMade = 0;
int32_t gObjectVisualsTrailsStarted = 0;
int32_t gObjectVisualsType2Made = 0;
int32_t gObjectVisualsType3Made = 0;
int32_t gObjectVisualsMarkersMade = 0;
int32_t gObjectVisualsMarkerFrames = 0;
int32_t gObjectVisualsHalvesShots = 0;
int32_t gObjectVisualsProgressFrames = 0;
int32_t gObjectVisualsTintedShots = 0;
int32_t gObjectVisualsModelShots = 0;
int32_t gObjectVisualsNamedPoints = 0;
int32_t gObjectVisualsModelFrames = 0;
int32_t gObjectVisualsPitchFrames = 0;

// The tint of a shot row: its six tint columns, each held to 0..255.
ColorTransform objectVisualsShotTint(const ProjectileData& row) {
    // The clamp has to come before the cast: a column of 300 becomes 255 here, while a bare cast
    // to eight bits would wrap it to 44.
    const auto channel = [&row](const char* name) { return static_cast<uint8_t>(std::clamp(row.getTintColumn(name), 0, 255)); };
    ColorTransform tint;
    tint.addRed = channel("TintAddRed");
    tint.addGreen = channel("TintAddGreen");
    tint.addBlue = channel("TintAddBlue");
    tint.multiplyRed = channel("TintMultiplyRed");
    tint.multiplyGreen = channel("TintMultiplyGreen");
    tint.multiplyBlue = channel("TintMultiplyBlue");
    return tint;
}

// A frame's time that can be sampled: positive and finite (the first placement runs with no time).
bool objectVisualsTimed(float dt) { return std::isfinite(dt) && dt > 0.0f; }

// Path cells are a third of a tile (100 logic units); a tile index is column + row x map width in tiles.
constexpr int32_t kObjectVisualsPathCell = 100;

// The tile index of a path cell, the cell first clamped to the map; -1 without a map.
int32_t objectVisualsTileOfCell(const VisualScene* scene, int32_t cellX, int32_t cellY) {
    if (scene == nullptr || scene->mapWidth <= 0 || scene->mapHeight <= 0) {
        return -1;
    }
    // A cell outside the map is moved to the nearest edge cell and still names a tile. On a map 10
    // tiles wide, cell (31, 4) is held to column 29 and gives tile 29 / 3 + (4 / 3) * 10 = 19.
    const int32_t cx = std::clamp(cellX, 0, scene->mapWidth * 3 - 1);
    const int32_t cy = std::clamp(cellY, 0, scene->mapHeight * 3 - 1);
    return cx / 3 + (cy / 3) * scene->mapWidth;
}

// Appends the index and returns true when it was not yet in the list.
bool objectVisualsFirstTouch(std::vector<int32_t>& touched, int32_t index) {
    // The -1 of objectVisualsTileOfCell() is refused here like a repeat, so callers need no map
    // check of their own before they use an index this accepted.
    if (index < 0 || std::find(touched.begin(), touched.end(), index) != touched.end()) {
        return false;
    }
    touched.push_back(index);
    return true;
}

// An instance of the export of a loaded clip file, at its first frame; none for an empty name or a file
// that is not loaded (nothing reported: the object is then drawn without that clip).
std::unique_ptr<MovieClip> objectVisualsClip(const String& file, const String& exportName) {
    if (file.isEmpty() || exportName.isEmpty() || !isClipFileRegistered(file)) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = createExportedClip(file, exportName);
    if (clip != nullptr) {
        clip->resetToFirstFrame();
    }
    return clip;
}

// A shot clip's start frame by the row's mode: 1 plays forward once from a random frame, 2 stops at one.
void objectVisualsStartFrame(MovieClip* clip, int32_t mode) {
    if (clip == nullptr || (mode != 1 && mode != 2) || clip->getFrameCount() < 1) {
        return;
    }
    // The frame count was checked above, so the remainder cannot divide by zero; a clip of 8
    // frames gives 0 to 7. In mode 1 a late frame makes for a short run, since the clip plays from
    // there to its last frame.
    const int32_t frame = std::rand() % clip->getFrameCount();
    if (mode == 1) {
        clip->playRangeOnce(frame, clip->getFrameCount() - 1);
    } else {
        clip->gotoAndStop(frame);
    }
}

// A row's scale percent as a factor (0 read as 100).
float objectVisualsPercent(int32_t percent) { return percent > 0 ? static_cast<float>(std::min(percent, 10000)) / 100.0f : 1.0f; }

const Table07Data* objectVisualsEffect(const char* name) { return findInTable7(String(name), nullptr); }

// Plays the sound row of that name from table 4. The lookup is the silent one, so a missing table
// or name results in no sound and no report from here.
void objectVisualsSound(const char* name) {
    DataTable* sounds = DataTables::getTable(4);
    if (const GameData* row = sounds != nullptr ? sounds->findByNameSilent(String(name)) : nullptr) {
        SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
    }
}

} // namespace

// ---- ProjectileVisual ----

ProjectileVisual::ProjectileVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects,
                                   BattleVisualRegistry* registry)
    : BattleVisual(object, scene, effects), registry_(registry) {
    const ProjectileData* data = row();
    layerFlagValue = data != nullptr && data->getFlag10() ? 1 : 0;
    if (data != nullptr) {
        // The clips by team: the row's Text1 / Text2 main export of its Text3 file; with an overlay (Text6)
        // the under holder shows the row's landing marker when it has one, else the Text4 / Text5 shadow.
        const bool own = isOwnTeam();
        // An enemy shot whose row has no Text2 falls back to Text1, so a row with a single look
        // serves both teams. The shadow, marker and model choices below fall back the same way.
        mainClip_ = objectVisualsClip(data->getText3(), own || data->getText2().isEmpty() ? data->getText1() : data->getText2());
        if (!data->getText6().isEmpty()) {
            overlay_ = std::make_unique<VisualHolder>(scene, this);
            overlayClip_ = objectVisualsClip(data->getText3(), data->getText6());
            overlay_->setContent(overlayClip_.get());
            if (data->getMarkerLeadMs() != 0) {
                const String& file = data->getMarkerClip().isEmpty() ? data->getText3() : data->getMarkerClip();
                underClip_ = objectVisualsClip(
                    file, own || data->getMarkerExportEnemy().isEmpty() ? data->getMarkerExport() : data->getMarkerExportEnemy());
                // The percent is held to 10000, a factor of 100 at most. A scale of 0 or less
                // leaves the marker at its own size.
                if (underClip_ != nullptr && data->getMarkerScale() > 0) {
                    const float scale = static_cast<float>(std::min(data->getMarkerScale(), 10000)) / 100.0f;
                    underClip_->setMatrix({scale, 0.0f, 0.0f, scale, 0.0f, 0.0f});
                }
                // Set only when the marker clip could be made. update() then treats the under
                // holder as a landing marker tied to the target point instead of a shadow tied to
                // the shot.
                markerMode = true;
                ++gObjectVisualsMarkersMade;
            }
        } else {
            // Reached for rows without a Text6 overlay. A row that has an overlay but a marker
            // lead of 0 keeps no under clip at all.
            underClip_ = objectVisualsClip(data->getText3(), own || data->getText5().isEmpty() ? data->getText4() : data->getText5());
        }
        childClips_ = data->hasChildClips();
        progressFrames_ = data->hasProgressFrames();
        pitchFrames_ = data->showsPitchFrames();
        directionFrames_ = data->showsDirectionFrames();
        unturned_ = data->drawnUnturned();
        if (mainClip_ != nullptr) {
            // Both pointers refer to children that mainClip_ owns, so they are valid just as long
            // as that clip. They count as a pair only when both exist and the main clip has
            // exactly two frames: update() shows frame 0 normally and frame 1 when the shot's
            // flagA is set.
            auto* first = dynamic_cast<MovieClip*>(mainClip_->getChildByName(kFrameClipAName));
            auto* second = dynamic_cast<MovieClip*>(mainClip_->getChildByName(kFrameClipBName));
            if (childClips_) {
                mainClip_->gotoAndStop(0);
            }
            if (mainClip_->getFrameCount() == 2 && first != nullptr && second != nullptr) {
                frameClipA = first;
                frameClipB = second;
                ++gObjectVisualsHalvesShots;
                mainClip_->gotoAndStop(0);
                // The start mode goes to the two children here and not to the outer clip, whose
                // frame chooses between them and must stay at 0 until update() changes it.
                objectVisualsStartFrame(frameClipA, data->getStartFrameMode());
                objectVisualsStartFrame(frameClipB, data->getStartFrameMode());
            } else {
                objectVisualsStartFrame(mainClip_.get(), data->getStartFrameMode());
            }
        }
        // A tinted row colours its clip, and the under clip of a stretching shot.
        if (data->isTinted()) {
            const ColorTransform tint = objectVisualsShotTint(*data);
            if (mainClip_ != nullptr) {
                mainClip_->setColorTransform(tint);
                ++gObjectVisualsTintedShots;
            }
            if (underClip_ != nullptr && data->getFlag3()) {
                underClip_->setColorTransform(tint);
            }
        }
        setMainContent(mainClip_.get());
        underHolder().setContent(underClip_.get());
        // A row naming a model flies it in the scene's shot layer, placed and turned by each update.
        const String& modelName =
            own || data->getModelNameEnemy().isEmpty() ? data->getModelName() : data->getModelNameEnemy();
        if (registry_ != nullptr && !modelName.isEmpty()) {
            // The node belongs to the registry's models and this class keeps a plain pointer,
            // given back by removeNode() in release(). It starts at the origin and takes its real
            // place in the first update. The result can be null, so later uses test it.
            model = registry_->models().createNode(modelName, 3, false, 0.0f, 0.0f, 0.0f, 0.0f);
            if (model != nullptr) ++gObjectVisualsModelShots;
        }
    }
    ++gObjectVisualsProjectilesMade;
}

ProjectileVisual::~ProjectileVisual() {
    takeClips();
    if (overlay_ != nullptr) {
        overlay_->removeFromParent();
    }
}

// The holders give up their content first because they have plain pointers to clips that the
// members own; resetting the members first would leave the holders pointing at destroyed clips.
void ProjectileVisual::takeClips() {
    mainHolder().takeContent();
    underHolder().takeContent();
    if (overlay_ != nullptr) {
        overlay_->takeContent();
    }
    // These point into mainClip_ and must go with it.
    frameClipA = frameClipB = nullptr;
    mainClip_.reset();
    underClip_.reset();
    overlayClip_.reset();
}

int32_t ProjectileVisual::visualsMade() { return gObjectVisualsProjectilesMade; }
int32_t ProjectileVisual::markersMade() { return gObjectVisualsMarkersMade; }
int32_t ProjectileVisual::markerFramesShown() { return gObjectVisualsMarkerFrames; }
int32_t ProjectileVisual::shotsWithFrameClips() { return gObjectVisualsHalvesShots; }
int32_t ProjectileVisual::progressFramesSet() { return gObjectVisualsProgressFrames; }
int32_t ProjectileVisual::tintedShots() { return gObjectVisualsTintedShots; }
// Looks the point up on the shot's model node. It fails for a shot that flies without a model, for
// a missing registry and for a name the model does not have; successful lookups are counted.
bool ProjectileVisual::findAttachmentPoint(const String& name, float& x, float& y, float& z, float& scale) const {
    if (model == nullptr || registry_ == nullptr) {
        return false;
    }
    if (!registry_->models().findNodePoint(*model, name, x, y, z, scale)) {
        return false;
    }
    ++gObjectVisualsNamedPoints;
    return true;
}

int32_t ProjectileVisual::namedPointsFound() { return gObjectVisualsNamedPoints; }

int32_t ProjectileVisual::modelShotsMade() { return gObjectVisualsModelShots; }
int32_t ProjectileVisual::modelFramesShown() { return gObjectVisualsModelFrames; }

// Tilt in degrees for a model, from the last motion: level flight gives 0, a climb a negative
// value and a fall a positive one. Moving 5 along and 5 up gives atan2(-5, -5) = -135 degrees,
// plus 180, minus 90 = -45; 5 along and 5 down gives 45. Values that are not finite give 0.
float ProjectileVisual::modelPitchFor(float dx, float dy, float dz) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) return 0.0f;
    constexpr float kPi = 3.14159265f;
    const float along = std::max(std::hypot(dx, dy), 0.01f);
    return (std::atan2(-along, -dz) + kPi) * 180.0f / kPi - 90.0f;
}
int32_t ProjectileVisual::pitchFramesSet() { return gObjectVisualsPitchFrames; }

int32_t ProjectileVisual::pitchFrameFor(float dx, float dy, float dz, int32_t frames) {
    // -1 tells the caller to leave the clip's frame alone. That covers a clip without frames,
    // values that are not finite, and a motion whose squared length is 3 or less, too small to
    // give a steady direction.
    if (frames < 1 || !std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz) ||
        dx * dx + dy * dy + dz * dz <= 3.0f) {
        return -1;
    }
    constexpr float kPi = 3.14159265f;
    const float along = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
    const float pitch = std::atan2(-along, -dz);
    // 0 degrees is straight up, about 90 level and 180 straight down, spread over the frames.
    // Moving 10 along and 5 down gives 116 degrees; with 18 frames that is 116 * 18 / 180 = frame
    // 11. The clamp catches 180 itself, which would otherwise land one past the last frame.
    const auto degrees = static_cast<int32_t>((pitch + kPi) * 180.0f / kPi);
    return std::clamp(degrees * frames / 180, 0, frames - 1);
}
int32_t ProjectileVisual::trailsStarted() { return gObjectVisualsTrailsStarted; }

const ProjectileData* ProjectileVisual::row() const { return dynamic_cast<const ProjectileData*>(dataRow()); }

// Restores the values that mean "not known yet": -1 for the last view point, the clip width and
// the frames, kNoMotion for the last motion, kNoEffect for the trails. It forgets the trail ids
// without ending the trails, so release() has to stop them before calling this.
void ProjectileVisual::resetShown() {
    endEffectDone = initialised = angleValid = hidden = false;
    progressFrame = pitchFrame = -1;
    stretch = endTimer = 0.0f;
    clipWidth = -1.0f;
    lastViewX = lastViewY = lastLift = -1.0f;
    lastDx = lastDy = lastDz = kNoMotion;
    screenAngle = startOffsetX = startOffsetY = 0;
    trailEffectId = trailEffect2Id = BattleEffectList::kNoEffect;
    scaleX = scaleY = 1.0f;
    directionFrame = -1;
    touchedTiles.clear();
    trailStarted_ = false;
}

// The order matters: the model node is removed and the trails are stopped while their pointer and
// ids are still known, the clips are detached before the base class lets go, and the fields are
// reset last.
void ProjectileVisual::release() {
    if (model != nullptr && registry_ != nullptr) {
        registry_->models().removeNode(model);
    }
    model = nullptr;
    if (BattleEffectList* list = effectList()) {
        // Both trails fade out by themselves (they stop looping).
        list->stop(trailEffectId);
        list->stop(trailEffect2Id);
    }
    takeClips();
    if (overlay_ != nullptr) {
        overlay_->removeFromParent();
        overlay_.reset();
    }
    BattleVisual::release();
    resetShown();
    markerMode = false;
}

// The steps build on each other. The start offset is set before the base update, and the holder's
// world point is read after it; from that come the motion sample, then the screen angle, then size
// and frame. The end effect, tile touches and trail follow at the end because they use the angle,
// the end timer and the hidden flag of this frame.
void ProjectileVisual::update(const ClientBattleObject& object, float dt) {
    const auto* shot = object.kind() == ClientBattleObject::kProjectile ? static_cast<const ClientProjectileObject*>(&object)
                                                                        : nullptr;
    const ProjectileData* data = dynamic_cast<const ProjectileData*>(object.getData());
    // An object of another kind gets the base class's update and none of the shot logic.
    if (shot == nullptr) {
        BattleVisual::update(object, dt);
        return;
    }
    const bool timed = objectVisualsTimed(dt);
    // A frame without usable time still places the shot, but with a step of 0 no timer, stretch or
    // blend moves on.
    const float step = timed ? dt : 0.0f;
    displayAngle_ = shot->displayAngle;

    // The local player's own shot starts off by as much as its predicted character is drawn ahead of the
    // snapshots' position, and slides onto the object.
    const ClientBattleState* state = getClientBattleState();
    // Tried in the first update alone, since initialised is set right after. It needs prediction
    // switched on, a row that asks for the offset, and a shot owned by the local player; in other
    // cases the offsets stay 0.
    if (!initialised && state != nullptr && OwnCharacterObject::movementPredictionEnabled && data != nullptr &&
        data->startsOffset() && shot->ownerIndex == state->getLocalPlayerIndex() && state->currentSet != nullptr) {
        // The own character as the set shows it, against the authoritative point the prediction keeps.
        const ClientBattleObject* own = state->currentSet->find(state->ownObjectId);
        if (own != nullptr && own->x != ClientBattleObject::kNotPlaced) {
            // Held to 3000 logic units, which is ten tiles, so that a large gap between prediction
            // and snapshot cannot start the shot far away.
            startOffsetX = std::clamp(own->x - state->ownCharacter.serverX, -3000, 3000);
            startOffsetY = std::clamp(own->y - state->ownCharacter.serverY, -3000, 3000);
        }
    }
    initialised = true;

    if (shot->state != 0) {
        // Ends of state 1 or 3 let the timer run, so the shot stays visible slightly longer: with
        // steps of 0.016 s it passes 0.1 in the seventh frame. Other end states, and rows with
        // Flag11, jump to 1.0 and count as over at once.
        const bool instant = (shot->state != 1 && shot->state != 3) || (data != nullptr && data->getFlag11());
        endTimer = instant ? 1.0f : endTimer + step;
    }
    const bool stretches = data != nullptr && data->getFlag3();
    const float showDelay = data != nullptr ? static_cast<float>(std::max(data->getInt24(), 0)) * 0.001f : 0.0f;
    const float shownAge = age + step;
    // Hidden until the row's delay in Int24 (milliseconds) has passed, and again once the end
    // timer is over 0.1. A stretching shot is excepted from the second rule because it has to stay
    // visible while it shrinks.
    hidden = shownAge < showDelay || (endTimer > 0.1f && !stretches);

    const float p = static_cast<float>(std::clamp(shot->flightProgress, 0, 1000)) * 0.001f;
    // The start offset fades out over the first fifth of the flight: full at progress 0, about
    // half at 100 of 1000, and gone from 200 on.
    const float slide = 1.0f - std::min(p, 0.2f) / 0.2f;
    setScreenOffset(static_cast<int32_t>(static_cast<float>(startOffsetX) * slide),
                    static_cast<int32_t>(static_cast<float>(startOffsetY) * slide));
    BattleVisual::update(object, step);

    float viewX = 0.0f;
    float viewY = 0.0f;
    worldToView(scene(), mainHolder().worldX(), mainHolder().worldY(), mainHolder().worldZ(), viewX, viewY);
    const float lift = mainHolder().worldZ() * 48.0f;
    // A frame without time is no sample of the motion: the last one stays, and nothing turns.
    if (timed && object.x != ClientBattleObject::kNotPlaced) {
        sampleMotion(*shot, viewX, viewY, lift);
    }

    // The direction on the screen, for a shot that shows a clip or a model: the logic direction flattened by
    // the view's 36 / 48 ratio.
    if (mainClip_ != nullptr || model != nullptr) {
        const int32_t a = shot->displayAngle;
        // The fixed-point sine and cosine are scaled by 1024. For 45 degrees x is about 707 and y
        // about 707 * 36 / 48 = 530, which makes a screen angle of about 37 degrees; an unmirrored
        // view adds 180 to it.
        const int32_t flatX = fixedCos(a) * 1000 / 1024;
        const int32_t flatY = fixedSin(a) * 1000 / 1024 * 36 / 48;
        const int32_t flat = fixedAtan2(flatX, flatY);
        screenAngle = BattleEffect::isViewMirrored() ? flat : (flat + 180) % 360;
        angleValid = true;
    }

    // Size: a stretching shot grows to its length while it flies and shrinks to nothing after; the others
    // scale by the row's percent, blended from the start percent to the end percent over the flight.
    if (stretches) {
        const float length = static_cast<float>(std::max(data->getInt28(), 0));
        // -1 means not measured yet. The width becomes a divisor below, so a missing clip or one
        // without width counts as 1.
        if (clipWidth < 0.0f) {
            // The clip's own width, measured once (1 without a clip, or for a clip of no width).
            const QuadRect box = mainClip_ != nullptr ? mainClip_->getBounds() : QuadRect{};
            clipWidth = box.right - box.left > 0.0f ? box.right - box.left : 1.0f;
        }
        // The length is raised to at least 0.1 so that the target stays above zero. A row length
        // of 1000 on a clip 50 wide gives 100 * 0.5656 / 50, a horizontal scale of about 1.13.
        const float target = std::max(length * 0.1f, 0.1f) * 0.5656f / clipWidth;
        if (shot->state == 0 && !hidden) {
            // The change is four targets a second, so a shot reaches its full length in a quarter
            // of a second and shrinks back in the same time. A shot still waiting for its delay
            // takes the shrinking branch and stays at 0.
            stretch = std::min(stretch + 4.0f * target * step, target);
        } else {
            stretch = std::max(stretch - 4.0f * target * step, 0.0f);
        }
        // Just the length stretches; the thickness stays at 1. The matrix below scales before it
        // turns, so the length follows the direction of flight.
        scaleX = stretch;
        scaleY = 1.0f;
    }
    int32_t modelPercent = 10000;
    if (data != nullptr) {
        const int32_t progress = std::clamp(shot->flightProgress, 0, 1000);
        const int32_t startPercent = std::clamp(data->getInt22OrDefault(), 0, 10000);
        const int32_t endPercent = std::clamp(data->getInt23OrDefault(), 0, 10000);
        // The plain 100 to 100 case skips the blend because integer division loses a percent
        // there: at progress 333 it would give 66 + 33 = 99, and the size would flicker during the
        // flight.
        const int32_t blended = startPercent == 100 && endPercent == 100
                                    ? 100
                                    : startPercent * (1000 - progress) / 1000 + endPercent * progress / 1000;
        const int32_t percent = data->getInt26() > 0 ? std::min(data->getInt26(), 10000) : 100;
        // A product of two percents, so 10000 means natural size. With start 50, end 150, progress
        // 500 and Int26 200 it is 200 * (25 + 75) = 20000, a factor of 2. The limits above keep it
        // at 100 million at most, within 32 bits.
        modelPercent = percent * blended;
        // A stretching shot keeps the scale set above; modelPercent is still worked out for it
        // because the model uses it.
        if (!stretches) scaleX = scaleY = static_cast<float>(modelPercent) * 0.0001f;
    }
    // Rotation mode 1: a clip of direction frames shows the frame of the screen direction (of the row's
    // Int25 frames when it gives them, else of the clip's own).
    if (directionFrames_ && angleValid) {
        const int32_t given = data != nullptr ? data->getInt25() : 0;
        const int32_t frames = given > 0 ? std::min(given, 360) : mainClip_ != nullptr ? std::max(mainClip_->getFrameCount(), 1) : 1;
        // An angle of 90 with 36 frames gives frame 9. The main clip below uses its own frame
        // count instead, so the two can differ when the row gives Int25.
        directionFrame = std::clamp(screenAngle * frames / 360, 0, frames - 1);
    }
    if (mainClip_ != nullptr) {
        const int32_t clipFrames = std::max(mainClip_->getFrameCount(), 1);
        if (directionFrames_) {
            mainClip_->gotoAndStop(std::clamp(screenAngle * clipFrames / 360, 0, clipFrames - 1));
        }
        // Pitch frames: while the battle plays and the shot flies, the frame of its last motion's pitch.
        if (pitchFrames_ && state != nullptr && state->playing && shot->state == 0 && lastDx < kNoMotion - 1.0f) {
            if (const int32_t frame = pitchFrameFor(lastDx, lastDy, lastDz, mainClip_->getFrameCount()); frame >= 0) {
                pitchFrame = frame;
                mainClip_->gotoAndStop(frame);
                ++gObjectVisualsPitchFrames;
            }
        }
        // Progress frames: the frame follows the flight, on the main clip or, for a row of child clips,
        // on the child its flag picks.
        if (progressFrames_) {
            // Rows without child clips drive the main clip. With child clips it is child B when
            // flagA is set and B exists, otherwise child A, which can be null when the clip has no
            // such pair.
            MovieClip* driven = !childClips_ ? mainClip_.get() : shot->flagA && frameClipB != nullptr ? frameClipB : frameClipA;
            if (driven != nullptr && driven->getFrameCount() > 0) {
                const int32_t frames = driven->getFrameCount();
                // The frame runs a tenth of the flight ahead. With 8 frames, half-way gives 0.6 *
                // 8 = 4.8, so frame 4, and the last frame, 7, is reached at a progress of about
                // 0.78.
                progressFrame = std::clamp(static_cast<int32_t>((p + 0.1f) * static_cast<float>(frames)), 0, frames - 1);
                driven->gotoAndStop(progressFrame);
                ++gObjectVisualsProgressFrames;
            }
        }
        // Placed after the direction, pitch and progress choices so that it wins over them on the
        // main clip. A clip with a single frame stays at frame 0.
        if (shot->flagA) {
            mainClip_->gotoAndStop(std::min(1, clipFrames - 1));
        }
        // Direction frames (mode 1) and upright clips (mode 3) are drawn unturned.
        const float r = unturned_ ? 0.0f : static_cast<float>(screenAngle) * 3.14159265f / 180.0f;
        mainClip_->setMatrix({scaleX * std::cos(r), scaleX * std::sin(r), -scaleY * std::sin(r), scaleY * std::cos(r), 0.0f, 0.0f});
    }
    mainHolder().setVisible(!hidden);
    placeHolder(mainHolder(), mainHolder().worldX(), mainHolder().worldY(), mainHolder().worldZ());

    // The shadow under a shot on the ground point, larger as it rises, or its landing marker; the overlay
    // above it.
    const float z = std::max(mainHolder().worldZ(), 0.0f);
    markerShown = false;
    if (VisualHolder* under = underHolderIfShown()) {
        // The marker or shadow first goes to the ground point under the shot; a marker that is due
        // is moved on to the target point below.
        placeHolder(*under, mainHolder().worldX(), mainHolder().worldY(), 0.0f);
        under->setVisible(!hidden);
        if (markerMode) {
            if (shot->targetTick != 0 && !hidden) {
                const int32_t now = state != nullptr ? state->getTick() : 0;
                const int64_t left = std::max<int64_t>(int64_t{shot->targetTick} - now, 0);
                // The lead is in milliseconds and a tick lasts 50 of them. A lead of 1500 is 30
                // ticks, so a marker for tick 200 appears at tick 170. The subtraction is done in
                // 64 bits so that extreme tick values cannot overflow.
                const int32_t lead = data != nullptr ? std::max(data->getMarkerLeadMs(), 0) / 50 : 0;
                if (left > lead) {
                    under->setVisible(false);
                } else {
                    constexpr auto tile = static_cast<float>(BattleEffectList::kLogicPerTile);
                    // The target is in logic units and the holder takes tiles, hence the division.
                    placeHolder(*under, static_cast<float>(shot->targetX) / tile, static_cast<float>(shot->targetY) / tile,
                                under->worldZ());
                    markerShown = true;
                    ++gObjectVisualsMarkerFrames;
                }
            }
        } else {
            // Scale 1 on the ground and about 1.95 at a height of 1.5.
            under->setScale(std::sqrt(0.6f * z) + 1.0f);
            if (underClip_ != nullptr && mainClip_ != nullptr) {
                // The shadow takes over the clip's matrix and so turns, scales and stretches with
                // it.
                underClip_->setMatrix(mainClip_->getMatrix());
            }
        }
    }
    if (overlay_ != nullptr) {
        placeHolder(*overlay_, mainHolder().worldX(), mainHolder().worldY(), 0.0f);
        overlay_->setVisible(!hidden);
        // The overlay starts at 0.2 on the ground and grows with height until it is held at 1.5,
        // from a height of about 2.4.
        overlay_->setScale(std::min(std::sqrt(0.7f * z) + 0.2f, 1.5f));
    }

    // Asked again in later frames until playEndEffect() marks itself done, since some ends have to
    // wait for the end timer.
    if (!endEffectDone && shot->state != 0) {
        playEndEffect(*shot);
    }
    if (data != nullptr && !data->getArcFlag() && object.x != ClientBattleObject::kNotPlaced) {
        touchTiles(*shot);
    }
    // angleValid is set only when there is a main clip or a model, so a shot with neither starts
    // no trail. For a delayed shot the trail waits until the shot becomes visible.
    if (!trailStarted_ && !hidden && angleValid) {
        startTrail(*shot);
    }
    // Clearing the ids keeps this from running again in the next frame. trailStarted_ stays set,
    // so the trails do not come back.
    if (hidden && (trailEffectId != BattleEffectList::kNoEffect || trailEffect2Id != BattleEffectList::kNoEffect)) {
        if (BattleEffectList* list = effectList()) {
            list->stop(trailEffectId);
            list->stop(trailEffect2Id);
        }
        trailEffectId = trailEffect2Id = BattleEffectList::kNoEffect;
    }
    // The model: shown with the shot, sized like its unstretched clip, turned along the flight and tilted by
    // the last motion (flat until the shot has moved), at the main holder's point in logic units.
    if (model != nullptr) {
        model->visible = !hidden;
        if (!hidden) {
            // A factor of 1 becomes 300, the number of logic units in a tile. The position below
            // is turned from tiles into logic units in the same way, with heights scaled by a
            // further 0.6. A hidden model is left where it was.
            model->scale = static_cast<float>(modelPercent) * 0.0001f * 300.0f;
            model->angle = static_cast<float>(90 - shot->displayAngle);
            model->pitch = lastDx < kNoMotion - 1.0f ? modelPitchFor(lastDx, lastDy, lastDz) : 0.0f;
            model->x = mainHolder().worldX() * 300.0f;
            model->y = mainHolder().worldY() * 300.0f;
            model->z = mainHolder().worldZ() * 300.0f * 0.6f;
            ++gObjectVisualsModelFrames;
        }
    }
    // The view point is stored last because sampleMotion() above needs the one from the previous
    // timed frame. Frames without time are passed over, so the next difference spans real motion.
    if (timed) {
        lastViewX = viewX;
        lastViewY = viewY;
        lastLift = lift;
    }
}

void ProjectileVisual::sampleMotion(const ClientProjectileObject& shot, float viewX, float viewY, float lift) {
    // Without an earlier sample there is no difference to take. Once the shot has ended, the last
    // motion in flight is kept, because the end effect and the model still use it.
    if (lastViewX <= -0.5f || shot.state != 0) {
        return;
    }
    const float dx = viewX - lastViewX;
    const float dy = viewY - lastViewY;
    const float dz = lift - lastLift;
    const ProjectileData* data = row();
    if (data != nullptr && data->getTable07Row2().get() != nullptr && lastDx < kNoMotion - 1.0f) {
        const float l = std::hypot(dx, dy);
        const float o = std::hypot(lastDx, lastDy);
        // A cosine below 0.98 is a turn of more than about 11 degrees, taken as a bounce. From
        // motion (10, 0) to (10, 3) it is 0.958 and counts; to (10, 2) it is 0.981 and does not.
        // Motions of 0.3 or less are ignored, since their direction means little and a zero length
        // would divide by zero.
        if (l > 0.3f && o > 0.3f && (dx * lastDx + dy * lastDy) / (l * o) < 0.98f) {
            // screenAngle still has the direction of the previous frame here, because update()
            // works out the new one after this call.
            spawnEffectUnturned(data->getTable07Row2().get(), screenAngle);
            ++turnEffects;
            hitTileReaction(shot, dx, dy);
        }
    }
    // Overwritten after the comparison, which needs the old motion.
    lastDx = dx;
    lastDy = dy;
    lastDz = dz;
}

// Chooses one effect by the end state and plays it once. Leaving without setting endEffectDone
// makes update() ask again in the next frame; a missing row sets it, so nothing is retried.
void ProjectileVisual::playEndEffect(const ClientProjectileObject& shot) {
    const ProjectileData* data = row();
    if (data == nullptr) {
        endEffectDone = true;
        return;
    }
    const Table07Data* effect = nullptr;
    // A shot of motion kind 7 that ends with its flagB shows no end effect of its own.
    const bool silent = data->getKindCode() == kSilentEndKind && shot.flagB;
    switch (shot.state) {
    case 5:
    case 3:
    case 1:
        // States 1 and 3 wait here for the timer unless the row has Flag11; state 5 has had its
        // timer set to 1.0 already and goes straight on.
        if (endTimer <= 0.1f) {
            return; // it plays a moment after the end
        }
        effect = shot.state == 5 ? data->getTable07Row5().get()
                 : shot.state == 3 ? data->getTable07Row4().get()
                 : silent          ? nullptr
                                   : data->getTable07Row1().get();
        break;
    default:
        // The remaining states use the second effect row and fall back to the first when it is not
        // set. State 4 also makes the hit tile react, even when the shot itself ends silently.
        effect = silent                                ? nullptr
                 : data->getTable07Row2().get() != nullptr ? data->getTable07Row2().get()
                                                       : data->getTable07Row1().get();
        if (shot.state == 4) {
            hitTileReaction(shot, lastDx < kNoMotion - 1.0f ? lastDx : 0.0f, lastDx < kNoMotion - 1.0f ? lastDy : 0.0f);
        }
        break;
    }
    endEffectDone = true;
    spawnEffectUnturned(effect, screenAngle);
}

int32_t ProjectileVisual::motionAngle(float dx, float dy, bool mirrored) {
    // The factor of 100 keeps two decimals in the integer angle function, and the limit keeps the
    // cast within range. A motion of (0.5, 0) becomes (50, 0), angle 0, and 180 in an unmirrored
    // view.
    const auto ix = static_cast<int32_t>(std::clamp(std::isfinite(dx) ? dx * 100.0f : 0.0f, -1.0e6f, 1.0e6f));
    const auto iy = static_cast<int32_t>(std::clamp(std::isfinite(dy) ? dy * 100.0f : 0.0f, -1.0e6f, 1.0e6f));
    const int32_t a = fixedAtan2(ix, iy);
    return mirrored ? a : (a + 180) % 360;
}

namespace {

// The kind of a tile of the map when its data row names an effect (null: off the map, no kind, no row or no
// effect name).
const TileKind* objectVisualsNamedTile(const TileMap* map, int32_t tileIndex) {
    if (map == nullptr || map->width() <= 0 || tileIndex < 0 || tileIndex >= map->width() * map->height()) {
        return nullptr;
    }
    const TileCell* cell = map->getCell(tileIndex % map->width(), tileIndex / map->width());
    // The base tile is looked at only when the cell has no tile of its own. An unnamed tile
    // standing on a named base therefore gives null.
    const TileKind* kind = cell != nullptr ? (cell->tile != nullptr ? cell->tile : cell->baseTile) : nullptr;
    const auto* row = kind != nullptr ? dynamic_cast<const Table27Data*>(kind->row) : nullptr;
    return row != nullptr && !row->getEffectName().isEmpty() ? kind : nullptr;
}

} // namespace

// Checks first that the tile's row names an effect, then lets the registry pick the debris row for
// that kind at this location. Null means that no effect is played.
const Table07Data* ProjectileVisual::hitTileEffect(const TileMap* map, int32_t tileIndex, const Table47Data* location) {
    const TileKind* kind = objectVisualsNamedTile(map, tileIndex);
    return kind != nullptr ? BattleVisualRegistry::debrisEffectRow(kind, location) : nullptr;
}

void ProjectileVisual::hitTileReaction(const ClientProjectileObject& shot, float dx, float dy) {
    // The tile the shot hit (0: the snapshots named none) plays its effect at the shot, turned along the
    // screen motion, and breaks. On the arena only a tile whose kind names an effect does; without the
    // arena's map every tile of the scene breaks.
    if (registry_ == nullptr || shot.hitTile <= 0) {
        return;
    }
    if (const TileMap* map = registry_->arenaMap) {
        if (objectVisualsNamedTile(map, shot.hitTile) == nullptr) {
            return;
        }
        const ClientBattleState* state = getClientBattleState();
        const auto* location = state != nullptr ? dynamic_cast<const Table47Data*>(state->getLocationRow()) : nullptr;
        // A named tile for which no effect row is found still breaks below; just the effect is
        // left out.
        if (const Table07Data* effect = hitTileEffect(map, shot.hitTile, location)) {
            spawnEffect(effect, motionAngle(dx, dy, BattleEffect::isViewMirrored()));
            ++tileEffects;
        }
    }
    ++tileHits;
    reactTile(shot, shot.hitTile, true);
}

void ProjectileVisual::reactTile(const ClientProjectileObject& shot, int32_t tileIndex, bool fromHit) {
    const VisualScene* map = scene();
    // The index is checked against the scene's own size, because a hit tile comes from the shot
    // and was tested, if at all, against the arena's map.
    if (registry_ == nullptr || map == nullptr || map->mapWidth <= 0 || tileIndex < 0 ||
        tileIndex >= map->mapWidth * map->mapHeight) {
        return;
    }
    // The index is split into column and row. A tile touched in passing sends the four flags as
    // true, true, false, false, and a tile that was hit as false, false, true, false.
    registry_->breakTile(tileIndex % map->mapWidth, tileIndex / map->mapWidth, shot.x, shot.y, !fromHit, !fromHit,
                         fromHit, false);
}

// Looks at the nine path cells around the shot in each call; touchedTiles makes a tile react once
// per shot however often it is passed. At (450, 150) the cells are columns 3 to 5 and rows 0 to 2,
// all in one tile; at (620, 150) columns 5 to 7 reach two tiles.
void ProjectileVisual::touchTiles(const ClientProjectileObject& shot) {
    const int32_t cellX = shot.x / kObjectVisualsPathCell;
    const int32_t cellY = shot.y / kObjectVisualsPathCell;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t index = objectVisualsTileOfCell(scene(), cellX + dx, cellY + dy);
            if (objectVisualsFirstTouch(touchedTiles, index)) {
                reactTile(shot, index, false);
            }
        }
    }
}

void ProjectileVisual::startTrail(const ClientProjectileObject& shot) {
    // Set before the checks, so a missing list or an effect that may not be shown is not tried
    // again in every frame.
    trailStarted_ = true;
    const ProjectileData* data = row();
    BattleEffectList* list = effectList();
    if (list == nullptr || data == nullptr) {
        return;
    }
    const int32_t angle = BattleEffect::isViewMirrored() ? (screenAngle + 180) % 360 : screenAngle;
    // The angle goes into the upper 32 bits and bit 0 is set. The cast through an unsigned type
    // keeps a negative angle from spreading its sign into the upper bits before the shift.
    const uint64_t flags = (static_cast<uint64_t>(static_cast<uint32_t>(angle)) << 32) | 1u;
    const Table07Data* trail = data->getTable07Row3().get();
    if (trail != nullptr && canShowEffect(trail)) {
        if (BattleEffect* effect = list->spawnLooping(trail, shot.x, shot.y, shot.z, !isOwnTeam(), isLocalPlayersObject(),
                                                      this, flags)) {
            // The id is stored and not the pointer: the effect belongs to the list, and release()
            // ends it by this id.
            trailEffectId = effect->value();
            ++gObjectVisualsTrailsStarted;
        }
    }
    // A flagged shot of a progress-frames row draws a second trail; a row of the second trail variant a
    // trail of its own instead.
    const auto second = [&](const char* name) {
        const Table07Data* row = objectVisualsEffect(name);
        if (row == nullptr || !canShowEffect(row)) return;
        if (BattleEffect* effect = list->spawnLooping(row, shot.x, shot.y, shot.z, !isOwnTeam(), isLocalPlayersObject(), this, flags)) {
            trailEffect2Id = effect->value();
        }
    };
    if (shot.flagA && data->hasProgressFrames()) {
        second(kSecondTrailEffect);
    }
    // The second variant counts only when the first one is off.
    if (shot.flagA && !data->getTrailVariantA() && data->getTrailVariantB()) {
        second(kTrailVariantEffect);
    }
}

// ---- GameObjectType2Visual ----

GameObjectType2Visual::GameObjectType2Visual(const ClientBattleObject& object, const VisualScene* scene,
                                             BattleEffectList* effects, BattleVisualRegistry* registry)
    : BattleVisual(object, scene, effects), registry_(registry) {
    const Table17Data* data = row();
    layerIndex = data != nullptr ? data->getLayer() : 0;
    if (layerIndex < 0 || layerIndex >= BattleVisualRegistry::kLayerCount) {
        reportError(String::format("table-17 visual: layer %d out of range, drawn in layer 0", layerIndex));
        layerIndex = 0;
    }
    chooseClips(object);
    // The under clip by team (Text6, its enemy variant Text7), else the second under clip (Text8).
    if (data != nullptr) {
        const String& under = !isOwnTeam() && !data->getText7().isEmpty() ? data->getText7() : data->getText6();
        underClip_ = objectVisualsClip(data->getText1(), under.isEmpty() ? data->getText8() : under);
        if (underClip_ != nullptr) {
            underClip_->setScale(objectVisualsPercent(data->getInt10()));
            underHolder().setContent(underClip_.get());
            // Stays hidden until startStep() has run; update() then shows both holders together.
            underHolder().setVisible(false);
            // Layer 6 is for a clip chosen by team, layer 4 for the Text8 clip used when the team
            // choice was empty.
            underLayer_ = under.isEmpty() ? 4 : 6;
        }
    }
    // The clips' animation by the row's mode (Int11): 1 plays once through, 3 resumes from where it is, 0, 2
    // and 4 stop (their frames follow the object), higher modes leave the clip as it is.
    const int32_t mode = data != nullptr ? data->getInt11() : 0;
    for (MovieClip* clip : {mainClip_.get(), underClip_.get()}) {
        if (clip == nullptr) {
            continue;
        }
        if (mode == 1) {
            clip->play();
        } else if (mode == 3) {
            clip->resumeForward();
        } else if (mode == 0 || mode == 2 || mode == 4) {
            clip->stop();
        }
    }
    ++gObjectVisualsType2Made;
}

GameObjectType2Visual::~GameObjectType2Visual() { takeClips(); }

// The holders let go before the owning members destroy the clips, as with the shots.
void GameObjectType2Visual::takeClips() {
    mainHolder().takeContent();
    underHolder().takeContent();
    mainClip_.reset();
    underClip_.reset();
}

// The cases are tried in order: the local player's own object, the player's team, then the others.
// Among the others an object without a team (negative) takes Text4; with an empty Text4 it takes
// Text5 like an enemy's.
const String& GameObjectType2Visual::mainExportFor(const Table17Data& row, bool localPlayers, bool ownTeam, int32_t team) {
    if (localPlayers) {
        return row.getText2();
    }
    if (ownTeam) {
        return row.getText3();
    }
    return team < 0 && !row.getText4().isEmpty() ? row.getText4() : row.getText5();
}

void GameObjectType2Visual::chooseClips(const ClientBattleObject& object) {
    // A change of team takes both clips away; only the main clip is made again.
    takeClips();
    // Recorded before the early return, so that an object without a row does not make update()
    // choose again in every frame.
    shownTeam = object.team;
    const Table17Data* data = row();
    if (data == nullptr) {
        shownExport_ = String();
        return;
    }
    shownExport_ = mainExportFor(*data, isLocalPlayersObject(), isOwnTeam(), object.team);
    mainClip_ = objectVisualsClip(data->getText1(), shownExport_);
    if (mainClip_ != nullptr) {
        mainClip_->setScale(objectVisualsPercent(data->getInt10()));
        setMainContent(mainClip_.get());
    }
}

int32_t GameObjectType2Visual::visualsMade() { return gObjectVisualsType2Made; }

// Finds the effect that the owner's current look gives this object. `asked` becomes true as soon
// as the owner has a value for it, so a caller can tell "no value" from "a value, but no effect
// found". It is cleared first and may be null.
const Table07Data* GameObjectType2Visual::ownerLookEffect(const ClientBattleState* state, int32_t ownerIndex, bool* asked) {
    if (asked != nullptr) *asked = false;
    if (state == nullptr || ownerIndex < 0 || static_cast<size_t>(ownerIndex) >= state->players.size() ||
        state->players[static_cast<size_t>(ownerIndex)] == nullptr) {
        return nullptr;
    }
    const BattlePlayerEntry& entry = *state->players[static_cast<size_t>(ownerIndex)];
    const int32_t answer = entry.stat(kOwnerLookValue);
    // -1 means the owner has no such value and ends the search before the look is read.
    if (answer == -1) {
        return nullptr;
    }
    if (asked != nullptr) *asked = true;
    // The player's current look: its skin, else its character's default appearance; the look's model
    // definition names the two effects.
    const auto* skin = dynamic_cast<const Table29Data*>(entry.currentCharacterSkin());
    if (skin == nullptr) {
        if (const auto* character = dynamic_cast<const CharacterData*>(entry.currentCharacterRow())) {
            skin = character->getDefaultAppearance();
        }
    }
    const Table44Data* look = skin != nullptr ? skin->getPartner().get() : nullptr;
    if (look == nullptr) {
        return nullptr;
    }
    // A value of 1 or more picks the second effect text, anything lower the first: 0 gives text 1,
    // 3 gives text 2.
    const String& name = look->getEffectText(answer >= 1 ? 2 : 1);
    return name.isEmpty() ? nullptr : findInTable7(name, nullptr);
}

const Table17Data* GameObjectType2Visual::row() const { return dynamic_cast<const Table17Data*>(dataRow()); }

// Runs once per object, from update(). Setting `started` also lets both holders be shown, so it is
// set before the row check: an object without a row is not retried.
void GameObjectType2Visual::startStep(const ClientBattleObject& object) {
    const Table17Data* data = row();
    started = true;
    if (data == nullptr) {
        return;
    }
    const auto& area = static_cast<const ClientGameObjectType2&>(object);
    const Table07Data* spawnRow = data->getTable07RowA().get();
    // For kind 1 the effect of the owner's look replaces the row's own; if the look gives none,
    // the row's stays.
    if (object.rowKind() == 1) {
        if (const Table07Data* own = ownerLookEffect(getClientBattleState(), object.ownerIndex, nullptr); own != nullptr) {
            spawnRow = own;
        }
    }
    if (BattleEffect* effect = spawnEffectFixed(spawnRow)) {
        spawnEffectId = effect->value();
        // An object first seen late shows its effect at the point its progress has reached.
        const int64_t duration = std::clamp(data->getInt2(), 0, 600000);
        // This is the elapsed part times 100. With a duration of 2000 and 50 percent it is 100000,
        // and the effect is moved on by 1000. The test leaves out skips shorter than 51, which
        // would hardly show.
        const int64_t ahead = duration * std::clamp(area.percent, 0, 100);
        if (ahead > 5099) {
            effect->fastForward(static_cast<int32_t>(ahead / 100), false);
        }
    }
    // The blast kinds make the tiles around them react once: two rings of eight points, then their own tile.
    const int32_t kind = object.rowKind();
    if ((kind == 0 || kind == 7 || kind == 8 || kind == 14) && registry_ != nullptr && object.x != ClientBattleObject::kNotPlaced) {
        // The row's radius turned from logic units into path cells. A value of 300 gives r = 3 and
        // rings at 5 and 2 cells, slightly wider than the radius itself.
        const int32_t r = std::clamp(data->getInt3(), -100000, 100000) / 100;
        const int32_t cellX = object.x / kObjectVisualsPathCell;
        const int32_t cellY = object.y / kObjectVisualsPathCell;
        const VisualScene* map = scene();
        auto touch = [&](int32_t cx, int32_t cy) {
            const int32_t index = objectVisualsTileOfCell(map, cx, cy);
            if (objectVisualsFirstTouch(touchedTiles, index)) {
                // An accepted index is 0 or more, which objectVisualsTileOfCell() returns only for
                // an existing map of positive size; so the pointer and the division need no check
                // here.
                registry_->breakTile(index % map->mapWidth, index / map->mapWidth, object.x, object.y, true, false, true, true);
            }
        };
        // Keeps the outer ring at a radius of 1 or more. At r = -1 the inner ring shrinks to the
        // centre cell; the repeated points cost nothing, since touchedTiles refuses them.
        if (r >= -1) {
            for (const int32_t radius : {r + 2, (r + 2) / 2}) {
                for (int32_t a = 0; a < 360; a += 45) {
                    touch(cellX + radius * fixedCos(a) / 1024, cellY + radius * fixedSin(a) / 1024);
                }
            }
        }
        touch(cellX, cellY);
    }
    if (data->getTable07RowB().get() != nullptr && loopEffectId == BattleEffectList::kNoEffect) {
        if (BattleEffect* loop = spawnLoopingEffectTurned(data->getTable07RowB().get(), false)) {
            loopEffectId = loop->value();
        }
    }
}

void GameObjectType2Visual::update(const ClientBattleObject& object, float dt) {
    BattleVisual::update(object, objectVisualsTimed(dt) ? dt : 0.0f);
    if (object.kind() != ClientBattleObject::kAreaEffect) {
        return;
    }
    const auto& area = static_cast<const ClientGameObjectType2&>(object);
    // A new team can change the export, so the main clip is chosen again before it is drawn in
    // this frame.
    if (object.team != shownTeam) {
        chooseClips(object);
    }
    // Kind 8 stays unseen and without effects until its flag is set; other kinds start in their
    // first update.
    if (!started && (object.rowKind() != 8 || area.flag)) {
        startStep(object);
    }
    // Visibility runs from 0 to 10 and larger values count as full: 4 gives an alpha of 0.4.
    alpha = object.visibility >= 10 ? 1.0f : static_cast<float>(std::clamp(object.visibility, 0, 10)) / 10.0f;
    mainHolder().setAlpha(alpha);
    mainHolder().setVisible(started);
    underHolder().setVisible(started);
    const Table17Data* data = row();
    const int32_t mode = data != nullptr ? data->getInt11() : 0;
    for (MovieClip* clip : {mainClip_.get(), underClip_.get()}) {
        if (clip == nullptr) {
            continue;
        }
        if (mode == 4) {
            // The clip (and its clip children) shown at the object's progress of the longest of them.
            float duration = clip->getDuration();
            for (int32_t i = 0; i < clip->getNumChildren(); ++i) {
                if (const auto* child = dynamic_cast<const MovieClip*>(clip->getChildAt(i))) {
                    duration = std::max(duration, child->getDuration());
                }
            }
            // With a longest duration of 2 seconds and a progress of 25 the clip stands at 0.5.
            // The clip and its direct clip children are then stopped, so the object's progress
            // decides what is shown.
            clip->gotoTime(duration * static_cast<float>(std::clamp(area.progressPercent, 0, 100)) / 100.0f);
            clip->stop();
            for (int32_t i = 0; i < clip->getNumChildren(); ++i) {
                if (auto* child = dynamic_cast<MovieClip*>(clip->getChildAt(i))) {
                    child->stop();
                }
            }
        } else if (mode == 0) {
            const int32_t frames = std::max(clip->getFrameCount(), 1);
            // Uses percent, where mode 4 uses progressPercent. With 20 frames, 50 gives frame 10,
            // and 100 would give 20, which is held to the last frame, 19.
            clip->gotoAndStop(std::clamp(frames * std::clamp(area.percent, 0, 100) / 100, 0, frames - 1));
        }
        // The object's scale multiplies the row's: 150 percent at 500 per mille gives 0.75. A
        // scale of 0 or less leaves the clip at the size it has.
        if (area.scalePermille > 0) {
            clip->setScale(objectVisualsPercent(data != nullptr ? data->getInt10() : 0) *
                           static_cast<float>(std::min(area.scalePermille, 100000)) / 1000.0f);
        }
    }
}

// The effects go first, while their ids are known and the row can still be read; the clips are
// detached before the base release, and the ids are cleared at the end.
void GameObjectType2Visual::release() {
    if (BattleEffectList* list = effectList()) {
        list->remove(loopEffectId);
        // The spawn effect goes with the object, except a long one in the modes whose objects outlast
        // their round (5, 22, 23) once the round is over and the battle is not yet: that one finishes by
        // itself, as it does without a battle. The row's Flag4 always takes it away.
        const Table17Data* data = row();
        const ClientBattleState* state = getClientBattleState();
        // Without a battle state the spawn effect is left to finish. With one, it is kept only if
        // all the conditions below hold: for example mode 5, a duration of 3000, a round no longer
        // running, a battle not over and no stall timer.
        bool keep = state == nullptr;
        if (state != nullptr && data != nullptr) {
            const int32_t mode = state->gameMode;
            keep = (mode == 5 || mode == 22 || mode == 23) && state->currentSet != nullptr && !state->currentSet->running &&
                   data->getInt2() > 2000 && !state->overFlag && !(state->stallTimer > 0.0f);
        }
        if ((data != nullptr && data->getFlag4()) || !keep) {
            list->remove(spawnEffectId);
        }
    }
    takeClips();
    BattleVisual::release();
    shownExport_ = String();
    started = false;
    layerIndex = 0;
    underLayer_ = -1;
    loopEffectId = spawnEffectId = BattleEffectList::kNoEffect;
    shownTeam = -1;
    touchedTiles.clear();
}

// ---- GameObjectType3Visual ----

GameObjectType3Visual::GameObjectType3Visual(const ClientBattleObject& object, const VisualScene* scene,
                                             BattleEffectList* effects, BattleScene* models)
    : BattleVisual(object, scene, effects), models_(models) {
    const Table18Data* data = row();
    layerIndex_ = data != nullptr ? data->getKeywordCode() : 0;
    if (layerIndex_ < 0 || layerIndex_ > 6) {
        reportError(String::format("table-18 visual: layer index %d out of range, drawn in layer 0", layerIndex_));
        layerIndex_ = 0;
    }
    if (data != nullptr) {
        // The clips of the row's Text3 file: Text1 (Text2 for the other team) drawn, Text4 under it, and
        // Text5 over it in an overlay holder of its own.
        const bool own = isOwnTeam();
        const bool pair = object.rowKind() == 49;
        if (pair) {
            variant = pairVariant(getClientBattleState(), object.ownerIndex);
            // Kind 49 takes its under clip from fixed export names, by variant and side, and not
            // from the row. kindStep() shows it when the pair fires.
            underClip_ = objectVisualsClip(data->getText3(), String(kPairUnderExports[variant][own ? 0 : 1]));
            underHolder().setContent(underClip_.get());
            underLayer_ = 3;
            underFlag_ = 0;
        }
        const String& mainExport = own || data->getText2().isEmpty() ? data->getText1() : data->getText2();
        // The alternative export replaces an existing main export; a row without one still shows
        // no main clip.
        mainClip_ = objectVisualsClip(data->getText3(), pair && variant == 1 && !mainExport.isEmpty() ? String(kPairAltExport) : mainExport);
        objectVisualsStartFrame(mainClip_.get(), data->getStartFrameMode());
        setMainContent(mainClip_.get());
        // Text5 goes before Text4: a row with both gets the overlay and no Text4 clip under it.
        if (!data->getText5().isEmpty()) {
            overlay_ = std::make_unique<VisualHolder>(scene, this);
            overlayClip_ = objectVisualsClip(data->getText3(), data->getText5());
            overlay_->setContent(overlayClip_.get());
        } else if (!data->getText4().isEmpty()) {
            // For kind 49 the holder already has a clip, and the assignment below destroys that
            // clip, so the holder must let go of it first.
            underHolder().takeContent();
            underClip_ = objectVisualsClip(data->getText3(), data->getText4());
            underHolder().setContent(underClip_.get());
            underLayer_ = 1;
            underFlag_ = 1;
        }
        // Comes after the contents are in place, because the tint is written onto what the holders
        // show.
        applyKindTint(object.rowKind());
        if (object.rowKind() == 32) {
            healerStep(object, *data);
        }
        makeModels(object, *data);
    }
    ++gObjectVisualsType3Made;
}

// Kind 0 shows red, kind 1 blue: the main clip and its shadow tinted alike, the blue shadow darker. A
// marked trap (kind 4) shows purple.
ColorTransform GameObjectType3Visual::kindTint(int32_t kind, bool under) {
    ColorTransform colour;
    if (kind == 4) {
        colour.addRed = colour.addBlue = 150;
        colour.multiplyGreen = 130;
    } else if (kind == 0) {
        colour.addRed = 240;
        colour.multiplyGreen = colour.multiplyBlue = 100;
    } else if (kind == 1) {
        colour.addBlue = 255;
        colour.multiplyRed = colour.multiplyGreen = under ? 70 : 100;
    }
    return colour;
}

// Marks are for players: the viewer kinds 1 and 2 see none. The local player's value counts from 0
// up, and a negative one means that there is no mark.
bool GameObjectType3Visual::trapMarkShown(const ClientBattleState* state) {
    if (state == nullptr || state->viewerKind == 1 || state->viewerKind == 2) {
        return false;
    }
    const BattlePlayerEntry* local = state->player(state->getLocalPlayerIndex());
    return local != nullptr && local->stat(kTrapMarkValue) >= 0;
}

void GameObjectType3Visual::healerStep(const ClientBattleObject& object, const Table18Data& data) {
    // The warning of a healing spot: its look by the setting row's AltWarning column.
    DataTable* items = DataTables::getTable(18);
    const GameData* setting = items != nullptr ? items->findByNameSilent(String(kHealerSettingRow)) : nullptr;
    const int column = setting != nullptr ? setting->findColumn(String(kHealerAltColumn)) : -1;
    // A column of 0 or more implies that the setting row exists. A missing table, row or column
    // gives the normal warning.
    const bool alt = column >= 0 && setting->getBoolColumn(column);
    if (BattleEffect* warning = spawnEffect(objectVisualsEffect(alt ? kHealerAltWarningEffect : kHealerWarningEffect), 0)) {
        warningEffectId = warning->value();
    }
    const auto* item = object.kind() == ClientBattleObject::kItem ? static_cast<const ClientGameObjectType3*>(&object) : nullptr;
    if (item != nullptr && item->flagB) {
        spawnEffectUnturned(data.getTable07RowB().get(), 0);
    }
}

void GameObjectType3Visual::applyKindTint(int32_t kind) {
    // Kinds 0, 1 and 4 are not blinking kinds, so the flash in update() does not overwrite the
    // tint given here.
    if (kind != 0 && kind != 1 && !(kind == 4 && trapMarkShown(getClientBattleState()))) {
        return;
    }
    for (const bool under : {false, true}) {
        if (DisplayObject* content = (under ? underHolder() : mainHolder()).content()) {
            content->colorTransform() = kindTint(kind, under);
        }
    }
}

// 1 when the owner's character in the current set is the one named by kPairAltCharacter, otherwise
// 0. An unknown owner, a character id of 0 and a character absent from the set also give 0. The
// constructor stores the answer, so clips and effects of one object agree.
int32_t GameObjectType3Visual::pairVariant(const ClientBattleState* state, int32_t ownerIndex) {
    if (state == nullptr || ownerIndex < 0 || static_cast<size_t>(ownerIndex) >= state->players.size() ||
        state->players[static_cast<size_t>(ownerIndex)] == nullptr || state->currentSet == nullptr) {
        return 0;
    }
    const BattlePlayerEntry& entry = *state->players[static_cast<size_t>(ownerIndex)];
    const ClientCharacterObject* character = entry.characterId != 0 ? asCharacter(state->currentSet->find(entry.characterId)) : nullptr;
    const GameData* data = character != nullptr ? character->getData() : nullptr;
    return data != nullptr && data->getName().equals(kPairAltCharacter) ? 1 : 0;
}

std::array<float, 3> GameObjectType3Visual::paletteColour(const Table68Data* palette) {
    if (palette == nullptr) return {1.0f, 1.0f, 1.0f};
    const auto byte = [](int32_t v) { return static_cast<float>(std::clamp(v, 0, 255)) / 255.0f; };
    return {byte(palette->getColourRed()), byte(palette->getColourGreen()), byte(palette->getColourBlue())};
}

// An index outside the table gives null, which paletteColour() turns into white.
const Table68Data* GameObjectType3Visual::paletteRow(int32_t index) {
    DataTable* palettes = DataTables::getTable(68);
    if (palettes == nullptr || index < 0 || index >= palettes->rowCount()) {
        return nullptr;
    }
    return dynamic_cast<const Table68Data*>(palettes->rowAt(index));
}

String GameObjectType3Visual::lampPart(const char* prefix, int32_t number) { return String::format("%s%d", prefix, number); }

void GameObjectType3Visual::makeModels(const ClientBattleObject& object, const Table18Data& data) {
    if (models_ == nullptr) {
        return;
    }
    const bool mirrored = BattleEffect::isViewMirrored();
    const int32_t kind = object.rowKind();
    // A position not known yet becomes 0, so the marker value does not reach the scene as a
    // coordinate; update() moves the model to its real place.
    const float wx = static_cast<float>(object.x == ClientBattleObject::kNotPlaced ? 0 : object.x);
    const float wy = static_cast<float>(object.y == ClientBattleObject::kNotPlaced ? 0 : object.y);
    const float wz = static_cast<float>(std::max(object.z, 0));
    if (kind == 24) {
        // A timed charge shows its count on the arena's timer model and lamps, by the side it stands on.
        const int32_t mapWidth = scene() != nullptr ? scene()->mapWidth : 0;
        // Half the map in logic units: 300 per tile, so 150 times the width. On a map 20 tiles
        // wide the border is at 3000.
        const bool leftHalf = mapWidth > 0 && object.x != ClientBattleObject::kNotPlaced && object.x < mapWidth * 150;
        // The left set goes with the left half in a normal view and with the right half in a
        // mirrored one, so it follows what the player sees on the left.
        const bool first = mirrored != leftHalf;
        timerClip = models_->findNodeByModel(kTimerModel);
        if (timerClip != nullptr) {
            timerClipPart = first ? kTimerPartLeft : kTimerPartRight;
            // Hidden until kindStep() shows it for the charge's last 40 ticks.
            timerClip->setPartVisible(timerClipPart, false);
        }
        const char* const* names = first ? kIndicatorModelsLeft : kIndicatorModelsRight;
        indicatorA = models_->findNodeByModel(names[0]);
        indicatorB = models_->findNodeByModel(names[1]);
        for (BattleSceneNode* indicator : {indicatorA, indicatorB}) {
            if (indicator != nullptr) {
                indicator->looping = false;
                // Rests at the end of the 30 to 60 range. indicatorStep() later reads the start of
                // the range to know which of the two ranges is in use.
                indicator->setPlayRange(30.0f, 60.0f);
                indicator->setTime(60.0f);
            }
        }
    }
    // Looked up after the timer part above, so a charge whose row has no model file still drives
    // the arena's timer and lamps.
    const String& file = isOwnTeam() || data.getText7().isEmpty() ? data.getText6() : data.getText7();
    if (file.isEmpty()) {
        return;
    }
    // The arena's own model and its alternative, for the rows that name their stand-ins.
    const ClientBattleState* state = getClientBattleState();
    if (const auto* location = state != nullptr ? dynamic_cast<const Table47Data*>(state->getLocationRow()) : nullptr) {
        const auto textOf = [location](const char* name) {
            const int column = location->findColumn(String(name));
            return column >= 0 ? location->getStringColumn(column) : String();
        };
        // Both names and the start-up mode are stored before createNode() below, so the scene has
        // them when the model is made.
        models_->arenaModel = textOf(kArenaModelColumn);
        models_->alternativeModel = textOf(kArenaAltModelColumn);
    }
    // The graphics interfaces the start-up allowed: OpenGL ES 2 alone (1) shows the lite stand-in for the
    // arena's alternative model.
    models_->startupMode = activeSurfaceConfig().allowedGraphicsApi;
    const int32_t nodeLayer = kNodeLayers[static_cast<size_t>(std::clamp(layerIndex_, 0, 6))];
    const float angle = mirrored ? 180.0f : 0.0f;
    // At the object's point in logic units (a main holder's world point times 300), heights 0.6 a unit.
    model = models_->createNode(file, nodeLayer, data.getFlag3(), wx, wy, wz * 0.6f, angle);
    if (model == nullptr) {
        return;
    }
    // A counter's items animate on their own: the node takes copies of them.
    if (kind == 27) model->copyItems();
    if (kind >= 16 && kind <= 23) {
        static constexpr float kGateAngles[8] = {90, 270, 0, 180, 90, 0, 180, 270};
        // Assigned and not added: a gate's angle replaces the 180 degrees of a mirrored view. Kind
        // 18, for example, takes entry 2, an angle of 0.
        model->angle = kGateAngles[kind - 16];
    } else if (kind == 34) {
        // The viewer's near team is 0 in a normal view and 1 in a mirrored one. Team 0 in a normal
        // view faces 90, team 1 there -90, and team 1 in a mirrored view 90 + 180 = 270.
        modelFacing = (object.team == static_cast<int32_t>(mirrored) ? 90.0f : -90.0f) + model->angle;
        model->angle = modelFacing;
        model->looping = false;
        // Rests until modelStep() sees the score change.
        model->stopAtStart();
        // Seen from the other side, the model shows the items of that side.
        if (object.team != static_cast<int32_t>(mirrored)) {
            model->renameItems(String(kSideItemText), String(kOtherSideItemText), false);
        }
    } else if (kind == 37) {
        model->looping = false;
        model->stopAtStart();
        // A palette of the glowing type keeps its glow on the object while it stands.
        const auto* item = object.kind() == ClientBattleObject::kItem ? static_cast<const ClientGameObjectType3*>(&object) : nullptr;
        const Table68Data* palette = item != nullptr ? paletteRow(item->paletteRow) : nullptr;
        // The model's first item is the palette's own: its name takes the palette row's name, on a copy.
        if (palette != nullptr) {
            model->copyItems();
            model->renameItems(String(kPaletteItemText), palette->getName(), true);
        }
        if (palette != nullptr && palette->keyword1Code == kGlowingPaletteType) {
            if (BattleEffect* glow = spawnEffectRaw(objectVisualsEffect(kPaletteGlowEffect))) {
                // Kept in the idle slot: update() then starts no idle effect of the row beside it,
                // and release() stops it like any other idle effect.
                idleEffectId = glow->value();
            }
        }
    } else if (kind == 39) {
        model->looping = false;
    } else if (kind == 42) {
        model->setTime(0.0f);
        model->looping = false;
        model->stopAtStart();
    } else if (kind == 46 || kind == 47) {
        model->stopAtStart();
        // 19 is the end of the range modelStep() plays for states other than 3, and lastState
        // below is set to 0. An object that starts in state 0 thus stands at rest without playing
        // its motion.
        model->setTime(19.0f);
        model->looping = false;
        if (kind == 47) {
            model->angle = 90.0f;
        }
        lastState = 0;
    }
    if (kind == 27) {
        model->stopChildClips(false);
    }
    if (kind == 27 || kind == 28) {
        models_->emphasiseNode(model, 1.6f);
    }
    if (kind == 29) {
        // Only the object's own lamp shows: lit while its flag is set, done once it clears.
        const ClientGameObjectType3* item =
            object.kind() == ClientBattleObject::kItem ? static_cast<const ClientGameObjectType3*>(&object) : nullptr;
        const int32_t selected = item != nullptr ? item->selectedIndex : -1;
        const bool lit = item != nullptr && item->lampFlag;
        // Both parts of all lamps are set, so whatever the model shows by default is overruled.
        // Index 2 leaves one part of lamp 3 visible, as part names count from 1; an index of -1
        // hides them all.
        for (int32_t i = 0; i < kLampCount; ++i) {
            model->setPartVisible(lampPart(kLampLitPrefix, i + 1), i == selected && lit);
            model->setPartVisible(lampPart(kLampDonePrefix, i + 1), i == selected && !lit);
        }
    }
    if (!data.getText8().isEmpty()) {
        secondModel = models_->createNode(data.getText8(), 3, data.getFlag3(), model->x, model->y, model->z, model->angle);
    }
    modelView = makeModelView(*model);
    if (secondModel != nullptr) secondModelView = makeModelView(*secondModel);
    for (const auto& [view, node] : {std::pair{modelView.get(), model}, std::pair{secondModelView.get(), secondModel}}) {
        // Placed at once, so the views have a position before the first update.
        if (view != nullptr) placeModelView(*view, *node);
    }
}

std::unique_ptr<AnimatedModelView> GameObjectType3Visual::makeModelView(const BattleSceneNode& node) {
    // A model name without a file of its own (a named stand-in the arena resolves) has nothing to draw.
    const String path = BattleScene::modelFilePath(node.model);
    // The file is checked before the view is made. Without a view the node still exists and is
    // stepped as usual; it just has nothing of its own to draw.
    if (path.isEmpty() || !VirtualFileSystem::instance()->exists(std::string(path.view()))) return nullptr;
    auto view = std::make_unique<AnimatedModelView>(nullptr, nullptr, path, 3);
    if (view->model() == nullptr || view->model()->parts.empty()) return nullptr;
    view->buildSkin();
    return view;
}

void GameObjectType3Visual::placeModelView(AnimatedModelView& view, const BattleSceneNode& node) {
    const auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    // The view's y and z axes run opposite to the node's: a node at (300, 600, 60) is placed at
    // (300, -600, -60), and its angle is negated for the same reason. Values that are not finite
    // become 0.
    view.node->setPosition(finiteOr(node.x, 0.0f), -finiteOr(node.y, 0.0f), -finiteOr(node.z, 0.0f));
    view.node->setRotation(Vector3{finiteOr(node.pitch, 0.0f), 0.0f, -finiteOr(node.angle, 0.0f)});
    const float scale = finiteOr(node.scale, 1.0f);
    // A scale of 0, below 0 or not finite counts as 1, so a bad value cannot make the model vanish
    // or turn it inside out.
    view.node->setUniformScale(kModelUnitScale * (scale > 0.0f ? scale : 1.0f));
    view.nodeHidden = !node.visible;
    // The test returns true for parts the node has hidden, which are the ones to leave out.
    view.showPartsExcept([&node](const String& part) { return !node.isPartVisible(part); });
}

GameObjectType3Visual::~GameObjectType3Visual() {
    takeClips();
    if (overlay_ != nullptr) {
        overlay_->removeFromParent();
    }
}

void GameObjectType3Visual::takeClips() {
    mainHolder().takeContent();
    underHolder().takeContent();
    if (overlay_ != nullptr) {
        overlay_->takeContent();
    }
    mainClip_.reset();
    underClip_.reset();
    overlayClip_.reset();
}

int32_t GameObjectType3Visual::visualsMade() { return gObjectVisualsType3Made; }

const Table18Data* GameObjectType3Visual::row() const { return dynamic_cast<const Table18Data*>(dataRow()); }

const Table23Data* GameObjectType3Visual::runningOwnerGadget(const ClientBattleState* state) {
    const BattlePlayerEntry* owner = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
    const auto* gadget = owner != nullptr ? dynamic_cast<const Table23Data*>(owner->gadgetRow) : nullptr;
    // The order of the tests matters: a gadget can exist only when the owner does, so owner may be
    // read once gadget is known.
    return gadget != nullptr && owner->gadgetActive && owner->gadgetKind == kOwnerEffectGadgetKind ? gadget : nullptr;
}

// The kinds that update() dims while they rest, flashes red as timeB runs out, and gives the
// effect of the owner's gadget.
bool GameObjectType3Visual::isBlinkingKind(int32_t rowKind) {
    return rowKind == 6 || rowKind == 25 || rowKind == 33 || rowKind == 41;
}

float GameObjectType3Visual::blinkPeriod(int32_t rowKind, int32_t timeLeft, int32_t rowTime) {
    if (rowTime <= 0) {
        return 0.0f;
    }
    const int64_t n = rowKind == 25 ? 700 : timeLeft;
    const int64_t t = rowTime;
    // The period is (time left + 0.3 row time) / (2.8 row time). For a row time of 1000 it falls
    // from 1300 / 2800 = 0.46 seconds to 300 / 2800 = 0.11 at the end; kind 25 stays at 1000 /
    // 2800 = 0.36. The products are made in 64 bits.
    return static_cast<float>(n + 3 * t / 10) / static_cast<float>(t + 18 * t / 10);
}

void GameObjectType3Visual::update(const ClientBattleObject& object, float dt) {
    const float step = objectVisualsTimed(dt) ? dt : 0.0f;
    BattleVisual::update(object, step);
    if (object.kind() != ClientBattleObject::kItem) {
        return;
    }
    const auto& item = static_cast<const ClientGameObjectType3&>(object);
    const Table18Data* data = row();
    const int32_t kind = object.rowKind();
    const int32_t v = std::clamp(object.visibility, 0, 10);
    alpha = static_cast<float>(v) / 10.0f;
    if (alpha > 0.999f) {
        alpha = 1.0f;
    }
    const ClientBattleState* state = getClientBattleState();
    if (overlay_ != nullptr) {
        placeHolder(*overlay_, mainHolder().worldX(), mainHolder().worldY(), 0.0f);
    }
    const bool watched = state != nullptr && (state->viewerKind == 1 || state->viewerKind == 2);
    // Objects of the viewer's own side, or of either side for the viewer kinds 1 and 2, rest at
    // 0.4 while both timers are below 1. A lower alpha is left as it is.
    if ((watched || isOwnTeam()) && alpha > 0.4f && isBlinkingKind(kind) && item.timeA < 1 && item.timeB < 1) {
        alpha = 0.4f;
    }
    // Game mode 12 reveals its objects row by row, popping them in; elsewhere a kind-2 object pops in.
    // An object is drawn only from the frame after the one that reveals it, so that its first drawn frame
    // already has the pop-in's scale.
    if (state != nullptr && state->gameMode == 12) {
        mainHolder().setVisible(revealed);
        underHolder().setVisible(revealed);
        if (revealed) {
            popIn = std::min(popIn + step, 1.0f);
            applyPopIn(popIn);
        } else {
            // popIn has two uses. -1 means not started; it then counts down a delay taken from the
            // object's y, where 3000 gives 1.5 seconds. Once it reaches 0 the object is revealed,
            // and popIn counts up to 1 as the progress of the pop-in.
            if (popIn < -0.5f) {
                popIn = static_cast<float>(std::max(object.y, 0)) * 0.0005f;
            }
            popIn -= step;
            if (popIn <= 0.0f) {
                popIn = 0.0f;
                revealed = true;
            }
        }
    } else {
        revealed = true;
        if (kind == 2) {
            // The lower limit lifts the starting value of -1 to 0, so the pop-in begins in the
            // first frame and takes a second.
            popIn = std::min(std::max(popIn, 0.0f) + step, 1.0f);
            applyPopIn(popIn);
        }
    }
    // The one-shot move reaction, then the row's idle effect while the object is seen.
    const bool revealMode = state != nullptr && state->gameMode == 12;
    // A lastX of -1 means there was no earlier frame, so the first placement is not taken for a
    // move. In mode 12 no move is needed: being revealed and visible is enough.
    if (!moveEffectDone && v >= 1 && lastX != -1 && revealed &&
        (revealMode || object.x != lastX || object.y != lastY || object.z != lastZ)) {
        if (revealMode) {
            objectVisualsSound(kRevealSound);
        } else {
            spawnEffect(data != nullptr ? data->getTable07RowB().get() : nullptr, 0);
        }
        moveEffectDone = true;
    }
    if (idleEffectId == BattleEffectList::kNoEffect && v > 0 && revealed && data != nullptr &&
        data->getTable07RowA().get() != nullptr) {
        if (BattleEffect* idle = spawnLoopingEffectTurned(data->getTable07RowA().get(), true)) {
            idleEffectId = idle->value();
        }
    }
    mainHolder().setAlpha(alpha);
    // A trap of the local player's while its spark gadget runs: the effect the gadget names, once.
    if (isBlinkingKind(kind) && !ownerEffectDone && isLocalPlayersObject()) {
        const Table23Data* gadget = runningOwnerGadget(state);
        if (gadget != nullptr) {
            const Table07Data* effect = findInTable7(gadget->getGadgetEffect(), nullptr);
            if (BattleEffect* shown = spawnEffect(effect, 0)) {
                ownerEffectId = shown->value();
            }
            // Marked done even when no effect could be shown, so it is not tried again; while no
            // gadget is running the question stays open.
            ownerEffectDone = true;
        }
    }
    // The blink: red flashes that come faster as the time runs out (kind 25 at a fixed pace below 700).
    flash = 0.0f;
    const int32_t r = item.timeB;
    const int32_t rowTime = data != nullptr ? data->getInt2() : 0;
    if (isBlinkingKind(kind) && r >= 1 && (kind != 25 || r <= 700) && rowTime > 0) {
        blinkTimer += step;
        float level = blinkLevel;
        // At each beat the level jumps to 1 and then falls by 5 a second, so it is back at 0
        // within 0.2 seconds. An intensity outside 0.1 to 1 shows no flash.
        if (blinkTimer >= blinkPeriod(kind, r, rowTime)) {
            blinkTimer = 0.0f;
            level = 1.0f;
        }
        blinkLevel = std::max(level - 5.0f * step, 0.0f);
        const float intensity = 1.2f * level;
        flash = intensity > 0.1f && intensity <= 1.0f ? intensity : 0.0f;
        // A negative id means no warning has been shown yet, so it plays once. The row's own
        // effect is preferred, then the default for the object's side.
        if (warningEffectId < 0 && kind != 25 && data != nullptr) {
            const Table07Data* warningRow = data->getTable07RowC().get();
            if (warningRow == nullptr) {
                warningRow = objectVisualsEffect(isOwnTeam() ? kOwnWarningEffect : kOtherWarningEffect);
            }
            if (BattleEffect* warning = spawnEffect(warningRow, 0)) {
                warningEffectId = warning->value();
            }
        }
    }
    // The red flash: the main clip's red added, its colours taken away.
    if (DisplayObject* content = mainHolder().content(); content != nullptr && isBlinkingKind(kind)) {
        ColorTransform& colour = content->colorTransform();
        colour.addRed = static_cast<uint8_t>(std::clamp(flash * 255.0f, 0.0f, 255.0f));
        // While flashing, the clip's own colours are multiplied by 0 and the added red alone
        // remains; 0.5 adds 127. Otherwise 255 brings the normal colours back.
        const uint8_t keep = flash > 0.0f ? 0 : 255;
        colour.multiplyRed = colour.multiplyGreen = colour.multiplyBlue = keep;
    }
    // The shadow stays on the ground, smaller and fainter as the object rises.
    if (VisualHolder* under = underHolderIfShown()) {
        const float h = std::max(mainHolder().worldZ(), 0.0f);
        placeHolder(*under, mainHolder().worldX(), mainHolder().worldY(), 0.0f);
        // At height 0 the scale is 1 and at 1.5 about 1.95, while the shadow's alpha falls from 1
        // to 0.55 there. It does not go below 0.3 through height, but it is held to the object's
        // own alpha.
        shadowScale = std::sqrt(0.6f * h) + 1.0f;
        shadowAlpha = std::min(alpha, std::max(1.0f - 0.3f * h, 0.3f));
        under->setScale(shadowScale);
        under->setAlpha(shadowAlpha);
    }
    // Stored after the move test above, which compares against the previous frame's point.
    lastX = object.x;
    lastY = object.y;
    lastZ = object.z;
    kindStep(item);
    modelStep(item);
    if (model != nullptr) {
        // The node follows the holder, from tiles to logic units, before its view is placed from
        // it below.
        model->x = mainHolder().worldX() * 300.0f;
        model->y = mainHolder().worldY() * 300.0f;
        model->z = mainHolder().worldZ() * 300.0f * 0.6f;
    }
    for (const auto& [view, node] : {std::pair{modelView.get(), model}, std::pair{secondModelView.get(), secondModel}}) {
        if (view == nullptr || node == nullptr) continue;
        placeModelView(*view, *node);
        view->update(dt);
    }
    // Set last, so that modelStep() can recognise the first frame, in which a counter, switch or
    // lamp takes its state without playing a change.
    notFirstFrame = true;
}

// Drops the pointers without calling removeNode(), unlike release(). With models_ null, a later
// release() leaves the scene's nodes alone.
void GameObjectType3Visual::forgetModels() {
    modelView.reset();
    secondModelView.reset();
    models_ = nullptr;
    model = secondModel = timerClip = indicatorA = indicatorB = nullptr;
}

void GameObjectType3Visual::indicatorStep(BattleSceneNode* indicator, int32_t endTick, int32_t& readyTick, int32_t tick) {
    if (indicator == nullptr || endTick <= 0) {
        return;
    }
    // The start of the range, 0 or 30, doubles as the lamp's state, so each range is set once.
    // With an end tick of 500 the lamp switches at tick 481 and may not switch back before tick
    // 542, even if a new end tick arrives earlier. The values compared were assigned exactly, so
    // testing floats for equality works.
    if (endTick - 20 < tick) {
        if (indicator->rangeStart != 0.0f) {
            indicator->setPlayRange(0.0f, 30.0f);
            indicator->setTime(0.0f);
            readyTick = tick + 60;
        }
    } else if (tick > readyTick && indicator->rangeStart != 30.0f) {
        indicator->setPlayRange(30.0f, 60.0f);
        indicator->setTime(30.0f);
    }
}

void GameObjectType3Visual::modelStep(const ClientGameObjectType3& item) {
    const int32_t kind = item.rowKind();
    const int32_t s = item.state;
    const int32_t t = item.stateTicks;
    const ClientBattleState* state = getClientBattleState();
    const int32_t tick = state != nullptr ? state->getTick() : 0;
    if (kind == 24 && state != nullptr && item.endTick >= 1) {
        // The timer part shows in the charge's last 40 ticks and hides 80 ticks later.
        indicatorStep(indicatorA, item.endTick, indicatorAReadyTick, tick);
        if (timerClip != nullptr && timerClipHideTick > 0 && tick > timerClipHideTick) {
            timerClip->setPartVisible(timerClipPart, false);
            timerClipHideTick = 0;
        }
        indicatorStep(indicatorB, item.secondEndTick, indicatorBReadyTick, tick);
    }
    if (model == nullptr) {
        return;
    }
    if (kind == 5) {
        // A cycling model rests in the first half of each cycle and runs once through in the second; it stays
        // at rest outside a battle (the map editor shows it so).
        const int32_t end = item.endTick;
        const int32_t start = item.startTick;
        // Equal ticks would make the cycle below divide by zero.
        if (end == 0 || end == start || state == nullptr) {
            model->stopAtStart();
        } else {
            // The position in the cycle, shifted back by 0.05; adding 1 keeps the start of a cycle
            // from going negative. For a cycle from 0 to 100, tick 80 gives 0.75, and (0.75 - 0.5)
            // * 2 puts the model half-way through its run. The maximum below holds the first half
            // at 0.
            const double p = std::fmod(static_cast<double>(tick - start) / (end - start) - 0.05 + 1.0, 1.0);
            const float d = static_cast<float>(std::max((p - 0.5) * 2.0 * model->duration, 0.0));
            model->setTime(std::min(d, model->duration));
        }
    } else if (kind >= 16 && kind <= 23) {
        if (s == 2) {
            // stateTicks counts down. State 2 runs from 60 to 0 over model times 30 to 120, so 30
            // ticks left gives 75; state 1 runs from 19 to 0 over 0 to 30. The gate is in layer 3
            // during state 2 and in layer 2 otherwise.
            model->setTime(std::clamp((60.0f - static_cast<float>(t)) / 60.0f, 0.0f, 1.0f) * 90.0f + 30.0f);
            models_->moveNodeToLayer(model, 3);
        } else if (s == 1) {
            model->setTime(std::clamp((19.0f - static_cast<float>(t)) / 19.0f, 0.0f, 1.0f) * 30.0f);
            models_->moveNodeToLayer(model, 2);
        } else {
            model->stopAtStart();
            models_->moveNodeToLayer(model, 2);
        }
    } else if (kind == 30) {
        if (s == 0) {
            for (BattleSceneNode* node : {model, secondModel}) {
                if (node != nullptr) {
                    node->setTime(0.0f);
                    node->stopAtStart();
                }
            }
        } else if (secondModel != nullptr) {
            const float l = s == 3 ? 60.0f : s == 1 ? 20.0f : s == 2 ? 60.0f : 1.0f;
            const float f = s == 3 ? 30.0f : s == 2 ? 120.0f : 0.0f;
            // Ticks of 50 ms become seconds and then frames at 30 a second, from the state's first
            // frame f. State 1 covers 0 to 30, state 3 covers 30 to 120 and state 2 covers 120 to
            // 210. State 3 with 40 ticks left gives 30 + 1 * 30 = 60. Both models get the same
            // time and stay in step.
            const float at = f + std::min(std::max((l - static_cast<float>(t)) * 50.0f / 1000.0f, 0.0f), l * 50.0f / 1000.0f) * 30.0f;
            model->setTime(at);
            secondModel->setTime(at);
        }
    } else if (kind == 34 && state != nullptr) {
        // The other team's score, as the exclusive or swaps 0 and 1. A negative counterValue means
        // that no score has been seen yet, so the first one is stored without playing.
        const int32_t score = state->getTeamScore(item.team ^ 1);
        if (counterValue >= 0 && score != counterValue) {
            model->playFromStart();
        }
        counterValue = score;
    } else if (kind == 35) {
        // Both parts show in the first frame. After that state 3 shows the "on" part alone and
        // other states the "off" part alone, changed only when the state does.
        if (!notFirstFrame) {
            model->setPartVisible(kSwitchPartOn, true);
            model->setPartVisible(kSwitchPartOff, true);
        } else if (s != lastState) {
            model->setPartVisible(kSwitchPartOn, s == 3);
            model->setPartVisible(kSwitchPartOff, s != 3);
            lastState = s;
        }
    } else if (kind == 27 && state != nullptr) {
        counterStep(item, *state);
    } else if (kind == 29) {
        // A lamp whose flag clears turns from lit to done, with the row's completion effect (Table07RowC).
        if (lastFlag && !item.lampFlag && notFirstFrame) {
            const Table18Data* data = row();
            spawnEffect(data != nullptr ? data->getTable07RowC().get() : nullptr, 0);
            // The limit keeps the addition from overflowing; index 0 is lamp 1.
            const int32_t number = std::clamp(item.selectedIndex, -1, 1000) + 1;
            model->setPartVisible(lampPart(kLampLitPrefix, number), false);
            model->setPartVisible(lampPart(kLampDonePrefix, number), true);
        }
        lastFlag = item.lampFlag;
    } else if (kind == 46 || kind == 47) {
        // Acts on the change of state, so the motion is not restarted in every frame. State 3
        // plays 0 to 10 and moves the model to layer 0; the other states play 10 to 19 in layer 3.
        if (s != lastState) {
            const int32_t layer = s == 3 ? 0 : 3;
            if (s == 3) {
                model->setPlayRange(0.0f, 10.0f);
            } else {
                model->setPlayRange(10.0f, 19.0f);
            }
            model->playFromStart();
            models_->moveNodeToLayer(model, layer);
            lastState = s;
        }
    } else if (kind == 42) {
        // countValue serves as an angle in degrees here: 0 gives 90 and 90 gives 0.
        model->angle = 90.0f - static_cast<float>(item.countValue);
        if (s != lastState) {
            if (s == 3) {
                model->setTime(0.0f);
                model->playFromStart();
            }
            lastState = s;
        }
    }
}

// The share of the target that falls to one slot: 100 over 3 slots is 33. It is 0 when a number is
// missing or the target is smaller than the slot count, and counterStep() then does nothing.
int32_t GameObjectType3Visual::counterUnit(int32_t gameMode, int32_t slots, int32_t target) {
    if (slots <= 0 || target <= 0) {
        return 0;
    }
    const int32_t m = gameMode == 17 ? target / slots * slots : target;
    return m / slots;
}

int32_t GameObjectType3Visual::counterTransitionTicks(int32_t gameMode, int32_t slots) {
    if (gameMode == 21) {
        return 10;
    }
    if (gameMode == 17) {
        return slots == 1 ? 12 : slots == 2 ? 16 : 20;
    }
    // No transition: counterStep() treats the change as complete at once.
    return 0;
}

float GameObjectType3Visual::counterModelTime(int32_t count, int32_t unit, float h) {
    if (unit <= 0) {
        return 0.0f;
    }
    const float u = static_cast<float>(unit);
    const float f = static_cast<float>(count) / u + 1.0f;
    const float g = static_cast<float>(count - 1) / u + 1.0f;
    const float t = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 1.0f;
    const float p = t * (40.0f + t * (-200.0f + t * (400.0f + t * (-350.0f + t * 112.0f))));
    return g + (f - g) * p;
}

void GameObjectType3Visual::counterStep(const ClientGameObjectType3& item, const ClientBattleState& state) {
    // The model counts the team's slot toward the mode's target: each change runs the model from the
    // previous count to the new one over the mode's transition time, its clip children playing meanwhile.
    const Table48Data* mode = state.getModeRow();
    const int32_t unit = counterUnit(state.gameMode, state.slotCount, mode != nullptr ? mode->getInt3() : 0);
    if (unit <= 0) {
        return;
    }
    const int32_t tick = state.getTick();
    const int32_t c = std::clamp(state.getTeamCounter(item.team, item.slotIndex), -1000000, 1000000);
    if (c != counterValue) {
        counterValue = c;
        counterStartTick = tick;
        if (counterTime == -1.0f) {
            counterTime = static_cast<float>(c) / static_cast<float>(unit) + 1.0f;
        }
        // Inside the test for a change, so the effect plays as the count lands on the unit and not
        // in each frame it stays there.
        if (c == unit) {
            const Table18Data* data = row();
            spawnEffect(data != nullptr ? data->getTable07RowC().get() : nullptr, 0);
        }
        if (notFirstFrame) {
            model->playChildClips();
            counterPulsing = true;
        }
    }
    const int32_t ticks = counterTransitionTicks(state.gameMode, state.slotCount);
    // In mode 21 a transition takes 10 ticks, so 4 ticks after a change h is 0.4. A mode without a
    // transition takes 1 directly, which also avoids a division by zero.
    const float h = ticks > 0 ? std::min(static_cast<float>(tick - counterStartTick) / static_cast<float>(ticks), 1.0f) : 1.0f;
    counterTime = counterModelTime(c, unit, h);
    model->setTime(counterTime);
    // counterPulsing makes the stop happen once, at the end of a transition that started the child
    // clips.
    if (h >= 1.0f && counterPulsing) {
        model->stopChildClips(true);
        counterPulsing = false;
    }
}

float GameObjectType3Visual::popInScale(float t) {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    constexpr float kTwoPi = 6.28318531f;
    // A swing that dies away around 1: at t = 0.15 it overshoots to about 1.35. The two ends are
    // returned as exact values above, so the object finishes at its true size.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - 0.075f) * kTwoPi / 0.3f) + 1.0f;
}

void GameObjectType3Visual::applyPopIn(float t) {
    const float e = popInScale(t);
    for (VisualHolder* holder : {&mainHolder(), &underHolder()}) {
        if (DisplayObject* content = holder->content()) {
            // The height follows a curve of its own, 0.7e + 0.3e², which equals the width at 0 and
            // 1. At 0.5 it is 0.425, and at an overshoot of 1.2 it is 1.27, so the object looks
            // squashed and then stretched.
            content->setMatrix({e, 0.0f, 0.0f, 0.7f * e + 0.3f * e * e, 0.0f, 0.0f});
        }
    }
}

// phase remembers how far the object is in its sequence, so sounds and effects start once per
// change and not per frame. Its values mean something different for each kind that uses it.
void GameObjectType3Visual::kindStep(const ClientGameObjectType3& item) {
    const int32_t kind = item.rowKind();
    const int32_t s = item.state;
    const ClientBattleState* state = getClientBattleState();
    BattleEffectList* list = effectList();
    if (kind >= 16 && kind <= 23) {
        // A turning gate: a sound as it starts to turn, another late in its turn.
        if (s == 1) {
            const float q = static_cast<float>(19 - item.stateTicks) / 19.0f;
            if (phase == 0) {
                objectVisualsSound(kGateOpenSound);
                // With 19 ticks in the turn, the share passes 0.9 when one tick is left: 18 / 19 =
                // 0.947, while 17 / 19 = 0.895 is still too early.
                phase = 1;
            } else if (phase == 1 && q > 0.9f) {
                objectVisualsSound(kGateClosingSound);
                phase = 2;
            }
        } else {
            phase = 0;
        }
    } else if (kind == 30) {
        if (s == 0) {
            phase = 0;
        } else if (s == 1 && phase == 0) {
            objectVisualsSound(kArmSound);
            phase = 1;
        }
    } else if (kind == 49) {
        // The pair shows its main clip until it fires; then its under clip plays once in its place.
        if (DisplayObject* main = mainHolder().content()) {
            // The visibility is set on the contents and not on the holders, whose own visibility
            // update() controls in mode 12.
            main->setVisible(s != 2);
        }
        if (DisplayObject* under = underHolder().content()) {
            under->setVisible(s == 2);
        }
        // Has to come before phase is set to 2 below; otherwise the clip would not be started.
        if (s == 2 && phase != 2 && underClip_ != nullptr) {
            underClip_->play();
        }
        if (loopEffectId == BattleEffectList::kNoEffect && s != 1 && s != 3) {
            if (BattleEffect* loop = spawnLoopingEffectTurned(objectVisualsEffect(variant == 1 ? kPairAltLoopEffect : kPairLoopEffect), true)) {
                loopEffectId = loop->value();
            }
        }
        if (s == 1 && phase == 0) {
            phase = 1;
            if (BattleEffect* armed = spawnEffectRaw(objectVisualsEffect(variant == 1 ? kPairAltArmedEffect : kPairArmedEffect))) {
                armedEffectId = armed->value();
            }
        } else if (s == 0) {
            phase = 0;
        } else if (s == 2) {
            if (phase != 2) {
                objectVisualsSound(kPairFireSound);
                phase = 2;
                if (variant == 0) {
                    if (BattleEffect* fired = spawnEffectRaw(objectVisualsEffect(kPairFiredEffect))) {
                        firedEffectId = fired->value();
                    }
                }
            }
            const BattleEffect* fired = list != nullptr ? list->find(firedEffectId) : nullptr;
            // The loop and armed effects give way while the fired effect is running; once that is
            // finished it is removed and its id cleared. A non-null `fired` implies that the list
            // exists.
            if (fired != nullptr && !fired->isFinished()) {
                list->remove(loopEffectId);
                list->remove(armedEffectId);
                loopEffectId = armedEffectId = BattleEffectList::kNoEffect;
            } else if (list != nullptr) {
                list->remove(firedEffectId);
                firedEffectId = BattleEffectList::kNoEffect;
            }
        }
    } else if (kind == 24 && state != nullptr && item.endTick >= 1) {
        // A timed charge warns once in its last 40 ticks.
        if (item.endTick - 40 < state->getTick()) {
            if (!finalWarningDone) {
                objectVisualsSound(kChargeWarningSound);
                finalWarningDone = true;
                // The timer part shows from here and hides 80 ticks later.
                if (timerClip != nullptr) {
                    timerClip->setPartVisible(timerClipPart, true);
                    timerClipHideTick = state->getTick() + 80;
                }
            }
        } else {
            finalWarningDone = false;
        }
    } else if (kind == 37 && s == 1 && !moveEffectDone) {
        // Shared with the move reaction in update(), so one of the two plays per object.
        moveEffectDone = true;
        // Both flashes take the colour of the object's palette row (white without one).
        const std::array<float, 3> colour = paletteColour(paletteRow(item.paletteRow));
        if (BattleEffect* flash = spawnEffect(objectVisualsEffect(kActivationEffect), 0)) {
            flash->setColour(colour[0], colour[1], colour[2]);
            ++colouredEffects;
        }
        if (isLocalPlayersObject() && state != nullptr && state->currentSet != nullptr) {
            // The local player's character flashes too: at the offset from the object to it, turned its way.
            if (const ClientCharacterObject* own = asCharacter(state->currentSet->find(state->ownObjectId));
                own != nullptr && own->x != ClientBattleObject::kNotPlaced && item.x != ClientBattleObject::kNotPlaced) {
                if (BattleEffect* flash = spawnEffectOffset(objectVisualsEffect(kActivationPlayerEffect), own->facing,
                                                            std::clamp(own->x - item.x, -30000, 30000),
                                                            std::clamp(own->y - item.y, -30000, 30000))) {
                    flash->setColour(colour[0], colour[1], colour[2]);
                    ++colouredEffects;
                }
            }
        }
        objectVisualsSound(kActivationSound);
    }
}

void GameObjectType3Visual::release() {
    // The drawn sides leave the world before their nodes leave the scene.
    modelView.reset();
    secondModelView.reset();
    if (models_ != nullptr) {
        models_->removeNode(model);
        models_->removeNode(secondModel);
    }
    model = secondModel = timerClip = indicatorA = indicatorB = nullptr;
    timerClipPart = String();
    timerClipHideTick = indicatorAReadyTick = indicatorBReadyTick = 0;
    lastState = -1;
    modelFacing = 0.0f;
    counterValue = -1;
    counterTime = -1.0f;
    counterStartTick = -1;
    counterPulsing = false;
    lastFlag = true;
    if (BattleEffectList* list = effectList()) {
        list->remove(warningEffectId);
        list->remove(ownerEffectId);
        // Stopped and not removed, so it ends by itself like a shot's trail, while the other
        // effects go at once.
        list->stop(idleEffectId);
        list->remove(loopEffectId);
        list->remove(armedEffectId);
        list->remove(firedEffectId);
    }
    takeClips();
    if (overlay_ != nullptr) {
        overlay_->removeFromParent();
        overlay_.reset();
    }
    BattleVisual::release();
    idleEffectId = warningEffectId = loopEffectId = armedEffectId = firedEffectId = ownerEffectId =
        BattleEffectList::kNoEffect;
    underLayer_ = -1;
    underFlag_ = 0;
    ownerEffectDone = false;
    // -1 is "not started", from which update() begins the delay or the pop-in.
    popIn = -1.0f;
    revealed = finalWarningDone = false;
    phase = 0;
    variant = 0;
    lastX = lastY = lastZ = -1;
    moveEffectDone = notFirstFrame = false;
    blinkTimer = blinkLevel = flash = 0.0f;
}

} // namespace ql
