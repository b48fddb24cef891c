/*
 * Resolves reward entries to data rows and answers whether a reward, a list or a whole offer can
 * be granted, is of use or is already covered. An entry names its target either by its row pointer
 * or by extra, an index into a table chosen by the type, and the row helpers turn that index into
 * a row or null. Two type switches do the main work: rewardCanGrantWith weighs an entry against
 * others that come along, and evaluateWithGranted treats a granted list only as a source of
 * characters. The offer checks add bundle-specific conditions on top of the second. Player state
 * and progress are read through HomeLogic and are not changed here.
 */
#include "home/RewardLists.h"

#include <algorithm>
#include <vector>

#include "core/BitUtils.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table68Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "home/CharacterChoices.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "home/PayloadRecords.h"

namespace ql {

namespace {

// The index usually comes from an entry's extra, so it is checked at both ends: a negative index,
// one at or past the row count, or a missing table all give null.
const GameData* rowOfTable(int table, int32_t index) {
    const DataTable* t = DataTables::getTable(table);
    return t != nullptr && index >= 0 && index < t->rowCount() ? t->rowAt(index) : nullptr;
}

// Types 3 and 30 both carry their target in the row pointer, and the list searches here treat them
// alike.
bool isVariantType(int32_t type) {
    return type == 3 || type == 30;
}

} // namespace

// Types 4, 24 and 26 all keep a table-29 index in extra. Any other type gives null, because its
// extra means something else.
const GameData* rewardItemRow(const RewardEntry& entry) {
    if (entry.type != 4 && entry.type != 24 && entry.type != 26) {
        return nullptr;
    }
    return rowOfTable(29, entry.extra);
}

// Like the three lookups after it, this ties one type to one table, so a caller may pass any entry
// and needs only a null test to cover both a wrong type and a bad index.
const GameData* rewardType5Row(const RewardEntry& entry) {
    return entry.type == 5 ? rowOfTable(23, entry.extra) : nullptr;
}

const GameData* rewardTable53Row(const RewardEntry& entry) {
    return entry.type == 20 ? rowOfTable(53, entry.extra) : nullptr;
}

const GameData* rewardTable68Row(const RewardEntry& entry) {
    return entry.type == 35 ? rowOfTable(68, entry.extra) : nullptr;
}

const GameData* rewardType25Row(const RewardEntry& entry) {
    return entry.type == 25 ? rowOfTable(28, entry.extra) : nullptr;
}

// A lower weight sorts earlier: types 3 and 30 come first with 10, then 4 with 20, 5 with 50, 2
// and 31 with 80, 9 with 200, and the rest together at 9999.
int32_t rewardTypeWeight(int32_t type) {
    switch (type) {
    case 2:
    case 31:
        return 80;
    case 3:
    case 30:
        return 10;
    case 4:
        return 20;
    case 5:
        return 50;
    case 9:
        return 200;
    default:
        return 9999;
    }
}

// Has the signature sortRewardList expects for its less argument. Both pointers must be non-null.
bool byRewardWeight(const RewardEntry* a, const RewardEntry* b) {
    return rewardTypeWeight(a->type) < rewardTypeWeight(b->type);
}

bool rewardListContainsType(const RewardEntryList& list, int32_t type) {
    return rewardListCountOfType(list, type) > 0;
}

int32_t rewardListCountOfType(const RewardEntryList& list, int32_t type) {
    int32_t found = 0;
    for (int i = 0; i < list.count(); ++i) {
        found += list.at(i)->type == type ? 1 : 0;
    }
    return found;
}

int32_t rewardListSumAmountOfType(const RewardEntryList& list, int32_t type) {
    int64_t sum = 0;
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == type) {
            // The addition runs in 64 bits and is clamped after each entry, so 2000000000 plus
            // 500000000 gives 2147483647 instead of wrapping. This also keeps the final cast to
            // int32 lossless.
            sum = saturateToInt32(sum + list.at(i)->value);
        }
    }
    return static_cast<int32_t>(sum);
}

bool rewardListContainsRowReward(const RewardEntryList& list, const GameData* row) {
    for (int i = 0; i < list.count(); ++i) {
        if (isVariantType(list.at(i)->type) && list.at(i)->row == row) {
            return true;
        }
    }
    return false;
}

// Counts type 4 alone, although rewardItemRow would also resolve types 24 and 26.
bool rewardListContainsItemReward(const RewardEntryList& list, const GameData* row) {
    for (int i = 0; i < list.count(); ++i) {
        // The null test matters because an entry with an index outside table 29 resolves to null
        // and would otherwise match a null row.
        if (list.at(i)->type == 4 && row != nullptr && rewardItemRow(*list.at(i)) == row) {
            return true;
        }
    }
    return false;
}

