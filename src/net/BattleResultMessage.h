#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/RewardEntry.h"
#include "net/CatalogueMessage.h"

// The result of a battle: message type 23456 of service 27. The server sends it after an online battle;
// the device builds one itself with createRewardResultMessage. Its wire body (the gains, one summary per
// participant, rows and small tables for the result screen, an optional progress track and progress
// record) is the field table battleResultShape(), read and written by the catalogue's generic path. The
// members below are what the device-built result sets; the values it was built from are kept as given.
//
// Main thread only; one owner.

namespace ql {

// The body of 23456 (and of its nested records: participants, reward steps, progress).
const MessageShape& battleResultShape();

class BattleResultMessage : public CatalogueMessage {
public:
    static constexpr int32_t kMessageType = 23456;
    static constexpr int32_t kServiceId = 27;

    // The codes of a result of 0 and of any other result.
    static constexpr int32_t kZeroResultCodes[2] = {1, 3};
    static constexpr int32_t kOtherResultCodes[2] = {2, 4};
    // rewardFlags of a result that carries a reward.
    static constexpr int32_t kRewardFlags = 12;

    // The factory's: nothing built yet.
    BattleResultMessage() : BattleResultMessage(0, false, nullptr, 0, 0, false, 0, 0) {}
    // A result made on the device. The arguments are kept as given; the message starts with an empty byte
    // buffer and no table-28 row of its own, and its sourceValue is the seventh argument.
    BattleResultMessage(int32_t startValue, bool withoutReward, GameData* startRow, int32_t stepCount,
                        int32_t stepValue, bool startFlag, int32_t sourceValue, int32_t extraValue)
        : CatalogueMessage(battleResultShape()), startValue(startValue), withoutReward(withoutReward),
          startRow(startRow), stepCount(stepCount), stepValue(stepValue), startFlag(startFlag),
          sourceValue(sourceValue), extraValue(extraValue) {}
    ~BattleResultMessage() override = default;
    BattleResultMessage(const BattleResultMessage&) = delete;
    BattleResultMessage& operator=(const BattleResultMessage&) = delete;

    int32_t getMessageType() const { return kMessageType; }
    int32_t getServiceId() const { return kServiceId; }

    // What the message was made with.
    int32_t startValue = 0;
    bool withoutReward = false;
    GameData* startRow = nullptr; // not owned
    int32_t stepCount = 0;
    int32_t stepValue = 0;
    bool startFlag = false;
    int32_t sourceValue = 0;
    int32_t extraValue = 0;

    int32_t resultValue = 0;
    int32_t resultCodes[2] = {0, 0};
    int32_t rewardFlags = 0;
    std::unique_ptr<RewardEntry> reward; // none when the result carries no reward
    int32_t rewardCount = 0;
    uint8_t flagValue = 0;
    uint8_t extraBytes[3] = {0, 0, 0};
    int32_t extraInt = 0;
    std::vector<uint8_t> bytes;            // the message's own byte buffer, empty at construction
    GameData* table28Row = nullptr;        // not owned; none at construction
    // The game object each entry of `players` links to, by the entry's index (not owned; not on the wire,
    // so a received result links none). An entry past the end links none.
    std::vector<const GameData*> playerObjects;
};

// Reward types whose reward is {type, 100, no row, 0}.
bool isFixedValueRewardType(int32_t rewardType);

// A result built on the device (the caller owns it): resultValue = result, resultCodes {1, 3} for a
// result of 0 and {2, 4} otherwise, flagValue = flag, the other small fields 0. Without withReward there
// is no reward and rewardFlags and rewardCount are 0. With it, rewardFlags is 12, rewardCount is count
// and the reward depends on rewardType:
// - 1, 12, 16, 17, 28, 38, 39, 41: {type, 100, none, 0};
// - 3: {3, 1, the table-16 row kRewardCharacterName, 0};
// - 19: {19, 1, none, row index of the table-52 row kRewardTable52Name};
// - 24: {24, 1, the table-16 row kRewardCharacterName24, row index of the table-29 row kRewardItemName};
// - any other: no reward.
// Rows are looked up silently; a missing row gives no row, and a missing row index -1.
std::unique_ptr<BattleResultMessage> createRewardResultMessage(int32_t result, bool withReward, int32_t sourceValue,
                                                               int32_t rewardType, int32_t count, bool flag,
                                                               int32_t extraValue);

} // namespace ql
