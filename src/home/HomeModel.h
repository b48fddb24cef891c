#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/String.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"

// The player's home model: the configuration part of the home data (offered events as two item lists,
// int lists such as price and level ladders, row entries that tell which rows are available, the
// configuration values by id with their built-in defaults, quads, label triples), and its profile
// entries keyed by an int id.
//
// The model arrives inside the home context of the home data message and is read field by field in wire
// order (decode); encode writes the same body. The home mode makes its model current while it runs
// (setCurrentHomeModel) and clears it when it leaves; outside the home mode there is no current model.
// Main thread only.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class HomeSettings;
class PlayerState;

class Table15Data;
class Table23Data;

// One profile entry of the home model.
class ProfileEntry {
public:
    explicit ProfileEntry(int32_t id) : id_(id) {}
    virtual ~ProfileEntry() = default;

    int32_t getId() const { return id_; }
    // The level the entry has reached (0 until set).
    int32_t getLevel() const { return level_; }
    void setLevel(int32_t level) { level_ = level; }

    // What the profile screens read of an entry: a count (entry 20 holds the player's), the width of the
    // entry's range of counts (entries 20 to 29, home/UnlockRows.h), and the entry's values.
    int32_t count = 0;
    int32_t width = 0;
    std::vector<int32_t> values;

    // The entry's two counts (for a progress entry: the goal and what is done of it).
    int32_t countA = 0;
    int32_t countB = 0;
    // The entry's flag byte (entry 20: the player's own mark on the count); 0 until set.
    uint8_t flag = 0;

    // Held on this side only (not in the wire form): the name of the downloaded art file of a theme
    // entry (empty: none), its text reference and its reward (null: none). home/ThemeEntry.h reads them.
    String themeFile;
    std::unique_ptr<LocalizedText> textRef;
    std::unique_ptr<RewardEntry> reward;
    // Kept with the entry on the client, not on the wire: the game mode of the entry's map (-1: none; the
    // mode a map screen takes for the entry) and the entry's own title (empty: the screens' stored text).
    int32_t storedKind = -1;
    String title;
    // The entry's second text, under its title (empty: the screens' stored text).
    String detail;
    // Also side-held: the stage reached (a card shows its progress label while it is at most 1) and the
    // limit of the counted entries 16 and 17 (0: none).
    int32_t stage = 0;
    int32_t limitValue = 0;
    // Also side-held: the level row (table 73) whose Int1 the event entries 14 and 15 show as their number
    // (null: none, shown as 0).
    const GameData* numberRow = nullptr;
    // Also side-held: a shared map attached to the entry, in the shared map's byte form (empty: none); a
    // map source of the entry alone takes it.
    std::vector<uint8_t> attachedMapBytes;
    int32_t shownNumber() const;
    // Also side-held: the location row (table 15) the entry plays on (null: none). Its table-48 row then
    // names the entry's game mode.
    const Table15Data* row = nullptr;
    const Table15Data* getRow() const { return row; }
    // The game mode of the entry: its row's table-48 mode value when it has a row, else the stored kind
    // (-1 when it names none).
    int32_t getKind() const;

    // Wire form: id, level, count, width, the values (varint count, then
    // one varint each), countA, countB (varints), then the flag as one unsigned byte.
    void encode(ChecksumSink& stream) const;
    // Reads the fields after the id (the model's reader reads the id to make the entry). Refuses the
    // message (the stream's sticky failure) when the bytes run out.
    void decodeAfterId(ByteStream& stream);

private:
    int32_t id_;
    int32_t level_ = 0;
};

// A row with two ints (the model's row entries: a row, an offset, a value).
struct RowIntPair {
    const GameData* row = nullptr;
    int32_t offset = 0;
    int32_t value = 0;

    void encode(ChecksumSink& stream) const; // row, then two 32-bit ints
    void decode(ByteStream& stream);
    // One diagnostic line: "RowIntPair(row <GlobalId, 0 for none>, offset <n>, value <n>)".
    String describe() const;
};
// The list form: "[" then the items' lines separated by ", " then "]".
String describeRowIntPairs(const std::vector<RowIntPair>& pairs);

struct TextTriple {
    int32_t first = 0;
    int32_t second = 0;
    std::array<std::unique_ptr<LocalizedText>, 3> texts; // each written whole (an empty one when missing)

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

struct ItemRewardBlock {
    int32_t first = 0;
    std::unique_ptr<String> text;
    int32_t second = 0;
    int32_t third = 0;
    std::vector<std::unique_ptr<RewardSlot>> slots;
    std::vector<KindValue> kindValues;

