#pragma once

#include "data/ColumnRow.h"

// The columns of the tables whose rows are read cell by cell, second group (CellRowsGroup2.h): X(Id,
// "Name", Type), one accessor get<Id> per column.

// Text3 is an export of the main clip file.
#define QL_TABLE57_COLUMNS(X)                                                                                  \
    X(Text1, "Text1", Text) X(Text2, "Text2", Text) X(Flag1, "Flag1", Bool) X(Text3, "Text3", Text)

#define QL_TABLE60_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1", Bool) X(Flag2, "Flag2", Bool) X(Int1, "Int1", Int) X(Text1, "Text1", Text)               \
    X(Text2, "Text2", Text) X(Flag3, "Flag3", Bool) X(Flag4, "Flag4", Bool) X(Int2, "Int2", Int)               \
    X(Int3, "Int3", Int) X(Flag5, "Flag5", Bool) X(Flag6, "Flag6", Bool) X(Flag7, "Flag7", Bool)               \
    X(Flag8, "Flag8", Bool) X(Flag9, "Flag9", Bool) X(Int4, "Int4", Int)                                      \
    /* the body it gives a character: the height it flies up to, its scale (percent) on the ground and at */ \
    /* that height, and whether its model turns along its flight, steering all the time or only as it  */    \
    /* takes off and rolls */                                                                                 \
    X(MaxHeight, "MaxHeight", UncheckedInt) X(GroundScale, "GroundScale", UncheckedInt)                      \
    X(TopScale, "TopScale", UncheckedInt) X(FlightTurn, "FlightTurn", UncheckedBool)                           \
    X(SteadySteering, "SteadySteering", UncheckedBool)

#define QL_TABLE61_COLUMNS(X) X(Int1, "Int1", Int) X(Int2, "Int2", Int)

#define QL_TABLE63_COLUMNS(X)                                                                                  \
    X(Int1, "Int1", Int) X(Text1, "Text1", Text) X(Text2, "Text2", Text) X(Text3, "Text3", Text)               \
    X(Text4, "Text4", Text) X(Text5, "Text5", Text) X(Int2, "Int2", Int) X(Int3, "Int3", Int)               \
    /* the counted kind's icon: its clip file (Text1 its export) and the exports shown when idle / running */ \
    X(IconFile, "IconFile", UncheckedText) X(IdleExport, "IdleExport", UncheckedText)                        \
    X(RunningExport, "RunningExport", UncheckedText)

#define QL_TABLE67_COLUMNS(X)                                                                                  \
    X(Text1, "Text1", Text) X(Text2, "Text2", Text) X(Text3, "Text3", Text) X(Text4, "Text4", Text)            \
    X(Text5, "Text5", Text) X(Text6, "Text6", Text) X(Text7, "Text7", Text) X(Int1, "Int1", Int)

#define QL_TABLE72_COLUMNS(X)                                                                                  \
    X(Int1, "Int1", Int) X(Int2, "Int2", Int) X(Text1, "Text1", Text) X(Text2, "Text2", Text)

namespace ql::table57_texts {
enum Column : int { QL_TABLE57_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE57_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table57_texts

namespace ql::table60_texts {
enum Column : int { QL_TABLE60_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE60_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table60_texts

namespace ql::table61_texts {
enum Column : int { QL_TABLE61_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE61_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table61_texts

namespace ql::table63_texts {
enum Column : int { QL_TABLE63_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE63_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table63_texts

namespace ql::table67_texts {
enum Column : int { QL_TABLE67_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE67_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table67_texts

namespace ql::table72_texts {
enum Column : int { QL_TABLE72_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE72_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table72_texts
