/*
 * Checks how described objects are stored in the cells of a CSV row and read back from them. Most
 * tests follow the same path: a writer visits values and fills columns and lines of a row, the
 * cells are inspected, then a reader visits the same names on that row and must restore the
 * values. Writer and reader each keep a stack of frames for open objects and arrays, so every
 * begin that opens a frame needs its matching end before finish, which reports leftovers. Errors
 * are counted through the log, so a test can demand an exact number of reports as well as the
 * resulting value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CsvTestSupport.h"
#include "LogCapture.h"
#include "core/ByteArray.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "data/CsvObjectReader.h"
#include "data/CsvObjectWriter.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "reflection/AssetIdRef.h"
#include "reflection/FieldWalker.h"
#include "reflection/IdRef.h"
#include "reflection/TypeDescriptor.h"

namespace ql {
namespace {

using test::str;

// Used both as a direct member and as an array element, so its own array is stored in two ways:
// down the lines of one column under child, and across index-suffixed columns under items.
struct Inner {
    int32_t a = 0;
    std::vector<int32_t> values;
    bool operator==(const Inner& other) const = default;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<Inner>("CsvObjectTest.Inner"); }
    static void describeFields(FieldListBuilder<Inner>& fields) { fields.add("a", &Inner::a).add("values", &Inner::values); }
};

// Covers the plain field kinds in one object. The initializers matter: a field equal to its
// default leaves its cell empty, and Sample() is what a row without matching columns must read as.
struct Sample {
    int32_t count = 0;
    bool flag = false;
    float ratio = 0.0f;
    String title;
    int64_t big = 0;
    Inner child;
    std::vector<int32_t> numbers;
    std::vector<Inner> items;
    std::vector<String> names;
    bool operator==(const Sample& other) const = default;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<Sample>("CsvObjectTest.Sample"); }
    // The order of these calls is the column order that the first test checks. A field added here
    // also changes the column list and the count of 12 there.
    static void describeFields(FieldListBuilder<Sample>& fields) {
        fields.add("count", &Sample::count)
            .add("flag", &Sample::flag)
            .add("ratio", &Sample::ratio)
            .add("title", &Sample::title)
            .add("big", &Sample::big)
            .add("child", &Sample::child)
            .add("numbers", &Sample::numbers)
            .add("items", &Sample::items)
            .add("names", &Sample::names);
    }
};

// The walker goes through the described fields of T and hands each to the visitor, so the same
// walk serves writing and reading. The object is passed as non-const because the walk may also
// assign to it. Calling finish after the walk turns an unclosed frame into a logged error.
template <typename T>
void writeObject(T& object, CsvRow* row) {
    CsvObjectWriter writer(row);
    FieldWalker(T::getTypeDescriptor()).walk(&object, writer);
    writer.finish();
}

// Starts from a default-constructed object, so it can't show whether old contents are replaced;
// tests that need this walk a prefilled object or call the reader directly.
template <typename T>
T readObject(const CsvRow* row) {
    T object;
    CsvObjectReader reader(row);
    FieldWalker(T::getTypeDescriptor()).walk(&object, reader);
    reader.finish();
    return object;
}

// A free table and helpers to look at its cells by column name and record line.
class CsvObjectTest : public ::testing::Test {
protected:
    // Gives -1 for a name the table doesn't have, which the tests use to prove that nothing
    // created the column.
    int column(const char* name) const { return table.getColumnIndex(name); }
    std::string text(const CsvRow* row, const char* name, int line) const { return str(row->getStringByName(name, line)); }
    int32_t integer(const CsvRow* row, const char* name, int line) const { return row->getIntByName(name, line); }
    bool empty(const CsvRow* row, const char* name, int line) const { return row->isEmptyAt(name, line); }

    // The test framework builds a new fixture for each test, so columns created by one test are
    // never seen by another.
    CsvTable table{nullptr, 8};
};

// Each field differs from its default, so each one puts a value in a cell. Both items hold two
// inner values, which is why exactly the suffixes 0 and 1 appear in the column names.
Sample fullSample() {
    Sample s;
    s.count = 5;
    s.flag = true;
    s.ratio = 1.5f;
    s.title = "hello";
    s.big = 123;
    s.child.a = 7;
    s.child.values = {4, 5};
    s.numbers = {10, 20, 30};
    s.items = {Inner{1, {11, 12}}, Inner{2, {21, 22}}};
    s.names = {String("x"), String("y")};
    return s;
}

TEST_F(CsvObjectTest, ScalarsAndNestedObjectsAreColumnsNamedByTheirPath) {
    Sample s = fullSample();
    CsvRow* row = table.addRow();
    writeObject(s, row);

    // Path parts are joined without a separator: child and a give "childa", and items, values and
    // index 1 give "itemsvalues1". Nine fields become twelve columns because child takes two,
    // items takes three and the other seven take one each.
    const char* expectedColumns[] = {"count", "flag", "ratio", "title", "big", "childa", "childvalues",
                                     "numbers", "itemsa", "itemsvalues0", "itemsvalues1", "names"};
    // Asserted, not just expected, because the loop below asks for the names of columns 0 to 11
    // and must not run on a shorter table.
    ASSERT_EQ(table.getColumnCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(str(table.getColumnName(i)), expectedColumns[i]); // columns in field order
    }
    EXPECT_EQ(table.getColumnType(column("flag")), CsvColumnType::Bool);
    EXPECT_EQ(table.getColumnType(column("ratio")), CsvColumnType::Float);
    EXPECT_EQ(table.getColumnType(column("title")), CsvColumnType::Text);
    EXPECT_EQ(integer(row, "count", 0), 5);
    EXPECT_EQ(text(row, "title", 0), "hello");
    EXPECT_EQ(integer(row, "childa", 0), 7);

    EXPECT_EQ(readObject<Sample>(row), s);
}

TEST_F(CsvObjectTest, ArraysUseLinesAndIndexSuffixesInsideArrays) {
    Sample s = fullSample();
    CsvRow* row = table.addRow();
    writeObject(s, row);

    // A top-level array fills lines 0, 1, 2 of one column.
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(integer(row, "numbers", line), 10 * (line + 1));
    }
    // No column holds the array length. It follows from the lines that have a value, so the line
    // after the last element has to stay empty.
    EXPECT_TRUE(empty(row, "numbers", 3));
    // Elements of an object array put their fields on their own line.
    EXPECT_EQ(integer(row, "itemsa", 0), 1);
    EXPECT_EQ(integer(row, "itemsa", 1), 2);
    // An array inside an element: the index joins the column name, on the element's line.
    EXPECT_EQ(integer(row, "itemsvalues0", 0), 11);
    EXPECT_EQ(integer(row, "itemsvalues1", 0), 12);
    EXPECT_EQ(integer(row, "itemsvalues0", 1), 21);
    EXPECT_EQ(integer(row, "itemsvalues1", 1), 22);
    EXPECT_EQ(text(row, "names", 1), "y");
}

TEST_F(CsvObjectTest, DefaultsLeaveCellsEmptyAndEmptyArraysWriteNoColumn) {
    Sample s;
    // The only field that leaves its default, so the other cells show what a default value does to
    // the row.
    s.title = "only";
    CsvRow* row = table.addRow();
    writeObject(s, row);

    // A scalar at its default still creates its column with the right type; just the cell stays
    // empty. Arrays differ: with no elements there is nothing to name a column after, so the
    // lookups below give -1.
    ASSERT_GE(column("count"), 0);
    EXPECT_EQ(table.getColumnType(column("count")), CsvColumnType::Int);
    EXPECT_TRUE(empty(row, "count", 0));
    EXPECT_TRUE(empty(row, "flag", 0));
    EXPECT_EQ(column("numbers"), -1);
    EXPECT_EQ(column("itemsa"), -1);
    EXPECT_EQ(readObject<Sample>(row), s);
}

TEST_F(CsvObjectTest, MissingColumnsReadAsDefaultsWithoutOpeningFrames) {
    // Gives the row a value that belongs to no field of Sample, so the row isn't blank and yet
    // every field lookup misses.
    table.addColumn(String("unrelated"), CsvColumnType::Int, false);
    CsvRow* row = table.addRow();
    row->setInt(0, 3);
    Sample read;
    read.count = 99;        // replaced by the default
    read.numbers = {1, 2};  // emptied
    // The reader is driven by hand because readObject would start from a fresh Sample and hide
    // whether 99 and {1, 2} are really replaced.
    CsvObjectReader reader(row);
    const int errors = test::errorsDuring([&] {
        FieldWalker(Sample::getTypeDescriptor()).walk(&read, reader);
        reader.finish();
    });
    EXPECT_EQ(errors, 0); // balanced: no endArray was expected for the missing arrays
    EXPECT_EQ(read, Sample());
}

TEST_F(CsvObjectTest, RowsOfOneTableKeepTheirRecords) {
    Sample first = fullSample();
    Sample second = fullSample();
    second.count = 8;
    second.numbers = {1, 2, 3, 4, 5};
    // The inner array is empty here, although the first row has already created itemsvalues0 and
    // itemsvalues1 in the shared table. The reader must therefore go by the cells of this row:
    // columns that exist but are empty on its line give length 0.
    second.items = {Inner{9, {}}};
    CsvRow* row1 = table.addRow();
    writeObject(first, row1);
    CsvRow* row2 = table.addRow();
    writeObject(second, row2);
    // Rewriting the first row with a longer array grows its record instead of overwriting the second.
    first.numbers = {7, 7, 7, 7, 7, 7};
    // The row needed three lines before and needs six now, while the second row already exists
    // with five. The row pointers taken earlier must stay usable through both the added row and
    // this growth.
    writeObject(first, row1);

    EXPECT_EQ(readObject<Sample>(row1), first);
    EXPECT_EQ(readObject<Sample>(row2), second);
}

TEST_F(CsvObjectTest, IndexNamedCountReachesTheLargestSuffixWithAValue) {
    // items on two lines; the second element has inner values at indices 0 and 3 only.
    table.addColumn(String("itemsa"), CsvColumnType::Int, false);
    table.addColumn(String("itemsvalues0"), CsvColumnType::Int, false);
    table.addColumn(String("itemsvalues3"), CsvColumnType::Int, false);
    table.addColumn(String("itemsvalues7"), CsvColumnType::Int, false); // empty on both lines: not counted
    CsvRow* row = table.addRow();
    row->setIntByName("itemsa", 1, 0);
    row->setIntByName("itemsa", 2, 1);
    row->setIntByName("itemsvalues0", 5, 1);
    row->setIntByName("itemsvalues3", 6, 1);

    const Sample read = readObject<Sample>(row);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_TRUE(read.items[0].values.empty());
    EXPECT_EQ(read.items[1].values, (std::vector<int32_t>{5, 0, 0, 6}));
}

TEST_F(CsvObjectTest, HugeIndexSuffixIsReportedNotAllocated) {
    table.addColumn(String("itemsa"), CsvColumnType::Int, false);
    // The suffix is far above 2147483647, the largest 32-bit signed index, so it can't be turned
    // into an element count.
    table.addColumn(String("itemsvalues99999999999"), CsvColumnType::Int, false);
    CsvRow* row = table.addRow();
    row->setIntByName("itemsa", 1, 0);
    row->setIntByName("itemsvalues99999999999", 4, 0);
    Sample read;
    // One report for the bad suffix, after which reading goes on: the element itself is still
    // there and just its inner array is left empty.
    EXPECT_EQ(test::errorsDuring([&] { read = readObject<Sample>(row); }), 1);
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_TRUE(read.items[0].values.empty());
}

TEST_F(CsvObjectTest, StringMapIsStoredInKeyOrder) {
    CsvRow* row = table.addRow();
    // Listed with "b" first, so the lines checked below come from the writer's sorting and not
    // from the order of insertion.
    StringMap map{{String("b"), String("2")}, {String("a"), String("1")}};
    {
        CsvObjectWriter writer(row);
        // A map becomes two parallel string columns, "m.keys" and "m.values"; a key and its value
        // share a line.
        writer.visitStringMap(map, "m");
        writer.finish();
    }
    const int keys = column("m.keys");
    const int values = column("m.values");
    ASSERT_GE(keys, 0);
    ASSERT_GE(values, 0);
    EXPECT_EQ(str(row->getStringAt(keys, 0)), "a");
    EXPECT_EQ(str(row->getStringAt(keys, 1)), "b");
    EXPECT_EQ(str(row->getStringAt(values, 0)), "1");
    EXPECT_EQ(str(row->getStringAt(values, 1)), "2");
    EXPECT_EQ(map.size(), 2u);

    // Prefilled with an entry that isn't in the row. Reading has to replace the contents, not
    // merge into them, or "old" would survive. The same goes for a map whose columns are missing,
    // which must end up empty.
    StringMap read{{String("old"), String("x")}};
    CsvObjectReader reader(row);
    reader.visitStringMap(read, "m");
    EXPECT_EQ(read, map);
    StringMap none{{String("old"), String("x")}};
    reader.visitStringMap(none, "other");
    EXPECT_TRUE(none.empty());
    reader.finish();

    // An empty map behaves like an empty array and adds no columns.
    StringMap emptyMap;
    CsvObjectWriter writer(row);
    writer.visitStringMap(emptyMap, "e");
    EXPECT_EQ(column("e.keys"), -1);
}

TEST_F(CsvObjectTest, NullableStringsAndBuilders) {
    CsvRow* row = table.addRow();
    String* absent = nullptr;
    String* present = new String("abc");
    StringBuilder builder;
    builder.append("built");
    {
        CsvObjectWriter writer(row);
        // Optional values are passed as a pointer, and the returned pointer takes its place. The
        // writer gives back the one it was handed, so ownership stays with the test, while the
        // reader may return a different one.
        EXPECT_EQ(writer.visitOptionalString(absent, "absent"), nullptr);
        EXPECT_EQ(writer.visitOptionalString(present, "present"), present);
        writer.visitStringBuilder(builder, "builder");
        writer.finish();
    }
    // Null is written as a marker text instead of being left as an empty cell.
    EXPECT_EQ(text(row, "absent", 0), "(null)");
    EXPECT_EQ(text(row, "present", 0), "abc");

    CsvObjectReader reader(row);
    String* held = new String("old");
    EXPECT_EQ(reader.visitOptionalString(held, "absent"), nullptr); // the held string is deleted
    // Nothing is held here, so the reader allocates the string and the caller owns it; hence the
    // delete at the end of the test.
    String* fresh = reader.visitOptionalString(nullptr, "present");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(str(*fresh), "abc");
    StringBuilder readBuilder;
    // Old content that must be gone after reading; appending to it would give "stalebuilt".
    readBuilder.append("stale");
    reader.visitStringBuilder(readBuilder, "builder");
    EXPECT_EQ(str(readBuilder.toString()), "built");
    reader.finish();
    delete fresh;
    delete present;
}

TEST_F(CsvObjectTest, StringEqualToTheNullTextIsReported) {
    CsvRow* row = table.addRow();
    String* value = new String("(null)");
    CsvObjectWriter writer(row);
    // This text is the same as the marker for null, so it would come back as a null pointer. The
    // writer can't tell the two apart in the cell and logs one error.
    EXPECT_EQ(test::errorsDuring([&] { writer.visitOptionalString(value, "s"); }), 1);
    delete value;
}

TEST_F(CsvObjectTest, Int64OutsideTheCellRangeIsReportedAndClamped) {
    // INT32_MAX is how an empty Int cell is stored: a clamped value must not read back as absent.
    struct Case {
        int64_t written;
        int64_t readBack;
    };
    const Case cases[] = {
        {5000000000LL, INT32_MAX - 1},
        {INT32_MAX, INT32_MAX - 1},
        {-5000000000LL, INT32_MIN},
    };
    for (const Case& c : cases) {
        Sample s;
        s.big = c.written;
        CsvRow* row = table.addRow();
        EXPECT_EQ(test::errorsDuring([&] { writeObject(s, row); }), 1) << c.written;
        EXPECT_FALSE(empty(row, "big", 0)) << c.written;
        EXPECT_EQ(readObject<Sample>(row).big, c.readBack) << c.written;

        // The optional form goes through the same limits on a row of its own. Here a clamp to
        // INT32_MAX would do more harm than a wrong number: the reader would take the cell for
        // absent and return null.
        int64_t* present = new int64_t(c.written);
        CsvRow* optionalRow = table.addRow();
        CsvObjectWriter writer(optionalRow);
        EXPECT_EQ(test::errorsDuring([&] { writer.visitOptionalInt64(present, "maybe"); }), 1);
        CsvObjectReader reader(optionalRow);
        int64_t* read = reader.visitOptionalInt64(nullptr, "maybe");
        ASSERT_NE(read, nullptr) << c.written;
        EXPECT_EQ(*read, c.readBack);
        delete read;
        delete present;
    }
    CsvRow* row = table.addRow();

    // Clamping works on single elements: the first is out of range and gives the one report, and
    // the 9 after it is stored unchanged.
    Array<int64_t> values;
    values.add(-5000000000LL);
    values.add(9);
    CsvObjectWriter writer(row);
    EXPECT_EQ(test::errorsDuring([&] { writer.visitInt64Array(values, "longs"); }), 1);
    EXPECT_EQ(integer(row, "longs", 0), INT32_MIN);
    EXPECT_EQ(integer(row, "longs", 1), 9);
}

TEST_F(CsvObjectTest, OptionalInt64KeepsAbsentApartFromZero) {
    CsvRow* row = table.addRow();
    int64_t* absent = nullptr;
    int64_t* zero = new int64_t(0);
    {
        CsvObjectWriter writer(row);
        const int errors = test::errorsDuring([&] {
            EXPECT_EQ(writer.visitOptionalInt64(absent, "absent"), nullptr);
            EXPECT_EQ(writer.visitOptionalInt64(zero, "zero"), zero);
        });
        EXPECT_EQ(errors, 0);
        writer.finish();
    }
    EXPECT_TRUE(empty(row, "absent", 0));
    // A plain integer field with value 0 and default 0 would leave its cell empty. For an optional
    // value an empty cell means absent, so the zero has to be written out.
    EXPECT_FALSE(empty(row, "zero", 0));

    CsvObjectReader reader(row);
    // The held value is handed over to the reader, and the returned null takes its place. The test
    // neither uses nor deletes the old pointer afterwards.
    int64_t* held = new int64_t(4);
    EXPECT_EQ(reader.visitOptionalInt64(held, "absent"), nullptr);
    int64_t* read = reader.visitOptionalInt64(nullptr, "zero");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, 0);
    reader.finish();
    delete read;
    delete zero;
}

TEST_F(CsvObjectTest, FinishReportsAnUnbalancedWalk) {
    CsvRow* row = table.addRow();
    CsvObjectWriter writer(row);
    // Left open on purpose. The finish below reports it but doesn't close it, so the endObject
    // that follows still finds its frame and the second finish has nothing to report.
    writer.beginObject("open", nullptr);
    EXPECT_EQ(test::errorsDuring([&] { writer.finish(); }), 1);
    writer.endObject();
    EXPECT_EQ(test::errorsDuring([&] { writer.finish(); }), 0);
    // Ends at the root are reported twice (the root is neither an object nor an array frame, and it would be
    // closed) and change nothing; an end of the wrong kind is reported and keeps the frame.
    EXPECT_EQ(test::errorsDuring([&] { writer.endObject(); }), 2);
    EXPECT_EQ(test::errorsDuring([&] { writer.endArray(); }), 2);
    // An element has no name of its own and takes its cell from the enclosing array, so at the
    // root there is no place for it.
    EXPECT_EQ(test::errorsDuring([&] { writer.visitIntElement(1); }), 1);
    // The root frame counts as one, so 1 means that nothing is open, and 2 below means root plus
    // "inner".
    EXPECT_EQ(writer.frameCount(), 1);
    writer.beginObject("inner", nullptr);
    EXPECT_EQ(test::errorsDuring([&] { writer.endArray(); }), 1);
    EXPECT_EQ(writer.frameCount(), 2);
    writer.endObject();
    EXPECT_EQ(writer.frameCount(), 1);
}

TEST_F(CsvObjectTest, TheReaderRemovesAMismatchedTopFrameAfterReportingIt) {
    CsvRow* row = table.addRow();
    {
        CsvObjectWriter writer(row);
        EXPECT_EQ(writer.beginArray(2, "list"), 2);
        writer.visitIntElement(4);
        writer.visitIntElement(5);
        writer.endArray();
        writer.finish();
    }
    CsvObjectReader reader(row);
    // The count passed in is 0, yet the result is 2: a reader answers with the length found in the
    // row, a writer with the length it was given.
    ASSERT_EQ(reader.beginArray(0, "list"), 2);
    // Here the reader differs from the writer, which keeps its frame when the end is of the wrong
    // kind. A caller that ends a reader frame wrongly must not end it a second time, as that would
    // remove the parent.
    EXPECT_EQ(test::errorsDuring([&] { reader.endObject(); }), 1) << "an array frame is not an object frame";
    EXPECT_EQ(reader.frameCount(), 1) << "removed all the same";
    reader.beginObject("inner", nullptr);
    EXPECT_EQ(test::errorsDuring([&] { reader.endArray(); }), 1);
    EXPECT_EQ(reader.frameCount(), 1);
    EXPECT_EQ(test::errorsDuring([&] { reader.finish(); }), 0);
    // At the root: reported, and the root goes too. Past it every operation finds no frame, reports and
    // reads the default.
    EXPECT_EQ(test::errorsDuring([&] { reader.endObject(); }), 1);
    EXPECT_EQ(reader.frameCount(), 0);
    EXPECT_EQ(test::errorsDuring([&] { reader.endArray(); }), 1);
    EXPECT_EQ(reader.frameCount(), 0);
    int read = 0;
    // The arguments are current value, name and default. With no frame left there is no column to
    // look up, so the default 7 comes back and not the 1 that was passed in.
    EXPECT_EQ(test::errorsDuring([&] { read = reader.visitInt(1, "x", 7); }), 1);
    EXPECT_EQ(read, 7);
    EXPECT_EQ(test::errorsDuring([&] { reader.beginArray(0, "list"); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { reader.visitIntElement(0); }), 1);
    // finish expects exactly the root to remain, so an empty stack is reported just as an open
    // frame is.
    EXPECT_EQ(test::errorsDuring([&] { reader.finish(); }), 1);
}

TEST_F(CsvObjectTest, OptionalObjectsAndElements) {
    CsvRow* row = table.addRow();
    {
        CsvObjectWriter writer(row);
        // The result says whether a frame was opened. Fields and endObject belong inside the
        // branch; calling endObject after a false result would hit the parent frame.
        if (writer.beginOptionalObject("opt", true)) {
            writer.visitInt(3, "v", 0);
            writer.endObject();
        }
        EXPECT_FALSE(writer.beginOptionalObject("gone", false));
        EXPECT_EQ(writer.beginArray(3, "list"), 3);
        for (int i = 0; i < 3; ++i) {
            if ((i != 1 ? writer.beginOptionalElementObject() : writer.beginAbsentElementObject())) {
                writer.visitInt(10 + i, "x", 0);
                writer.endObject();
            }
        }
        writer.endArray();
        writer.finish();
    }
    EXPECT_TRUE(row->getBoolByName("opt", 0));
    // The presence flag is in the column "opt" itself and the field v of the object in "optv". For
    // array elements it is the same, with flag and fields on the element's line.
    EXPECT_EQ(integer(row, "optv", 0), 3);
    EXPECT_TRUE(row->getBoolByName("list", 0));
    EXPECT_FALSE(row->getBoolByName("list", 1));
    EXPECT_EQ(integer(row, "listx", 2), 12);

    CsvObjectReader reader(row);
    // The presence argument counts only for the writer. The reader is given the opposite of what
    // was stored, here and for "gone", and must answer from the row.
    EXPECT_TRUE(reader.beginOptionalObject("opt", false));
    EXPECT_EQ(reader.visitInt(0, "v", 0), 3);
    reader.endObject();
    EXPECT_FALSE(reader.beginOptionalObject("gone", true));
    ASSERT_EQ(reader.beginArray(0, "list"), 3);
    std::vector<int> present;
    for (int i = 0; i < 3; ++i) {
        if (reader.beginOptionalElementObject()) {
            present.push_back(reader.visitInt(0, "x", 0));
            reader.endObject();
        } else {
            present.push_back(-1);
        }
    }
    reader.endArray();
    EXPECT_EQ(present, (std::vector<int>{10, -1, 12}));
    EXPECT_EQ(test::errorsDuring([&] { reader.finish(); }), 0);
}

// An absent element is stored as an explicit false: an array whose last elements are absent keeps its length
// (left empty, those lines would hold no value and the array would read back shorter).
TEST_F(CsvObjectTest, AbsentLastElementsKeepTheArrayLength) {
    CsvRow* row = table.addRow();
    {
        CsvObjectWriter writer(row);
        EXPECT_EQ(writer.beginArray(3, "tail"), 3);
        for (int i = 0; i < 3; ++i) {
            // Just the first of three elements is present, so the length of 3 depends entirely on
            // the flags written for the last two.
            if (i == 0 ? writer.beginOptionalElementObject() : writer.beginAbsentElementObject()) {
                writer.visitInt(5, "x", 0);
                writer.endObject();
            }
        }
        writer.endArray();
        writer.finish();
    }
    EXPECT_FALSE(row->isEmptyAt(row->getColumnIndex("tail"), 2));
    CsvObjectReader reader(row);
    EXPECT_EQ(reader.beginArray(0, "tail"), 3);
}

// A registry that knows one asset, "icons/coin" with id 0123abcd-...-beef.
class CoinRegistry : public AssetPathResolver {
public:
    static constexpr const char kId[] = "0123abcd-0000-4000-8000-00000000beef";
    // An empty string is the answer for an id that isn't known.
    String resolvedPath(const AssetIdRef& ref) override { return ref.idText() == kId ? String("icons/coin") : String(); }
    AssetIdRef refFromPath(const String& path) override {
        AssetIdRef found;
        // The name is set only if the id text could be parsed, so a result has both parts or
        // neither. Any other path gives a default reference.
        if (path == "icons/coin" && found.setIdFromText(String(kId))) {
            found.name = "icons/coin";
        }
        return found;
    }
};

TEST_F(CsvObjectTest, AssetReferencesAsText) {
    AssetIdRef named;
    ASSERT_TRUE(named.setIdFromText(String("0123abcd-0000-4000-8000-00000000beef")));
    named.name = "icons/coin";
    AssetIdRef nameOnly;
    nameOnly.name = "icons/gem";
    AssetIdRefList list;
    list.items = {AssetIdRef(), named}; // a trailing empty cell would end the array

    CsvRow* row = table.addRow();
    {
        CsvObjectWriter writer(row);
        writer.visitAssetIdRef(named, "ref");
        writer.visitAssetIdRef(nameOnly, "byName");
        writer.visitAssetIdRefArray(list, "refs");
        // From here on the writer stores just the name, so the same reference that gave "name|id"
        // above gives "icons/coin" in the column "short".
        writer.namesOnly = true;
        writer.visitAssetIdRef(named, "short");
        writer.finish();
    }
    EXPECT_EQ(text(row, "ref", 0), "icons/coin|0123abcd-0000-4000-8000-00000000beef");
    EXPECT_EQ(text(row, "byName", 0), "icons/gem");
    EXPECT_EQ(text(row, "refs", 0), "");
    EXPECT_EQ(text(row, "refs", 1), "icons/coin|0123abcd-0000-4000-8000-00000000beef");
    EXPECT_EQ(text(row, "short", 0), "icons/coin");

    // Without a registry a name and id pair is kept as written (a document read and saved again keeps it).
    {
        CsvObjectReader reader(row);
        // Starts with another reference in it, so a read that did nothing would leave "icons/gem"
        // behind.
        AssetIdRef read = nameOnly;
        reader.visitAssetIdRef(read, "ref");
        EXPECT_FALSE(read.isNull());
        reader.finish();
    }
    CoinRegistry registry;
    // The resolver is set for the whole process and points to a local object. It has to be set
    // back to null before registry goes out of scope, or later readers would call a destroyed
    // object.
    setAssetPathResolver(&registry);
    CsvObjectReader reader(row);
    AssetIdRef read = nameOnly;
    reader.visitAssetIdRef(read, "ref");
    EXPECT_EQ(read, named);
    reader.visitAssetIdRef(read, "missing");
    EXPECT_TRUE(read.isNull());
    EXPECT_TRUE(read.name.empty());
    AssetIdRefList readList;
    // The tag isn't stored in the cells. The reader copies it from the list to the elements it
    // creates, as the check on items[1] shows.
    readList.tag = 4;
    reader.visitAssetIdRefArray(readList, "refs");
    ASSERT_EQ(readList.count(), 2);
    EXPECT_TRUE(readList.items[0].isNull());
    EXPECT_EQ(readList.items[1], named);
    EXPECT_EQ(readList.items[1].tag, 4);
    reader.finish();
    setAssetPathResolver(nullptr);
}

// The element slot on its own: the text form in the array's cells, the index advancing; outside an array it
// is reported and touches nothing.
TEST_F(CsvObjectTest, AssetReferenceElementsOneAtATime) {
    CoinRegistry registry;
    setAssetPathResolver(&registry);
    AssetIdRef coin = registry.refFromPath(String("icons/coin"));
    AssetIdRef gem;
    gem.name = "icons/gem";
    CsvRow* row = table.addRow();
    {
        CsvObjectWriter writer(row);
        // Remembered so that the rejected call can be shown to have created no column.
        const int columns = row->getTable()->getColumnCount();
        EXPECT_EQ(test::errorsDuring([&] { writer.visitAssetIdRefElement(coin); }), 1);
        EXPECT_EQ(row->getTable()->getColumnCount(), columns) << "nothing written outside an array";
        ASSERT_EQ(writer.beginArray(2, "refs"), 2);
        writer.visitAssetIdRefElement(coin);
        writer.visitAssetIdRefElement(gem);
        writer.endArray();
        writer.finish();
    }
    EXPECT_EQ(text(row, "refs", 0), std::string("icons/coin|") + CoinRegistry::kId);
    EXPECT_EQ(text(row, "refs", 1), "icons/gem");

    CsvObjectReader reader(row);
    AssetIdRef read;
    EXPECT_EQ(test::errorsDuring([&] { reader.visitAssetIdRefElement(read); }), 1);
    ASSERT_EQ(reader.beginArray(0, "refs"), 2);
    reader.visitAssetIdRefElement(read);
    EXPECT_EQ(read, coin);
    reader.visitAssetIdRefElement(read);
    // The cell does hold "icons/gem", but the name has to be resolved to an id through the
    // registry, which returns a default reference for it.
    EXPECT_TRUE(read.isNull()) << "a name the registry does not know";
    reader.endArray();
    EXPECT_EQ(test::errorsDuring([&] { reader.finish(); }), 0);
    setAssetPathResolver(nullptr);
}

// Outer elements each holding an array of optional ints, driven through the symmetric visitor operations
// (the writer records the data, the reader replaces it by what the row holds).
using NestedOptionals = std::vector<std::vector<std::optional<int32_t>>>;

// One function for both directions. Each beginArray returns the length to use: a writer gives back
// the size of data, so the resize changes nothing, while a reader gives the stored length and the
// resize makes room for it. Sizes below 1 are treated as empty.
void visitNested(FieldVisitor& visitor, NestedOptionals& data) {
    const int32_t n = visitor.beginArray(static_cast<int32_t>(data.size()), "outer");
    data.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // An array without elements opens no frame, so endArray must be skipped; calling it would end
    // the enclosing frame. The inner array follows the same rule with its m > 0 block.
    if (n < 1) {
        return;
    }
    for (auto& inner : data) {
        visitor.beginElementObject();
        const int32_t m = visitor.beginArray(static_cast<int32_t>(inner.size()), "slots");
        inner.resize(m > 0 ? static_cast<size_t>(m) : 0);
        if (m > 0) {
            for (auto& slot : inner) {
                // The choice between the two calls tells a writer whether the slot is present. A
                // reader ignores it and goes by the stored flag: a slot just created by resize is
                // empty and takes the second call, yet can still turn out present.
                if ((slot.has_value() ? visitor.beginOptionalElementObject() : visitor.beginAbsentElementObject())) {
                    // value_or supplies a 0 for a slot that was empty until now. With default 0 a
                    // present zero leaves its "v" cell empty, but its flag is true, so it reads
                    // back as 0 and not as absent.
                    slot = visitor.visitInt(slot.value_or(0), "v", 0);
                    visitor.endObject();
                } else {
                    slot.reset();
                }
            }
            visitor.endArray();
        }
        visitor.endObject();
    }
    visitor.endArray();
}

TEST_F(CsvObjectTest, OptionalElementsKeepTheirOwnFlagsInsideArrays) {
    // Each inner array ends with an absent element, which must still count when read back.
    NestedOptionals written = {{5, std::nullopt, 7, std::nullopt}, {std::nullopt, 0, std::nullopt}};
    CsvRow* row = table.addRow();
    {
        CsvObjectWriter writer(row);
        visitNested(writer, written);
        EXPECT_EQ(test::errorsDuring([&] { writer.finish(); }), 0);
    }
    // Index-named elements: flag and fields of element i are in columns suffixed by i, on the outer line.
    EXPECT_TRUE(row->getBoolByName("outerslots0", 0));
    EXPECT_FALSE(row->getBoolByName("outerslots1", 0));
    EXPECT_FALSE(empty(row, "outerslots3", 0)); // a stored false, not an empty cell
    // The name is built from outer, slots, the index 2 and the field v, so the index stands before
    // the field name.
    EXPECT_EQ(integer(row, "outerslots2v", 0), 7);
    EXPECT_TRUE(row->getBoolByName("outerslots1", 1));

    NestedOptionals read = {{1}};
    CsvObjectReader reader(row);
    visitNested(reader, read);
    EXPECT_EQ(test::errorsDuring([&] { reader.finish(); }), 0);
    EXPECT_EQ(read, written);
}

TEST_F(CsvObjectTest, FixedIntRecordsAreShortArrays) {
    CsvRow* row = table.addRow();
    int32_t pair[2] = {3, 4};
    int32_t triple[3] = {-1, 0, 9};
    // The defaults differ from the stored values at each position, so a default read by mistake
    // would show. The stored 0 must come back as 0 and not as the default 2.
    const int32_t pairDefault[2] = {7, 8};
    const int32_t tripleDefault[3] = {1, 2, 3};
    {
        CsvObjectWriter writer(row);
        writer.visitIntPair(pair, "pair", pairDefault);
        writer.visitIntTriple(triple, "triple", tripleDefault);
        writer.finish();
    }
    EXPECT_EQ(integer(row, "pair", 1), 4);
    EXPECT_EQ(integer(row, "triple", 2), 9);
    row->setIntByName("short", 5, 0); // one element where three are expected

    CsvObjectReader reader(row);
    int32_t readPair[2] = {0, 0};
    int32_t readTriple[3] = {0, 0, 0};
    reader.visitIntPair(readPair, "pair", pairDefault);
    reader.visitIntTriple(readTriple, "triple", tripleDefault);
    EXPECT_EQ(std::vector<int32_t>(readPair, readPair + 2), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(std::vector<int32_t>(readTriple, readTriple + 3), (std::vector<int32_t>{-1, 0, 9}));
    reader.visitIntPair(readPair, "missing", pairDefault);
    EXPECT_EQ(std::vector<int32_t>(readPair, readPair + 2), (std::vector<int32_t>{7, 8}));
    // A record of the wrong length is dropped as a whole: the result is {1, 2, 3}, not the 5
    // followed by defaults, and not the -1, 0, 9 left from the earlier read.
    reader.visitIntTriple(readTriple, "short", tripleDefault);
    EXPECT_EQ(std::vector<int32_t>(readTriple, readTriple + 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(test::errorsDuring([&] { reader.finish(); }), 0); // the short array was closed again
}

TEST_F(CsvObjectTest, FloatArraysRoundTrip) {
    CsvRow* row = table.addRow();
    Array<float> values;
    values.add(0.5f);
    values.add(-2.25f);
    {
        CsvObjectWriter writer(row);
        writer.visitFloatArray(values, "f");
        writer.finish();
    }
    // Longer than the stored array, so reading has to cut it down to two elements and not just
    // overwrite the first ones.
    Array<float> read;
    read.add(9.0f);
    read.add(9.0f);
    read.add(9.0f);
    CsvObjectReader reader(row);
    reader.visitFloatArray(read, "f");
    reader.finish();
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read[0], 0.5f);
    EXPECT_EQ(read[1], -2.25f);
}

TEST(CsvObjectSortTest, ToSortedArraysOrdersKeysByBytes) {
    // The bytes must be compared as unsigned: 0x42, 0x61, 0x62, 0xC3. With signed bytes 0xC3 would
    // be negative and the last key would come first.
    StringMap map{{String("b"), String("2")}, {String("B"), String("3")}, {String("\xC3\xA9"), String("4")},
                  {String("a"), String("1")}};
    Array<String> keys;
    Array<String> values;
    // The output arrays are replaced, so this entry must not add to the count of 4. An empty map
    // clears both of them in the same way at the end.
    keys.add(String("stale"));
    toSortedArrays(map, keys, values);
    ASSERT_EQ(keys.count(), 4);
    ASSERT_EQ(values.count(), 4);
    const char* expectedKeys[] = {"B", "a", "b", "\xC3\xA9"}; // upper case first, the two-byte letter last
    const char* expectedValues[] = {"3", "1", "2", "4"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(str(keys[i]), expectedKeys[i]);
        EXPECT_EQ(str(values[i]), expectedValues[i]);
    }
    toSortedArrays(StringMap(), keys, values);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(values.isEmpty());
}

// Every transfer without a CSV form reports once, in both directions, and neither adds a column nor
// changes the value.
TEST_F(CsvObjectTest, EveryTransferWithoutACsvFormIsReportedOnce) {
    CsvRow* row = table.addRow();
    CsvObjectWriter writer(row);
    CsvObjectReader reader(row);
    // Writer and reader are driven through their common base class, so both have to pass the same
    // list. The values are created anew for each, and the transfers refer to them only within that
    // pass.
    for (CsvObjectVisitor* visitor : {static_cast<CsvObjectVisitor*>(&writer), static_cast<CsvObjectVisitor*>(&reader)}) {
        ByteArray bytes;
        LongId id;
        uint8_t fixedBytes[2] = {1, 2};
        int32_t fixedInts[2] = {1, 2};
        int64_t fixedLongs[2] = {1, 2};
        IdRef ref;
        Array<int64_t> ids;
        Array<void*> targets;
        // Each entry pairs a label with one call. The label is printed on failure, as the loop
        // alone wouldn't tell which transfer reported too little or too much. Calls that return a
        // pointer must also give back the null they were handed.
        const std::pair<const char*, std::function<void()>> transfers[] = {
            {"bytes", [&] { visitor->visitBytes(bytes, "bytes"); }},
            {"json", [&] { EXPECT_EQ(visitor->visitJson(nullptr, "json"), nullptr); }},
            {"long id", [&] { visitor->visitLongId(id, "id"); }},
            {"fixed bytes", [&] { visitor->visitFixedBytes(fixedBytes, 2, "fb", 0); }},
            {"fixed ints", [&] { visitor->visitFixedInts(fixedInts, 2, "fi", 0); }},
            {"fixed longs", [&] { visitor->visitFixedInt64s(fixedLongs, 2, "fl", 0); }},
            {"data row", [&] { EXPECT_EQ(visitor->visitDataRow(nullptr, "row", -1), nullptr); }},
            {"data row element", [&] { EXPECT_EQ(visitor->visitDataRowElement(nullptr, -1), nullptr); }},
            {"id ref element", [&] { visitor->visitIdRefElement(ref, -1); }},
            {"polymorphic element", [&] { EXPECT_EQ(visitor->visitPolymorphicElement(nullptr, -1), nullptr); }},
            {"id ref", [&] { visitor->visitIdRef(ref, "ref", -1); }},
            {"id ref array", [&] { visitor->visitIdRefArray(ids, targets, "refs", -1); }},
        };
        for (const auto& [what, transfer] : transfers) {
            EXPECT_EQ(test::errorsDuring(transfer), 1) << what;
        }
        EXPECT_EQ(fixedInts[1], 2);
        EXPECT_EQ(fixedBytes[0], 1);
        // A rejected transfer must not leave a frame open, so just the root remains after all of
        // them.
        EXPECT_EQ(visitor->frameCount(), 1);
    }
    EXPECT_EQ(table.getColumnCount(), 0);
}

} // namespace
} // namespace ql
