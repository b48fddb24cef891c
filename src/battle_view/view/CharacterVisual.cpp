#include "battle_view/view/CharacterVisual.h"

#include <algorithm>
#include <cmath>

#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "models/ModelMaterial.h"
#include "scene3d/ModelHolder.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/TileMapView.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/WidgetScreens.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "app/SoundManager.h"
#include "battle/CharacterObject.h"
#include "battle/ObjectRow.h"
#include "battle/BattleUtilities.h"
#include "battle/TileMap.h"
#include "core/BattleRandom.h"
#include "core/LocalizedText.h"
#include "ui/ClipInit.h"

namespace ql {

namespace {
int32_t gCharacterVisualsMade = 0;
int32_t gCharacterVisualPhase = 0;
CharacterVisual::Activity gCharacterVisualActivity;
constexpr float kCharacterVisualPi = 3.14159265358979f;

// The stored rows by number: the data's cached effect rows in their order (3..32, 36, 37, 90..111). Rows 1
// to 32 are the status, marker, linked and carried effects; 33 the score pose, 37 to 40 status D's
// variants, 45 to 48 the first other status, 49 to 51 the healing levels.
int32_t characterVisualCachedRowOf(int32_t n) {
    if (n >= 1 && n <= 30) return n + 2;
    if (n == 31 || n == 32) return n + 5;
    if (n >= 33 && n <= CharacterVisual::kStoredEffectRows) return n + 57;
    return -1;
}
} // namespace

CharacterVisual::Activity& characterVisualActivity() { return gCharacterVisualActivity; }
const CharacterVisual::Activity& CharacterVisual::activity() { return gCharacterVisualActivity; }

const Table07Data* CharacterVisual::effectRowNamed(const String& name) {
    return name.isEmpty() ? nullptr : dynamic_cast<const Table07Data*>(DataTables::findInTable(name, 7, nullptr));
}

const Table07Data* CharacterVisual::storedEffectRow(int32_t n) {
    const int32_t cached = characterVisualCachedRowOf(n);
    return cached < 0 ? nullptr : dynamic_cast<const Table07Data*>(DataTables::getCachedRow(cached));
}

int32_t CharacterVisual::fillFrame(int32_t frames, int32_t v, int32_t m) {
    const int64_t last = std::max(frames, 1) - 1;
    const int64_t part = m > 0 ? last * std::clamp<int64_t>(v, 0, m) / m : 0;
    return static_cast<int32_t>(last - part);
}

bool CharacterVisual::statusActive(int32_t slot) const {
    return slot >= 0 && slot < kStatusEffectSlots && statusEffects[static_cast<size_t>(slot)].effectId != BattleEffectList::kNoEffect;
}

void CharacterVisual::startStatus(int32_t slot, int32_t how, int32_t stopMode, int32_t altStopMode, const Table07Data* row) {
    if (slot < 0 || slot >= kStatusEffectSlots) return;
    StatusEffectSlot& entry = statusEffects[static_cast<size_t>(slot)];
    if (entry.effectId != BattleEffectList::kNoEffect) return;
    BattleEffect* effect = nullptr;
    if (how == 1) {
        effect = spawnLoopingEffectTurned(row, false);
    } else if (how == 0) {
        effect = spawnLoopingEffect(row);
    }
    entry.effectId = effect != nullptr && effectList() != nullptr ? effectList()->lastSpawnedId() : BattleEffectList::kNoEffect;
    entry.stopMode = stopMode;
    entry.altStopMode = altStopMode;
    if (entry.effectId != BattleEffectList::kNoEffect) ++gCharacterVisualActivity.statusEffectsStarted;
}

void CharacterVisual::stopStatus(int32_t slot, bool useAlt) {
    if (slot < 0 || slot >= kStatusEffectSlots) return;
    StatusEffectSlot& entry = statusEffects[static_cast<size_t>(slot)];
    if (entry.effectId == BattleEffectList::kNoEffect) return;
    if (BattleEffectList* effects = effectList()) {
        const int32_t mode = useAlt ? entry.altStopMode : entry.stopMode;
        if (mode == 0) {
            effects->remove(entry.effectId);
        } else if (mode == 2) {
            effects->stopWithSounds(entry.effectId);
        } else {
            effects->stop(entry.effectId);
        }
    }
    entry.effectId = BattleEffectList::kNoEffect;
}

void CharacterVisual::setTrailEffects(bool on) {
    BattleEffectList* effects = effectList();
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    for (int32_t i = 0; i < kTrailEffects; ++i) {
        int32_t& id = trailEffectIds[static_cast<size_t>(i)];
        if (!on) {
            if (effects != nullptr) effects->stop(id);
            id = BattleEffectList::kNoEffect;
            continue;
        }
        const Table07Data* trail = row != nullptr ? row->getTrailEffect(i + 1, skin) : nullptr;
        if (trail == nullptr || id != BattleEffectList::kNoEffect || effects == nullptr || !canShowEffect(trail)) continue;
        if (effects->spawn(trail, 0, 0, 0, !isOwnTeam(), isLocalPlayersObject(), this, 1) != nullptr) {
            id = effects->lastSpawnedId();
        }
    }
}

void CharacterVisual::resetPhaseOffset() { gCharacterVisualPhase = 0; }

int32_t CharacterVisual::nextPhaseOffset() {
    const int32_t phase = gCharacterVisualPhase;
    gCharacterVisualPhase = gCharacterVisualPhase <= 230 ? gCharacterVisualPhase + 25 : 0;
    return phase;
}

CharacterVisual::CharacterVisual(const ClientBattleObject& object, const VisualScene* scene, BattleEffectList* effects)
    : BattleVisual(object, scene, effects), overlay_(std::make_unique<VisualHolder>(scene, this)),
      barHolder_(std::make_unique<VisualHolder>(scene, this)), statusHolder_(std::make_unique<VisualHolder>(scene, this)),
      numberHolder_(std::make_unique<VisualHolder>(scene, this)) {
    const auto* row = dynamic_cast<const CharacterData*>(object.getData());
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    // The skin shown: in a battle the owner player's, else the row's own.
    const BattlePlayerEntry* skinOwner = state != nullptr ? state->player(object.ownerIndex) : nullptr;
    SkinFallbacks fallbacks;
    if (state != nullptr) {
        fallbacks.eventOption = state->hasBattleOption(kEventSkinOption);
        const TileMapView* arena = manager->visualRegistry != nullptr ? manager->visualRegistry->tileMapView() : nullptr;
        if (arena != nullptr) {
            std::copy(arena->defaultSkins.begin(), arena->defaultSkins.end(), fallbacks.arenaDefaults.begin());
        }
        fallbacks.environment = processEnvironment();
    }
    const SkinChoice shownSkin = chooseSkin(row, object.rowKind(), skinOwner, fallbacks);
    skin = shownSkin.skin;
    skinSource = shownSkin.source;
    skinRow = skin != nullptr ? skin->getPartner().get() : nullptr;
    ++gCharacterVisualActivity.skinsBySource[static_cast<size_t>(skinSource)];
    // Without a battle the visual shows the viewer's own character; in one, the state names it.
    // The set being decoded names its own object before the state takes it over at the end of the decode.
    const bool ownInSet = object.set != nullptr && object.set->ownObjectId != 0 && object.set->ownObjectId == object.id;
    isControlled = state == nullptr || state->ownObjectId == object.id || ownInSet;
    if (state != nullptr && isControlled) {
        gCharacterVisualActivity.controlledSkin = skin;
        gCharacterVisualActivity.controlledSkinSource = static_cast<int32_t>(skinSource);
    }
    const int32_t category = object.rowKind();
    if (state != nullptr && object.ownerIndex >= 0 && (category == 0 || category == 15)) {
        if (const BattlePlayerEntry* owner = state->player(object.ownerIndex)) {
            name = owner->name;
            nameIsTextKey = isLocalizationKeyName(owner->name);
        }
    } else if (state != nullptr && category == 12) {
        // A team's object is named by what its team has.
        name = teamObjectName(*state, object.team);
    }
    // The model's tint: the battle's kept-colour option (kKeptColourOption) gives flag A.
    TintInputs inputs;
    inputs.battle = state != nullptr;
    inputs.tintOption = state != nullptr && state->hasBattleOption(kKeptColourOption);
    inputs.category = category;
    inputs.hasBodyRow = row != nullptr && row->getBodyRow() != nullptr;
    inputs.rowTintFlag = row != nullptr && row->getTintFlag();
    inputs.rowCustomTint = row != nullptr && row->getCustomTint();
    inputs.ownTeamControlled = isOwnTeam() && isControlled;
    flagA = tintFlagA(inputs);
    flagB = tintFlagB(inputs);
    tint = chooseTint(inputs);
    modelTint.mulR = tint.r;
    modelTint.mulG = tint.g;
    modelTint.mulB = tint.b;
    modelTint.alpha = 1.0f;
    // The visual owns the character's 3-D model when its skin names a model file; under the kept-colour
    // option (flag A) every piece of it draws with one override material (a companion's by its own name).
    if (const Table29Data* appearance = CharacterModel::modelAppearanceOf(skin)) {
        if (flagA) keptColourMaterial_ = makeKeptColourMaterial(flagB);
        model_ = std::make_unique<CharacterModel>(this, row, appearance, String(), false, keptColourMaterial_.get(),
                                                  flagB ? character_materials::kCompanionSuffix : nullptr);
        if (keptColourMaterial_ != nullptr) ++gCharacterVisualActivity.keptColourMaterials;
    }
    // A character without a model shows a 2-D body with its shadow and silhouette.
    if (model_ == nullptr && row != nullptr) {
        const float rowScale = row->getScaleFactor1();
        shapeFlatBody(*row, std::isfinite(rowScale) && rowScale > 0.0f ? rowScale : 1.0f);
        makeFlatBodyClips(*row);
        ++gCharacterVisualActivity.flatBodies;
    }
    if (model_ != nullptr && (flagA || flagB || inputs.rowCustomTint)) ++gCharacterVisualActivity.tintedModels;
    if (model_ != nullptr && flagA) ++gCharacterVisualActivity.keptColourTints;
    // In a battle, a character whose row has a bar row carries its bars, status clip and ground overlay.
    if (state != nullptr && row != nullptr && row->hasBarRow()) buildBars(object, *row, *state);
    // A player's main character carries its owner's rank row.
    if (state != nullptr) buildRankRow(object, *state);
    // The model's pieces draw with materials of their own, set up for this character.
    if (model_ != nullptr && keptColourMaterial_ == nullptr) setupCharacterMaterials(*this, String());
    phaseOffset = nextPhaseOffset();
    ++gCharacterVisualsMade;
}

namespace {
int32_t gProcessEnvironment = 0;
} // namespace

CharacterVisual::SkinChoice CharacterVisual::chooseSkin(const CharacterData* row, int32_t category,
                                                        const BattlePlayerEntry* owner) {
    return chooseSkin(row, category, owner, SkinFallbacks());
}

void CharacterVisual::setProcessEnvironment(int32_t slot) { gProcessEnvironment = slot; }

int32_t CharacterVisual::processEnvironment() { return gProcessEnvironment; }

CharacterVisual::SkinChoice CharacterVisual::chooseSkin(const CharacterData* row, int32_t category,
                                                        const BattlePlayerEntry* owner, const SkinFallbacks& fallbacks) {
    if (owner != nullptr && row != nullptr) {
        SkinChoice fromPlayer{dynamic_cast<const Table29Data*>(owner->chosenSkin), SkinSource::kChosen};
        if (fromPlayer.skin == nullptr) {
            fromPlayer = {dynamic_cast<const Table29Data*>(owner->currentCharacterSkin()), SkinSource::kCharacterEntry};
        }
        if (fromPlayer.skin != nullptr && category != 0 && category != 15) {
            // The player's other characters wear what its skin links for them.
            const Table44Data* definition = fromPlayer.skin->getPartner().get();
            fromPlayer = {definition != nullptr ? definition->linkedSkin(row->getLinkedSkinChoice()) : nullptr,
                          SkinSource::kLinked};
        } else if (fromPlayer.skin != nullptr) {
            // A skin made for another character (or, naming none, one the player does not play now) is not
            // worn by this one.
            const Table44Data* definition = fromPlayer.skin->getPartner().get();
            const GameData* dressed = definition != nullptr ? static_cast<const GameData*>(definition->character.get()) : nullptr;
            if (dressed == nullptr) dressed = owner->currentCharacterRow();
            if (dressed != row) fromPlayer.skin = nullptr;
        }
        if (fromPlayer.skin != nullptr) return fromPlayer;
    }
    if (row != nullptr) {
        const auto skinNamed = [row](const char* name) {
            return dynamic_cast<const Table29Data*>(DataTables::findInTable(String(name), 29, row));
        };
        const auto arenaDefault = [&fallbacks](size_t i) { return dynamic_cast<const Table29Data*>(fallbacks.arenaDefaults[i]); };
        const bool eventCharacter = row->getName() == kEventSkinCharacter;
        if (eventCharacter && fallbacks.eventOption) {
            if (const Table29Data* skin = skinNamed(kEventSkinName)) return {skin, SkinSource::kEventSkin};
        }
        if (eventCharacter && arenaDefault(0) != nullptr) return {arenaDefault(0), SkinSource::kArenaDefault};
        if (category == kSkinCategoryEnvironment && fallbacks.environment == kTestEnvironment) {
            if (const Table29Data* skin = skinNamed(kEnvironmentSkinName)) return {skin, SkinSource::kEnvironmentSkin};
        }
        if (category == kSkinCategoryEnvironment && arenaDefault(1) != nullptr) {
            return {arenaDefault(1), SkinSource::kArenaDefault};
        }
        if (row->getName() == kArenaSkinCharacter && arenaDefault(2) != nullptr) {
            return {arenaDefault(2), SkinSource::kArenaDefault};
        }
    }
    const Table29Data* own = row != nullptr ? row->getDefaultAppearance() : nullptr;
    return SkinChoice{own, own != nullptr ? SkinSource::kRowDefault : SkinSource::kNone};
}

const char* CharacterVisual::skinSourceName(SkinSource source) {
    switch (source) {
    case SkinSource::kChosen: return "the player's chosen skin";
    case SkinSource::kCharacterEntry: return "its character entry's skin";
    case SkinSource::kLinked: return "a skin linked by its owner's";
    case SkinSource::kRowDefault: return "its row's own skin";
    case SkinSource::kEventSkin: return "the battle's event skin";
    case SkinSource::kArenaDefault: return "the arena's default skin";
    case SkinSource::kEnvironmentSkin: return "the test environment's skin";
    case SkinSource::kNone: break;
    }
    return "no skin";
}

CharacterVisual::~CharacterVisual() {
    // The holders let go of the bar clips before the clips go.
    releaseBars();
}

bool CharacterVisual::tintFlagA(const TintInputs& in) {
    return in.battle && in.tintOption && in.category != 6 && in.category != 10 && !in.hasBodyRow && !in.rowTintFlag;
}

bool CharacterVisual::tintFlagB(const TintInputs& in) { return in.battle && in.category == 18; }

CharacterVisual::Tint CharacterVisual::chooseTint(const TintInputs& in) const {
    if (tintFlagA(in)) return Tint{0.7f, 1.0f, 1.0f};
    if (tintFlagB(in)) return Tint{0.9f, 0.1f, 0.9f};
    if (in.rowCustomTint) return specialTint;
    return in.ownTeamControlled ? ownTint : otherTint;
}

bool CharacterVisual::resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const {
    const SceneNode* node = model_ != nullptr && model_->draw != nullptr ? model_->draw->worldNode() : nullptr;
    if (node == nullptr || name.isEmpty()) return false;
    if (!model_->findAttachmentPoint(name, node->worldMatrix, px, py, h, s)) return false;
    ++gCharacterVisualActivity.namedPointsFound;
    return true;
}

int32_t CharacterVisual::effectDirection() const {
    if (model_ == nullptr || !std::isfinite(model_->bodyYaw)) return 0;
    return static_cast<int32_t>(180.0f - std::fmod(model_->bodyYaw, 360.0f));
}

void CharacterVisual::drawnHolders(std::vector<DrawnHolder>& out) const {
    out.push_back({&mainHolder(), layer(), static_cast<uint8_t>(layerFlag())});
    if (model_ == nullptr || overlayClip != nullptr) out.push_back({overlay_.get(), 1, 1});
    if (underHolderLayer() >= 0) out.push_back({&underHolder(), underHolderLayer(), static_cast<uint8_t>(underHolderFlag())});
    if (barClip != nullptr) out.push_back({barHolder_.get(), 6, 0});
    // The damage numbers come and go; their holder stands in the bar's layer from the start, after the bar.
    out.push_back({numberHolder_.get(), 6, 0});
    if (statusClip != nullptr) out.push_back({statusHolder_.get(), statusLayer, 1});
}

void CharacterVisual::shapeFlatBody(const CharacterData& row, float scale) {
    bodyClip = ClipShape{};
    bodyClip.present = true;
    bodyClip.scaleX = bodyClip.scaleY = scale;
    // The shadow: the body's shape turned upside down on the ground, placed and skewed by the row.
    shadowClip = ClipShape{};
    shadowClip.present = true;
    shadowClip.scaleX = scale * row.getShadowShape(0);
    shadowClip.scaleY = -std::fabs(scale * row.getShadowShape(1));
    shadowClip.x = shadowBaseX = row.getShadowShape(2);
    shadowClip.y = shadowBaseY = row.getShadowShape(3);
    shadowClip.skew = row.getShadowShape(4);
    shadowClip.colour = ColourTransform{};
    // The silhouette: black, a little larger, behind the body in layer 4.
    silhouetteClip = ClipShape{};
    silhouetteClip.present = true;
    silhouetteClip.scaleX = silhouetteClip.scaleY = scale * 1.06f;
    silhouetteClip.colour = ColourTransform{0, 0, 0, 0, 0, 0};
    silhouetteClip.layer = 4;
    silhouetteClip.flag = 0;
}

void CharacterVisual::makeFlatBodyClips(const CharacterData& row) {
    const String& file = row.getBodyClip();
    if (file.isEmpty() || !isClipFileRegistered(file)) return;
    const bool own = isOwnTeam();
    bodyContent = createExportedClip(file, row.getBodyExport(own));
    if (bodyContent == nullptr) return;
    shadowContent = createExportedClip(file, row.getBodyShadowExport(own));
    silhouetteContent = createExportedClip(file, row.getBodyExport(own));
    mainHolder().setContent(bodyContent.get());
    if (shadowContent != nullptr) overlay_->setContent(shadowContent.get());
    if (silhouetteContent != nullptr) underHolder().setContent(silhouetteContent.get());
    ++gCharacterVisualActivity.flatBodyClips;
    showFlatBody();
}

namespace {
// A clip takes its shape: place, scale, skew (x moves by skew x y) and colour.
void shapeClip(MovieClip* clip, const CharacterVisual::ClipShape& shape, const CharacterVisual::ColourTransform& colour) {
    if (clip == nullptr) return;
    Matrix2x3 m;
    m.a = shape.scaleX;
    m.d = shape.scaleY;
    m.c = shape.skew * shape.scaleY;
    m.tx = shape.x;
    m.ty = shape.y;
    clip->setMatrix(m);
    ColorTransform c;
    const auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    c.multiplyRed = byte(colour.mulR);
    c.multiplyGreen = byte(colour.mulG);
    c.multiplyBlue = byte(colour.mulB);
    c.addRed = byte(colour.addR);
    c.addGreen = byte(colour.addG);
    c.addBlue = byte(colour.addB);
    c.setAlpha(std::clamp(shape.alpha, 0.0f, 1.0f));
    clip->setColorTransform(c);
}
} // namespace

void CharacterVisual::showFlatBody() {
    shapeClip(bodyContent.get(), bodyClip, bodyColour);
    shapeClip(shadowContent.get(), shadowClip, shadowClip.colour);
    shapeClip(silhouetteContent.get(), silhouetteClip, silhouetteClip.colour);
}

void CharacterVisual::release() {
    // Each status effect stops by its alternative stop mode.
    for (int32_t slot = 0; slot < kStatusEffectSlots; ++slot) stopStatus(slot, true);
    if (BattleEffectList* effects = effectList()) {
        for (int32_t id : trailEffectIds) {
            effects->stop(id);
        }
        effects->remove(markerEffectIdA);
        effects->remove(markerEffectIdB);
    }
    removeAttackEffects();
    underHolder().takeContent();
    mainHolder().takeContent();
    overlay_->takeContent();
    barHolder_->takeContent();
    statusHolder_->takeContent();
    releaseBars();
    bodyContent.reset();
    shadowContent.reset();
    silhouetteContent.reset();
    model_.reset();
    BattleVisual::release();
    resetToConstructionDefaults();
}

void CharacterVisual::resetToConstructionDefaults() {
    shown = FrameState{};
    statusEffects.fill(StatusEffectSlot{});
    trailEffectIds.fill(BattleEffectList::kNoEffect);
    markerEffectId = markerEffectIdA = markerEffectIdB = BattleEffectList::kNoEffect;
    pendingShotFlag = false;
    pendingShotValue = 0;
    pendingShotElapsed = pendingShotDuration = 0.0f;
    pendingShotRow = nullptr;
    bodyColour = ColourTransform{};
    fallbackColour = ColourTransform{};
    bodyClip = shadowClip = silhouetteClip = ClipShape{};
    shadowBaseX = shadowBaseY = 0.0f;
    look = Shown{};
    animationState = 2;
    attackPoseRequested = poseStarted = false;
    footstepTimer = elapsed = 0.0f;
    footstepSide = 0;
    wasLocked = hadAttack = burstActive = false;
    lastAttack = burstAttack = nullptr;
    lastAttackId = 0;
    lastAttackType = -1;
    lastShotCharge = -1;
    lastAttackLockSeen = kLockUnseen;
    attackEffectA = attackEffectB = BattleEffectList::kNoEffect;
    burstCount = 0;
    burstTimer = burstInterval = scoreTime = 0.0f;
    modifierCounter = -1;
    firstFrame = snapFacing = holdTarget = wasFullAmmo = true;
    lastHp = lastMaxHp = lastLevel = lastCarried = lastPickupCount = lastFriendlyScore = attackClock = starTick = -1;
    starCount = 0;
    starScaleBase = 100.0f;
    // What the construction chose for the character: its tint and flags, skin, name, control and layer.
    tint = Tint{};
    flagA = flagB = false;
    skinRow = nullptr;
    skin = nullptr;
    skinSource = SkinSource::kNone;
    name = String();
    nameIsTextKey = false;
    isControlled = true;
    layerNumber = 4;
    phaseOffset = 0;
}

void CharacterVisual::setPendingShot(bool flag, int32_t value, int32_t durationMs, const GameData* attackRow) {
    pendingShotFlag = flag;
    pendingShotValue = value;
    pendingShotDuration = static_cast<float>(durationMs) / 1000.0f;
    pendingShotElapsed = 0.0f;
    pendingShotRow = attackRow;
}

void CharacterVisual::update(const ClientBattleObject& object, float dt) {
    BattleVisual::update(object, dt);
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    preUpdate(step);
    const auto* character = dynamic_cast<const ClientCharacterObject*>(&object);
    if (character == nullptr) {
        firstFrame = false;
        return;
    }
    if (firstFrame && model_ != nullptr) {
        // Appearances of model mode 2 show their trail effects the whole time.
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        if (row != nullptr && row->getModelMode(model_->appearanceRow) == 2) setTrailEffects(true);
    }
    // A character with its own death effect leaves nothing behind it: in a battle its holders show exactly
    // while it lives.
    if (const auto* row = dynamic_cast<const CharacterData*>(dataRow()); row != nullptr && !row->getDeathEffect().isEmpty()) {
        const bool shownNow = getClientBattleManager() == nullptr || character->isAlive();
        mainHolder().setVisible(shownNow);
        underHolder().setVisible(shownNow);
        if (VisualHolder* overlay = overlayHolder()) overlay->setVisible(shownNow);
    }
    // A body of its own: the shadow on the ground shrinks to half as the body rises to its top height.
    if (const auto* row = dynamic_cast<const CharacterData*>(dataRow()); row != nullptr && row->getBodyRow() != nullptr) {
        if (VisualHolder* overlay = overlayHolder()) {
            overlay->setScale(bodyShadowScale(row->getBarSize(), character->z, row->getBodyRow()->getMaxHeight()));
        }
    }
    // The tile under the character: in a battle the arena map's cell (does it hide?), else the record's
    // cover flag. The bar's warn colour and the alpha read it.
    {
        const ClientBattleManager* manager = getClientBattleManager();
        const TileMap* map = manager != nullptr && manager->state() != nullptr && manager->visualRegistry != nullptr
                                 ? manager->visualRegistry->arenaMap
                                 : nullptr;
        look.coverTile = map != nullptr ? isCoverTile(map, character->x, character->y) : character->inCover;
    }
    // The bar follows the character only while it has its body (a character without one shows no bar).
    if (barBody != nullptr) updateHealthBar(step);
    const float hitFlashBefore = shown.hitFlash;
    const float greenFlashBefore = shown.greenFlash;
    shown.hitFlash = std::max(0.0f, shown.hitFlash - hitFlashDecay * step);
    shown.greenFlash = std::max(0.0f, shown.greenFlash - step);
    shown.recoilTime = std::max(0.0f, shown.recoilTime - 3.0f * step);
    shown.landingCooldown = std::max(0.0f, shown.landingCooldown - 4.0f * step);
    shown.greyTime = std::max(0.0f, shown.greyTime - 2.0f * step);
    trackAngles(step);
    // In a battle: the status clip's markers.
    if (getClientBattleState() != nullptr) {
        updateStatusMarkers(*character);
    }
    // The own player's hit feedback: a newer hit of the local player plays the effect of its strength.
    if (isControlled) {
        const ClientBattleState* state = getClientBattleState();
        const BattlePlayerEntry* local = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
        if (local != nullptr && local->hitLevel > 0 && local->hitTick > shown.lastPlayerEffectStamp) {
            if (const BattleEffectList* effects = effectList()) effects->playPlayerEffect(local->hitLevel, *character);
            shown.lastPlayerEffectStamp = local->hitTick;
        }
    }
    shown.shakeX = shown.shakeY = shown.shakeTilt = 0.0f;
    // Alpha: hidden objects vanish, concealed ones (in cover, unseen) show faint; in cover but seen, only
    // the kinds that stand out stay whole. Visibility is in tenths.
    const bool hidden = character->visibility <= 0;
    const bool concealed = character->inCover && !character->revealed;
    const float f = character->visibility / 10.0f > 0.999f ? 1.0f : std::max(0.0f, character->visibility / 10.0f);
    float e = 1.0f;
    if (hidden) {
        e = 0.0f;
    } else if (concealed) {
        e = 0.2f;
    } else if (look.coverTile && !character->specialMove && !character->stunned && !hasBodyRow()) {
        const int32_t category = character->rowKind();
        e = category == 6 || category == 11 || category == 12 || category == 20 ? 1.0f : 0.5f;
    }
    look.alpha = std::min(f, e);
    // A watched battle (a spectator, a replay) shows every side's parts as faint as its body.
    const ClientBattleState* viewed = getClientBattleState();
    const bool watched = viewed != nullptr && (viewed->viewerKind == 1 || viewed->viewerKind == 2);
    look.partAlpha = watched || concealed ? look.alpha : (hidden ? look.alpha : f);
    look.barAlpha = f;
    bodyClip.alpha = silhouetteClip.alpha = look.alpha;
    updateBodyColour(*character, step);
    updateStatusEffects(*character);
    updateEvents(*character);
    if (const ClientBattleState* state = getClientBattleState()) {
        updateModeCounters(*character, *state);
        updateRankRow(*character, *state, step);
    }
    updateShakes(hitFlashBefore, greenFlashBefore, step);
    if (model_ != nullptr) {
        const float h = hitFlashBefore * 0.8f;
        updateModelColours(h <= 0.0f ? greenFlashBefore * 0.8f : 0.0f);
    }
    if (isControlled && (character->stunned || character->shaking())) {
        if (ClientBattleManager* manager = getClientBattleManager()) manager->clearAutoAim();
    }
    placeShakenBody();
    showFlatBody();
    updateBarLook();
    updateHitReactions(step);
    // The super ring of the controlled character: shown while its player's super is ready, at the frame of
    // its appear span (it runs through once each time the super becomes ready, then holds).
    if (introMark != nullptr && introMark->isVisible() != look.introShown) introMark->setVisible(look.introShown);
    if (MovieClip* ring = ammoSegments.superRing) {
        ring->setVisible(look.readyShown);
        if (look.readyShown) ring->gotoAndStop(std::clamp(look.readyFrame, 0, std::max(ring->getFrameCount() - 1, 0)));
    }
    showBarClips();
    lastLevel = character->level;
    firstFrame = false;
    if (model_ != nullptr) {
        feedModel(*character);
        // The carried models act as the character comes to a stop, attacks or dashes.
        model_->followAction(animationState != 0 || character->activeAttack() != nullptr || wasLocked);
        model_->updateMotion(step);
    }
}

void CharacterVisual::updateModelColours(float flashGreen) {
    // The controlled character shows its tint as it is; others green up with a heal's flash, and enemies
    // take the alpha of their parts.
    modelTint.mulR = tint.r;
    modelTint.mulG = isControlled ? tint.g : tint.g + (flashGreen > 0.0f ? flashGreen * 1.2f : 0.0f);
    modelTint.mulB = tint.b;
    modelTint.alpha = isControlled || isOwnTeam() ? look.alpha : look.partAlpha;
    modelFlash.addR = static_cast<float>(bodyColour.addR) / 255.0f;
    modelFlash.addG = static_cast<float>(bodyColour.addG) / 255.0f;
    modelFlash.addB = static_cast<float>(bodyColour.addB) / 255.0f;
    modelFlash.mulR = static_cast<float>(bodyColour.mulR) / 255.0f;
    modelFlash.mulG = static_cast<float>(bodyColour.mulG) / 255.0f;
    modelFlash.mulB = static_cast<float>(bodyColour.mulB) / 255.0f;
    modelFlash.alpha = modelTint.alpha;
}

ColorTransform CharacterVisual::modelColour() const {
    // A tint of no colour at all (the construction's own and others' tint) leaves the model's colours.
    const bool tinted = modelTint.mulR > 0.0f || modelTint.mulG > 0.0f || modelTint.mulB > 0.0f;
    const float r = tinted ? modelTint.mulR : 1.0f;
    const float g = tinted ? modelTint.mulG : 1.0f;
    const float b = tinted ? modelTint.mulB : 1.0f;
    ColorTransform colour;
    colour.setMultiplyRgb(r * modelFlash.mulR, g * modelFlash.mulG, b * modelFlash.mulB);
    colour.setAddRgb(modelFlash.addR, modelFlash.addG, modelFlash.addB);
    colour.setAlpha(modelTint.alpha);
    return colour;
}

float CharacterVisual::barYOverModel(float barBaseY, int32_t sideMode, int32_t rowKind, float modelScale, float baseScale) {
    if (!(baseScale > 0.0f) || !std::isfinite(modelScale)) return barBaseY;
    const float k = sideMode == 1 ? 10.0f : rowKind == 5 ? 0.0f : 90.0f;
    return barBaseY - k * (modelScale / baseScale - 1.0f);
}

void CharacterVisual::updateBarLook() {
    // The bar's y: its base, raised as the model grows (a model without a base scale keeps the base); a
    // side-mode row's bar stays low over its model, a row of kind 5 keeps it where it is.
    if (model_ != nullptr) {
        const int32_t rowKind = object() != nullptr ? object()->rowKind() : -1;
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        look.barY = barYOverModel(shown.barBaseY, row != nullptr ? row->getSideMode() : 0, rowKind, model_->scale,
                                  model_->baseScale);
    } else {
        look.barY = shown.barBaseY;
    }
    switch (shown.barColourMode) {
    case 1:
        look.alternativeFill = 1;
        look.superBarShown = true;
        break;
    case 2:
        look.alternativeFill = 2;
        look.superBarShown = false;
        break;
    case 3:
        look.alternativeFill = 3;
        look.superBarShown = false;
        break;
    case 0:
        look.alternativeFill = 0;
        look.superBarShown = isControlled;
        break;
    default:
        break;
    }
}

void CharacterVisual::feedModel(const ClientCharacterObject& character) {
    CharacterPoseInputs& motion = model_->motion;
    // The yaws and the locomotion factor are the motion update's (from the tracked angles).
    motion.ownTeam = isOwnTeam();
    motion.speedBoosted = CharacterModel::isSpeedBoosted(getClientBattleState(), character);
    motion.gaugeKind = character.gaugeKind;
    motion.gaugeCurrent = character.gaugeCurrent;
    motion.gaugeNeeded = character.gaugeNeeded;
}

void CharacterVisual::updateBodyColour(const ClientCharacterObject& character, float dt) {
    ColourTransform& c = bodyColour;
    const ClientBattleState* state = getClientBattleState();
    const int32_t gameMode = state != nullptr ? state->gameMode : 0;
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const int32_t chargeTime = row != nullptr ? row->getChargeTime() : 0;
    const bool specialUnit = character.objectRow != nullptr && character.objectRow->specialFlag;
    const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
    const bool slowed = character.speedBonus < 0 || character.status('J');
    if (pulsesAtLastHitPoint(row, character.hitPoints)) {
        // The last hit point: the body pulses red about 4.8 times a second.
        shown.pulsePhase += dt * 30.0f;
        const int32_t v = static_cast<int32_t>((std::sin(shown.pulsePhase) + 1.0f) * 0.5f * 170.0f + 80.0f);
        const int32_t m = 255 - (v * 171 >> 9);
        c = ColourTransform{255, m, m, v, 0, 0};
    } else if (((gameMode == 10 || gameMode == 18) && specialUnit) || (gameMode == 11 && character.rowKind() == 12)) {
        static constexpr int32_t kByIndex[5][6] = {{255, 255, 255, 0, 0, 0},     {255, 120, 255, 30, 0, 30},
                                                   {255, 140, 140, 100, 0, 0},   {255, 255, 180, 150, 100, 0},
                                                   {255, 255, 255, 150, 150, 150}};
        const int32_t* v = kByIndex[character.colourIndex >= 1 && character.colourIndex <= 4 ? character.colourIndex : 0];
        c = ColourTransform{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (character.stunned) {
        // Frozen: the adds only; the multipliers stay as they were.
        shown.pulsePhase = 0.0f;
        shown.greyTime = 1.0f;
        c.addR = c.addG = c.addB = 170;
    } else if (character.rageLevel >= 1 && character.rowKind() != 1 &&
               std::none_of(character.modifiers.begin(), character.modifiers.end(),
                            [](const ClientCharacterObject::Modifier& m) { return m.type == kRageCalmingModifier; })) {
        c.addR = 200;
        c.addG = c.addB = 0;
    } else if (isGrey(character, owner)) {
        c.addR = c.addG = c.addB = 60;
    } else if (chargeTime >= 1) {
        // Red while the charge builds, green while it runs down, fading as the charge fills.
        const int64_t progress = std::clamp(character.chargeProgress, 0, chargeTime);
        const int32_t n = static_cast<int32_t>((chargeTime - progress) * 120 / chargeTime);
        const int32_t o = 255 - ((n >> 2) & 63);
        c = character.chargeSide ? ColourTransform{o, 255, o, 0, n, 0} : ColourTransform{255, o, o, n, 0, 0};
        ++(character.chargeSide ? gCharacterVisualActivity.chargeRunDownFrames : gCharacterVisualActivity.chargeBuildFrames);
    } else if (character.hasOtherStatus() || character.statusCount4() > 0) {
        const int32_t first = character.firstOtherStatus();
        c.addR = first == 2 ? 150 : (first == 8 ? 150 : 0);
        c.addG = first == 2 || first == 8 ? 150 : 100;
        c.addB = first == 8 ? 150 : 0;
    } else if (owner != nullptr && owner->stat(19) != -1 && character.specialMove && character.rowKind() == 0) {
        c.addR = c.addG = 150;
        c.addB = 0;
    } else if (slowed) {
        c.addR = 0;
        c.addG = 100;
        c.addB = 170;
    } else if (!character.status('H') && !character.status('B')) {
        if (gameMode == 7 && character.team == 1) {
            c.addR = c.addB = 80;
            c.addG = 0;
        } else {
            shown.pulsePhase = 0.0f;
            if (shown.greyTime > 0.0f) {
                c.addR = c.addG = c.addB = static_cast<int32_t>(shown.greyTime * 170.0f);
            } else if (row != nullptr && row->hasCustomColour()) {
                // The row's own colour.
                c = ColourTransform{row->getColourMul(0), row->getColourMul(1), row->getColourMul(2),
                                    row->getColourAdd(0), row->getColourAdd(1), row->getColourAdd(2)};
            } else {
                c.addR = c.addG = c.addB = 0;
            }
        }
    } else {
        c.addR = c.addB = 100;
        c.addG = 0;
    }
}

bool CharacterVisual::pulsesAtLastHitPoint(const CharacterData* row, int32_t hitPoints) {
    return row != nullptr && row->hasObjectRef2() && hitPoints == 1 && row->getSideKind() == kPulsingSideKind;
}

String CharacterVisual::teamObjectName(const ClientBattleState& state, int32_t team) {
    return localizedTextOr(kTeamObjectNameText, "<N>").replace(String(kTeamObjectNamePlaceholder), String::valueOf(state.getTeamScore(team)));
}

bool CharacterVisual::isGrey(const ClientCharacterObject& character, const BattlePlayerEntry* owner) {
    return character.upgradeCount > 0 || (owner != nullptr && owner->stat(129) > 0 && character.gaugeFull());
}

void CharacterVisual::updateStatusEffects(const ClientCharacterObject& character) {
    const ClientBattleState* state = getClientBattleState();
    // A status row of a skin when the slot starts: counted when it replaces the stored one.
    const auto startSkinStatus = [this](int32_t slot, int32_t how, int32_t stopMode, const Table07Data* fromSkin,
                                        const Table07Data* stored) {
        if (statusActive(slot)) return;
        startStatus(slot, how, stopMode, 0, fromSkin != nullptr ? fromSkin : stored);
        if (fromSkin != nullptr && statusActive(slot)) ++gCharacterVisualActivity.skinStatusEffects;
    };
    // Another player's status on the character: the status row of the skin of the player its path names,
    // else the stored row of the first such status. A body in an event battle (option 17) shows none of
    // them: it keeps the event body's stored row in the slot instead.
    const bool eventBody = hasBodyRow() && state != nullptr && state->hasBattleOption(kEventSkinOption);
    if (eventBody) {
        if (!statusActive(2)) startStatus(2, 0, 1, 0, storedEffectRow(kEventBodyStatusRow));
    } else if (character.hasOtherStatus()) {
        const BattlePlayerEntry* named = state != nullptr ? state->player(character.firstPathValue()) : nullptr;
        startSkinStatus(2, 0, 1, skinOtherStatusEffect(playerSkinRow(named)),
                        storedEffectRow(45 + std::clamp(character.firstOtherStatus(), 0, 3)));
    } else {
        stopStatus(2, false);
    }
    const int32_t count4 = character.statusCount4();
    if (count4 != shown.lastStatusLevel) {
        stopStatus(23, false);
        shown.lastStatusLevel = count4;
    }
    if (count4 > 0) startStatus(23, 0, 1, 0, storedEffectRow(count4 == 1 ? 49 : (count4 == 2 ? 50 : 51)));
    // The aura (the damage boosts running on the character) likewise, by its level.
    if (character.auraLevel != shown.lastAuraLevel) {
        stopStatus(24, false);
        shown.lastAuraLevel = character.auraLevel;
    }
    if (character.auraLevel > 0) {
        startStatus(24, 0, 1, 0, storedEffectRow(character.auraLevel == 1 ? 52 : (character.auraLevel == 2 ? 53 : 54)));
        if (statusActive(24)) gCharacterVisualActivity.auraLevelShown = std::max(gCharacterVisualActivity.auraLevelShown, character.auraLevel);
    }
    const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
    // The owner's shield: its characters show it while the player's character holds its shield up.
    if (owner != nullptr && owner->shieldUp) {
        const bool wasShown = statusActive(30);
        startStatus(30, 1, 1, 0, storedEffectRow(5));
        if (!wasShown && statusActive(30)) ++gCharacterVisualActivity.shieldEffects;
    } else {
        stopStatus(30, false);
    }
    // Rage shows while the owner's rage value is on (without a battle: always).
    if (character.rageLevel > 0 && (state == nullptr || (owner != nullptr && owner->stat(7) > 0))) {
        startStatus(10, 0, 1, 0, storedEffectRow(6));
    } else {
        stopStatus(10, false);
    }
    // Mode 19: the players the mode lists show their main characters marked.
    const bool listedInMode = state != nullptr && state->gameMode == 19 && character.rowKind() == 0 && character.ownerIndex >= 0 &&
                              std::find(state->modePlayers.begin(), state->modePlayers.end(), character.ownerIndex) != state->modePlayers.end();
    if (listedInMode) {
        startStatus(29, 1, 1, 0, storedEffectRow(11));
    } else {
        stopStatus(29, false);
    }
    // Grey: the skin's grey row, else the stored one by whether the character took upgrades.
    if (isGrey(character, owner)) {
        startSkinStatus(12, 1, 0, skinGreyEffect(skinRow),
                        storedEffectRow(character.upgradeCount > 0 ? kUpgradedGreyStoredRow : kGreyStoredRow));
    } else {
        stopStatus(12, false);
    }
    // The status bytes: one slot each (C only while the slot is empty, D and F by their variant and source).
    // Status G shows only on rows that ask for it (StatusGFlag).
    const auto* statusRow = dynamic_cast<const CharacterData*>(dataRow());
    const bool rowShowsG = statusRow != nullptr && statusRow->getStatusGFlag();
    const struct {
        char status;
        int32_t slot, how, storedRow;
    } byStatus[] = {{'A', 33, 1, 1}, {'G', 34, 0, 2}, {'C', 25, 1, 3}, {'L', 22, 1, 4},
                    {'H', 11, 0, 7},  {'B', 26, 0, 8},  {'E', 28, 0, 9}};
    for (const auto& entry : byStatus) {
        if (character.status(entry.status) && (entry.status != 'G' || rowShowsG)) {
            startStatus(entry.slot, entry.how, 1, 0, storedEffectRow(entry.storedRow));
        } else {
            stopStatus(entry.slot, false);
        }
    }
    // Status F: the status row of the skin of the player that set it, else stored row 10.
    if (character.status('F')) {
        const BattlePlayerEntry* source = state != nullptr ? state->player(character.statusFSource) : nullptr;
        startSkinStatus(36, 0, 1, skinSourcedStatusEffect(playerSkinRow(source)), storedEffectRow(10));
    } else {
        stopStatus(36, false);
    }
    if (character.status('D')) {
        startStatus(27, 0, 1, 0, storedEffectRow(37 + std::clamp(character.statusDVariant, 0, 3)));
    } else {
        stopStatus(27, false);
    }
    if (character.shaking()) {
        startStatus(14, 0, 1, 0, storedEffectRow(16 + character.shakeVariant()));
    } else {
        stopStatus(14, false);
    }
    const bool slowed = character.speedBonus < 0 || character.status('J');
    if (slowed) {
        startStatus(13, 0, 1, 0, storedEffectRow(14));
    } else {
        stopStatus(13, false);
    }
    if (!slowed && (character.speedBonus > 0 || character.status('K'))) {
        startStatus(15, 0, 1, 0, storedEffectRow(15));
    } else {
        stopStatus(15, false);
    }
    // Idle effects, never stopped here: the siege side of mode 7 (team 1) idles with its own effect, others
    // with their skin's, else their row's; a second idle row shows beside it.
    const auto* characterRow = dynamic_cast<const CharacterData*>(dataRow());
    const Table07Data* idle = skinIdleEffect(skinRow);
    if (idle == nullptr && characterRow != nullptr) idle = effectRowNamed(characterRow->getIdleEffect());
    if (state != nullptr && state->gameMode == 7 && character.team == 1) {
        startStatus(4, 0, 1, 0, storedEffectRow(7));
    } else if (idle != nullptr) {
        if (!statusActive(4)) {
            startStatus(4, 0, 1, 0, idle);
            if (statusActive(4)) ++gCharacterVisualActivity.idleEffects;
        }
    }
    if (const Table07Data* idle2 = characterRow != nullptr ? effectRowNamed(characterRow->getIdleEffect2()) : nullptr) {
        if (!statusActive(5)) {
            startStatus(5, 0, 1, 0, idle2);
            if (statusActive(5)) ++gCharacterVisualActivity.idleEffects;
        }
    }
    // A levelled character (row class 1) shows its level: a change stops the old level's effect, then a
    // level above 0 starts the one of its level (the first or the higher one).
    if (character.characterClass() == 1) {
        if (character.level != lastLevel) {
            stopStatus(32, false);
            if (character.level > 0) {
                startStatus(32, 0, 1, 0, effectRowNamed(String(character.level == 1 ? kFirstLevelEffect : kHigherLevelEffect)));
            }
        }
    }
    if (hasBodyRow()) updateBodyStates(character);
    // A gauge character (class 12) shows its skin's special effect while its gauge is full.
    if (character.characterClass() == kGaugeSkinClass) {
        if (character.gaugeFull()) {
            startStatus(35, 1, 1, 0, gaugeFullEffect(skinRow));
        } else {
            stopStatus(35, false);
        }
    }
    if (character.stunned) {
        const bool specialUnit = character.objectRow != nullptr && character.objectRow->specialFlag;
        startStatus(3, 1, 0, 0, storedEffectRow(state != nullptr && state->gameMode == 14 && specialUnit ? 25 : 24));
    } else {
        stopStatus(3, false);
    }
}

void CharacterVisual::updateEvents(const ClientCharacterObject& character) {
    // The friendly score: in a score battle a body keeps the other team's summed score; a rise is a goal.
    {
        const ClientBattleState* state = getClientBattleState();
        if (state != nullptr && state->gameMode == kFriendlyScoreMode && hasBodyRow()) {
            int32_t score = 0;
            for (int32_t i = 0; i < state->getPlayerCount(); ++i) {
                const BattlePlayerEntry* player = state->player(i);
                if (player != nullptr && player->team >= 0 && player->team != character.team) score += std::max(player->score, 0);
            }
            if (lastFriendlyScore >= 0 && score > lastFriendlyScore) shown.scoreRose = true;
            lastFriendlyScore = score;
        }
    }
    if (!character.isAlive() && !look.deathShown && character.maxHitPoints > 0) {
        // The skin's death effect, else the row's own, else the common one; a body that falls in a score
        // battle without a goal shows the row's alternative one.
        look.deathShown = true;
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        const bool noGoal = lastFriendlyScore >= 0 && !shown.scoreRose;
        const Table07Data* own = skinDeathEffect(skinRow);
        if (own == nullptr && row != nullptr) own = effectRowNamed(noGoal ? row->getAltDeathEffect() : row->getDeathEffect());
        // At the way the last hit came from (the event angle).
        if (spawnEffect(own != nullptr ? own : storedEffectRow(25), character.lastHitAngle) != nullptr) {
            ++gCharacterVisualActivity.deathEffects;
            if (own != nullptr) ++gCharacterVisualActivity.ownDeathEffects;
        }
        playDeathSound(character, row != nullptr ? row->getDeathSound() : nullptr);
    }
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    const int32_t gameMode = state != nullptr ? state->gameMode : 0;
    // Appearing: once per visual, while a battle screen is up to show it.
    if (character.moveState == 4 && !look.appearShown && manager != nullptr && manager->battleScreen != nullptr) {
        look.appearShown = true;
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        const Table07Data* appear = skinAppearEffect(skinRow);
        if (appear == nullptr && row != nullptr) appear = effectRowNamed(row->getAppearEffect());
        if (appear != nullptr) {
            if (spawnEffectUnturned(appear, 0) != nullptr) ++gCharacterVisualActivity.appearEffects;
        }
        if (const Table04Data* sound = isControlled && row != nullptr ? row->getAppearSound() : nullptr) {
            if (SoundManager::instance().playSound(sound, -1, -1, 1.0f, 0.0f, 1.0f)) ++gCharacterVisualActivity.appearSounds;
        }
    }
    // Landing: a character that came down shows it (not while its attack of kind 3 carries it).
    if (shown.landingCooldown <= 0.0f && character.landingKind != 0) {
        const AbilityRowInfo* acting = character.activeAttack();
        const bool carriedByAttack = character.landingKind == 1 && acting != nullptr && acting->kind == 3;
        if (!carriedByAttack &&
            spawnEffect(storedEffectRow(character.landingKind == 1 ? kLandingRow : kThrownLandingRow), 0) != nullptr) {
            ++gCharacterVisualActivity.landingEffects;
        }
        shown.landingCooldown = 1.0f;
    }
    // Pickups: the own character shows what it picked up by its kind; a kind-5 pickup shows on anyone.
    if (lastPickupCount >= 0 && character.pickupCount > lastPickupCount) {
        const Table07Data* pickup = nullptr;
        if (isControlled && character.pickupKind >= 0 && character.pickupKind <= 3) {
            pickup = storedEffectRow(kFirstPickupRow + character.pickupKind);
        } else if (character.pickupKind == 5) {
            pickup = storedEffectRow(kAnyonePickupRow);
        }
        if (pickup != nullptr && spawnEffect(pickup, 0) != nullptr) ++gCharacterVisualActivity.pickupEffects;
    }
    lastPickupCount = character.pickupCount;
    if (lastCarried >= 0 && character.carriedCount > lastCarried) {
        spawnEffect(storedEffectRow(31), 0);
    } else if (lastCarried >= 0 && character.carriedCount < lastCarried && (gameMode == 11 || gameMode == 27)) {
        spawnEffect(storedEffectRow(32), 0);
    }
    lastCarried = character.carriedCount;
    // The marker: a mark set on the character shows its effect and colours the bar by who looks.
    if (character.marked && !shown.markerOn) {
        markerEffectId = spawnEffect(storedEffectRow(26), 0) != nullptr && effectList() != nullptr ? effectList()->lastSpawnedId()
                                                                                                    : BattleEffectList::kNoEffect;
        const BattlePlayerEntry* local = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
        const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
        const bool sameTeam = local == nullptr || owner == nullptr || local->team == owner->team;
        // The local player's own mark colours its bar by the first mode while the character's marker value
        // is still the one the viewer's first snapshot told (no perk or gadget widens the mark's view).
        const bool markedByLocal = local != nullptr && state != nullptr && character.markedBy >= 0 &&
                                   character.markedBy == state->getLocalPlayerIndex() &&
                                   state->markerValue == character.markerValue;
        shown.barColourMode = markedByLocal ? 1 : (sameTeam ? 2 : 3);
        showMarkerNames(true, sameTeam);
        ++gCharacterVisualActivity.markers;
    } else if (!character.marked && shown.markerOn) {
        if (BattleEffectList* effects = effectList()) effects->remove(markerEffectId);
        markerEffectId = BattleEffectList::kNoEffect;
        shown.barColourMode = 0;
        showMarkerNames(false, true);
        spawnEffect(storedEffectRow(27), 0);
    }
    shown.markerOn = character.marked;
    if (character.linked != shown.linkedShown) {
        spawnEffect(storedEffectRow(character.linked ? (isControlled ? 28 : 29) : 30), 0);
        shown.linkedShown = character.linked;
    }
}

void CharacterVisual::playDeathSound(const ClientCharacterObject& character, const Table04Data* sound) {
    const ClientBattleState* state = getClientBattleState();
    if (sound == nullptr || state == nullptr || state->overFlag != 0) return;
    const int32_t gameMode = state->gameMode;
    if ((gameMode == 5 || gameMode == 22 || gameMode == 23) && state->currentSet != nullptr && !state->currentSet->running) return;
    if (isControlled) {
        // The own character's fall is heard at once, over any sound still waiting.
        if (SoundManager::instance().scheduleSound(sound, 0, 0, true, 0, 0)) ++gCharacterVisualActivity.deathSounds;
    } else if (gameMode == 7 && character.team == 1) {
        spawnEffect(storedEffectRow(kSiegeDeathRow), character.facing);
        if (SoundManager::instance().playSound(sound, -1, -1, 1.1f, 0.0f, 0.5f)) ++gCharacterVisualActivity.deathSounds;
    }
}

void CharacterVisual::updateShakes(float hitFlashBefore, float greenFlashBefore, float dt) {
    // The hit flash over the body colour (as the timers stood before this frame's decay).
    const float h = hitFlashBefore * 0.8f;
    const float g = h <= 0.0f ? greenFlashBefore * 0.8f : 0.0f;
    if (g > 0.0f) {
        bodyColour.addG = std::min(255, bodyColour.addG + static_cast<int32_t>(g * 200.0f));
    } else {
        bodyColour.addR = std::min(255, bodyColour.addR + static_cast<int32_t>(h * 200.0f));
    }
    if (shown.hitFlash >= 0.5f) {
        const float s = 2.0f * std::sin(shown.hitFlash * 4.0f * kCharacterVisualPi * shakeFrequency);
        shown.shakeX += static_cast<float>(shown.hitOffsetX) * s * 0.02f;
        shown.shakeY += static_cast<float>(shown.hitOffsetY) * s * 0.02f;
        shown.shakeTilt = 0.7f * std::sin(shown.hitFlash * 2.0f * kCharacterVisualPi - kCharacterVisualPi);
    }
    if (shown.recoilTime >= 0.001f) {
        const float r = 2.0f * std::sin(shown.recoilTime * kCharacterVisualPi) * 0.01f;
        shown.shakeX += static_cast<float>(shown.recoilX) * r;
        shown.shakeY += static_cast<float>(shown.recoilY) * r;
    }
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character != nullptr && character->shaking()) {
        shown.stunShakeTime += dt;
        shown.shakeX += 3.0f * std::sin(shown.stunShakeTime * 16.0f * kCharacterVisualPi);
    } else {
        shown.stunShakeTime = 0.0f;
    }
}

bool CharacterVisual::isCoverTile(const TileMap* map, int32_t x, int32_t y) {
    const TileCell* cell = map != nullptr ? map->cellUnderPoint(x, y) : nullptr;
    return cell != nullptr && cell->hides;
}

void CharacterVisual::updateStatusMarkers(const ClientCharacterObject& character) {
    // The owner's own marker shows while the owner carries its marker (its flag and a positive count), over
    // a main character or a category-15 one.
    if (ownMarker != nullptr && character.ownerIndex >= 0) {
        const ClientBattleState* state = getClientBattleState();
        const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
        const int32_t category = character.rowKind();
        ownMarker->setVisible(owner != nullptr && owner->carriesMarker() && (category == 0 || category == 15));
    }
    // The badges' frame clips run while the character carries modifiers: the first modifier drives badge
    // A, every later one badge B; a clip at its first or last frame starts again.
    const auto restart = [](MovieClip* clip) {
        if (clip == nullptr) return;
        const int32_t last = std::max(clip->getFrameCount() - 1, 0);
        if (clip->getCurrentFrame() == 0 || clip->getCurrentFrame() == last) {
            clip->playRangeOnce(0, last);
            ++gCharacterVisualActivity.badgeRestarts;
        }
    };
    for (size_t i = 0; i < character.modifiers.size(); ++i) restart(i == 0 ? badgeAFrameClip : badgeBFrameClip);
}

void CharacterVisual::placeShakenBody() {
    // The shake moves the 2-D body and its silhouette; the overlay's content (the shadow on the ground)
    // moves with them and takes the body's alpha.
    const float dx = shown.shakeX;
    const float dy = shown.shakeY;
    if (bodyClip.present) {
        bodyClip.x = dx;
        bodyClip.y = dy;
    }
    if (silhouetteClip.present) {
        silhouetteClip.x = dx;
        silhouetteClip.y = dy;
    }
    if (model_ == nullptr && shadowClip.present) {
        shadowClip.x = shadowBaseX + dx;
        shadowClip.y = shadowBaseY + dy;
        shadowClip.alpha = look.alpha;
        if (DisplayObject* content = overlay_->content()) {
            content->setX(dx);
            content->setY(dy);
            content->setAlpha(look.alpha);
        }
    }
}

namespace {
// The attack row (table 20) of an ability, null without one.
const Table20Data* attackRowOf(const AbilityRowInfo* attack) {
    return attack != nullptr && attack->present() ? dynamic_cast<const Table20Data*>(DataTables::findRowByGlobalId(attack->globalId))
                                                  : nullptr;
}
// The effect columns of an attack row as the visual plays them: Effect1 the pose, Effect2 the pose of a
// lock start, Effect3 and Effect4 the two effects attached to the attack.
const Table07Data* attackPoseOf(const AbilityRowInfo* attack) {
    const Table20Data* row = attackRowOf(attack);
    return row != nullptr ? row->getEffect1() : nullptr;
}
const Table07Data* attackLockPoseOf(const AbilityRowInfo* attack) {
    const Table20Data* row = attackRowOf(attack);
    return row != nullptr ? row->getEffect2() : nullptr;
}
const Table07Data* attackEffectOf(const AbilityRowInfo* attack, bool second) {
    const Table20Data* row = attackRowOf(attack);
    return row == nullptr ? nullptr : (second ? row->getEffect4() : row->getEffect3());
}
bool sameAttack(const AbilityRowInfo* a, const AbilityRowInfo* b) {
    return a != nullptr && b != nullptr && a->present() && a->globalId == b->globalId;
}
} // namespace

const Table07Data* CharacterVisual::skinEffect(SkinEffect role) const {
    return skinRow != nullptr ? skinRow->getEffectOverride(static_cast<int>(role)) : nullptr;
}

const Table07Data* CharacterVisual::gaugeFullEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row27.get() : nullptr;
}

const Table44Data* CharacterVisual::playerSkinRow(const BattlePlayerEntry* player) {
    if (player == nullptr) return nullptr;
    const auto* skin = dynamic_cast<const Table29Data*>(player->chosenSkin);
    if (skin == nullptr) skin = dynamic_cast<const Table29Data*>(player->currentCharacterSkin());
    if (skin == nullptr) {
        // A player that chose none wears its current character's own skin.
        const auto* row = dynamic_cast<const CharacterData*>(player->currentCharacterRow());
        skin = row != nullptr ? dynamic_cast<const Table29Data*>(row->getDefaultAppearance()) : nullptr;
    }
    return skin != nullptr ? skin->getPartner().get() : nullptr;
}

const Table07Data* CharacterVisual::skinOtherStatusEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row20.get() : nullptr;
}

