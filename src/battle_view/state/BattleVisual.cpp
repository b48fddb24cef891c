/*
 * Gives battle objects their pictures and plays the effects and sounds that go with them. The
 * registry listens to an object set: an added object gets a visual chosen by its kind, whose
 * holders go into the tile-map view's draw layers, and a removed one loses its effects and holders
 * before the visual goes. The frame update places visuals, attaches late holders and sorts the
 * layers, then advances hit records, the highlight, tile pauses and effects. Tile reports and
 * breaks run beside this and share the same effect list. Visuals borrow that list and the scene by
 * plain pointer, so the registry makes them forget both if it goes first.
 */
#include "battle_view/state/BattleVisual.h"
#include "battle_view/view/TileMapView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/SoundManager.h"
#include "battle/TileMap.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table27Data.h"
#include "battle/TileKind.h"
#include "battle/TileCell.h"
#include "battle/BattleUtilities.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/ObjectVisuals.h"
#include "core/BattleRandom.h"
#include "core/Log.h"
#include "data/rows/CharacterData.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"

namespace ql {

namespace {

// Lifetime of a hit record. When it runs out, update() stops the effect tied to the record by its
// groupId, so a hit effect still running after 0.6 seconds is cut there.
constexpr float kHitEffectSeconds = 0.6f;

} // namespace

// One shared instance, recognised by its address, that stands for "no real visual made yet". Code
// that walks the objects compares against it before touching holders, and the registry's update()
// builds the real visual when it meets it.
BattleVisual* BattleVisual::placeholder() {
    static BattleVisual shared;
    return &shared;
}

// The scene and the effect list are borrowed, not owned. They must outlive the visual, or the
// visual must be told to forget them first, as the registry's destructor does.
BattleVisual::BattleVisual(int32_t objectKind, int32_t objectId, const VisualScene* scene, BattleEffectList* effects)
    : objectKind_(objectKind), objectId_(objectId), scene_(scene), effects_(effects),
      mainHolder_(std::make_unique<VisualHolder>(scene, this)), underHolder_(std::make_unique<VisualHolder>(scene, this)) {}

BattleVisual::BattleVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects)
    : BattleVisual(object.kind(), object.id, scene, effects) {
    // Placing at construction sets object_ and, for an object with a position, puts the holders
    // there before the first update.
    place(object);
}

// Cuts the visual off from its battle object. Effects are let go while the list can still match
// them by this anchor and id. With object_ null afterwards, spawnAtObject() starts nothing,
// sortBias() gives 0 and isOwnTeam() answers true, so no enemy sound is played either.
void BattleVisual::release() {
    if (effects_ != nullptr) {
        effects_->detachAnchor(this, objectId_);
    }
    released_ = true;
    object_ = nullptr;
    offsetX_ = 0;
    offsetY_ = 0;
}

const GameData* BattleVisual::dataRow() const { return object_ != nullptr ? object_->getData() : nullptr; }

// The row plays no part in this answer. Effects are held back just while the manager's hideView is
// set, and without a manager they are shown.
bool BattleVisual::canShowEffect(const Table07Data*) const {
    const ClientBattleManager* manager = getClientBattleManager();
    return manager == nullptr || !manager->hideView;
}

// Asks the battle state for the local team. A visual without an object counts as own, which keeps
// it from being coloured or heard as an enemy.
bool BattleVisual::isOwnTeam() const {
    if (object_ == nullptr) {
        return true;
    }
    const ClientBattleState* state = getClientBattleState();
    if (state == nullptr) {
        // Without a battle state there is no local team to compare with, so the half of the map
        // decides: an object in row 15 or beyond is own, one in row 14 is an enemy.
        constexpr int32_t kNearHalfFirstRow = 15;
        return object_->tileRow() >= kNearHalfFirstRow;
    }
    return objectTeam() == state->getLocalTeam();
}

int32_t BattleVisual::objectTeam() const {
    return object_ != nullptr ? object_->team : -1;
}

bool BattleVisual::isLocalPlayersObject() const {
    const ClientBattleState* state = getClientBattleState();
    if (state == nullptr) {
        return true;
    }
    // The local index must be 0 or more before it is compared. Otherwise an unset index of -1
    // would match an object whose ownerIndex is also -1.
    return object_ != nullptr && state->getLocalPlayerIndex() >= 0 && state->getLocalPlayerIndex() == object_->ownerIndex;
}

namespace {

// A holder's box in the space of the tile-map view whose draw layer holds it, through that layer.
QuadRect boundsInView(VisualHolder& holder) {
    TileMapView* view = holder.tileMapView();
    return view != nullptr ? holder.getBoundsIn(view) : holder.getBounds();
}

} // namespace

// The box that culling tests against the view window: the main holder's, widened to take in the
// under holder. The overlay holder is not part of it, though setCulled() hides it along with the
// others.
QuadRect BattleVisual::bounds() {
    QuadRect box = boundsInView(*mainHolder_);
    // An under holder without content is left out, so that its box cannot stretch the union.
    if (underHolder_->hasContent()) {
        const QuadRect under = boundsInView(*underHolder_);
        box = {std::min(box.left, under.left), std::min(box.top, under.top), std::max(box.right, under.right),
               std::max(box.bottom, under.bottom)};
    }
    return box;
}

void BattleVisual::setCulled(bool culled) {
    culled_ = culled;
    mainHolder_->setCulled(culled);
    underHolder_->setCulled(culled);
    if (VisualHolder* overlay = overlayHolder()) overlay->setCulled(culled);
}

// True when the sound manager reports the sound as played, which is what callers count. A null row
// and an own-team object end the test before the manager is asked.
bool BattleVisual::playSoundForEnemy(const GameData* soundRow) const {
    return soundRow != nullptr && !isOwnTeam() && SoundManager::instance().playSound(soundRow, -1, -1, 1.0f, 0.0f, 1.0f);
}

// The common path of the spawn methods below, which differ just in the arguments they pass. For
// looping, 0 means play once, 1 means loop, and kKeepLooping leaves the effect's own setting
// untouched. With fixed set, the effect stops following the view's mirroring. The visual passes
// itself as the anchor, so release() and objectRemoved() must detach it before it dies.
BattleEffect* BattleVisual::spawnAtObject(const Table07Data* row, int32_t angle, int32_t dx, int32_t dy, int32_t looping,
                                          bool fixed) {
    if (row == nullptr || effects_ == nullptr || object_ == nullptr || !canShowEffect(row)) {
        return nullptr;
    }
    // The angle travels in the upper 32 bits of the flags and the lower half stays 0. For example,
    // 90 becomes 0x0000005A00000000.
    const uint64_t flags = static_cast<uint64_t>(static_cast<uint32_t>(angle)) << 32;
    BattleEffect* effect = effects_->spawn(row, object_->x + dx, object_->y + dy, object_->z, !isOwnTeam(),
                                           isLocalPlayersObject(), this, flags);
    if (fixed) {
        effect->setMirrorAware(false);
    }
    if (looping != kKeepLooping) {
        effect->setLooping(looping != 0);
    }
    return effect;
}

