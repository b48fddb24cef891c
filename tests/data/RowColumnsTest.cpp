#include <gtest/gtest.h>

#include <utility>

#include "TablesTestSupport.h"
#include "data/DataTables.h"
#include "data/RowColumns.h"
#include "data/rows/Table07Data.h"

namespace ql::test {
namespace {

// ---- a small row class using every kind of column ----

#define QL_SAMPLE_COLUMNS(X)                                                                                  \
    X(Count, "Count") X(Active, "Active") X(Scale, "Scale") X(Weight, "Weight") X(Label, "Label")             \
    X(DelayMs, "DelayMs") X(Kind, "Kind") X(Mood, "Mood") X(Steps, "Steps") X(Tags, "Tags")                   \
    X(Template, "Template") X(Partner, "Partner") X(Friends, "Friends") X(Slots, "Slots") X(Sound, "Sound")  \
    X(Effect, "Effect") X(Percent, "Percent") X(Note, "Note") X(Quiet, "Quiet")

enum SampleColumn : int { QL_SAMPLE_COLUMNS(QL_COLUMN_ID) kSampleColumnCount };
constexpr const char* const kSampleNames[] = {QL_SAMPLE_COLUMNS(QL_COLUMN_TEXT)};

constexpr KeywordEntry kKindWords[] = {{"Melee", 1}, {"Ranged", 2}, {"Ranged", 3}, {"Siege", 7}};
constexpr KeywordList kKinds = keywordList(kKindWords, KeywordCase::Exact, KeywordMiss::Error, "kind", true);
constexpr KeywordEntry kMoodWords[] = {{"calm", 0}, {"angry", 4}};
constexpr KeywordList kMoods = keywordList(kMoodWords, KeywordCase::IgnoreCase, KeywordMiss::Debug, "mood");

// Table 7 rows: a class of their own, so that references to them are typed.
class EffectRow : public GameData {
public:
    explicit EffectRow(DataTable* table) : GameData(table) {}
};

float percentOf(const CellReader& cell) {
    return static_cast<float>(cell.asInt()) / 100.0f;
}

template <TemplateMode Mode>
class SampleRow : public GameData {
public:
    explicit SampleRow(DataTable* table) : GameData(table) { sColumns.resetMembers(*this); }
    void reset() override {
        GameData::reset();
        sColumns.resetMembers(*this);
    }
    void prepare() override {
        GameData::prepare();
        sColumns.resetMembers(*this);
    }
    void createReferences() override {
        GameData::createReferences();
        sColumns.beginRow(*this);
        sColumns.readMembers(*this);
    }
    int32_t note() const { return sColumns.cellInt(*this, kNote); }

    int32_t count = 0;
    bool active = false;
    float scale = 0.0f;
    float weight = 0.0f;
    String label;
    int32_t delayTicks = 0;
    int32_t kind = 0;
    int32_t mood = 0;
    Array<int32_t> steps;
    Array<String> tags;
    RowRef<SampleRow> templateRow;
    RowRef<SampleRow> partner;
    RowRefList<SampleRow> friends;
    RowRefList<SampleRow> slots;
    RowRef<EffectRow> sound; // table 4 keeps plain rows: found, but untyped
    RowRef<EffectRow> effect;
    float percent = 0.0f;
    RowRef<SampleRow> quiet;