const Table07Data* CharacterVisual::skinSourcedStatusEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row21.get() : nullptr;
}

const Table07Data* CharacterVisual::skinGreyEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row22.get() : nullptr;
}

const Table07Data* CharacterVisual::skinIdleEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row23.get() : nullptr;
}

const Table07Data* CharacterVisual::skinDeathEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row24.get() : nullptr;
}

const Table07Data* CharacterVisual::skinAppearEffect(const Table44Data* skin) {
    return skin != nullptr ? skin->refTable07Row25.get() : nullptr;
}

bool CharacterVisual::isMainAttack(const AbilityRowInfo* attack) const {
    const ClientBattleObject* o = object();
    return o != nullptr && o->objectRow != nullptr && sameAttack(attack, &o->objectRow->abilities[0]);
}

bool CharacterVisual::isMainLinkedAttack(const AbilityRowInfo* attack) const {
    const ClientBattleObject* o = object();
    if (o == nullptr || o->objectRow == nullptr || attack == nullptr || !attack->present() ||
        !o->objectRow->abilities[0].present()) {
        return false;
    }
    const auto* main = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(o->objectRow->abilities[0].globalId));
    const Table20Data* linked = main != nullptr ? main->getTable20Row1() : nullptr;
    return linked != nullptr && linked->getGlobalId() == attack->globalId;
}

