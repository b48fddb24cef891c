/*
 * Holds each table's columns once, as a macro that applies X to every column. The enums and name
 * arrays below expand these lists, and the row classes expand them again for accessors and typed
 * definitions. One edit to a list therefore changes ids, names, accessors and definitions
 * together, and they stay in the same order.
 */
#pragma once

#include "data/ColumnRow.h"

// The columns of the tables whose rows are read cell by cell, first group (CellRowsGroup1.h): X(Id,
// "Name", Type), one accessor get<Id> per column. Tables 13, 19 and 55 keep plain rows and have no list.

#define QL_TABLE08_COLUMNS(X) X(Text1, "Text1", Text)

// The backslashes join these lines before comments are removed, so a line comment placed inside a
// list would swallow the columns after it.
#define QL_TABLE11_COLUMNS(X)                                                                                  \
    X(Text1, "Text1", Text) X(Text2, "Text2", Text) X(Text3, "Text3", Text) X(Text4, "Text4", Text)            \
    X(Text5, "Text5", Text) X(Text6, "Text6", Text) X(Text7, "Text7", Text)

// The number in a name counts columns of that type and is not the column's id: Text1 follows Int1
// to Int3, so its id is 3, and Int4 has id 4.
#define QL_TABLE26_COLUMNS(X)                                                                                  \
    X(Int1, "Int1", Int) X(Int2, "Int2", Int) X(Int3, "Int3", Int) X(Text1, "Text1", Text) X(Int4, "Int4", Int) \
    X(Int5, "Int5", Int) X(Int6, "Int6", Int) X(Int7, "Int7", Int) X(Int8, "Int8", Int) X(Int9, "Int9", Int)   \
    X(Int10, "Int10", Int) X(Text2, "Text2", Text) X(Int11, "Int11", Int) X(Int12, "Int12", Int)               \
    X(Int13, "Int13", Int) X(Text3, "Text3", Text) X(Text4, "Text4", Text) X(Text5, "Text5", Text)             \
    X(Text6, "Text6", Text) X(Text7, "Text7", Text) X(Text8, "Text8", Text) X(Text9, "Text9", Text)            \
    X(Text10, "Text10", Text) X(Text11, "Text11", Text) X(Int14, "Int14", Int) X(Int15, "Int15", Int)          \
    X(Int16, "Int16", Int) X(Flag1, "Flag1", Bool) X(Flag2, "Flag2", Bool) X(Flag3, "Flag3", Bool)             \
    X(Int17, "Int17", Int) X(Int18, "Int18", Int) X(Text12, "Text12", Text) X(Flag4, "Flag4", Bool)            \
    X(Flag5, "Flag5", Bool) X(Int19, "Int19", UncheckedInt) X(Int20, "Int20", UncheckedInt)

#define QL_TABLE30_COLUMNS(X) X(Text1, "Text1", Text) X(Text2, "Text2", Text)

// Table40Data's own helpers call getFlag1 and getKind, so renaming either of those entries breaks
// them.
#define QL_TABLE40_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1", Bool) X(Kind, "Kind", Int) X(Text1, "Text1", Text) X(Text2, "Text2", Text)               \
    X(Int1, "Int1", Int) X(Int2, "Int2", Int) X(Text3, "Text3", Text) X(Flag2, "Flag2", Bool)                  \
    X(Flag3, "Flag3", Bool)

namespace ql::table08_texts {
// Column names such as Text1 recur in several tables; these enums are unscoped, so a namespace for
// each table keeps the ids apart.
enum Column : int { QL_TABLE08_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE08_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table08_texts

namespace ql::table11_texts {
enum Column : int { QL_TABLE11_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE11_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table11_texts

namespace ql::table26_texts {
enum Column : int { QL_TABLE26_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE26_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table26_texts

namespace ql::table30_texts {
enum Column : int { QL_TABLE30_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE30_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table30_texts

namespace ql::table40_texts {
// kColumnCount comes after the last column and so equals their number, here 9 with ids 0 to 8. It
// sizes the class's arrays and must stay last.
enum Column : int { QL_TABLE40_COLUMNS(QL_TYPED_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE40_COLUMNS(QL_TYPED_COLUMN_TEXT)};
} // namespace ql::table40_texts