BattleEffect* BattleVisual::spawnEffect(const Table07Data* row, int32_t angle) { return spawnAtObject(row, angle, 0, 0, 0, false); }

BattleEffect* BattleVisual::spawnEffectUnturned(const Table07Data* row, int32_t angle) {
    return spawnAtObject(row, angle, 0, 0, 0, true);
}

BattleEffect* BattleVisual::spawnEffectOffset(const Table07Data* row, int32_t angle, int32_t dx, int32_t dy) {
    return spawnAtObject(row, angle, dx, dy, 0, false);
}

BattleEffect* BattleVisual::spawnLoopingEffect(const Table07Data* row) { return spawnAtObject(row, 0, 0, 0, 1, false); }

BattleEffect* BattleVisual::spawnLoopingEffectTurned(const Table07Data* row, bool turned) {
    // The effect is spawned as fixed, so it will not turn with a mirrored view by itself. The half
    // turn is therefore given as an explicit angle of 180 when the caller wants it.
    return spawnAtObject(row, turned && BattleEffect::isViewMirrored() ? 180 : 0, 0, 0, 1, true);
}

BattleEffect* BattleVisual::spawnEffectFixed(const Table07Data* row) { return spawnAtObject(row, 0, 0, 0, kKeepLooping, true); }

BattleEffect* BattleVisual::spawnTaggedEffect(const Table07Data* row, int32_t tag) {
    BattleEffect* effect = spawnAtObject(row, 0, 0, 0, kKeepLooping, false);
    if (effect != nullptr) {
        effect->setTag(tag);
        // Steps the new effect once straight away instead of waiting for the next frame's update.
        // The tag is set before this so that the first step already runs with it.
        effect->update(1);
    }
    return effect;
}

// Differs from spawnEffect() in leaving the looping setting alone, and from spawnEffectFixed() in
// staying aware of the mirrored view.
BattleEffect* BattleVisual::spawnEffectRaw(const Table07Data* row) { return spawnAtObject(row, 0, 0, 0, kKeepLooping, false); }

BattleVisual::~BattleVisual() {
    // The under holder goes first, then the main holder (each leaves its layer as it goes).
    underHolder_->removeFromParent();
    underHolder_.reset();
    mainHolder_->removeFromParent();
    mainHolder_.reset();
}

float BattleVisual::sortBias() const {
    if (object_ == nullptr) {
        return 0.0f;
    }
    switch (objectKind_) {
    case ClientBattleObject::kProjectile: {
        const auto* row = dynamic_cast<const ProjectileData*>(object_->getData());
        return row != nullptr && row->getArcFlag() ? 1.5f : 0.8f;
    }
    case ClientBattleObject::kItem: {
        switch (object_->rowKind()) {
        case 6: case 12: case 14: case 25: case 33: case 41:
            return 1.5f;
        default:
            return 0.0f;
        }
    }
    case ClientBattleObject::kCharacter: {
        const auto* row = dynamic_cast<const CharacterData*>(object_->getData());
        return row != nullptr && row->getLinkedCharacter() != nullptr ? -0.55f : 0.0f;
    }
    default:
        return 0.0f;
    }
}

// The position is handed over unchanged and the bias goes as a separate value, so changing
// sortBias() does not alter the world coordinates passed in.
float BattleVisual::placeHolder(VisualHolder& holder, float x, float y, float z) const {
    return holder.setWorldPositionBiased(x, y, z, VisualHolder::kViewPerTileY * sortBias());
}

void BattleVisual::place(const ClientBattleObject& object) {
    // Stored before the position test, so that team and data questions work for an object that is
    // not placed yet. In that case the holders stay where they were.
    object_ = &object;
    if (object.x == ClientBattleObject::kNotPlaced) {
        return;
    }
    constexpr auto tile = static_cast<float>(BattleEffectList::kLogicPerTile);
    // The offset is added in 64 bits, so a coordinate near the 32-bit limit cannot overflow. The
    // result is in tiles: an x of one and a half kLogicPerTile gives 1.5.
    const float x = static_cast<float>(static_cast<int64_t>(object.x) + offsetX_) / tile;
    const float y = static_cast<float>(static_cast<int64_t>(object.y) + offsetY_) / tile;
    const float z = static_cast<float>(object.z) / tile;
    placeHolder(*mainHolder_, x, y, z);
    // The under holder sits one logic unit behind the object in the view, so the object covers it.
    const float d = BattleEffect::isViewMirrored() ? 1.0f : -1.0f;
    // One unit behind means a smaller y in the normal view and a larger y in the mirrored one,
    // hence the changing sign of d.
    placeHolder(*underHolder_, x, (static_cast<float>(static_cast<int64_t>(object.y) + offsetY_) + d) / tile, z);
    if (VisualHolder* overlay = overlayHolder()) {
        // Reads back the main holder's position, so this has to follow the main holder's
        // placement. The height is fixed at 0: the overlay stays on the ground while the main
        // holder rises with the object's z.
        placeHolder(*overlay, mainHolder_->worldX(), mainHolder_->worldY(), 0.0f);
    }
}

// The single list of what a visual draws and in which layer, used both for attaching and for
// detaching. The under holder is listed just when underHolderLayer() is not negative, while a
// present overlay goes to layer 1 with flag 1.
void BattleVisual::drawnHolders(std::vector<DrawnHolder>& out) const {
    out.push_back({mainHolder_.get(), layer(), static_cast<uint8_t>(layerFlag())});
    if (VisualHolder* overlay = overlayHolder()) out.push_back({overlay, 1, 1});
    if (underHolderLayer() >= 0) out.push_back({underHolder_.get(), underHolderLayer(), static_cast<uint8_t>(underHolderFlag())});
}

// Angle on the screen, not on the map. Both points pass through worldToView() first, so the
// projection and a mirrored view are already in it. The target is taken at ground height, the
// visual at its own height.
int32_t BattleVisual::screenAngleTo(int32_t x, int32_t y) const {
    constexpr auto tile = static_cast<float>(BattleEffectList::kLogicPerTile);
    float pointX = 0.0f;
    float pointY = 0.0f;
    worldToView(scene_, static_cast<float>(x) / tile, static_cast<float>(y) / tile, 0.0f, pointX, pointY);
    float selfX = 0.0f;
    float selfY = 0.0f;
    worldToView(scene_, mainHolder_->worldX(), mainHolder_->worldY(), mainHolder_->worldZ(), selfX, selfY);
    // The differences are cut to whole view units, so a target less than one unit away on both
    // axes counts as no offset at all.
    const int32_t angle = fixedAtan2(static_cast<int32_t>(pointX - selfX), static_cast<int32_t>(pointY - selfY));
    // Turns the result by a quarter and wraps it: 300 becomes 390 and then 30.
    return (angle + 90) % 360;
}