    static const ColumnDef<SampleRow> kDefs[kSampleColumnCount];
    static ColumnTable<SampleRow, kSampleColumnCount> sColumns;
};

template <TemplateMode Mode>
const ColumnDef<SampleRow<Mode>> SampleRow<Mode>::kDefs[] = {
    valueColumn<&SampleRow::count>(kCount).inherited().resetTo(-1),
    valueColumn<&SampleRow::active>(kActive).inherited(),
    valueColumn<&SampleRow::scale>(kScale).resetToFloat(1.0f),
    valueColumn<&SampleRow::weight>(kWeight).ofType(CsvColumnType::Int),
    valueColumn<&SampleRow::label>(kLabel).inherited(),
    ticksColumn<&SampleRow::delayTicks>(kDelayMs).inherited(),
    keywordColumn<&SampleRow::kind>(kKind, kKinds).inherited().resetTo(-1),
    keywordColumn<&SampleRow::mood>(kMood, kMoods),
    valueColumn<&SampleRow::steps>(kSteps),
    valueColumn<&SampleRow::tags>(kTags).presenceOnly(),
    templateColumn<&SampleRow::templateRow>(kTemplate),
    referenceColumn<&SampleRow::partner>(kPartner, 6),
    referenceColumn<&SampleRow::friends>(kFriends, 6),
    referenceColumn<&SampleRow::slots>(kSlots, 6).keepEmpty(),
    referenceColumn<&SampleRow::sound>(kSound, 4),
    referenceColumn<&SampleRow::effect>(kEffect, 7),
    convertedColumn<&SampleRow::percent, &percentOf>(kPercent, CsvColumnType::Int),
    ColumnDef<SampleRow>::cell(kNote, CsvColumnType::Int).unchecked(),
    referenceColumn<&SampleRow::quiet>(kQuiet, 6).silentMiss(),
};

template <TemplateMode Mode>
ColumnTable<SampleRow<Mode>, kSampleColumnCount> SampleRow<Mode>::sColumns(SampleRow<Mode>::kDefs, kSampleNames,
                                                                             Mode);

using WholeRow = SampleRow<TemplateMode::WholeValue>;
using FillRow = SampleRow<TemplateMode::EmptyCells>;

constexpr const char kHeader[] =
    "Name,Count,Active,Scale,Weight,Label,DelayMs,Kind,Mood,Steps,Tags,Template,Partner,Friends,Slots,Sound,"
    "Effect,Percent,Note,Quiet\n"
    "String,Int,Boolean,Float,Int,String,Int,String,String,Int,String,String,String,String,String,String,"
    "String,Int,Int,String\n";

// base: a full row. copy: names base as its template and fills some inherited cells of its own.
// lists: arrays over three lines. odd: unknown keywords and names.
const std::string kSample = std::string(kHeader) +
                            "base,5,TRUE,2.5,7,hello,125,Ranged,ANGRY,1,a,,copy,copy,base,hit,glow,150,9,\n"
                            "copy,,,,,,-125,,,,,base,,,,,,,,\n"
                            "lists,3,FALSE,,,,,Siege,calm,10,x,,,base,base,,,,,\n"
                            ",,,,,,,,,,,,,,,,,,,\n"
                            ",,,,,,,,,30,z,,,copy,ghost,,,,,\n"
                            "odd,1,TRUE,,,,99,melee,sulky,,,nobody,nobody,,,,,,,nobody\n";

class RowColumnsTest : public TablesTest {
protected:
    static void load(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, (numbered("table", n) + ".csv").c_str());
        DataTables::createTable(payload->section(), n, payload);
    }
    template <class Row>
    static void loadSample(const std::string& sample) {
        RowFactory::registerRowClass<Row>(6, "SampleRow");
        RowFactory::registerRowClass<EffectRow>(7, "EffectRow");
        load(4, "Name,Volume\nString,Int\nhit,3\n");
        load(7, "Name,Size\nString,Int\nglow,1\n");
        load(6, sample);
        DataTables::resolveReferences();
    }
    template <class Row>
    static Row* row(const char* name) {
        return DataTables::findInTableAs<Row>(String(name), 6, nullptr);
    }
};

TEST_F(RowColumnsTest, ReadsEveryKindOfColumnIntoItsMember) {
    ErrorCounter errors;
    loadSample<WholeRow>(kSample);
    WholeRow* base = row<WholeRow>("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->count, 5);
    EXPECT_TRUE(base->active);
    EXPECT_FLOAT_EQ(base->scale, 2.5f);
    EXPECT_FLOAT_EQ(base->weight, 7.0f);
    EXPECT_EQ(base->label, "hello");
    EXPECT_EQ(base->delayTicks, 2); // 125 ms
    EXPECT_EQ(base->kind, 2);       // the first of two equal words wins
    EXPECT_EQ(base->mood, 4);       // ignoring case
    EXPECT_FLOAT_EQ(base->percent, 1.5f);
    EXPECT_EQ(base->note(), 9);
    EXPECT_EQ(base->partner.get(), row<WholeRow>("copy"));
    ASSERT_EQ(base->friends.count(), 1);
    EXPECT_EQ(base->friends.at(0), row<WholeRow>("copy"));
    // Table 4 holds plain rows: the reference is found by name but has no typed pointer.
    ASSERT_NE(base->sound.row(), nullptr);
    EXPECT_EQ(base->sound.row()->getName(), "hit");
    EXPECT_EQ(base->sound.get(), nullptr);
    EXPECT_FALSE(base->sound);
    ASSERT_NE(base->effect.get(), nullptr);
    EXPECT_EQ(base->effect->getName(), "glow");
    // odd: unknown kind, unknown template, unknown partner; lists: unknown slot.
    EXPECT_EQ(errors.count(), 4);

    WholeRow* lists = row<WholeRow>("lists");
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->steps.count(), 3);
    EXPECT_EQ(lists->steps[0], 10);
    EXPECT_EQ(lists->steps[1], 0); // an empty element inside the array reads 0
    EXPECT_EQ(lists->steps[2], 30);
    ASSERT_EQ(lists->tags.count(), 3);
    EXPECT_EQ(lists->tags[2], "z");
    EXPECT_EQ(lists->kind, 7);
    EXPECT_EQ(lists->mood, 0);
    // friends skips the empty element; slots keeps its place, and keeps a null for the unknown name.
    ASSERT_EQ(lists->friends.count(), 2);
    EXPECT_EQ(lists->friends.at(1)->getName(), "copy");
    ASSERT_EQ(lists->slots.count(), 3);
    EXPECT_EQ(lists->slots.at(0), base);
    EXPECT_EQ(lists->slots.at(1), nullptr);
    EXPECT_EQ(lists->slots.at(2), nullptr);
    EXPECT_FLOAT_EQ(lists->scale, 0.0f); // an empty Float cell reads 0
}

TEST_F(RowColumnsTest, MissesAreReportedAndStoreTheNeutralValue) {
    ErrorCounter errors;
    loadSample<WholeRow>(kSample);
    WholeRow* odd = row<WholeRow>("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->kind, -1);  // "melee" is not "Melee": reported, reset value
    EXPECT_EQ(odd->mood, 0);   // debug-logged only
    EXPECT_EQ(odd->templateRow.row(), nullptr);
    EXPECT_EQ(odd->partner.row(), nullptr);
    EXPECT_EQ(odd->quiet.row(), nullptr); // silent: not counted below
    EXPECT_EQ(odd->count, 1);             // no template: its own cells
    EXPECT_EQ(odd->delayTicks, 1);        // 99 ms
    EXPECT_EQ(errors.count(), 4); // with the unknown slot of lists
    // The references with a requester are counted for the table; the silent one is not.
    EXPECT_EQ(DataTables::getTable(6)->getReferencesMissing(), 3);
}

TEST_F(RowColumnsTest, TemplateRowSuppliesTheWholeValueOfInheritedColumns) {
    loadSample<WholeRow>(kSample);
    WholeRow* copy = row<WholeRow>("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->templateRow.get(), row<WholeRow>("base"));
    EXPECT_EQ(copy->count, 5);
    EXPECT_TRUE(copy->active);
    EXPECT_EQ(copy->label, "hello");
    EXPECT_EQ(copy->kind, 2);
    EXPECT_EQ(copy->delayTicks, 2); // its own -125 is ignored: the template's 125
    EXPECT_FLOAT_EQ(copy->scale, 0.0f); // not inherited
    EXPECT_EQ(copy->partner.row(), nullptr);
}

TEST_F(RowColumnsTest, TemplateRowCanFillOnlyTheEmptyCells) {
    loadSample<FillRow>(kSample);
    FillRow* copy = row<FillRow>("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 5);
    EXPECT_EQ(copy->label, "hello");
    EXPECT_EQ(copy->delayTicks, -2); // its own -125 ms, truncated toward zero
}

// Inherited members of rows whose template lies before or after them in the file, in both template modes:
// each member from the row or its template as the mode says, the members not inherited always from the
// row. Then the template's cells are changed and a row read again: the new cells are read.
template <class Row>
void expectInheritedMembers(TemplateMode mode) {
    struct Want {
        const char* name;
        int32_t count;
        bool active;
        float scale;
        const char* label;
        int32_t delayTicks;
        int32_t kind;
    };
    const bool whole = mode == TemplateMode::WholeValue;
    const Want wants[] = {
        // child names parent, which comes after it; its own cells are ignored in whole-value mode.
        {"child", whole ? 8 : 3, true, 4.5f, whole ? "par" : "own", whole ? 10 : 5, whole ? 7 : 1},
        {"parent", 8, true, 1.5f, "par", 10, 7},
        // bare names parent and has no cells of its own.
        {"bare", 8, true, 0.0f, "par", 10, 7},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        Row* r = DataTables::findInTableAs<Row>(String(w.name), 6, nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->count, w.count);
        EXPECT_EQ(r->active, w.active);
        EXPECT_FLOAT_EQ(r->scale, w.scale);
        EXPECT_EQ(r->label, w.label);
        EXPECT_EQ(r->delayTicks, w.delayTicks);
        EXPECT_EQ(r->kind, w.kind);
    }
    Row* parent = DataTables::findInTableAs<Row>(String("parent"), 6, nullptr);
    Row* bare = DataTables::findInTableAs<Row>(String("bare"), 6, nullptr);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(bare, nullptr);
    CsvTable* table = DataTables::getTable(6)->getCsvTable();
    parent->getCsvRow()->setInt(table->getColumnIndex("Count"), 11);
    parent->getCsvRow()->setString(table->getColumnIndex("Label"), String("later"));
    parent->getCsvRow()->setString(table->getColumnIndex("Kind"), String("Melee"));
    bare->createReferences();
    EXPECT_EQ(bare->count, 11);
    EXPECT_EQ(bare->label, "later");
    EXPECT_EQ(bare->kind, 1);
    EXPECT_EQ(bare->delayTicks, 10);
}

TEST_F(RowColumnsTest, InheritedMembersComeFromTheTemplateWhereverItLies) {
    const std::string sample = std::string(kHeader) + "child,3,,4.5,,own,250,Melee,,,,parent,,,,,,,,\n" +
                               "parent,8,TRUE,1.5,,par,500,Siege,,,,,,,,,,,,\n" + "bare,,,,,,,,,,,parent,,,,,,,,\n";
    {
        SCOPED_TRACE("whole value");
        loadSample<WholeRow>(sample);
        expectInheritedMembers<WholeRow>(TemplateMode::WholeValue);
    }
    resetAll();
    {
        SCOPED_TRACE("empty cells");
        loadSample<FillRow>(sample);
        expectInheritedMembers<FillRow>(TemplateMode::EmptyCells);
    }
}

TEST_F(RowColumnsTest, MissingAndMistypedColumnsAreReportedOncePerLoad) {
    // Count is Text instead of Int, Tags (presence only) is missing, Note (unchecked) is missing; the other
    // checked columns are missing too.
    const std::string text = "Name,Count,Kind\nString,String,String\none,5,Melee\ntwo,6,Siege\n";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ErrorCounter errors;
        if (round == 0) {
            loadSample<WholeRow>(text);
        } else {
            load(6, text);
            DataTables::resolveReferences();
        }
        // 17 columns checked by type (Count mistyped, 15 missing, Kind fine) + Tags missing.
        EXPECT_EQ(errors.count(), 16 + 1);
        WholeRow* two = row<WholeRow>("two");
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->count, 0); // a Text column read as Int gives 0
        EXPECT_EQ(two->kind, 7);
        EXPECT_EQ(two->note(), 0);
        EXPECT_TRUE(two->tags.isEmpty());
    }
}

TEST_F(RowColumnsTest, ReloadResetsEveryDerivedMember) {
    loadSample<WholeRow>(kSample);
    WholeRow* base = row<WholeRow>("base");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->kind, 2);
    // The same rows after a reload whose cells are empty or unknown: nothing of the first load remains.
    ErrorCounter errors;
    load(6, std::string(kHeader) + "base,,,,,,,Trebuchet,,,,,,,,,,,,\ncopy,,,,,,,Melee,,,,,,,,,,,,\n" +
                "lists,,,,,,,,,,,,,,,,,,,\n");
    DataTables::resolveReferences();
    ASSERT_EQ(row<WholeRow>("base"), base);
    EXPECT_EQ(base->kind, -1);
    EXPECT_EQ(base->mood, 0);
    EXPECT_EQ(base->count, 0);
    EXPECT_EQ(base->partner.row(), nullptr);
    EXPECT_EQ(base->friends.count(), 0);
    EXPECT_EQ(base->sound.row(), nullptr);
    EXPECT_EQ(base->label, "");
    WholeRow* lists = row<WholeRow>("lists");
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->steps.isEmpty());
    EXPECT_EQ(lists->slots.count(), 0);
    EXPECT_EQ(lists->kind, -1); // empty is a miss for this list: reported
    // Trebuchet, lists' empty kind, the shrink of the table, and the row 'odd' past the shorter file, which
    // stays as it was and so reports its unknown kind and its missing partner (twice) again.
    EXPECT_EQ(errors.count(), 2 + 1 + 3);
    ASSERT_NE(row<WholeRow>("odd"), nullptr);
}

