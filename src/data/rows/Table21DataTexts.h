#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-21 rows (Table21Data.h): the column names and the two separators.

#define QL_TABLE21_COLUMNS(X)                                                                                  \
    X(Characters1, "Characters1") X(Int1, "Int1") X(Text1, "Text1") X(Characters2, "Characters2")              \
    X(Int2, "Int2") X(Text2, "Text2") X(Int3, "Int3") X(Text3, "Text3") X(Int4, "Int4") X(Int5, "Int5")        \
    X(Character, "Character") X(Int6, "Int6") X(Int7, "Int7") X(Int8, "Int8") X(Text4, "Text4")                \
    X(Amounts, "Amounts")

namespace ql::table21_texts {

enum Column : int { QL_TABLE21_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE21_COLUMNS(QL_COLUMN_TEXT)};

// Between the character names of Characters1 and Characters2 ("knight|archer").
inline constexpr const char kCharacterSeparator[] = "|";
// Between the parts of Amounts: a table-5 row name, its amount, the next name, ... ("gold;5;gems;7").
inline constexpr const char kAmountSeparator[] = ";";

} // namespace ql::table21_texts