// The shown values record what this update was given, including a kNotPlaced x for which place()
// moved nothing. The registry calls this with dt 0 when it makes a visual, so age starts counting
// with the frames after that.
void BattleVisual::update(const ClientBattleObject& object, float dt) {
    place(object);
    shownX = object.x;
    shownY = object.y;
    shownVisibility = object.visibility;
    age += dt;
}

// The constructor hands out its own address as listener, and the addresses of its effect list and
// feedback handlers. The registry must therefore stay at one place in memory while those are in
// use.
BattleVisualRegistry::BattleVisualRegistry(ObjectSet& set) : set_(&set), models_(std::make_unique<BattleScene>()) {
    set_->setListener(this);
    // Every effect the battle view starts is made for the battle's scene.
    playedEffects_.setScene(models_.get());
    for (int32_t level = 1; level <= 3; ++level) {
        // Levels run from 1 to 3 and the array from 0 to 2, so level 3 sits at index 2.
        // hitFeedbackPlayed() uses the same shift and answers 0 for a level outside that range.
        HitFeedback& handler = hitFeedback_[level - 1];
        handler.effects = &playedEffects_;
        handler.level = level;
        playedEffects_.setPlayerEffectHandler(level, &handler);
    }
}

// Looks up the row whose name is built from the level and plays it at the object's position. A
// missing row or an unplaced object plays nothing.
void BattleVisualRegistry::HitFeedback::play(const ClientBattleObject& object) {
    const auto* row = dynamic_cast<const Table07Data*>(
        DataTables::findInTable(String::format(kHitFeedbackRowFormat, level), 7, nullptr));
    if (row == nullptr || effects == nullptr || object.x == ClientBattleObject::kNotPlaced) return;
    // Spawned as own-coloured and as the local player's, without an anchor: it stays where the hit
    // was even if the object moves on. The counter rises just for effects that really started.
    if (effects->spawn(row, object.x, object.y, object.z, false, true, nullptr, 0) != nullptr) ++played;
}

int32_t BattleVisualRegistry::hitFeedbackPlayed(int32_t level) const {
    return level >= 1 && level <= 3 ? hitFeedback_[level - 1].played : 0;
}

BattleVisualRegistry::~BattleVisualRegistry() {
    // detach() has already run in this case and there is nothing left to untie.
    if (set_ == nullptr) {
        return;
    }
    // The visuals outlive the registry's effect list in the set's objects: they must not reach it again.
    for (const auto& object : set_->objects) {
        if (BattleVisual* visual = object->getVisual(); visual != nullptr && visual != BattleVisual::placeholder()) {
            detachHolders(*visual); // the view draws them no more
            visual->forgetEffectList();
            visual->forgetScene();
            // Nor the model scene, which goes with the registry.
            if (auto* item = dynamic_cast<GameObjectType3Visual*>(visual)) item->forgetModels();
            // A projectile's visual was given this registry when it was made, so that pointer is
            // dropped as well.
            if (auto* shot = dynamic_cast<ProjectileVisual*>(visual)) shot->forgetRegistry();
        }
    }
    // Another listener may have taken the set over since. It is cleared just when it is still this
    // one, so a successor keeps receiving reports.
    if (set_->getListener() == this) {
        set_->setListener(nullptr);
    }
}

// For an owner whose set goes before the registry. The set is still read here, so the call has to
// come before the set itself is destroyed. Afterwards the null set_ makes update(), culling, the
// highlight and the destructor return early.
void BattleVisualRegistry::detach() {
    // The set no longer tells this registry of anything (it may outlive it).
    if (set_ != nullptr && set_->getListener() == this) {
        set_->setListener(nullptr);
    }
    // The visuals went with the set's objects, and their holders with them.
    set_ = nullptr;
    tileMapView_ = nullptr;
}

void BattleVisualRegistry::redrawTile(int32_t column, int32_t row) {
    // The view shows the cell's current kind again (a cell off the map is left alone by the view). A view
    // that follows the map's cells redraws the changed ones in its own pass, which also starts the
    // destruction effects: it is left to that.
    if (tileMapView_ != nullptr && !tileMapView_->followsCellKinds()) {
        tileMapView_->refreshBattleCell(column, row);
        ++tilesRedrawn_;
    }
}

void BattleVisualRegistry::setTileMapView(TileMapView* view) {
    if (view == tileMapView_) return;
    // The holders must leave the old view's layers before the pointer changes, because
    // attachHolders() passes over a holder that still has a parent. With a null view they simply
    // stay detached until a view is set again.
    const std::vector<ClientBattleObject*> shown = shownObjects();
    for (ClientBattleObject* object : shown) {
        if (BattleVisual* visual = object->getVisual(); visual != nullptr && visual != BattleVisual::placeholder()) {
            detachHolders(*visual);
        }
    }
    tileMapView_ = view;
    for (ClientBattleObject* object : shown) {
        if (BattleVisual* visual = object->getVisual(); visual != nullptr && visual != BattleVisual::placeholder()) {
            attachHolders(*visual);
        }
    }
}

// Safe to repeat, and update() does so for each real visual in each frame: a holder already in a
// layer is skipped. It follows that a visual whose layer() or flag changes while attached stays in
// its old layer until it is detached.
void BattleVisualRegistry::attachHolders(BattleVisual& visual) {
    if (tileMapView_ == nullptr) return;
    std::vector<BattleVisual::DrawnHolder> holders;
    visual.drawnHolders(holders);
    for (const BattleVisual::DrawnHolder& drawn : holders) {
        if (drawn.holder == nullptr || drawn.holder->getParent() != nullptr) continue;
        tileMapView_->addToLayer(drawn.holder, drawn.layer, drawn.flag);
        ++holdersAttached_;
    }
}

void BattleVisualRegistry::detachHolders(BattleVisual& visual) {
    // A holder stands in no other display tree than the draw layers; a view that went took its layers with
    // it (they let go of their children), so the view itself is not asked.
    std::vector<BattleVisual::DrawnHolder> holders;
    visual.drawnHolders(holders);
    for (const BattleVisual::DrawnHolder& drawn : holders) {
        if (drawn.holder != nullptr) drawn.holder->removeFromParent();
    }
}

int32_t BattleVisualRegistry::holdersInLayers() const { return tileMapView_ != nullptr ? tileMapView_->drawLayerObjects() : 0; }

