/*
 * Turns the records of a battle snapshot into client-side characters, projectiles, areas and
 * items, and answers questions about their state. The factories at the end pick the class from a
 * data row's table or from a kind number; decode() then overwrites the object from a record, with
 * the base part first, and release() puts it back to its blank values. Characters also carry state
 * from one record to the next (charge progress, boost starts, the start of a special move), so
 * their records have to be decoded in tick order. The meter value of a record is taken only once
 * setupGauge() has chosen a gauge. The find methods search the state's current set by the ids,
 * owners and row kinds that decoding stored.
 */
#include "battle_view/state/ClientBattleObject.h"

#include <algorithm>

#include "battle/ObjectRow.h"
#include "battle/SnapshotRecords.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/GameData.h"

namespace ql {

namespace {

// One tick is 1000 / 20 = 50 ms; the literal 50 in the time conversions further down is this same
// tick length.
constexpr int32_t kTicksPerSecond = 20;

} // namespace

// A new object shows the shared placeholder until a visual of its own is set, so the placeholder
// must never be deleted through an object.
ClientBattleObject::ClientBattleObject(const GameData* data) : row(data) { setVisual(BattleVisual::placeholder()); }

// Passing null releases and deletes an owned visual, while the shared placeholder is merely let
// go.
ClientBattleObject::~ClientBattleObject() { setVisual(nullptr); }

// Takes ownership of the new visual: it is deleted on the next change or in the destructor, so one
// visual must not be given to two objects. The placeholder is the exception and may be shared
// freely.
void ClientBattleObject::setVisual(BattleVisual* newVisual) {
    // Setting the visual already held must do nothing, as the code below would otherwise delete it
    // and then keep the dangling pointer.
    if (newVisual == visual_) {
        return;
    }
    if (visual_ != nullptr && visual_ != BattleVisual::placeholder()) {
        visual_->release();
        delete visual_;
    }
    visual_ = newVisual;
}

// Blanks the object completely, including its data row and its set. It ends with no visual at all,
// not with the placeholder the constructor gives, so an object used again needs a visual set anew.
void ClientBattleObject::release() {
    setVisual(nullptr);
    id = 0;
    row = nullptr;
    objectRow = nullptr;
    isNew = false;
    set = nullptr;
    moveStartTick = moveEndTick = -1;
    x = y = z = 0;
    ownerIndex = 0;
    team = 0;
    visibility = 10;
}

// The -1 for an object without a row matches none of the kinds tested here, so such an object is
// never taken for a main character (kind 0).
int32_t ClientBattleObject::rowKind() const { return objectRow != nullptr ? objectRow->kind : -1; }

// Answers only for an object of row kind 0. A followed id of 0 stands for nobody, and the result
// is also null when the followed object is not in the shown set.
ClientBattleObject* ClientBattleObject::findFollowedIfMainCharacter(const ClientBattleState& state) const {
    if (rowKind() != 0 || state.followedObjectId == 0 || state.currentSet == nullptr) {
        return nullptr;
    }
    return state.currentSet->find(state.followedObjectId);
}

namespace {

// The first object of the shown set that passes the test, or null.
template <typename Test>
ClientBattleObject* firstShown(const ClientBattleState& state, Test&& test) {
    if (state.currentSet == nullptr) {
        return nullptr;
    }
    // The set's order decides when several objects pass. Entries may be null and are skipped; the
    // pointer returned is borrowed, and the set keeps ownership.
    for (const auto& object : state.currentSet->objects) {
        if (object != nullptr && test(*object)) {
            return object.get();
        }
    }
    return nullptr;
}

} // namespace

// A main character gets null here, not itself, so null does not prove that the owner has no main
// character.
ClientBattleObject* ClientBattleObject::findOwnersMainCharacter(const ClientBattleState& state) const {
    if (rowKind() == 0) {
        return nullptr;
    }
    return firstShown(state, [this](const ClientBattleObject& o) {
        return o.kind() == kCharacter && o.ownerIndex == ownerIndex && o.rowKind() == 0;
    });
}

// Works like findOwnersMainCharacter() for row kind 18, and likewise gives null when asked of a
// kind 18 object.
ClientBattleObject* ClientBattleObject::findOwnersCategory18Character(const ClientBattleState& state) const {
    if (rowKind() == 18) {
        return nullptr;
    }
    return firstShown(state, [this](const ClientBattleObject& o) {
        return o.kind() == kCharacter && o.ownerIndex == ownerIndex && o.rowKind() == 18;
    });
}

// Does not leave out the asking object: a projectile of flight kind 5 can be given itself, if it
// comes first in the set.
ClientBattleObject* ClientBattleObject::findOwnersFlightKind5Object(const ClientBattleState& state) const {
    return firstShown(state, [this](const ClientBattleObject& o) {
        return o.kind() == kProjectile && o.ownerIndex == ownerIndex && o.flightKind() == 5;
    });
}

// Matches on the name in the data row, so a projectile made without a row is passed over.
ClientBattleObject* ClientBattleObject::findOwnersProjectileNamed(const ClientBattleState& state,
                                                              const String& rowName) const {
    return firstShown(state, [this, &rowName](const ClientBattleObject& o) {
        return o.kind() == kProjectile && o.ownerIndex == ownerIndex && o.getData() != nullptr &&
               o.getData()->getName() == rowName;
    });
}

// Follows the link backwards: the linked character stores the id of the object it is linked to,
// and this looks for the main character whose stored value is this object's id. The linked flag is
// tested too, because linkValue means something only while it is set.
ClientBattleObject* ClientBattleObject::findLinkedCharacter(const ClientBattleState& state) const {
    return firstShown(state, [this](const ClientBattleObject& o) {
        const ClientCharacterObject* c = asCharacter(&o);
        return c != nullptr && c != this && c->rowKind() == 0 && c->linked && c->linkValue == id;
    });
}

// Gives -1 for everything but a projectile with an object row, so callers can compare kinds
// without checking the class first.
int32_t ClientBattleObject::flightKind() const {
    return kind() == kProjectile && objectRow != nullptr ? objectRow->directionMode : -1;
}

// Overwrites the position, owner and row but leaves row, set, isNew and the visual alone. An
// override that needs the previous position has to read it before calling this.
void ClientBattleObject::decode(const ObjectRecord& record, int32_t) {
    id = record.id;
    objectRow = record.row;
    x = record.common.x;
    y = record.common.y;
    z = record.common.z;
    ownerIndex = record.common.owner;
    team = record.common.team;
    visibility = std::clamp(record.common.visibility, 0, 10);
}

// ---- characters ----

void ClientCharacterObject::release() {
    ClientBattleObject::release();
    hitPoints = maxHitPoints = 0;
    facing = aimFacing = 90;
    moveAngle = 0;
    moveState = 0;
    bodyState = 0;
    bodyEvent = false;
    speed = speedBonus = speedStacks = 0;
    lifeTicks = carriedCount = heldPoints = colourIndex = rageLevel = 0;
    busy = superAiming = specialMove = stunned = dashing = movementBlocked = companionLinked = spawnProtected = superSelected = false;
    abilitySlots.clear();
    statuses.clear();
    gaugeKind = gaugeCurrent = gaugeNeeded = 0;
    gaugeSetUp = false;
    chargeRateBonus = 0;
    chargeCounter = 0;
    spreadCounter = 0;
    chargeTime = 0.0f;
    pathPoints.clear();
    pathValues.clear();
    items.clear();
    linked = kind13Flag = false;
    linkValue = -1;
    specialMoveStartLife = -1;
    level = 0;
    altSetAllowed = true;
    attackLock = markX = markY = carriedSerial = shownScore = lastHitAngle = upgradeCount = 0;
    hitMarkers[0] = hitMarkers[1] = 0;
    statusBytes.fill(0);
    statusFSource = -1;
    statusDVariant = statusIValue = statusJValue = 0;
    marked = pickupBlocked = dying = knockedBack = stunEndsOnDamage = inCover = revealed = chargeSide = false;
    chargeProgress = auraLevel = modeValue = 0;
    chargeX = chargeY = 0;
    // With -1 as the last tick, the next step counts as a single tick and as standing still, since
    // there is no earlier position to compare with.
    chargeTick = -1;
    for (size_t s = 0; s < 2; ++s) {
        boostStartTicks[s].clear();
        boostSlotActive[s] = 0;
        // -1 means no charge is known yet, so the first record cannot look like a charge that was
        // spent.
        boostSlotCharge[s] = -1;
    }
    markedBy = markerValue = pickupKind = cameraX = cameraY = -1;
    pickupCount = landingKind = 0;
    damageEvents.clear();
    modifiers.clear();
}

// The life ticks passed since the special move began, at 50 ms each: begun at 40 and now at 46
// gives 6 * 50 = 300 ms. The result is 0 when no move runs and stops at 600,000 ms; the 64-bit
// arithmetic keeps extreme ages from overflowing before the clamp.
int32_t ClientCharacterObject::actionTimeMs() const {
    if (!specialMove || specialMoveStartLife < 0) return 0;
    // A record whose age went back (a reused object) starts the action anew.
    const int64_t ticks = static_cast<int64_t>(lifeTicks) - specialMoveStartLife;
    return static_cast<int32_t>(std::clamp<int64_t>(ticks * 50, 0, 600000));
}

// Searches from the back, so with several shield modifiers the last one decoded counts; the values
// are not added up.
int32_t ClientCharacterObject::shieldValue() const {
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        if (it->type == kShieldModifier) return it->value;
    }
    return 0;
}

