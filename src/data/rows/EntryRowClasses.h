#pragma once

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"

// The row classes of the entry tables (5, 10, 15, 21, 23, 24, 28, 29, 45, 48 and 73) and what they share.
//
// registerEntryRowClasses registers each class with the RowFactory for its table; start-up calls it once,
// before the tables load (a second call is refused by the factory and reported).

namespace ql {

void registerEntryRowClasses();

namespace entry_rows {

// Resolves `name` in table `table` into ref the way referenceColumn does: an empty name gives none; a
// miss is reported naming `self` when reportMiss is set and is silent otherwise; a row of a table whose
// rows are of another registered class than T is reported and gives none; plain GameData rows are kept
// untyped (ref.row() gives them, ref.get() is null).
template <class T>
void resolve(RowRef<T>& ref, const GameData& self, const String& name, int table, bool reportMiss) {
    ColumnInfo info;
    info.table = static_cast<int16_t>(table);
    info.silentMiss = !reportMiss;
    // The reader only names the row in its reports.
    GameData& requester = const_cast<GameData&>(self);
    const CellReader reader(requester, &self, -1, "", info);
    bool typed = false;
    GameData* found = reader.findRow(name, rowClassId<T>(), typed);
    ref.set(found, typed);
}

// The same for one element of a list (appended, a null included).
template <class T>
void resolveInto(RowRefList<T>& list, const GameData& self, const String& name, int table, bool reportMiss) {
    RowRef<T> ref;
    resolve(ref, self, name, table, reportMiss);
    list.add(ref.row(), ref.get() != nullptr);
}

} // namespace entry_rows

} // namespace ql