bool CharacterVisual::isSuperAttack(const AbilityRowInfo* attack) const {
    const ClientBattleObject* o = object();
    return o != nullptr && o->objectRow != nullptr && sameAttack(attack, &o->objectRow->abilities[1]);
}

const Table07Data* CharacterVisual::attackAnimationRow(const AbilityRowInfo* attack, bool first) const {
    const Table07Data* mainPose = skinEffect(first ? SkinEffect::kMainPoseFirst : SkinEffect::kMainPoseSecond);
    if (attack == nullptr || !attack->present()) {
        if (mainPose != nullptr) return mainPose;
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        return row != nullptr ? row->getEffectRef(1) : nullptr;
    }
    if (isMainAttack(attack)) return mainPose != nullptr ? mainPose : attackPoseOf(attack);
    if (isSuperAttack(attack)) {
        const Table07Data* superPose = skinEffect(first ? SkinEffect::kSuperPoseFirst : SkinEffect::kSuperPoseSecond);
        return superPose != nullptr ? superPose : attackPoseOf(attack);
    }
    return attackPoseOf(attack);
}

void CharacterVisual::startBurst(const AbilityRowInfo* attack, int32_t count, float interval) {
    if (attack == nullptr || count < 1) return;
    burstActive = true;
    burstAttack = attack;
    burstCount = count;
    burstInterval = std::isfinite(interval) && interval > 0.0f ? interval : kBurstIntervalSeconds;
    burstTimer = burstInterval;
}

