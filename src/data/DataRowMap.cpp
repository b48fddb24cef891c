#include "data/DataRowMap.h"

#include "core/Hash.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataOverridesTexts.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

using namespace data_override_texts;

DataRowRef::DataRowRef(GameData* row, int column, int offset)
    : rowId_(row != nullptr ? row->getGlobalId() : 0), column_(column), offset_(offset) {
    if (row != nullptr && rowId_ == 0) {
        reportError(String::format(kDetachedRow, row->getName().c_str()));
    }
}

GameData* DataRowRef::getRow() const {
    return rowId_ != 0 ? DataTables::getRowByGlobalId(rowId_) : nullptr;
}

bool DataRowRef::setValue(const String& text, int base, int extra) const {
    GameData* row = getRow();
    CsvRow* csvRow = row != nullptr ? row->getCsvRow() : nullptr;
    CsvTable* table = row != nullptr ? row->getCsvTable() : nullptr;
    if (csvRow == nullptr || table == nullptr) {
        debugLog(String::format(kRowGone, static_cast<int>(rowId_)));
        return false;
    }
    if (column_ < 0 || column_ >= table->getTypedColumnCount()) {
        debugLog(String::format(kBadColumn, column_, row->getName().c_str()));
        return false;
    }
    // Offsets come from outside documents: summed in 64 bits and kept within the row's own lines, so that a
    // value never lands on another row nor grows the table.
    const int64_t element = static_cast<int64_t>(offset_) + base + extra;
    if (element < 0 || element >= row->getLineSpan()) {
        debugLog(String::format(kBadElement, static_cast<long long>(element), row->getName().c_str()));
        return false;
    }
    table->setCell(text, column_, csvRow->getFirstLine() + static_cast<int>(element));
    return true;
}

uint64_t DataRowMap::hashName(const String& name) {
    return fnv1a64(name.c_str(), static_cast<size_t>(name.length()));
}

bool DataRowMap::add(const String& name, const DataRowRef& ref) {
    if (name.isEmpty()) {
        reportError(String(kEmptyName));
        return false;
    }
    if (!entries_.emplace(hashName(name), Entry{name, ref}).second) {
        reportError(String::format(kNameTaken, name.c_str()));
        return false;
    }
    return true;
}

const DataRowRef* DataRowMap::find(const String& name) const {
    auto it = entries_.find(hashName(name));
    // Another name of the same hash is no match.
    return it != entries_.end() && it->second.name == name ? &it->second.ref : nullptr;
}

} // namespace ql