// Moves the charge progress and the running boosts on to the given tick. It compares x and y with
// the position kept from the last step, so the base decode must already have stored the new
// position.
void ClientCharacterObject::stepChargeAndBoosts(const ObjectRecord& record, int32_t tick) {
    const ObjectRow* r = record.row;
    const int32_t full = r != nullptr ? std::clamp(r->chargeTicks, 0, ObjectRow::kMaxChargeTicks) : 0;
    if (full >= 1) {
        // The ticks since the last step (at least one, and no more than a full charge).
        const int32_t steps = chargeTick < 0 || tick <= chargeTick ? 1 : std::min(tick - chargeTick, full);
        const bool moved = chargeTick >= 0 && (x != chargeX || y != chargeY);
        chargeSide = moved;
        // Standing still fills the progress and moving drains it, by one per tick. With a full
        // charge of 20 and a progress of 18, five ticks of standing give 20 and three ticks of
        // moving give 15.
        chargeProgress = std::clamp(chargeProgress + (moved ? -steps : steps), 0, full);
    } else {
        chargeProgress = 0;
        chargeSide = false;
    }
    // Stored even when the row has no charge, so that the next step always measures movement from
    // the latest record.
    chargeX = x;
    chargeY = y;
    chargeTick = tick;
    auraLevel = 0;
    const std::vector<AbilitySlotRecord>& slots = record.character.slots;
    for (size_t s = 0; s < 2; ++s) {
        // A slot the record lacks counts as inactive with the unknown charge -1, which the
        // comparison below leaves out of account.
        const int32_t active = r != nullptr && s < slots.size() ? std::max(slots[s].activeTime, 0) : 0;
        const int32_t charge = r != nullptr && s < slots.size() ? std::max(slots[s].charge, 0) : -1;
        const bool boosts = r != nullptr && r->abilities[s].statusKind == 2;
        std::vector<int32_t>& starts = boostStartTicks[s];
        if (!boosts) {
            starts.clear();
        } else {
            if (active > boostSlotActive[s] || (charge >= 0 && boostSlotCharge[s] >= 0 && charge < boostSlotCharge[s])) {
                // The boosting ability began (again): its active time rose, or a use spent its charge (an
                // attack's use is over within the tick).
                if (starts.size() >= kMaxBoosts) starts.erase(starts.begin());
                starts.push_back(tick);
            }
            // At least one tick long, so a boost that was just added survives its own tick. With
            // 1000 ms, a boost begun at tick 100 still counts at tick 119 and is dropped at tick
            // 120, when 20 * 50 reaches 1000.
            const int64_t lasts = std::max(r->abilities[s].statusTimeMs, 50);
            std::erase_if(starts, [&](int32_t start) { return (int64_t{tick} - start) * 50 >= lasts; });
            // Adds up the running boosts of both slots, so overlapping uses raise the level by one
            // each.
            auraLevel += static_cast<int32_t>(starts.size());
        }
        // Remembered for slots that do not boost as well, so the next record is compared with the
        // one just before it.
        boostSlotActive[s] = active;
        boostSlotCharge[s] = charge;
    }
}

