#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "data/RewardEntry.h"

// Questions and small operations over reward entries and their lists: weights for ordering, the item row
// of an item reward, counts and sums by type, copies and sorting, and the bundle lookups of the settings
// record. Sums saturate at the int32 limits. Main thread only.

namespace ql {

class GameData;
class HomeContext;
class HomeLogic;
class HomeModel;
class HomeSettings;
class Table45Data;
class RewardBundle;
struct IntPair;

// The item row (a row of table 29, by the entry's index) of an entry of type 4, 24 or 26; null otherwise
// or when the index is outside the table.
const GameData* rewardItemRow(const RewardEntry& entry);

// The row an entry selects by its index: table 23 for type 5, table 53 for type 20, table 68 for type 35;
// null for another type or an index outside the table.
const GameData* rewardType5Row(const RewardEntry& entry);
const GameData* rewardTable53Row(const RewardEntry& entry);
const GameData* rewardTable68Row(const RewardEntry& entry);
// The table-28 row of an entry of type 25, by its index; null for another type or an index outside the table.
const GameData* rewardType25Row(const RewardEntry& entry);
// Whether the entry names the table-52 row: type 19 by its index, type 20 when the row is in its table-53
// row's group (Table53Data::group); false for other types.
bool rewardRefersTo(const RewardEntry& entry, const GameData* row);
// The two entries carry the same numbers (type, value and index; the row is not compared).
bool rewardSameData(const RewardEntry& a, const RewardEntry& b);
// For an entry of type 19: the index becomes the row's index in table 52 (a row of another table, or
// none, is reported and changes nothing). Other types are left alone.
void rewardSetIndexFromRow(RewardEntry& entry, const GameData* row);

// A progress track's filler entry: {14, 1} below track 14, else {42, 1, index = track}.
std::unique_ptr<RewardEntry> createTrackFiller(int32_t track);
// Type 41 while the player has what row A requires and every owned character has the maximum level
// points: such a reward is granted as its conversion (convertDoubling) instead.
bool rewardIsConvertible(const RewardEntry& entry, const HomeLogic& logic);
// The owned characters all have at least the points (true without owned characters).
bool allDerivedReachValue4(const HomeLogic& logic, int32_t points);

// Whether the entry is of use to the player now: a row already owned, an item already held, a row the
// progress excludes or a prerequisite character that neither the player nor the bundle (when given)
// provides makes it of no use; types 2, 6, 7, 10, 14, 31, 32, 33 and 40 never are, unknown types always.
bool rewardEvaluate(const RewardEntry& entry, const HomeLogic& logic, const RewardBundle* bundle);
// rewardEvaluate without a bundle.
bool rewardEvaluateFor(const RewardEntry& entry, const HomeLogic& logic);
// rewardEvaluate where what the bundle would provide is looked up in the list of entries already
// granted instead: a prerequisite character counts as provided when an entry of type 3 or 30 of the
// list names it (a null list provides nothing).
bool rewardEvaluateAgainstList(const RewardEntry& entry, const HomeLogic& logic, const RewardEntryList* granted);
// Some entry of the list, of type 3 or 30, names the row (false for a null list).
bool rewardListGrantsRow(const RewardEntryList* list, const GameData* row);
// The first entry of the bundle that is of use (rewardEvaluate with the bundle); null when none.
const RewardEntry* bundleFirstUseful(const RewardBundle& bundle, const HomeLogic& logic);

// Whether the entry is of use inside the bundle that holds it: rewardEvaluate with the bundle, then for
// type 35 the player holds some of the cached resource row (well-known row F); type 38 only in a main or
// third-kind bundle (bundle kinds 1 to 3) or while a listed-class character is missing, and only in a
// bundle without a character entry (3, 30); type 39 in such a bundle, else while a character can be
// bought and the player lacks what row B requires; type 41, outside the main kinds 1 and 2 and unless
// the offer is of type 5 with some owned character short of the maximum points, only while the player
// lacks what row A requires.
bool rewardIsUsefulIn(const RewardEntry& entry, const HomeLogic& logic, const RewardBundle& bundle);
// The claim test of an offer: still open (state at most 1) and every entry of use inside it.
bool isOfferClaimable(const RewardBundle& offer, const HomeLogic& logic);
// Whether what the entry gives is already covered. False for a null entry or when enabled is 0; type 3:
// no row, or a row in ownedList; types 19, 25 and 35: their table-52, table-28 or table-68 row by the
// index is missing, or the row set (the progress's excluded rows; null counts as empty) holds it; every
// other type false.
bool rewardIsCoveredByList(const RewardEntry* entry, int32_t enabled, const HomeSettings* rowSet,
                           const std::vector<const GameData*>& ownedList);
// The same for types 19, 25 and 35 against a pair; false for a null entry or pair and for the pair {1, 0}.
bool rewardIsCoveredByPair(const RewardEntry* entry, const IntPair* pair, const HomeSettings* rowSet);
// The first entry of the list that can still be granted together with the granted ones
// (rewardCanGrantWith); null when none.
const RewardEntry* firstUsefulAgainst(const RewardEntryList& list, const HomeLogic& logic,
                                      const RewardEntryList* granted);

// Type 20 with a table-53 row whose flag column is set.
bool isSpecialTable53Reward(const RewardEntry& entry);

// Whether the entry can still be granted when the others are granted with it (1) or not (0). Held means
// the player holds the row's base entry; provided, that an entry of the others of type 3 or 30 names the
// row; the held-row set is the progress's excluded rows.
//   3, 30: the row is neither held nor among the others with the same type.
//   4: an item with a base row, not owned by the progress and not among the others, whose character is
//      held or provided.
//   5: the variant is not owned nor named by the others, and its character's level reaches the unlock
//      level of the variant's param.
//   8: the character's level points, plus those of the others' type-8 entries for it, stay below the
//      maximum, and the character is held or provided.
//   12: some owned character is below the maximum points.
//   19, 35: the table-52 / table-68 row is not in the held-row set; without a linked character 1; else
//      not named by the others and its character held or provided.
//   20: no table-53 row gives 0; every row of its group is outside the held-row set, not named by the
//      others (type 19, or type 20 whose group holds it) and has its character (if any) held or provided.
//   21, 22: some choice row (HomeLogic::collectChoiceRows) without owner (21) or of the entry's row (22).
//   23, 27: choice rows of the entry's row whose class is the entry's index: more than 0 (23), 2 (27).
//   24: the progress does not own the item.
//   25: a table-28 row whose score is reached (or whose level threshold is), outside the held-row set;
//      without a character 1; else no type-25 entry of the others names it and its character is held or
//      provided.
//   43: the table-76 row is not in the held-row set.
//   2, 31, 32, 33: 0. Any other type: 1.
int rewardCanGrantWith(const RewardEntry& entry, const HomeLogic& logic, const RewardEntryList* others);

// 80 for types 2 and 31, 10 for 3 and 30, 20 for 4, 50 for 5, 200 for 9, 9999 for any other type.
int32_t rewardTypeWeight(int32_t type);
// Orders entries by weight, smaller first.
bool byRewardWeight(const RewardEntry* a, const RewardEntry* b);

bool rewardListContainsType(const RewardEntryList& list, int32_t type);
int32_t rewardListCountOfType(const RewardEntryList& list, int32_t type);
int32_t rewardListSumAmountOfType(const RewardEntryList& list, int32_t type);
// (home/SelectionQueries.cpp) The entry test with two values: types 2 and 31 whose index is b, types 3
// and 30 whose character's value for track number a (characterTrackValue) is b.
bool rewardEntryMatches(const RewardEntry& entry, int32_t a, int32_t b);
// The number of entries of the list that pass rewardEntryMatches (a, b); RewardBundle::countMatching
// asks it of the bundle's rewards.
int32_t rewardListSumEvaluated(const RewardEntryList& list, int32_t a, int32_t b);
// An entry of type 3 or 30 names the row.
bool rewardListContainsRowReward(const RewardEntryList& list, const GameData* row);
// An entry of type 4 has the row as its item row.
bool rewardListContainsItemReward(const RewardEntryList& list, const GameData* row);
// An entry of type 19 has the row (table 52, by index) as its row.
bool rewardListContainsTable52Reward(const RewardEntryList& list, const GameData* row);
// More than one entry, exactly one of type 3 or 30 and it first, none of type 4.
bool rewardListHasSingleLeadReward(const RewardEntryList& list);

// The first entry of type 4; null when none.
const RewardEntry* firstItemEntry(const RewardEntryList& list);
// The row of the first entry of type 3 or 30; null when none.
const GameData* firstVariantRow(const RewardEntryList& list);
// The row index (GameData::getRowIndex) of that entry's row; -1 when there is no such entry or it has no
// row.
int32_t firstVariantRowIndex(const RewardEntryList& list);
// For type 41: a new entry of type 1 with twice the amount (saturating); null for any other type.
std::unique_ptr<RewardEntry> convertDoubling(const RewardEntry& entry);

// The rewards of a collection claim for (row, value), each a new entry the caller owns:
// [0] (the claim with its flag) value of the common amount {type 1, value};
// [1] (the plain claim) value points for the row's character {type 41, value, row}.
using CollectionRewardBuilder = std::unique_ptr<RewardEntry> (*)(const GameData* row, int32_t value);
extern const CollectionRewardBuilder collectionRewardBuilders[2];

class HomeModel;

// A new list with a copy of every entry, in order (empty for null).
std::unique_ptr<RewardEntryList> copyRewardList(const RewardEntryList* list);
// Sorts in place by a strict ordering (equal entries keep no guaranteed order).
void sortRewardList(RewardEntryList& list, bool (*less)(const RewardEntry*, const RewardEntry*));

// The first bundle holding exactly one entry, of type 4, whose item row is row; null when none.
RewardBundle* findBundleForItem(const HomeSettings& settings, const GameData* row);
// The first bundle that is not consumed and holds exactly one entry, of type 4, whose item row is row;
// null when none (a null row is logged).
RewardBundle* findOpenBundleForItem(const HomeSettings& settings, const GameData* row);
// The bundle holds exactly one entry, of type 3 or 30, naming row; its kind is 4 (or 0 with a positive
// count); it is not consumed and its flag is clear.
bool isSingleVariantOffer(const RewardBundle& bundle, const GameData* row);

// What an offer asks of the player for the model: its price (valueA). A price of 0 or less is no amount
// (INT32_MAX), so that an offer without a price never makes what it caps free.
int32_t offerAmountForModel(const RewardBundle& offer, const HomeModel* model);

// The offer that applies to the row (HomeSettings::findOfferForRow) when its stock equals value; null
// otherwise.
RewardBundle* findBundleForRow(const HomeSettings& settings, const GameData* row, int32_t value);

// An item row (table 29) whose first listed row is there: the item is one the player can be given; false
// for any other row and for an item that lists no rows.
bool itemCheck(const GameData* row);
// Whether an entry may stand in an offer: true for any type but 4; for an item that passes itemCheck,
// flags or the context not holding the item (HomeContext::checkItem); true for an item that does not.
bool rewardCheckItemReward(const RewardEntry& entry, const HomeContext* context, bool flags);
// The availability test of an offer: every entry passes rewardCheckItemReward with the offer's flagA (f4)
// as flags (true for an offer without entries). The badges and the open-offer question ask it.
bool isOfferAvailableIn(const RewardBundle& offer, const HomeContext* context);

// (home/RewardDisplay.cpp) What the reward views load for an entry: the table-45 row of its type (types
// 4 and 24 use 4, type 37 with amount 2 uses 36) and its export name for the display context (the
// alternate name for a flagged table-53 reward).
struct RewardClip {
    int32_t typeId = 0;
    const Table45Data* row = nullptr;
    String exportName;
};
// False, reported with the context and the type id, when table 45 has no row for the type or the row no
// export for the context; out then holds what was found.
bool rewardCreateClip(const RewardEntry& entry, int context, RewardClip& out);
// The table-45 row id of an entry's clip: types 4 and 24 share row 4, type 37 of value 2 has row 36.
int32_t rewardClipTypeId(const RewardEntry& entry);

// (home/SelectionQueries.cpp) An entry of type 4 in the list names the item (a null item: false).
bool listHasItem(const RewardEntryList& list, const GameData* item);

// (home/RewardDisplay.cpp) The localized name a reward shows: the text key of its row (types 3, 30), of
// its item without markup (4, 24), of its variant (5) or table-53 row (20); a choice of a class (23, 27)
// through its template; any other type through its table-45 row (empty without one).
String rewardDisplayName(const RewardEntry& entry);
// The text without its markup: every "<...>" run is dropped (an unclosed '<' stays).
String stripTextMarkup(const String& text);

} // namespace ql
