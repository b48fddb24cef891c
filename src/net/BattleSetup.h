#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"

// The battle setup record that the battle start (20559) carries: the battle's identifiers and values, one
// entry per player with the data rows of its characters and equipment, and references to rows of the arena
// and the game mode. Data references are kept as GlobalIds (0 for none); their users resolve the rows.
//
// The values the client reads: `valueA` the game mode, `valueB` the own player's index, `valueC` the own
// team, `valueD` the start tick, `textRecord.name` the arena's map name.

namespace ql {

class ByteStream;

struct BattleSetupPlayer {
    struct RowSet {
        int32_t value = 0;
        int32_t rows[4] = {0, 0, 0, 0};
    };
    struct RowList {
        std::vector<int32_t> rows; // at most kMaxRows
        int32_t value = 0;
    };

    int32_t characterRow = 0;
    std::unique_ptr<RowSet> rowSet;
    std::unique_ptr<RowList> rowList;
    std::unique_ptr<std::vector<int32_t>> rowTable; // at most kMaxRows
    int32_t rowE = 0;
    int32_t rowF = 0;
    int32_t valueI = 0;

    BattleSetupPlayer() = default;
    BattleSetupPlayer(const BattleSetupPlayer& other) { *this = other; }
    BattleSetupPlayer& operator=(const BattleSetupPlayer& other);
};

class BattleSetup {
public:
    static constexpr int32_t kMaxPlayers = 32;
    static constexpr int32_t kMaxRows = 64;
    static constexpr int32_t kMaxText = 900000;

    void encode(ByteStream& stream) const;
    // False (the record reset) when the stream runs out or holds a count or reference out of range.
    bool decode(ByteStream& stream);
    void reset();

    LongId setupId;
    int32_t valueA = 0, valueB = 0, valueC = 0, valueD = 0;
    std::vector<BattleSetupPlayer> players;
    struct TextRecord {
        std::unique_ptr<String> name;
        int32_t value = 0;
        int32_t rowA = 0;
        int32_t rowB = 0;
        int32_t index = 0;
    } textRecord;
    bool flagA = false;
    bool hasExtra = false;
    int32_t extraPair[2] = {0, 0};
    std::unique_ptr<String> extraText;
    int32_t extraRow = 0;
    int32_t valueE = 0, valueF = 0, valueG = 0;
    int32_t rowA = 0, rowB = 0, rowC = 0, rowD = 0;
    int32_t valueH = 0;
};

// 20559 (service 4): the battle start.
class Message20559 final : public Message {
public:
    static constexpr int32_t kType = 20559;
    explicit Message20559(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 4; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    BattleSetup setup;
};

} // namespace ql