// Columns without a single value in the file: each member gets what reading its empty cells gives (0 where
// the reset value differs, the reset value of a keyword), and a keyword list that counts an empty text as a
// miss still reports it on every row.
TEST_F(RowColumnsTest, ColumnsWithoutAnyValueReadAsTheirEmptyCells) {
    ErrorCounter errors;
    loadSample<WholeRow>(std::string(kHeader) + "one,,,,,,,,,,,,,,,,,,,\n" + "two,,,,,,,,,,,,,,,,,,,\n" +
                         "three,,,,,,,,,,,,,,,,,,,\n");
    for (const char* name : {"one", "two", "three"}) {
        SCOPED_TRACE(name);
        WholeRow* r = row<WholeRow>(name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->count, 0);           // reset to -1, read as 0
        EXPECT_FLOAT_EQ(r->scale, 0.0f);  // reset to 1.0, read as 0
        EXPECT_EQ(r->kind, -1);           // an empty kind is a reported miss: the reset value
        EXPECT_EQ(r->mood, 0);
        EXPECT_FALSE(r->active);
        EXPECT_EQ(r->label, "");
        EXPECT_EQ(r->delayTicks, 0);
        EXPECT_TRUE(r->steps.isEmpty());
        EXPECT_TRUE(r->tags.isEmpty());
        EXPECT_EQ(r->partner.row(), nullptr);
        EXPECT_EQ(r->friends.count(), 0);
        EXPECT_EQ(r->slots.count(), 0);
        EXPECT_EQ(r->effect.row(), nullptr);
        EXPECT_FLOAT_EQ(r->percent, 0.0f);
    }
    EXPECT_EQ(errors.count(), 3); // the empty kind of each row
    EXPECT_EQ(DataTables::getTable(6)->getReferencesMissing(), 0);
}

