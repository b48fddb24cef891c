#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"

// The rows of data table 24: play settings of a clip (its file, start and end positions, a percent
// factor, three times in milliseconds, a flag and a marker list). Table-44 rows name them, one per
// animation slot of a displayed model; the model display binds a clip player to each.
//
// Unlike most rows, a table-24 row copies its cells into members on every reference pass and can write
// changed values back into its CSV record, so that the table can be saved; a setter whose column is missing
// adds it. Columns are read by name on every call (the table may gain columns while it is edited). The row
// keeps a list of listeners (the bound players, not owned) and calls each with -1 after every reference
// pass, which is how players pick up a reloaded table; a player must remove itself before it goes away.
//
// Main thread only, like every row.

namespace ql {

class CsvRow;
class ResourceLoadBatch;

class Table24Data;

// What a bound clip player hears from its row.
class Table24Listener {
public:
    virtual ~Table24Listener() = default;
    // After every reference pass of the row, with -1.
    virtual void onClipSettingsChanged(int32_t change) = 0;
    // The row is being destroyed (its table unloaded): the listener lets go of it and never calls it again.
    virtual void onRowGone(Table24Data& row) { (void)row; }
};

// The current settings of a clip player, for Table24Data::storeSettings.
class ClipPlayerSettings {
public:
    virtual ~ClipPlayerSettings() = default;
    virtual float getStartPosition() const = 0;
    virtual float getEndPosition() const = 0;
    // The speed factor (1.0 plays at the clip's own speed).
    virtual float getFactor() const = 0;
    // Time i (0 to 2) in seconds.
    virtual float getTimeSeconds(int i) const = 0;
    virtual bool getFlag() const = 0;
    virtual String getMarkerText() const = 0;
};

class Table24Data : public GameData {
public:
    static constexpr int32_t kChangedByReload = -1;

    explicit Table24Data(DataTable* table);
    ~Table24Data() override;

    void reset() override;
    void prepare() override;
    void createReferences() override;
    void finishReferences() override;

    // Listeners are called in the order they were added; adding one twice writes a debug line and keeps one.
    void addListener(Table24Listener* listener);
    // Removes a listener (nothing when it is not registered).
    void removeListener(Table24Listener* listener);
    int getListenerCount() const { return listeners.count(); }
    void notifyListeners();

    // Each stores the member, then the cell on the record's first line (adding the column when missing).
    void setFile(const String& text);
    void setMarkers(const String& text);
    void setStart(int32_t value);
    void setEnd(int32_t value);
    void setInt3(int32_t value);
    void setPercent(int32_t value);
    void setTime1(int32_t value);
    void setTime2(int32_t value);
    void setTime3(int32_t value);
    void setFlag1(bool value);

    // Writes a player's current settings into the row: start and end (truncated), the percent (0 for a
    // factor of exactly 1.0, else factor x 100 rounded), the three times in milliseconds (truncated), the
    // flag and the markers. File and Int3 are left as they are.
    void storeSettings(const ClipPlayerSettings& player);

    // Fills a new record: name in column 0, the file, Start, End and Int3 -1, Percent and the times 0, Flag1
    // false, no markers (missing columns are added).
    static void writeDefaults(CsvRow& record, const String& name, const String& file);
    // Queues the clip file of the row named `name` (found in table 24; a miss is reported naming the
    // requester) into the batch, below the clip folder. Nothing for a missing row or an empty file; a file
    // name that would leave the folder (absolute, "..", backslash) is reported and not queued.
    static void queueFile(ResourceLoadBatch& batch, const String& name, const GameData* requester);
    // The path queueFile uses for a file name.
    static String clipPath(const String& file);

    String file;
    int32_t start = 0;
    int32_t end = 0;
    int32_t int3 = -1;
    int32_t percent = 0;
    int32_t time1 = 0;
    int32_t time2 = 0;
    int32_t time3 = 0;
    bool flag1 = false;
    String markers;
    // The flags a model playing the clip shows (AnimationFlags: a bit set, 0 by default; bit 8 lets the
    // battle view hold the skin's ammunition effect on a character whose main attack is full).
    int32_t animationFlags = 0;
    Array<Table24Listener*> listeners;

private:
    void resetMembers();
    // Tells every listener the row is gone (Table24Listener::onRowGone) and forgets them.
    void tellListenersGone();
};

// DataTables::findInTable of table 24, typed (null when table 24 is not made of Table24Data rows).
Table24Data* findInTable24(const String& name, const GameData* requester);

} // namespace ql
