#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ql {

class ChecksumSink;
class GameData;

// A value and four data rows (none allowed).
struct RowQuad {
    int32_t value = 0;
    const GameData* rows[4] = {nullptr, nullptr, nullptr, nullptr};
    void encode(ChecksumSink& stream) const; // value (varint), then the four rows
};

// Data rows with a value after them.
struct CountedRowList {
    std::vector<const GameData*> rows;
    int32_t value = 0;
    void encode(ChecksumSink& stream) const; // count, rows, value
};

// The record a message body carries once per list entry: a main row, three optional parts (each behind a
// presence boolean), two more rows and a value.
struct RowSetRecord {
    const GameData* mainRow = nullptr;
    std::unique_ptr<RowQuad> rowGroup;
    std::unique_ptr<CountedRowList> rowList;
    std::unique_ptr<std::vector<const GameData*>> extraRows;
    const GameData* firstRow = nullptr;
    const GameData* secondRow = nullptr;
    int32_t value = 0;
    void encode(ChecksumSink& stream) const;
};

// A varint count, then each row as a data reference.
void writeRowArray(const std::vector<const GameData*>& rows, ChecksumSink& stream);
// The first count ints as varints, without a count in front.
void writeIntValues(ChecksumSink& stream, const int32_t* values, int32_t count);

} // namespace ql
