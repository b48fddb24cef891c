/*
 * Keeps one player's state during a battle: loadouts, statistics, score, super charge, gadget, hit
 * marks and view position. The current loadout is the hub, since charge rates, perk values and the
 * gadget are read from it; refreshLoadout must run whenever it changes so that the derived gadget
 * and perk value follow. Sums are mostly formed in 64 bits and clamped, so large amounts stop at a
 * limit and do not wrap.
 */
#include "battle/BattlePlayer.h"

#include <algorithm>
#include <string>

#include "battle/ObjectRow.h"
#include "data/DataTables.h"
#include "data/rows/Table29Data.h"

namespace ql {

// A missing row and a row of another type both end as null, because dynamic_cast passes null
// through.
const Table29Data* Loadout::skinRow() const {
    return dynamic_cast<const Table29Data*>(DataTables::getRowByGlobalIdOfTable(presentationRows[0], 29));
}

// Team -1 means the player's own index is used as the team. The loadout must be stored before
// refreshLoadout, which reads it.
BattlePlayer::BattlePlayer(uint64_t newAccountId, const String& newName, int32_t newIndex, int32_t newTeam,
                           int32_t newCharacterId, const Loadout& loadout, bool bot, const CreatorValues& values)
    : accountId(newAccountId), index(newIndex), team(newTeam == -1 ? newIndex : newTeam), characterId(newCharacterId),
      isBot(bot), name(newName), creatorValues(values) {
    loadouts.push_back(loadout);
    refreshLoadout();
}

// Entries are unique per pair of kind and key: a match is raised, and a new pair is appended with
// the amount as its first value.
void BattlePlayer::addStat(int32_t kind, int32_t amount, int32_t key) {
    for (StatEntry& entry : stats_) {
        if (entry.kind == kind && entry.key == key) {
            entry.value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{entry.value} + amount, INT32_MIN, INT32_MAX));
            return;
        }
    }
    stats_.push_back({kind, amount, key});
}

void BattlePlayer::setStat(int32_t kind, int32_t value, int32_t key) {
    for (StatEntry& entry : stats_) {
        if (entry.kind == kind && entry.key == key) {
            entry.value = value;
            return;
        }
    }
    stats_.push_back({kind, value, key});
}

int32_t BattlePlayer::statValue(int32_t kind, int32_t key) const {
    for (const StatEntry& entry : stats_) {
        if (entry.kind == kind && entry.key == key) {
            return entry.value;
        }
    }
    return 0;
}