int32_t CharacterVisual::placeAttackEffect(const Table07Data* row, const ClientCharacterObject& character, bool attached) {
    BattleEffectList* effects = effectList();
    if (row == nullptr || effects == nullptr || !canShowEffect(row)) return BattleEffectList::kNoEffect;
    const uint64_t flags = (static_cast<uint64_t>(static_cast<uint32_t>(character.facing)) << 32) | (attached ? 1u : 0u);
    if (effects->spawn(row, character.x, character.y, character.z, !isOwnTeam(), isLocalPlayersObject(), this, flags) == nullptr) {
        return BattleEffectList::kNoEffect;
    }
    ++gCharacterVisualActivity.attackEffects;
    return effects->lastSpawnedId();
}

void CharacterVisual::removeAttackEffects() {
    if (BattleEffectList* effects = effectList()) {
        effects->remove(attackEffectA);
        effects->remove(attackEffectB);
    }
    attackEffectA = attackEffectB = BattleEffectList::kNoEffect;
}

void CharacterVisual::preUpdate(float dt) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    if (character == nullptr) return;
    // Action state: standing, moving, attacking.
    const int32_t s = character->isAlive() ? character->moveState : 0;
    animationState = s == 1 ? 0 : (s == 2 || s == 3 ? 3 : 2);
    const bool requested = s == 2 || s == 3;
    const bool locked = character->isAttackLocked();
    // Trails and footsteps: the skin's locked-state effect first, then the trails, else the steps.
    const Table07Data* lockedEffect = skinEffect(SkinEffect::kLockedState);
    bool stepsDone = false;
    if (lockedEffect != nullptr) {
        if (locked) {
            if (!statusActive(31)) {
                startStatus(31, 1, 1, 0, lockedEffect);
                if (statusActive(31)) ++gCharacterVisualActivity.lockedStateEffects;
            }
            stepsDone = true;
        } else if (statusActive(31)) {
            stopStatus(31, false);
            stepsDone = true;
        }
    }
    if (!stepsDone) {
        const auto* row = dynamic_cast<const CharacterData*>(dataRow());
        const Table07Data* movingTrail = row != nullptr ? row->getTrailEffect(1, skin) : nullptr;
        if (movingTrail != nullptr) {
            updateTrails(*character, s);
        } else if (s == 1) {
            updateFootsteps(*character, locked, dt);
        } else {
            footstepSide = 0;
            footstepTimer = 0.0f;
        }
    }
    // Kind-19 characters pose once their team's score passes 99.
    if (character->rowKind() == 19) {
        const ClientBattleState* state = getClientBattleState();
        if (state != nullptr && state->getTeamScore(character->team) > 99) {
            if (scoreTime <= 0.0f) spawnEffect(storedEffectRow(33), character->facing);
            // The body holds the pose's frame of the time since, up to its last.
            if (bodyContent != nullptr && bodyContent->getFrameCount() > 0) {
                const float at = std::isfinite(scoreTime) ? std::clamp(scoreTime * 30.0f, 0.0f, 1.0e6f) : 0.0f;
                scorePoseFrame = std::min(bodyContent->getFrameCount() - 1, static_cast<int32_t>(at));
                bodyContent->gotoAndStop(scorePoseFrame);
            }
            scoreTime += dt;
        }
    }
    updateAttackEffects(*character, locked);
    updateModifierEffect(*character);
    updateAmmunitionEffect(*character);
    // The attack pose, once per attack action (a burst repeats it below). The attack lock is the attack's
    // time: the ticks before the next attack may start. The record that carries a shot already carries the
    // lock that shot set, so a lock that rose since the last frame counts as the shot itself (its time is 0
    // and the pose starts with it), while a lock counting down re-arms the pose for the next shot. Leaving
    // the attack states ends the action as well: most attacks carry no lock (abilities set none).
    const AbilityRowInfo* a = character->activeAttack();
    const Table07Data* secondRow = nullptr;
    const bool lockRose = lastAttackLockSeen != kLockUnseen && character->attackLock > lastAttackLockSeen;
    const int32_t attackTime = lockRose ? 0 : character->attackLock;
    if (attackTime > 0 || !requested) {
        poseStarted = false;
    } else if (!poseStarted) {
        poseStarted = true;
        secondRow = attackAnimationRow(a, false);
        if (!burstActive) {
            onAttackStarted(attackAnimationRow(a, true), secondRow, attackWidensAim(a));
            // A main attack of the burst kind repeats its pose once for each further shot (a busy
            // character without a running ability performs its main attack); an ability that fires
            // several shots a use likewise.
            const ObjectRow* objectRow = character->objectRow;
            const AbilityRowInfo* performed = a != nullptr ? a : (objectRow != nullptr ? &objectRow->abilities[0] : nullptr);
            if (performed != nullptr && isMainAttack(performed) && objectRow->attackKind == 1) {
                startBurst(performed, std::clamp(objectRow->shotCount, 0, 16), kBurstIntervalSeconds);
            } else if (a != nullptr && a->shots > 1) {
                startBurst(a, std::min(a->shots - 1, 16),
                           a->attackIntervalMs > 0 ? static_cast<float>(a->attackIntervalMs) * 0.001f : kBurstIntervalSeconds);
            }
        }
    }
    attackPoseRequested = requested;
    if (burstActive) updateBurst(*character, secondRow, dt);
    if (isControlled) {
        const ClientBattleManager* manager = getClientBattleManager();
        look.introShown = manager != nullptr && manager->isInIntroWindow();
        const ClientBattleState* shown = manager != nullptr ? manager->state() : nullptr;
        const BattlePlayerEntry* owner = shown != nullptr ? shown->player(character->ownerIndex) : nullptr;
        const bool ready = owner != nullptr && owner->superReady;
        if (ready && !look.readyShown) {
            look.readyFrame = 0;
            ++look.readyPlays;
        } else if (ready && look.readyFrame < Shown::kReadyClipFrames - 1) {
            ++look.readyFrame;
        }
        look.readyShown = ready;
    }
    // A new attack being performed starts the attack clock as well, once: most attacks show in the records
    // by their active slot or by the charge a shot takes from the main attack, not by the busy state.
    const int32_t mainCharge = character->abilitySlots.empty() ? -1 : character->abilitySlots.front().charge;
    // Others' records carry no charges: for them the attack lock (the ticks before the next attack may
    // start) rising tells the same.
    const bool shotTaken = (lastShotCharge >= 0 && mainCharge >= 0 && mainCharge <= lastShotCharge - kShotChargeDrop) ||
                           (lastAttackLockSeen != kLockUnseen && character->attackLock > lastAttackLockSeen);
    lastShotCharge = mainCharge;
    lastAttackLockSeen = character->attackLock;
    if (((a != nullptr && (!hadAttack || a->globalId != lastAttackId)) || shotTaken) && attackClock != 0) {
        // The pose of the attack performed, else of the main attack the shot was taken from.
        const ObjectRow* objectRow = character->objectRow;
        const AbilityRowInfo* performed = a != nullptr ? a : (objectRow != nullptr ? &objectRow->abilities[0] : nullptr);
        onAttackStarted(attackAnimationRow(performed, true), attackAnimationRow(performed, false),
                        attackWidensAim(performed));
    }
    hadAttack = a != nullptr;
    lastAttack = a;
    lastAttackId = a != nullptr ? a->globalId : 0;
    lastAttackType = a != nullptr ? a->type : -1;
    wasLocked = locked;
    elapsed += dt;
    // The attack clock counts milliseconds from the pose's start up to 999, then stops (-1).
    if (attackClock >= 0) {
        attackClock += static_cast<int32_t>(dt * 1000.0f);
        if (attackClock >= 1000) attackClock = -1;
    }
    // A fired shot's timed attack animation runs out after its duration.
    if (pendingShotFlag) {
        pendingShotElapsed += std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
        if (pendingShotElapsed >= pendingShotDuration) {
            pendingShotFlag = false;
            pendingShotRow = nullptr;
        }
    }
}

