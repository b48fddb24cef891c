#pragma once

#include "data/RowColumns.h"

// The columns of table 12, the music rows (Table12Data.h). The array columns hold one value per track,
// one track per line of the row. FallbackMusic names a row of table 12.
#define QL_TABLE12_COLUMNS(X)                                                                                  \
    X(Disabled, "Disabled") X(TrackFiles, "TrackFiles") X(OptionalTrack, "OptionalTrack")                      \
    X(VolumePercent, "VolumePercent") X(Loop, "Loop") X(PlayCount, "PlayCount") X(FadeSeconds, "FadeSeconds")  \
    X(LengthSeconds, "LengthSeconds") X(Text1, "Text1") X(FallbackMusic, "FallbackMusic")

namespace ql::table12_texts {

enum Column : int { QL_TABLE12_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE12_COLUMNS(QL_COLUMN_TEXT)};

} // namespace ql::table12_texts