// Treats the character as not the viewer's own, so the heading is always taken from the record;
// decoding the own character has to go through decodeCharacter() with isOwn set.
void ClientCharacterObject::decode(const ObjectRecord& record, int32_t gameMode) {
    decodeCharacter(record, false, gameMode, nullptr);
}

void ClientCharacterObject::decodeCharacter(const ObjectRecord& record, bool isOwn, int32_t gameMode,
                                            const SnapshotPlayerRecord*) {
    // Has to be read before the base decode overwrites x and z with the new position.
    const bool wasAirborne = x != kNotPlaced && z > 0;
    ClientBattleObject::decode(record, gameMode);
    const CharacterRecord& c = record.character;
    // Worked out afresh in each decode: 2 for coming down while knocked back, 1 for any other
    // landing, 0 otherwise. It therefore stands only until the next decode.
    landingKind = wasAirborne && z <= 0 ? (c.knockedBack ? 2 : 1) : 0;
    hitPoints = c.hitPoints;
    maxHitPoints = std::max(c.maxHitPoints, 0);
    // The own character's record carries its heading only while it acts or just turned; otherwise the
    // client keeps the heading it has.
    const ObjectRow* r = record.row;
    // A row with no attack and no speed (kind 7 aside) takes the recorded heading even as the own
    // character.
    const bool isStaticRow = r != nullptr && !r->hasAttack && r->speed == 0 && r->kind != 7;
    if (!isOwn || isStaticRow || c.busy || c.facingRecent) {
        // Adding 360 between the two remainders brings negative angles into 0 to 359, since %
        // keeps the sign in C++: -90 becomes 270 and 450 becomes 90.
        facing = aimFacing = ((c.facingAngle % 360) + 360) % 360;
        moveAngle = ((c.moveAngle % 360) + 360) % 360;
    }
    bodyState = std::clamp(c.actionState, 0, 7);
    bodyEvent = c.knockedBack;
    // The battle's action state 4 is the character appearing (its spawn delay).
    moveState = c.actionState == 4 ? 4 : (c.busy ? 2 : (c.actionState != 0 ? 1 : 0));
    speed = record.row != nullptr ? record.row->speed : 0;
    lifeTicks = c.lifeTicks;
    carriedCount = c.hasCarriedItem || c.carrying ? 1 : 0;
    heldPoints = c.heldPoints;
    modeValue = std::clamp(c.growCounterMode, 0, 7);
    // -1 is kept for a record without a view hold; a negative coordinate is raised to 0 so that it
    // cannot be mistaken for that.
    cameraX = c.hasViewHold ? std::max(c.viewX, 0) : -1;
    cameraY = c.hasViewHold ? std::max(c.viewY, 0) : -1;
    colourIndex = std::clamp(c.presentationValue, 0, 3);
    rageLevel = characterClass() == 1 ? std::clamp(c.meterThird, 0, 2) : 0;
    stunned = c.stunned;
    busy = c.busy;
    superAiming = c.superAiming;
    dashing = c.inDash;
    // The special move's action time counts from the life tick it began at (the record's age of the object).
    const bool specialBefore = specialMove;
    specialMove = c.knockedBack; // moved by the battle, not by its own steps
    if (!specialMove) {
        specialMoveStartLife = -1;
    } else if (!specialBefore || specialMoveStartLife < 0) {
        // Taken once, at the first record of the move; later records keep it, so actionTimeMs()
        // grows from there. When the move ends it goes back to -1.
        specialMoveStartLife = c.lifeTicks;
    }
    movementBlocked = c.stunned || c.stepBlocked;
    companionLinked = c.ownedCompanions;
    spawnProtected = c.spawnProtected;
    // The statuses in a fixed order, then one entry per healing effect (at most kMaxStatuses in all).
    statuses.clear();
    // The position in this array is the status kind less one, so the order has to follow the
    // kStatus constants. The fourth kind has no source in the record and is never listed here.
    const bool shown[] = {c.stunned, c.inDash, c.spawnProtected, false, c.weakened, c.stepBlocked};
    for (int32_t kind = kStatusStunned; kind <= kStatusBlocked; ++kind) {
        if (shown[kind - 1]) {
            statuses.push_back(kind);
        }
    }
    // One entry per effect lets statusCount4() recover the number by counting, up to what the cap
    // leaves room for.
    for (int32_t i = 0; i < c.healingEffects && static_cast<int32_t>(statuses.size()) < kMaxStatuses; ++i) {
        statuses.push_back(kStatusHealing);
    }
    // Without a gauge the record's meter value is ignored; setupGauge() has to choose a kind
    // first.
    if (gaugeKind != 0) {
        gaugeCurrent = std::max(c.meterValue, 0);
    }
    // The same record field kept twice: uncapped here for the time calculation in
    // ticksToNextCharge(), and held to kChargeLimit in the counter.
    chargeRateBonus = std::max(c.chargeLevel, 0);
    chargeCounter = std::clamp(c.chargeLevel, 0, kChargeLimit);
    spreadCounter = std::clamp(c.shotCycle, 0, 7);
    linked = c.steeredLink;
    linkValue = c.steeredLink ? c.linkSourceIndex : -1;
    kind13Flag = c.presentationFlag;
    attackLock = std::clamp(c.attackReadiness, -63, 63);
    hitMarkers[0] = c.hitMarkers[0];
    hitMarkers[1] = c.hitMarkers[1];
    statusBytes.fill(0);
    for (size_t f = 0; f < std::size(c.flags); ++f) {
        statusBytes[f] = c.flags[f] ? 1 : 0;
    }
    // The side value belongs to its flag. It falls back to -1 here because 0 is a valid value,
    // whereas the two below fall back to 0.
    statusFSource = c.flags[5] ? std::clamp(c.flag6Value, 0, 7) : -1;
    statusIValue = c.flags[8] ? c.flag9Value : 0;
    statusJValue = c.flags[9] ? c.flag10Value : 0;
    markX = c.markX;
    markY = c.markY;
    // The position (0, 0) stands for no mark.
    marked = c.markX != 0 || c.markY != 0;
    markedBy = marked ? ownerIndex : -1;
    // Filled in only for the own character inside a set, since the value comes from the set; -1
    // everywhere else.
    markerValue = marked && isOwn && set != nullptr ? set->viewerMarkerValue : -1;
    carriedSerial = std::max(c.carriedSerial, 0);
    shownScore = std::max(c.score, 0);
    // Modes 3 and 15 show the held points less two, the kill-count modes a kill streak: there the score
    // says nothing of pickups.
    const bool scoreIsHeldPoints = gameMode != 3 && gameMode != 15 && gameMode != 6 && gameMode != 9 &&
                                   gameMode != 10 && gameMode != 14;
    pickupCount = scoreIsHeldPoints && rowKind() == 0 ? shownScore : 0;
    pickupKind = pickupCount > 0 ? kPickupHeldPoint : -1;
    pickupBlocked = c.pickupBlocked;
    dying = c.dying;
    knockedBack = c.knockedBack;
    stunEndsOnDamage = c.stunEndsOnDamage;
    inCover = c.inCover;
    revealed = c.revealed;
    lastHitAngle = ((c.lastHitAngle % 360) + 360) % 360;
    // In the kill-count modes the score is the owner's streak, which every upgrade pickup raises.
    const bool scoreIsStreak = gameMode == 6 || gameMode == 9 || gameMode == 10 || gameMode == 14;
    upgradeCount = scoreIsStreak && rowKind() == 0 ? std::clamp(shownScore, 0, 127) : 0;
    // Charge and boosts step once per snapshot tick (a set's later decodes of the same tick change nothing);
    // decoded outside a set, every decode is the next tick.
    const int32_t tick = set != nullptr ? set->tick : chargeTick + 1;
    if (tick != chargeTick) {
        stepChargeAndBoosts(record, tick);
    }
    damageEvents.assign(c.healthNumbers.begin(),
                        c.healthNumbers.begin() + std::min(c.healthNumbers.size(), kMaxDamageEvents));
    // The list stops at kMaxModifiers. Only a shield keeps its value, held to 0 to 1023; other
    // types get 0.
    modifiers.clear();
    for (const auto& effect : c.perkEffects) {
        if (modifiers.size() >= kMaxModifiers) break;
        modifiers.push_back({effect.type, effect.flag, effect.type == kShieldModifier ? std::clamp(effect.value, 0, 1023) : 0});
    }
    // When the set carries no paths, the earlier path stays as it was. With paths present, an
    // empty record path does clear it.
    if (set == nullptr || set->pathsPresent) {
        pathPoints.clear();
        for (const IntPoint& point : record.path) {
            if (static_cast<int32_t>(pathPoints.size()) >= kMaxPathPoints) {
                break;
            }
            appendPathPoint(point.x, point.y);
        }
    }
    pathValues.assign(c.healthNumbers.begin(),
                      c.healthNumbers.begin() + std::min<size_t>(c.healthNumbers.size(), kMaxPathPoints));
    // The slots follow the row's abilities; the record holds none when the row's first ability is
    // missing. A charge the snapshot carries is in twentieths for a row with the charge flag; the shown
    // charge never exceeds the full charge.
    abilitySlots.clear();
    if (record.row == nullptr) {
        return;
    }
    for (size_t s = 0; s < 2; ++s) {
        const AbilityRowInfo& ability = record.row->abilities[s];
        if (!ability.present()) {
            continue;
        }
        // A slot the record does not cover keeps the values it was constructed with.
        ClientAbilitySlot slot(&ability);
        if (s < c.slots.size()) {
            const AbilitySlotRecord& r = c.slots[s];
            slot.valueA = std::max(0, r.activeTime);
            slot.valueB = std::max(0, r.cooldown);
            slot.flags[kSlotActive] = r.activated ? 1 : 0;
            slot.keepsAttack = !ability.hasVariant;
            slot.replacementAttack = slot.keepsAttack ? 0 : std::max(r.variantRow, 0);
            if (ability.chargeColumn > 0) {
                // Widened to 64 bits before multiplying: a sent charge of 37 with the flag becomes
                // 740. The clamp then uses the slot's own starting charge as the upper limit, so
                // that must still be in place when this is assigned.
                const int64_t charge = ability.chargeFlag ? int64_t{r.charge} * 20 : int64_t{r.charge};
                slot.charge = static_cast<int32_t>(std::clamp<int64_t>(charge, 0, slot.charge));
                slot.flags[kSlotChargeSent] = 1;
            }
        }
        // Missing abilities leave no gap: if just the row's second ability is present, it sits at
        // index 0. An index into abilitySlots is therefore not always the ability's number in the
        // row.
        abilitySlots.push_back(slot);
    }
}

