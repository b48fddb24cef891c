#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/LongId.h"
#include "core/String.h"
#include "data/RewardEntry.h"
#include "data/RowRefs.h"
#include "home/PayloadRecords.h"

// The settings record of the home data: what the server sets for this player (header, middle and late
// values, row lists, configuration values by id, the one-byte-counted row array, the numbered progress
// entries, reward bundles and optional blocks), with the records nested in it.
//
// Each record reads exactly what its encode writes, in the wire order given beside its members. Readers
// take outside bytes (home/HomeWire.h: counts bounded, sticky failure). Main thread only; one owner.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class HomeContext;
class HomeLogic;
class Table69Data;
class Table70Data;

struct SettingsRange {
    int32_t first = 0;
    int32_t second = 0;
    std::vector<int32_t> values;

    void encode(ChecksumSink& stream) const; // first, second (varints), the int list
    void decode(ByteStream& stream);
};

// A configuration value: id and value, each a 32-bit int on the wire.
struct ConfigValue {
    int32_t id = 0;
    int32_t value = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

struct SettingsRowValue {
    int32_t value = 0;
    const GameData* row = nullptr;
    int32_t amount = 0;

    void encode(ChecksumSink& stream) const; // value, row, amount
    void decode(ByteStream& stream);
};

// A numbered progress entry with its two optional 128-bit claimed sets.
struct ProgressItem {
    int32_t number = 0;
    int32_t value = 0;
    std::unique_ptr<BitSet> firstClaimed;
    std::unique_ptr<BitSet> secondClaimed;
    bool done = false;
    int32_t level = 0;
    bool secondFlag = false;

    // number, value, done, level, secondFlag, then each set as a boolean and, when present, four words.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);

    // As a progress track: number, points (value), premium (done), completedCount (level), completed
    // (secondFlag), the premium ladder's claimed set (firstClaimed, tiers of kind 9) and the free ladder's
    // (secondClaimed, kind 10). Tier t uses bit t + 2.
    int32_t getPoints() const { return value; }
    bool isPremium() const { return done; }
    // Creates the free set when absent, then sets the bit; whether it changed.
    bool markFreeClaimed(int bit);
    bool markPremiumClaimed(int bit);
    // Points, both sets and the completed count back to 0; the player's listener hears onTrackReset.
    void reset(HomeLogic& logic);
    // Marks every reached tier claimed and counts the claimable tiers past the last; nothing at 0 points.
    void complete(HomeLogic& logic);
    // Reached tiers not yet claimed on both ladders, plus the claimable tiers past the last.
    int32_t countUnclaimed(const HomeLogic& logic) const;
    // Some reached tier of either ladder is not claimed, or claimable tiers lie past the last (a completed
    // count above the claimable ones does not hide a reached tier that is still open).
    bool hasUnclaimed(const HomeLogic& logic) const;
};

struct SettingsPair {
    int32_t first = 0;
    int32_t second = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A bundle of rewards with its offer fields. The wire order differs from the member order (see encode).
class RewardBundle {
public:
    RewardBundle();
    virtual ~RewardBundle() = default;

    RewardEntryList rewards;
    int32_t count = 0;   // b
    int32_t kind = 0;    // a
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0;
    bool flag = false;   // f1
    int32_t id = -1;     // g
    int32_t h = 0;
    bool f2 = false;
    std::unique_ptr<LocalizedText> title; // never null
    std::unique_ptr<String> textA;
    std::unique_ptr<String> textB;
    int32_t i = 0;
    RowIndexRef sourceRowIndex; // j: index of the bundle's source row in table 2 (-1: none), as received
    bool f3 = false;
    int32_t k = 0;
    int32_t l = 0;
    const GameData* rowA = nullptr; // a row of table 69
    const GameData* rowB = nullptr; // a row of table 70
    bool f4 = false;
    bool f5 = false;
    bool f6 = false;
    bool f7 = false;
    int32_t m = 0;
    bool consumed = false; // f8

    // rewards, kind, count, c, d, e, flag, id, h, f2, i, title, f3, textA, sourceRowIndex, consumed, k, l,
    // textB, f5, f6, rowA, rowB, f4, f7, m.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // Back to a new bundle (the rewards deleted).
    void clear();