    // The block's leading value (the home logic's local events store 2 here while building them).
    void setFirst(int32_t value) { first = value; }

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// One offered event of the model (an item of its two item lists). The first int is an event id, the
// second the event's kind; the optional int list is its price ladder.
class HomeModelItem {
public:
    std::array<int32_t, 5> head{};      // 1
    const GameData* row = nullptr;      // 2: a row of any table
    std::array<int32_t, 2> afterRow{};  // 3
    std::unique_ptr<String> text;       // 4
    std::array<int32_t, 3> middle{};    // 5
    std::vector<int32_t> values;        // 6
    std::array<int32_t, 2> beforeFlag{}; // 7
    bool flag = false;                  // 8
    std::unique_ptr<ProfileSummary> profile; // 9, optional
    int32_t afterProfile = 0;           // 10
    std::unique_ptr<ItemRewardBlock> rewardBlock; // 11, optional
    std::array<int32_t, 2> afterBlock{}; // 12
    std::array<std::unique_ptr<LocalizedText>, 3> labels; // 13, each optional
    std::unique_ptr<RewardEntry> reward; // 14, optional
    std::unique_ptr<std::vector<int32_t>> priceLadder; // 15, optional (absent differs from empty)
    std::unique_ptr<StringPair> texts;  // 16, optional
    std::unique_ptr<SixIntRecord> sixInts; // 17, optional, with sixIntsValue
    int32_t sixIntsValue = 0;
    // The int beside the six values (stored by the builders of local and placeholder events).
    void setSixIntsValue(int32_t value) { sixIntsValue = value; }
    std::unique_ptr<std::vector<const GameData*>> table15Rows; // 18, optional, rows of table 15

    int32_t getKind() const { return head[1]; }

    // The event fields the home logic reads, by position (the server's layout of an event record):
    // head = {event id, kind, two values of the kind, offerCount}; middle = {state, stock, bought count};
    // beforeFlag[0] = the enabled flag. offerCount is positive while the event is offered; the event is
    // open while its state is at most 1.
    int32_t getEventId() const { return head[0]; }
    int32_t getOfferCount() const { return head[4]; }
    int32_t& offerCount() { return head[4]; }
    int32_t getState() const { return middle[0]; }
    int32_t& state() { return middle[0]; }
    int32_t getStock() const { return middle[1]; }
    int32_t& stock() { return middle[1]; }
    int32_t getBoughtCount() const { return middle[2]; }
    int32_t& boughtCount() { return middle[2]; }
    bool isEnabled() const { return beforeFlag[0] != 0; }

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

class HomeModel {
public:
    HomeModel() = default;
    HomeModel(const HomeModel&) = delete;
    HomeModel& operator=(const HomeModel&) = delete;

    // -1 for an empty model.
    int32_t id = -1;
    std::vector<int32_t> eventKinds;
    // A delivery the player has not taken yet: its id and value (open while `open` is set). The delivery
    // event of the home stores the value as the home mark or asks for the single listed delivery.
    struct DeliveryEntry {
        bool open = false;
        int32_t id = 0;
        int32_t value = 0;
    };
    DeliveryEntry openDelivery;
    std::vector<std::unique_ptr<HomeModelItem>> events;
    std::vector<std::unique_ptr<HomeModelItem>> moreEvents;
    std::vector<int32_t> levelUpPrices;
    std::vector<int32_t> intList2;
    std::vector<int32_t> ladderSearchList;
    std::vector<RowIntPair> rowEntries;
    std::vector<ConfigValue> configValues;
    std::vector<IntQuad> quads;
    std::vector<std::unique_ptr<TextTriple>> labelTriples;
    std::vector<int32_t> intList4;
    std::vector<int32_t> intList5;
    std::vector<int32_t> intList6;
    std::vector<int32_t> levelLadder;
    std::vector<int32_t> priceLadder;

    // The body in wire order: id, eventKinds, events, moreEvents, levelUpPrices, intList2,
    // ladderSearchList, rowEntries, configValues, quads, labelTriples, intList4..6, levelLadder,
    // priceLadder. decode fills a new (or cleared) model.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);

    // The profile entries travel after the rest of the home data (the model's own body does not hold them,
    // so bodies written without them stay readable): a varint count, then each entry's wire form.
    // decodeProfileEntries replaces the entries held before by the ones read; a list that ends inside an
    // entry, or a count the remaining bytes cannot hold, refuses the message and keeps only the entries
    // read whole.
    void encodeProfileEntries(ChecksumSink& stream) const;
    void decodeProfileEntries(ByteStream& stream);
    // Moves the other model's profile entries to the end of this one's (a replacement model keeps the
    // player's entries); the other model is left without entries.
    void takeProfileEntriesFrom(HomeModel& other);
    // Takes over the entry (a null entry is ignored); entries keep their arrival order.
    void addProfileEntry(std::unique_ptr<ProfileEntry> entry);
    // The first entry (in arrival order) with the id; null when none.
    ProfileEntry* findProfileEntry(int32_t entryId) const;
    int profileEntryCount() const { return static_cast<int>(profileEntries_.size()); }
    ProfileEntry* profileEntryAt(int i) const;
    // Deletes every entry and list element and sets the id to -1.
    void clear();

    // A count the home keeps beside the model's lists (not on the wire; 0 until set): the home screen
    // adds it to the home logic's count.
    int32_t extraCount() const { return extraCount_; }
    void setExtraCount(int32_t count) { extraCount_ = count; }

    // The 0-based position of the item among the enabled rows of its table that refer to the same row
    // and have the same parameter; 0, with an error report, when it is not one of them (a disabled item,
    // an item of no row, null).
    static int32_t indexOfItem(const Table23Data* item);