// The first slot with active time left. The pointer goes into abilitySlots, which each decode
// rebuilds, so it must not be kept past the next one.
const ClientAbilitySlot* ClientCharacterObject::activeSlot() const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.valueA > 0) {
            return &slot;
        }
    }
    return nullptr;
}

const AbilityRowInfo* ClientCharacterObject::activeAttack() const {
    const ClientAbilitySlot* slot = activeSlot();
    return slot != nullptr ? slot->row : nullptr;
}

// Usable means neither running nor cooling down and holding at least 1000 charge, which is one
// use. The first slot in order wins.
const ClientAbilitySlot* ClientCharacterObject::usableAttack() const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.row != nullptr && slot.valueA <= 0 && slot.valueB <= 0 && slot.charge >= 1000) {
            return &slot;
        }
    }
    return nullptr;
}

// Unlike usableAttack(), a slot that is still running counts as well, even with too little charge
// for another use.
const AbilityRowInfo* ClientCharacterObject::readyAttack() const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.valueA > 0 || (slot.valueB <= 0 && slot.charge >= 1000)) {
            return slot.row;
        }
    }
    return nullptr;
}

// Compares addresses, not contents, so the attack must be the very ability entry the slot was made
// from; null finds nothing.
const ClientAbilitySlot* ClientCharacterObject::slotForAttack(const AbilityRowInfo* attack) const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (attack != nullptr && slot.row == attack) {
            return &slot;
        }
    }
    return nullptr;
}