    bool containsType(int32_t type) const;
    bool hasType(int32_t type) const { return containsType(type); }
    // The first reward of the bundle; null when it has none.
    RewardEntry* getFirstEntry() const { return rewards.at(0); }
    // An entry of type 3 or 30 carries the row.
    bool grantsRow(const GameData* row) const;
    // The bundle's source row in table 2; null when unset or outside the table.
    const GameData* getSourceRow() const;
    int32_t sumAmountOfType(int32_t type) const; // saturating
    int32_t countOfType(int32_t type) const;
    // (home/SelectionQueries.cpp) Entries of types 2 and 31 whose index is b, and of types 3 and 30 whose
    // character's value for track number a (characterTrackValue) is b.
    int32_t countMatching(int32_t a, int32_t b) const;

    // ---- the bundle as an offer (the fields by their offer names; wire positions in brackets) ----
    // offerType [2] = kind: 4 is the only type a buyable claim accepts, 3 and 5 group offers; price [3] =
    // count (valueA); timeLimit [4] = c; state [5] = d (0..2, open while at most 1); claimed [7] = flag;
    // offerId [8] = id; stock [9] = h; hidden [10] = f2; featured [13] = f3; buyable [16] = consumed;
    // flagC [21] = f6; rowMatching [25] = f7; bundleKind [26] = m (1 and 2: the main offers).
    int32_t offerType() const { return kind; }
    int32_t price() const { return count; }
    int32_t timeLimit() const { return c; }
    int32_t state() const { return d; }
    void setState(int32_t value) { d = value; }
    bool isClaimed() const { return flag; }
    int32_t offerId() const { return id; }
    int32_t stock() const { return h; }
    bool isHidden() const { return f2; }
    bool isFeatured() const { return f3; }
    bool isBuyable() const { return consumed; }
    bool hasFlagC() const { return f6; }
    int32_t bundleKind() const { return m; }
    bool isMainOffer() const { return m == 1 || m == 2; }
    // The state takes value when value is above it and below 3.
    void raiseState(int32_t value) {
        if (value > d && value < 3) {
            d = value;
        }
    }

    // ---- the bundle as its reward popup presents it (screens/rewards/RewardViews.h, buildRewardBundleViews) ----
    // slot definition [rowA, a table-69 row]; option row [rowB, a table-70 row] whose switch is its Flag1;
    // frame label [textA]; second text [textB]; plain list [f5]; last frame [f3, the featured flag: a
    // featured offer's popup stands on its last frame]; badge shown [i, non-zero]; counter kind [k] (1 to 3)
    // and counter value [l]. e (valueB) is the offer's regular price (home/OfferQueries.h).
    const Table69Data* slotDefinition() const;
    const Table70Data* optionRow() const;
    bool optionFlag() const;
    const String* frameLabelText() const { return textA.get(); }
    const String* secondText() const { return textB.get(); }
    bool isPlainList() const { return f5; }
    bool wantsLastFrame() const { return f3; }
    bool isBadgeShown() const { return i != 0; }
    int32_t counterKind() const { return k; }
    int32_t counterValue() const { return l; }
    // Exactly one entry, of type 4; then that entry's item row (table 29, rewardItemRow; null otherwise).
    bool isSingleType4() const;
    const GameData* getSingleType4Row() const;
    // The entries in the order the popup lists them: sorted with compareEntries unless the bundle is a plain
    // list, a main offer, or holds fewer than 2 entries (then as they arrived). Null entries are left out.
    std::vector<const RewardEntry*> collectEntries() const;
    // The entry order: the featured types (2, 3, 4, 24, 30, 31) first, then by ascending type; entries of one
    // type keep their arrival order (the sort is stable), so the larger offer the server lists first leads.
    static bool compareEntries(const RewardEntry* a, const RewardEntry* b);
    // The types a popup features as its first entry: 2, 3, 4, 24, 30 and 31.
    static bool isFeaturedType(int32_t type) {
        return type == 2 || type == 3 || type == 4 || type == 24 || type == 30 || type == 31;
    }
};

// The slot definition of a reward popup, over a table-69 row: slot i asks for an entry by its type code
// (the row's Codes: 1 a character (type 3, else 30), 2 an item (type 4), 3 and 5 type 19, 4 and 6 type 25)
// and names the popup's clip it goes in (Texts4) and its layout (Texts5).
namespace reward_slots {
int32_t slotCount(const Table69Data* row);
// The type code of slot i; 0 outside the row's slots.
int32_t slotTypeCode(const Table69Data* row, int32_t slot);
// The clip name and layout name of slot i; a shared empty text outside the row's slots.
const String& slotClipName(const Table69Data* row, int32_t slot);
const String& slotLayoutName(const Table69Data* row, int32_t slot);
// The index in `entries` of the first entry a slot of that type code takes; -1 when none (or the code
// names no type).
int findSlotEntry(const std::vector<const RewardEntry*>& entries, int32_t code);
// As many entries as slots, every slot finding a distinct entry of its type code.
bool matchesBundle(const Table69Data* row, const RewardBundle& bundle);
} // namespace reward_slots

// The base of the two slot kinds of a settings slot block.
class SettingsSlot {
public:
    virtual ~SettingsSlot() = default;

    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0;
    const GameData* row = nullptr;
    int32_t f = -1;
    int32_t g = 0;