// Looks at type-19 entries only; a table-53 group that holds the row is found by rewardRefersTo
// instead.
bool rewardListContainsTable52Reward(const RewardEntryList& list, const GameData* row) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 19 && row != nullptr && rowOfTable(52, list.at(i)->extra) == row) {
            return true;
        }
    }
    return false;
}

// True for a list that opens with a type 3 or 30 entry and has at least one more, none of them
// type 4 or a second 3 or 30. Types 3, 5, 9 pass; 3 alone, 3 with 4, and 3 with 30 fail.
bool rewardListHasSingleLeadReward(const RewardEntryList& list) {
    if (list.count() <= 1 || !isVariantType(list.at(0)->type)) {
        return false;
    }
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 4 || (i > 0 && isVariantType(list.at(i)->type))) {
            return false;
        }
    }
    return true;
}

const RewardEntry* firstItemEntry(const RewardEntryList& list) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.at(i)->type == 4) {
            return list.at(i);
        }
    }
    return nullptr;
}

// The first type 3 or 30 entry settles the result, even if its row is null; later ones are not
// tried.
const GameData* firstVariantRow(const RewardEntryList& list) {
    for (int i = 0; i < list.count(); ++i) {
        if (isVariantType(list.at(i)->type)) {
            return list.at(i)->row;
        }
    }
    return nullptr;
}

// The value -1 stands for both no such entry and an entry without a row, as 0 is a valid row
// index.
int32_t firstVariantRowIndex(const RewardEntryList& list) {
    const GameData* row = firstVariantRow(list);
    return row != nullptr ? row->getRowIndex() : -1;
}

// Turns a type-41 entry into a type-1 entry of twice the value: 50 becomes 100. A null result
// means the entry is of another type and has no conversion.
std::unique_ptr<RewardEntry> convertDoubling(const RewardEntry& entry) {
    if (entry.type != 41) {
        return nullptr;
    }
    // Widening before the multiplication lets a large value clamp at the int32 limit instead of
    // overflowing.
    return std::make_unique<RewardEntry>(1, saturateToInt32(int64_t{entry.value} * 2), nullptr, 0);
}

// Never returns null: a null source gives an empty list. The entries are copied one by one, so the
// new list shares none of them with the source.
std::unique_ptr<RewardEntryList> copyRewardList(const RewardEntryList* list) {
    auto copy = std::make_unique<RewardEntryList>();
    if (list != nullptr) {
        for (int i = 0; i < list->count(); ++i) {
            copy->add(copyRewardEntry(*list->at(i)).release());
        }
    }
    return copy;
}

// Sorts copies and then refills the list with them, because clear() drops the entries the list
// held. The function less must be a strict ordering, and entries it calls equal may change places
// since std::sort is not stable.
void sortRewardList(RewardEntryList& list, bool (*less)(const RewardEntry*, const RewardEntry*)) {
    std::vector<RewardEntry*> entries;
    for (int i = 0; i < list.count(); ++i) {
        entries.push_back(copyRewardEntry(*list.at(i)).release());
    }
    std::sort(entries.begin(), entries.end(), less);
    list.clear();
    for (RewardEntry* entry : entries) {
        list.add(entry);
    }
}

// Matches only bundles whose single reward is a type-4 entry for this item, so a bundle that holds
// the item among other rewards is passed over. Consumed bundles still match here, unlike in
// findOpenBundleForItem.
RewardBundle* findBundleForItem(const HomeSettings& settings, const GameData* row) {
    for (const auto& bundle : settings.bundles) {
        if (bundle->rewards.count() == 1 && bundle->rewards.at(0)->type == 4 && row != nullptr &&
            rewardItemRow(*bundle->rewards.at(0)) == row) {
            return bundle.get();
        }
    }
    return nullptr;
}

// The bundle must hold nothing but this row's type 3 or 30 reward. Kind 4 fits by itself, while
// kind 0 fits only with a count above 0.
bool isSingleVariantOffer(const RewardBundle& bundle, const GameData* row) {
    if (bundle.rewards.count() != 1) {
        return false;
    }
    const RewardEntry& entry = *bundle.rewards.at(0);
    const bool kindFits = bundle.kind == 4 || (bundle.kind == 0 && bundle.count > 0);
    return isVariantType(entry.type) && entry.row == row && kindFits && !bundle.consumed && !bundle.flag;
}

// A price of 0 or less becomes INT32_MAX, so an offer without a price compares as dearer than any
// other amount. The model argument is not read.
int32_t offerAmountForModel(const RewardBundle& offer, const HomeModel*) {
    return offer.price() > 0 ? offer.price() : INT32_MAX;
}