// Adds up one kind over all its keys, where statValue reads a single key and gives 0 if there is
// none.
int32_t BattlePlayer::statTotal(int32_t kind) const {
    int64_t total = 0;
    for (const StatEntry& entry : stats_) {
        total += entry.kind == kind ? entry.value : 0;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Kind 0 adds a flat 30000 per entry whatever its value. Divisions are cut off entry by entry, so
// two kind 7 entries of 39 and 41 give 0 + 1, not 80 / 40 = 2.
int32_t BattlePlayer::rating() const {
    int64_t total = 0;
    for (const StatEntry& e : stats_) {
        switch (e.kind) {
        case 0: total += 30000; break;
        case 2: total += int64_t{e.value} * 700; break;
        case 3: total += e.value / 4; break;
        case 4: total += e.value / 5; break;
        case 5: total += int64_t{e.value} * 3 / 4; break;
        case 6: total += e.value / 2; break;
        case 7: total += e.value / 40; break;
        case 9:
        case 11:
        case 14:
        case 15: total += e.value / 8; break;
        default: break;
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void BattlePlayer::addScore(int32_t delta) {
    score = static_cast<int32_t>(std::clamp<int64_t>(int64_t{score} + delta, 0, INT32_MAX));
}

// A base rate of 0 blocks all charging, even with ignoreRate. Reaching the maximum raises
// superReadyEvent; charging when already full only sets chargeOverflow, and not for calls that
// ignore the rate.
void BattlePlayer::addCharge(int32_t amount, bool useAltRate, bool ignoreRate, bool diminishing) {
    const Loadout* loadout = currentLoadoutEntry();
    const ObjectRow* row = loadout != nullptr ? loadout->character : nullptr;
    const int32_t baseRate = row != nullptr ? row->chargeRate : 100;
    if (amount == 0 || baseRate == 0 || !canCharge) {
        return;
    }
    if (superCharge < superChargeMax) {
        const int32_t rate = ignoreRate ? 100 : useAltRate ? (row != nullptr ? row->altChargeRate : 100) : baseRate;
        if (diminishing) {
            int32_t factor = 100;
            // The first 21 diminishing gains count in full, then each is worth one percent less,
            // down to half. With 40 earlier events the factor is 80, so 200 becomes 160, and a
            // rate of 50 then adds 80.
            if (chargeEvents > 20) {
                factor = std::max(120 - chargeEvents, 50);
            }
            ++chargeEvents;
            amount = static_cast<int32_t>(int64_t{amount} * factor / 100);
        }
        const int64_t g = int64_t{rate} * amount / 100 + superCharge;
        superCharge = static_cast<int32_t>(std::clamp<int64_t>(g, 0, superChargeMax));
        if (g >= superChargeMax) {
            superReadyEvent = true;
        }
    } else if (!ignoreRate) {
        chargeOverflow = true;
    }
}

namespace {

// The default name a player gets before choosing one, and what is shown for it while names are hidden,
// kept scrambled (each byte xor 0x5a) so that neither text is found in the program as it stands.
constexpr unsigned char kDefaultName[] = {0x0a, 0x36, 0x3b, 0x23, 0x3f, 0x28}; // the default name
constexpr unsigned char kHiddenName[] = {0x0a, 0x36, 0x3b, 0x23, 0x3f, 0x28, 0x7a, 0x6b}; // its placeholder
constexpr unsigned char kNameKey = 0x5a;

template <size_t N>
std::string unscramble(const unsigned char (&bytes)[N]) {
    std::string text(N, ' ');
    for (size_t i = 0; i < N; ++i) {
        text[i] = static_cast<char>(bytes[i] ^ kNameKey);
    }
    return text;
}

} // namespace

// Returns a reference to the player's own name or to one static text built on first need, so
// nothing is copied.
const String& BattlePlayer::displayName(bool hideNames) const {
    if (hideNames && name.view() == unscramble(kDefaultName)) {
        static const String hidden(unscramble(kHiddenName).c_str());
        return hidden;
    }
    return name;
}

// Splits the id into two 32-bit halves, the upper first: 0x0000000100000005 reads "1-5".
String BattlePlayer::idText() const {
    const auto high = static_cast<int32_t>(static_cast<uint32_t>(accountId >> 32));
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(accountId & 0xffffffffu));
    return String((std::to_string(high) + "-" + std::to_string(low)).c_str());
}

// The use is counted under the current loadout's index, so statistic 22 keeps a separate count for
// each character.
void BattlePlayer::useSuper() {
    superCharge = 0;
    addStat(22, 1, currentLoadout);
}

// Within one tick only a higher level replaces the mark, so the strongest hit wins whatever the
// order. A different tick overwrites it even with a lower level.
void BattlePlayer::markHit(int32_t level, int32_t tick) {
    if (tick == hitTick && hitLevel >= level) {
        return;
    }
    hitLevel = std::clamp(level, 0, 3);
    hitTick = tick;
}

void BattlePlayer::addToCounter(int32_t delta) {
    meter = static_cast<int32_t>(std::clamp<int64_t>(int64_t{meter} + delta, 0, INT32_MAX));
    meterPeak = std::max(meterPeak, meter);
}

void BattlePlayer::clearFrameInput() {
    frameValuesA.clear();
    frameValuesB.clear();
    frameDamage = 0;
}

void BattlePlayer::setViewPosition(int32_t x, int32_t y) {
    viewX = x;
    viewY = y;
}

// Unlike setViewPosition alone, this also marks the spawn as set and counts the update, even if
// the coordinates are unchanged.
void BattlePlayer::setSpawnPosition(int32_t x, int32_t y) {
    setViewPosition(x, y);
    spawnPositionSet = true;
    ++positionUpdates;
}

const Loadout* BattlePlayer::currentLoadoutEntry() const {
    if (currentLoadout < 0 || currentLoadout >= static_cast<int32_t>(loadouts.size())) {
        return nullptr;
    }
    return &loadouts[static_cast<size_t>(currentLoadout)];
}

// Value indices run from 1 to 3. The result -1 means that the current perk is of another type or
// the index is out of range, so callers must tell it apart from a real 0.
int32_t BattlePlayer::perkValue(int32_t perkType, int32_t valueIndex) const {
    const Loadout* loadout = currentLoadoutEntry();
    if (loadout == nullptr || loadout->perk.perkType < 0 || loadout->perk.perkType != perkType || valueIndex < 1 ||
        valueIndex > 3) {
        return -1;
    }
    return loadout->perk.values[valueIndex - 1];
}

// The gadget is rebuilt from the perk, so its running state, such as active, is lost on each call.
// Gadget kind 0 means no gadget.
void BattlePlayer::refreshLoadout() {
    gadget.reset();
    const Loadout* loadout = currentLoadoutEntry();
    if (loadout != nullptr && loadout->perk.gadgetKind != 0) {
        gadget = std::make_unique<Gadget>();
        gadget->kind = loadout->perk.gadgetKind;
        gadget->modeValue = loadout->perk.gadgetMode;
        gadget->subtype = loadout->perk.gadgetSubtype;
        gadget->namedRow = loadout->perk.gadgetRow;
        gadget->percent = loadout->perk.gadgetPercent;
        gadget->attackLength = loadout->perk.gadgetAttackLength;
        gadget->values[0] = loadout->perk.gadgetUses;
        gadget->values[3] = loadout->perk.gadgetFullValue;
        if (const GameData* data = loadout->perk.gadgetData) {
            const auto flag = [data](const char* name) {
                // A table without the column counts as false.
                const int column = data->findColumn(String(name));
                return column >= 0 && data->getBoolColumn(column);
            };
            gadget->stopsPlayerCharacter = flag("GadgetStopsActing");
            gadget->stopsOtherCharacters = flag("GadgetStopsOthers");
            gadget->blocksAbilities = flag("GadgetBlocksAbilities");
        }
    }
    const int32_t value = perkValue(29, 1);
    perk29Value = value >= 0 ? value : 0;
}

// Stops at the last loadout: with three, the index goes 0, 1, 2, 2. The refresh happens even when
// the index did not move.
void BattlePlayer::advanceLoadout() {
    currentLoadout = std::min(currentLoadout + 1, static_cast<int32_t>(loadouts.size()) - 1);
    refreshLoadout();
}

bool BattlePlayer::isAwaitingReturn() const {
    return !alive && deathTick != 1 && perkValue(65, 1) != -1 && !noRespawn;
}

// Follows the chain of dead players' targets: if player 2 is dead and watches a living player 5,
// the answer is 5. The round limit ends the search when targets form a circle. After that the
// first living opponent is taken, or -1 if there is none.
int32_t BattlePlayer::findSpectateTarget(const std::vector<BattlePlayer*>& players) const {
    int32_t t = spectateTarget;
    for (size_t round = 0; round < players.size(); ++round) {
        for (const BattlePlayer* p : players) {
            if (p != nullptr && p->index == t) {
                if (p->alive) {
                    return t;
                }
                t = p->spectateTarget;
                break;
            }
        }
    }
    for (const BattlePlayer* p : players) {
        if (p != nullptr && p->alive && p->team != team) {
            return p->index;
        }
    }
    return -1;
}

// The cap of 3 applies only while a kind 38 gadget is active: 2 lives plus 2 from the gadget give
// 3. Otherwise extraLives is returned as it is.
int32_t BattlePlayer::countExtraLives(bool ignoreGadget) const {
    if (!ignoreGadget && gadget != nullptr && gadget->kind == 38 && gadget->active) {
        return std::min(extraLives + gadget->count, 3);
    }
    return extraLives;
}

int32_t BattlePlayer::getAbilityTimer(int32_t slot) const {
    if (slot < 0 || slot >= static_cast<int32_t>(savedAbilityTimers.size())) {
        return 0;
    }
    return savedAbilityTimers[static_cast<size_t>(slot)];
}

namespace {

// The gadget types the battle knows, by kind: 12 widens the team's sight, 21 marks its owner's traps,
// 23 changes its owner's attacks, 31 keeps a value for the second ability, 38 gives extra lives.
struct BattlePlayerGadgetType {
    const char* name;
    int32_t kind;
};
constexpr BattlePlayerGadgetType kBattlePlayerGadgetTypes[] = {
    {"lookout", 12}, {"spark", 21}, {"overdrive", 23}, {"reserve", 31}, {"second_wind", 38},
};

} // namespace

// Names must match exactly. An unknown one gives 0, which refreshLoadout treats as no gadget.
int32_t gadgetKindOfType(std::string_view typeName) {
    for (const BattlePlayerGadgetType& type : kBattlePlayerGadgetTypes) {
        if (typeName == type.name) {
            return type.kind;
        }
    }
    return 0;
}

} // namespace ql