    virtual void reset();
    virtual void encode(ChecksumSink& stream) const; // a..e, row, f, g
    virtual void decode(ByteStream& stream);
    virtual const GameData* getRewardRow() const { return nullptr; }
};

class SettingsRewardSlot : public SettingsSlot {
public:
    SettingsRewardSlot() = default;
    // A slot built from values: the row none, f and u -1, t3 false, every other member 0.
    SettingsRewardSlot(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, std::unique_ptr<RewardEntry> reward,
                       std::unique_ptr<RewardEntry> bonus, bool t1, bool t2);

    std::unique_ptr<RewardEntry> reward; // always present on the wire
    std::unique_ptr<RewardEntry> bonus;  // optional
    int32_t p = 0;
    int32_t q = 0;
    int32_t r = 0;
    int32_t s = 0;
    bool t1 = false;
    bool t2 = false;
    bool t3 = false;
    int32_t u = -1;
    int32_t w = 0;

    void reset() override;
    // After the base: reward, bonus (optional), p, q, r, s, t1, t2, t3, w, u.
    void encode(ChecksumSink& stream) const override;
    void decode(ByteStream& stream) override;
    const GameData* getRewardRow() const override { return reward != nullptr ? reward->row : nullptr; }
};

class SettingsPlayerSlot : public SettingsSlot {
public:
    LongId player;
    int32_t value = 0;
    bool flag = false;

