// A home built on this side, for playing without a server: its settings with the local progress track
// and a model with the local event list.

#include <array>
#include <algorithm>
#include <memory>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/CharacterData.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"

namespace ql {

namespace {

// One reward step of the local progress track: (c, reward type, amount, d, g asked, e, f).
struct LocalTrackStep {
    // gAsked is a request: makeRewardSlot limits it to the range 0 to e - d before storing it as
    // g.
    int32_t c, type, amount, d, gAsked, e, f;
};
// The third step has d 2000 and e 10000, which leaves room for 8000, so its asked 7560 is kept.
// The type 19 step asks for 6 with d 6 and e 10 and ends up with 4.
constexpr LocalTrackStep kLocalTrack[] = {
    {1, 1, 150, 6, 1, 10, -1},           {1, 16, 155, 6, 1, 10, -1}, {3, 12, 1000, 2000, 7560, 10000, 11},
    {2, 19, 1, 6, 6, 10, -1},            {1, 3, 1, 7, 1, 15, -1},    {1, 28, 100, 2, 1, 3, -1},
    {3, 28, 1000, 2000, 7560, 10000, 9}, {5, 28, 500, 2, 1, 3, -1},  {6, 28, 500, 2, 1, 3, -1},
};
// The dated slots: a day's reward of the common currency growing day by day.
constexpr int32_t kDatedDays = 3;
// Multiplied by the day number, which gives 50, 100 and 150 over the three days.
constexpr int32_t kDatedAmount = 50;
// The local track's own number and the fixed values of the local settings.
constexpr int32_t kLocalTrackNumber = 1;
constexpr int32_t kLocalScore = 0;

// Takes the first selectable row of table 16 in table order. Null when the table is missing or
// holds no selectable character, and the reward entry is then left without a row.
GameData* firstLocalRewardCharacter() {
    const DataTable* table = DataTables::getTable(16);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        auto* character = DataTables::getRowAs<CharacterData>(16, i);
        if (character != nullptr && character->isSelectable()) {
            return character;
        }
    }
    return nullptr;
}

} // namespace

// Builds the slot together with its reward entry and hands both to the caller. Reward types 3 and
// 19 get extra data here; the other types keep the null row and extra 0 given to the entry's
// constructor.
std::unique_ptr<SettingsRewardSlot> makeRewardSlot(int32_t c, int32_t rewardType, int32_t amount, int32_t d,
                                                   int32_t gAsked, int32_t e, const char* rowName, int32_t f) {
    auto reward = std::make_unique<RewardEntry>(rewardType, amount, nullptr, 0);
    if (rewardType == 3) {
        reward->row = firstLocalRewardCharacter();
    } else if (rewardType == 19) {
        const DataTable* choices = DataTables::getTable(52);
        // extra stays 0 when table 52 has at least one row and becomes -1 when it is empty or
        // missing.
        reward->extra = choices != nullptr && choices->rowCount() > 0 ? 0 : -1;
    }
    auto slot = std::make_unique<SettingsRewardSlot>();
    slot->reward = std::move(reward);
    slot->a = 1;
    slot->b = 0;
    slot->c = c;
    slot->d = d;
    slot->e = e;
    slot->f = f;
    // The subtraction runs in 64 bits so that extreme values of e and d can't overflow. The lower
    // bound of 0 matters when d exceeds e: std::clamp needs its upper limit not to lie below its
    // lower one.
    const int64_t room = std::max<int64_t>(0, int64_t{e} - d);
    slot->g = static_cast<int32_t>(std::clamp<int64_t>(gAsked, 0, room));
    // A null or empty name skips the lookup in table 28. Both callers in buildLocalHomeSettings
    // pass null.
    if (rowName != nullptr && rowName[0] != '\0') {
        slot->row = DataTables::findInTable(String(rowName), 28, nullptr);
    }
    return slot;
}

// The constructor gets empty or zero values, and the range record, slot block and track are
// attached afterwards.
std::unique_ptr<HomeSettings> buildLocalHomeSettings() {
    // The braces set the whole array to zero, so positions without an assignment below hold 0.
    std::array<int32_t, 7> head{};
    head[HomeSettings::kScoreTotal] = kLocalScore;
    head[HomeSettings::kBestScoreTotal] = kLocalScore;
    auto settings = std::make_unique<HomeSettings>(head, nullptr, std::array<int32_t, 4>{}, false,
                                                   std::array<int32_t, 4>{}, false, std::array<int32_t, 3>{},
                                                   std::vector<std::unique_ptr<RewardBundle>>{},
                                                   std::array<int32_t, 4>{}, std::vector<const GameData*>{}, nullptr,
                                                   nullptr, nullptr, 0, 0, nullptr);
    settings->rangeRecord = std::make_unique<SettingsRange>();
    auto block = std::make_unique<SettingsSlotBlock>();
    for (const LocalTrackStep& step : kLocalTrack) {
        block->rewardSlots.push_back(makeRewardSlot(step.c, step.type, step.amount, step.d, step.gAsked, step.e,
                                                    nullptr, step.f));
    }
    for (int32_t day = 1; day <= kDatedDays; ++day) {
        // With d 0 and e 1 the room is 1, so the asked g of 1 stands. These slots come after the
        // track steps in the same list.
        block->rewardSlots.push_back(
            makeDatedRewardSlot(makeRewardSlot(1, 28, kDatedAmount * day, 0, 1, 1, nullptr, -1), day, day));
    }
    auto player = std::make_unique<SettingsPlayerSlot>();
    player->a = 100;
    player->c = 3;
    player->d = 20;
    player->e = 30;
    player->player = LongId(1, 123);
    player->value = 15;
    block->playerSlots.push_back(std::move(player));
    // The move leaves block null, so the reward and player slots have to be pushed before this
    // line.
    settings->slotBlock = std::move(block);
    auto track = std::make_unique<ProgressItem>();
    track->number = kLocalTrackNumber;
    track->firstClaimed = std::make_unique<BitSet>();
    track->secondClaimed = std::make_unique<BitSet>();
    settings->addTrack(std::move(track));
    return settings;
}

// Settings and model are put in place before the events are built on the context. seedA is used
// twice, for the context itself and, with seedB, for the events.
std::unique_ptr<HomeContext> buildLocalHomeContext(int32_t seedA, int32_t seedB) {
    auto context = std::make_unique<HomeContext>(seedA);
    context->setSettings(buildLocalHomeSettings());
    context->setModel(std::make_unique<HomeModel>());
    context->buildLocalEventsSeeded(seedA, seedB);
    return context;
}

} // namespace ql
