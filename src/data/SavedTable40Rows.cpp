/*
 * Stores a list of ids as separated decimal text in a keychain entry, and builds a selection of
 * rows from it. Saved ids come first, in their saved order; candidates from the table then fill
 * the remaining places in ascending getInt1 order. The environment name must be set beforehand:
 * while it is empty, loading adds nothing and saving returns false, so a selection consists of
 * candidates alone.
 */
#include "data/SavedTable40Rows.h"

#include <charconv>
#include <string>
#include <string_view>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/rows/CellRowsGroup1.h"

namespace ql {

namespace {

constexpr int kTable = 40;
constexpr int32_t kWantedKind = 3;

String& environmentName() {
    // Constructed on first use, so the name can be set or read even during static initialisation.
    static String name;
    return name;
}

} // namespace

void setSavedIdEnvironment(const String& name) { environmentName() = name; }

const String& savedIdEnvironment() { return environmentName(); }

void loadSavedIdList(Array<int32_t>& ids) {
    if (savedIdEnvironment().isEmpty() || !keychainEntryExists(savedTable40RowsKey())) {
        return;
    }
    const String value = readKeychainEntry(savedTable40RowsKey());
    std::string_view rest = value.view();
    // The limit counts ids already in the array, so a caller passing a filled array gets fewer new
    // ones.
    while (!rest.empty() && ids.count() < kMaxSavedTable40Ids) {
        const size_t end = rest.find(kSavedTable40Separator);
        const std::string_view piece = rest.substr(0, end);
        // After the last piece no separator is found, and emptying rest ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        int32_t id = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
        // The whole piece must be a number that fits: "12x", an empty piece or an overflowing
        // value is skipped, and reading goes on with the next piece.
        if (!piece.empty() && ec == std::errc() && ptr == piece.data() + piece.size()) {
            ids.add(id);
        }
    }
}

namespace {

Table40Data* table40Row(int index) {
    return DataTables::getRowAs<Table40Data>(kTable, index);
}

} // namespace

// The environment name is part of the key, so each environment keeps its own list.
String savedTable40RowsKey() { return String(kSavedTable40Prefix, savedIdEnvironment()); }

bool saveTable40RowIds(const Array<int32_t>& ids) {
    if (savedIdEnvironment().isEmpty()) {
        return false;
    }
    std::string text;
    for (int i = 0; i < ids.count(); ++i) {
        if (i > 0) {
            text += kSavedTable40Separator;
        }
        text += std::to_string(ids[i]);
    }
    return writeKeychainEntry(savedTable40RowsKey(), String(text.c_str()));
}

void collectTable40Candidates(Array<GameData*>& list) {
    DataTable* table = DataTables::getTable(kTable);
    if (table == nullptr) {
        return;
    }
    // Sorting is confined to the rows added by this call; entries already in the list stay in
    // front, and the cast below never touches them.
    const int start = list.count();
    for (int i = 0; i < table->rowCount(); ++i) {
        Table40Data* row = table40Row(i);
        if (row == nullptr || !row->isFlag1Clear() || row->getKind() != kWantedKind || row->getInt1() == 0) {
            continue;
        }
        const int32_t value = row->getInt1();
        int at = list.count();
        // The strict comparison keeps rows of equal value in table order: values 5, 2, 5 end up as
        // 2, first 5, second 5.
        while (at > start && static_cast<Table40Data*>(list[at - 1])->getInt1() > value) {
            --at;
        }
        list.insert(at, row);
    }
}

void selectSavedTable40Rows(Array<GameData*>& result, int wanted) {
    if (result.count() >= wanted) {
        return;
    }
    DataTable* table = DataTables::getTable(kTable);
    const int rowCount = table != nullptr ? table->rowCount() : 0;
    Array<int32_t> ids;
    ids.reserve(10);
    loadSavedIdList(ids);
    for (int32_t id : ids) {
        // An id below the row count is taken as a row index, anything else as a global id: with 20
        // rows, 19 is an index and 20 goes to the global lookup. The kind is tested just for
        // indices.
        if (id >= 0 && id < rowCount) {
            Table40Data* row = table40Row(id);
            if (row != nullptr && row->getKind() == kWantedKind) {
                result.add(row);
            }
        } else if (GameData* row = DataTables::getRowByGlobalId(id); row != nullptr) {
            result.add(row);
        }
        if (result.count() >= wanted) {
            return;
        }
    }
    Array<GameData*> candidates;
    candidates.reserve(10);
    collectTable40Candidates(candidates);
    for (GameData* row : candidates) {
        if (result.count() >= wanted) {
            break;
        }
        // A row already taken from the saved ids can turn up again as a candidate, and is not
        // added twice.
        if (result.indexOf(row) < 0) {
            result.add(row);
        }
    }
}

const GameData* firstTable40RowOfKind(int32_t kind) {
    const DataTable* table = DataTables::getTable(40);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        // A row of another class casts to null and is passed over.
        const auto* row = dynamic_cast<const Table40Data*>(table->rowAt(i));
        if (row != nullptr && row->getKind() == kind) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
