#include "net/BattleResultMessage.h"

#include "core/String.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/BattleResultTexts.h"

namespace ql {

namespace texts = battle_result_texts;

namespace {

// Bits of the fixed-value reward types 0 to 41 (12, 16, 17, 28, 38, 39 and 41); type 1 is tested apart.
constexpr uint64_t kFixedValueTypeMask = 0x2C010031000ull;
constexpr int32_t kFixedRewardValue = 100;

GameData* findRow(const char* name, int table) {
    return DataTables::findInTable(String(name), table, nullptr);
}

int32_t rowIndexOf(const char* name, int table) {
    const GameData* row = findRow(name, table);
    return row != nullptr ? row->getRowIndex() : -1;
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
    case 24:
        return std::make_unique<RewardEntry>(24, 1, findRow(texts::kRewardCharacterName24, 16),
                                             rowIndexOf(texts::kRewardItemName, 29));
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
    auto message = std::make_unique<BattleResultMessage>(sourceValue, extraValue);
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
