#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-28 rows (Table28Data.h): the column names. MinTrack and MinLevel are what a
// row asks of the home before it is offered (the newest progress track, the level from points); EventKind
// and FeatureKind the home conditions it belongs to (an event kind the model offers, a feature kind that
// is not locked); 0 asks nothing. Clip and ClipExport: the clip file and export a collection cell shows.

#define QL_TABLE28_COLUMNS(X)                                                                                  \
    X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3") X(Character, "Character") X(Order, "Order")                \
    X(Flag1, "Flag1") X(Flag2, "Flag2") X(MinTrack, "MinTrack") X(MinLevel, "MinLevel")                      \
    X(EventKind, "EventKind") X(FeatureKind, "FeatureKind") X(Clip, "Clip") X(ClipExport, "ClipExport")

namespace ql::table28_texts {

enum Column : int { QL_TABLE28_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE28_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table28_texts