// A value stored in a column after the rows' columns were looked up (when it held none) is read by the
// next row that reads it.
TEST_F(RowColumnsTest, AValueStoredAfterTheLookupIsRead) {
    loadSample<WholeRow>(std::string(kHeader) + "one,,,,,,,Melee,,,,,,,,,,,,\n" + "two,,,,,,,Melee,,,,,,,,,,,,\n");
    WholeRow* two = row<WholeRow>("two");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->count, 0);
    CsvTable* table = DataTables::getTable(6)->getCsvTable();
    const int countColumn = table->getColumnIndex("Count");
    const int labelColumn = table->getColumnIndex("Label");
    const int partnerColumn = table->getColumnIndex("Partner");
    ASSERT_GE(countColumn, 0);
    two->getCsvRow()->setInt(countColumn, 12);
    two->getCsvRow()->setString(labelColumn, String("late"));
    two->getCsvRow()->setString(partnerColumn, String("one"));
    two->createReferences();
    EXPECT_EQ(two->count, 12);
    EXPECT_EQ(two->label, "late");
    EXPECT_EQ(two->partner.get(), row<WholeRow>("one"));
}

TEST_F(RowColumnsTest, ReferenceToATableOfAnotherClassIsReported) {
    // Effect names table 7 as EffectRow; here table 7 holds SampleRows (registered for 7 instead).
    RowFactory::registerRowClass<WholeRow>(7, "SampleRow");
    RowFactory::registerRowClass<WholeRow>(6, "SampleRow");
    load(7, std::string(kHeader) + "glow,,,,,,,Melee,,,,,,,,,,,,\n");
    load(6, std::string(kHeader) + "one,,,,,,,Melee,,,,,,,,,glow,,,\n");
    ErrorCounter errors;
    DataTables::resolveReferences();
    WholeRow* one = row<WholeRow>("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->effect.row(), nullptr);
    EXPECT_GE(errors.count(), 1);
}

// A row whose constructor leaves it as prepare() does, when its class says so: it counts the reads since
// its last preparation (what prepare resets) and its preparations.
template <bool Marked>
class CountingRow : public GameData {
public:
    explicit CountingRow(DataTable* table) : GameData(table) {
        readsSincePrepare = 0;
        if (Marked) {
            markPreparedByConstructor();
        }
    }
    void prepare() override {
        GameData::prepare();
        readsSincePrepare = 0;
        ++prepares;
    }
    void createReferences() override {
        GameData::createReferences();
        ++readsSincePrepare;
    }
    int readsSincePrepare = -1;
    int prepares = 0;
};

// The first pass over new rows leaves the marked ones alone; a marked row read before that pass (or any
// row on a later pass) is prepared, so a read always follows a preparation or the constructor.
TEST_F(RowColumnsTest, RowsPreparedByTheirConstructorAreNotPreparedAgainBeforeTheirFirstRead) {
    struct Case {
        const char* name;
        bool marked;
        bool readBefore; // read once before the first pass (a table resolved on its own first)
        int preparesAfterFirst;
    };
    const Case cases[] = {{"marked", true, false, 0}, {"marked, read before", true, true, 1},
                          {"unmarked", false, false, 1}, {"unmarked, read before", false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
        if (c.marked) {
            RowFactory::registerRowClass<CountingRow<true>>(6, "CountingRow");
        } else {
            RowFactory::registerRowClass<CountingRow<false>>(6, "CountingRow");
        }
        load(6, "Name,Value\nString,Int\none,1\ntwo,2\n");
        DataTable* table = DataTables::getTable(6);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), 2);
        const auto counts = [&](int i) {
            GameData* r = table->rowAt(i);
            return c.marked ? std::pair{static_cast<CountingRow<true>*>(r)->readsSincePrepare,
                                        static_cast<CountingRow<true>*>(r)->prepares}
                            : std::pair{static_cast<CountingRow<false>*>(r)->readsSincePrepare,
                                        static_cast<CountingRow<false>*>(r)->prepares};
        };
        if (c.readBefore) {
            table->createReferences();
        }
        DataTables::resolveReferences();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(counts(i).first, 1) << i;
            EXPECT_EQ(counts(i).second, c.preparesAfterFirst) << i;
        }
        DataTables::resolveReferences();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(counts(i).first, 1) << i;
            EXPECT_EQ(counts(i).second, c.preparesAfterFirst + 1) << i;
        }
    }
}

