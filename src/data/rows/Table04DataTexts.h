#pragma once

#include "data/DataTablesTexts.h"
#include "data/RowColumns.h"

// The stored texts of the sound rows (table 4, Table04Data.h): the column names.

namespace ql::table04_texts {

// Per-variant columns hold one value per line of the record (variant i on line i); the others are read
// on the first line. Text1 is the key text by which the keyed rows of table 4 are found (CachedRows.h).
#define QL_TABLE04_COLUMNS(X)                                                                                \
    X(Files, "Files")               /* per variant: the sound file; the variant count */                    \
    X(Optional, "Optional")         /* per variant: the file may be absent on the device */                 \
    X(MinVolume, "MinVolume")       /* per variant: percent */                                              \
    X(MaxVolume, "MaxVolume")       /* per variant: percent, never drawn itself */                          \
    X(MinPitch, "MinPitch")         /* per variant: percent */                                              \
    X(MaxPitch, "MaxPitch")         /* per variant: percent */                                              \
    X(Priority, "Priority")         /* per variant: a larger number gives way first */                      \
    X(MaxInstances, "MaxInstances") /* per variant: simultaneous instances, 0 for 10 */                     \
    X(Loop, "Loop")                                                                                         \
    X(Escalate, "Escalate")         /* variants chosen by a counter that rises on quick repeats */          \
    X(Sequential, "Sequential")     /* variants played in order */                                          \
    X(MinDelay, "MinDelay")         /* per variant: ms */                                                   \
    X(MaxDelay, "MaxDelay")         /* per variant: ms */                                                   \
    X(ExtraTime, "ExtraTime")       /* ms the sound counts as playing after its file ends */                \
    X(BlockTime, "BlockTime")       /* ms during which the row cannot start again */                        \
    X(Text1, "Key")                 /* the key of the keyed rows (data_texts::kTable4KeyColumn) */

enum Column : int { QL_TABLE04_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE04_COLUMNS(QL_COLUMN_TEXT)};

constexpr bool sameText(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
static_assert(sameText(kColumnNames[kText1], data_texts::kTable4KeyColumn),
              "Text1 is the key column of the keyed table-4 rows");

} // namespace ql::table04_texts
