#include "battle/ObjectRow.h"

#include <algorithm>

#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/DataTable.h"
#include "data/rows/Table29Data.h"

namespace ql {

int32_t ObjectRow::objectType() const {
    switch (table()) {
    case 16: return 0;
    case 6: return 1;
    case 17: return 2;
    case 18: return 3;
    default: return -1;
    }
}

bool ObjectRow::isStaticCharacter() const { return !hasAttack && speed == 0 && kind != 7; }

bool ObjectRow::isBlastKind() const {
    if (table() != 17) {
        return false;
    }
    switch (kind) {
    case 0: case 7: case 14: case 16: case 23: case 26: case 34: return true;
    default: return false;
    }
}

namespace {

// The first two gear rows (table 62) whose character list names the character, in table order.
void findGearRows(const GameData& character, int32_t out[2]) {
    const DataTable* table = DataTables::getTable(62);
    const String characters("Characters");
    int found = 0;
    for (int i = 0; table != nullptr && i < table->rowCount() && found < 2; ++i) {
        const GameData* gear = table->rowAt(i);
        if (gear == nullptr || gear->findColumn(characters) < 0) {
            continue;
        }
        for (int k = 0; k < std::min(gear->getLineSpan(), 64); ++k) {
            if (gear->getStringAtByColumnName(characters, k) == character.getName()) {
                out[found++] = gear->getGlobalId();
                break;
            }
        }
    }
}

} // namespace

AbilityRowInfo abilityRowFromData(const Table20Data& row) {
    const Table20Data* ability = &row;
    AbilityRowInfo a;
    a.globalId = ability->getGlobalId();
    a.shots = std::clamp(ability->getInt1(), 0, 16);
    a.reach = std::clamp(ability->getIntByColumnName(String("Int2")), 0, 30000);
    if (const GameData* shot = ability->getProjectile()) {
        a.projectileId = shot->getGlobalId();
    }
    if (ability->kind == 10) {
        a.overrideTicks = std::clamp(ability->getInt3(), 0, 600000) / 50;
    }
    // The columns of the slot step. The data names the roles but not their columns; these are
    // this reader's choice (Int4 is the range as Table20Data::computeValueA reads it, Int9 the
    // duration step as computeValueB divides by it, Int16 the sub-type as isSpecialInt16
    // tests it). Every value is clamped so that no sum or product of the step overflows.
    a.type = std::clamp(ability->kind, 0, 18);
    a.durationMs = std::clamp(ability->getInt3(), 0, 600000);
    a.rangeSubTiles = std::clamp(ability->getInt4(), 0, 300);
    a.cooldownMs = std::clamp(ability->getInt5(), 0, 600000);
    a.chargeTimeMs = std::clamp(ability->getInt6(), 0, 600000);
    a.uses = std::clamp(ability->getInt7(), 0, AbilityRowInfo::kMaxUses);
    // The slot's charge goes into the snapshots when the row counts charges: in thousandths up
    // to 4,095, in twentieths of that past it (the record's field has 12 bits).
    a.chargeColumn = a.uses;
    a.chargeFlag = a.uses * 1000 > 4095;
    a.damage = std::clamp(ability->getInt8(), 0, 1000000);
    a.durationStepMs = std::clamp(ability->getInt9(), 0, 600000);
    a.levelDamage = std::clamp(ability->getInt10(), 0, 1000000);
    a.castTimeMs = std::clamp(ability->getInt11(), 0, 600000);
    a.interruptCooldownMs = std::clamp(ability->getInt12(), 0, 600000);
    a.size = std::clamp(ability->getInt13(), 0, 10000);
    a.attackIntervalMs = std::clamp(ability->getInt14(), 0, 600000);
    a.subType = std::clamp(ability->getInt16(), 0, 100);
    a.speedValue = std::clamp(ability->getInt17(), 0, 10000);
    a.followUp = std::clamp(ability->getInt18(), 0, 10);
    a.assist = std::clamp(ability->getInt24(), 0, 1000);
    a.reductionPercent = std::clamp(ability->getIntByColumnName(String("Int29")), 0, 100);
    a.reflectCooldownMs = std::clamp(ability->getIntByColumnName(String("Int27")), 0, 1000000);
    a.facing = ability->isInt28One() ? 1 : ability->isInt28Two() ? 2 : ability->isInt28Three() ? 3 : 0;
    a.knockDistance = std::clamp(ability->getInt20(), 0, 1000);
    a.respawnWaitSeconds = std::clamp(ability->getIntByColumnName(String("Int22")), 0, 10000);
    a.aimsAtPoint = ability->getFlag1();
    a.performsAttack = ability->getFlag2();
    a.chargeDelayFlag = ability->getFlag3();
    a.consumesCharges = ability->getFlag4();
    a.chargesAsOneBar = ability->getOneBarCharge();
    a.mustBeAimed = ability->mustBeAimed();
    a.firesWhileHolding = ability->getBoolByColumnName(String("FiresWhileHolding"));
    a.aimsAbsolutely = ability->getBoolByColumnName(String("AimsAbsolutely"));
    a.instant = ability->getFlag5();
    a.keepsMoving = ability->getFlag6();
    a.lockFlag = ability->getFlag7();
    a.continuous = ability->isContinuous();
    if (const GameData* second = ability->getProjectile2()) {
        a.projectile2Id = second->getGlobalId();
    }
    if (const GameData* linked = ability->getCharacter()) {
        a.linkedCharacterId = linked->getGlobalId();
    }
    a.value = std::clamp(abilityValueWithBonus(ability), -1000000, 1000000);
    a.streak = std::clamp(ability->getInt15IfSet(), 0, 3);
    a.streakDamagePercent = std::clamp(ability->getInt21(), 0, 10000);
    if (const GameData* streakShot = ability->getProjectile3()) {
        a.streakProjectileId = streakShot->getGlobalId();
    }
    a.kind = std::clamp(ability->getInt23(), 0, 100);
    a.variant = std::clamp(ability->getIntByColumnName(String("Variant")), 0, 2);
    a.hasVariant = a.variant != 0; // the slot's record names its row
    a.variantPercent = std::clamp(ability->getIntByColumnName(String("VariantPercent")), 0, 1000);
    a.statusKind = std::clamp(ability->getIntByColumnName(String("StatusKind")), 0, 100);
    a.statusTimeMs = std::clamp(ability->getIntByColumnName(String("StatusTime")), 0, 600000);
    a.statusValue = std::clamp(ability->getIntByColumnName(String("StatusValue")), 0, 100000);
    if (const GameData* spawned = ability->getTable18Row()) {
        a.spawnedRowId = spawned->getGlobalId();
    }
    // The other forms, in order: an empty cell ends the list (a later one is not read).
    int32_t forms = 0;
    for (const Table20Data* form : {ability->alternateForm1.get(), ability->alternateForm2.get(), ability->alternateForm3.get()}) {
        if (form == nullptr) {
            break;
        }
        a.alternateForms[forms++] = form->getGlobalId();
    }
    return a;
}

ObjectRow objectRowFromData(const GameData& row) {
    ObjectRow info;
    info.globalId = row.getGlobalId();
    info.data = &row;
    if (row.isCharacterData()) {
        const auto* character = static_cast<const CharacterData*>(&row);
        info.kind = character->getKind();
        info.hitpoints = character->getHitpoints();
        info.typeCode = character->getTypeCode();
        info.speed = character->getInt2();
        info.radius = character->getInt3();
        info.rangeSubTiles = character->getInt4();
        info.lifeTime = character->getInt19();
        // Int11 the class (10: the second ability buffs the character), Int12 regeneration, Int13 decay,
        // Int14 the environment damage share.
        info.characterClass = std::clamp(row.getIntByColumnName(String("Int11")), 0, 100);
        info.regeneration = std::clamp(row.getIntByColumnName(String("Int12")), -1000000, 1000000);
        info.decay = std::clamp(row.getIntByColumnName(String("Int13")), 0, 1000);
        info.environmentDamagePercent = std::clamp(row.getIntByColumnName(String("Int14")), 0, 1000);
        info.chargeRate = std::clamp(character->getInt33(), 0, 10000);
        info.altChargeRate = std::clamp(character->getInt34(), 0, 10000);
        info.damageTakenChargePercent = std::clamp(character->getInt35(), 0, 10000);
        info.class13ReductionPercent = std::clamp(character->getInt37(), 0, 100);
        info.healingBonusPercent = std::clamp(character->getInt38(), -100, 1000);
        info.startChargePercent = std::clamp(character->getInt50(), 0, 100);
        info.chargeTicks = std::clamp(character->getChargeTime(), 0, ObjectRow::kMaxChargeTicks);
        info.muzzleHeight = std::clamp(character->getInt21(), -10000, 10000);
        if (DataTable* entries = DataTables::getTable(23); entries != nullptr && entries->getRowClassId() == rowClassId<Table23Data>()) {
            // The link of a kind-12 hit: the character's first enabled level-3 entry.
            for (int i = 0; i < entries->rowCount(); ++i) {
                const auto* entry = static_cast<const Table23Data*>(entries->rowAt(i));
                if (entry != nullptr && !entry->isDisabled() && entry->getParam() == 3 &&
                    entry->getReferencedRow().get() == character) {
                    info.linkDamage = std::clamp(entry->getAmount(), 0, 1000000);
                    info.linkEntryValue = std::clamp(entry->getInt1(), -1000000, 1000000);
                    break;
                }
            }
        }
        info.doubleDamage = character->getFlag8();
        info.noReset = character->getFlag12();
        info.countsActivations = character->getFlag7();
        info.largeHealth = character->hasLargeHitpoints();
        info.linkedRow = character->getLinkedCharacter() != nullptr;
        if (const CharacterData* summon = character->getLinkedCharacter()) {
            info.summonRowId = summon->getGlobalId();
            info.linkedCarryLimit = std::clamp(summon->getInt44(), -1000000, 1000000);
        }
        info.carriable = character->getTable60Row().isSet();
        findGearRows(row, info.gearRowIds);
        info.startAngle = ((character->getInt39() % 360) + 360) % 360;
        info.dropCount = std::clamp(character->getInt43(), 0, 32);
        info.placementHeight = std::clamp(character->getPlacementHeight(), 0, ObjectRow::kMaxPlacementHeight);
        info.movementRule = character->getMoveRule();
        if (const GameData* item = character->getTable29Row().get()) {
            info.itemRowIds[0] = item->getGlobalId();
        }
        // The snapshot record's columns: the kind-15 flag is the row's type code 15; SpecialFlag sends the
        // owned-companions bit; TwoHeading sends both angles in the static part, Heading the facing alone;
        // CarryFlag sends the grow counter; MeterThird the meter's third; Ranged (above 0) the ranged value.
        info.kind15Flag = character->isTypeCode15();
        info.specialFlag = character->specialFlag();
        info.twoHeading = row.getBoolByColumnName(String("TwoHeading"));
        info.headingRow = row.getBoolByColumnName(String("Heading"));
        info.carryFlag = row.getBoolByColumnName(String("CarryFlag"));
        info.meterThird = row.getBoolByColumnName(String("MeterThird"));
        info.rangedColumn = std::clamp(row.getIntByColumnName(String("Ranged")), 0, 1023);
        info.neverTarget = row.getBoolByColumnName(String("Flag9"));
        info.trapTarget = std::clamp(row.getIntByColumnName(String("TrapTarget")), 0, 1000000);
        info.fighterFlag = row.getBoolByColumnName(String("Flag10"));
        info.areaMelee = row.getBoolByColumnName(String("Flag11"));
        info.staysUnmarked = character->getFlag6();
        if (const GameData* shot = character->getProjectile()) {
            info.projectileId = shot->getGlobalId();
        }
        if (const GameData* second = character->getTable17Row2()) {
            info.secondaryAreaRowId = second->getGlobalId();
        }
        info.secondaryAreaDamage = std::clamp(character->getInt21(), 0, 1000000);
        info.secondaryHealthPercent = std::clamp(character->getInt22(), 0, 100);
        if (const GameData* area = character->getTable17Row1()) {
            info.areaRowId = area->getGlobalId();
        }
        info.damage = std::clamp(character->getInt6(), 0, 1000000);
        const String& kind = character->getText6();
        info.attackKind = kind == String("Burst") ? 1 : kind == String("Paired") ? 2 : kind == String("Swing") ? 3 : kind == String("Ring") ? 4 : 0;
        // A row attacks when its hits deal damage or it names an attack kind (a shot without damage is
        // no attack of its own).
        info.hasAttack = info.damage > 0 || info.attackKind > 0;
        info.shotCount = std::clamp(row.getIntByColumnName(String("Int7")), 0, 16);
        info.spread = std::clamp(row.getIntByColumnName(String("Int8")), 0, 3000);
        info.patternVariant = std::clamp(character->getInt9(), 0, 100);
        info.shotsPerVolley = std::clamp(character->getInt10(), 0, 16);
        info.reloadMs = std::clamp(row.getIntByColumnName(String("Int5Ms")), 0, 60000);
        info.sideOffset = std::clamp(character->getInt40(), 0, 3000);
        const RowRef<Table20Data>* abilities[2] = {&character->getTable20Row1(), &character->getTable20Row2()};
        for (int i = 0; i < 2; ++i) {
            if (const Table20Data* ability = abilities[i]->get()) {
                info.abilities[i] = abilityRowFromData(*ability);
            }
        }
    } else if (row.isProjectileData()) {
        const auto* projectile = static_cast<const ProjectileData*>(&row);
        // The columns as the row class takes them: a row naming a template has the template's whole value of
        // every column the template supplies (ProjectileData.h), its own cells of those columns ignored; the
        // row class's other columns are the row's own. The columns read by name here come wholly from the
        // template as well when the row names one.
        const GameData* base = projectile->getTemplateRow() != nullptr ? projectile->getTemplateRow() : &row;
        const auto namedFlag = [base](const char* name) { return base->getBoolByColumnName(String(name)); };
        const auto namedInt = [base](const char* name) { return base->getIntByColumnName(String(name)); };
        info.flightSpeed = std::clamp(projectile->getInt1(), 0, 200000);
        info.hitRadius = std::clamp(projectile->getInt5(), 0, 3000);
        info.radiusStartPercent = std::clamp(projectile->getPercent1(), 0, 1000);
        info.radiusEndPercent = std::clamp(projectile->getPercent2(), 0, 1000);
        info.repeatCount = std::clamp(projectile->getRepeatCount(), 0, 16);
        info.pushAmount = std::clamp(projectile->getInt3(), -1000, 1000);
        info.pushOriginMode = std::clamp(projectile->getInt4(), 0, 2);
        info.fastForwardTicks = std::clamp(projectile->getInt6(), 0, 40);
        info.allyBuff = std::clamp(projectile->getInt7(), 0, 1000000);
        info.buffKind = std::clamp(projectile->getInt8(), 0, 100);
        info.stickValue = std::clamp(projectile->getInt40(), 0, 1000000);
        info.sharedHits = projectile->getFlag4();
        info.piercing = projectile->getKeywordCode() == 1;
        info.homing = projectile->getFlag5();
        info.groundTargeted = projectile->getFlag6();
        info.aimed = info.groundTargeted; // a shot for the point: it flies to the aim point itself
        info.attachedToTarget = projectile->getFlag7();
        info.botFlagA = projectile->getFlag12();
        info.botFlagB = projectile->getFlag13();
        info.flatDamage = projectile->getFlag14();
        info.fixedSpray = projectile->getArcFlag(); // the fixed-range flag of the flight (its template's too)
        info.carrier = projectile->getFlag20();
        info.minSprayDistance = std::clamp(projectile->getInt31(), 0, 100000);
        info.revealValue = std::clamp(projectile->getInt41(), -1000000, 1000000);
        info.allySeeking = namedFlag("AllySeeking");
        // Multiplier: a file without the column has no multiplier rows.
        const CsvRow* cells = base->getCsvRow();
        info.multiplier = cells != nullptr && cells->getColumnIndex(String("Multiplier")) >= 0 && namedFlag("Multiplier");
        // LeavesMap: the shot is not held inside the map (its record's positions are signed); HitTile: its
        // record tells whether a tile stopped it; DirectionMode 3 sends no direction; MapClamped and
        // SecondVisibility: in the team modes 10 and 18 a map-clamped shot is seen by everyone at once unless
        // its second visibility flag is set.
        info.offMap = namedFlag("LeavesMap");
        info.hitTileFlag = namedFlag("HitTile");
        info.directionMode = std::clamp(namedInt("DirectionMode"), 0, 100);
        info.mapClamped = namedFlag("MapClamped");
        info.secondVisibilityFlag = namedFlag("SecondVisibility");
        // Kind: the shot's kind (5 marks, 6 comes back, 7 pushes, 12 links characters; 0 an ordinary shot),
        // read by name. KindCode: its motion kind, the flight's kind too (flightValues).
        info.kind = std::clamp(namedInt("Kind"), 0, 100);
        info.motionKind = std::clamp(projectile->getKindCode(), 0, 100);
        info.lifetimeMs = std::clamp(projectile->getInt9(), 0, 600000);
        info.hasLifetime = info.lifetimeMs > 0;
        info.fixedHeight = projectile->getFlag8();
        info.curveAngle = std::clamp(projectile->getInt10(), 0, 360);
        info.flightValues = projectile->getFlightValues();
        if (const GameData* spawned = projectile->getTable18Row()) {
            info.finishSpawnRowId = spawned->getGlobalId();
        }
        info.finishSpawnReason = std::clamp(projectile->getInt11(), 0, 5);
        info.returns = projectile->getFlag9();
        info.rehitTicks = std::clamp(projectile->getInt12(), 0, 100000);
        info.fixedFlightTicks = std::clamp(projectile->getInt47(), 0, 100000);
        if (const GameData* secondary = projectile->getTable17Row3()) {
            info.secondaryShotRowId = secondary->getGlobalId();
        }
        info.allyAmount = std::clamp(projectile->getInt13(), 0, 1000000);
        info.ownClassValue = std::clamp(projectile->getInt14(), 0, 1000000);
        info.bonusChargePercent = std::clamp(projectile->getInt15(), -100, 10000);
        info.secondAreaPercent = std::clamp(projectile->getInt49(), 0, 1000);
        info.linkValue = std::clamp(projectile->getInt16(), -1000000, 1000000);
        info.wallBehindShooter = projectile->getFlag16();
        info.fliesOverWalls = projectile->getFlag17();
        info.breaksSoftTiles = projectile->getFlag18();
        info.breaksEverything = projectile->getFlag19();
        info.deflects = projectile->getFlag21();
        info.keepsDamageAtEdge = projectile->getFlag22();
        info.shotExplosionDamage = std::clamp(projectile->getInt34(), 0, 1000000);
        info.shotOwnHeal = std::clamp(projectile->getInt35(), 0, 1000000);
        info.shotFixedDamage = std::clamp(projectile->getInt36(), -1000000, 1000000);
        info.shotExecuteThreshold = std::clamp(projectile->getInt37(), 0, 100);
        info.shotExecuteBonus = std::clamp(projectile->getInt38(), 0, 1000000);
        info.shotRingTag = std::clamp(projectile->getInt39(), -1000000, 1000000);
        info.shotAreaValue = std::clamp(projectile->getInt48(), -1000000, 1000000);
        info.shotHoldsTarget = projectile->getFlag23();
        if (const GameData* chained = projectile->getOtherProjectile()) {
            info.chainedRowId = chained->getGlobalId();
        }
        if (const GameData* atAim = projectile->getCharacter()) {
            info.characterAtAimId = atAim->getGlobalId();
        }
        if (const GameData* area = projectile->getTable17Row1()) {
            info.areaRowId = area->getGlobalId();
        }
        if (const GameData* second = projectile->getTable17Row2()) {
            info.secondAreaRowId = second->getGlobalId();
        }
    } else if (row.isTable17Data()) {
        const auto* area = static_cast<const Table17Data*>(&row);
        info.kind = area->getTypeCode();
        info.durationMs = std::clamp(area->getInt2(), 0, 600000);
        info.size = std::clamp(area->getInt3(), 0, 10000);
        info.knockback = std::clamp(area->getInt4(), -1000, 1000);
        info.percent = std::clamp(area->getInt5(), 0, 1000);
        info.falloff = std::clamp(area->getInt6(), 0, 10000);
        info.needsLine = area->getFlag1();
        info.breaksTiles = area->getFlag2();
        info.areaRowValue = area->getInt4();
        info.zeroAreaValue = area->getFlag5();
        const Table17Data* linked = area->getTable17Row();
        info.keepsShotHeight = area->getFlag6() || (linked != nullptr && linked->getFlag6());
        info.baseValue = std::clamp(area->getInt7(), -1000000, 1000000);
        // The area's radius is its size: the snapshot's rim test reads it, and a watcher area (kinds 29, 30)
        // sees as far. OwnerOnly: only its owner's team sees it; AlwaysVisible: seen without the sight tests;
        // Mode 8 sends its state flag, Shape 4 its second percentage.
        info.radius = info.size;
        info.sightRange = info.size;
        info.ownerOnly = row.getBoolByColumnName(String("OwnerOnly"));
        info.alwaysVisible = row.getBoolByColumnName(String("AlwaysVisible"));
        info.modeColumn = std::clamp(row.getIntByColumnName(String("Mode")), 0, 100);
        info.shapeColumn = std::clamp(row.getIntByColumnName(String("Shape")), 0, 100);
    } else if (row.isTable18Data()) {
        const auto* placed = static_cast<const Table18Data*>(&row);
        info.kind = placed->getTypeCode();
        info.count = std::clamp(placed->getInt1(), 0, 16);
        info.distance = std::clamp(placed->getInt2(), 0, 1000);
        info.fuseMs = std::clamp(placed->getInt2(), 0, 600000);
        info.lifetimeTicks = std::clamp(placed->getInt3(), 0, 1000000); // 0 or less: no lifetime
        info.triggerRadius = std::clamp(placed->getInt4(), 0, 100);
        info.triggers = placed->getFlag1();
        info.baseValue = std::clamp(placed->getInt2(), -1000000, 1000000);
        // Flag4 (inherited): the object is seen without the sight tests; CoarsePosition: its record gives
        // its tile, not its point.
        info.alwaysVisible = placed->getFlag4();
        info.coarsePosition = row.getBoolByColumnName(String("CoarsePosition"));
    }
    return info;
}

const ObjectRow* ObjectRowCache::add(const ObjectRow& row) {
    rows_[row.globalId] = row;
    return &rows_[row.globalId];
}

const ObjectRow* ObjectRowCache::find(int32_t globalId) {
    if (globalId == 0) {
        return nullptr;
    }
    const auto it = rows_.find(globalId);
    if (it != rows_.end()) {
        return &it->second;
    }
    if (const GameData* data = DataTables::getRowByGlobalId(globalId)) {
        return add(objectRowFromData(*data));
    }
    return nullptr;
}

const ObjectRow* ObjectRowCache::fromData(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    const auto it = rows_.find(row->getGlobalId());
    if (it != rows_.end()) {
        return &it->second;
    }
    return add(objectRowFromData(*row));
}

void ObjectRowCache::nameRow(int32_t table, const std::string& name, int32_t globalId) { names_[{table, name}] = globalId; }

const ObjectRow* ObjectRowCache::findByName(int32_t table, const std::string& name) {
    const auto it = names_.find({table, name});
    if (it != names_.end()) {
        return find(it->second);
    }
    return fromData(DataTables::findInTableView(name, table, nullptr));
}

} // namespace ql