// Reached from the set's report and also from update() for an object that still has the
// placeholder. The new visual is handed straight to the object and no pointer to it is kept here.
// An unknown kind is reported and gets neither a visual nor a layer entry.
void BattleVisualRegistry::objectAdded(ClientBattleObject& object) {
    switch (object.kind()) {
    case ClientBattleObject::kCharacter:
        object.setVisual(new CharacterVisual(object, &scene, &playedEffects_));
        break;
    case ClientBattleObject::kProjectile:
        object.setVisual(new ProjectileVisual(object, &scene, &playedEffects_, this));
        break;
    case ClientBattleObject::kAreaEffect:
        object.setVisual(new GameObjectType2Visual(object, &scene, &playedEffects_, this));
        break;
    case ClientBattleObject::kItem:
        object.setVisual(new GameObjectType3Visual(object, &scene, &playedEffects_, models_.get()));
        break;
    default:
        reportError(String::format("battle visuals: no visual for object kind %d", object.kind()));
        return;
    }
    const BattleVisual* visual = object.getVisual();
    // This is a record in layerEntries_. The holder itself enters the view's layer in
    // attachHolders() further down.
    addToLayer(object.id, visual->layer(), static_cast<uint8_t>(visual->layerFlag()), false);
    const auto* character = dynamic_cast<const CharacterVisual*>(visual);
    // The overlay is recorded for a visual that is not a character, or for a character without a
    // model. This affects the record alone: drawnHolders() lists an overlay in either case.
    if (visual->overlayHolder() != nullptr && (character == nullptr || character->characterModel() == nullptr)) {
        addToLayer(object.id, 1, 1, true);
    }
    // A step of no time places the holders and fills the shown values before the holders join the
    // layers, so they do not enter at a stale position.
    object.getVisual()->update(object, 0.0f);
    attachHolders(*object.getVisual());
    ++made_;
    // An enemy character that joins a battle already under way is heard arriving.
    const ClientBattleState* state = getClientBattleState();
    // The tick test leaves out the characters that stand on the map as the battle opens: they get
    // neither the sound nor the arrival mark.
    if (character != nullptr && state != nullptr && state->playing && state->getDisplayTick() > 0) {
        const auto* row = dynamic_cast<const CharacterData*>(object.getData());
        if (row != nullptr && character->playSoundForEnemy(row->getAppearSound())) ++enemyArrivalSounds_;
        // An enemy's arrival is marked where it comes in, at once, as an effect of that object (the mark
        // lets go of the object when the object goes).
        if (!character->isOwnTeam()) {
            if (object.getVisual()->spawnTaggedEffect(findInTable7(String(kArrivalMarkEffect), nullptr), object.id) !=
                nullptr) {
                ++enemyArrivalMarks_;
            }
        }
    }
}

// Order matters here: the object's visual is read for its end effect, then untied from effects and
// layers, and dropped last. Nothing above the last line may assume a real visual, since the object
// may still have the placeholder or none.
void BattleVisualRegistry::objectRemoved(ClientBattleObject& object, int32_t id) {
    if (object.kind() == ClientBattleObject::kItem && object.x != ClientBattleObject::kNotPlaced &&
        removedItemPoints.size() < kMostRemovedItems) {
        removedItemPoints.push_back({object.x, object.y});
    }
    // A shot that ended on something leaves a hit effect where it stopped.
    if (const auto* shot = object.kind() == ClientBattleObject::kProjectile
                               ? static_cast<const ClientProjectileObject*>(&object)
                               : nullptr;
        shot != nullptr && shot->state != 0) {
        // Adds the hit's record and its sound even when no effect row follows below.
        startEffect(object.x, object.y, kHitEffectSeconds, true);
        // The shot's visual may have played its end effect already.
        const auto* visual = dynamic_cast<const ProjectileVisual*>(object.getVisual());
        // When the visual has already played the end effect, the row is left null and no second
        // one is spawned. A shot without a projectile visual gets its effect here.
        const auto* row = visual == nullptr || !visual->endEffectDone ? dynamic_cast<const ProjectileData*>(object.getData())
                                                                      : nullptr;
        if (BattleEffect* group = row != nullptr ? playedEffects_.spawn(row->getTable07Row1().get(), object.x, object.y, 0,
                                                                        false, false, nullptr, 0)
                                                : nullptr) {
            // startEffect() has just appended this hit's record, so back() is that record. Storing
            // the effect's value in it lets update() stop the effect when the hit's time is over.
            effects_.back().groupId = group->value();
        }
    }
    if (BattleVisual* visual = object.getVisual(); visual != BattleVisual::placeholder() && visual != nullptr) {
        // Effects that follow the visual, or were started for the object, let go of it before it goes (its
        // release lets go of those it knows; the id is the one the set reports).
        playedEffects_.detachAnchor(visual, id);
        detachHolders(*visual);
        // Layer entries were filed under the id the object had when its visual was made. The
        // visual still holds that id, so the entries are matched by it and not by the id reported
        // now.
        const int32_t shownId = visual->objectId();
        layerEntries_.erase(std::remove_if(layerEntries_.begin(), layerEntries_.end(),
                                           [shownId](const LayerEntry& e) { return e.objectId == shownId; }),
                            layerEntries_.end());
        ++dropped_;
    }
    // Must come last, since the steps above still use the visual.
    object.setVisual(nullptr);
}

// The decode's cell reports go to the arena view when the decode keeps the client's own copy of the arena
// (an online battle): a broken cell breaks with the report's values (at the snapshot window's edge quietly,
// a placed tile with its base kind's effect, the neighbours' joins unless many cells broke at once), a quick
// report breaks it without any of that, a state report shows the cell's kind again. A battle on the device
// changes the cells the view shows itself, ahead of the snapshots shown: its view's change pass follows them
// (reports there would break cells the battle has already regrown). The view leaves a cell off its map alone.
void BattleVisualRegistry::tileChanged(int32_t column, int32_t row, bool redraw, bool flagA, bool flagB) {
    ++tileChanges_;
    // The presence of placedKindMap tells the two sorts of battle apart. The redraw is counted in
    // this branch because redrawTile() does its own counting, so one report is not counted twice.
    if (tileMapView_ != nullptr && placedKindMap != nullptr) {
        tileMapView_->reportCellBroken(column, row, redraw, flagA, flagB);
        ++tilesRedrawn_;
    } else {
        redrawTile(column, row);
    }
}
void BattleVisualRegistry::tileChangedQuick(int32_t column, int32_t row) {
    ++tileChanges_;
    if (tileMapView_ != nullptr && placedKindMap != nullptr) {
        tileMapView_->reportCellBrokenQuickly(column, row);
        ++tilesRedrawn_;
    } else {
        redrawTile(column, row);
    }
}
void BattleVisualRegistry::tileSpecial(int32_t column, int32_t row) {
    ++tileChanges_;
    if (tileMapView_ != nullptr && placedKindMap != nullptr) {
        tileMapView_->reportCellState(column, row);
        ++tilesRedrawn_;
    } else {
        redrawTile(column, row);
    }
}

