#pragma once

#include <cstdint>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "data/RewardEntry.h"

// What the battle result popup reads of a battle result (message type 23456): the body's fields under the
// names the popup's rules use, read once, so that the rules never index the body by its wire names. A
// message of another type reads as an empty result (kind 0, result 2, no players, no event, no offer).
//
// Wire names of the body (net/BattleResultMessage.cpp) and what they are here:
//   value1 battleKind, value2 result, value4 valueChange, value5 extraValue, value9 stageNumber;
//   value14..value18 j[0..4]; flag3..flag9 b[0..6]; value19 eventRowId; flag10 singleLinePages;
//   idLists the play-again offer (first: state, listA: accepted ids, listB: declined ids, second: the
//   time left in ms); flag11 unlockFlag; value20 category; value21 shownCount; progress the event record
//   (c1..c11, d1 and d2 its thirteen ints, in the order ResultEventInfo names them); value23 barLimit;
//   flag12 c1; flag13 detailsAllowed; idA and idB battleIdA/B.
// A player (players): isOwnPlayer, isOpponent, flag3 the mark flag, optionalId the player id, group's
// groupId the group, rowsA the character rows, rowsB their skin rows, identity's name the name; the
// per-character ints in the order the body writes them: valuesA the levels, valuesB the values, valuesC
// the gains, valuesD the card thresholds, valuesE the card values; value1 the extra number, value2 the tier
// icon id. Each per-character list is read for the characters there are (at most 3); an element the list
// lacks reads 0.

namespace ql {

class GameData;
class Message;

struct ResultPlayer {
    bool isOwn = false;
    bool isOpponent = false;
    bool marked = false;
    bool hasPlayerId = false;
    LongId playerId;
    bool hasGroup = false;
    LongId groupId;
    int32_t characterCount = 0;
    int32_t firstCharacterId = 0; // the global id of the first character row (0: none)
    std::vector<int32_t> characterIds; // the global ids of its character rows (at most 3)
    std::vector<int32_t> skinIds;      // the global ids of their skin rows (none: the default looks)
    String name; // the player's name (identity)
    // Per character (indexed as characterIds).
    std::vector<int32_t> levels;
    std::vector<int32_t> values;
    std::vector<int32_t> gains;
    std::vector<int32_t> cardThresholds;
    std::vector<int32_t> cardValues;
    int32_t extraNumber = -1;
    int32_t tierIconId = 0;
    // The game object the entry links to (BattleResultMessage::playerObjects; null: none). Its linked row
    // stands in for the character row of an entry without characters.
    const GameData* gameObject = nullptr;

    // Element i of a per-character list, 0 when the list lacks it.
    static int32_t at(const std::vector<int32_t>& list, int32_t i) {
        return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
    }
    int32_t level(int32_t i) const { return at(levels, i); }
    int32_t value(int32_t i) const { return at(values, i); }
    int32_t gain(int32_t i) const { return at(gains, i); }
    int32_t cardThreshold(int32_t i) const { return at(cardThresholds, i); }
    int32_t cardValue(int32_t i) const { return at(cardValues, i); }
    // The skin row id of character i (0: none).
    int32_t skinId(int32_t i) const { return at(skinIds, i); }
};

// A progress item of the result's reward lists (track: its reward slots the first list, its player slots
// the second): progress d, goal e, gain g (the slot's points before, its end, the battle's points),
// level count a, level b; new is the reward slot's t1; the card's row is the reward's (else the slot's).
struct ResultProgressItem {
    int32_t progress = 0;
    int32_t goal = 0;
    int32_t gain = 0;
    int32_t levelCount = 0;
    int32_t level = 0;
    bool isNew = false;
    const GameData* row = nullptr; // a row of the data tables
    int32_t rewardType = 0;
};

// An item of the event record (the progress record's second list): its value, its item kind (its slot's
// kind) and threshold (its slot's amount), the value of its reward entry, its completion flag; and the
// index of its entry, the first item of the record's first list with an equal slot (-1: none). An entry
// is known by its value.
struct ResultEventItem {
    int32_t value = 0;
    int32_t kind = 0;
    int32_t threshold = 0;
    int32_t rewardValue = 0;
    bool complete = false;
    int32_t entry = -1;
    RewardEntry reward; // a copy of its slot's reward entry (its row is one of the data tables')
};
struct ResultEventEntry {
    int32_t value = 0;
};

// The play-again offer: state 0 undecided, 2 and 3 answered.
struct ResultOffer {
    int32_t state = 0;
    std::vector<LongId> accepted;
    std::vector<LongId> declined;
    int32_t remainingMs = 0;
};

class FieldRecord;

// The offer of an offer record (the result's idLists, or an offer update).
ResultOffer readResultOffer(const FieldRecord& record);

struct ResultFields {
    bool isResult = false;
    int32_t battleKind = 0;
    int32_t result = 2;
    int32_t valueChange = 0;
    int32_t extraValue = 0;
    int32_t stageNumber = 0;
    int32_t j[5] = {0, 0, 0, 0, 0};
    bool b[7] = {false, false, false, false, false, false, false};
    int32_t eventRowId = -1;
    bool singleLinePages = false;
    std::vector<ResultPlayer> players;
    bool hasOffer = false;
    ResultOffer offer;
    bool unlockFlag = false;
    int32_t category = 0;
    int32_t shownCount = 0;
    bool hasEvent = false;
    static constexpr int32_t kEventInts = 13;
    int32_t event[kEventInts] = {}; // the event record's ints, in order
    // The event level's reward: the record's optional kind/value pair, its value the amount.
    bool hasLevelReward = false;
    int32_t levelRewardAmount = 0;
    bool hasRewardLists = false;
    std::vector<ResultProgressItem> rewardItemsA;
    std::vector<ResultProgressItem> rewardItemsB;
    std::vector<ResultEventItem> eventItems;
    std::vector<ResultEventEntry> eventEntries;
    int32_t barLimit = 0;
    bool c1 = false;
    bool detailsAllowed = false;
    // The battle's two identifiers (idA, idB).
    int64_t battleIdA = 0;
    int64_t battleIdB = 0;

