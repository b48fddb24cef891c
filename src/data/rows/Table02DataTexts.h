#pragma once

#include "data/RowColumns.h"

// The columns of table 2, the purchase offers (Table02Data.h). Column 0 is the product name. None of them
// is required: a missing column reads false, 0 or the empty text. OptionalInt is read only when the file
// has it.
#define QL_TABLE02_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Flag2, "Flag2") X(Flag3, "Flag3") X(Flag4, "Flag4") X(Amount, "Amount")               \
    X(PurchaseValue, "PurchaseValue") X(Text1, "Text1") X(Int1, "Int1") X(Int2, "Int2") X(Int3, "Int3")        \
    X(Int4, "Int4") X(Int5, "Int5") X(Int6, "Int6") X(Int7, "Int7") X(Category, "Category") X(Flag5, "Flag5")  \
    X(Int8, "Int8") X(IconFrame, "IconFrame") X(Text2, "Text2") X(Int9, "Int9") X(Int10, "Int10")              \
    X(OptionalInt, "OptionalInt") X(Text3, "Text3") X(Flag6, "Flag6") X(Flag7, "Flag7")                       \
    X(Purchasable, "Purchasable")

namespace ql::table02_texts {

enum Column : int { QL_TABLE02_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE02_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table02_texts
