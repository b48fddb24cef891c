#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "home/HomeSettings.h"

// The demo progress the home shows without a server, the builders of the offers and missions it holds,
// and the row lookups they use. Rows come from the loaded data tables; where the data lacks a table or
// row, the field stays empty (no row).

namespace ql {

class GameData;

// Row 0 of table 28; null when the table is empty or missing.
const GameData* firstRowOfTable28();
// The largest track id (Int2) among the table-39 rows whose kind (Int1) is kind; 0 when none.
int32_t maxTrackIdOfKind(int32_t kind);
// Well-known row G (see home/WellKnownRows.h).
const GameData* getWellKnownRowG();
// The table-67 row that shows an offer: for an offer of kind 14 the row of the fixed name (the table's
// first row), otherwise the first row whose type (Int1) equals the type of the offer's first reward; null
// when none.
const GameData* findTable67RowForReward(const RewardBundle& holder);

// The row the reward views read (a table-67 row, as findTable67RowForReward finds it), through its CsvRow:
// getText its first text column (Text1), getInt its int column (Int1, the reward type), getValue its
// second text column (Text2). A null row, or a row without its CsvRow, reads as empty and 0.
struct TextRowRef {
    const GameData* row = nullptr;
    String getText() const;
    int32_t getInt() const;
    String getValue() const;
};

// An offer of one reward, built on the device: the reward (type 3 names the demo character, type 19 the
// first table-52 row), state 1 and the offer's fields. Slot fields: a = offerKind, b = state, c = price,
// d = count limit = min(countLimit, max(0, maximum - price)), e = maximum, row = the table-16 row named
// rowName (none for an empty name), f = tag.
std::unique_ptr<SettingsRewardSlot> makeSingleEntryOffer(int32_t offerKind, int32_t rewardType, int32_t amount,
                                                         int32_t price, int32_t countLimit, int32_t maximum,
                                                         const char* rowName, int32_t tag);
// makeSingleEntryOffer of reward type 28 with a time limit of 43,200 s (p) and its trailing values q = -1
// and r = 1.
std::unique_ptr<SettingsRewardSlot> makeTimedOffer(int32_t offerKind, int32_t amount, int32_t price,
                                                   int32_t countLimit, int32_t maximum, const char* rowName,
                                                   int32_t tag);
// makeSingleEntryOffer dated by a day (makeDatedRewardSlot: s, w) with a value (u).
std::unique_ptr<SettingsRewardSlot> makeWindowedOffer(int32_t offerKind, int32_t rewardType, int32_t amount,
                                                      int32_t price, int32_t countLimit, int32_t maximum,
                                                      const char* rowName, int32_t tag, int32_t day,
                                                      int32_t value);
// A mission entry of the missions record's second list: a..e, the player id, the row named rowName (none for
// an empty name) and f = tag; d is kept within 0..max(0, e - c).
std::unique_ptr<SettingsPlayerSlot> makeMissionEntry(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                                     LongId id, const char* rowName, int32_t tag);

// The screen that shows a demo progress: told each time its holder gets a new one.
class DemoProgressScreen {
public:
    virtual ~DemoProgressScreen() = default;
    virtual void onDemoProgressBuilt(const HomeSettings& progress, int32_t cycleIndex) = 0;
};

// A screen's hold on the demo progress: the progress, the cycle index that varies its missions and the
// screen that shows it (not owned; may be null).
struct DemoProgressHolder {
    std::unique_ptr<HomeSettings> progress;
    int32_t cycleIndex = -1;
    DemoProgressScreen* screen = nullptr;
};

// Gives the holder a new demo progress. The cycle index: -1 becomes 0; otherwise, unless keepIndex, it grows
// by 1 when forward and shrinks by 1 (not below 0) when not. Items of table 29 whose GlobalId is
// excludedGlobalId are not owned. The holder's screen, when it has one, is told last.
void buildDemoProgress(DemoProgressHolder& holder, bool forward, bool keepIndex, int32_t excludedGlobalId = -1);

} // namespace ql