// Definitions out of id order are a programming error, reported when the columns are loaded.
class MisorderedRow : public GameData {
public:
    explicit MisorderedRow(DataTable* table) : GameData(table) {}
    void createReferences() override {
        GameData::createReferences();
        sColumns.beginRow(*this);
        sColumns.readMembers(*this);
    }
    int32_t a = 0;
    int32_t b = 0;
    static const ColumnDef<MisorderedRow> kDefs[2];
    static ColumnTable<MisorderedRow, 2> sColumns;
};
constexpr const char* const kMisorderedNames[] = {"A", "B"};
const ColumnDef<MisorderedRow> MisorderedRow::kDefs[] = {valueColumn<&MisorderedRow::b>(1),
                                                           valueColumn<&MisorderedRow::a>(0)};
ColumnTable<MisorderedRow, 2> MisorderedRow::sColumns(MisorderedRow::kDefs, kMisorderedNames);

TEST_F(RowColumnsTest, DefinitionsOutOfOrderAreReported) {
    RowFactory::registerRowClass<MisorderedRow>(6, "MisorderedRow");
    load(6, "Name,A,B\nString,Int,Int\nx,1,2\n");
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 1);
}

// A row class without a template: every row reads its own cells.
#define QL_PLAIN_COLUMNS(X)                                                                                   \
    X(Level, "Level") X(Speed, "Speed") X(Ready, "Ready") X(WaitMs, "WaitMs") X(Title, "Title") X(Tone, "Tone") \
    X(Mate, "Mate")
