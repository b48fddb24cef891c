/*
 * Exercises small helpers around the tile maps, each on its own: gates that change cells, byte and
 * text forms of records, name lookups, easing curves, file opening, and the failure, log, error
 * and text callbacks. Those callbacks are shared by the whole process, so a test that installs one
 * puts the former or default state back at its end; otherwise later tests would still call into
 * it.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "TileMapTestSupport.h"
#include "battle/TileMap.h"
#include "core/ByteStream.h"
#include "core/FailureHook.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/RowColumns.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table49Data.h"
#include "tilemap/MapServices.h"
#include "tilemap/MapTextLayout.h"

namespace ql::test {
namespace {

TEST(MapServicesTest, GatesOpenAndCloseTheirThreeCells) {
    const TileKindSet kinds = tileMapKinds();
    TileMap map;
    map.initBlank(kinds, 5, 4);
    MapGates gates;
    gates.addGate(7, 1 + 1 * 5);  // (1, 1)
    gates.addGate(7, 3 + 2 * 5);  // (3, 2)
    gates.addGate(8, 0);
    // One call moves both gates with id 7 and leaves the one with id 8 alone, so (0, 0) is still
    // empty below.
    gates.setGate(map, kinds, 7, 0, true); // closed, vertical: the cells above and below
    const auto symbol = [&](int c, int r) { return map.getCell(c, r)->tile->symbol; };
    for (auto [c, r] : {std::pair{1, 0}, {1, 1}, {1, 2}, {3, 1}, {3, 2}, {3, 3}}) {
        EXPECT_EQ(symbol(c, r), 'J') << c << "," << r;
    }
    EXPECT_EQ(symbol(0, 0), '.');
    // The map's changed cells, each with its new kind.
    map.queueTileChange(3, 2, 99); // an entry of a gate cell already queued is replaced, not doubled
    // Indices are column + row * 5. The first gate gives 1, 6 and 11 from top to bottom, the
    // second 8, 13 and 18. The direct queueTileChange adds a second 13 at the end and leaves the
    // gate's own entry in place.
    EXPECT_EQ(map.changedIndices(), (std::vector<int>{1, 6, 11, 8, 13, 18, 13}));
    EXPECT_EQ(map.changedValues(), (std::vector<int>{'J', 'J', 'J', 'J', 'J', 'J', 99}));
    EXPECT_TRUE(map.isChanged());
    gates.setGate(map, kinds, 7, 1, true); // opened: the same cells, their entries now the empty kind
    EXPECT_EQ(symbol(1, 1), '.');
    EXPECT_EQ(map.changedIndices(), (std::vector<int>{1, 6, 11, 8, 13, 18, 13}));
    // Setting the gate again rewrites the first entry for cell 13 and leaves the later one, so 99
    // still comes last when the entries are read in order.
    EXPECT_EQ(map.changedValues(), (std::vector<int>{'.', '.', '.', '.', '.', '.', 99}));
    EXPECT_EQ(gates.gates()[0].state, 1);
    // With false the gate lies along its row, so at cell 0 it would cover -1, 0 and 1; -1 is left
    // out and the other two change.
    gates.setGate(map, kinds, 8, 0, false); // at the first cell: the one before it does not exist
    EXPECT_EQ(symbol(0, 0), 'J');
    EXPECT_EQ(symbol(1, 0), 'J');
}

TEST(MapServicesTest, LayoutExtraBytes) {
    ByteStream out;
    writeMapLayoutExtra(MapLayoutExtra{3, 4, 5, -1, 300}, out);
    const int32_t length = out.getLength();
    ByteStream in(out.getData(), length);
    MapLayoutExtra extra;
    ASSERT_TRUE(readMapLayoutExtra(extra, in));
    EXPECT_EQ(extra.column, 3);
    EXPECT_EQ(extra.value2, -1);
    EXPECT_EQ(extra.value3, 300);
    // One byte short is enough to refuse the record, and column keeps its default of -1 although
    // nearly all the data was there.
    ByteStream cut(out.getData(), length - 1);
    MapLayoutExtra untouched;
    EXPECT_FALSE(readMapLayoutExtra(untouched, cut));
    EXPECT_EQ(untouched.column, -1);
}

TEST(MapServicesTest, LevelIndex) {
    const std::vector<int32_t> thresholds{10, 20, 30};
    // A threshold is the last value of its level: 10 still gives 0 and 11 gives 1. Values past the
    // last threshold stay on the last index, so 35 gives 2. Without thresholds there is no index,
    // hence the -1 below.
    const std::pair<int, int> cases[] = {{5, 0}, {10, 0}, {11, 1}, {20, 1}, {30, 2}, {35, 2}};
    for (auto [value, index] : cases) {
        EXPECT_EQ(levelIndexFor(thresholds, value), index) << value;
    }
    EXPECT_EQ(levelIndexFor({}, 5), -1);
}

// At namespace level because the handler below is a lambda without captures, as a plain function
// pointer requires.
std::string lastFailure;

TEST(MapServicesTest, FailureHandlerGetsTheDetailsLineAndMessage) {
    const FailureHandler keep = [](const char* detailA, const char* detailB, int32_t line, const char* message) {
        lastFailure = std::string(detailA != nullptr ? detailA : "-") + "|" + (detailB != nullptr ? detailB : "-") +
                      "|" + std::to_string(line) + "|" + (message != nullptr ? message : "-");
        // False lets reportFailure return to its caller. The default handler answers true, and
        // then the process ends, as the death check at the end of this test expects.
        return false;
    };
    setFailureHandler(keep);
    EXPECT_EQ(getFailureHandler(), keep);
    reportFailure("map", "cells", 12, nullptr, "cell %d", 42);
    EXPECT_EQ(lastFailure, "map|cells|12|cell 42");
    reportFailure(nullptr, nullptr, 3, nullptr, nullptr);
    EXPECT_EQ(lastFailure, "-|-|3|-");
    setFailureHandler(nullptr);
    EXPECT_EQ(getFailureHandler(), defaultFailureHandler());
    // EXPECT_DEATH runs the call in a child process, so this one survives. The default handler
    // must be back by now, since the one above would let the call return.
    EXPECT_DEATH(reportFailure("map", nullptr, 1, nullptr, "fatal"), "");
}

TEST(MapServicesTest, TheDefaultFailureHandlerReportsDetailAndLineThenTheOriginThenTheMessage) {
    class Lines : public IDebugLogListener {
    public:
        void onLogLine(const String& text, uint32_t) override { last = text.c_str(); }
        std::string last;
    } lines;
    // The listener is a local object registered by its address, so it has to be taken out again
    // before the test returns.
    setDebugLogListener(&lines);
    const struct {
        const char* detailA;
        const char* detailB;
        const char* message;
        const char* text;
    } cases[] = {
        {"writer", "record", "out of room", "failure (record) at line 7 in writer: out of room"},
        {"writer", nullptr, "out of room", "failure () at line 7 in writer: out of room"},
        {nullptr, "record", "out of room", "failure (record) at line 7: out of room"},
        {"writer", "record", nullptr, "failure (record) at line 7 in writer"},
        {nullptr, nullptr, nullptr, "failure () at line 7"},
    };
    for (const auto& c : cases) {
        lines.last.clear();
        EXPECT_TRUE(defaultFailureHandler()(c.detailA, c.detailB, 7, c.message));
        EXPECT_NE(lines.last.find(c.text), std::string::npos) << lines.last;
        // The search above also accepts a longer line, so the fourth text would be found even with
        // a message after it; this check settles whether the message is there.
        EXPECT_EQ(lines.last.find(": out of room") != std::string::npos, c.message != nullptr) << lines.last;
    }
    setDebugLogListener(nullptr);
}

// The tile-set and theme tables report a missing or mistyped column with an empty message and the hook,
// and bind exactly their 61 and 21 checked columns so.
TEST(MapServicesTest, TheTileSetAndThemeTablesReportAMistypedColumnWithAnEmptyMessage) {
    static std::vector<std::string> hooked;
    hooked.clear();
    const ErrorHook previous = errorHook();
    setErrorHook([](const char* text) { hooked.emplace_back(text != nullptr ? text : "(null)"); });
    const std::string csv = "Name,Count,Flag\nString,Int,Bool\nrow,1,true\n";
    CsvSection section(csv.data(), static_cast<int>(csv.size()), String("t.csv"));
    const CsvTable& table = *section.getTable();
    // A column of another type is reported once yet still gives its index, so Count looked up as
    // Text yields 1; a missing name gives -1.
    const struct {
        const char* column;
        CsvColumnType type;
        int index;
        size_t reports;
    } cases[] = {
        {"Count", CsvColumnType::Int, 1, 0},
        {"Flag", CsvColumnType::Bool, 2, 0},
        {"Count", CsvColumnType::Text, 1, 1},  // another type
        {"Flag", CsvColumnType::Int, 2, 1},
        {"Missing", CsvColumnType::Text, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        hooked.clear();
        ColumnInfo info;
        info.type = c.type;
        info.check = ColumnCheck::BareType;
        EXPECT_EQ(row_columns::lookUpColumn(table, c.column, info), c.index);
        ASSERT_EQ(hooked.size(), c.reports);
        if (c.reports > 0) {
            EXPECT_EQ(hooked[0], "");
        }
    }
    setErrorHook(previous);
    const auto bare = [](const auto& defs) {
        int n = 0;
        for (const auto& def : defs) n += def.info.check == ColumnCheck::BareType ? 1 : 0;
        return n;
    };
    EXPECT_EQ(bare(Table47Data::kColumnDefs), 61);
    EXPECT_EQ(bare(Table49Data::kColumnDefs), 21);
}

TEST(MapServicesTest, OpenFileGivesTheFileOrTheErrorNumber) {
    const std::string path = testing::TempDir() + "map_services_open.bin";
    std::FILE* made = std::fopen(path.c_str(), "wb");
    ASSERT_NE(made, nullptr);
    std::fputs("ab", made);
    std::fclose(made);
    struct Case {
        std::string path;
        int result;
    };
    const Case cases[] = {{path, 0}, {path + ".missing", ENOENT}, {testing::TempDir() + "no_dir/x.bin", ENOENT}};
    for (const Case& c : cases) {
        // Starts as a non-null value so that the failing cases show openFile itself writing null;
        // starting from null would hide a missing write.
        std::FILE* file = reinterpret_cast<std::FILE*>(&made); // overwritten either way
        EXPECT_EQ(openFile(file, c.path.c_str()), c.result) << c.path;
        EXPECT_EQ(file != nullptr, c.result == 0) << c.path;
        if (file != nullptr) {
            EXPECT_EQ(std::fgetc(file), 'a'); // opened for reading
            std::fclose(file);
        }
    }
    std::FILE* none = nullptr;
    EXPECT_NE(openFile(none, nullptr), 0);
    EXPECT_EQ(none, nullptr);
    std::remove(path.c_str());
}

TEST(MapServicesTest, EasingEnds) {
    for (EasingKind kind : {EasingKind::Linear, EasingKind::Sine, EasingKind::Exponential, EasingKind::Elastic}) {
        const EasingFamily& f = easingFamily(kind);
        // The arguments are time, start, change and duration: time 0 gives the start, 5, and time
        // 2 of 2 gives 5 + 10 = 15.
        EXPECT_FLOAT_EQ(f.easeIn(0, 5, 10, 2), 5);
        EXPECT_FLOAT_EQ(f.easeOut(0, 5, 10, 2), 5);
        EXPECT_FLOAT_EQ(f.easeInOut(0, 5, 10, 2), 5);
        EXPECT_NEAR(f.easeIn(2, 5, 10, 2), 15, 1e-3);
        EXPECT_NEAR(f.easeOut(2, 5, 10, 2), 15, 1e-3);
        EXPECT_NEAR(f.easeInOut(2, 5, 10, 2), 15, 1e-3);
    }
    EXPECT_EQ(easingFamily(EasingKind::Elastic).easeIn(2, 5, 10, 2), 15.0f); // exactly b + c
    // The elastic curve overshoots below its start early on.
    EXPECT_LT(easingFamily(EasingKind::Elastic).easeIn(1.7f, 0, 10, 2), 0.0f);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Names get their indices in first-insertion order; a missing name is -1 (and no record) until inserted.
TEST(MapServicesTest, NameIndicesRecordsAndPairOrder) {
    NameIndex names;
    EXPECT_EQ(names.nameIndex(String("b")), -1);
    EXPECT_EQ(names.indexOfName(String("b")), 0); // inserted with 0
    EXPECT_EQ(names.nameIndex(String("b")), 0);
    names.setIndex(String("a"), 1);
    EXPECT_EQ(names.indexOfName(String("a")), 1);
    EXPECT_EQ(names.indexOfName(String("b")), 0);
    EXPECT_EQ(names.nameIndex(String("a")), 1);
    int first = 7;
    std::vector<int*> records = {&first};
    EXPECT_EQ(names.recordForName(records, String("b")), &first);
    EXPECT_EQ(names.recordForName(records, String("a")), nullptr); // past the records
    EXPECT_EQ(names.recordForName(records, String("z")), nullptr);
    std::vector<int> elements;
    // The result is a reference into elements, good only until the vector grows again. The name c
    // gets 0 although b already has it, so two names can share an index.
    names.entryForName(elements, String("c")) = 5; // a new name: inserted with 0
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0], 5);
    names.setIndex(String("d"), 4);
    names.entryForName(elements, String("d")) = 6; // the elements grow to the stored index
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[4], 6);
    // These are b, a, c and d; looking up z added nothing.
    EXPECT_EQ(names.size(), 4u);

    using Pair = std::pair<String, String>;
    EXPECT_TRUE(lessTextPair(Pair{String("a"), String("z")}, Pair{String("b"), String("a")}));
    EXPECT_TRUE(lessTextPair(Pair{String("a"), String("a")}, Pair{String("a"), String("b")}));
    EXPECT_FALSE(lessTextPair(Pair{String("a"), String("b")}, Pair{String("a"), String("b")}));

    std::map<int32_t, int32_t> counts = {{0, 4}};
    EXPECT_EQ(resetCountFor(counts, nullptr), 0);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(rowTextKey(nullptr), String());
    EXPECT_EQ(tileKindIntColumn(nullptr), 0);

    std::string heard;
    defaultTextCallback()("ignored", 7); // none set yet: nothing
    // Captures heard by reference, so the function is cleared again below before heard goes out of
    // scope.
    defaultTextCallback().function = [&heard](const char* text, size_t length) { heard.assign(text, length); };
    defaultTextCallback()("hello", 4);
    EXPECT_EQ(heard, "hell");
    EXPECT_EQ(&defaultTextCallback(), &defaultTextCallback()); // one for the process
    defaultTextCallback().function = nullptr;
    EXPECT_STREQ(stateLabel(0), "idle");
    EXPECT_STREQ(stateLabel(3), "locked");
    EXPECT_STREQ(stateLabel(4), state_labels::kDefaultStateLabel); // reported
    EXPECT_STREQ(stateLabel(-1), state_labels::kDefaultStateLabel);
    // A record is written as its value, a colon and its list, with a semicolon after each entry,
    // the last included: 3 holding 1 and 2, where 2 holds 5, gives {3:{1:};{2:{5:};};}.
    const struct {
        NestedRecord record;
        const char* text;
    } nestedRecords[] = {
        {{7, {}}, "{7:}"}, // an empty list
        {{3, {{1, {}}, {2, {{5, {}}}}}}, "{3:{1:};{2:{5:};};}"},
        {{1, {{2, {}}, {3, {{4, {}}, {5, {}}}}, {6, {}}}}, "{1:{2:};{3:{4:};{5:};};{6:};}"},
        {{-8, {{0, {{0, {{0, {}}}}}}, {9, {}}}}, "{-8:{0:{0:{0:};};};{9:};}"}, // back up three levels at once
    };
    for (const auto& r : nestedRecords) {
        EXPECT_EQ(recordListText(r.record), String(r.text));
    }
    NamedBlockRecord record;
    // The block is zero from construction on; reset brings that state back and empties the map
    // too.
    EXPECT_EQ(record.block[1023], 0);
    record.first[String("k")] = String("v");
    record.block[5] = 9;
    record.reset();
    EXPECT_TRUE(record.first.empty());
    EXPECT_EQ(record.block[5], 0);
}

// A record nested far deeper than the call stack could follow level by level is written whole, on a small
// stack: one call per level would need far more than the stack it is written on here, and crash.
TEST(MapServicesTest, ARecordNestedTwentyThousandDeepIsWrittenWholeOnASmallStack) {
    constexpr int kDepth = 20000;
    NestedRecord root;
    NestedRecord* at = &root;
    // Each list gets a single entry, so it doesn't grow again and the pointer to that entry stays
    // valid while the chain is built.
    for (int i = 0; i < kDepth; ++i) {
        at->value = i;
        at->list.emplace_back();
        at = &at->list.back();
    }
    struct Job {
        const NestedRecord* record;
        std::string text;
    } job{&root, {}};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 65536 bytes for 20001 records leave about 3 bytes each, far too little for a call frame per
    // level.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* data) -> void* {
                      auto* j = static_cast<Job*>(data);
                      j->text = recordListText(*j->record).c_str();
                      return nullptr;
                  },
                  &job),
              0);
    // The join has to come before job.text is read and before job goes out of scope, since the
    // thread writes into it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    std::string expected;
    for (int i = 0; i < kDepth; ++i) expected += "{" + std::to_string(i) + ":";
    expected += "{0:}"; // the innermost record, its list empty
    for (int i = 0; i < kDepth; ++i) expected += ";}";
    EXPECT_EQ(job.text, expected);
}

} // namespace
} // namespace ql::test