void CharacterVisual::updateFootsteps(const ClientCharacterObject& character, bool locked, float dt) {
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const int32_t intervalMs = row != nullptr && row->getFootstepMs() > 0 ? row->getFootstepMs() : kFootstepMs;
    const int32_t footOffset = row != nullptr && row->getFootOffset() > 0 ? row->getFootOffset() : kFootOffset;
    footstepTimer += locked ? 3.0f * dt : dt;
    if (footstepTimer < static_cast<float>(intervalMs) * 0.001f || character.z != 0) return;
    int32_t a = character.facing + 270 - (footstepSide == 0 ? 180 : 0);
    a = ((a % 360) + 360) % 360;
    const double radians = a * 3.14159265358979 / 180.0;
    const int32_t cx = static_cast<int32_t>(std::lround(std::cos(radians) * 1024.0));
    const int32_t cy = static_cast<int32_t>(std::lround(std::sin(radians) * 1024.0));
    const int32_t px = character.x + static_cast<int32_t>((int64_t{cx} * footOffset) >> 10);
    const int32_t py = character.y + static_cast<int32_t>((int64_t{cy} * footOffset) >> 10);
    if (canShowEffect(nullptr)) {
        ClientBattleManager* manager = getClientBattleManager();
        // A row without a footprint clip leaves no print.
        if (manager != nullptr && !character.isFlaggedKind13() && row != nullptr && !row->getFootprintClip().isEmpty()) {
            const std::string clip(row->getFootprintClip().view());
            const int32_t side = isControlled ? 0 : (isOwnTeam() ? 1 : 2);
            if (manager->viewEffects.add(px, py, character.z, character.facing, 1, clip, side)) {
                ++gCharacterVisualActivity.footprints;
            }
        }
        const Table07Data* stepEffect =
            row != nullptr && !row->getFootstepEffect().isEmpty()
                ? dynamic_cast<const Table07Data*>(DataTables::findInTable(row->getFootstepEffect(), 7, nullptr))
                : nullptr;
        BattleEffectList* effects = effectList();
        if (stepEffect != nullptr && effects != nullptr && canShowEffect(stepEffect)) {
            const uint64_t flags = static_cast<uint64_t>(static_cast<uint32_t>(character.facing)) << 32;
            if (BattleEffect* effect = effects->spawn(stepEffect, px, py, character.z, !isOwnTeam(), isLocalPlayersObject(), nullptr, flags)) {
                effect->setLooping(false);
                ++gCharacterVisualActivity.footstepEffects;
            }
        }
    }
    // A dash on the ground sounds its steps with the super's sound.
    const ObjectRow* objectRow = character.objectRow;
    if (locked && objectRow != nullptr && objectRow->abilities[1].present() && objectRow->abilities[1].type == 2) {
        if (const Table20Data* super = attackRowOf(&objectRow->abilities[1])) {
            if (super->getSound() != nullptr) SoundManager::instance().playSound(super->getSound(), -1, -1, 1.0f, 0.0f, 1.0f);
        }
    }
    footstepSide = footstepSide == 0 ? 1 : 0;
    footstepTimer = 0.0f;
}

