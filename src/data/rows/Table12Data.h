#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table12DataTexts.h"

// The rows of table 12, the music: one row per piece, with one track per line of the row (its file and
// per-track settings) and a fallback music row that the sound player plays instead when a track's file is
// not there. A row may name itself or form a cycle through fallbackMusic: whoever follows it must stop.

namespace ql {

class ResourceLoadBatch;

class Table12Data : public ColumnRow<Table12Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table12_texts::Column;

    bool isDisabled() const { return cellBool(Col::kDisabled); }
    QL_TEXT_CELL(Text1)

    // Tracks: an index outside the row's lines is reported and reads the default.
    int getTrackCount() const { return cellArraySize(Col::kTrackFiles); }
    String getTrackFile(int i) const { return cellTextAt(Col::kTrackFiles, i); }
    bool isOptionalTrack(int i) const { return cellBoolAt(Col::kOptionalTrack, i); }
    int32_t getVolumePercent(int i) const { return cellIntAt(Col::kVolumePercent, i); }
    bool isLoop(int i) const { return cellBoolAt(Col::kLoop, i); }
    int32_t getPlayCount(int i) const { return cellIntAt(Col::kPlayCount, i); }
    int32_t getFadeSeconds(int i) const { return cellIntAt(Col::kFadeSeconds, i); }
    int32_t getLengthSeconds(int i) const { return cellIntAt(Col::kLengthSeconds, i); }
    // The tracks that are not optional, and the index of the n-th of them (from 0); 0 when there are not
    // that many.
    int countRequiredTracks() const;
    int getRequiredTrackIndex(int n) const;

    // Adds every non-empty track file of the row, in order, to the batch (nothing for a null row).
    static void queueTrackFiles(ResourceLoadBatch& batch, const Table12Data* row);

    RowRef<Table12Data> fallbackMusic;

    static const ColumnDef<Table12Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table12Data, Col::kColumnCount> sColumns;
};

// The music row of that name, asked for by requester (a miss is reported naming it); null when table 12
// is missing or holds rows of another class.
Table12Data* findInTable12(const String& name, const GameData* requester);

} // namespace ql