    void reset() override;
    void encode(ChecksumSink& stream) const override; // after the base: player (compact), value, flag
    void decode(ByteStream& stream) override;
};

// Dates a slot by a day number: s = day x 86400 - 43200 (wrapping 32-bit: the day's seconds less half a
// day), w = day, u = value. Returns the slot.
std::unique_ptr<SettingsRewardSlot> makeDatedRewardSlot(std::unique_ptr<SettingsRewardSlot> slot, int32_t day,
                                                        int32_t value);

// (home/LocalHome.cpp) A reward slot of the local progress track: a = 1, b = 0, the given c, d, e and f,
// g = gAsked limited to 0..e - d, no bonus, a new reward of the type and amount (type 3 names the first
// selectable character, type 19 the first choice row by its index), and the slot's own row the table-28
// row named rowName (none for a null or empty name).
std::unique_ptr<SettingsRewardSlot> makeRewardSlot(int32_t c, int32_t rewardType, int32_t amount, int32_t d,
                                                   int32_t gAsked, int32_t e, const char* rowName, int32_t f);

struct SettingsSlotBlock {
    std::vector<std::unique_ptr<SettingsRewardSlot>> rewardSlots;
    int32_t first = 0;
    int32_t second = 0;
    std::vector<std::unique_ptr<SettingsPlayerSlot>> playerSlots;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

struct RowPairList {
    const GameData* row = nullptr;
    std::unique_ptr<std::vector<IntPair>> pairs; // key and value as two varints; null travels as the count 0

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

struct CounterItem {
    std::unique_ptr<RewardSlot> slot;
    int32_t value = 0;
    bool flag = false;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

struct CounterBlock {
    std::array<int32_t, 11> counters{};
    std::vector<std::unique_ptr<CounterItem>> items;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

class HomeSettings {
public:
    HomeSettings() = default;
    // A record from member values in this order; the rows are copied, the bundles and texts taken. The
    // other lists start empty, late values D and E at 0, and the range record, the optional blocks and the
    // rewards null (the caller sets the range record before the record is encoded).
    HomeSettings(const std::array<int32_t, 7>& headValueAtoG, const GameData* headRowA,
                 const std::array<int32_t, 4>& midValueAtoD, bool midFlag, const std::array<int32_t, 4>& midValueEtoH,
                 bool secondFlag, const std::array<int32_t, 3>& lateValueAtoC,
                 std::vector<std::unique_ptr<RewardBundle>> bundles, const std::array<int32_t, 4>& lateValueFtoI,
                 const std::vector<const GameData*>& rows, std::unique_ptr<String> textA, const GameData* headRowB,
                 std::unique_ptr<String> textB, int32_t stamp, int32_t headValueH, const GameData* lastRow);
    HomeSettings(const HomeSettings&) = delete;
    HomeSettings& operator=(const HomeSettings&) = delete;

    // The row array's count travels as one byte.
    static constexpr int kMaxRows = 255;

    std::array<int32_t, 8> headValues{}; // A..G, then H (A..G first on the wire, H near the end)
    const GameData* headRowA = nullptr;
    const GameData* headRowB = nullptr;
    std::vector<int32_t> intList;
    std::array<std::vector<const GameData*>, 6> rowLists; // A..F
    bool midFlag = false;
    std::array<int32_t, 8> midValues{}; // A..D, then the flag on the wire, then E..H
    std::unique_ptr<SettingsRange> rangeRecord; // never null on the wire (an empty one is written if missing)
    bool secondFlag = false;
    std::array<int32_t, 9> lateValues{}; // A..E, bundles, F, G, intListB, H, I
    std::vector<std::unique_ptr<RewardBundle>> bundles;
    std::vector<int32_t> intListB;
    std::vector<const GameData*> rows; // at most kMaxRows
    std::unique_ptr<String> textA;
    std::unique_ptr<String> textB;
    std::vector<ConfigValue> configValues;
    std::vector<SettingsRowValue> rowValues;
    std::vector<std::unique_ptr<ProgressItem>> entries;
    std::vector<SettingsPair> pairs;
    std::unique_ptr<SettingsSlotBlock> slotBlock;
    std::unique_ptr<std::vector<std::unique_ptr<RowPairList>>> rowPairLists;
    std::unique_ptr<CounterBlock> counterBlock;
    int32_t stamp = 0;
    const GameData* lastRow = nullptr;
    std::unique_ptr<RewardEntryList> rewards;
    // The name of the row the server last granted (24178 with result 0), replacing the one before; not on
    // the wire.
    String grantedRowName;

    // Members 1 to 52 in wire order. A row array over kMaxRows rows is reported and only its first
    // kMaxRows rows are written (the count is one byte).
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // The state the home context puts a progress record in before its home data is read: head values A
    // to C and the two after them (D, E) -1, the mid flag set, every other member 0, false, empty or null
    // (the values kept beside the wire as well).
    void resetForDecode();

    // Value of the first configuration entry with the id, else fallback.
    int32_t getConfigValue(int32_t id, int32_t fallback) const;
    // Appends an entry (no check for an existing id).
    void addConfigValue(int32_t id, int32_t value) { configValues.push_back({id, value}); }
    // Removes every entry with the id, keeping the order of the others.
    void removeConfigValue(int32_t id);
    // Removes every entry with the id, then appends {id, 1} when on.
    void setConfigFlag(int32_t id, bool on);
    // Removes the ids 3, 4, 8, 27, 10, 12 and 30.
    void clearFlagGroup();
    // Appends {1, 1}.
    void addFlagOne() { addConfigValue(1, 1); }
    // Row n of the row array; null when n is outside it.
    const GameData* getRowAt(int n) const;
    // The first entry numbered n; null when none.
    ProgressItem* findEntry(int32_t number) const;
    // The largest entry number, -1 without entries.
    int32_t getMaxEntryNumber() const;
    // The first bundle with the id; null when none.
    RewardBundle* findBundleById(int32_t id) const;

