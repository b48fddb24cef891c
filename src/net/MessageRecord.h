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

} // namespace ql
