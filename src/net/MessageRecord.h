#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// The record that two server messages share: two ints around a flag, an optional text and a closing int.
//
// Wire form, in order: a (4-byte int), b (packed boolean), c (4-byte int), text (string reference, -1 for
// none, at most kMaxStringLength bytes), d (varint).
//
// Main thread only; one owner (the message that holds it).

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class HomeModelItem;
class Table63Data;

class MessageRecord {
public:
    int32_t a = 0;
    bool b = false;
    int32_t c = 0;
    std::unique_ptr<String> text; // none is sent as null
    int32_t d = 0;

    // Writes the fields (also into a checksum-only sink).
    void encode(ChecksumSink& stream) const;
    // Reads the fields; false when the stream ran out or held a malformed field, and then the record is
    // back to its empty state and the stream's failure is set for the message's decoder.
    bool decode(ByteStream& stream);
    // Back to the empty state.
    void clear();
};

// The first row of table 63 (in table order) whose id (its first column) equals id; null when none or
// when table 63 is not loaded with its row class. The placeholder items of the messages read it.
Table63Data* findTable63RowById(int32_t id);

// The item a card shows in a slot that holds no received item: head {-12345, id, -100,000, 100,000, 0},
// the given row (may be null), -1 as the first int after it, an empty own int list (the price ladder and
// the table-15 rows stay absent), and the six-int record {0, 0, 0, value2, 0, 0} followed by value1, the
// two int columns of the table-63 row with that id (both 1 without such a row). Every other field is
// zero, false or absent. The caller owns the item.
std::unique_ptr<HomeModelItem> makePlaceholderItem(int32_t table63Id, const GameData* row);

} // namespace ql
