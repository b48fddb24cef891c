#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"

// One player of a battle start (20559, the `BattleParticipant`): the player's id and values, one entry per
// item with the data rows of the player's characters and equipment, the player's name and rows, its group
// and references to further rows. Data references are kept as GlobalIds (0 for none); their users resolve
// the rows. `textRecord.name` is the player's name.
//
// The battle start itself is a field-table message (net/CatalogueBattle.cpp): three ints, the participants
// (an int count, then each record), int pairs, ints, a fourth int, values, flags, the arena's row, an
// optional profile summary. The values the client reads: `a1` the game mode, `a2` the own player's index,
// `a3` the own team, `a4` the start tick, `row` the arena (a map row of data table 47).

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class CatalogueMessage;
struct EmbeddedCodec;

struct BattleSetupPlayer {
    struct RowSet {
        int32_t value = 0;
        int32_t rows[4] = {0, 0, 0, 0};
    };
    struct RowList {
        std::vector<int32_t> rows; // room for kRowListSlots from the start
        int32_t value = 0;
    };

    int32_t characterRow = 0;
    std::unique_ptr<RowSet> rowSet;
    std::unique_ptr<RowList> rowList;
    // The rows of table 53 chosen for the character: its emotes (rows of a panel slot) and its pins (rows
    // of no slot), in the order chosen.
    std::unique_ptr<std::vector<int32_t>> rowTable;
    // The skin the player chose for this character (a table-29 row's GlobalId; 0: none).
    int32_t skinRow = 0;
    int32_t rowF = 0;
    int32_t valueI = 0;

    static constexpr size_t kRowListSlots = 5;

    // Replaces the entry with the one the stream holds; false when the stream runs out or holds a count
    // of references that the bytes left cannot hold.
    bool decode(ByteStream& stream);

    BattleSetupPlayer() = default;
    BattleSetupPlayer(const BattleSetupPlayer& other) { *this = other; }
    BattleSetupPlayer& operator=(const BattleSetupPlayer& other);
};

class BattleSetup {
public:
    BattleSetup() = default;
    BattleSetup(const BattleSetup& other) { *this = other; }
    BattleSetup& operator=(const BattleSetup& other);
    BattleSetup(BattleSetup&&) noexcept = default;
    BattleSetup& operator=(BattleSetup&&) noexcept = default;

    // The most entries a record holds (its count is one byte).
    static constexpr int32_t kMaxPlayers = 127;
    static constexpr int32_t kMaxText = 900000;

    void encode(ChecksumSink& stream) const;
    // Replaces whatever the record held. False (the record cleared) when the stream runs out or holds a
    // count that the bytes left cannot hold. A negative count reads no entries or references.
    bool decode(ByteStream& stream);
    // The default values: valueA, valueB and valueD -1 (no value), the linked ids -1, limitValue 4000,
    // enabledFlag set, everything else 0 or empty (the owned texts and lists go). The player list is not
    // touched.
    void reset();
    // Every player entry goes, then reset.
    void clear();

    LongId setupId;
    int32_t valueA = -1, valueB = -1, valueC = 0, valueD = -1;
    std::vector<BattleSetupPlayer> players;
    struct TextRecord {
        std::unique_ptr<String> name;
        int32_t value = 0;
        int32_t rowA = 0;
        int32_t rowB = 0;
        int32_t index = 0;
    } textRecord;
    bool flagA = false; // the player's emotes are muted
    bool hasExtra = false;
    int32_t extraPair[2] = {0, 0};
    std::unique_ptr<String> extraText;
    int32_t extraRow = 0;
    int32_t valueE = 0, valueF = 0, valueG = 0;
    int32_t rowA = 0, rowB = 0, rowC = 0, rowD = 0;
    int32_t valueH = 0;
    // The rows the references name, each asked of its own table (null for none, for an id without a row
    // and for a row that table does not give): extraRow of table 8, rowA and rowB of table 28, rowC of
    // table 52, rowD of table 76.
    static constexpr int32_t kExtraRowTable = 8;
    static constexpr int32_t kRowABTable = 28;
    static constexpr int32_t kRowCTable = 52;
    static constexpr int32_t kRowDTable = 76;
    const GameData* extraRowData() const { return rowInTable(extraRow, kExtraRowTable); }
    const GameData* rowAData() const { return rowInTable(rowA, kRowABTable); }
    const GameData* rowBData() const { return rowInTable(rowB, kRowABTable); }
    const GameData* rowCData() const { return rowInTable(rowC, kRowCTable); }
    const GameData* rowDData() const { return rowInTable(rowD, kRowDTable); }
    // A data reference taken as a row of that table, through the installed resolver.
    static const GameData* rowInTable(int32_t globalId, int32_t table);
    // Kept by the battle code in memory only (not on the wire).
    int32_t linkedIds[3] = {-1, -1, -1};
    int32_t limitValue = 4000;
    bool enabledFlag = true;
    std::vector<int32_t> tableRecord;
    std::vector<std::pair<int64_t, int64_t>> valuePairs;
};

// A {kind, data row} pair of the battle records, in two wire forms: the row-only form is the data
// reference alone (kind 0); the kinded form is a varint kind and then the data reference. False (the
// pair at 0, 0) when the stream runs out.
struct KindRowRef {
    int32_t kind = 0;
    int32_t row = 0; // a GlobalId, 0 for none
    bool decodeRow(ByteStream& stream);
    bool decodeKindAndRow(ByteStream& stream);
};

using BattleParticipant = BattleSetup;

// The battle start (20559, service 4).
inline constexpr int32_t kBattleStartType = 20559;
// How a field table carries one participant (its own encode and decode).
extern const EmbeddedCodec kBattleParticipantCodec;
// The participants of a received or built battle start, in order (empty for a message of another type).
std::vector<const BattleSetup*> battleStartParticipants(const CatalogueMessage& start);
// Appends a participant to a battle start being built and returns it.
BattleSetup& appendBattleStartParticipant(CatalogueMessage& start);

} // namespace ql