    // ---- the player's progress ----
    // headValues: valueA, valueB, scoreTotal, bestScoreTotal, valueE, kind6Progress, counterA, points.
    enum HeadValue : int { kValueA, kValueB, kScoreTotal, kBestScoreTotal, kValueE, kKind6Progress, kCounterA, kPoints };
    // rowLists: slot rows, collected rows, chosen rows, owned items, rowListE, unlocked rows.
    enum RowList : int { kSlotRows, kCollectedRows, kChosenRows, kOwnedItems, kRowListE, kUnlockedRows };
    // midValues[7] is the time base of the row time state; lateValues[0..2] the three notice states.
    int32_t getTimeBase() const { return midValues[7]; }
    int32_t getNoticeState(int which) const { return which >= 0 && which < 3 ? lateValues[static_cast<size_t>(which)] : 0; }

    ProgressItem* findTrack(int32_t number) const { return findEntry(number); }
    int32_t getNewestTrackNumber() const { return getMaxEntryNumber(); }
    // The premium flag of the first track holding the largest number; false without tracks.
    bool isNewestTrackPremium() const;
    void addTrack(std::unique_ptr<ProgressItem> track) { entries.push_back(std::move(track)); }
    // The number of the first track (list order), other than the newest, with unclaimed tiers; -1 when none.
    int32_t findOlderTrackWithUnclaimed(const HomeLogic& logic) const;
    // Appends the numbers of every track with unclaimed tiers but those holding the largest number, in
    // list order.
    void collectOlderTracks(const HomeLogic& logic, std::vector<int32_t>& out) const;
    const SettingsPair* findPair(int32_t key) const;
    int32_t maxPairKey() const;
    void addPair(int32_t key, int32_t value) { pairs.push_back({key, value}); }
    // Event slots (rowValues: value = kind, row, amount = value): for an event of kind 14 or 15 the first
    // free slot (null row) of kind 2, for kind 17 the first free of kind 3; else null.
    SettingsRowValue* findFreeSlotForEvent(int32_t eventKind);
    bool hasFreeSlotForEvent(int32_t eventKind) { return findFreeSlotForEvent(eventKind) != nullptr; }
    static bool isLimitedKind(int32_t kind) { return kind == 12 || kind == 13 || kind == 17; }
    // Stores the row at n, growing the row array with empty slots; false (reported) past kMaxRows.
    bool setRowAt(int n, const GameData* row);
    // The row is the default item of its owner (isOwnersDefaultItem) or among the owned items.
    bool ownsItem(const GameData* row) const;
    // Replaces the slot row with the same owner, else appends.
    void setSlotRow(const GameData* row);
    void addCollectedRow(const GameData* row);
    void removeCollectedRow(const GameData* row);
    void collectedRowsOf(const GameData* owner, std::vector<const GameData*>& out) const;
    void addRowListE(const GameData* row) { rowLists[kRowListE].push_back(row); }
    void addUnlockedRow(const GameData* row) { rowLists[kUnlockedRows].push_back(row); }
    // The notice state (0..2) takes value when it is above the state and below 3.
    void raiseNoticeState(int which, int32_t value);
    RewardBundle* findOffer(int32_t id) const { return findBundleById(id); }