void CharacterVisual::updateAttackEffects(const ClientCharacterObject& character, bool locked) {
    const ObjectRow* objectRow = character.objectRow;
    // The character's attack that locks it (a dash: an ability of type 2), main attack first.
    const AbilityRowInfo* lockAttack = nullptr;
    if (objectRow != nullptr) {
        for (const AbilityRowInfo& ability : objectRow->abilities) {
            if (ability.present() && ability.type == 2) {
                lockAttack = &ability;
                break;
            }
        }
    }
    // A kind-0 character whose player carries the lock modifier shows effects of its own at a lock.
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
    const bool lockModifier = owner != nullptr && owner->stat(kLockModifier) != -1 && character.rowKind() == 0;
    // The flight kind is kept while locked: the release frame no longer has the attack.
    if (locked) lockedFlightKind = ql::lockedFlightKind(character, manager != nullptr ? manager->mode().decodeRows() : nullptr);
    // Lock release (of a kind-2 attack or a flight of the released kind): the release pose, the modifier's
    // release effect, and the attack's two effects go.
    if (!locked && wasLocked && (lockAttack != nullptr || lockedFlightKind == kReleasedFlightKind)) {
        const Table07Data* release = skinEffect(SkinEffect::kLockRelease);
        if (release == nullptr && lockedFlightKind == kReleasedFlightKind && objectRow != nullptr) {
            release = attackPoseOf(&objectRow->abilities[1]);
        }
        if (release == nullptr) release = attackPoseOf(lockAttack);
        if (spawnEffect(release, 0) != nullptr) ++gCharacterVisualActivity.lockPoses;
        if (lockModifier && spawnEffect(findInTable7(String(kModifierLockReleaseEffect), nullptr), 0) != nullptr) {
            ++gCharacterVisualActivity.lockPoses;
        }
        removeAttackEffects();
    }
    if (!locked) lockedFlightKind = 0;
    // Lock start without a kind-2 attack: the modifier's effect stands as effect A.
    if (locked && !wasLocked && lockAttack == nullptr && lockModifier) {
        removeAttackEffects();
        attackEffectA = placeAttackEffect(findInTable7(String(kModifierLockEffect), nullptr), character, false);
    }
    // Lock start: the pose turned with the object, then the two attack effects at its position.
    if (locked && !wasLocked && lockAttack != nullptr) {
        const bool super = isSuperAttack(lockAttack);
        const Table07Data* pose = isMainAttack(lockAttack) ? skinEffect(SkinEffect::kMainPoseFirst)
                                                           : (super ? skinEffect(SkinEffect::kSuperPoseFirst) : nullptr);
        if (pose == nullptr) pose = attackLockPoseOf(lockAttack);
        if (spawnEffect(pose, character.facing) != nullptr) ++gCharacterVisualActivity.lockPoses;
        const Table07Data* effectA = super ? skinEffect(SkinEffect::kSuperEffectA) : nullptr;
        const Table07Data* effectB = super ? skinEffect(SkinEffect::kSuperEffectB) : nullptr;
        removeAttackEffects();
        attackEffectA = placeAttackEffect(effectA != nullptr ? effectA : attackEffectOf(lockAttack, false), character, false);
        attackEffectB = placeAttackEffect(effectB != nullptr ? effectB : attackEffectOf(lockAttack, true), character, false);
    }
    // A change of the attack being performed (other than a lock's): its pose and its two effects.
    const AbilityRowInfo* a = character.activeAttack();
    if (a != nullptr && a->type != 2 && (a->globalId != lastAttackId || !hadAttack)) {
        const bool super = isSuperAttack(a);
        const Table07Data* pose = isMainAttack(a) ? skinEffect(SkinEffect::kMainPoseFirst)
                                                  : (super ? skinEffect(SkinEffect::kSuperPoseFirst) : nullptr);
        if (pose == nullptr) pose = attackPoseOf(a);
        const Table07Data* effectA = super ? skinEffect(SkinEffect::kSuperEffectA) : nullptr;
        if (effectA == nullptr) effectA = attackEffectOf(a, false);
        if (effectA == nullptr) {
            if (spawnEffect(pose, 0) != nullptr) ++gCharacterVisualActivity.attackPoses;
        } else {
            const bool hadEffects = attackEffectA != BattleEffectList::kNoEffect || attackEffectB != BattleEffectList::kNoEffect;
            removeAttackEffects();
            // The effects of an attack of the riding flight kind move with the character.
            const bool attached =
                attackFlightKind(a, manager != nullptr ? manager->mode().decodeRows() : nullptr) == kRidingFlightKind;
            attackEffectA = placeAttackEffect(effectA, character, attached);
            const Table07Data* effectB = super ? skinEffect(SkinEffect::kSuperEffectB) : nullptr;
            attackEffectB = placeAttackEffect(effectB != nullptr ? effectB : attackEffectOf(a, true), character, attached);
            if (!hadEffects && spawnEffect(pose, 0) != nullptr) ++gCharacterVisualActivity.attackPoses;
        }
    } else if (a == nullptr && lastAttackId != 0 && !locked) {
        removeAttackEffects();
    }
}

