#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "port/device/Haptic.h"
#include "app/SoundManager.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "battle/BattleInputMessage.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

namespace ql {

void ClientBattleManager::updateAiming(float dt) {
    // The screen holding the input stops everything; blocked input still lets the repeat timer run.
    if (battleScreen != nullptr && battleScreen->holdsInput) {
        return;
    }
    fireRepeatTimer -= std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    if (inputBlocked) {
        return;
    }
    const ControlsFrame frame = controlsFrame();
    // A touch scheme that aims with the movement control: the arena point under its finger is taken anew
    // and the drag runs from the control's centre to the finger.
    const bool followsMoveTouch = aimTouchId != -1;
    if (followsMoveTouch) {
        int32_t mx = 0, my = 0;
        if (screenPointToLogic(controls.stickPosition[0], controls.stickPosition[1], mx, my)) {
            controls.stickWorldPosition[0] = mx;
            controls.stickWorldPosition[1] = my;
        }
    }
    const bool held = followsMoveTouch || controls.aimingActive || controls.superActive;
    const float vx = followsMoveTouch ? controls.stickAnchor[0] - controls.stickPosition[0]
                                      : controls.joystickOrigin[0] - controls.joystickPoint[0];
    const float vy = followsMoveTouch ? controls.stickAnchor[1] - controls.stickPosition[1]
                                      : controls.joystickOrigin[1] - controls.joystickPoint[1];
    const float squared = vx * vx + vy * vy;
    // A drag exactly on the dead zone's circle counts as outside; a zero drag aims nowhere.
    const float deadZone = controls.deadZoneRadius;
    const bool outside = held && frame.hasOwnObject && !controls.layout.layoutEditing && squared > 0.0f &&
                         squared >= deadZone * deadZone;
    ClientBattleState* s = state();
    ClientCharacterObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
    // The object the controls aim: the own character, or the character the player steers (the followed
    // object, as the controls fire it). A steered character aims its first slot: allowed while that slot is
    // ready, charged while it holds a whole use, neither while its attack is locked. It is another player's
    // object when its owner is not the local player.
    ClientCharacterObject* aimedObject = own;
    if (own != nullptr && s->followedObjectId != 0 && s->followedObjectId != own->id && s->currentSet != nullptr) {
        ClientCharacterObject* steered = asCharacter(s->currentSet->find(s->followedObjectId));
        if (steered != nullptr && steered->isAlive() && steered->x != ClientBattleObject::kNotPlaced) {
            aimedObject = steered;
        }
    }
    const bool steering = aimedObject != own;
    const bool otherPlayer = steering && aimedObject->ownerIndex != s->localPlayerIndex;
    AimRules steeredRules;
    bool steeredAllowed = false, steeredCharged = false;
    if (steering && !aimedObject->abilitySlots.empty()) {
        const ClientAbilitySlot& slot = aimedObject->abilitySlots[0];
        if (slot.row != nullptr && slot.row->present()) {
            ObjectRowCache* cache = mode_.decodeRows();
            steeredRules = AimRules::fromRows(
                slot.row, cache != nullptr && slot.row->projectileId != 0 ? cache->find(slot.row->projectileId) : nullptr);
            const bool locked = aimedObject->isAttackLocked();
            steeredAllowed = aimedObject->isAttackReady(slot.row) && !locked;
            steeredCharged = slot.charge >= 1000 && !locked;
        }
        // Linked to a character of the partner-attack class, it aims that character's main attack.
        if (const AbilityRowInfo* partnerRow = linkedPartnerAttack(*aimedObject)) {
            ObjectRowCache* cache = mode_.decodeRows();
            steeredRules = AimRules::fromRows(
                partnerRow, cache != nullptr && partnerRow->projectileId != 0 ? cache->find(partnerRow->projectileId) : nullptr);
            ++steeredPartnerAims;
        }
    }
    const int32_t objectX = steering ? aimedObject->x : frame.followedX;
    const int32_t objectY = steering ? aimedObject->y : frame.followedY;
    // A linked object attacks through the character it is linked to: that character's main attack, or its
    // super while the super is aimed, always allowed and charged.
    const ClientBattleObject* partner =
        !steering && own != nullptr && own->linked ? own->findLinkedCharacter(*s) : nullptr;
    const AbilityRowInfo* partnerRow =
        partner != nullptr && partner->objectRow != nullptr
            ? &partner->objectRow->abilities[controls.superTouch ? 1 : 0]
            : nullptr;
    // Under battle rule 17 a linked object attacks with the rule's own main or super attack instead (a name
    // missing from table 20 is reported by the lookup and leaves the partner's).
    if (partner != nullptr && s->hasModifier(kLinkedAttackRule)) {
        const char* name = controls.superTouch ? kLinkedRuleSuperAttack : kLinkedRuleMainAttack;
        if (const Table20Data* ruled = findInTable20(String(name), nullptr)) {
            partnerRow = switchRowOf(*own, *ruled);
            ++ruledPartnerAims;
        }
    }
    const bool throughPartner = partnerRow != nullptr && partnerRow->present();
    AimRules partnerRules;
    if (throughPartner) {
        ObjectRowCache* cache = mode_.decodeRows();
        partnerRules = AimRules::fromRows(
            partnerRow, cache != nullptr && partnerRow->projectileId != 0 ? cache->find(partnerRow->projectileId) : nullptr);
    }
    const AimRules& rules = steering         ? steeredRules
                            : throughPartner ? partnerRules
                            : controls.superTouch ? frame.superRules
                                                  : frame.attackRules;
    // A charged attack reaches farther the longer it was charged: its whole hundreds count as range units
    // with the player's range bonus, the rest as logic units.
    const int32_t chargeBonus = !steering && own != nullptr && rules.patternKind == 13 ? chargeReachBonus(*own) : 0;
    const BattlePlayerEntry* entry =
        s != nullptr && aimedObject != nullptr ? s->player(aimedObject->ownerIndex) : nullptr;
    const int32_t entryBonus = entry != nullptr ? std::clamp(entry->rangeBonus, 0, 1000) : 0;
    IntPoint landing{objectX, objectY};
    IntPoint aimed = landing;
    if (outside) {
        aimed = aimTargetPoint(aimedObject, rules, entryBonus + chargeBonus / 100, chargeBonus % 100);
        moveTouchAims += followsMoveTouch ? 1 : 0;
        // A straight main shot is carried out to its full reach.
        const bool pushToFullRange = rules.kind == 0 && !rules.lobbed && rules.flightKind != 6;
        LandingPlacement placed;
        landing = computeLandingPoint(objectX, objectY, aimed.x, aimed.y, frame.mapWidth,
                                      frame.mapHeight, rules, false, pushToFullRange,
                                      aimReachBonus(chargeBonus, entryBonus), 1,
                                      frame.tileMap, &placed,
                                      entry != nullptr ? entry->placementScheme : 0);
        if (placed.mode > 0) {
            ++aimIndicators.placementFrames;
            aimIndicators.placementMoves += placed.moved ? 1 : 0;
            aimIndicators.placementMode = placed.mode;
        }
    }
    const bool newSuper = controls.superActive && !aimWasSuper;
    const bool starting = outside && (!aimIndicators.aimShown || newSuper);
    const bool wasShown = aimIndicators.aimShown;
    // Modifier 102 gives ground-marking attacks a fixed circle of the settings' radius.
    if (entry != nullptr && entry->stat(kFixedAreaModifier) >= 1) {
        DataTable09* settings = DataTable09::getRegistered();
        aimIndicators.fixedAreaRadius =
            settings != nullptr ? settings->getIntSetting(String(kFixedAimAreaSetting), kFixedAimAreaDefault)
                                : kFixedAimAreaDefault;
    } else {
        aimIndicators.fixedAreaRadius = 0;
    }
    aimIndicators.update(outside, newSuper, rules, objectX, objectY, landing, dt);
    if (starting && rules.hasAimIndicator) {
        // A new aim with its indicators sounds once.
        if (const GameData* sound = DataTables::findInTable4(String(kAimSoundName))) {
            SoundManager::instance().playSound(sound, -1, -1, 1.0f, 0.0f, 1.0f);
            ++aimSoundsPlayed;
        }
    }
    if (wasShown && !outside && held) {
        controls.attackArmed = false;
        if (selectionHaptic != nullptr) {
            selectionHaptic->trigger();
        }
        ++aimsCalledOff;
    }
    aimWasSuper = controls.superActive;
    steerTimer += std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    const bool charged = steering ? steeredCharged
                                  : throughPartner || (controls.superTouch ? frame.superReady : frame.attackReady);
    const bool allowed =
        steering ? steeredAllowed
                 : throughPartner || (charged && (controls.superTouch ? canUseSuperControl() : canUseAttackControl()));
    if (throughPartner && outside) {
        ++partnerAimFrames;
    }
    // This frame's answer whether the aimed attack may be used: a release fires it only then (an aim
    // whose attack is not allowed shows its indicators dimmed and is let go without the aimed shot).
    controls.aimValid = controls.aimValid && allowed;
    if (!steering && own != nullptr && (outside || wasShown)) {
        updateChargedAim(*own, rules, outside, starting, allowed, dt);
    }
    aimIndicators.stripsSet = outside && aimedObject != nullptr;
    if (aimIndicators.stripsSet) {
        updateAimIndicators(*aimedObject, rules, allowed, charged, otherPlayer);
    }
    // A continuous main attack fires while it is held: at the aimed point outside the dead zone, at the
    // auto-aim target once held a moment inside it; at most every kFireRepeatSeconds.
    // A steered character's shots go out as its own attack inputs; held inside the dead zone, through the
    // steered tap.
    if (aimedObject != nullptr && rules.continuous && !aimedObject->linked && (steering || !controls.superTouch) &&
        controls.aimingActive && controlsEnabled && !controls.layout.layoutEditing && fireRepeatTimer <= 0.0f) {
        bool sent = false;
        if (outside) {
            sent = steering ? sendAttackInput(aimedObject, 0, aimed.x, aimed.y, false, 0)
                            : fireAttack(own, 0, aimed.x, aimed.y, false, 0);
        } else if (rules.autoAim && controls.holdTime * 1000.0f >= kContinuousHoldSeconds * 1000.0f) {
            if (steering) {
                BattleInputCommand tap;
                tap.kind = BattleControls::kAttackInput;
                tap.flagA = true;
                sent = fireSteeredAttack(*aimedObject, tap);
            } else {
                sent = fireAtAutoTarget(own);
            }
        }
        if (sent) {
            fireRepeatTimer = kFireRepeatSeconds;
            ++continuousShotsFired;
            ++controls.continuousShots; // the release then fires nothing more
        }
    }
    updateQueuedAttacks(otherPlayer ? aimedObject : own, dt, otherPlayer);
}

IntPoint ClientBattleManager::aimTargetPoint(const ClientBattleObject* object, const AimRules& rules,
                                            int32_t reachBonusUnits, int32_t reachExtra) const {
    if (object == nullptr || aimTouchId != -1) {
        return {controls.stickWorldPosition[0], controls.stickWorldPosition[1]};
    }
    const ControlsFrame frame = controlsFrame();
    AimStick stick;
    stick.point[0] = controls.joystickPoint[0];
    stick.point[1] = controls.joystickPoint[1];
    stick.origin[0] = controls.joystickOrigin[0];
    stick.origin[1] = controls.joystickOrigin[1];
    stick.deadZoneRadius = controls.deadZoneRadius;
    stick.viewScale = frame.viewScale;
    stick.mirrored = frame.mirroredView;
    return ql::aimTargetPoint(stick, object->x, object->y, rules, reachBonusUnits, frame.mapWidth, frame.mapHeight,
                              reachExtra);
}

int32_t ClientBattleManager::guideAimReach(int32_t rangeUnits, int32_t gameMode, const BattlePlayerEntry* local,
                                           int32_t level, int32_t siegeExtraRange) {
    int64_t reach = rangeUnits;
    if (gameMode == 12) reach += std::max(siegeExtraRange, 0);
    if (local != nullptr) reach += std::max(local->stat(kRangeModifier), 0);
    if (level >= 2) reach += 6;
    return static_cast<int32_t>(std::clamp<int64_t>(reach, 0, 100000));
}

int32_t ClientBattleManager::sectorSpread(int32_t spread, bool superAttack, const BattlePlayerEntry* owner) {
    if (owner == nullptr) return spread;
    if (superAttack) return std::max(0, spread - std::max(owner->secondStat(kRangeModifier), 0));
    // The spread gadget's row counts, running or not, as in the path's other gadget terms.
    const auto* gadget = owner->gadgetKind == kOverdriveGadgetKind ? dynamic_cast<const Table23Data*>(owner->gadgetRow) : nullptr;
    if (gadget != nullptr && gadget->getGadgetMode() == kSpreadGadgetMode) return std::clamp(gadget->getGadgetValue(), 0, 360);
    return spread;
}

int32_t ClientBattleManager::chargeReachBonus(const ClientCharacterObject& own) {
    const float time = std::isfinite(own.chargeTime) ? std::clamp(own.chargeTime, 0.0f, 1.0e6f) : 0.0f;
    return static_cast<int32_t>(time * 1300.0f / ClientCharacterObject::kChargeLimit);
}

int32_t ClientBattleManager::aimReachBonus(int32_t chargeBonus, int32_t rangeBonus) {
    return chargeBonus % 100 + std::clamp(rangeBonus, 0, 1000) * 100;
}

int32_t ClientBattleManager::updateChargedAim(ClientCharacterObject& own, const AimRules& rules, bool outside,
                                              bool starting, bool allowed, float dt) {
    if (rules.patternKind != 13) {
        return 0;
    }
    const bool superArmed = battleScreen != nullptr && battleScreen->isSuperArmed();
    const auto send = [&](int32_t kind) {
        BattleInputCommand input;
        input.kind = kind;
        if (controls.send && controls.send(input)) {
            ++chargeInputsSent;
            return kind;
        }
        return 0;
    };
    if (!outside) {
        // The aim went back into the dead zone: the charge is let go.
        own.chargeTime = 0.0f;
        return superArmed ? 0 : send(6);
    }
    int32_t sent = 0;
    if (allowed) {
        if (starting) {
            own.chargeTime = 0.0f;
        }
        if (own.chargeCounter < 1 && !superArmed) {
            sent = send(5);
        }
    } else {
        own.chargeTime = 0.0f;
    }
    const float step = std::isfinite(dt) && dt > 0.0f ? dt * 20.0f : 0.0f;
    own.chargeTime = std::min(own.chargeTime + step, static_cast<float>(ClientCharacterObject::kChargeLimit));
    chargeTimeShown = std::max(chargeTimeShown, own.chargeTime);
    return sent;
}

namespace {

// The whole-number unit vector of (dx, dy) scaled to `length`, each component truncated.
IntPoint aimScaled(double dx, double dy, double length) {
    const double d = std::hypot(dx, dy);
    if (!(d > 0.0) || !std::isfinite(d)) {
        return {0, 0};
    }
    return {static_cast<int32_t>(dx / d * length), static_cast<int32_t>(dy / d * length)};
}

} // namespace

std::vector<AimPathPoint> ClientBattleManager::buildAimPath(const ClientBattleObject& object, const AimRules& attack,
                                                            int32_t side, AimPathPoint start, AimPathPoint end) {
    std::vector<AimPathPoint> out;
    const auto unit = [](const AimPathPoint& a, const AimPathPoint& b, float& ux, float& uy, float& uz) {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
        ux = l > 0.0f && std::isfinite(l) ? dx / l : 0.0f;
        uy = l > 0.0f && std::isfinite(l) ? dy / l : 0.0f;
        uz = l > 0.0f && std::isfinite(l) ? dz / l : 0.0f;
    };
    float ux = 0.0f, uy = 0.0f, uz = 0.0f;
    // 1. Twin shots: both ends move aside by the projectile's width, to the one side for the centre strip and
    // to the other for the flank.
    const bool twin = attack.patternKind == 7 && attack.shotCount == 2;
    if (twin) {
        unit(start, end, ux, uy, uz);
        const float s = side == 0 ? -1.0f : 1.0f;
        const float w = static_cast<float>(attack.projectileWidth);
        for (AimPathPoint* p : {&start, &end}) {
            p->x += s * w * -uy;
            p->y += s * w * ux;
            p->z += s * w * uz;
        }
    }
    // 2. The extra length past the aimed point: the row's projectile length, or the placing kinds' 300
    // (kinds 2 and 8 of flight 1, 4 or 7 without a shot).
    unit(start, end, ux, uy, uz);
    const bool placing = !attack.hasProjectile && (attack.kind == 2 || attack.kind == 8) &&
                         (attack.flightKind == 1 || attack.flightKind == 4 || attack.flightKind == 7);
    const float extra = attack.extraLength >= 0 ? static_cast<float>(attack.extraLength) : (placing ? 300.0f : 0.0f);
    end.x += extra * ux;
    end.y += extra * uy;
    end.z += extra * uz;
    const ClientBattleState* s = state();
    const BattlePlayerEntry* entry = s != nullptr ? s->player(object.ownerIndex) : nullptr;
    // 3. The owner's gadget row changes an ordinary attack: another shot, another spread, or walls passed.
    AimRules shown = attack;
    const EntryAttackModifier modifier = entryAttackModifier(entry, attack.superAttack, mode_.decodeRows());
    if (modifier.projectile != nullptr) {
        shown.takeProjectile(modifier.projectile);
    }
    if (modifier.spread >= 1) {
        shown.spread = modifier.spread;
    }
    shown.passesWalls = shown.passesWalls || modifier.passesWalls;
    // 4. A charging attack narrows while it charges; a cycling one widens with each volley of its cycle.
    const ClientCharacterObject* character = asCharacter(&object);
    int32_t chargeBonus = 0;
    if (character != nullptr && shown.patternKind == 13) {
        chargeBonus = chargeReachBonus(*character);
        const float time = std::isfinite(character->chargeTime) ? std::clamp(character->chargeTime, 0.0f, 1.0e6f) : 0.0f;
        shown.spread = std::max(0, shown.spread - static_cast<int32_t>(time * 130.0f / ClientCharacterObject::kChargeLimit));
    } else if (character != nullptr && shown.patternKind == 14) {
        shown.spread = std::clamp(shown.spread * std::max(0, character->spreadCounter), 0, 360);
    }
    // 5. The reach bonus: the rest of the charge below 100 and the owner's range bonus in range units.
    const int32_t bonus = aimReachBonus(chargeBonus, entry != nullptr ? entry->rangeBonus : 0);
    const bool straightKind = shown.kind == 2 && shown.flightKind == 7;
    // 6. The shape.
    AimPathRules rules;
    rules.rangeUnits = shown.rangeUnits > 0 ? shown.rangeUnits : 20;
    rules.bonus = bonus;
    rules.bounces = shown.bounces;
    rules.bounceRange = shown.bounceRange;
    rules.wallMode = shown.wallMode;
    // Flight 15 is never stopped by a wall; a wall-passing straight-kind attack still is.
    rules.passesWalls = (shown.passesWalls && !straightKind) || shown.flightKind == 15;
    rules.shot = shown.hasProjectile;
    rules.twinShots = shown.patternKind == 7;
    rules.side = side;
    rules.spread = shown.spread;
    rules.throwSpeed = shown.throwSpeed;
    if (shown.hasProjectile) {
        if (shown.lobbed && shown.kind != 14 && !straightKind) {
            rules.shape = AimPathRules::Shape::kArc;
        } else if (shown.spread < 26 || shown.bounces || straightKind) {
            rules.shape = AimPathRules::Shape::kStraight;
        } else if (shown.flightKind == 6) {
            rules.shape = AimPathRules::Shape::kCurved;
        } else {
            rules.shape = AimPathRules::Shape::kSector;
        }
    } else if (straightKind) {
        rules.shape = AimPathRules::Shape::kStraight;
    } else if (shown.kind == 0 || shown.kind == 14) {
        rules.shape = AimPathRules::Shape::kSector;
    } else {
        rules.shape = AimPathRules::Shape::kArc;
    }
    if (rules.shape == AimPathRules::Shape::kArc) {
        // Only thrown shots and the placing kinds that arc show a rising path; others a line to the end.
        const bool arcs = (shown.hasProjectile && shown.lobbed) ||
                          (shown.kind == 2 && isArcFlightKind(shown.flightKind)) || shown.kind == 16;
        if (!arcs) {
            unit(start, end, ux, uy, uz);
            out.push_back({start.x + 150.0f * ux, start.y + 150.0f * uy, start.z});
            out.push_back(end);
            return out;
        }
        if (shown.hasProjectile) {
            // A thrown shot steps at its own speed under a share of its gravity; a flat one over a fixed span.
            rules.throwSpeed = std::max(1, shown.projectileSpeed);
            rules.flatArc = shown.flatFlight;
            rules.gravity = shown.projectileGravity / (shown.flatFlight ? 2 : shown.heavyFlight ? 14 : 10);
        } else if (shown.kind == 2) {
            // A placing throw: gravity by its flight, some flights over a fixed distance.
            switch (shown.flightKind) {
            case 6: rules.gravity = 30; rules.arcDistance = 2300; break;
            case 9: rules.gravity = 30; rules.arcDistance = 4000; break;
            case 3: rules.gravity = 20; break;
            case 2: rules.gravity = 100; rules.arcDistance = 2300; break;
            case 11: rules.gravity = 50; rules.arcDistance = 2300; break;
            case 16: rules.gravity = 80; rules.arcDistance = 2300; break;
            default: rules.gravity = 30; break;
            }
        } else {
            rules.gravity = 30;
        }
        // A linked object in game mode 22 shows only the first 60 % of its throw.
        const ClientCharacterObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
        rules.shownFraction = s != nullptr && s->gameMode == 22 && own != nullptr && own->linked ? 0.6f : 1.0f;
    }
    if (rules.shape == AimPathRules::Shape::kSector) {
        // 9. The sector: its rotation toward u, its radius from the reach and its opening from the spread.
        out.assign(2, AimPathPoint{});
        unit(start, end, ux, uy, uz);
        AimSectorShape& sector = aimIndicators.sector;
        const float half = std::numbers::pi_v<float> / 2.0f;
        sector.rotation = std::atan2(ux, -uy) + std::numbers::pi_v<float> + (mirroredView ? -half : half);
        const int32_t m = shown.areaRadiusUnits > 0 ? shown.areaRadiusUnits / 100 : shown.rangeUnits;
        sector.radius = (static_cast<float>(bonus) + static_cast<float>(m) * 100.0f) * 0.16f + extra * 48.0f / 3.0f / 100.0f;
        sector.innerRadius = 24.0f;
        sector.flag = 1;
        sector.opening = static_cast<float>(sectorSpread(shown.spread, attack.superAttack, entry)) * 0.008f;
        sector.detail = 32;
        // A guided battle hides it at a step with the alternative hint, and at a step that waits for the
        // super while another attack is aimed.
        const bool guided = battleGuide != nullptr && s != nullptr && s->battleType == 5;
        aimIndicators.sectorShown = !(guided && (battleGuide->isAtFlaggedStep() ||
                                                 (battleGuide->isAtKind3Step() && !controls.superTouch)));
        return out;
    }
    ql::buildAimPath(rules, start, end, mode_.arenaMap(), out);
    return out;
}

void ClientBattleManager::updateAimIndicators(const ClientBattleObject& object, const AimRules& attack, bool allowed,
                                              bool charged, bool otherPlayer) {
    AimIndicators& shown = aimIndicators;
    ++shown.stripsFrames;
    // 1. The sector shows only when the path asks for it.
    shown.sectorShown = false;
    const auto hideStrip = [](AimStrip& strip) {
        strip.points.assign(2, AimPathPoint{});
        strip.width = 50.0f;
        strip.visible = false;
    };
    const auto* character = asCharacter(&object);
    if (!attack.hasAimIndicator) {
        // 2. No aim indicator: every strip at the origin, hidden.
        for (AimStrip& strip : shown.strips) {
            hideStrip(strip);
        }
    } else {
        // 3. The start: the object and, for a thrown shot, the height its shots leave from.
        const float startHeight = attack.hasProjectile && attack.lobbed && !(character != nullptr && character->linked && attack.linkedNoHeight) &&
                                          object.objectRow != nullptr
                                      ? static_cast<float>(object.objectRow->muzzleHeight)
                                      : 0.0f;
        // 4. The landing point as the aim set it.
        const IntPoint landing = shown.landingPoint;
        // 5. A linked object is steered toward the landing point every 0.05 s.
        if (character != nullptr && character->linked && steerTimer > 0.05f) {
            const IntPoint step = aimScaled(static_cast<double>(landing.x) - object.x,
                                            static_cast<double>(landing.y) - object.y, 500.0);
            BattleInputCommand steer;
            steer.kind = 7;
            steer.x = std::clamp(object.x + step.x, -32767, 32767);
            steer.y = std::clamp(object.y + step.y, -32767, 32767);
            if (controls.send) {
                controls.send(steer);
            }
            steerTimer = 0.0f;
        }
        const AimPathPoint start{static_cast<float>(object.x), static_cast<float>(object.y), startHeight};
        const AimPathPoint end{static_cast<float>(landing.x), static_cast<float>(landing.y), 0.0f};
        // 6. Path 0.
        shown.strips[0].points = buildAimPath(object, attack, 0, start, end);
        // 7. The strip's width.
        const bool curved = attack.hasProjectile && attack.flightKind == 6;
        float w = 50.0f;
        if (attack.patternKind == 7 && attack.hasProjectile) {
            w = attack.shotCount < 3 ? 50.0f : static_cast<float>(attack.projectileWidth) * static_cast<float>(attack.shotCount);
        } else if (curved) {
            w = 20.0f;
        } else if (attack.hasProjectile) {
            // A row that asks for it widens the strip by its shooter's own width.
            const int32_t bonus = attack.widensByShooter && object.getData() != nullptr
                                      ? std::clamp(object.getData()->getIntByColumnName(String("AimWidth")), 0, 10000)
                                      : 0;
            w = std::max(static_cast<float>(bonus + attack.projectileWidth), 50.0f);
        } else if (attack.kind == 2) {
            w = isArcFlightKind(attack.flightKind) ? 50.0f : 300.0f;
        }
        if (attack.hasProjectile && !attack.lobbed && w < 100.0f && attack.patternKind != 7 && attack.spread <= 25) {
            w = 100.0f;
        }
        // 8. Strip 0 shows when its ends lie more than 50 units apart; the flanks of a curved or twin shot.
        const bool visible = aimStripVisible(shown.strips[0].points);
        shown.strips[0].width = w;
        shown.strips[0].visible = visible;
        const bool flanks = curved && attack.spread >= 26 && !attack.lobbed;
        const bool twin = attack.patternKind == 7 && attack.shotCount == 2;
        for (int32_t side = 1; side < AimIndicators::kStrips; ++side) {
            AimStrip& strip = shown.strips[static_cast<size_t>(side)];
            if (flanks || (twin && side == 1)) {
                strip.points = buildAimPath(object, attack, side, start, end);
                strip.width = w;
                strip.visible = visible;
            } else if (!(twin && side == 2)) {
                strip.visible = false;
            }
        }
    }
    // 9. The tint: red and dim while not charged, half see-through while held back; the local super in gold.
    const bool superAim = !otherPlayer && controls.superActive;
    if (!superAim) {
        AimTint tint;
        tint.add[0] = charged ? 0 : 160;
        tint.multiply[1] = tint.multiply[2] = charged ? 255 : 70;
        tint.alpha = !allowed && charged ? 0.5f : 1.0f;
        shown.stripTint = tint;
        shown.sectorTint = tint;
        shown.sectorTint.alpha = allowed ? 0.9f : (charged && !attack.continuous ? 0.5f : 0.9f);
        shown.markerTint = tint;
        shown.markerTint.alpha = !allowed && charged ? 0.5f : 0.9f;
    } else {
        AimTint tint;
        tint.add[0] = tint.add[1] = 255;
        tint.alpha = allowed ? 0.5f : 0.25f;
        shown.stripTint = shown.sectorTint = shown.markerTint = tint;
        // A guide that would refuse this aim of the super takes the gold off its sector (the reach as
        // guideAimReach counts it).
        if (battleGuide != nullptr) {
            const ClientBattleState* s = state();
            const BattlePlayerEntry* entry = s != nullptr ? s->player(object.ownerIndex) : nullptr;
            const IntPoint target =
                aimTargetPoint(&object, attack, entry != nullptr ? std::clamp(entry->rangeBonus, 0, 1000) : 0, 0);
            const BattlePlayerEntry* local = s != nullptr ? s->player(s->getLocalPlayerIndex()) : nullptr;
            const int32_t reach = guideAimReach(attack.rangeUnits, s != nullptr ? s->gameMode : -1, local,
                                                character != nullptr ? character->level : 0);
            battleGuide->arenaMap = mode_.arenaMap();
            if (!battleGuide->acceptsAim(object.x, object.y, target.x, target.y, reach)) {
                shown.sectorTint.add[0] = shown.sectorTint.add[1] = 0;
            }
        }
    }
}

} // namespace ql
