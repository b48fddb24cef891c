/*
 * Answers the home screens' list queries by scanning data tables 16, 23, 52 and 53 and the profile
 * entries. The table-52 queries share forEachUnlockRow and differ only in their filter, while
 * variantIndex and nthVariant share forEachVariant, so an index and its lookup follow the same
 * order. Results are pointers to the tables' own rows, not copies. Nothing is cached, so each
 * query walks its table again.
 */
#include "home/UnlockRows.h"

#include <algorithm>
#include <map>

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/Table52Variants.h"

namespace ql {

namespace {

// Visits the rows in table order and has no early exit. A missing table visits nothing.
template <typename Visit>
void forEachUnlockRow(Visit visit) {
    const DataTable* table = DataTables::getTable(52);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = DataTables::getRow(52, i);
        if (row != nullptr && row->getTableId() == 52) {
            visit(*static_cast<const Table52Data*>(row));
        }
    }
}

bool isHeld(const std::vector<int32_t>& held, int32_t group) {
    return std::find(held.begin(), held.end(), group) != held.end();
}

const Table23Data* asTable23(const GameData* row) {
    return row != nullptr && row->getTableId() == 23 ? static_cast<const Table23Data*>(row) : nullptr;
}

// The table-23 rows of the character and slot, in table order (held ones only unless all).
template <typename Visit>
void forEachVariant(const PlayerState& player, const GameData* character, int32_t slot, bool all, Visit visit) {
    const DataTable* table = DataTables::getTable(23);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const Table23Data* row = asTable23(DataTables::getRow(23, i));
        // Slot and character must both match. The character is compared by address, so it has to
        // be the table's own row.
        if (row == nullptr || row->getParam() != slot ||
            static_cast<const GameData*>(row->getReferencedRow().get()) != character) {
            continue;
        }
        // `all` is tested first and skips the ownership check. The visitor sees only rows that
        // pass, and its false ends the walk.
        if ((all || player.hasItem(row)) && !visit(*row)) {
            return;
        }
    }
}

} // namespace

