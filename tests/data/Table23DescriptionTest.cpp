/*
 * Checks the texts and numbers that table-23 entries derive from their own cells and from the rows
 * their character and target lead to. The builders at the top each write one small table whose
 * rows name rows of the others. The fixture's load puts all of them in and resolves once, and
 * describe then fills the value marks of a template from the fixture's text table. Those rows are
 * shared by the tests, so a changed cell can alter expected values in several of them. Text table
 * and language are global and are set and taken back around each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EntryRowsTestSupport.h"
#include "core/LocalizedText.h"
#include "data/rows/BattleRowClasses.h"
#include "data/rows/CharacterData.h"
#include "data/rows/EffectRowClasses.h"
#include "data/rows/ProjectileData.h"
#include "data/StatText.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table50Data.h"

namespace ql::test {
namespace {

// A text table of fixed texts in one language.
class FixedTextTable : public ITextTable {
public:
    // The map is filled here only. Its nodes never move, so the addresses that find hands out stay
    // good for as long as the table lives.
    explicit FixedTextTable(std::map<std::string, std::string> texts) {
        for (const auto& [key, text] : texts) {
            texts_.emplace(key, String(text.c_str()));
        }
    }
    int getLoadedCount() const override { return 1; }
    // Every language name maps to index 0, the same index that SetUp makes current.
    int findLanguageIndex(const String&) const override { return 0; }
    // The key is copied into a std::string because this map cannot be searched with a string_view.
    // An unknown key gives an empty Lookup, after which the description shows the key itself.
    Lookup find(std::string_view key, int) override {
        auto found = texts_.find(std::string(key));
        return found != texts_.end() ? Lookup{&found->second, 1} : Lookup{}; // column 0 holds the keys
    }
    // The row is the address that find returned, so it is cast back to the String it came from;
    // the column does not matter with one language.
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }

private:
    std::map<std::string, String> texts_;
};

// ---- the rows the descriptions read ----

// Table 17: typed rows (Turret 4, Spawner 3, Altar 20) and the fixed rows.
std::string table17File() {
    // The values are traced by their numbers: turret's Int4 15 comes back as the target value of
    // t_none_row17, and 99, found in description_row17_g alone, as that of t_altar. The row zero17
    // has no Int4 on purpose, so that code falling back from a 0 there is reached.
    return csvFor(Table17Data::columns(),
                  {{"turret", {{"TypeKeyword", "Turret"}, {"Int2", "1500"}, {"Int4", "15"}, {"Int8", "40"},
                               {"Int9", "6"}, {"Int13", "60"}}},
                   {"spawner", {{"TypeKeyword", "Spawner"}, {"Int4", "8"}, {"Int9", "2"}}},
                   {"altar", {{"TypeKeyword", "Altar"}}},
                   {"zero17", {{"TypeKeyword", "Obstacle"}, {"Table17Row", "turret"}}},
                   {"description_row17_a", {{"TypeKeyword", "Obstacle"}, {"Int3", "200"}, {"Int4", "10"}}},
                   {"description_row17_b", {{"TypeKeyword", "Obstacle"}, {"Int3", "250"}, {"Int4", "14"}}},
                   {"description_row17_c", {{"TypeKeyword", "Obstacle"}, {"Int4", "33"}}},
                   {"description_row17_d", {{"TypeKeyword", "Obstacle"}, {"Int3", "300"}}},
                   {"description_row17_e", {{"TypeKeyword", "Obstacle"}, {"Int3", "200"}}},
                   {"description_row17_f", {{"TypeKeyword", "Obstacle"}, {"Int4", "44"}}},
                   {"description_row17_g", {{"TypeKeyword", "Obstacle"}, {"Int4", "99"}}}});
}

std::string table18File() {
    // Int1 44 of support is the second derived amount of an entry that targets t_support.
    return csvFor(Table18Data::columns(), {{"description_row18", {{"Int1", "12"}}},
                                          {"support", {{"Int1", "44"}, {"Int3", "20"}, {"Table17Row", "turret"}}}});
}

std::string table6File() {
    // Each row opens one path of the target value: heavy has only Int52, the three shots lead to a
    // table-17 row of a different type, and bolt has neither, so the target's own cells decide.
    // Giving bolt an Int52 or a table-17 row would change what the t_char, t_int7 and t_flag13
    // rows test.
    return csvFor(ProjectileData::columns(),
                  {{"bolt", {{"Int1", "25"}, {"Int10", "4"}, {"Int29", "5"}, {"OtherProjectile", "shard"}}},
                   {"shard", {{"Percent1", "30"}}},
                   {"description_row6", {{"Int11", "10"}}},
                   {"heavy", {{"Int52", "77"}}},
                   {"altar_shot", {{"Table17Row1", "altar"}}},
                   {"spawner_shot", {{"Table17Row1", "spawner"}, {"Int26", "-9"}, {"Int47", "80"}}},
                   {"turret_shot", {{"Table17Row1", "turret"}}}});
}

std::string table16File() {
    // Takes the cells by value, so the type cell is added to a copy of its own.
    const auto troop = [](std::vector<std::pair<std::string, std::string>> cells) {
        cells.emplace_back("TypeKeyword", "Troop");
        return cells;
    };
    // The rows differ in what they lead to: rider to the linked character pet, guard to spawner
    // and turret, keeper to altar, plain to nothing. plain has no table-20 row, and negative has
    // one whose Int4 is -1, which gives the divisors 0 and -1 for the descriptions.
    return csvFor(CharacterData::columns(),
                  {{"hero", troop({{"Int1", "50"}, {"Table20Row1", "main"}, {"Table20Row2", "super"},
                                   {"Hitpoints", "100"}, {"Int6", "6"}})},
                   {"pet", troop({{"Int6", "11"}, {"Kind", "6"}, {"KindValue", "66"}, {"Int7", "3"},
                                  {"Hitpoints", "30"}})},
                   {"rider", troop({{"LinkedCharacter", "pet"}, {"Hitpoints", "200"}})},
                   {"guard", troop({{"Table17Row1", "spawner"}, {"Table17Row2", "turret"}, {"Int6", "9"},
                                    {"Hitpoints", "90"}})},
                   {"plain", troop({{"Int6", "12"}})},
                   {"keeper", troop({{"Table17Row1", "altar"}})},
                   {"negative", troop({{"Table20Row1", "minus"}})},
                   {"description_row16", troop({{"Int9", "40"}})}});
}

std::string table20File() {
    // Adds the Kind cell. The word matters: the same altar_shot gives a different target value
    // under Kind0 than under Kind2.
    const auto kind = [](const char* word, std::vector<std::pair<std::string, std::string>> cells) {
        cells.emplace_back("Kind", word);
        return cells;
    };
    // main and super are the hero's two rows and feed the descriptions by kind. The t_ rows serve
    // as targets of kind-30 entries, each set up to end in a different branch of the target value.
    return csvFor(
        Table20Data::sColumns,
        {{"main",
          kind("Kind0", {{"Int2", "8"}, {"Int4", "10"}, {"Int9", "4"}, {"Int20", "5"}, {"Projectile", "bolt"}})},
         {"super", kind("Kind1", {{"Int2", "6"}, {"Int4", "20"}, {"Int9", "2"}, {"Table18Row", "support"},
                                  {"Projectile", "spawner_shot"}})},
         {"minus", kind("Kind0", {{"Int4", "-1"}})},
         {"t_none_row17", kind("Kind0", {{"Table17Row1", "turret"}})},
         {"t_none_int7", kind("Kind0", {{"Table17Row1", "zero17"}, {"Int7", "70"}})},
         {"t_support", kind("Kind0", {{"Table18Row", "support"}})},
         {"t_char_linked", kind("Kind0", {{"Projectile", "bolt"}, {"Character", "rider"}})},
         {"t_char_plain", kind("Kind0", {{"Projectile", "bolt"}, {"Character", "plain"}})},
         {"t_char_guard", kind("Kind0", {{"Projectile", "bolt"}, {"Character", "guard"}})},
         {"t_char_keeper", kind("Kind0", {{"Projectile", "bolt"}, {"Character", "keeper"}})},
         {"t_kind_typed", kind("Kind2", {{"Projectile", "spawner_shot"}})},
         {"t_kind_zero_int4", kind("Kind2", {{"Projectile", "altar_shot"}, {"Int7", "70"}})},
         {"t_altar", kind("Kind0", {{"Projectile", "altar_shot"}})},
         {"t_int52", kind("Kind0", {{"Projectile", "heavy"}})},
         {"t_int7", kind("Kind0", {{"Projectile", "bolt"}, {"Int7", "70"}})},
         {"t_flag13", kind("Kind0", {{"Projectile", "bolt"}, {"Int7", "70"}, {"Int9", "300"}, {"Flag13", "TRUE"}})},
         {"t_flag13_zero", kind("Kind0", {{"Projectile", "bolt"}, {"Int7", "70"}, {"Flag13", "TRUE"}})}});
}

std::string table50File() {
    // One set of numbers shared by all rows of the table. Int14, Int16 and Int19 are negative, so
    // that codes showing a value without its sign can be told from codes that keep it.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Int3", "60"},    {"Int4", "100"},  {"Int9", "9"},     {"Int10", "40"},  {"Int11", "25"},
        {"Int12", "80"},   {"Int14", "-250"}, {"Int15", "300"}, {"Int16", "-50"}, {"Int17", "20"},
        {"Int18", "7"},    {"Int19", "-400"}, {"Table17Name1", "turret"}, {"Table17Name2", "spawner"}};
    // Copies the shared values and adds the target name, the only cell in which the rows differ.
    // Differences between their results therefore come from the named row.
    auto named = [&values](const char* target) {
        auto cells = values;
        cells.emplace_back("TargetName", target);
        return cells;
    };
    // The names lead into different tables: zero17 and turret are in table 17, guard in 16,
    // spawner_shot and turret_shot in 6, support in 18.
    return csvFor(Table50Data::sColumns,
                  {{"stats", named("zero17")},
                   {"stats_char", named("guard")},
                   {"stats_shot", named("spawner_shot")},
                   {"stats_turret_shot", named("turret_shot")},
                   {"stats_18", named("support")},
                   {"stats_17", named("turret")}});
}

// A table-23 entry: name, character, kind, amounts, target, param, text key.
struct Entry {
    std::string name;
    std::string character;
    int kind;
    int amount;
    int amount2;
    int amount3;
    std::string target;
    // With 1 the extra sentence stays away; the template test passes 5 to get it.
    int param = 1;
    // The description adds _DESC to the key, so E finds the template E_DESC.
    std::string textKey = "E";
};

// Writes the word as table 23 spells it: 0 gives Base, 5 gives Kind005 and 131 gives Kind131. The
// three-digit padding is needed, since Kind5 is not the form the entries use.
std::string kindWord(int kind) {
    char word[16];
    // With the format "Base" the extra argument is simply ignored. The 16 bytes hold even the
    // longest int: 4 letters, 11 characters and the terminator.
    snprintf(word, sizeof(word), kind == 0 ? "Base" : "Kind%03d", kind);
    return word;
}

std::string table23File(const std::vector<Entry>& entries) {
    std::vector<CsvLine> lines;
    for (const Entry& e : entries) {
        // Int4 follows Param, 1 for the Params 4 and 5 and 0 otherwise, because the reference pass
        // reports a row where the two do not fit.
        lines.push_back({e.name,
                         {{"Character", e.character},
                          {"Kind", kindWord(e.kind)},
                          {"Param", std::to_string(e.param)},
                          {"Keyword1", "Common"},
                          {"Amount", std::to_string(e.amount)},
                          {"Amount2", std::to_string(e.amount2)},
                          {"Amount3", std::to_string(e.amount3)},
                          {"Target", e.target},
                          {"Int4", e.param == 4 || e.param == 5 ? "1" : "0"},
                          {"TextKey", e.textKey}}});
    }
    return csvFor(Table23Data::sColumns, lines);
}

class Table23DescriptionTest : public EntryRowsTest {
protected:
    // The base fixture goes first; the further row classes must be registered before load reads
    // tables that need them.
    void SetUp() override {
        EntryRowsTest::SetUp();
        registerBattleRowClasses();
        registerEffectRowClasses();
        setTextTable(&texts_);
        setCurrentLanguageIndex(0);
    }
    // The global pointer is cleared while texts_ still exists, since the member is destroyed only
    // after TearDown. Tests without this fixture then run with no text table.
    void TearDown() override {
        setTextTable(nullptr);
        setCurrentLanguageIndex(-1);
        EntryRowsTest::TearDown();
    }

    // The rows above and the entries, resolved.
    static void load(const std::vector<Entry>& entries) {
        // The tables name each other's rows, for example altar_shot here names altar in table 17,
        // which is loaded later. So references are resolved once, after the last table is in.
        loadText(6, table6File());
        loadText(16, table16File());
        loadText(17, table17File());
        loadText(18, table18File());
        loadText(20, table20File());
        loadText(50, table50File());
        loadText(23, table23File(entries));
        DataTables::resolveReferences();
    }
    // Returns a reference, so it cannot use a fatal ASSERT, which needs a function returning void.
    // A missing row is recorded as a failure with its name, and the caller gets an empty row to go
    // on with.
    static const Table23Data& entry(const std::string& name) {
        const Table23Data* row = findInTable23(String(name.c_str()), nullptr);
        EXPECT_NE(row, nullptr) << name;
        static Table23Data none(nullptr);
        return row != nullptr ? *row : none;
    }
    // The result is copied into a std::string before the String returned by describe is gone.
    static std::string describe(const std::string& name) { return Table23Data::describe(entry(name)).c_str(); }

    // E_DESC shows all three values in every text, so a value that should stay 0 is checked too.
    // PLAIN_DESC has no marks, and the last text is the sentence added for Param 5.
    FixedTextTable texts_{{{"E_DESC", "1=<VALUE1>|2=<VALUE2>|3=<VALUE3>"},
                           {"PLAIN_DESC", "no values here"},
                           {"TID_ENTRY_EXTRA_DESC", "and <VALUE> more"}}};
};

// A second has 20 ticks: 45 gives 2.25 and 39 gives 1.95. Runs without the fixture, so no text
// table is set and the unit keys appear as they are.
TEST(StatTextTest, TicksUseWholeSecondsOnlyOutsideTheFirstSecond) {
    struct Case {
        int ticks;
        bool allowWhole;
        const char* text;
    };
    // The decimals of a whole number are dropped only if allowed and not within the first second:
    // 40 gives 2 and 0 gives 0, but 20 gives 1.0, and 60 gives 3.0 when whole numbers are not
    // allowed. A negative -20 gives -1.
    const Case cases[] = {
        {60, true, "3"},  {30, true, "1.5"}, {20, true, "1.0"},  {0, true, "0"},     {40, true, "2"},
        {45, true, "2.25"}, {60, false, "3.0"}, {-20, true, "-1"}, {-10, true, "-0.5"}, {39, true, "1.95"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatTicks(c.ticks, c.allowWhole, false), c.text) << c.ticks;
    }
    EXPECT_EQ(formatStatValue(1, 2.5f), "2.5");
    // Two decimals are kept at most, and a value that is not finite, as in the next line, shows as
    // 0.0.
    EXPECT_EQ(formatStatValue(1, 1.0f / 3.0f), "0.33");
    EXPECT_EQ(formatStatValue(1, std::numeric_limits<float>::infinity()), "0.0");
    // Without a text table the unit keys stand for their texts.
    EXPECT_EQ(formatTicks(60, true, true), "3TID_UNIT_SECONDS");
    EXPECT_EQ(formatStatValue(2, 12.0f), "12.0TID_UNIT_PERCENT");
}

TEST_F(Table23DescriptionTest, EachKindFillsItsValues) {
    struct Case {
        Entry entry;
        const char* text;
    };
    // The columns of an entry are name, character, kind, the three amounts and target. By default
    // the amounts stand as they are, except the third, which is divided by 1000: 3000 shows as 3
    // and 150 as 0.15. Kinds 22, 23 and 131 read the first as ticks, so 30 shows as 1.5. Kind 37
    // gives a percentage of Int4 in the character's first table-20 row: 5 of 10 is 50, and 5 of -1
    // is -500. A divisor of 0 gives 0.
    const Case cases[] = {
        {{"default", "hero", 1, 5, 6, 3000, ""}, "1=5|2=6|3=3"},
        {{"k22_60", "hero", 22, 60, 6, 150, ""}, "1=3|2=6|3=0.15"},
        {{"k22_30", "hero", 23, 30, 6, 0, ""}, "1=1.5|2=6|3=0"},
        {{"k22_20", "hero", 131, 20, 6, 0, ""}, "1=1.0|2=6|3=0"},
        {{"k15", "hero", 15, 5, 6, 0, ""}, "1=5|2=12|3=0"},
        {{"k39", "hero", 39, -7, 0, 0, ""}, "1=7|2=0|3=0"},
        {{"k47", "hero", 47, 0, 0, 0, ""}, "1=25|2=0|3=0"},
        {{"k50", "hero", 50, 250, 0, 0, ""}, "1=2.5|2=0|3=0"},
        {{"k72", "hero", 72, 0, 0, 0, ""}, "1=25|2=+4|3=0"},
        {{"k102", "hero", 102, 0, 0, 0, ""}, "1=33|2=0|3=0"},
        {{"k117", "hero", 117, 0, 0, 0, ""}, "1=50|2=0|3=0"},
        {{"k11", "hero", 11, 4, 0, 0, ""}, "1=100|2=0|3=0"},
        {{"k26", "hero", 26, 25, 0, 0, ""}, "1=50|2=0|3=0"},
        {{"k35", "hero", 35, 10, 0, 0, ""}, "1=50|2=0|3=0"},
        {{"k37", "hero", 37, 5, 0, 0, ""}, "1=50|2=0|3=0"},
        {{"k33", "hero", 33, 50, 0, 0, ""}, "1=200|2=0|3=0"},
        {{"k58", "hero", 58, 10, 0, 0, ""}, "1=200|2=0|3=0"},
        {{"k98", "hero", 98, 4, 0, 0, ""}, "1=100|2=0|3=0"},
        {{"k141", "hero", 141, 8, 0, 0, ""}, "1=100|2=0|3=0"},
        {{"k40", "hero", 40, 100, 40, 0, ""}, "1=200|2=2|3=0"},
        {{"k82", "hero", 82, 3000, 6, 0, ""}, "1=3|2=6|3=0"},
        {{"k94", "hero", 94, 1, 2, 60, ""}, "1=1|2=2|3=3"},
        {{"k100", "hero", 100, 1, 60, 0, ""}, "1=1|2=3|3=0"},
        {{"k106", "hero", 106, 10, 0, 0, ""}, "1=50|2=0|3=0"},
        {{"k123", "hero", 123, 0, 0, 0, ""}, "1=44|2=0|3=0"},
        {{"k129", "hero", 129, 60, 2, 3, ""}, "1=3|2=2|3=3"},
        {{"k134", "hero", 134, 8, 2, 0, ""}, "1=33|2=2|3=0"},
        {{"k140", "hero", 140, 0, 0, 0, ""}, "1=0|2=0|3=0"},
        {{"k137", "hero", 137, 0, 0, 0, ""}, "1=30|2=0|3=0"},
        {{"k139", "hero", 139, 30, 0, 0, ""}, "1=50|2=0|3=0"},
        {{"k145", "hero", 145, 30, 200, 0, "t_char_linked"}, "1=30|2=10|3=0"}, // Target is read for kind 30 only
        // Divisors that are 0 (no table-20 row) or -1.
        {{"k35_plain", "plain", 35, 10, 0, 0, ""}, "1=0|2=0|3=0"},
        {{"k37_negative", "negative", 37, 5, 0, 0, ""}, "1=-500|2=0|3=0"},
        {{"k26_nobody", "", 26, 10, 0, 0, ""}, "1=0|2=0|3=0"},
    };
    // All entries go into one file and are found by name, so the names of the cases must be
    // unique.
    std::vector<Entry> entries;
    for (const Case& c : cases) {
        entries.push_back(c.entry);
    }
    load(entries);
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.entry.name), c.text) << c.entry.name;
    }
}

// For kind 81 the amounts are not numbers to show but codes that select a value of the target. A
// code without a meaning gives a question mark, and a target that is not found gives 0 for the
// codes tried here.
TEST_F(Table23DescriptionTest, Kind81ValuesComeFromTheTargetByCode) {
    struct Case {
        const char* target;
        int code;
        const char* value;
    };
    // Codes 1 to 6 show Int14 to Int19 of the table-50 row without their sign: code 1 turns -250
    // into 250, code 6 turns -400 into 400. Others go on to the named row: code 29 on stats_char
    // gives the 90 hit points of guard, code 34 the 15 of turret with a plus sign, and code 39 the
    // 8 of spawner.
    const Case cases[] = {
        {"stats", 1, "250"},       {"stats", 2, "300"},         {"stats", 3, "50"},        {"stats", 4, "20"},
        {"stats", 5, "7"},         {"stats", 6, "400"},         {"stats", 10, "-10"},      {"stats", 11, "-2"},
        {"stats", 12, "8"},        {"stats", 13, "3"},          {"stats", 14, "9"},        {"stats", 15, "2"},
        {"stats", 16, "15"},       {"stats", 17, "2"},          {"stats", 18, "0"},        {"stats", 19, "0"},
        {"stats", 20, "5"},        {"stats", 21, "50"},         {"stats", 22, "4"},        {"stats", 23, "15"},
        {"stats", 24, "15"},       {"stats", 25, "-12.5"},      {"stats", 26, "3"},        {"stats", 27, "75"},
        {"stats", 28, "5"},        {"stats_char", 29, "90"},    {"stats", 30, "-2.5"},     {"stats", 31, "-1"},
        {"stats", 32, "-500"},     {"stats_18", 33, "3"},       {"stats_char", 34, "+15"}, {"stats_shot", 35, "9"},
        {"stats_17", 37, "1.5"},   {"stats", 38, "40"},         {"stats_char", 39, "+8"},  {"stats_char", 40, "2"},
        {"stats_shot", 41, "4"},   {"stats_turret_shot", 42, "1.5"}, {"stats", 43, "3650"}, {"stats", 44, "1.0"},
        {"stats_char", 45, "+0"},  {"stats", 7, "?"},           {"stats", 36, "?"},        {"stats", 46, "?"},
        {"stats", 0, "?"},         {"stats", -1, "?"},          {"missing", 1, "0"},       {"missing", 44, "0"},
    };
    std::vector<Entry> entries;
    for (const Case& c : cases) {
        // The code goes into the first amount. The other two hold 7 and 36, which select nothing,
        // so each expected text ends in the same two question marks. Target and code together make
        // the name unique.
        entries.push_back({std::string(c.target) + "_" + std::to_string(c.code), "hero", 81, c.code, 7, 36, c.target});
    }
    entries.push_back({"three_codes", "hero", 81, 1, 2, 3, "stats"});
    load(entries);
    for (const Case& c : cases) {
        const std::string name = std::string(c.target) + "_" + std::to_string(c.code);
        EXPECT_EQ(describe(name), std::string("1=") + c.value + "|2=?|3=?") << name;
    }
    // Each amount is looked up on its own: codes 1, 2 and 3 fill the three marks in that order.
    EXPECT_EQ(describe("three_codes"), "1=250|2=300|3=50");
}

// An empty text key gives an empty description, while a key without a text gives the full key. The
// Param 5 sentence is joined on with a blank, also when the template has no value marks.
TEST_F(Table23DescriptionTest, TemplatesKeysAndTheParam5Sentence) {
    load({{"plain", "hero", 1, 5, 6, 3000, "", 1, "PLAIN"},
          {"no_key", "hero", 1, 5, 6, 3000, "", 1, ""},
          {"extra", "hero", 1, 5, 6, 3000, "", 5, "E"},
          {"extra_plain", "hero", 1, 5, 6, 3000, "", 5, "PLAIN"},
          {"unknown_key", "hero", 1, 5, 6, 3000, "", 1, "NOWHERE"}});
    EXPECT_EQ(describe("plain"), "no values here");
    EXPECT_EQ(describe("no_key"), "");
    EXPECT_EQ(describe("extra"), "1=5|2=6|3=3 and 3 more");
    EXPECT_EQ(describe("extra_plain"), "no values here and 3 more");
    EXPECT_EQ(describe("unknown_key"), "NOWHERE_DESC"); // a missing text shows its key
}

// Compares the raw numbers behind the descriptions, one target per case, so a failure points to
// the branch that chose the wrong row.
TEST_F(Table23DescriptionTest, TargetValuesFollowTheTargetsRows) {
    struct Case {
        const char* target;
        int targetValue;
        int derived2;
        int derived3;
        bool projectileEffect;
        int linkedInt7;
    };
    // In t_char_linked the 30 and the 3 come from pet, the 200 from rider itself, and 66 is pet's
    // KindValue. guard has both an Int6 and a table-17 row; the row wins and gives spawner's 8 as
    // -8. t_altar and t_kind_zero_int4 share a projectile, and only their kind makes the results
    // 99 and 70. In t_flag13 the ratio counts as 3, so 3 x 70 = 210.
    const Case cases[] = {
        {"", 5, 6, 7, false, 0},                   // no target: the amounts
        {"t_none_row17", 15, 0, 0, false, 0},      // no projectile: the table-17 row's Int4
        {"t_none_int7", 70, 0, 0, false, 0},       // ... or Int7 when that Int4 is 0
        {"t_support", 0, 44, 0, false, 0},         // a table-18 row's Int1
        {"t_char_linked", 30, 200, 66, true, 3},   // the linked character's hit points; pet is of kind 6
        {"t_char_plain", 12, 0, 0, true, 0},       // the character's Int6
        {"t_char_guard", -8, 90, 0, true, 0},      // the character's table-17 row: Spawner negates
        {"t_char_keeper", 0, 0, 0, false, 0},      // an Altar row has no projectile effect
        {"t_kind_typed", -8, 0, 0, false, 0},      // kind not 0: the projectile's table-17 row (type 3)
        {"t_kind_zero_int4", 70, 0, 0, false, 0},  // ... whose Int4 0 gives the target's Int7
        {"t_altar", 99, 0, 0, false, 0},           // type 20: the fixed table-17 row
        {"t_int52", 77, 0, 0, false, 0},
        {"t_int7", 70, 0, 0, true, 0},
        {"t_flag13", 210, 0, 0, true, 0},          // ratio (1000, 300) x 70
        {"t_flag13_zero", 0, 0, 0, true, 0},       // ratio (1000, 0) is 0
    };
    std::vector<Entry> entries;
    for (const Case& c : cases) {
        // Kind 30 makes the entry read its target; the case without one uses kind 1. The amounts
        // 5, 6 and 7 appear in no expected result with a target, so falling back to them by
        // mistake would show.
        entries.push_back({std::string("e_") + c.target, "hero", *c.target != 0 ? 30 : 1, 5, 6, 7, c.target});
    }
    load(entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Table23Data& e = entry(std::string("e_") + c.target);
        EXPECT_EQ(Table23Data::targetValue(e), c.targetValue);
        EXPECT_EQ(Table23Data::derivedAmount2(e), c.derived2);
        EXPECT_EQ(Table23Data::derivedAmount3(e), c.derived3);
        EXPECT_EQ(Table23Data::hasTargetProjectileEffect(e), c.projectileEffect);
        EXPECT_EQ(Table23Data::linkedCharacterInt7(e), c.linkedInt7);
    }
    const Table23Data& plain = entry("e_");
    // Amounts are counted from 1. An index outside 1 to 3 gives -1 and not 0, which could be a
    // real amount.
    EXPECT_EQ(Table23Data::getAmountByIndex(plain, 0), -1);
    EXPECT_EQ(Table23Data::getAmountByIndex(plain, 1), 5);
    EXPECT_EQ(Table23Data::getAmountByIndex(plain, 2), 6);
    EXPECT_EQ(Table23Data::getAmountByIndex(plain, 3), 7);
    EXPECT_EQ(Table23Data::getAmountByIndex(plain, 4), -1);
}

} // namespace
} // namespace ql::test