void BattleVisualRegistry::tileRestored(int32_t column, int32_t row) {
    ++tileChanges_;
    // Goes through redrawTile() in both sorts of battle, so a view that follows the map's cells
    // picks the change up in its own pass.
    redrawTile(column, row);
}

void BattleVisualRegistry::tileKindChanged(int32_t kindRow, int32_t column, int32_t row) {
    ++tileChanges_;
    // An online battle's arena takes the placed kind (0, a cell without a kind, or a number its set lacks
    // changes nothing); a device battle's map took it already. The view shows it, nothing more (a placed
    // tile is no hit).
    if (set_ != nullptr && kindRow > 0 && placedKindMap != nullptr && placedKindMap->kinds() != nullptr) {
        placedKindMap->placeTile(placedKindMap->kinds()->byKindNumber(kindRow), column, row, -1);
    }
    redrawTile(column, row);
}

// Prefers the tile-map view inside the manager's battle view and falls back to the one set on this
// registry. The result is null when there is neither, so callers test it.
TileMapView* BattleVisualRegistry::breakView() const {
    ClientBattleManager* manager = getClientBattleManager();
    return manager != nullptr && manager->view != nullptr ? &manager->view->tileMapView : tileMapView_;
}

// Follows a chain: the kind's data row gives the effect name, the variant may add a suffix, and
// the location may add a prefix. A null kind or a row of another type ends it with null.
const Table07Data* BattleVisualRegistry::debrisEffectRow(const TileKind* kind, const Table47Data* location,
                                                        int32_t variant) {
    const auto* tileRow = kind != nullptr ? dynamic_cast<const Table27Data*>(kind->row) : nullptr;
    return tileRow != nullptr ? tileEffectRow(variantEffectName(tileRow->getEffectName(), variant, location), location)
                              : nullptr;
}

// Any variant above 0 takes the same suffix; the number itself does not choose between several.
// With the suffix "_b", the name "dust" stays "dust" for variant 0 and becomes "dust_b" for
// variants 1 and 2.
String BattleVisualRegistry::variantEffectName(const String& name, int32_t variant, const Table47Data* location) {
    if (name.isEmpty() || variant <= 0 || location == nullptr) return name;
    const String& suffix = location->getVariantEffectSuffix();
    return suffix.isEmpty() ? name : name + suffix;
}

const Table07Data* BattleVisualRegistry::tileEffectRow(const String& name, const Table47Data* location) {
    if (name.isEmpty()) return nullptr;
    // The arena's own look of the effect first (its location's prefix), else the common one.
    const Table07Data* effect = nullptr;
    // With the prefix "ice_" and the name "dust_b", "ice_dust_b" is tried first and then "dust_b".
    // A suffix added earlier is kept in both lookups, so there is no step back to plain "dust".
    if (location != nullptr && !location->getString1().isEmpty()) {
        effect = DataTables::findInTableAs<Table07Data>(location->getString1() + name, 7, nullptr);
    }
    return effect != nullptr ? effect : DataTables::findInTableAs<Table07Data>(name, 7, nullptr);
}

void BattleVisualRegistry::startTileAmbience(const Table47Data* location) {
    if (arenaMap == nullptr || arenaMap == ambienceMap_) return;
    // Remembered before the location's flag is tested, so an arena that wants no ambience is
    // settled once and not asked about again in each frame. The map is known by its address.
    ambienceMap_ = arenaMap;
    if (!flagOrTrue(location)) return;
    for (int32_t row = 0; row < arenaMap->height(); ++row) {
        for (int32_t column = 0; column < arenaMap->width(); ++column) {
            const TileCell* cell = arenaMap->getCell(column, row);
            // The standing tile decides, and the base tile just where none stands. One effect at
            // most is started per cell.
            const TileKind* kind = cell != nullptr ? (cell->tile != nullptr ? cell->tile : cell->baseTile) : nullptr;
            const auto* tileRow = kind != nullptr ? dynamic_cast<const Table27Data*>(kind->row) : nullptr;
            const Table07Data* effect = tileRow != nullptr ? tileEffectRow(tileRow->getAmbientEffectName(), location) : nullptr;
            if (effect != nullptr && playedEffects_.spawnAtTile(effect, column, row, 0) != nullptr) {
                ++ambientTileEffects_;
            }
        }
    }
}

