#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table04DataTexts.h"

// The rows of data table 4: sound definitions.
//
// A row names one sound: a list of file variants (one per line of the record in the Files column) with,
// per variant, volume and pitch ranges in percent, a priority, an instance limit, a start-delay range in
// ms and whether the file may be absent; plus row-wide flags (loop, escalate, sequential) and two times in
// ms. The row keeps no members: every value is read from its cells when asked for. The sound player
// (SoundPlayPlanner.h) says what each value does.
//
// A per-variant value is read on the variant's own line: a variant for which the column holds no value
// reads 0 (false), never another variant's value. A variant index outside the record is reported and reads
// 0, false or the empty text.
//
// Main thread only.

namespace ql {

class ResourceLoadBatch;

class Table04Data : public GameData {
public:
    explicit Table04Data(DataTable* table) : GameData(table) {}

    void createReferences() override;

    // The number of variants: the array size of Files.
    int getFileCount() const;
    const String& getFile(int i) const;
    bool isOptional(int i) const;
    // The number of variants whose file is not optional.
    int getRequiredFileCount() const;
    // The index of the n-th (from 0) variant whose file is not optional; 0 when there are not that many.
    int getRequiredFileIndex(int n) const;

    int32_t getMinVolume(int i) const { return variantInt(table04_texts::kMinVolume, i); }
    int32_t getMaxVolume(int i) const { return variantInt(table04_texts::kMaxVolume, i); }
    int32_t getMinPitch(int i) const { return variantInt(table04_texts::kMinPitch, i); }
    int32_t getMaxPitch(int i) const { return variantInt(table04_texts::kMaxPitch, i); }
    int32_t getPriority(int i) const { return variantInt(table04_texts::kPriority, i); }
    // The stored limit; 0 means 10 to the sound player.
    int32_t getMaxInstances(int i) const { return variantInt(table04_texts::kMaxInstances, i); }
    int32_t getMinDelay(int i) const { return variantInt(table04_texts::kMinDelay, i); }
    int32_t getMaxDelay(int i) const { return variantInt(table04_texts::kMaxDelay, i); }

    bool isLooping() const { return sColumns.cellBool(*this, table04_texts::kLoop); }
    bool isEscalating() const { return sColumns.cellBool(*this, table04_texts::kEscalate); }
    bool isSequential() const { return sColumns.cellBool(*this, table04_texts::kSequential); }
    int32_t getExtraTime() const { return sColumns.cellInt(*this, table04_texts::kExtraTime); }
    int32_t getBlockTime() const { return sColumns.cellInt(*this, table04_texts::kBlockTime); }
    // The key text (read by a panel screen, and by the keyed rows of table 4).
    const String& getText1() const { return sColumns.cellText(*this, table04_texts::kText1); }

    // Queues the file of every variant whose file name is not empty into the batch; the number of variants
    // (0 for a null row, which queues nothing).
    static int queueFiles(const Table04Data* row, ResourceLoadBatch& batch);

    static const ColumnDef<Table04Data> kColumnDefs[table04_texts::kColumnCount];
    static ColumnTable<Table04Data, table04_texts::kColumnCount> sColumns;

private:
    int32_t variantInt(int column, int i) const;
};

// The row of table 4 with that name (a miss is reported naming the requester, when there is one); null
// when the table is missing or its rows are not Table04Data rows.
Table04Data* findInTable4(const String& name, const GameData* requester);

} // namespace ql