    // ---- configuration values ----
    // The built-in default of a configuration id (0 for ids without one).
    static int32_t defaultValue(int32_t id);
    // The first entry's value, else the built-in default.
    int32_t getValueOrDefault(int32_t id) const;
    // The first entry's value, else fallback.
    int32_t getIntValue(int32_t id, int32_t fallback) const;
    // Appends an entry, except for an id in 10000..100000 whose value equals its default.
    void addConfigValue(int32_t id, int32_t value);
    // The value of the entry whose id is the row's GlobalId; 0 without one (or without a row).
    int32_t getValueForRow(const GameData* row) const;
    // Whether amount is a whole multiple of 100000 / (value of id); false without a positive value.
    bool isMultipleOfStep(int32_t amount, int32_t id) const;
    bool isValue60Above() const;
    bool areFlags23And25Set() const;
    bool areFlags23And26Set() const;

    // ---- lookups ----
    const RowIntPair* findEntryForRow(const GameData* row) const;
    const IntQuad* findQuad(int32_t key) const;
    // The count d of the first quad {a, b, c, d} with the three keys; 0 when none.
    int32_t countFor(int32_t a, int32_t b, int32_t c) const;
    // The threshold list (intList5).
    const std::vector<int32_t>& thresholds() const { return intList5; }
    bool hasEventKind(int32_t kind) const;
    // The first event of kind 20; null when none.
    HomeModelItem* findLimitedEvent() const;
    // Element clamp(i, 0, count - 1) of the ladder; 0 for an empty ladder.
    int32_t priceAt(int32_t i) const;
    int32_t levelValueAt(int32_t i) const;
    // levelUpPrices[level - 1] for 1 <= level <= count, else 0.
    int32_t levelUpPriceAt(int32_t level) const;
    // Element n of the kind-20 event's price ladder; 0 without the event, its ladder, or n past it.
    int32_t limitedEventPrice(int32_t n) const;
    // Units left to buy of the event: the kind-20 event's ladder count less the event's bought count,
    // while the event is enabled, its next price is above 0 and configuration value 10039 is above 0;
    // else 0 (never negative).
    int32_t getLimitedEventRemaining(const HomeModelItem& event) const;
    // The progress's best score total reaches value 10027; false without progress.
    bool isBestScoreReached(const HomeSettings* progress) const;
    // The player owns at least value 10012 base items.
    bool hasEnoughBaseItems(const PlayerState& player) const;
    // Index into ladderSearchList nearest to v (first wins ties); -1 for an empty list.
    int32_t findNearestLadderIndex(int32_t v) const;

private:
    std::vector<std::unique_ptr<ProfileEntry>> profileEntries_;
    int32_t extraCount_ = 0;
    std::unordered_map<int32_t, ProfileEntry*> firstById_; // the first entry of each id
};

// The model of the running home mode; null outside the home mode.
HomeModel* currentHomeModel();
// Set by the home mode when it starts (not owned) and cleared (null) when it leaves.
void setCurrentHomeModel(HomeModel* model);
// Two values of the home model kept process-wide from the moment the home screen is entered, for the
// arena view's environment rules: values 17 and 75 (0 until a home screen was entered with a model).
struct HomeEntryValues {
    int32_t homeValue17 = 0;
    int32_t homeValue75 = 0;
};
HomeEntryValues& homeEntryValues();
// Takes both values from the model (nothing for null); run when the home screen is entered.
void cacheHomeEntryValues(const HomeModel* model);
// The current model's int value 28, or its built-in default without a current model.
int32_t homeValue28();
// The ids of the current model's profile entries in arrival order; null outside the home mode.
std::unique_ptr<std::vector<int32_t>> activeProfileEntryIds();

// The current model's int value 37 (0 without an entry or without a current model) is 0.
bool isModelValue37Zero();
// The player's home setting that toggles show: the current model's int value 17 (0 without an entry) is 1;
// false without a current model.
bool isHomeFlag17Set();

// The current model's first profile entry with the id; null when there is none or no current model.
ProfileEntry* findProfileEntryById(int32_t id);

// The player's entries of the current model: entry 20 (the player's counts), 16 and 17; null outside the
// home mode or without the entry.
constexpr int32_t kPlayerCountEntryId = 20;
ProfileEntry* homeItem16();
ProfileEntry* homeItem17();
// Entry 20's first and second counters (countA, countB), whether the second is positive and whether its
// flag byte is set; 0 or false without the entry.
int32_t homeItem20FirstCounter();
int32_t homeItem20SecondCounter();
bool homeItem20HasSecondCounter();
bool homeItem20Flag();

// What a screen expects of a profile entry: its id, the first value it should hold and the record's state
// (1: the record is settled and matches no entry).
struct HomeItemExpectation {
    int32_t id = -1;
    int32_t expectedValue = 0;
    int32_t state = 0;
};
constexpr int32_t kSettledHomeItemState = 1;
// Null when the record's state is settled; else the current model's entry with the record's id when the
// entry's first value equals the expected value (an entry without values holds none).
ProfileEntry* matchingHomeItem(const HomeItemExpectation& record);

} // namespace ql