// Plays a cell's reaction to a hit: it checks that the cell can break, holds to its pause, flashes
// it and throws debris. It does not change the map's cell. Without an arena map the size comes
// from the scene and the kind stays unknown, which leaves just the hit record and its sound.
void BattleVisualRegistry::breakTile(int32_t column, int32_t row, int32_t fromX, int32_t fromY, bool debris,
                                     bool quiet, bool forced, bool redrawOnly) {
    const int32_t width = arenaMap != nullptr ? arenaMap->width() : scene.mapWidth;
    const int32_t height = arenaMap != nullptr ? arenaMap->height() : scene.mapHeight;
    if (width <= 0 || height <= 0) {
        return;
    }
    // A hit just outside the map counts for the nearest edge cell: column -1 becomes 0, and on a
    // map 20 wide column 20 becomes 19.
    column = std::clamp(column, 0, width - 1);
    row = std::clamp(row, 0, height - 1);
    if (arenaMap != nullptr) {
        const TileCell* cell = arenaMap->getCell(column, row);
        // Broken means the cell is empty now but has a destructible base. Such a cell still
        // reacts, as does one with a destructible tile standing.
        const bool broken = cell != nullptr && cell->empty && cell->baseTile != nullptr && cell->baseTile->destructible;
        if (cell == nullptr || (!broken && (cell->tile == nullptr || !cell->tile->destructible))) {
            return; // only what can break reacts
        }
        // Comes before the pause and the reaction counter, so a plain redraw uses up neither. For
        // a cell that still stands, redrawOnly has no effect and the full reaction follows.
        if (broken && redrawOnly) {
            // Already broken: the arena view shows the cell's destroyed look again, nothing more.
            ++tileRedraws_;
            if (ClientBattleManager* manager = getClientBattleManager(); manager != nullptr && manager->view != nullptr) {
                manager->view->tileMapView.showCellDestroyed(column, row);
            }
            return;
        }
    }
    // The cell's kind: the one standing, else (broken) the base it broke from.
    const TileCell* hitCell = arenaMap != nullptr ? arenaMap->getCell(column, row) : nullptr;
    const TileKind* hitKind = hitCell != nullptr ? (hitCell->tile != nullptr && hitCell->tile->destructible ? hitCell->tile
                                                                                                          : hitCell->baseTile)
                                                 : nullptr;
    const auto* hitRow = hitKind != nullptr ? dynamic_cast<const Table27Data*>(hitKind->row) : nullptr;
    // Row by row numbering: column 3 in row 2 of a map 20 wide is 43. It is unique because both
    // values were clamped above.
    const int32_t cellIndex = column + row * width;
    // A cell that reacted a moment ago takes no unforced hit while its pause runs.
    if (!forced && tileBreakPauses_.count(cellIndex) != 0) {
        ++tileBreaksRefused_;
        return;
    }
    if (hitRow != nullptr && hitRow->getBreakPauseMs() > 0) {
        // The row gives milliseconds and update() counts the pause down in seconds, so 500 is
        // stored as 0.5. A forced hit passes the test above and starts the pause afresh.
        tileBreakPauses_[cellIndex] = static_cast<float>(hitRow->getBreakPauseMs()) * 0.001f;
    }
    ++tileReactions_;
    // The kind's reaction: the arena view flashes the cell.
    if (hitRow != nullptr && hitRow->getBreakReaction() > 0) {
        ++tileBreakFlashes_;
        if (TileMapView* cells = breakView()) {
            // A reaction of 1 flashes the cell, and 2 or more also sets the last argument.
            cells->highlightCell(column, row, false, hitRow->getBreakReaction() >= 2);
        }
    }
    if (debris) {
        // The debris flies from a random point inside the tile, away from where the hit came from: the
        // tile's own effect, once, muted when the break is quiet.
        const int32_t px = column * 300 + 100 + std::rand() % 100;
        // A tile is 300 units wide and the random part runs from 0 to 99, so the point falls in
        // the middle third. In row 2 that is 700 to 799.
        const int32_t py = row * 300 + 100 + std::rand() % 100;
        startEffect(px, py, kHitEffectSeconds, !quiet);
        const TileCell* cell = arenaMap != nullptr ? arenaMap->getCell(column, row) : nullptr;
        const TileKind* kind = cell != nullptr ? (cell->tile != nullptr && cell->tile->destructible ? cell->tile : cell->baseTile)
                                               : nullptr;
        const ClientBattleState* state = getClientBattleState();
        // The variant the arena view draws the cell in picks the location's variant debris. The location is the
        // battle's, else the row that view draws the arena from.
        const TileMapView* cells = breakView();
        const auto* location = state != nullptr ? dynamic_cast<const Table47Data*>(state->getLocationRow()) : nullptr;
        if (location == nullptr && cells != nullptr) location = cells->tileSetRow();
        const int32_t variant = cells != nullptr ? cells->layers().cellVariant(column, row) : 0;
        if (const Table07Data* effectRow = debrisEffectRow(kind, location, variant)) {
            // The vector runs from the hit's source to the debris point, so the angle points away
            // from the source.
            const int32_t angle = vectorAngle(px - fromX, py - fromY);
            if (BattleEffect* effect = spawnOneShotEffect(px, py, 0, effectRow, nullptr, angle, false, 0)) {
                ++debrisEffects_;
                // A later look's debris: its name took the location's suffix.
                const auto* tileRow = dynamic_cast<const Table27Data*>(kind->row);
                // debrisEffectRow() returns a row just for a kind that has one, so kind cannot be
                // null here. Comparing the two names shows whether a suffix was really added.
                if (tileRow != nullptr &&
                    variantEffectName(tileRow->getEffectName(), variant, location).view() != tileRow->getEffectName().view()) {
                    ++variantDebrisEffects_;
                }
                if (quiet) effect->muteSounds();
            }
        }
    }
}

// Keeps the bookkeeping entry that objectRemoved() later erases by object id. No holder is moved
// here.
void BattleVisualRegistry::addToLayer(int32_t objectId, int32_t layer, uint8_t flag, bool overlay) {
    if (layer >= kLayerCount || layer < 0) {
        reportError(String::format("battle visuals: no draw layer %d", layer));
    }
    layerEntries_.push_back({objectId, layer, flag, overlay});
}

BattleEffect* BattleVisualRegistry::spawnEffect(int32_t x, int32_t y, int32_t z, const Table07Data* row,
                                                EffectAnchor* anchor, int32_t angle, bool enemyColour, uint64_t flags) {
    const ClientBattleManager* manager = getClientBattleManager();
    if (row == nullptr || (manager != nullptr && manager->hideView)) {
        return nullptr;
    }
    // The lower half of the caller's flags is kept and the upper half is replaced by the angle.
    // Flags of 1 with an angle of 90 give 0x0000005A00000001.
    const uint64_t angled = (flags & 0xFFFFFFFFu) | (static_cast<uint64_t>(static_cast<uint32_t>(angle)) << 32);
    return playedEffects_.spawn(row, x, y, z, enemyColour, false, anchor, angled);
}

BattleEffect* BattleVisualRegistry::spawnOneShotEffect(int32_t x, int32_t y, int32_t z, const Table07Data* row,
                                                       EffectAnchor* anchor, int32_t angle, bool enemyColour,
                                                       uint64_t flags) {
    BattleEffect* effect = spawnEffect(x, y, z, row, anchor, angle, enemyColour, flags);
    if (effect != nullptr) {
        effect->setLooping(false);
    }
    return effect;
}

// Turns a given aim towards the nearest visible living enemy, or returns it unchanged when none
// qualifies. The start value limits the search: an enemy 3000 units away or farther is ignored.
// Distances are compared as squares in 64 bits, which needs no root and cannot overflow.
int32_t BattleVisualRegistry::nearestEnemyAngle(const ClientBattleObject& object, int32_t angle) const {
    int64_t best = 3000LL * 3000LL;
    int32_t result = angle;
    if (set_ == nullptr) {
        return angle;
    }
    for (const auto& other : set_->objects) {
        if (other->kind() != ClientBattleObject::kCharacter) {
            // The search ends at the first object that is not a character, so it relies on the set
            // keeping its characters at the front.
            break;
        }
        if (!other->isAlive() || other->team == -1 || other->team == object.team || other->visibility <= 0) {
            continue;
        }
        // An enemy in a hiding cell (a bush) is not aimed at.
        if (const TileCell* cell = arenaMap != nullptr ? arenaMap->cellUnderPoint(other->x, other->y) : nullptr;
            cell != nullptr && cell->hides) {
            continue;
        }
        const int64_t dx = static_cast<int64_t>(other->x) - object.x;
        const int64_t dy = static_cast<int64_t>(other->y) - object.y;
        const int64_t distance = dx * dx + dy * dy;
        if (distance >= best) {
            continue;
        }
        // Converts the angle to the game's direction and brings it into 0 to 359. For 200 it goes
        // from -110 to 250.
        const int32_t t = ((90 - fixedAtan2(static_cast<int32_t>(dx), static_cast<int32_t>(dy))) % 360 + 360) % 360;
        // Just enemies less than 100 degrees off the given aim count. The best distance is changed
        // inside this test, so a nearer enemy behind the aim does not hide a farther one in front.
        if (angleDifference(t, angle) < 100) {
            best = distance;
            result = t;
        }
    }
    return result;
}