const ClientAbilitySlot* ClientCharacterObject::slotForAttackKind(int32_t attackKind) const {
    for (const ClientAbilitySlot& slot : abilitySlots) {
        if (slot.row != nullptr && slot.row->kind == attackKind) {
            return &slot;
        }
    }
    return nullptr;
}

bool ClientCharacterObject::isAttackKindActive(int32_t attackKind) const {
    const ClientAbilitySlot* slot = slotForAttackKind(attackKind);
    return slot != nullptr && slot->valueA > 0;
}

// Checks the character before the slot: a stunned, blocked or dead character has no ready attack,
// whatever its charge.
bool ClientCharacterObject::isAttackReady(const AbilityRowInfo* attack) const {
    if (movementBlocked || !isAlive()) {
        return false;
    }
    const ClientAbilitySlot* slot = slotForAttack(attack);
    return slot != nullptr && slot->valueB <= 0 && slot->valueA <= 0 && slot->charge >= 1000;
}

// The second slot is chosen only when the caller says the super is ready, it is selected (or the
// test flag is on) and a second slot exists; otherwise the first slot is given.
const ClientAbilitySlot* ClientCharacterObject::mainAttackSlot(bool superReady) const {
    if (abilitySlots.empty()) {
        return nullptr;
    }
    return superReady && superSelectedOrTestFlag() && abilitySlots.size() > 1 ? &abilitySlots[1] : &abilitySlots[0];
}

