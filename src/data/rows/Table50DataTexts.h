#pragma once

#include "data/RowColumns.h"

// The stored texts of table 50 (Table50Data.h): the column names and the fixed texts of getTypeText.

namespace ql::table50_texts {

#define QL_TABLE50_COLUMNS(X)                                                                                \
    X(Text1, "Text1") X(Int1, "Int1") X(Int2, "Int2") X(Text2, "Text2") X(Text3, "Text3") X(Text4, "Text4")  \
    X(Text5, "Text5") X(Int3, "Int3") X(Int4, "Int4") X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3")  \
    X(Int5, "Int5") X(Flag4, "Flag4") X(Int6, "Int6") X(Flag5, "Flag5")                                      \
    X(Table17Name1, "Table17Name1") /* the name of a table-17 row */                                        \
    X(Table17Name2, "Table17Name2") /* the name of a table-17 row */                                        \
    X(Flag6, "Flag6") X(Flag7, "Flag7") X(Flag8, "Flag8") X(Int7, "Int7") X(Flag9, "Flag9")                  \
    X(Flag10, "Flag10") X(Int8, "Int8") X(Flag11, "Flag11") X(Flag12, "Flag12") X(Int9, "Int9")              \
    X(Int10, "Int10") X(Int11, "Int11") X(Int12, "Int12") X(Flag13, "Flag13") X(Int13, "Int13")              \
    X(TargetName, "TargetName") /* the name of a row of table 6, 16, 17 or 18 */                            \
    X(Int14, "Int14") X(Int15, "Int15") X(Int16, "Int16") X(Int17, "Int17") X(Int18, "Int18")                \
    X(Int19, "Int19") X(Text6, "Text6") X(Text7, "Text7") X(Text8, "Text8") X(Text9, "Text9")                \
    X(Text10, "Text10")

enum Column : int { QL_TABLE50_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE50_COLUMNS(QL_COLUMN_TEXT)};

// The fixed texts of Table50Data::getTypeText, by type code.
inline constexpr const char kTypeText6A[] = "type6_variant5";
inline constexpr const char kTypeText6B[] = "type6";
inline constexpr const char kTypeText7[] = "type7";
inline constexpr const char kTypeText8A[] = "type8_flagged";
inline constexpr const char kTypeText8B[] = "type8";
inline constexpr const char kTypeText9[] = "type9";
inline constexpr const char kTypeText10[] = "type10";
inline constexpr const char kTypeText11[] = "type11";
inline constexpr const char kTypeText12[] = "type12";
inline constexpr const char kTypeText13[] = "type13";
inline constexpr const char kTypeText15[] = "type15";

} // namespace ql::table50_texts
