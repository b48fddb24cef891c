/*
 * Writes the record and its parts to a checksum stream in a fixed field order, with a boolean
 * before each optional part that tells whether its fields follow.
 */
#include "home/RowSetRecord.h"

#include "core/ChecksumSink.h"

namespace ql {

void RowQuad::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
    // No count is written, since there are four rows in each quad; a null row still takes its
    // place.
    for (const GameData* row : rows) {
        stream.writeDataReference(row);
    }
}

void CountedRowList::encode(ChecksumSink& stream) const {
    writeRowArray(rows, stream);
    stream.writeVarInt(value);
}

void RowSetRecord::encode(ChecksumSink& stream) const {
    stream.writeDataReference(mainRow);
    stream.writeBoolean(rowGroup != nullptr);
    if (rowGroup != nullptr) {
        rowGroup->encode(stream);
    }
    stream.writeBoolean(rowList != nullptr);
    if (rowList != nullptr) {
        rowList->encode(stream);
    }
    // An empty list differs from an absent one: it writes true and a count of 0, the absent one
    // only false.
    stream.writeBoolean(extraRows != nullptr);
    if (extraRows != nullptr) {
        writeRowArray(*extraRows, stream);
    }
    stream.writeDataReference(firstRow);
    stream.writeDataReference(secondRow);
    stream.writeVarInt(value);
}

void writeRowArray(const std::vector<const GameData*>& rows, ChecksumSink& stream) {
    stream.writeVarInt(static_cast<int32_t>(rows.size()));
    for (const GameData* row : rows) {
        stream.writeDataReference(row);
    }
}

void writeIntValues(ChecksumSink& stream, const int32_t* values, int32_t count) {
    // A null array writes nothing, whatever count says.
    for (int32_t i = 0; values != nullptr && i < count; ++i) {
        stream.writeVarInt(values[i]);
    }
}

} // namespace ql