// A character without slots counts as charged.
bool ClientCharacterObject::mainAttackCharged() const { return abilitySlots.empty() || abilitySlots[0].charge >= 1000; }

// Close to the fixed-heading test in decodeCharacter(), but kind 5 is excluded too. Without a row
// the answer is false.
bool ClientCharacterObject::isStaticStructure() const {
    return objectRow != nullptr && !objectRow->hasAttack && objectRow->speed == 0 && objectRow->kind != 7 &&
           objectRow->kind != 5;
}

bool ClientCharacterObject::isMainOrOwned() const { return rowKind() == 0 || ownerIndex >= 0; }

bool ClientCharacterObject::isLongDash() const {
    const ClientAbilitySlot* slot = activeSlot();
    // Active time is in ticks here: more than 100 ms is more than two ticks.
    return dashing && slot != nullptr && slot->valueA * (1000 / kTicksPerSecond) > 100;
}

int32_t ClientCharacterObject::characterClass() const { return objectRow != nullptr ? objectRow->characterClass : -1; }

int32_t ClientCharacterObject::statusCount4() const {
    return static_cast<int32_t>(std::count(statuses.begin(), statuses.end(), kStatusHealing));
}

bool ClientCharacterObject::hasStatusKind(int32_t statusKind) const {
    return std::find(statuses.begin(), statuses.end(), statusKind) != statuses.end();
}

// Level 3, a disallowed flag or either alternate status is enough for any class; the status byte
// is consulted for class 13 alone.
bool ClientCharacterObject::wantsAlternateSet() const {
    if (level == 3 || !altSetAllowed || hasStatusKind(kStatusAlternateA) || hasStatusKind(kStatusAlternateB)) {
        return true;
    }
    return characterClass() == 13 && alternateSetByte();
}

// Decoding lists the statuses in rising kind order with healing last, so with several at once the
// lowest kind is given.
int32_t ClientCharacterObject::firstOtherStatus() const {
    for (int32_t status : statuses) {
        if (status != kStatusHealing) {
            return status;
        }
    }
    return -1;
}

namespace {

// A stat as a gauge size: absent (negative) stays -1, others are kept within a million.
int32_t gaugeStat(const BattlePlayerEntry& owner, int32_t id) {
    const int32_t v = owner.stat(id);
    // The limit also keeps the later multiplication by 50 within 32 bits: 1,000,000 * 50 is
    // 50,000,000.
    return v < 0 ? -1 : std::min(v, 1000000);
}

} // namespace

// Chooses the gauge from the row or the owner's stats and takes over the owner's first two items.
// The items are appended, so this belongs once between two release() calls. gaugeSetUp is set even
// if no gauge is found.
void ClientCharacterObject::setupGauge(const BattlePlayerEntry* owner) {
    gaugeSetUp = true;
    if (owner != nullptr && rowKind() == 0) {
        for (size_t i = 0; i < owner->itemIds.size() && i < 2 && static_cast<int32_t>(items.size()) < kMaxItems; ++i) {
            items.push_back({owner->itemIds[i]});
        }
    }
    const auto set = [this](int32_t kind, int32_t needed, int32_t current) {
        gaugeKind = kind;
        gaugeNeeded = needed;
        // A negative current value leaves gaugeCurrent untouched, so a value already there is not
        // lost.
        if (current >= 0) {
            gaugeCurrent = current;
        }
    };
    // The row's own meter: full at 1,000 (20 in the fiftieths the snapshots send).
    if (objectRow != nullptr && objectRow->meterKind != 0) {
        set(1, 20, -1);
        // The row's own meter goes before any stat of the owner.
        return;
    }
    if (owner == nullptr) {
        return;
    }
    // The order of this chain is the priority: the first stat present decides, and 0 counts as
    // present. Stat 82 falls back to 132. Stats 101, 129 and 131 are multiplied by 50, so a 4 in
    // stat 101 needs 200. If nothing matches, gaugeKind stays as it was.
    if (const int32_t v = gaugeStat(*owner, 60); v >= 0) {
        set(2, v, -1);
    } else if (const int32_t v66 = gaugeStat(*owner, 66); v66 >= 0) {
        set(3, v66, -1);
    } else if (const int32_t v67 = gaugeStat(*owner, 67); v67 >= 0) {
        set(4, v67, v67);
    } else if (const int32_t v82 = gaugeStat(*owner, 82) >= 0 ? gaugeStat(*owner, 82) : gaugeStat(*owner, 132);
               v82 >= 0) {
        set(6, v82, 0);
    } else if (const int32_t v101 = gaugeStat(*owner, 101); v101 >= 0) {
        set(6, v101 * 50, 0);
    } else if (characterClass() == 1) {
        set(8, 1000, 0);
    } else if (const int32_t v129 = gaugeStat(*owner, 129); v129 >= 0) {
        set(6, v129 * 50, 0);
    } else if (const int32_t v131 = gaugeStat(*owner, 131); v131 >= 0) {
        set(6, v131 * 50, 0);
    }
}

