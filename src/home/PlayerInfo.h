#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "home/PayloadRecords.h"

// The player entries and small lists that several server messages carry: a player's profile record
// (PlayerInfo) with the holders that pair it with an int or an id, the body of the group status message
// 24124 with its three entry lists, the character roster with its entries, and two bounded array
// readers.
//
// Readers take outside bytes: counts are bounded by the bytes left (home/HomeWire.h) and a failed stream
// is the message's failure. An attached record whose form this client does not know (the attachment of
// a 24124 body or of a roster entry part) refuses the message rather than losing its place in the bytes.
// Main thread only.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;

class PlayerInfo {
public:
    std::unique_ptr<LongId> id;
    std::array<std::unique_ptr<String>, 6> texts; // text1 .. text6
    std::array<int32_t, 5> values{0, -1, 0, 0, 0}; // value1 .. value5
    std::unique_ptr<LongId> groupId;              // with the group block
    int32_t groupValue1 = -1;
    std::unique_ptr<String> groupName;
    int32_t groupValue2 = 0;
    int32_t groupValue3 = 0;
    std::unique_ptr<String> text7;
    std::array<int32_t, 4> moreValues{}; // value6 .. value9
    String label;                        // not on the wire
    std::unique_ptr<NamedRowRefs> rowRefs;

    // id (two 32-bit ints), six texts, five 32-bit ints, the optional group block, text7, value6 and
    // value7, the optional row references, value8 and value9. The group block travels when groupId is set.
    void encode(ChecksumSink& stream) const;
    void read(ByteStream& stream);
    // Frees everything; back to a new record.
    void clear();
};

struct Message20199Data {
    int32_t value = 0;
    std::unique_ptr<PlayerInfo> info;
    void read(ByteStream& stream);
};

struct Message24589Data {
    std::unique_ptr<LongId> id;
    std::unique_ptr<PlayerInfo> info;
    void read(ByteStream& stream);
};

struct Message24124Entry {
    bool flag = false;
    std::unique_ptr<LongId> id;
    const GameData* row1 = nullptr;
    const GameData* row2 = nullptr;
    std::array<int32_t, 5> numbers{};      // number1 .. number5
    bool flag2 = false;
    std::array<int32_t, 7> moreNumbers{};  // number6 .. number12
    NamedRowRefs refs;
    std::array<const GameData*, 4> rows{}; // row3 .. row6
    int32_t number13 = 0;
    void read(ByteStream& stream);
};

struct Message24124Request {
    std::unique_ptr<LongId> id1;
    std::unique_ptr<LongId> id2;
    std::unique_ptr<String> text;
    int32_t number1 = 1;
    int32_t number2 = 0;
    void read(ByteStream& stream);
};

struct Message24124Member {
    std::unique_ptr<LongId> id1;
    std::unique_ptr<LongId> id2;
    std::unique_ptr<PlayerInfo> info;
    void read(ByteStream& stream);
};

struct Message24124Data {
    int32_t a1 = 0;
    bool b1 = false;
    int32_t a2 = 0;
    std::unique_ptr<LongId> id;
    int32_t a3 = 0;
    bool b2 = false;
    bool b3 = false;
    int32_t a4 = 0;
    int32_t a5 = 0;
    int32_t a6 = 0;
    const GameData* row = nullptr;
    std::vector<std::unique_ptr<Message24124Entry>> entries;
    std::vector<std::unique_ptr<Message24124Request>> requests;
    std::vector<std::unique_ptr<Message24124Member>> members;
    std::vector<int32_t> values;
    std::array<bool, 4> flags{};
    std::unique_ptr<std::vector<int32_t>> extraValues;
    // The second copies kept after reading.
    int32_t a4Copy = 0;
    int32_t a5Copy = 0;
    const GameData* rowCopy = nullptr;
    void read(ByteStream& stream);
};

struct CharacterEntryPart {
    virtual ~CharacterEntryPart() = default;
    int32_t value = 0;
    void encode(ChecksumSink& stream) const;
    void read(ByteStream& stream);
};

struct CharacterEntry {
    virtual ~CharacterEntry() = default;
    const GameData* character = nullptr; // a row of table 16
    int32_t number1 = -1;
    int32_t number2 = 0;
    int32_t number3 = 0;
    std::vector<std::unique_ptr<CharacterEntryPart>> parts;
    int32_t number4 = 0;
    int32_t number5 = 0;
    std::vector<const GameData*> rows; // rows of table 16; null rows are not kept

    // With a character: number2, number3, the parts, number4, number5, the rows; without one: number1,
    // number2, number3, the parts, number5.
    void encode(ChecksumSink& stream) const;
    void read(ByteStream& stream);
    std::unique_ptr<CharacterEntry> clone() const;
};

// The character roster of the home: two row lists, a selected row, two entry lists, ids and a value. A
// negative count leaves its list absent.
struct CharacterRoster {
    std::unique_ptr<std::vector<const GameData*>> rows1;
    std::unique_ptr<std::vector<const GameData*>> rows2;
    const GameData* selected = nullptr;
    std::unique_ptr<std::vector<std::unique_ptr<CharacterEntry>>> entries1;
    std::unique_ptr<std::vector<std::unique_ptr<CharacterEntry>>> entries2;
    std::unique_ptr<std::vector<LongId>> ids;
    int32_t value = 0;
    void read(ByteStream& stream);
};

// A varint count and that many varints. A negative count gives null; a maximum above 0 that the count
// passes is reported and gives an empty array (the values are read past, so what follows stays in step).
std::unique_ptr<std::vector<int32_t>> readBoundedIntArray(ByteStream& stream, int32_t maximum);
// A varint count and that many compact LongIds. -1 gives null; a maximum above 0 that the count passes is
// reported and gives null (the ids are read past).
std::unique_ptr<std::vector<LongId>> readBoundedIdArray(ByteStream& stream, int32_t maximum);

// A ranked player as a player list's source gives it (home/PlayerInfoList.cpp).
struct PlayerInfoSource {
    LongId id;
    int32_t score = 0;
    int32_t secondValue = 0;
    std::unique_ptr<NamedRowRefs> refs; // null: references for an empty name
    bool hasGroup = false;
    LongId groupId;
    String groupName;
    std::array<int32_t, 3> groupValues{}; // groupValue1, groupValue2, groupValue3
};

class PlayerState;

// One PlayerInfo per source entry (id, score as value1, second value as value2, references, the group when
// the entry has one). An empty source gives 80 placeholders for a list without a server: entry c has id
// (c, c), row references of table-43 row c (wrapping), value1 5100 - c below 50 and 5000 + c from 50,
// value2 4, value7 c % 20 and, for c not a multiple of 3, a group (c, c); entry 60 is the current player
// (its id and name, value1 5040).
std::vector<std::unique_ptr<PlayerInfo>> buildPlayerInfoList(const std::vector<PlayerInfoSource>& source,
                                                             const PlayerState* current);

} // namespace ql