enum PlainColumn : int { QL_PLAIN_COLUMNS(QL_COLUMN_ID) kPlainColumnCount };
constexpr const char* const kPlainNames[] = {QL_PLAIN_COLUMNS(QL_COLUMN_TEXT)};
// An empty text is a word of this list: an empty cell gives its code, not the reset value.
constexpr KeywordEntry kToneWords[] = {{"loud", 6}, {"", 5}};
constexpr KeywordList kTones = keywordList(kToneWords, KeywordCase::Exact, KeywordMiss::Silent, "tone");

class PlainRow : public GameData {
public:
    explicit PlainRow(DataTable* table) : GameData(table) { sColumns.resetMembers(*this); }
    void prepare() override {
        GameData::prepare();
        sColumns.resetMembers(*this);
    }
    void createReferences() override {
        GameData::createReferences();
        sColumns.beginRow(*this);
        sColumns.readMembers(*this);
    }
    int32_t level = 0;
    float speed = 0.0f;
    bool ready = false;
    int32_t waitTicks = 0;
    String title;
    int32_t tone = 0;
    RowRef<PlainRow> mate;

    static const ColumnDef<PlainRow> kDefs[kPlainColumnCount];
    static ColumnTable<PlainRow, kPlainColumnCount> sColumns;
};
const ColumnDef<PlainRow> PlainRow::kDefs[] = {
    valueColumn<&PlainRow::level>(kLevel).resetTo(-1),
    valueColumn<&PlainRow::speed>(kSpeed).ofType(CsvColumnType::Int).presenceOnly(),
    valueColumn<&PlainRow::ready>(kReady),
    ticksColumn<&PlainRow::waitTicks>(kWaitMs),
    valueColumn<&PlainRow::title>(kTitle),
    keywordColumn<&PlainRow::tone>(kTone, kTones).resetTo(-1),
    referenceColumn<&PlainRow::mate>(kMate, 6),
};
ColumnTable<PlainRow, kPlainColumnCount> PlainRow::sColumns(PlainRow::kDefs, kPlainNames);

struct PlainValues {
    int32_t level;
    float speed;
    bool ready;
    int32_t waitTicks;
    const char* title;
    int32_t tone;
    const char* mate; // null: no row
};