// The row's uses plus the owner's extra ones, each held to 100: 3 uses and 1 extra give 4. A
// negative extra count adds nothing.
int32_t ClientCharacterObject::maxCharges(const ClientAbilitySlot& slot, const BattlePlayerEntry* owner) const {
    const int32_t base = slot.row != nullptr ? std::clamp(slot.row->uses, 0, 100) : 0;
    return base + (owner != nullptr && owner->extraCharges >= 0 ? std::min(owner->extraCharges, 100) : 0);
}

// The reduction may exceed the base time, so the result can be zero or negative;
// ticksToNextCharge() answers 0 in that case.
int32_t ClientCharacterObject::chargeRate(const ClientAbilitySlot& slot, const BattlePlayerEntry* owner) const {
    const int64_t base = slot.row != nullptr ? slot.row->chargeTimeMs : 0;
    const int64_t less = owner != nullptr && owner->chargeReduction >= 0 ? owner->chargeReduction : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(base - less, INT32_MIN, INT32_MAX));
}

// Gives the charge still missing to the next full use (1000 per use), but only once it is close.
// With a rate of 2000 and no bonus, e is 2000 and the window 200000 / 2000 = 100: a charge of 950
// gives 50, while 850 gives 0. A bonus of 100 halves e and doubles the window to 200, so 850 then
// gives 150.
int32_t ClientCharacterObject::ticksToNextCharge(const ClientBattleState& state) const {
    if (abilitySlots.empty()) {
        return 0;
    }
    const ClientAbilitySlot& slot = abilitySlots.front();
    const BattlePlayerEntry* owner = state.player(ownerIndex);
    const int32_t most = maxCharges(slot, owner);
    const int64_t rate = chargeRate(slot, owner);
    if (most <= 0 || rate <= 0) {
        return 0;
    }
    const int64_t e = rate * 100 / std::max<int64_t>(1, 100 + int64_t{chargeRateBonus});
    // Integer division can bring e down to 0, for example a rate of 1 with a bonus of 100 (100 /
    // 200), and the next step divides by it.
    if (e <= 0) {
        return 0;
    }
    const int64_t window = 200000 / e;
    // Rising k meets the nearest full use above the current charge first; a charge at or above the
    // maximum matches none and gives 0.
    for (int64_t k = 1; k <= most; ++k) {
        if (slot.charge >= 1000 * k - window && slot.charge < 1000 * k) {
            return static_cast<int32_t>(1000 * k - slot.charge);
        }
    }
    return 0;
}

void ClientCharacterObject::appendPathPoint(int32_t px, int32_t py) { pathPoints.push_back(IntPoint{px, py}); }

const ClientCharacterObject::EquippedItem* ClientCharacterObject::findItem(int32_t itemId) const {
    for (const EquippedItem& item : items) {
        if (item.id == itemId) {
            return &item;
        }
    }
    return nullptr;
}

int32_t ClientCharacterObject::hiddenRange(const BattlePlayerEntry* owner) const {
    const int32_t bonus = owner != nullptr ? std::min(owner->rangeBonus, 100) : 0;
    // The division truncates, so the reduction is rounded down: a bonus of 50 takes off 650 / 100
    // = 6 and leaves 7. The cap of 100 keeps the range from going below 0.
    return bonus > 0 ? 13 - 13 * bonus / 100 : 13;
}

// ---- projectiles ----

void ClientProjectileObject::release() {
    ClientBattleObject::release();
    state = targetX = targetY = targetTick = flightProgress = hitTile = angle = displayAngle = extraX = extraY = 0;
    hasExtra = flagA = flagB = false;
}

void ClientProjectileObject::decode(const ObjectRecord& record, int32_t gameMode) {
    ClientBattleObject::decode(record, gameMode);
    const ProjectileRecord& p = record.projectile;
    state = std::clamp(p.finishReason, 0, 7);
    targetX = p.aimX;
    targetY = p.aimY;
    targetTick = p.endOrArrival;
    flightProgress = std::clamp(p.progress, 0, 1000);
    flagA = p.flagA;
    flagB = p.flagB;
    // The tile counts only with finish reason 4 or when the record says it is present; otherwise
    // an earlier tile is cleared.
    hitTile = p.finishReason == 4 || p.hitTilePresent ? p.hitTile : 0;
    angle = displayAngle = ((p.direction % 360) + 360) % 360;
    // The start position comes only with a new projectile's record. Later records reset it to 0,
    // so it has to be used while hasExtra is set.
    hasExtra = p.isNew;
    extraX = p.isNew ? p.startX : 0;
    extraY = p.isNew ? p.startY : 0;
}