void BattleVisualRegistry::update(float dt) {
    if (set_ == nullptr) {
        return;
    }
    if (tileMapView_ != nullptr && tileMapView_->width() > 0) {
        // The projection turns the mirrored view round the arena's tiles.
        scene.mapWidth = tileMapView_->width();
        scene.mapHeight = tileMapView_->height();
    }
    for (const auto& object : set_->objects) {
        if (object->getVisual() == BattleVisual::placeholder()) {
            // Catches objects whose visual was not made through the set's report. The fresh visual
            // is then updated in the same pass.
            objectAdded(*object);
        }
        BattleVisual* visual = object->getVisual();
        if (visual != nullptr && visual != BattleVisual::placeholder()) {
            visual->update(*object, dt);
            attachHolders(*visual); // a holder the visual began to draw since
            ++placements_;
        }
    }
    if (tileMapView_ != nullptr) {
        tileMapView_->sortDrawLayers(); // the nearer holders over the farther ones
    }
    for (Effect& effect : effects_) {
        // The record stays in the list until the end of this method, so that its effect can be
        // stopped here, before the effects are advanced below.
        effect.timeLeft -= dt;
        // A hit's effect row runs out with the hit (a looping part of it stops then).
        if (BattleEffect* group = effect.timeLeft <= 0.0f ? playedEffects_.find(effect.groupId) : nullptr) {
            group->stop();
        }
    }
    updateSceneHighlight(dt);
    for (auto it = tileBreakPauses_.begin(); it != tileBreakPauses_.end();) {
        // The larger-of test keeps a negative dt from lengthening a pause. A cell whose pause has
        // run out is erased, because breakTile() takes the mere presence of an entry as a refusal.
        it->second -= std::max(dt, 0.0f);
        it = it->second <= 0.0f ? tileBreakPauses_.erase(it) : std::next(it);
    }
    if (arenaMap != ambienceMap_) {
        const ClientBattleState* state = getClientBattleState();
        startTileAmbience(state != nullptr ? dynamic_cast<const Table47Data*>(state->getLocationRow()) : nullptr);
    }
    const auto ms = static_cast<int32_t>(dt * 1000.0f);
    playedEffects_.update(ms);
    // The effects still running show their sprites and particles in the battle view's world.
    const ClientBattleManager* manager = getClientBattleManager();
    const std::shared_ptr<WorldView> world =
        manager != nullptr && manager->view != nullptr ? manager->view->worldView() : nullptr;
    // Set even when it is null, so the effect scene does not hold on to a world that is gone.
    // Effects keep advancing without a world; they are just not attached.
    effectScene_.setWorld(world);
    if (world != nullptr) {
        playedEffects_.attach(effectScene_, dt);
    }
    playedEffects_.updateFloatingTexts(dt);
    effects_.erase(std::remove_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.timeLeft <= 0.0f; }),
                   effects_.end());
}

// Gives the visible part of the map in view coordinates, or an empty box when there is no map,
// which the culling reads as "unknown".
QuadRect BattleVisualRegistry::viewWindowAround(int32_t x, int32_t y) const {
    const TileMap* map = tileMapView_ != nullptr ? tileMapView_->map() : nullptr;
    if (map == nullptr) {
        return {};
    }
    // The window's reach either way (the larger of the two sides, so that neither view end is cut short),
    // in tiles round the point, one tile more on every side for what stands at its edge.
    constexpr int32_t kUnits = BattleEffectList::kLogicPerTile;
    // The division drops the part of a tile, so one of the two added tiles covers that remainder
    // and the other is the margin. A reach of 3.4 tiles gives 3 + 2 = 5.
    const int32_t across = std::max(map->viewExtentLeftUnits(x), map->viewExtentRightUnits(x)) / kUnits + 2;
    const int32_t down = std::max({map->viewExtentTopUnits(y, false), map->viewExtentBottomUnits(y, false),
                                   map->viewExtentTopUnits(y, true), map->viewExtentBottomUnits(y, true)}) /
                             kUnits +
                         2;
    constexpr auto tile = static_cast<float>(kUnits);
    const float cx = static_cast<float>(x) / tile;
    const float cy = static_cast<float>(y) / tile;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    worldToView(&scene, cx - static_cast<float>(across), cy - static_cast<float>(down), 0.0f, x0, y0);
    worldToView(&scene, cx + static_cast<float>(across), cy + static_cast<float>(down), 0.0f, x1, y1);
    // A mirrored view swaps the two projected corners, so they are sorted again to keep left below
    // right and top below bottom.
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void BattleVisualRegistry::cullOutsideViewWindow(bool centred, int32_t x, int32_t y) {
    if (set_ == nullptr) {
        return;
    }
    const QuadRect window = centred ? viewWindowAround(x, y) : QuadRect{};
    // An empty window means the centre or the map is unknown. Then nothing counts as outside, and
    // visuals hidden in an earlier frame are shown again.
    const bool known = window.right > window.left && window.bottom > window.top;
    culledLastFrame_ = 0;
    for (const auto& object : set_->objects) {
        BattleVisual* visual = object->getVisual();
        if (visual == nullptr || visual == BattleVisual::placeholder()) {
            continue;
        }
        bool outside = false;
        if (known) {
            const QuadRect box = visual->bounds();
            // Strict comparisons: a box that just touches the window's edge is still drawn.
            outside = box.right < window.left || box.left > window.right || box.bottom < window.top ||
                      box.top > window.bottom;
        }
        visual->setCulled(outside);
        culledLastFrame_ += outside ? 1 : 0;
    }
    culledMost_ = std::max(culledMost_, culledLastFrame_);
    // Adds up over the frames, while culledMost_ keeps the highest count of a single frame.
    culledDraws_ += culledLastFrame_;
}

void BattleVisualRegistry::startSceneHighlight(const GameData* row, int32_t strength, int32_t periodTicks,
                                               int32_t delayTicks, int32_t keepCount, int32_t seconds) {
    if (row == nullptr || seconds <= 0) {
        return;
    }
    // Has to run while highlight_ still names the old row, since that row is how the tinted
    // objects are found. Only the count of starts is carried over the reset below.
    clearSceneHighlight();
    const int32_t started = highlight_.started + 1;
    highlight_ = SceneHighlight();
    highlight_.row = row;
    // The strength is added to colour channels held in a byte, hence the range 0 to 255.
    highlight_.strength = std::clamp(strength, 0, 255);
    highlight_.periodTicks = std::max(periodTicks, 1);
    highlight_.delayTicks = std::max(delayTicks, 0);
    highlight_.keepCount = keepCount;
    highlight_.seconds = static_cast<float>(seconds);
    highlight_.running = true;
    highlight_.started = started;
}

// A smooth wave from 0 to 1 and back, with 0.05 seconds to a tick. A period of 20 ticks lasts one
// second: 0 at the start, 0.5 after a quarter second, 1 at half a second. Raising the period to at
// least 1 keeps the division from meeting zero.
float BattleVisualRegistry::highlightPulse(float elapsed, int32_t periodTicks) {
    const double period = static_cast<double>(std::max(periodTicks, 1)) * 0.05;
    return static_cast<float>(0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(elapsed) / period));
}