void expectPlainValues(const PlainRow& row, const PlainValues& want) {
    EXPECT_EQ(row.level, want.level);
    EXPECT_FLOAT_EQ(row.speed, want.speed);
    EXPECT_EQ(row.ready, want.ready);
    EXPECT_EQ(row.waitTicks, want.waitTicks);
    EXPECT_EQ(row.title, want.title);
    EXPECT_EQ(row.tone, want.tone);
    if (want.mate == nullptr) {
        EXPECT_EQ(row.mate.row(), nullptr);
    } else {
        ASSERT_NE(row.mate.get(), nullptr);
        EXPECT_EQ(row.mate->getName(), want.mate);
    }
}

constexpr const char kPlainHeader[] = "Name,Level,Speed,Ready,WaitMs,Title,Tone,Mate\n"
                                      "String,Int,Int,Boolean,Int,String,String,String\n";

// Each row's members as their definitions read them, filled and empty cells of every kind alike: a Float
// member of an Int column converted, the keyword list's empty word found for an empty cell, an unknown
// word giving the reset value. Then a second read after every column was changed, each in a way that keeps
// or moves its values (a cell overwritten, a line appended): the new cells are read.
TEST_F(RowColumnsTest, EveryMemberGetsWhatItsCellGives) {
    RowFactory::registerRowClass<PlainRow>(6, "PlainRow");
    load(6, std::string(kPlainHeader) + "one,4,3,TRUE,120,first,loud,two\n" + "two,,,,,,,\n" +
                "three,-7,250,FALSE,-60,third,quiet,one\n");
    DataTables::resolveReferences();
    struct Case {
        const char* name;
        PlainValues want;
    };
    const Case cases[] = {
        {"one", {4, 3.0f, true, 2, "first", 6, "two"}},
        {"two", {0, 0.0f, false, 0, "", 5, nullptr}},
        {"three", {-7, 250.0f, false, -1, "third", -1, "one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRow* r = row<PlainRow>(c.name);
        ASSERT_NE(r, nullptr);
        expectPlainValues(*r, c.want);
    }

    PlainRow* two = row<PlainRow>("two");
    PlainRow* three = row<PlainRow>("three");
    ASSERT_NE(two, nullptr);
    ASSERT_NE(three, nullptr);
    CsvTable* table = DataTables::getTable(6)->getCsvTable();
    const auto column = [&](const char* name) { return table->getColumnIndex(name); };
    two->getCsvRow()->setInt(column("Level"), 9);
    two->getCsvRow()->setInt(column("Speed"), 8);
    two->getCsvRow()->setBool(column("Ready"), true);
    two->getCsvRow()->setInt(column("WaitMs"), 100);
    two->getCsvRow()->setString(column("Title"), String("late"));
    two->getCsvRow()->setString(column("Tone"), String("loud"));
    two->getCsvRow()->setString(column("Mate"), String("three"));
    table->getColumn(column("Level"))->setEmpty(three->getCsvRow()->getFirstLine());
    three->getCsvRow()->setString(column("Title"), String());
    three->getCsvRow()->setString(column("Mate"), String());
    // A line appended after the last record moves every column's values to new storage.
    three->getCsvRow()->insertLine();
    two->createReferences();
    three->createReferences();
    {
        SCOPED_TRACE("two, changed");
        expectPlainValues(*two, {9, 8.0f, true, 2, "late", 6, "three"});
    }
    {
        SCOPED_TRACE("three, changed");
        expectPlainValues(*three, {0, 250.0f, false, -1, "", -1, nullptr});
    }
}

// Keyword cells of neighbouring rows, the same word or another, one differing from the last only in case,
// an empty cell the list reports and an unknown word: each row gets its own cell's code, and each miss is
// reported on its own row.
TEST_F(RowColumnsTest, EachKeywordCellGivesItsOwnWordsCode) {
    struct Case {
        const char* name;
        const char* kind;
        int32_t want;
    };
    const Case cases[] = {
        {"k0", "Siege", 7}, {"k1", "Siege", 7}, {"k2", "Melee", 1}, {"k3", "Ranged", 2}, {"k4", "Melee", 1},
        {"k5", "", -1},     {"k6", "Siege", 7}, {"k7", "siege", -1}, {"k8", "Bogus", -1}, {"k9", "Ranged", 2},
    };
    std::string sample = kHeader;
    for (const Case& c : cases) {
        sample += std::string(c.name) + ",,,,,,," + c.kind + ",,,,,,,,,,,,\n";
    }
    ErrorCounter errors;
    loadSample<WholeRow>(sample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRow* r = row<WholeRow>(c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, c.want);
    }
    EXPECT_EQ(errors.count(), 3); // the empty cell, "siege" and "Bogus"
}

TEST(KeywordListTest, FindsTheFirstMatchAsTheListCompares) {
    int32_t code = 99;
    EXPECT_TRUE(kKinds.find("Siege", code));
    EXPECT_EQ(code, 7);
    code = 99;
    EXPECT_FALSE(kKinds.find("siege", code));
    EXPECT_EQ(code, 99);
    EXPECT_FALSE(kKinds.find("", code));
    EXPECT_TRUE(kMoods.find("CALM", code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(kMoods.find("calm ", code));
}

// A cell's bytes find the code its String finds: the same case rule, whole words only, the text read up to
// a zero byte as the String reads it.
TEST(KeywordListTest, BytesOfACellFindWhatItsStringFinds) {
    struct Case {
        std::string_view text;
        const KeywordList* list;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"Siege"sv, &kKinds}, {"siege"sv, &kKinds},   {"Sieg"sv, &kKinds},     {"Sieges"sv, &kKinds},
        {""sv, &kKinds},      {"Siege\0x"sv, &kKinds}, {"CALM"sv, &kMoods},     {"cAlM"sv, &kMoods},
        {"calm "sv, &kMoods}, {"\0"sv, &kMoods},      {"Calm\0 "sv, &kMoods},
        {"Ranged"sv, &kKinds}, {"Rangedx"sv, &kKinds}, {"Range"sv, &kKinds},   {"ANGRY"sv, &kMoods},
        {"angr"sv, &kMoods},  {"angryx"sv, &kMoods},
    };
    for (const Case& each : cases) {
        int32_t fromString = -5;
        int32_t fromBytes = -5;
        const String text = String::fromBytes(each.text.data(), static_cast<int>(each.text.size()), -1);
        const bool stringFound = each.list->find(text, fromString);
        EXPECT_EQ(each.list->find(each.text, fromBytes), stringFound) << each.text;
        EXPECT_EQ(fromBytes, fromString) << each.text;
    }
    int32_t code = 0;
    EXPECT_FALSE(kKinds.find("Siege\0x"sv, code)) << "the cell's text goes on after the zero byte";
    EXPECT_TRUE(kKinds.find("Siege"sv, code));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(kKinds.find("Ranged"sv, code));
    EXPECT_EQ(code, 2); // the first of two equal words
    EXPECT_TRUE(kMoods.find("ANGRY"sv, code));
    EXPECT_EQ(code, 4);
}

// A reference holds its row and its class mark in one word, a list of effect children keeps the mark in its
// storage: neither mark shows in the row's address, and each goes with what set it.
TEST(RowRefMarkTest, TheClassMarkStaysOutOfTheRowsAddress) {
    GameData row(nullptr);
    struct Case {
        GameData* row;
        bool typed;
        GameData* typedRow; // what get() gives
    };
    const Case cases[] = {
        {&row, true, &row}, {&row, false, nullptr}, {nullptr, true, nullptr}, {nullptr, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.row != nullptr ? "a row" : "no row")
                                        << (c.typed ? ", typed" : ", untyped"));
        RowRef<GameData> ref;
        ref.set(c.row, c.typed);
        EXPECT_EQ(ref.row(), c.row);
        EXPECT_EQ(ref.get(), c.typedRow);
        EXPECT_EQ(ref.isSet(), c.row != nullptr);
        EXPECT_EQ(static_cast<bool>(ref), c.typedRow != nullptr);
        RowRef<GameData> copy = ref;
        EXPECT_EQ(copy.get(), c.typedRow);
        ref.clear();
        EXPECT_FALSE(ref.isSet());
        EXPECT_EQ(ref.row(), nullptr);
        EXPECT_EQ(ref.get(), nullptr);

        EffectChildRows<GameData> list;
        GameData* room[1] = {};
        list.useRoom(room, 1);
        list.add(c.row, c.typed);
        list.add(nullptr, false); // past the room: a block of the list's own; an empty element keeps the mark
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.rowAt(0), c.row);
        EXPECT_EQ(list.at(0), c.typedRow);
        EXPECT_EQ(list.isTyped(), c.typedRow != nullptr);
        list.clear();
        EXPECT_FALSE(list.isTyped());
        EXPECT_TRUE(list.isEmpty());
    }
    static_assert(sizeof(RowRef<GameData>) == sizeof(GameData*));
    static_assert(sizeof(EffectChildRows<GameData>) == sizeof(EffectChildList<GameData*>));
}

} // namespace
} // namespace ql::test