// ---- area objects ----

void ClientGameObjectType2::release() {
    ClientBattleObject::release();
    flag = false;
    percent = progressPercent = scalePermille = 0;
    linkValue = -1;
}

void ClientGameObjectType2::decode(const ObjectRecord& record, int32_t gameMode) {
    ClientBattleObject::decode(record, gameMode);
    const Type2Record& t = record.type2;
    flag = t.stateFlag;
    percent = std::clamp(t.progress, 0, 127);
    progressPercent = std::clamp(t.secondPercent, 0, 127);
    linkValue = t.hasFollowed ? t.followedId : -1;
    scalePermille = t.stackCount;
}

// ---- item objects ----

void ClientGameObjectType3::release() {
    ClientBattleObject::release();
    timeA = 750;
    timeB = 0;
    endTick = 1;
    startTick = secondEndTick = state = stateTicks = selectedIndex = countValue = paletteRow = valueC = 0;
    slotIndex = -1;
    lampFlag = true;
    flagB = false;
}

void ClientGameObjectType3::decode(const ObjectRecord& record, int32_t gameMode) {
    ClientBattleObject::decode(record, gameMode);
    const int32_t* v = record.type3.values;
    // The row kind decides what the raw values mean. Fields that a case does not assign keep what
    // they had, and an unlisted kind or a missing row changes nothing beyond the base part.
    switch (record.row != nullptr ? record.row->kind : -1) {
    case 5: case 7: case 8: case 11: case 13: case 24:
        endTick = v[0];
        startTick = v[1];
        secondEndTick = record.row->kind == 24 ? v[2] : 0;
        break;
    case 6: case 12: case 14: case 25: case 33: case 41:
        // The fuse left and the whole fuse, sent in 50 ms steps.
        timeA = v[0] * 50;
        timeB = v[1] * 50;
        break;
    // The first value is a flag for this kind, so timeA stays as it was; timeB still comes in 50
    // ms steps, 15 making 750 ms.
    case 32:
        flagB = v[0] != 0;
        timeB = v[1] * 50;
        break;
    default:
        break;
    }
}

// ---- making objects ----

ClientCharacterObject* asCharacter(ClientBattleObject* object) {
    // The kind is checked before the cast, so null or an object of another class gives null and
    // callers need just one test.
    return object != nullptr && object->kind() == ClientBattleObject::kCharacter ? static_cast<ClientCharacterObject*>(object)
                                                                                 : nullptr;
}

const ClientCharacterObject* asCharacter(const ClientBattleObject* object) {
    return object != nullptr && object->kind() == ClientBattleObject::kCharacter
               ? static_cast<const ClientCharacterObject*>(object)
               : nullptr;
}

// Types 0 to 3 serve directly as kinds; for anything else the -1 makes makeClientBattleObject()
// return null.
int32_t clientObjectKindOf(int32_t objectType) { return objectType >= 0 && objectType <= 3 ? objectType : -1; }

std::unique_ptr<ClientBattleObject> makeClientBattleObject(int32_t kind) {
    switch (kind) {
    case ClientBattleObject::kCharacter: return std::make_unique<ClientCharacterObject>();
    case ClientBattleObject::kProjectile: return std::make_unique<ClientProjectileObject>();
    case ClientBattleObject::kAreaEffect: return std::make_unique<ClientGameObjectType2>();
    case ClientBattleObject::kItem: return std::make_unique<ClientGameObjectType3>();
    default: return nullptr;
    }
}

// The row's table alone decides the class. The caller owns the result and must expect null, which
// is reported here for a missing row or an unknown table.
std::unique_ptr<ClientBattleObject> createClientBattleObject(const GameData* row) {
    if (row == nullptr) {
        reportError("client battle object: no data row", false);
        return nullptr;
    }
    switch (row->getTableId()) {
    case 6: return std::make_unique<ClientProjectileObject>(row);
    case 16: return std::make_unique<ClientCharacterObject>(row);
    case 17: return std::make_unique<ClientGameObjectType2>(row);
    case 18: return std::make_unique<ClientGameObjectType3>(row);
    default:
        reportError(String::format("client battle object: no object kind for a row of table %d", row->getTableId()));
        return nullptr;
    }
}

std::unique_ptr<ClientBattleObject> createClientBattleObjectOfKind(const GameData* row, int32_t kind) {
    std::unique_ptr<ClientBattleObject> object = createClientBattleObject(row);
    // A mismatch is only reported: the object made from the row is still returned, so callers
    // should go by its own kind() and not by the kind they passed in.
    if (object != nullptr && object->kind() != kind) {
        reportError(String::format("client battle object: a row of table %d makes kind %d, the snapshot says %d",
                                   row->getTableId(), object->kind(), kind));
    }
    return object;
}

} // namespace ql
