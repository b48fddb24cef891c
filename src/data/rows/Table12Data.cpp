/*
 * Declares the music columns and answers questions about a row's tracks by reading the cells at
 * each call. The number of lines in TrackFiles bounds every loop over tracks. countRequiredTracks
 * and getRequiredTrackIndex apply the same test in the same order, so each n below the count has
 * its own track.
 */
#include "data/rows/Table12Data.h"

#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"

namespace ql {

using namespace table12_texts;

using Row = Table12Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kDisabled),
    textCell<Row>(kTrackFiles),
    boolCell<Row>(kOptionalTrack),
    intCell<Row>(kVolumePercent),
    boolCell<Row>(kLoop),
    intCell<Row>(kPlayCount),
    intCell<Row>(kFadeSeconds),
    intCell<Row>(kLengthSeconds),
    textCell<Row>(kText1),
    referenceColumn<&Row::fallbackMusic>(kFallbackMusic, 12).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

int Table12Data::countRequiredTracks() const {
    const int tracks = getTrackCount();
    int required = 0;
    for (int i = 0; i < tracks; ++i) {
        if (!isOptionalTrack(i)) {
            ++required;
        }
    }
    return required;
}

// With the optional flags false, true, false, n = 1 passes over track 1 and gives 2. n = 2 gives
// 0, which looks the same as finding track 0, so n must be checked against countRequiredTracks()
// first.
int Table12Data::getRequiredTrackIndex(int n) const {
    const int tracks = getTrackCount();
    int seen = 0;
    for (int i = 0; i < tracks; ++i) {
        if (!isOptionalTrack(i)) {
            if (seen == n) {
                return i;
            }
            ++seen;
        }
    }
    return 0;
}

// Optional tracks are queued too, but the files of the fallbackMusic row are not.
void Table12Data::queueTrackFiles(ResourceLoadBatch& batch, const Table12Data* row) {
    if (row == nullptr) {
        return;
    }
    const int tracks = row->getTrackCount();
    for (int i = 0; i < tracks; ++i) {
        const String& file = row->cellTextAt(kTrackFiles, i);
        if (!file.isEmpty()) {
            batch.addPath(file);
        }
    }
}

Table12Data* findInTable12(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table12Data>(name, 12, requester);
}

} // namespace ql
