/*
 * Turns the live battle state into one snapshot for one viewer, or for nobody in particular when
 * the viewer is null. encodeBattleSnapshot fills a BattleSnapshot step by step, asks each selected
 * object to fill its own record, and hands the result to writeBattleSnapshot together with the
 * layout from snapshotLayoutOf. The view centre and flip are settled first, because the window,
 * the trap filter and the object visibility tests all depend on them. Encoding also changes the
 * battle: it moves per-viewer visibility counters, the viewer's view position and a few flags, so
 * a repeated call for the same viewer and tick is not neutral.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleSnapshot.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "core/BattleRandom.h"
#include "core/BitStream.h"

// The writer side of the battle snapshot: view centre, window, header values, object selection with the
// per-viewer visibility values, then the records.

namespace ql {

namespace {

bool encoderOneOf(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Integer percentage that never drops below 1: 30 of 4000 hit points divides to 0 and is raised to
// 1. The mode values below start at 0, so there a 0 can only mean that no living character was
// found. The multiplication is done in 64 bits because hit points times 100 can exceed 32 bits.
int32_t healthPercent(const CharacterObject& c) {
    if (c.maxHitPoints == 0) {
        return 1;
    }
    return std::max(1, static_cast<int32_t>(int64_t{c.hitPoints} * 100 / c.maxHitPoints));
}

// Conditions that expose a character whatever cover it stands in. Dead or dying characters are
// included, so an enemy that falls inside cover is shown rather than hidden.
bool isAlwaysVisible(const CharacterObject& c) {
    const int32_t k = c.rowKind();
    return k == 6 || k == 11 || k == 12 || k == 20 || c.carriedItem != nullptr || !c.isAlive() ||
           c.delayedDeathTick > 0 || c.inDash || c.revealTicks > 0;
}


// An object chosen for the snapshot with its visibility value for this viewer, which later becomes
// RecordContext::visibility. The pointer is borrowed from the object manager, so no object may be
// removed between selection and the record loop.
struct Selection {
    GameObject* object;
    int32_t value;
};

} // namespace

// Collects what is needed besides the bits themselves to interpret a snapshot. The layout keeps a
// pointer to the map and a lambda holding the battle pointer, so both must outlive it. The mode
// falls back to 0 without a battle.
SnapshotLayout snapshotLayoutOf(const BattleObjectManager& objects, const TileMap& map,
                                const std::vector<BattlePlayer*>& players, int32_t localPlayerIndex) {
    SnapshotLayout layout;
    const Battle* battle = objects.getBattle();
    layout.mode = battle != nullptr ? battle->gameMode : 0;
    layout.wideMap = map.width() > 21;
    layout.modePlayerCount = getModePlayerCount(layout.mode);
    layout.introTicks = getModeIntroTicks(layout.mode);
    layout.map = &map;
    for (const BattlePlayer* player : players) {
        // Null entries are skipped without leaving a gap, the same way encodeBattleSnapshot builds
        // its player records. Slot i and s.players[i] therefore describe the same player; a change
        // to one filter must be made in the other.
        if (player != nullptr) {
            SnapshotLayout::Slot slot;
            slot.index = player->index;
            slot.hasGadget = player->gadget != nullptr;
            slot.knowsLoadouts = true;
            slot.loadout = player->currentLoadout;
            // Bounded by both containers: loadouts beyond the slot's array are ignored, and array
            // entries without a loadout keep their default.
            for (size_t k = 0; k < player->loadouts.size() && k < slot.loadoutGadgets.size(); ++k) {
                slot.loadoutGadgets[k] = player->loadouts[k].perk.gadgetKind != 0;
            }
            layout.slots.push_back(slot);
            if (player->index == localPlayerIndex) {
                layout.localTeam = player->team;
            }
        }
    }
    layout.localPlayerIndex = localPlayerIndex;
    // A character's perk effects are not sent: the reader learns them from the battle that made it.
    if (battle != nullptr) {
        layout.perkEffectTypes = [battle](int32_t id, std::vector<int32_t>& types) {
            // An unknown id leaves the caller's vector as it was, so the caller has to pass it in
            // the state it wants for that case.
            const auto it = battle->perkEffectTypesById.find(id);
            if (it != battle->perkEffectTypesById.end()) {
                types = it->second;
            }
        };
    }
    return layout;
}

// Writes one snapshot to the stream and returns a bit mask in which bit 0 says that trackedX and
// trackedY were updated during this call. Battle and viewer may each be null; every use of them
// has a fallback.
int32_t encodeBattleSnapshot(BattleObjectManager& objects, BitStream& stream, TileMap& map, BattlePlayer* viewer,
                             const std::vector<BattlePlayer*>& players, const std::vector<TeamMarker>* markers,
                             int32_t tick, int32_t leadDeadlineTick, int64_t modeAndLeader) {
    Battle* battle = objects.getBattle();
    // The low 32 bits carry the mode and the high 32 bits the leader's player index. For example
    // 12884901894 is 3 * 2^32 + 6, which gives mode 6 and leader 3.
    const auto mode = static_cast<int32_t>(modeAndLeader & 0xFFFFFFFF);
    const auto leaderIndex = static_cast<int32_t>(modeAndLeader >> 32);
    const bool ended = battle != nullptr && battle->ended;
    BattleSnapshot s;
    int32_t result = 0;

    // View centre and flip.
    CharacterObject* own = nullptr;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t followed = -1;
    bool flip = false;
    int32_t viewerTeam = -1;
    if (viewer != nullptr) {
        own = static_cast<CharacterObject*>(objects.getObjectByIdOfType(viewer->characterId, 0));
        // While the viewer controls another object, the character's view target is moved onto that
        // object at each encode, so the camera centre follows it. This must come before the centre
        // is read just below.
        if (viewer->controlledObjectId >= 1 && own != nullptr) {
            if (const GameObject* controlled = objects.getObjectById(viewer->controlledObjectId)) {
                own->viewTargetX = controlled->x;
                own->viewTargetY = controlled->y;
                own->viewTargetHold = 10;
            }
        }
        // A negative viewTargetX means there is no target, and the centre then comes from the
        // player's stored view position. That is also the path for a viewer without a character.
        if (own != nullptr && own->viewTargetX >= 0) {
            centreX = own->viewTargetX;
            centreY = own->viewTargetY;
        } else {
            centreX = viewer->viewX;
            centreY = viewer->viewY;
        }
        // In these modes a viewer with no character, no spawn position and no pending return
        // watches somebody else. Mode 6 asks findSpectateTarget for a player index; the others
        // take the first living player of the viewer's team in list order. With no match the
        // centre stays where it was.
        if (encoderOneOf(mode, {6, 8, 9, 10, 18, 20, 29, 30}) && own == nullptr && !viewer->spawnPositionSet &&
            !viewer->isAwaitingReturn()) {
            const BattlePlayer* target = nullptr;
            if (mode == 6) {
                const int32_t index = viewer->findSpectateTarget(players);
                for (const BattlePlayer* p : players) {
                    if (p != nullptr && p->index == index) {
                        target = p;
                    }
                }
                // Remembered for the visibility pass, where the followed player's character is not
                // hidden by cover even if it belongs to another team.
                followed = index;
            } else {
                for (const BattlePlayer* p : players) {
                    if (p != nullptr && p->team == viewer->team && p->alive) {
                        target = p;
                        break;
                    }
                }
            }
            if (target != nullptr) {
                // The position is also stored on the viewer, not just used for this snapshot, so
                // the viewer's own view position moves along with the watched player.
                viewer->setViewPosition(target->viewX, target->viewY);
                centreX = target->viewX;
                centreY = target->viewY;
            }
        }
        viewerTeam = viewer->team;
        // Team 1 sees the map mirrored except in the unmirrored modes. The same flag goes into the
        // vertical extents and the view and sight tests, which have to agree on it.
        flip = viewer->team == 1 && !isUnmirroredMode(mode);
    }

    // Window.
    const int32_t width = map.width();
    const int32_t height = map.height();
    int32_t left = 0;
    int32_t right = width - 1;
    int32_t top = 0;
    int32_t bottom = height - 1;
    // Without a viewer, or after the end in the listed modes, the window stays the whole map as
    // initialised above.
    if (viewer != nullptr && !(ended && encoderOneOf(mode, {2, 5, 7, 11, 14, 17, 22, 23, 24, 25, 26, 27}))) {
        // Positions are divided by 100 to get sub-cells, and three sub-cells make a tile. A
        // centreX of 4650 gives cx 46 and column 15; with a left extent of 30 the window starts at
        // 15 - 10 - 1 = 4. The margin is one tile sideways and three vertically.
        const int32_t cx = centreX / 100;
        const int32_t cy = centreY / 100;
        left = cx / 3 - map.viewExtentLeft(centreX) / 3 - 1;
        right = cx / 3 + map.viewExtentRight(centreX) / 3 + 1;
        top = cy / 3 - map.viewExtentTop(centreY, flip) / 3 - 3;
        bottom = cy / 3 + map.viewExtentBottom(centreY, flip) / 3 + 3;
    }
    const int32_t bounds[4] = {left, top, right, bottom};
    // The inner max keeps the upper limit at 0 or more for an empty map, since std::clamp is
    // undefined when the upper limit is below the lower one.
    s.left = std::clamp(left, 0, std::max(width - 1, 0));
    s.top = std::clamp(top, 0, std::max(height - 1, 0));
    s.right = std::clamp(right, 0, std::max(width - 1, 0));
    s.bottom = std::clamp(bottom, 0, std::max(height - 1, 0));
    const int32_t clamped[4] = {s.left, s.top, s.right, s.bottom};
    // Records for each side whether clamping changed it: a left bound of -2 becomes 0 with its
    // flag set, while a bound that was already 0 leaves the flag clear. Both arrays must keep the
    // order left, top, right, bottom.
    for (int i = 0; i < 4; ++i) {
        s.clamped[i] = bounds[i] != clamped[i];
    }

    // Header.
    s.characterId = viewer != nullptr ? std::max(viewer->characterId, 0) : 0;
    s.controlledObjectId = viewer != nullptr ? viewer->controlledObjectId : 0;
    if (battle != nullptr && battle->rulesChangedLate) {
        s.hasRules = true;
        s.ruleIds = battle->ruleIds;
        // The list is limited to 31 rules; those after the first 31 are dropped.
        if (s.ruleIds.size() > 31) {
            s.ruleIds.resize(31);
        }
    }
    if (own != nullptr) {
        const BattlePlayer* owner = battle != nullptr ? battle->getPlayer(own->owner) : nullptr;
        const int32_t stat47 = owner != nullptr ? owner->statValue(47, 0) : 0;
        s.hasStat47 = stat47 >= 1;
        s.stat47 = stat47;
    }
    // Compacted player list without nulls. Its index is the record index in s.players, and the
    // second player loop further down relies on the same order.
    std::vector<const BattlePlayer*> present;
    for (const BattlePlayer* p : players) {
        if (p != nullptr) {
            present.push_back(p);
        }
    }
    s.players.resize(present.size());
    for (size_t i = 0; i < present.size(); ++i) {
        s.players[i].loadout = present[i]->currentLoadout;
        s.players[i].hasPickedItem = present[i]->pickedItemRow != 0;
        s.players[i].pickedItemRow = present[i]->pickedItemRow;
    }
    // At most one of these mode-specific header parts is filled; other modes leave the defaults in
    // place.
    if (mode == 0) {
        s.leadDeadlineTick = leadDeadlineTick;
    } else if (mode == 17 && battle != nullptr) {
        const auto n = static_cast<int32_t>(std::min<size_t>(battle->placedTiles.size(), 7));
        for (int32_t i = 0; i < n; ++i) {
            s.pairValues.emplace_back(battle->getPairValue(false, i), battle->getPairValue(true, i));
        }
    } else if (mode == 19 && battle != nullptr) {
        for (int i = 0; i < 2; ++i) {
            // A missing entry is sent as 0, so both values are defined even when placedTiles holds
            // fewer than two.
            s.modePlayers[i] = i < static_cast<int>(battle->placedTiles.size()) ? battle->placedTiles[static_cast<size_t>(i)] : 0;
        }
    } else if ((mode == 20 || mode == 24) && battle != nullptr) {
        const int32_t phase = battle->roundPhase;
        const int32_t n = mode == 20 ? 3 : 5;
        s.modeTimer = battle->modeTimer;
        s.phaseActive = phase > 0;
        // True on both sides of the range 10 to 20: phases 9 and 21 give true, phases 10 and 20
        // give false.
        s.phaseOutside = phase < 10 || phase > 20;
        s.selectedIndex = std::clamp(battle->selectedIndex, 0, n - 1);
        s.modeFlag = phase >= 1 && battle->modeFlag;
        // The size is fixed by the mode, 3 or 5, whatever the battle holds. Slots the battle has
        // no value for stay -1, and surplus battle values are ignored.
        s.slotValues.assign(static_cast<size_t>(n), -1);
        for (size_t i = 0; i < s.slotValues.size() && i < battle->slotValues.size(); ++i) {
            s.slotValues[i] = battle->slotValues[i];
        }
    }
    s.leader = viewer != nullptr && leaderIndex == viewer->index;
    s.markerValue = viewer != nullptr ? viewer->markerValue : -1;
    s.viewerTeam = viewerTeam;

    // Map window cells (written as the writer walks the window), placed cells, rectangles, traps.
    s.cellStatesFromMap = true;
    for (const TileCell* cell : map.placedCells()) {
        // Cells are numbered row by row: column 4 in row 2 of a map 21 wide becomes 4 + 2 * 21 =
        // 46. The full map width is used, not the window width.
        s.placedCells.emplace_back(cell->column + cell->row * width, cell->tile != nullptr ? cell->tile->kindNumber : 0);
    }
    s.blockRects = map.blockRects();
    if (battle != nullptr) {
        for (const Trap& trap : battle->traps) {
            // Traps are filtered by their tile centre with a margin of 300 units, one tile, on top
            // of the view. No sight test is made here, and without a viewer all of them are sent.
            const bool inView = viewer == nullptr || map.isInViewWindow(centreX, centreY, tileCentre(trap.column),
                                                                         tileCentre(trap.row), 300, 300, 300, flip);
            if (inView) {
                s.traps.push_back({trap.column, trap.row, trap.team, trap.owner});
            }
        }
    }

    // Players: state, gadget, emotes, the viewer's own block and the score.
    for (size_t i = 0; i < present.size(); ++i) {
        const BattlePlayer* p = present[i];
        SnapshotPlayerRecord& r = s.players[i];
        r.alive = p->alive;
        r.superReady = p->isChargeFull();
        r.hasTeamOverride = p->teamOverride != -1;
        r.teamOverride = p->teamOverride;
        r.hasControlled = p->controlledObjectId != 0;
        r.controlledId = p->controlledObjectId;
        r.spectateTarget = p->spectateTarget;
        if (p->gadget != nullptr) {
            r.gadget.a = p->gadget->values[0];
            r.gadget.b = p->gadget->values[1];
            r.gadget.active = p->gadget->active;
            r.gadget.tick = p->gadget->values[2];
            r.gadget.value = p->gadget->values[3];
            r.gadgetLevel = p->gadget->level;
        }
        r.starFlag = p->starFlag;
        r.counterValue = p->counterValue;
        const int32_t cooldown = battle != nullptr ? (ended ? battle->emoteCooldownAfterEnd : battle->emoteCooldownTicks) : Battle::emoteCooldownSetting(ended);
        // A lastEmoteTick of 0 counts as no emote yet, so the start of a battle does not look like
        // a cooldown. The item test below works alike: an item used at tick 100 is cooling through
        // tick 119.
        r.emoteCooling = p->lastEmoteTick > 0 && tick < p->lastEmoteTick + cooldown;
        r.itemCooling = p->lastItemUseTick > 0 && tick < p->lastItemUseTick + 20;
        r.hasEmote = tick < p->lastEmoteTick + 20 && p->lastEmote >= 0;
        r.emote = p->lastEmote;
        r.emoteTick = p->lastEmoteTick;
        // These values are filled just for the viewer's own record; for other players they keep
        // their defaults.
        if (viewer != nullptr && p->index == viewer->index) {
            r.superCharge = p->superCharge;
            r.chargeOverflow = p->chargeOverflow;
            // The overflow flag is reported once: it is copied into the record and then cleared on
            // the live player. Swapping the two lines would lose it.
            viewer->chargeOverflow = false;
            r.noRespawn = p->noRespawn;
            r.kills = p->statValue(2, 0);
            r.hasHit = tick < p->hitTick + 5;
            r.hitLevel = p->hitLevel;
            r.hitTick = p->hitTick;
        }
        r.hasScore = p->score != 0;
        // Mode 15 caps the score at 2^27 - 1 and mode 14 at 2^19 - 1; the other modes pass it
        // through. Only the upper end is limited.
        r.score = mode == 15 ? std::min(p->score, 134217727) : mode == 14 ? std::min(p->score, 524287) : p->score;
        r.deathTick = p->deathTick;
        r.hasKillList = !p->killVictims.empty();
        // Victims and counts are parallel lists, so the loop stops at the shorter one and at 15
        // pairs at most.
        for (size_t k = 0; k < p->killVictims.size() && k < 15 && k < p->killCounts.size(); ++k) {
            r.killList.emplace_back(p->killVictims[k], p->killCounts[k]);
        }
    }

    // Battle values and mode section B.
    if (battle != nullptr) {
        s.rule16 = battle->getRuleValue(16);
        // Zero is kept as zero and any other value is shifted by 90, so 5 is sent as 95.
        s.displayValue = battle->displayValue == 0 ? 0 : battle->displayValue + 90;
        s.endTick = battle->endTick;
        s.playStarted = battle->playStarted;
        s.startValue = battle->startValue;
    }
    std::vector<int32_t>& m = s.modeValues;
    const auto& characters = objects.objects();
    // Visits the characters and stops at the first object of another type. This relies on the
    // manager keeping type 0 objects at the front of its list; a character placed after another
    // type would be missed by every mode value computed with it.
    const auto forCharacters = [&](auto&& visit) {
        for (GameObject* object : characters) {
            if (object->objectType() != 0) {
                break;
            }
            visit(*static_cast<CharacterObject*>(object));
        }
    };
    switch (mode) {
    case 6: {
        int32_t n = 0;
        for (const BattlePlayer* p : present) {
            n += p->alive || p->isAwaitingReturn() ? 1 : 0;
        }
        m = {n};
        break;
    }
    case 16: m = {std::clamp(battle != nullptr ? battle->goalCounters[0] : 0, 0, 8191),
                  std::clamp(battle != nullptr ? battle->goalCounters[1] : 0, 0, 8191)}; break;
    // Counts the distinct teams that still have a player in play or able to come back. Players of
    // teams 1, 1 and 3 give 2.
    case 9: {
        std::vector<int32_t> teams;
        for (const BattlePlayer* p : present) {
            if ((p->alive || p->spawnPositionSet || p->isAwaitingReturn()) &&
                std::find(teams.begin(), teams.end(), p->team) == teams.end()) {
                teams.push_back(p->team);
            }
        }
        m = {static_cast<int32_t>(teams.size())};
        break;
    }
    case 2:
    case 8:
    case 11: {
        int32_t a = 0, b = 0, counterA = 0, counterB = 0;
        int32_t count0 = 0, count1 = 0;
        // Team 0 goes to the first variable of each pair and every other team to the second. If a
        // side has several living kind 6 characters, the last one visited supplies the health and
        // points.
        forCharacters([&](CharacterObject& c) {
            if (!c.isAlive()) {
                return;
            }
            if (c.rowKind() == 6) {
                (c.team == 0 ? a : b) = healthPercent(c);
                (c.team == 0 ? counterA : counterB) = c.heldPoints;
            } else if (c.rowKind() == 12) {
                ++(c.team == 0 ? count0 : count1);
            }
        });
        if (mode == 8) {
            m = {a, battle != nullptr ? battle->modeTargetValue : 0, battle != nullptr && battle->modeTargetFlag ? 1 : 0};
        } else if (mode == 2) {
            m = {a, b};
        } else {
            // The largest mode counters of the kind-12 characters are not kept by the simulation: 0.
            m = {a, b, counterA, counterB, count0, count1, 0, 0, battle != nullptr && battle->finalPhase ? 1 : 0};
        }
        break;
    }
    case 7:
    case 10:
    case 14:
    case 18: {
        int32_t k = 0;
        forCharacters([&](CharacterObject& c) {
            const int32_t kind = c.rowKind();
            if (c.isAlive() && ((mode == 7 && kind == 0 && c.team == 1) || (mode != 7 && (kind == 16 || kind == 1)))) {
                k = healthPercent(c);
            }
        });
        m = {k};
        if (mode == 18) {
            m.push_back(1);
        } else if (mode == 14) {
            m.push_back(std::min(battle != nullptr ? battle->modeCounter : 0, 16383));
        }
        break;
    }
    case 13: {
        // Without a viewer the first entry of the player list stands in, and that entry may itself
        // be null, hence the second check.
        const BattlePlayer* p = viewer != nullptr ? viewer : (players.empty() ? nullptr : players.front());
        m = {p != nullptr ? Battle::damageBurstValue(p->damageWindow) : 0};
        break;
    }
    case 19:
    case 21:
    case 26:
        m = {std::min(battle != nullptr ? battle->teamScore(0) : 0, 100), std::min(battle != nullptr ? battle->teamScore(1) : 0, 100)};
        break;
    case 27: m = {battle != nullptr ? battle->mode27Value : 0}; break;
    case 28: {
        const CharacterObject* focus = battle != nullptr ? battle->getPlayerCharacter(battle->focusPlayer) : nullptr;
        if (focus != nullptr && focus->isAlive()) {
            m = {1, battle->focusPlayer, focus->x, focus->y};
        } else {
            m = {0};
        }
        break;
    }
    case 29: {
        const CharacterObject* found = nullptr;
        forCharacters([&](CharacterObject& c) {
            if (found == nullptr && c.isAlive() && c.rowKind() == 21) {
                found = &c;
            }
        });
        // The list has a variable length: a living kind 21 character adds its position and health
        // after the leading 1, otherwise a single 0 stands there. The three values pushed next
        // thus begin at index 4 or index 1.
        m = found != nullptr ? std::vector<int32_t>{1, found->x, found->y, healthPercent(*found)} : std::vector<int32_t>{0};
        // Rounds up to steps of 20 ticks: 0 gives 0, 1 and 20 give 1, 21 gives 2. The value
        // reaches 0 only when the countdown has.
        m.push_back(battle != nullptr ? (battle->mode29Countdown + 19) / 20 : 0);
        m.push_back(battle != nullptr ? battle->modeTargetValue : 0);
        m.push_back(battle != nullptr && battle->modeTargetFlag ? 1 : 0);
        break;
    }
    default: break;
    }

    // Object selection and visibility.
    const int32_t introTicks = getModeIntroTicks(mode);
    std::vector<Selection> selected;
    bool teamReveal = false;
    if (viewer != nullptr && battle != nullptr) {
        // One living or dead character of the viewer's team whose owner has an active kind 12
        // gadget is enough. It has to be known before the main loop because it affects every
        // character there.
        forCharacters([&](CharacterObject& c) {
            const BattlePlayer* owner = battle->getPlayer(c.owner);
            if (c.team == viewerTeam && owner != nullptr && owner->gadget != nullptr && owner->gadget->kind == 12 &&
                owner->gadget->active && owner->gadget->modeValue == 0) {
                teamReveal = true;
            }
        });
    }
    const int32_t p = viewer != nullptr ? viewer->index : -1;
    const bool debugSeeAll = battleDebugSwitch();
    for (GameObject* object : objects.objects()) {
        const int32_t type = object->objectType();
        const ObjectRow* row = object->row;
        const int32_t kind = row != nullptr ? row->kind : 0;
        // How the flags combine: a cleared candidate or a set hidden blocks the normal tests, even
        // against always. Always skips both the window and the sight test, noSightTest skips just
        // the latter. Full raises visibility by 10 instead of 1, and linger counts the object as
        // seen even after the tests failed.
        bool candidate = true, hidden = false, always = false, noSightTest = false, full = false, linger = false;
        bool forced = false;
        bool inViewOverride = false;
        if (viewer == nullptr) {
            always = noSightTest = full = true;
            candidate = !(type == 3 && kind == 4);
        } else {
            if (type == 0) {
                const auto& c = *static_cast<CharacterObject*>(object);
                const bool sameTeam = c.team == viewerTeam;
                hidden = c.inCover && !c.revealed && !sameTeam;
                full = c.spawnTick == tick || sameTeam;
                noSightTest = sameTeam || teamReveal;
                // The hit, reveal and attack ticks expose a character only in the tick they
                // happened. Knockback is weaker: it does not uncover an enemy hidden in cover, but
                // it makes one that is not hidden appear at full visibility.
                const bool exposed = isAlwaysVisible(c) || c.lastHitTick == tick || c.lastRevealTick == tick ||
                                     c.lastAttackTick == tick || (c.knockedBack && !hidden);
                if (exposed) {
                    hidden = false;
                    full = true;
                    noSightTest = true;
                }
                always = kind == 12 || kind == 20 || (kind == 18 && c.owner == p) || teamReveal;
                if (hidden && followed == c.owner) {
                    hidden = false;
                }
                forced = (row != nullptr && row->linkedRow) || kind == 16 || kind == 1;
                if (mode == 19 && battle != nullptr && battle->isModePlayer(c.owner)) {
                    noSightTest = true;
                }
            } else if (type == 1) {
                noSightTest = true;
                // In the team modes a map-clamped shot is seen at once, unless its row says otherwise.
                full = always = (mode == 10 || mode == 18) && row != nullptr && row->mapClamped && !row->secondVisibilityFlag;
                linger = kind == 10;
                // A shot that has left the map may have a position outside the window; for rows
                // marked offMap it passes the window test anyway.
                if (row != nullptr && row->offMap &&
                    (object->x < 0 || object->x > map.widthUnits() || object->y < 0 || object->y > map.heightUnits())) {
                    inViewOverride = true;
                }
            } else if (type == 2) {
                if (row != nullptr && row->ownerOnly && object->team != viewerTeam) {
                    // Leaves the loop before addVisibility, so other teams neither receive the
                    // object nor have its counter changed.
                    continue;
                }
                full = row != nullptr && row->alwaysVisible;
                noSightTest = true;
                always = full;
            } else {
                const auto& t = *static_cast<GameObjectType3*>(object);
                // For these kinds a running fuse lifts the sight test for the other team. Further
                // down, an enemy object of these kinds is a candidate only while it is in flight
                // or its fuse runs.
                const bool fuseKind = encoderOneOf(kind, {6, 12, 14, 25, 33, 41});
                noSightTest = t.team == viewerTeam || (fuseKind && t.fuse > 0) || t.team == -1 ||
                              (row != nullptr && row->alwaysVisible);
                if (kind == 24) {
                    always = noSightTest = true;
                } else if (kind == 40) {
                    noSightTest = false;
                    // A trap tied to a hiding enemy hides with it.
                    if (t.linkedCharacter != nullptr && t.linkedCharacter->objectType() == 0) {
                        const auto& linked = *static_cast<const CharacterObject*>(t.linkedCharacter);
                        hidden = linked.inCover && !linked.revealed && linked.team != viewerTeam;
                    }
                } else {
                    linger = kind == 45;
                }
                // Nothing is sent ahead of the reveal tick. With a reveal tick of 500 the object
                // is skipped at 499 and enters at full visibility at 500.
                if (tick < t.revealTick) {
                    continue;
                }
                full = t.revealTick == tick || always;
                if (kind == 4) {
                    // Kind 4 objects go through selection only for viewers of another team with
                    // one of these two perks; the viewer's own team fails the test too.
                    candidate = t.team != viewerTeam && (viewer->perkValue(14, 1) >= 0 || viewer->perkValue(25, 1) >= 0);
                    if (candidate) {
                        full = noSightTest = true;
                    }
                } else if (fuseKind && t.team != viewerTeam) {
                    candidate = t.flightLeft >= 1 || t.fuse >= 1;
                }
            }
            // Placed after the per-type rules so that it overrides them. It does not clear hidden
            // or restore candidate, so an enemy in cover stays concealed during the intro as well.
            if (tick < introTicks || ended || forced || mode == 12 ||
                ((mode == 9 || mode == 10 || mode == 18) && type == 0 && kind == 0 && object->team == viewerTeam &&
                 object->owner != p)) {
                always = noSightTest = full = true;
            }
        }
        if (debugSeeAll) {
            // With the battle debug switch every object is shown, fading in as usual.
            selected.push_back({object, viewer == nullptr ? 10 : object->addVisibility(p, full ? 10 : 1)});
            continue;
        }
        // The object the viewer controls is sent whatever the flags say, because the view centre
        // follows it. The check for a non-zero id keeps the no-control state from matching an
        // object.
        if (viewer != nullptr && object->id == viewer->controlledObjectId && viewer->controlledObjectId != 0) {
            selected.push_back({object, object->addVisibility(p, 10)});
            continue;
        }
        bool seen = false;
        if (candidate && !hidden) {
            if (always) {
                seen = true;
            } else {
                const bool inView = inViewOverride || viewer == nullptr ||
                                    map.isInViewWindow(centreX, centreY, object->x, object->y, 100, 100, 100, flip);
                seen = inView && (noSightTest || objects.isVisibleTo(map, centreX, centreY, markers, object->x,
                                                                       object->y, flip, viewerTeam));
            }
        }
        if (!seen && candidate && !hidden && viewer != nullptr && type == 2 && row != nullptr && row->radius / 100 > 0 &&
            map.isInViewWindow(centreX, centreY, object->x, object->y, row->radius, row->radius, row->radius, flip)) {
            // An area object is seen when a point of its rim is: eight points at 2/3 of its radius.
            const int32_t d = 2 * (row->radius / 100) / 3;
            for (int32_t angle = 0; angle < 360 && !seen; angle += 45) {
                const int32_t sx = std::clamp(object->x / 100 + fixedRotateSecond(d, 0, angle), 0, std::max(map.subWidth() - 1, 0));
                const int32_t sy = std::clamp(object->y / 100 + fixedRotate(d, 0, angle), 0, std::max(map.subHeight() - 1, 0));
                seen = objects.isVisibleTo(map, centreX, centreY, markers, sx * 100, sy * 100, flip, viewerTeam);
            }
        }
        if (!seen && linger) {
            seen = true;
        }
        if (seen) {
            // Keeps the last position at which this character was seen. When it is out of sight
            // the coordinates stay unchanged and bit 0 of the result remains clear.
            if (mode == 7 && type == 0 && kind == 0 && object->team == 1) {
                objects.trackedX = object->x;
                objects.trackedY = object->y;
                result |= 1;
            }
            const int32_t value = viewer == nullptr ? 10 : object->addVisibility(p, full ? 10 : 1);
            selected.push_back({object, value});
            continue;
        }
        // An unseen object loses one step and is still sent while its value is at least 1, so it
        // fades out instead of vanishing. Type 1 objects are left out at once.
        const int32_t value = object->addVisibility(p, -1);
        if (type == 0 && static_cast<CharacterObject*>(object)->stepBlocked) {
            // A character with stepBlocked set skips the fade: its value drops by a further 10 and
            // it is not sent.
            object->addVisibility(p, -10);
            continue;
        }
        if (value >= 1 && type != 1) {
            selected.push_back({object, value});
        }
    }

    // Records.
    s.paths = objects.pathsInSnapshots;
    // Sized once before filling, so the record order is exactly the selection order.
    s.objects.resize(selected.size());
    for (size_t i = 0; i < selected.size(); ++i) {
        GameObject* object = selected[i].object;
        RecordContext ctx;
        ctx.mode = mode;
        ctx.wideMap = width > 21;
        ctx.tick = tick;
        ctx.introTicks = introTicks;
        ctx.modePlayerCount = getModePlayerCount(mode);
        ctx.own = object->objectType() == 0 && viewer != nullptr && object->id == viewer->characterId;
        ctx.viewerIndex = p;
        ctx.sameTeam = viewer != nullptr && object->team == viewerTeam;
        ctx.visibility = selected[i].value;
        // Objects whose owner is not a player get 0 or false for the owner fields.
        const BattlePlayer* owner = battle != nullptr ? battle->getPlayer(object->owner) : nullptr;
        ctx.ownerPositionUpdates = owner != nullptr ? owner->positionUpdates : 0;
        ctx.ownerKillStreak = owner != nullptr ? owner->statValue(kStatKillStreak, 0) : 0;
        ctx.ownerTeamOverridden = owner != nullptr && owner->teamOverride != -1;
        ctx.ownerInModePlayers = battle != nullptr && owner != nullptr && battle->isModePlayer(object->owner);
        object->fillRecord(s.objects[i], ctx);
    }

    SnapshotLayout layout = snapshotLayoutOf(objects, map, players, p);
    // The mode passed by the caller replaces the one taken from the battle, so the writer branches
    // on the same mode the sections above were filled for. Writing comes last, since it needs the
    // complete snapshot.
    layout.mode = mode;
    writeBattleSnapshot(stream, s, layout);
    return result;
}

} // namespace ql
