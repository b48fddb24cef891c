/*
 * Checks table-24 rows in both directions: cells copied into members by the reference pass, and
 * members written back to the record by setters and by storing a player's values. The fixture's
 * clip finds a row by name, and two small classes act as the listener and the player that the rows
 * work with. Listeners hear each reference pass and are told when their row goes, so one that dies
 * before its row must be removed first. The last tests cover default records and the queueing of
 * clip files.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EntryRowsTestSupport.h"
#include "data/CsvTable.h"
#include "data/ResourceLoadBatch.h"
#include "data/rows/Table24Data.h"

namespace ql::test {
namespace {

class Table24DataTest : public EntryRowsTest {
protected:
    static Table24Data* clip(const char* name) { return findInTable24(String(name), nullptr); }
};

// Records each call with its own tag.
class RecordingListener : public Table24Listener {
public:
    // The list is held by reference and shared, so entries of several listeners stand in the order
    // of the calls. It must outlive the listener. A change of -1 heard by "a" is recorded as
    // "a-1".
    RecordingListener(std::vector<std::string>& calls, const char* tag) : calls_(calls), tag_(tag) {}
    void onClipSettingsChanged(int32_t change) override { calls_.push_back(tag_ + std::to_string(change)); }
    void onRowGone(Table24Data& row) override { calls_.push_back(tag_ + " lost " + row.getName().c_str()); }

private:
    std::vector<std::string>& calls_;
    std::string tag_;
};

class FixedPlayer : public ClipPlayerSettings {
public:
    // Public, so that a test sets just what it needs; the defaults are a player with factor 1 and
    // everything else zero or empty.
    float start = 0.0f, end = 0.0f, factor = 1.0f;
    float times[3] = {};
    bool flag = false;
    const char* markers = "";
    float getStartPosition() const override { return start; }
    float getEndPosition() const override { return end; }
    float getFactor() const override { return factor; }
    // No range check: the index must be 0, 1 or 2.
    float getTimeSeconds(int i) const override { return times[i]; }
    bool getFlag() const override { return flag; }
    String getMarkerText() const override { return String(markers); }
};

TEST_F(Table24DataTest, MembersAreCopiedFromTheCells) {
    ErrorCounter errors;
    loadAndResolve({24});
    EXPECT_EQ(errors.count(), 0);
    const Table24Data* run = clip("run");
    EXPECT_EQ(run->file, "knight_run.clip");
    EXPECT_EQ(run->start, 2);
    EXPECT_EQ(run->end, 40);
    EXPECT_EQ(run->int3, 7);
    EXPECT_EQ(run->percent, 150);
    EXPECT_EQ(run->time1 + run->time2 + run->time3, 600);
    EXPECT_TRUE(run->flag1);
    EXPECT_EQ(run->markers, "10;hit:20");

    const Table24Data* idle = clip("idle");
    EXPECT_EQ(idle->end, -1);
    EXPECT_EQ(idle->int3, -1); // empty cell: the default stays
    EXPECT_EQ(idle->time1, 0);
    EXPECT_EQ(idle->markers, "");
}

// An empty Int3 cell leaves the member alone, while members whose columns are missing fall back to
// 0 or an empty text. A row kept over a reload can therefore still carry an Int3 that its file no
// longer has.
TEST_F(Table24DataTest, ReloadWithAnEmptiedInt3CellKeepsTheEarlierValue) {
    loadAndResolve({24});
    Table24Data* run = clip("run");
    ASSERT_EQ(run->int3, 7);
    loadText(24, "Name,File,Int3\nString,String,Int\nrun,other.clip,\n");
    DataTables::resolveReferences();
    EXPECT_EQ(run->int3, 7);
    EXPECT_EQ(run->file, "other.clip");
    EXPECT_EQ(run->end, 0); // no End column
    EXPECT_EQ(run->markers, "");

    // The reloaded file has no End column. The setter adds it with type Int before writing, so the
    // value reaches the record and not just the member.
    run->setEnd(12); // adds the column
    CsvTable* table = run->getCsvTable();
    const int end = table->getColumnIndex("End");
    ASSERT_GE(end, 0);
    EXPECT_EQ(table->getColumnType(end), CsvColumnType::Int);
    EXPECT_EQ(run->getCsvRow()->getIntByName("End"), 12);
    EXPECT_EQ(run->end, 12);

    run->reset();
    EXPECT_EQ(run->int3, -1) << "only a reset gives the default back";
}

TEST_F(Table24DataTest, SettersWriteTheRecordSoThatAReferencePassReadsThemBack) {
    loadAndResolve({24});
    Table24Data* idle = clip("idle");
    idle->setFile(String("new.clip"));
    idle->setStart(3);
    idle->setInt3(4);
    idle->setPercent(75);
    idle->setTime2(250);
    idle->setFlag1(true);
    idle->setMarkers(String("5"));
    // This pass copies the cells into the members again. A setter that changed only the member
    // would lose its value here.
    DataTables::resolveReferences();
    EXPECT_EQ(idle->file, "new.clip");
    EXPECT_EQ(idle->start, 3);
    EXPECT_EQ(idle->int3, 4);
    EXPECT_EQ(idle->percent, 75);
    EXPECT_EQ(idle->time2, 250);
    EXPECT_TRUE(idle->flag1);
    EXPECT_EQ(idle->markers, "5");
    // The neighbouring row shows that the setters wrote to their own record only.
    EXPECT_EQ(clip("run")->file, "knight_run.clip");
}

TEST_F(Table24DataTest, StoreSettingsWritesAPlayersValues) {
    loadAndResolve({24});
    Table24Data* run = clip("run");
    struct Case {
        float factor;
        int percent;
    };
    // Factor 1 is stored as 0, as is factor 0. Other factors become whole percent: 1.25 gives 125
    // and 0.504 gives 50.
    for (const Case& c : {Case{1.0f, 0}, Case{1.25f, 125}, Case{0.504f, 50}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.factor);
        FixedPlayer player;
        // Positions lose their fraction toward zero, so 3.9 gives 3 and -1.5 gives -1. Times go
        // from seconds to thousandths the same way: 1.0019 gives 1001.
        player.start = 3.9f;
        player.end = -1.5f;
        player.factor = c.factor;
        player.times[0] = 0.25f;
        player.times[1] = 1.0019f;
        player.times[2] = 0.0f;
        player.flag = false;
        player.markers = "1;b:2";
        run->storeSettings(player);
        EXPECT_EQ(run->percent, c.percent);
        EXPECT_EQ(run->start, 3);
        EXPECT_EQ(run->end, -1);
        EXPECT_EQ(run->time1, 250);
        EXPECT_EQ(run->time2, 1001);
        EXPECT_EQ(run->time3, 0);
        EXPECT_FALSE(run->flag1);
        // Record and member are both checked, since the next reference pass would overwrite a
        // member that differs from its cell.
        EXPECT_EQ(run->getCsvRow()->getStringByName("Markers"), "1;b:2");
        EXPECT_EQ(run->getCsvRow()->getIntByName("Percent"), c.percent);
        EXPECT_EQ(run->int3, 7); // Int3 and File are not written
        EXPECT_EQ(run->file, "knight_run.clip");
    }
    // Converting such floats to an integer directly is undefined in C++. Not-a-number has to give
    // 0, and a value that is too large the highest int32.
    FixedPlayer broken;
    broken.start = std::numeric_limits<float>::quiet_NaN();
    broken.end = 1e30f;
    run->storeSettings(broken);
    EXPECT_EQ(run->start, 0);
    EXPECT_EQ(run->end, std::numeric_limits<int32_t>::max());
}

TEST_F(Table24DataTest, ListenersHearEveryReferencePassOnceInOrder) {
    loadAndResolve({24});
    Table24Data* run = clip("run");
    std::vector<std::string> calls;
    RecordingListener a(calls, "a"), b(calls, "b");
    run->addListener(&a);
    run->addListener(&b);
    const int debugLines = getDebugLogCount();
    // Adding a listener twice leaves one registration and writes one debug line, so a pass does
    // not call it twice.
    run->addListener(&a);
    EXPECT_EQ(getDebugLogCount(), debugLines + 1);
    EXPECT_EQ(run->getListenerCount(), 2);

    DataTables::resolveReferences();
    EXPECT_EQ(calls, (std::vector<std::string>{"a-1", "b-1"}));
    run->removeListener(&a);
    calls.clear();
    DataTables::resolveReferences();
    EXPECT_EQ(calls, (std::vector<std::string>{"b-1"}));
    // b is a local, and the row lives on after this test body; a listener left in would be called
    // when the row is reset.
    run->removeListener(&b);
}

// A table that unloads its rows resets each before it goes: whoever still listens is told then, so that a
// player outliving the data set never reaches back into a row that is gone.
TEST_F(Table24DataTest, ListenersAreToldWhenTheTableUnloadsTheirRow) {
    loadAndResolve({24});
    Table24Data* run = clip("run");
    ASSERT_NE(run, nullptr);
    std::vector<std::string> calls;
    RecordingListener a(calls, "a");
    run->addListener(&a);
    // After this the row is gone, so run must not be used again, not even to remove the listener.
    DataTables::getTable(24)->unloadRows();
    EXPECT_EQ(calls, (std::vector<std::string>{"a lost run"}));
}

TEST_F(Table24DataTest, WriteDefaultsFillsANewRecordAddingColumns) {
    loadText(24, "Name,File\nString,String\nfirst,a.clip\n");
    CsvTable* table = DataTables::getTable(24)->getCsvTable();
    CsvRow* record = table->addRow();
    // The table starts with Name and File only, so the other columns are added while the record is
    // filled.
    Table24Data::writeDefaults(*record, String("fresh"), String("fresh.clip"));
    EXPECT_EQ(record->getName(), "fresh");
    EXPECT_EQ(record->getStringByName("File"), "fresh.clip");
    EXPECT_EQ(record->getIntByName("Start"), -1);
    EXPECT_EQ(record->getIntByName("End"), -1);
    EXPECT_EQ(record->getIntByName("Int3"), -1);
    // Checks the cell itself, because reading an empty one as a number could not be told from a
    // written 0.
    EXPECT_FALSE(record->isEmptyAt("Percent", 0));
    EXPECT_EQ(record->getIntByName("Time3"), 0);
    EXPECT_FALSE(record->getBoolByName("Flag1"));
    EXPECT_GE(table->getColumnIndex("Markers"), 0);
    // Adding columns must leave the cells of existing rows as they were.
    EXPECT_EQ(table->getRow(0)->getStringByName("File"), "a.clip");
}

TEST_F(Table24DataTest, QueueFileAddsTheClipPathOfANamedRow) {
    loadText(24, "Name,File\nString,String\nrun,knight/run.clip\nrooted,/idle.clip\nnone,\nescape,../secret\n");
    DataTables::resolveReferences();
    ResourceLoadBatch batch;
    // The path is the file cell under animations/, with a single slash between: both
    // knight/run.clip and /idle.clip end up below that folder.
    Table24Data::queueFile(batch, String("run"), nullptr);
    Table24Data::queueFile(batch, String("rooted"), nullptr);
    EXPECT_TRUE(batch.contains("animations/knight/run.clip"));
    EXPECT_TRUE(batch.contains("animations/idle.clip"));

    ErrorCounter errors;
    // A row without a file queues nothing and is no error.
    Table24Data::queueFile(batch, String("none"), nullptr);
    EXPECT_EQ(errors.count(), 0);
    // A path that climbs out with .. is reported and not queued.
    Table24Data::queueFile(batch, String("escape"), nullptr);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(batch.contains("animations/../secret"));
    Table24Data::queueFile(batch, String("nobody"), nullptr);
    EXPECT_EQ(errors.count(), 1); // no requester: a silent miss
}

} // namespace
} // namespace ql::test
