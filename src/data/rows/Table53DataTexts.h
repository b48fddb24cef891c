#pragma once

#include "data/RowColumns.h"

// The columns of table 53 (Table53Data.h). Table52Row names a row of table 52, Table52Rows a list of them.
// The emote columns: Character names a row of table 16 (empty: an emote of every character), EmoteSlot the
// panel slot it fills by default (0 a character's own emote, -1 none), EmoteDefault marks the slot's
// default; ClipFile and ExportName are the clip the emote (or pin) shows.
#define QL_TABLE53_COLUMNS(X)                                                                                  \
    X(Flag1, "Flag1") X(Flag2, "Flag2") X(Table52Row, "Table52Row") X(Table52Rows, "Table52Rows")              \
    X(Character, "Character") X(EmoteSlot, "EmoteSlot") X(EmoteDefault, "EmoteDefault") X(ClipFile, "ClipFile") \
    X(ExportName, "ExportName")

namespace ql::table53_texts {

enum Column : int { QL_TABLE53_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE53_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table53_texts