RewardBundle* findBundleForRow(const HomeSettings& settings, const GameData* row, int32_t value) {
    // Only the one offer the settings find for the row is tested; if its stock differs from value
    // the result is null and no other bundle is tried.
    RewardBundle* bundle = settings.findOfferForRow(row);
    return bundle != nullptr && bundle->stock() == value ? bundle : nullptr;
}

// The table id is tested before the cast to Table29Data, and the list is tested for emptiness
// before its first element is read.
bool itemCheck(const GameData* row) {
    if (row == nullptr || row->getTableId() != 29) {
        return false;
    }
    const auto* item = static_cast<const Table29Data*>(row);
    return !item->listedRows.isEmpty() && item->listedRows.rowAt(0) != nullptr;
}

bool rewardCheckItemReward(const RewardEntry& entry, const HomeContext* context, bool flags) {
    if (entry.type != 4) {
        return true;
    }
    const GameData* item = rewardItemRow(entry);
    if (!itemCheck(item)) {
        // An item that fails itemCheck passes here, because there is nothing to ask the context
        // about.
        return true;
    }
    // With flags set the context is not consulted at all; without it, a null context means the
    // check fails.
    return flags || (context != nullptr && context->checkItem(item));
}

bool isOfferAvailableIn(const RewardBundle& offer, const HomeContext* context) {
    // A list without rewards is available, and null entries are skipped. The offer's f4 goes in as
    // flags, so an offer with f4 set passes for every item.
    for (int i = 0; i < offer.rewards.count(); ++i) {
        const RewardEntry* entry = offer.rewards.at(i);
        if (entry != nullptr && !rewardCheckItemReward(*entry, context, offer.f4)) {
            return false;
        }
    }
    return true;
}

bool isSpecialTable53Reward(const RewardEntry& entry) {
    const GameData* row = rewardTable53Row(entry);
    return row != nullptr && static_cast<const Table53Data*>(row)->getFlag1();
}