    // The flags by their number (b4 is b[3]); an out-of-range number is false.
    bool flagB(int n) const { return n >= 1 && n <= 7 && b[n - 1]; }
    // The own entry (the first with the own flag), or null.
    const ResultPlayer* ownPlayer() const;

    static ResultFields read(const Message& message);
};

// The event facts of a result: its kind is the result's category.
class ResultEventInfo {
public:
    explicit ResultEventInfo(const ResultFields& fields);
    virtual ~ResultEventInfo();

    bool hasEvent() const { return hasEvent_; }
    int32_t kind() const { return kind_; }
    // The record's ints (all 0 without one), and each by its name.
    const int32_t* record() const { return record_; }
    int32_t levelCounter() const { return record_[0]; }
    int32_t badgeCount() const { return record_[1]; }
    int32_t levelReached() const { return record_[2]; }
    int32_t levelBefore() const { return record_[3]; }
    int32_t startPerMille() const { return record_[4]; }
    int32_t targetLevel() const { return record_[5]; }
    int32_t currentPerMille() const { return record_[6]; }
    int32_t percentage() const { return record_[7]; }
    int32_t wins() const { return record_[8]; }
    int32_t losses() const { return record_[9]; }
    int32_t goalCount() const { return record_[10]; }
    int32_t secondsLeft() const { return record_[11]; }
    int32_t variant() const { return record_[12]; }
    // The event is complete (it carries badges): the header's on/off state shows "on" while it is not.
    bool completionFlag() const { return badgeCount() != 0; }
    // What the result header shows of the event: the reached level's icon, the target level's tier (its
    // icon, and the bar by the current per-mille).
    int32_t iconId() const { return levelReached(); }
    int32_t tierKey() const { return targetLevel(); }
    int32_t tierProgress() const { return currentPerMille(); }

    // There is an event and its kind is neither 16 nor 17.
    bool isEventShown() const;
    // There is an event of kind 30, 31 or 32.
    bool isTimedEvent() const;
    // There is an event whose goal count is positive.
    bool hasEventGoal() const;
    // A shown event without a goal whose level reached or level before is below its target level.
    bool eventIncomplete() const;
    // There is an event of kind 16 or 17 (the category events).
    bool isCategoryEvent() const;
    // There is an event whose level before was below the target level and whose level reached is at it or
    // above it: this battle reached the target.
    bool targetReached() const;
    // There is an event whose level counter is below the target level.
    bool belowTarget() const;
    // There is an event that carries no badge.
    bool badgeOff() const;
    // The wins are the losses minus one (compared wide: the server's ints may sit at their extremes).
    bool lastLossToCome() const { return static_cast<int64_t>(wins()) + 1 == static_cast<int64_t>(losses()); }
    // The per-mille points of the event's level bar: where it starts (the record's start per-mille at the
    // target level, full above it, empty below it), where it stands now (the current per-mille) and the split
    // between them the percentage leaves (current - |current - start| x percentage / 100, at least 0). The
    // two read values are held to 0..1000.
    struct LevelRange {
        int32_t start = 0;
        int32_t current = 0;
        int32_t split = 0;
    };
    LevelRange levelRange() const;
    // The record's items (its second list) and the entry of one (null: none).
    const std::vector<ResultEventItem>& items() const { return items_; }
    // The reward of the event's level: whether the record carries one, and its amount.
    bool hasLevelReward() const { return hasLevelReward_; }
    int32_t levelRewardAmount() const { return levelRewardAmount_; }
    const ResultEventEntry* findRewardLineSource(const ResultEventItem& item) const;

private:
    int32_t record_[ResultFields::kEventInts] = {};
    int32_t kind_ = 0;
    bool hasEvent_ = false;
    bool hasLevelReward_ = false;
    int32_t levelRewardAmount_ = 0;
    std::vector<ResultEventItem> items_;
    std::vector<ResultEventEntry> entries_;
};

} // namespace ql
