#pragma once

#include <cstdint>

namespace ql {

// Rows of the game-data tables live in the data layer, above core. The byte stream writes and reads
// references to them (ChecksumSink::writeDataReference, ByteStream::readDataReference) through this small
// seam, which the data layer installs once its tables are loaded.
class GameData;

// A GlobalId names one data row: table * kGlobalIdTableFactor + row, table 1..76, row 0..999,999.
// 0 means "no row".
constexpr int32_t kGlobalIdTableFactor = 1'000'000;
constexpr int32_t kFirstDataTable = 1;
constexpr int32_t kLastDataTable = 76;
constexpr int32_t kMaxGlobalId = kLastDataTable * kGlobalIdTableFactor + (kGlobalIdTableFactor - 1);

constexpr bool isValidDataTable(int32_t table) { return table >= kFirstDataTable && table <= kLastDataTable; }
constexpr bool isValidDataRowIndex(int32_t row) { return row >= 0 && row < kGlobalIdTableFactor; }
// True for an id the wire can carry as a reference to a row (0, "no row", is not one).
constexpr bool isValidGlobalId(int32_t id) {
    return id >= kFirstDataTable * kGlobalIdTableFactor && id <= kMaxGlobalId;
}

// Implemented by the data layer. Lookups return null for ids without a row; the rows outlive every stream.
class IDataReferenceResolver {
public:
    virtual ~IDataReferenceResolver() = default;
    // The row with this GlobalId, or null.
    virtual const GameData* getRowByGlobalId(int32_t globalId) const = 0;
    // As getRowByGlobalId, asked of the given table (which may convert an id of another table); or null.
    virtual const GameData* getRowByGlobalIdInTable(int32_t globalId, int32_t table) const = 0;
    // The GlobalId of a row.
    virtual int32_t getGlobalIdOfRow(const GameData& row) const = 0;
};

// The installed resolver (not owned; null removes it). Install it before streams read or write references;
// the pointer itself may be read from any thread.
void setDataReferenceResolver(const IDataReferenceResolver* resolver);
const IDataReferenceResolver* getDataReferenceResolver();

} // namespace ql