namespace {

// The character an item row of table 29 belongs to (its partner's character); null when none.
const GameData* itemCharacter(const GameData* item) {
    // Follows item to partner to character, and each missing link ends in null. Testing the table
    // id first also guards the cast.
    if (item == nullptr || item->getTableId() != 29) {
        return nullptr;
    }
    const Table44Data* partner = static_cast<const Table29Data*>(item)->getPartner().get();
    return partner != nullptr ? static_cast<const GameData*>(partner->character.get()) : nullptr;
}

// The character's base entry is held (its list-0 count is above 0).
bool isHeld(const PlayerState& state, const GameData* character) {
    // Ownership of a character is recorded on its table-23 base entry, so a character without one
    // counts as not held.
    const Table23Data* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
    return base != nullptr && state.hasItem(base);
}

bool isProvided(const RewardEntryList* others, const GameData* character) {
    return others != nullptr && character != nullptr && rewardListContainsRowReward(*others, character);
}

bool othersHave(const RewardEntryList* others, int32_t type, const GameData* row, int32_t index) {
    // A null row and a negative index each mean that this part is not compared, so callers match
    // by row, by index or by type alone.
    for (int i = 0; others != nullptr && i < others->count(); ++i) {
        const RewardEntry* other = others->at(i);
        if (other->type == type && (row == nullptr || other->row == row) && (index < 0 || other->extra == index)) {
            return true;
        }
    }
    return false;
}

// Some entry of the others names the table-52 row: a type-19 entry for it, or a type-20 entry whose
// table-53 row's group holds it.
bool othersNameTable52Row(const RewardEntryList* others, const GameData* row) {
    for (int i = 0; others != nullptr && i < others->count(); ++i) {
        const RewardEntry* other = others->at(i);
        if (other != nullptr && (other->type == 19 || other->type == 20) && rewardRefersTo(*other, row)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Returns 1 when the entry can be granted and 0 when not. The others act in two ways: a type 3 or
// 30 entry among them supplies a character the player does not hold yet, while an entry for the
// same target makes this one a duplicate. A type-4 item for an unheld character therefore passes
// when that character's type-3 entry comes along.
int rewardCanGrantWith(const RewardEntry& entry, const HomeLogic& logic, const RewardEntryList* others) {
    const PlayerState* state = logic.getPlayerState();
    const HomeSettings* progress = logic.getProgress();
    if (state == nullptr) {
        return 0;
    }
    const auto excluded = [progress](const GameData* row) { return progress != nullptr && progress->isExcludedRow(row); };
    const auto heldOrProvided = [&](const GameData* character) {
        return isHeld(*state, character) || isProvided(others, character);
    };
    switch (entry.type) {
    case 3:
    case 30:
        // The conditional applies to the whole or-expression: either being held or being repeated
        // among the others gives 0.
        return isHeld(*state, entry.row) || othersHave(others, entry.type, entry.row, -1) ? 0 : 1;
    case 4: {
        const GameData* item = rewardItemRow(entry);
        const GameData* character = itemCharacter(item);
        if (character == nullptr || findBaseTable23Row(character) == nullptr ||
            (progress != nullptr && progress->ownsItem(item))) {
            return 0;
        }
        if (others != nullptr && rewardListContainsItemReward(*others, item)) {
            return 0;
        }
        return heldOrProvided(character) ? 1 : 0;
    }
    case 5: {
        const auto* variant = static_cast<const Table23Data*>(rewardType5Row(entry));
        if (variant == nullptr || state->isItemOwnedState(variant) || othersHave(others, 5, nullptr, entry.extra)) {
            return 0;
        }
        // The level is that of the row the entry references, and it has to reach the unlock level
        // the tier table gives for the entry's param.
        return state->getLevel(variant->getReferencedRow().get()) >=
                       logic.getTierTable().itemUnlockLevel(variant->getParam())
                   ? 1
                   : 0;
    }
    case 8: {
        const int32_t limit = logic.getTierTable().maxLevelPoints();
        // An entry without a row starts at the limit and so is turned down just below. The total
        // is 64-bit, so adding the others' values cannot wrap.
        int64_t points = entry.row != nullptr ? state->getValue4(entry.row) : limit;
        if (points >= limit) {
            return 0;
        }
        for (int i = 0; others != nullptr && i < others->count(); ++i) {
            const RewardEntry* other = others->at(i);
            if (other != nullptr && other->type == 8 && other->row == entry.row) {
                // Points from the others count as already received. With a limit of 1000, a stored
                // 700 and another entry of 300 leave no room and give 0, while another entry of
                // 200 still allows this one.
                points += other->value;
                if (points >= limit) {
                    return 0;
                }
            }
        }
        return heldOrProvided(entry.row) ? 1 : 0;
    }
    case 12:
        // Something must be left to fill: an empty derived list counts as all reached and gives 0.
        return allDerivedReachValue4(logic, logic.getTierTable().maxLevelPoints()) ? 0 : 1;
    case 2:
    case 31:
    case 32:
    case 33:
        return 0;
    case 19:
    case 35: {
        const GameData* row = entry.type == 19 ? rowOfTable(52, entry.extra) : rewardTable68Row(entry);
        if (row == nullptr || excluded(row)) {
            return 0;
        }
        const GameData* linked =
            entry.type == 19 ? choiceRowOwner(row)
                             : static_cast<const GameData*>(static_cast<const Table68Data*>(row)->getCharacter().get());
        if (linked == nullptr) {
            // A row that belongs to no character is decided here, so the tests below can rely on
            // linked being non-null.
            return 1;
        }
        const bool named = entry.type == 19 ? othersNameTable52Row(others, row) : othersHave(others, 35, nullptr, entry.extra);
        if (named) {
            return 0;
        }
        return heldOrProvided(linked) ? 1 : 0;
    }
    case 20: {
        const auto* row = static_cast<const Table53Data*>(rewardTable53Row(entry));
        if (row == nullptr) {
            return 0;
        }
        // Each row of the group has to pass, so one that is excluded, already named or tied to an
        // unavailable character rejects the whole entry.
        for (const Table52Data* listed : row->group()) {
            if (excluded(listed) || othersNameTable52Row(others, listed)) {
                return 0;
            }
            if (const GameData* linked = choiceRowOwner(listed); linked != nullptr && !heldOrProvided(linked)) {
                return 0;
            }
        }
        return 1;
    }
    case 21:
    case 22: {
        std::vector<const GameData*> rows;
        // Type 22 limits the choice to its own character, while type 21 passes null and so names
        // none.
        logic.collectChoiceRows(rows, entry.type == 22 ? entry.row : nullptr, nullptr);
        return rows.empty() ? 0 : 1;
    }
    case 23:
    case 27: {
        std::vector<const GameData*> rows;
        logic.collectChoiceRows(rows, entry.row, nullptr);
        const auto n = std::count_if(rows.begin(), rows.end(), [&entry](const GameData* row) {
            return choiceRowClass(row) == entry.extra;
        });
        // Type 23 needs at least one row of the wanted class and type 27 at least three, as the
        // count must exceed 0 or 2.
        return n > (entry.type == 23 ? 0 : 2) ? 1 : 0;
    }
    case 24:
        return progress != nullptr && progress->ownsItem(rewardItemRow(entry)) ? 0 : 1;
    case 25: {
        const auto* row = static_cast<const Table28Data*>(rewardType25Row(entry));
        if (row == nullptr) {
            return 0;
        }
        const int32_t level = row->getInt3();
        const int32_t best = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
        // Either route is enough: a level from 1 up to the player's own, or a best score of at
        // least Int2. With Int3 5 and Int2 300, level 5 passes at any score and level 4 needs a
        // score of 300. An Int3 below 1 leaves only the score route.
        if ((level < 1 || level > logic.getLevelFromPoints()) && best < row->getInt2()) {
            return 0;
        }
        if (excluded(row)) {
            return 0;
        }
        const GameData* linked = row->getCharacter().get();
        if (linked == nullptr) {
            return 1;
        }
        if (othersHave(others, 25, nullptr, entry.extra)) {
            return 0;
        }
        return heldOrProvided(linked) ? 1 : 0;
    }
    case 43:
        return excluded(rowOfTable(76, entry.extra)) ? 0 : 1;
    default:
        return 1;
    }
}

RewardBundle* findOpenBundleForItem(const HomeSettings& settings, const GameData* row) {
    if (row == nullptr) {
        debugLog("findOpenBundleForItem: no item row");
        return nullptr;
    }
    for (const auto& bundle : settings.bundles) {
        // The consumed test comes on top of the single type-4 reward rule, so a used bundle does
        // not hide a later open one for the same item.
        if (!bundle->consumed && bundle->rewards.count() == 1 && bundle->rewards.at(0)->type == 4 &&
            rewardItemRow(*bundle->rewards.at(0)) == row) {
            return bundle.get();
        }
    }
    return nullptr;
}

std::unique_ptr<RewardEntry> createTrackFiller(int32_t track) {
    // Track 13 gives a type-14 entry with extra 0, while track 14 gives a type-42 entry that keeps
    // 14 in extra.
    return track < 14 ? std::make_unique<RewardEntry>(14, 1, nullptr, 0) : std::make_unique<RewardEntry>(42, 1, nullptr, track);
}

bool allDerivedReachValue4(const HomeLogic& logic, int32_t points) {
    const PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        // Without a player state there is nothing known to be below the limit, so the answer is
        // true, as it is for an empty list. Callers read true as no points left to give.
        return true;
    }
    for (const GameData* row : state->collectDerivedList(0)) {
        if (state->getValue4(row) < points) {
            return false;
        }
    }
    return true;
}

// Tests the same type 41 that convertDoubling accepts, and adds the player's side: enough for row
// kA already, and points at the limit for all derived rows.
bool rewardIsConvertible(const RewardEntry& entry, const HomeLogic& logic) {
    const PlayerState* state = logic.getPlayerState();
    const GameData* rowA = wellKnownRow(WellKnownRow::kA);
    return entry.type == 41 && state != nullptr && rowA != nullptr && state->hasEnoughFor(rowA) &&
           allDerivedReachValue4(logic, logic.getTierTable().maxLevelPoints());
}


// ---- whether an entry is of use ----

namespace {

// The player owns a row: a character through its base entry, any other row through its own count.
bool ownsRow(const PlayerState& state, const GameData* row) {
    if (row == nullptr) {
        return false;
    }
    // Table-16 rows are characters and need the detour over their base entry; asking for their own
    // count would look in the wrong place.
    return row->getTableId() == 16 ? isHeld(state, row) : state.hasItem(row);
}

// The check of a prerequisite row: the granted entries (a bundle's, or those already granted) name it.
bool bundleGrants(const RewardEntryList* granted, const GameData* row) {
    return rewardListGrantsRow(granted, row);
}

// A prerequisite owner row is met: none, owned, or granted alongside.
bool ownerMet(const PlayerState& state, const GameData* owner, const RewardEntryList* granted) {
    // The null test has to come first: rewardListGrantsRow compares pointers, so a null owner
    // would match an entry whose row is null.
    return owner == nullptr || ownsRow(state, owner) || bundleGrants(granted, owner);
}

// The classes of the choice rows the player may be offered (HomeLogic::collectChoiceRowsGranted), of the
// character when one is given.
std::vector<int32_t> choiceClasses(const HomeLogic& logic, const GameData* character, const RewardEntryList* granted) {
    std::vector<const GameData*> rows;
    logic.collectChoiceRowsGranted(rows, character, granted);
    std::vector<int32_t> classes;
    classes.reserve(rows.size());
    for (const GameData* row : rows) {
        // One class is kept per row, repeats included, because the callers count how often a class
        // occurs.
        classes.push_back(choiceRowClass(row));
    }
    return classes;
}

// Table columns read here: a table-28 row's owner is its character, its required score Int2 and its level
// threshold Int3; a table-52 or table-68 row's owner is its character; a table-53 row lists its linked
// table-52 row.
bool evaluateWithGranted(const RewardEntry& entry, const HomeLogic& logic, const RewardEntryList* granted) {
    const PlayerState* state = logic.getPlayerState();
    const HomeSettings* progress = logic.getProgress();
    // Without a player state no reward is of use, whatever its type.
    if (state == nullptr) {
        return false;
    }
    const auto excluded = [progress](const GameData* row) { return progress != nullptr && progress->isExcludedRow(row); };
    switch (entry.type) {
    case 3:
    case 30:
        // The granted list is not searched for a repeat. It can be the very bundle the entry sits
        // in, where the entry would find itself.
        return !ownsRow(*state, entry.row);
    case 4: {
        const GameData* item = rewardItemRow(entry);
        const GameData* owner = itemCharacter(item);
        // Beyond an owner, the item needs a first listed row that resolves; rewardCanGrantWith
        // does not ask for this.
        if (!itemCheck(item) || owner == nullptr) {
            return false;
        }
        return (ownsRow(*state, owner) || bundleGrants(granted, owner)) &&
               (progress == nullptr || !progress->ownsItem(item));
    }
    case 5: {
        const auto* item = static_cast<const Table23Data*>(rewardType5Row(entry));
        if (item == nullptr || state->isItemOwnedState(item)) {
            return false;
        }
        return state->getLevel(item->getReferencedRow().get()) >= logic.getTierTable().itemUnlockLevel(item->getParam());
    }
    case 8:
        if (entry.row == nullptr || state->getValue4(entry.row) >= logic.getTierTable().maxLevelPoints()) {
            return false;
        }
        return ownsRow(*state, entry.row) || bundleGrants(granted, entry.row);
    case 12:
        return !allDerivedReachValue4(logic, logic.getTierTable().maxLevelPoints());
    case 19: {
        const GameData* row = rowOfTable(52, entry.extra);
        return row != nullptr && !excluded(row) && ownerMet(*state, choiceRowOwner(row), granted);
    }
    case 20: {
        const auto* row = static_cast<const Table53Data*>(rewardTable53Row(entry));
        if (row == nullptr) {
            return false;
        }
        for (const Table52Data* listed : row->group()) {
            if (excluded(listed) || !ownerMet(*state, choiceRowOwner(listed), granted)) {
                return false;
            }
        }
        return true;
    }
    case 21:
    case 22: {
        const std::vector<int32_t> classes = choiceClasses(logic, entry.type == 22 ? entry.row : nullptr, granted);
        // Needs at least two rows of class 0 and one of class 1: classes 0, 1, 0 pass, while 0, 1,
        // 1 fail.
        return std::count(classes.begin(), classes.end(), 0) >= 2 && std::count(classes.begin(), classes.end(), 1) >= 1;
    }
    case 23:
    case 27: {
        const std::vector<int32_t> classes = choiceClasses(logic, entry.row, granted);
        const auto n = std::count(classes.begin(), classes.end(), entry.extra);
        // The thresholds match rewardCanGrantWith, one row for type 23 and three for type 27, but
        // the rows are collected with the granted list taken into account.
        return entry.type == 23 ? n >= 1 : n > 2;
    }
    case 24:
        return progress == nullptr || !progress->ownsItem(rewardItemRow(entry));
    case 25: {
        const auto* row = static_cast<const Table28Data*>(rewardType25Row(entry));
        if (row == nullptr) {
            return false;
        }
        const int32_t best = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
        // Fails only when both routes are closed: the best score is under Int2, and the level
        // threshold is either unset or above the player's level.
        if (best < row->getInt2() && (row->getInt3() <= 0 || logic.getLevelFromPoints() < row->getInt3())) {
            return false;
        }
        return !excluded(row) && ownerMet(*state, row->getCharacter().get(), granted);
    }
    case 34:
        // The value is a target level: with a value of 9, an owned row at level 8 passes and one
        // at level 9 does not.
        return ownsRow(*state, entry.row) && state->getLevel(entry.row) < entry.value;
    case 35: {
        const auto* row = static_cast<const Table68Data*>(rewardTable68Row(entry));
        return row != nullptr && !excluded(row) && ownerMet(*state, row->getCharacter().get(), granted);
    }
    case 43: {
        const GameData* row = rowOfTable(76, entry.extra);
        return !excluded(row);
    }
    case 2: case 6: case 7: case 10: case 14: case 31: case 32: case 33: case 40:
        return false;
    default:
        // Types 38, 39 and 41 pass here without a check; rewardIsUsefulIn tests them against their
        // bundle.
        return true;
    }
}

} // namespace

// Hands over the bundle's own rewards as granted, so a character inside the bundle satisfies the
// owner condition of the items next to it. A null bundle means nothing comes along.
bool rewardEvaluate(const RewardEntry& entry, const HomeLogic& logic, const RewardBundle* bundle) {
    return evaluateWithGranted(entry, logic, bundle != nullptr ? &bundle->rewards : nullptr);
}

bool rewardEvaluateFor(const RewardEntry& entry, const HomeLogic& logic) {
    return rewardEvaluate(entry, logic, nullptr);
}

// For callers that hold a plain list instead of a bundle, such as entries granted earlier.
bool rewardEvaluateAgainstList(const RewardEntry& entry, const HomeLogic& logic, const RewardEntryList* granted) {
    return evaluateWithGranted(entry, logic, granted);
}

bool rewardListGrantsRow(const RewardEntryList* list, const GameData* row) {
    // A null list grants nothing, which lets the evaluation pass its optional list on without a
    // test.
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        const RewardEntry* entry = list->at(i);
        if (entry != nullptr && (entry->type == 3 || entry->type == 30) && entry->row == row) {
            return true;
        }
    }
    return false;
}

const RewardEntry* bundleFirstUseful(const RewardBundle& bundle, const HomeLogic& logic) {
    for (int i = 0; i < bundle.rewards.count(); ++i) {
        // The order in the bundle decides, and null entries are skipped. Passing the bundle lets
        // its characters count for the other entries.
        if (const RewardEntry* entry = bundle.rewards.at(i); entry != nullptr && rewardEvaluate(*entry, logic, &bundle)) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace ql

// ---- use inside an offer, coverage, track rewards ----

namespace ql {

namespace {

// The row a coverage test looks at: the table-52 row of type 19, the table-28 row of type 25, the
// table-68 row of type 35 (by the entry's index); `known` false for every other type.
const GameData* coverageRow(const RewardEntry& entry, bool& known) {
    // The flag separates two null results: a type this test does not handle, and a handled type
    // whose index lies outside its table.
    known = true;
    switch (entry.type) {
    case 19: return rowOfTable(52, entry.extra);
    case 25: return rewardType25Row(entry);
    case 35: return rowOfTable(68, entry.extra);
    default: known = false; return nullptr;
    }
}

bool coveredByRowSet(const RewardEntry& entry, const HomeSettings* rowSet, bool& known) {
    const GameData* row = coverageRow(entry, known);
    // A handled type without a row counts as covered, since there is nothing left to obtain. With
    // a row, a missing rowSet means not covered.
    return known && (row == nullptr || (rowSet != nullptr && rowSet->isExcludedRow(row)));
}

bool playerLacks(const HomeLogic& logic, WellKnownRow which) {
    const PlayerState* state = logic.getPlayerState();
    const GameData* row = wellKnownRow(which);
    // A missing state or row gives false, so a lack is reported only when it could actually be
    // measured.
    return state != nullptr && row != nullptr && !state->hasEnoughFor(row);
}

bool isMainOrThirdKind(const RewardBundle& bundle) {
    return bundle.bundleKind() >= 1 && bundle.bundleKind() <= 3;
}

} // namespace

bool rewardIsUsefulIn(const RewardEntry& entry, const HomeLogic& logic, const RewardBundle& bundle) {
    // The general test runs first, so the cases below can only narrow its result and never rescue
    // an entry it rejected.
    if (!rewardEvaluate(entry, logic, &bundle)) {
        return false;
    }
    switch (entry.type) {
    case 35: {
        const PlayerState* state = logic.getPlayerState();
        return state != nullptr && state->getCachedRowCount() > 0;
    }
    case 38:
        // Bundle kinds 1 to 3 skip the search for a missing character, but the rule below on type
        // 3 and 30 rewards applies to all kinds.
        if (!isMainOrThirdKind(bundle) && !logic.hasMissingListedClassCharacter()) {
            return false;
        }
        return !bundle.containsType(3) && !bundle.containsType(30);
    case 39:
        return isMainOrThirdKind(bundle) || (logic.anyCharacterPurchasable() && playerLacks(logic, WellKnownRow::kB));
    case 41:
        // Kinds 1 and 2 accept the reward outright. Otherwise an offer of type 5 accepts it while
        // some derived row is below the point limit, and in the remaining cases the player must
        // lack enough for row kA.
        if (bundle.bundleKind() != 1 && bundle.bundleKind() != 2 &&
            (bundle.offerType() != 5 || allDerivedReachValue4(logic, logic.getTierTable().maxLevelPoints()))) {
            return playerLacks(logic, WellKnownRow::kA);
        }
        return true;
    default:
        return true;
    }
}

bool isOfferClaimable(const RewardBundle& offer, const HomeLogic& logic) {
    // Only states up to 1 can be claimed; this is tested before the costlier walk over the
    // rewards.
    if (offer.state() > 1) {
        return false;
    }
    for (int i = 0; i < offer.rewards.count(); ++i) {
        const RewardEntry* entry = offer.rewards.at(i);
        // A single failing entry blocks the whole offer, and a null entry counts as failing,
        // whereas isOfferAvailableIn skips it. The item check gets false for flags, so f4 does not
        // bypass the context here.
        if (entry == nullptr || !rewardIsUsefulIn(*entry, logic, offer) ||
            !rewardCheckItemReward(*entry, logic.getHomeContext(), false)) {
            return false;
        }
    }
    return true;
}

bool rewardIsCoveredByList(const RewardEntry* entry, int32_t enabled, const HomeSettings* rowSet,
                           const std::vector<const GameData*>& ownedList) {
    if (entry == nullptr || enabled == 0) {
        return false;
    }
    // Type 3 is decided by the owned list alone, with a null row counting as covered. Type 30
    // falls through to the row set test, which does not handle it and gives false.
    if (entry->type == 3) {
        return entry->row == nullptr || std::find(ownedList.begin(), ownedList.end(), entry->row) != ownedList.end();
    }
    bool known = false;
    return coveredByRowSet(*entry, rowSet, known);
}

bool rewardIsCoveredByPair(const RewardEntry* entry, const IntPair* pair, const HomeSettings* rowSet) {
    // A missing pair, or the pair with key 1 and value 0, switches coverage off. Any other pair
    // only enables the test; its numbers are not used further.
    if (entry == nullptr || pair == nullptr || (pair->key == 1 && pair->value == 0)) {
        return false;
    }
    bool known = false;
    return coveredByRowSet(*entry, rowSet, known);
}

const RewardEntry* firstUsefulAgainst(const RewardEntryList& list, const HomeLogic& logic,
                                      const RewardEntryList* granted) {
    for (int i = 0; i < list.count(); ++i) {
        // The granted list goes in as the others, so a repeat of something in it is not useful.
        // Passing the list itself would make a type-3 entry find itself and be turned down.
        if (const RewardEntry* entry = list.at(i); entry != nullptr && rewardCanGrantWith(*entry, logic, granted) != 0) {
            return entry;
        }
    }
    return nullptr;
}

// A type-19 entry refers to one table-52 row, while a type-20 entry refers to each row in its
// table-53 group. The null test keeps a bad index from matching a null row.
bool rewardRefersTo(const RewardEntry& entry, const GameData* row) {
    if (row == nullptr) {
        return false;
    }
    if (entry.type == 19) {
        return rowOfTable(52, entry.extra) == row;
    }
    if (entry.type == 20) {
        const auto* group = static_cast<const Table53Data*>(rewardTable53Row(entry));
        if (group == nullptr) {
            return false;
        }
        const std::vector<const Table52Data*> rows = group->group();
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }
    return false;
}

bool rewardSameData(const RewardEntry& a, const RewardEntry& b) {
    // The row pointers take no part in the comparison; callers that care about them have to
    // compare them separately.
    return a.type == b.type && a.value == b.value && a.extra == b.extra;
}

void rewardSetIndexFromRow(RewardEntry& entry, const GameData* row) {
    if (entry.type != 19) {
        return;
    }
    // Extra is an index into table 52 for type 19, so an index from another table would point at
    // an unrelated row. On this error the entry keeps its old extra.
    if (row == nullptr || row->getTableId() != 52) {
        reportError("reward: a type-19 index needs a row of table 52", false);
        return;
    }
    entry.extra = row->getRowIndex();
}

namespace {

// The row is ignored, but the parameter has to stay so that both builders fit the same function
// pointer type.
std::unique_ptr<RewardEntry> buildAmountReward(const GameData* /*row*/, int32_t value) {
    return std::make_unique<RewardEntry>(1, value, nullptr, 0);
}

// Keeps the row in the entry, unlike the builder above; the value becomes the amount that
// convertDoubling would double.
std::unique_ptr<RewardEntry> buildPointsReward(const GameData* row, int32_t value) {
    return std::make_unique<RewardEntry>(41, value, const_cast<GameData*>(row), 0);
}

} // namespace

// The position selects the reward: index 0 builds type 1 and index 1 builds type 41, so the order
// must stay in step with whatever index the callers use.
const CollectionRewardBuilder collectionRewardBuilders[2] = {buildAmountReward, buildPointsReward};

} // namespace ql