void CharacterVisual::updateModifierEffect(const ClientCharacterObject& character) {
    const ClientBattleState* state = getClientBattleState();
    const BattlePlayerEntry* owner = state != nullptr ? state->player(character.ownerIndex) : nullptr;
    // The gadget's row names the effect: one for the owner's main character (kind 0), one for the others.
    const auto* gadget = owner != nullptr ? dynamic_cast<const Table23Data*>(owner->gadgetRow) : nullptr;
    if (gadget == nullptr) {
        if (statusActive(kModifierSlot)) stopStatus(kModifierSlot, false);
        return;
    }
    const String& effectName = character.rowKind() == 0 ? gadget->getGadgetEffect() : gadget->getGadgetEffectOther();
    const Table07Data* effect = effectName.isEmpty() ? nullptr : findInTable7(effectName, gadget);
    // A row flagged against it plays no one-shot effect when a use is spent.
    const auto* data = dynamic_cast<const CharacterData*>(character.row);
    const bool quiet = data != nullptr && data->getNoGadgetEffect();
    if (owner->gadgetUses < modifierCounter && effect != nullptr && !quiet) {
        if (BattleEffect* once = spawnEffect(effect, 0)) {
            once->setLooping(false);
            ++gCharacterVisualActivity.modifierUseEffects;
        }
    }
    modifierCounter = owner->gadgetUses;
    if (owner->gadgetActive) {
        if (!statusActive(kModifierSlot) && effect != nullptr) {
            startStatus(kModifierSlot, 1, 1, 0, effect);
            if (statusActive(kModifierSlot)) ++gCharacterVisualActivity.modifierHeldEffects;
        }
    } else if (statusActive(kModifierSlot)) {
        stopStatus(kModifierSlot, false);
    }
}