    // ---- offers (home/HomeOffers.cpp) ----
    // The first offer of bundle kind 1 or 2; the first featured offer that is neither claimed nor seen
    // (state 0); null when none.
    RewardBundle* firstMainOffer() const;
    RewardBundle* firstFeaturedOffer() const;
    // Some offer with (offerType is 5) equal to group, not hidden, not a main offer, still open and
    // available (isOfferAvailableIn against the context, the one that holds this progress).
    bool hasOpenOffer(bool group, const HomeContext* context) const;
    // The smallest state of the main offers / of the offers of one offerType / of the visible offers
    // (not hidden); 2 without such offers.
    int32_t minMainOfferState() const;
    int32_t minOfferStateOfType(int32_t offerType) const;
    int32_t minTestedOfferState() const;
    // Each matching offer's state takes value when it is above the state and below 3.
    void raiseMainOfferStates(int32_t value);
    void raiseOfferStatesOfType(int32_t offerType, int32_t value);
    void raiseTestedOfferStates(int32_t value);
    // The first matching offer whose state is 0 gets state 1.
    void markFirstMainOfferSeen();
    // The first offer that applies to rows (rowMatching) and grants this one; null when none.
    RewardBundle* findOfferForRow(const GameData* row) const;
    void markFirstOfferOfTypeSeen(int32_t offerType);
    void markFirstOfferOfType3Seen() { markFirstOfferOfTypeSeen(3); }
    void markFirstTestedOfferSeen();

    // ---- missions: the reward slots of the slot block; a slot's value is its a, its first marker (seen)
    // t1, its second marker (premium only) t2 ----
    // The missions whose value equals value, counting the premium-only ones only when the newest track is
    // premium; 0 without the block.
    int32_t countMissionsWithValue(int32_t value) const;
    // Sets the first marker of every mission; whether one changed.
    bool markMissionsSeen();
    // A mission entry (player slot) whose count c is still below its goal e.
    bool hasUnfinishedMission() const;

    // The excluded-row set: the rows of the row-pair lists and the rows granted once (heldRows).
    bool isExcludedRow(const GameData* row) const;

    // ---- what the grant units of types 2, 3, 9 and 11 keep (not on the wire: the server sends them
    // again with the next home data) ----
    int32_t firstCounter = 0;
    int32_t secondCounter = 0;
    std::vector<const GameData*> seenRows;
    std::vector<const GameData*> heldRows;
    // The table-23 variants that grant units of type 4 made owned, in grant order.
    std::vector<const GameData*> newVariants;
    // Set by the server once the progress is complete (not on the wire: it comes again with the next home
    // data).
    bool completed = false;
    // The value the last finished track step's rewards came with (server command 203; not on the wire).
    int32_t contextValue = 0;
    // Adds the row to the rows granted once unless it is there already; whether it was added (false for
    // a null row).
    bool markHeld(const GameData* row);
    bool isHeld(const GameData* row) const;
    // The chosen row of an owner (the chosen-rows entry with that owner); null when none.
    const GameData* chosenRowOf(const GameData* owner) const;
    // Replaces the chosen-rows entry with the same owner as row, else appends row.
    void setChosenRow(const GameData* row);

    // ---- sub-records (home/DemoProgress.cpp) ----
    // recordA is the range record, the counters record the counter block; each setter drops the old one.
    void setRecordA(std::unique_ptr<SettingsRange> record) { rangeRecord = std::move(record); }
    void setCounters(std::unique_ptr<CounterBlock> record) { counterBlock = std::move(record); }
    // Reads a range record (a, b, then a counted int list) from outside bytes; null when the stream fails.
    static std::unique_ptr<SettingsRange> decodeRecordA(ByteStream& stream);
    // The first offer with the id, else the offer at index (when inside the list): its state takes state
    // when state is 0..2 and above it. Whether a state changed.
    bool raiseEntryState(int32_t id, int32_t index, int32_t state);
};

// The counters record of the progress: five pairs of ints, one int, and its items.
using ProgressCounters = CounterBlock;

// The owner of a row as the progress lists group them: the character of a table-23 row or of a table-29
// item's partner (null when it has none), else the row itself.
const GameData* progressOwnerOf(const GameData* row);
// The default item of an owner (a character): the first item of table 29, in table order, whose owner it
// is; every player holds it without buying it. Null for a null owner or one without items.
const GameData* defaultItemOf(const GameData* owner);
// The row is an item of table 29 with an owner whose default item it is.
bool isOwnersDefaultItem(const GameData* item);

} // namespace ql
