#include "net/BattleResultMessage.h"

#include "core/String.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RowRefs.h"
#include "net/BattleResultTexts.h"
#include "net/CatalogueRecords.h"

namespace ql {

namespace texts = battle_result_texts;

namespace {

using namespace ql::fields;

// A reward and a kind/value pair (data/RewardEntry.h, home/PayloadRecords.h); rewardEntry(holder) and
// kindValue(holder) reach them.
constexpr Field fRewardEntry[] = {embedded("record", kRewardEntryCodec)};
constexpr FieldShape kRewardEntry{"RewardEntry", fRewardEntry};
using records::kLocalizedText;

// The progress track: reward steps and player steps (home/HomeSettings.h); settingsSlotBlock(holder).
constexpr Field fSlotBlock[] = {embedded("record", kSettingsSlotBlockCodec)};
constexpr FieldShape kSettingsSlotBlock{"SettingsSlotBlock", fSlotBlock};

// The progress record.
// A counter with its optional reward slot (home/HomeSettings.h); counterItem(holder) reaches it.
constexpr Field fCounterItem[] = {embedded("record", kCounterItemCodec)};
constexpr FieldShape kCounterItem{"CounterItem", fCounterItem};
constexpr Field fKindValue[] = {embedded("record", kKindValueCodec)};
constexpr FieldShape kKindValue{"KindValue", fKindValue};
constexpr Field fNineInts[] = {varInt("v1"), varInt("v2"), varInt("v3"), varInt("v4"), varInt("v5"),
                               varInt("v6"), varInt("v7"), varInt("v8"), varInt("v9")};
constexpr FieldShape kNineIntRecord{"NineIntRecord", fNineInts};
constexpr Field fProgress[] = {varInt("c1"), varInt("c2"), varInt("c3"), varInt("c4"), varInt("c5"), varInt("c6"),
                               varInt("c7"), varInt("c8"), varInt("c9"), varInt("c10"), varInt("c11"),
                               list("itemsA", kCounterItem), list("itemsB", kCounterItem),
                               optRecord("kindValue", kKindValue), optRecord("nineInts", kNineIntRecord),
                               varInt("d1"), varInt("d2")};
constexpr FieldShape kBattleProgressRecord{"BattleProgressRecord", fProgress};

// One participant's summary.
constexpr Field fPlayerGroup[] = {compactId("groupId"), text("groupName"), row("groupRow")};
constexpr FieldShape kPlayerGroup{"ResultGroup", fPlayerGroup};
constexpr Field fResultPlayer[] = {boolean("isOwnPlayer"), boolean("isOpponent"), boolean("flag3"),
                                   rowList8("rowsA"),      rowList8("rowsB"),     intList8("valuesA"),
                                   intList8("valuesB"),    intList8("valuesC"),   varInt("value1", -1),
                                   varInt("value2"),       optId("optionalId"),   record("identity", records::kNamedRowRefs),
                                   optRecord("group", kPlayerGroup),               intList8("valuesD"),
                                   intList8("valuesE")};
constexpr FieldShape kBattleResultPlayer{"BattleResultPlayer", fResultPlayer};

constexpr Field fBattleResult[] = {
    int64("idA"),       int64("idB"),         varInt("value1"),      varInt("value2"),     varInt("value3"),
    varInt("value4"),   varInt("value5"),     varInt("value6"),      varInt("value7"),     varInt("value8"),
    varInt("value9"),   varInt("value10"),    varInt("value11"),     optRecord("reward", kRewardEntry),
    varInt("value12"),  varInt("value13"),    boolean("flag1"),      boolean("flag2"),     varInt("value14"),
    varInt("value15"),  varInt("value16"),    varInt("value17"),     varInt("value18"),    boolean("flag3"),
    boolean("flag4"),   boolean("flag5"),     boolean("flag6"),      boolean("flag7"),     boolean("flag8"),
    boolean("flag9"),   varInt("value19", -1), boolean("flag10"),    list("players", kBattleResultPlayer, false),
    list("pairs", records::kIntPair, false),  rowList("rows"),       list("triples", records::kIntTriple, false),
    row("row"),         optRecord("idLists", records::kIdListRecord), optRecord("track", kSettingsSlotBlock),
    boolean("flag11"),  varInt("value20"),    varInt("value21"),     optRecord("progress", kBattleProgressRecord),
    varInt("value22", -1), optRecord("text", kLocalizedText),        varInt("value23"),    boolean("flag12"),
    boolean("flag13"),  varInt("value24"),    boolean("flag14")};
constexpr MessageShape kBattleResultShape{BattleResultMessage::kMessageType,
                                          BattleResultMessage::kServiceId,
                                          {"Message23456", fBattleResult}};

// Bits of the fixed-value reward types 0 to 41 (12, 16, 17, 28, 38, 39 and 41); type 1 is tested apart.
constexpr uint64_t kFixedValueTypeMask = 0x2C010031000ull;
constexpr int32_t kFixedRewardValue = 100;

GameData* findRow(const char* name, int table) {
    return DataTables::findInTable(String(name), table, nullptr);
}

} // namespace

const MessageShape& battleResultShape() { return kBattleResultShape; }

namespace {

int32_t rowIndexOf(const char* name, int table) {
    RowIndexRef index;
    return index.setFromRow(findRow(name, table));
}

std::unique_ptr<RewardEntry> makeReward(int32_t rewardType) {
    if (isFixedValueRewardType(rewardType)) {
        return std::make_unique<RewardEntry>(rewardType, kFixedRewardValue, nullptr, 0);
    }
    switch (rewardType) {
    case 3:
        return std::make_unique<RewardEntry>(3, 1, findRow(texts::kRewardCharacterName, 16), 0);
    case 19:
        return std::make_unique<RewardEntry>(19, 1, nullptr, rowIndexOf(texts::kRewardTable52Name, 52));
    case 24: {
        // The item's index, with the character it comes with as the entry's row.
        TypedRowRef ref{24};
        ref.setForKind4(findRow(texts::kRewardItemName, 29), findRow(texts::kRewardCharacterName24, 16));
        return std::make_unique<RewardEntry>(ref.kind, 1, const_cast<GameData*>(static_cast<const GameData*>(ref.second)),
                                             ref.index);
    }
    default:
        return nullptr;
    }
}

} // namespace

bool isFixedValueRewardType(int32_t rewardType) {
    return rewardType == 1 || (rewardType >= 0 && rewardType <= 41 && ((kFixedValueTypeMask >> rewardType) & 1) != 0);
}

std::unique_ptr<BattleResultMessage> createRewardResultMessage(int32_t result, bool withReward, int32_t sourceValue,
                                                               int32_t rewardType, int32_t count, bool flag,
                                                               int32_t extraValue) {
    auto message = std::make_unique<BattleResultMessage>(0, !withReward, nullptr, 1, 0, false, sourceValue, extraValue);
    if (withReward) {
        message->rewardFlags = BattleResultMessage::kRewardFlags;
        message->rewardCount = count;
        message->reward = makeReward(rewardType);
    }
    message->resultValue = result;
    const int32_t* codes =
        result == 0 ? BattleResultMessage::kZeroResultCodes : BattleResultMessage::kOtherResultCodes;
    message->resultCodes[0] = codes[0];
    message->resultCodes[1] = codes[1];
    message->flagValue = flag ? 1 : 0;
    return message;
}

} // namespace ql