void CharacterVisual::updateAmmunitionEffect(const ClientCharacterObject& character) {
    const Table07Data* effect = skinEffect(SkinEffect::kAmmunition);
    if (model_ == nullptr || effect == nullptr) return;
    // The main attack's slot is full when its charge reaches what the row lets it store.
    const ClientAbilitySlot* slot = character.abilitySlots.empty() ? nullptr : &character.abilitySlots.front();
    const bool full = slot != nullptr && slot->row != nullptr && slot->charge >= ClientAbilitySlot(slot->row).charge;
    const bool asked = (model_->animationFlags() & CharacterModel::kAmmunitionAnimationFlag) != 0;
    if (!(asked && full)) {
        stopStatus(kAmmunitionSlot, false);
        return;
    }
    if (statusActive(kAmmunitionSlot)) return;
    BattleEffectList* effects = effectList();
    if (effects == nullptr || !canShowEffect(effect)) return;
    // Attached to the character, so the effect follows the model; mirrored for the other team.
    if (effects->spawnLooping(effect, character.x, character.y, character.z, !isOwnTeam(), isLocalPlayersObject(), this, 1u) ==
        nullptr) {
        return;
    }
    StatusEffectSlot& entry = statusEffects[static_cast<size_t>(kAmmunitionSlot)];
    entry.effectId = effects->lastSpawnedId();
    entry.stopMode = 1;
    entry.altStopMode = 0;
    ++gCharacterVisualActivity.ammunitionHeldEffects;
}

void CharacterVisual::updateBurst(const ClientCharacterObject& character, const Table07Data* secondRow, float dt) {
    const ClientBattleState* state = getClientBattleState();
    if (character.movementBlocked || character.stunned || (state != nullptr && state->isBattleOver())) burstCount = 0;
    if (burstCount >= 1) {
        burstTimer -= dt;
        if (burstTimer <= 0.0f) {
            const Table07Data* first = nullptr;
            const Table07Data* second = nullptr;
            if (character.characterClass() == 9) {
                first = isMainAttack(burstAttack)         ? skinEffect(SkinEffect::kMainPoseFirst)
                        : isMainLinkedAttack(burstAttack) ? skinEffect(SkinEffect::kMainPoseSecond)
                        : isSuperAttack(burstAttack)      ? skinEffect(SkinEffect::kSuperPoseFirst)
                                                          : skinEffect(SkinEffect::kSuperPoseSecond);
                second = secondRow;
            } else {
                first = attackAnimationRow(burstAttack, true);
                second = attackAnimationRow(burstAttack, false);
            }
            if (lastAttackId != 0 && burstAttack != nullptr && lastAttackType == 2 && burstAttack->type != 2) removeAttackEffects();
            onAttackStarted(first, second, attackWidensAim(burstAttack));
            ++gCharacterVisualActivity.burstPoses;
            burstTimer += burstInterval;
            --burstCount;
        }
    }
    if (burstCount < 1) {
        burstActive = false;
        burstAttack = nullptr;
        burstTimer = 0.0f;
    }
}

void CharacterVisual::updateTrails(const ClientCharacterObject& character, int32_t s) {
    // The row's trails: A and B while it moves (or attacks on the move), the standing ones while it
    // stands; none in the air.
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    const Table29Data* appearance = skin; // the shown skin's trail overrides
    if (character.z > 0) {
        for (int32_t slot : {16, 20, 17, 21}) stopStatus(slot, false);
        return;
    }
    if (s == 1 || s == 3) {
        stopStatus(17, false);
        stopStatus(21, false);
        startStatus(16, 0, 1, 0, row->getTrailEffect(1, appearance));
        if (const Table07Data* b = row->getTrailEffect(2, appearance)) startStatus(20, 0, 1, 0, b);
    } else {
        stopStatus(16, false);
        stopStatus(20, false);
        stopStatus(31, false);
        if (const Table07Data* a = row->getTrailEffect(3, appearance)) startStatus(17, 0, 1, 0, a);
        if (const Table07Data* b = row->getTrailEffect(4, appearance)) startStatus(21, 0, 1, 0, b);
    }
}

IntPoint CharacterVisual::attackEffectOffset(int32_t rangeSubTiles, int32_t aim, bool muzzle, bool leftSide,
                                             int32_t muzzleSide) {
    // Ahead along the aim by the row's range scaled down to the weapon's reach out of the body; a muzzle
    // sits to the side of the line toward a point 1000 units away (by the row's muzzle offset, else a
    // third of the reach), the sides taking turns.
    const int32_t ahead = static_cast<int32_t>(int64_t{std::clamp(rangeSubTiles, 0, 1000)} * 300 / 36);
    if (!muzzle) {
        IntPoint offset{ahead, 0};
        rotateVector(offset, aim);
        return offset;
    }
    IntPoint far{1000, 0};
    rotateVector(far, aim);
    return findMuzzlePoint(0, 0, far.x, far.y, leftSide, ahead, muzzleSide >= 0 ? muzzleSide : ahead / 3);
}

bool CharacterVisual::attackWidensAim(const AbilityRowInfo* attack) {
    if (attack == nullptr || !attack->present()) return false;
    const auto* row = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(attack->globalId));
    return row != nullptr && row->widensAim();
}

void CharacterVisual::onAttackStarted(const Table07Data* effectRow, const Table07Data* secondRow, bool forceMuzzle) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    const int32_t b = character != nullptr ? character->aimFacing : 0;
    const ObjectRow* row = character != nullptr ? character->objectRow : nullptr;
    const bool muzzle = forceMuzzle || (row != nullptr && row->specialFlag) ||
                        (row != nullptr && !row->abilities[0].present() && skinEffect(SkinEffect::kMainEffectA) != nullptr);
    const auto* data = dynamic_cast<const CharacterData*>(dataRow());
    const IntPoint offset = attackEffectOffset(row != nullptr ? row->rangeSubTiles : 0, b, muzzle, shown.altAttack,
                                               data != nullptr ? data->getMuzzleOffset() : -1);
    // The model alternates the sides with its poses; a flat body turns them here.
    if (muzzle && model_ == nullptr) shown.altAttack = !shown.altAttack;
    if (spawnEffectOffset(effectRow, b, offset.x, offset.y) != nullptr) ++gCharacterVisualActivity.attackPoses;
    if (secondRow != nullptr && secondRow != effectRow && spawnEffectOffset(secondRow, b, offset.x, offset.y) != nullptr) {
        ++gCharacterVisualActivity.attackPoses;
    }
    if (character != nullptr) {
        if (ClientBattleManager* manager = getClientBattleManager(); manager != nullptr && manager->visualRegistry != nullptr) {
            gCharacterVisualActivity.coneTileBreaks += breakTilesInCone(*character, b, *manager->visualRegistry);
        }
    }
    const int32_t recoil = data != nullptr ? data->getRecoilDistance() : -1;
    onAttackStarted(recoil >= 0 ? recoil : kRecoilDistance);
}

int32_t CharacterVisual::breakTilesInCone(const ClientCharacterObject& character, int32_t aim, BattleVisualRegistry& registry) {
    // A swing (its spread is the arc, in degrees) breaks the destructible tiles within its reach in its
    // arc that nothing stands in front of; the other attacks break tiles along their shots' flights.
    const ObjectRow* row = character.objectRow;
    const TileMap* map = registry.arenaMap;
    if (row == nullptr || map == nullptr || !row->abilities[0].present() || row->attackKind != kSwingAttackKind) return 0;
    if (map->width() <= 0 || map->height() <= 0 || character.x == ClientBattleObject::kNotPlaced) return 0;
    const int64_t reach = int64_t{std::clamp(row->abilities[0].rangeSubTiles, 0, 1000)} * 100;
    const int32_t halfArc = std::clamp(row->spread, 0, 360) / 2;
    const int32_t x = character.x;
    const int32_t y = character.y;
    const TileCell* under = map->cellAtUnits(x, y); // a character off the map swings from its edge cell
    if (under == nullptr) return 0;
    const int32_t column = under->column;
    const int32_t line = under->row;
    // Only what can break reacts (the registry passes over the rest).
    const int32_t reactionsBefore = registry.tileReactions();
    for (int32_t r = std::max(0, line - 4); r <= std::min(map->height() - 1, line + 4); ++r) {
        for (int32_t c = std::max(0, column - 4); c <= std::min(map->width() - 1, column + 4); ++c) {
            const int32_t dx = c * 300 + 150 - x;
            const int32_t dy = r * 300 + 150 - y;
            const int64_t w = int64_t{dx} * dx + int64_t{dy} * dy;
            if (w > reach * reach) continue;
            if (w > 0 && angleDifference(aim, vectorAngle(dx, dy)) > halfArc) continue;
            // The sight line ends a tile short of the tile's centre, so the tile itself does not block it.
            const double length = std::sqrt(static_cast<double>(w));
            const double scale = length > 0.0 ? std::max(1.0, length - 300.0) / length : 0.0;
            const int32_t px = x + static_cast<int32_t>(dx * scale);
            const int32_t py = y + static_cast<int32_t>(dy * scale);
            if (!map->isLineClear(x, y, px, py)) continue;
            registry.breakTile(c, r, x, y, true, false, true, false);
        }
    }
    return registry.tileReactions() - reactionsBefore;
}

void CharacterVisual::onAttackStarted(int32_t recoilDistance) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(object());
    attackClock = 0;
    shown.recoilTime = 1.0f;
    IntPoint recoil{std::clamp(recoilDistance, 0, 1000), 0};
    rotateVector(recoil, character != nullptr ? character->aimFacing : 0);
    shown.recoilX = -recoil.x;
    shown.recoilY = -recoil.y;
}

bool CharacterVisual::hasBodyRow() const {
    const auto* row = dynamic_cast<const CharacterData*>(dataRow());
    return row != nullptr && row->getBodyRow() != nullptr;
}

float CharacterVisual::bodyShadowScale(int32_t rowSize, int32_t z, int32_t maxHeight) {
    // A body above its top height keeps the smallest shadow, one below the ground the largest.
    const float rise = maxHeight > 0 ? std::clamp(static_cast<float>(z) / static_cast<float>(maxHeight), 0.0f, 1.0f) : 0.0f;
    return static_cast<float>(rowSize) * 0.006f * ((1.0f - rise) * 0.5f + 0.5f);
}

void CharacterVisual::updateBodyStates(const ClientCharacterObject& character) {
    // Slot 8 the body at rest or rolling, 9 in flight, 7 the flight's trail, 6 the enemies' mark of a
    // body struck in flight.
    switch (character.bodyState) {
    case 0:
        stopStatus(8, false);
        stopStatus(9, false);
        break;
    case 1:
        stopStatus(9, false);
        startStatus(8, 0, 2, 2, storedEffectRow(18));
        break;
    case 2:
        stopStatus(8, false);
        startStatus(9, 0, 2, 2, storedEffectRow(19));
        stopStatus(6, false);
        startStatus(7, 1, 0, 0, storedEffectRow(20));
        ++gCharacterVisualActivity.bodyStateFrames;
        return;
    case 3:
        startStatus(8, 0, 2, 2, storedEffectRow(21));
        break;
    case 5:
        stopStatus(8, false);
        startStatus(9, 0, 2, 2, storedEffectRow(19));
        if (character.bodyEvent && !shown.bodyEventShown && spawnEffect(storedEffectRow(22), 0) != nullptr) {
            ++gCharacterVisualActivity.bodyEvents;
        }
        break;
    default:
        break;
    }
    shown.bodyEventShown = character.bodyEvent;
    stopStatus(7, false);
    if (!isOwnTeam()) startStatus(6, 1, 0, 0, storedEffectRow(23));
    ++gCharacterVisualActivity.bodyStateFrames;
}

int32_t CharacterVisual::visualsMade() { return gCharacterVisualsMade; }

} // namespace ql