std::vector<const GameData*> rowsFromNameText(const String& names, const GameData* requester) {
    std::vector<const GameData*> rows;
    int start = 0;
    const int length = names.length();
    int seen = 0;
    // `start <= length` allows one last pass after a trailing separator, which yields an empty
    // name and is skipped. For "a; ;b" the passes give "a", an empty name and "b". When no
    // separator is left, start becomes length + 1 and the loop ends.
    while (start <= length && length > 0) {
        static constexpr char kSeparator[2] = {kNameListSeparator, 0};
        int end = names.indexOf(kSeparator, start);
        if (end < 0) {
            end = length;
        }
        const String name = names.substring(start, end).trim();
        start = end + 1;
        if (name.length() == 0) {
            continue;
        }
        // Empty names were skipped above and do not use up the limit, but unknown names do.
        if (++seen > kMaxNameListNames) {
            reportError(String::format("name list: more than %d names, the rest left out", kMaxNameListNames));
            break;
        }
        // A name written twice is added twice.
        if (const GameData* row = DataTables::findInTable(name, 16, requester); row != nullptr) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<const GameData*> rowsFromNameList(const GameData* row, const String& column) {
    if (row == nullptr || row->findColumn(column) < 0) {
        return {};
    }
    return rowsFromNameText(row->getStringByColumnName(column), row);
}

// Unlike the other list builders here, this one does not look at the hidden flag.
void unlockRowsOfGroup(std::vector<const GameData*>& list, const GameData* row53) {
    if (row53 == nullptr || row53->getTableId() != 53) {
        return;
    }
    forEachUnlockRow([&](const Table52Data& v) {
        if (table52IsListed(&v, row53)) {
            list.push_back(&v);
        }
    });
}

void unlockRowsForLinkedRow(std::vector<const GameData*>& list, const GameData* row,
                            const std::vector<int32_t>& heldGroups) {
    // Without this check a null row would equal the missing link of every unlinked row and list
    // them all.
    if (row == nullptr) {
        return;
    }
    forEachUnlockRow([&](const Table52Data& v) {
        if (table52LinkedRow(&v) == row && !v.getFlag4() && (v.getInt1() != 4 || isHeld(heldGroups, 4))) {
            list.push_back(&v);
        }
    });
}

void unlockRowsUnlinked(std::vector<const GameData*>& list, const std::vector<int32_t>& heldGroups) {
    forEachUnlockRow([&](const Table52Data& v) {
        const bool kindShown = !v.getFlag1() || v.keyword2Code == 5 || v.keyword2Code == 6;
        const bool groupShown = v.getInt1() == -1 || isHeld(heldGroups, v.getInt1());
        if (table52LinkedRow(&v) == nullptr && !v.getFlag4() && kindShown && groupShown) {
            list.push_back(&v);
        }
    });
}

// A null row is a valid argument here: it matches the rows that have no linked row.
void unlockRowsByKind(std::vector<const GameData*>& list, const GameData* row, int32_t kind) {
    forEachUnlockRow([&](const Table52Data& v) {
        if (table52LinkedRow(&v) == row && v.keyword2Code == kind && !v.getFlag4()) {
            list.push_back(&v);
        }
    });
}

// The found check keeps the first match, since the walk cannot stop. Hidden rows can be returned
// too, unlike in unlockRowsByKind.
const GameData* findUnlockRow(int32_t kind, const GameData* row) {
    const GameData* found = nullptr;
    forEachUnlockRow([&](const Table52Data& v) {
        if (found == nullptr && v.keyword2Code == kind && table52LinkedRow(&v) == row) {
            found = &v;
        }
    });
    return found;
}

// Counts the rows passed before the variant itself is reached. If it is third among the counted
// rows the result is 2. With `all` false the result fits nthVariant's n for the same player, slot
// and character.
int32_t variantIndex(const PlayerState& player, const GameData* variant, bool all) {
    const Table23Data* wanted = asTable23(variant);
    int32_t index = 0;
    bool found = false;
    if (wanted != nullptr) {
        forEachVariant(player, wanted->getReferencedRow().get(), wanted->getParam(), all,
                       [&](const Table23Data& row) {
                           if (&row == wanted) {
                               found = true;
                               return false;
                           }
                           ++index;
                           return true;
                       });
    }
    // The separate flag tells a variant at position 0 from one that was not found, as both return
    // 0.
    if (!found) {
        reportError(String::format("variant index: %s is not a variant of its character",
                                   variant != nullptr ? variant->getNameString().c_str() : "(none)"));
        return 0;
    }
    return index;
}

const GameData* nthVariant(const PlayerState& player, int32_t slot, const GameData* character, int32_t n) {
    if (character == nullptr || n < 0) {
        return nullptr;
    }
    const GameData* found = nullptr;
    int32_t left = n;
    forEachVariant(player, character, slot, false, [&](const Table23Data& row) {
        // The decrement comes after the test: n = 2 lets two held rows pass and takes the third.
        if (left-- == 0) {
            found = &row;
            return false;
        }
        return true;
    });
    return found;
}

// Ranges include their start and exclude their end. With widths 100, 50 and 200 for ids 20, 21 and
// 22, a count of 120 lies in 100 to 149 and gives entry 21, while 150 gives entry 22.
ProfileEntry* profileEntryForCount(const HomeModel& model) {
    const ProfileEntry* counter = model.findProfileEntry(20);
    if (counter == nullptr || counter->count < 0) {
        return nullptr;
    }
    // Summed in 64 bits, so that ten large widths cannot overflow.
    int64_t start = 0;
    for (int32_t id = 20; id <= 29; ++id) {
        ProfileEntry* entry = model.findProfileEntry(id);
        // A missing or empty entry takes no range, and the next one starts where the last ended.
        if (entry == nullptr || entry->width <= 0) {
            continue;
        }
        const int64_t end = start + entry->width;
        if (counter->count >= start && counter->count < end) {
            return entry;
        }
        start = end;
    }
    return nullptr;
}

int32_t profileValueAt(const HomeModel& model, int i) {
    const ProfileEntry* entry = model.findProfileEntry(20);
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (entry == nullptr || i < 0 || static_cast<size_t>(i) >= entry->values.size()) {
        return 0;
    }
    return entry->values[static_cast<size_t>(i)];
}

} // namespace ql