// Sets the added colour of the row's objects back to 0 on their main holders. The loop ends when
// nthWithRow() finds no further object. The highlight's own state is left as it is.
void BattleVisualRegistry::clearSceneHighlight() {
    if (set_ == nullptr || highlight_.row == nullptr) {
        return;
    }
    const std::vector<ClientBattleObject*> shown = shownObjects();
    for (int32_t n = 0; ClientBattleObject* object = BattleEffectList::nthWithRow(shown, highlight_.row, n); ++n) {
        BattleVisual* visual = object->getVisual();
        if (visual != nullptr && visual != BattleVisual::placeholder()) {
            ColorTransform& colour = visual->mainHolder().colorTransform();
            colour.addRed = colour.addGreen = colour.addBlue = 0;
        }
    }
}

std::vector<ClientBattleObject*> BattleVisualRegistry::shownObjects() const {
    std::vector<ClientBattleObject*> shown;
    if (set_ != nullptr) {
        shown.reserve(set_->objects.size());
        for (const auto& object : set_->objects) {
            shown.push_back(object.get());
        }
    }
    return shown;
}

void BattleVisualRegistry::updateSceneHighlight(float dt) {
    if (!highlight_.running || set_ == nullptr) {
        return;
    }
    highlight_.elapsed += std::max(dt, 0.0f);
    const std::vector<ClientBattleObject*> shown = shownObjects();
    const int32_t left = BattleEffectList::countWithRow(shown, highlight_.row);
    // The delay counts towards the total time, so a long delay leaves less time for pulsing. The
    // highlight also ends early: with a keepCount of 1 it stops once a single object of the row is
    // left.
    if (highlight_.elapsed >= highlight_.seconds || left <= highlight_.keepCount) {
        // Without this the objects would keep the tint of the last pulse.
        clearSceneHighlight();
        highlight_.running = false;
        highlight_.lit = 0;
        return;
    }
    // A delay of 10 ticks holds the first pulse back for 0.5 seconds.
    const float since = highlight_.elapsed - static_cast<float>(highlight_.delayTicks) * 0.05f;
    if (since < 0.0f) {
        return;
    }
    // Fits a byte, because the strength is at most 255 and the pulse at most 1. A strength of 200
    // adds 100 at a quarter of the period.
    const auto add = static_cast<uint8_t>(std::lround(highlight_.strength * highlightPulse(since, highlight_.periodTicks)));
    highlight_.lit = 0;
    for (int32_t n = 0; n < left; ++n) {
        ClientBattleObject* object = BattleEffectList::nthWithRow(shown, highlight_.row, n);
        BattleVisual* visual = object != nullptr ? object->getVisual() : nullptr;
        if (visual != nullptr && visual != BattleVisual::placeholder()) {
            ColorTransform& colour = visual->mainHolder().colorTransform();
            colour.addRed = colour.addGreen = colour.addBlue = add;
            ++highlight_.lit;
        }
    }
    // Counts frames in which something was lit, not objects.
    highlight_.litFrames += highlight_.lit > 0 ? 1 : 0;
    highlight_.mostLit = std::max(highlight_.mostLit, highlight_.lit);
}

void BattleVisualRegistry::dimEffectsForResult() {
    // A negative value means not dimmed yet. The first call replaces it with the number of effects
    // at that moment, so later calls do nothing.
    if (effectsDimmed_ >= 0) {
        return;
    }
    effectsDimmed_ = playedEffects_.count();
    playedEffects_.forwardToAll(kResultDimPermille, kResultDimMs);
}

void BattleVisualRegistry::clearEffects() {
    // Comes before the lists are emptied, because the sound ids needed to stop the sounds are kept
    // in the hit records.
    stopEffectSounds();
    effects_.clear();
    playedEffects_.clear();
}

void BattleVisualRegistry::stopEffectSounds() {
    for (Effect& effect : effects_) {
        if (effect.soundEntryId >= 0) {
            SoundManager::instance().stopSound(effect.soundEntryId);
            // Forgetting the id keeps a second call from stopping the same entry again. The
            // records themselves stay and run out in update().
            effect.soundEntryId = -1;
        }
        effect.soundPlaying = false;
    }
    playedEffects_.stopAllSounds();
}

// Records a hit and, if wanted, plays the hit sound. It adds no picture itself; objectRemoved()
// and breakTile() spawn that separately.
void BattleVisualRegistry::startEffect(int32_t x, int32_t y, float seconds, bool withSound) {
    constexpr size_t kMaxEffects = 256;
    if (effects_.size() >= kMaxEffects) {
        // The oldest hit goes; its effect row is stopped so that a looping part of it cannot run forever.
        if (BattleEffect* group = playedEffects_.find(effects_.front().groupId)) {
            group->stop();
        }
        // Records are appended at the back, so the front one is the oldest. This keeps the list at
        // 256 at most.
        effects_.erase(effects_.begin());
    }
    Effect effect{x, y, seconds, withSound};
    if (withSound) {
        DataTable* sounds = DataTables::getTable(4);
        const auto* row = sounds != nullptr ? dynamic_cast<const Table04Data*>(sounds->findByNameSilent(String(kHitSoundRow)))
                                            : nullptr;
        // A missing table, row or sound entry leaves the hit silent, but it is recorded all the
        // same. The id is kept so that stopEffectSounds() can end the sound early.
        if (const SoundEntry* entry = row != nullptr ? SoundManager::instance().playSoundEntry(row, -1, -1, 1.0f, 0.0f, 1.0f)
                                                     : nullptr) {
            effect.soundEntryId = entry->id;
        }
    }
    // Must be the last step: objectRemoved() relies on the new record being at the back.
    effects_.push_back(effect);
}

// Counts real visuals, leaving out the placeholder. A negative kind counts them for objects of any
// kind, which is what the overload without arguments uses.
int32_t BattleVisualRegistry::liveVisuals(int32_t kind) const {
    int32_t n = 0;
    if (set_ == nullptr) {
        return 0;
    }
    for (const auto& object : set_->objects) {
        const BattleVisual* visual = object->getVisual();
        n += visual != nullptr && visual != BattleVisual::placeholder() && (kind < 0 || object->kind() == kind) ? 1 : 0;
    }
    return n;
}

int32_t BattleVisualRegistry::liveVisuals() const { return liveVisuals(-1); }

int32_t BattleVisualRegistry::effectSoundsPlaying() const {
    return static_cast<int32_t>(std::count_if(effects_.begin(), effects_.end(), [](const Effect& e) { return e.soundPlaying; }));
}

} // namespace ql
