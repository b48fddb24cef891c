// The table rules for purchase offers (table 2) and items (table 29).

#include <cstdio>
#include <string>
#include <vector>

#include "DataCheckerRulesTestSupport.h"
#include "datatools/ModelSummaryReader.h"

namespace ql::test {
namespace {

using DataCheckerOfferRulesTest = RulesTest;

// One offer row; the defaults make a clean offer of category 1 (OptionalInt = round(17 / 8.5 + 2) = 4).
struct Offer {
    const char* name = "offer";
    // 1 is the lowest value the rule accepts; the no_value case sets 0 and is found as below 1.
    int purchaseValue = 1;
    int category = 1;
    // Depends on category and int4, so a case that changes one of them may need a new value here.
    // Category 6 wants 0, category 7 wants anything but 0, and categories 1 and 3 want the
    // computed number.
    int optionalInt = 4;
    bool flag5 = false;
    int int4 = 17;
    int amount = 2;
    const char* note = "note";
    bool flag4 = false;
    bool flag1 = true;
    // Goes into the Disabled column, and flagB into NotReleased. The findings use those column
    // names, not the names of these fields.
    bool flagA = false;
    bool flagB = true;
    bool flagC = false;
    bool flagE = false;
    // Exactly one of category and category2 may be set. With category 1 as the default this stays
    // 0; a case that sets it must clear category, or the row gets a second finding.
    int category2 = 0;
};

// Builds one CSV line whose cells follow the header in the test below. The three literal FALSE
// cells fill FlagD, FlagF and FlagG, which no case varies. A column added to the header needs a
// cell at the same place here, or every later value moves into the wrong column.
std::string offerLine(const Offer& o) {
    auto b = [](bool v) { return v ? "TRUE" : "FALSE"; };
    // snprintf cuts a longer line to 511 characters. The cut would take the line break too and
    // join the row to the next one, so names and notes have to stay short.
    char line[512];
    std::snprintf(line, sizeof line, "%s,%d,%d,%d,%s,%d,%d,%s,%s,%s,%s,%s,%s,FALSE,%s,FALSE,FALSE,%d\n", o.name,
                  o.purchaseValue, o.category, o.optionalInt, b(o.flag5), o.int4, o.amount, o.note, b(o.flag4), b(o.flag1),
                  b(o.flagA), b(o.flagB), b(o.flagC), b(o.flagE), o.category2);
    return line;
}

TEST_F(DataCheckerOfferRulesTest, OfferNumbersAndFlagsAreCheckedOneByOne) {
    struct Case {
        Offer offer;
        std::vector<std::string> texts;
    };
    // Each case changes only what its finding needs, so a second message means that two rules
    // overlap. Designated initialisers must keep the order of the fields in Offer. The note '
    // retired ' is still taken as 'retired', which shows that white space around it does not
    // count; there only flag1 breaks the rule, as flag4 is already clear by default.
    const std::vector<Case> cases = {
        {{.name = "clean"}, {}},
        {{.name = "no_value", .purchaseValue = 0}, {"purchase value 0 is below 1"}},
        {{.name = "category6", .category = 6, .optionalInt = 1}, {"an offer of category 6 must have OptionalInt 0"}},
        {{.name = "category7", .category = 7, .optionalInt = 0}, {"an offer of category 7 needs an OptionalInt"}},
        // 17 / 8.5 + 2 = 4.
        {{.name = "computed", .category = 3, .optionalInt = 4, .flagA = true}, {}},
        {{.name = "computed_wrong", .category = 3, .optionalInt = 5, .flagA = true}, {"OptionalInt is 5, expected 4"}},
        {{.name = "flag5", .flag5 = true}, {"an offer with Flag5 set must have OptionalInt 0"}},
        {{.name = "retired", .note = "retired", .flag4 = false, .flag1 = true}, {}},
        {{.name = "retired_live", .note = " retired ", .flag1 = false},
         {"an offer noted 'retired' must have Flag4 clear and Flag1 set"}},
        {{.name = "empty_note", .note = "", .flag4 = true}, {"Flag4 is set but the note is empty"}},
        {{.name = "flag_a", .flagA = true}, {"with Disabled set, Category 1 is not allowed"}},
        // Both flags clear: the category can never suit both.
        {{.name = "flags_clear", .flagB = false},
         {"with NotReleased clear, Category2 0 is not allowed", "with NotReleased clear, Category 1 is not allowed"}},
        {{.name = "no_category", .category = 0, .optionalInt = 0},
         {"with Disabled clear, Category 0 is not allowed", "exactly one of Category (0) and Category2 (0) must be set"}},
        {{.name = "pair_ac", .category = 4, .flagA = true, .flagC = true},
         {"Disabled set together with FlagC set is not allowed"}},
        {{.name = "pair_be", .flagE = true}, {"NotReleased set together with FlagE set is not allowed"}},
    };
    // Two header lines, the column names and then their types, come before the rows. Both list 18
    // columns, the number of cells that offerLine writes.
    std::string csv =
        "Name,PurchaseValue,Category,OptionalInt,Flag5,Int4,Amount,Text3,Flag4,Flag1,Disabled,NotReleased,FlagC,FlagD,"
        "FlagE,FlagF,FlagG,Category2\n"
        "String,Int,Int,Int,Boolean,Int,Int,String,Boolean,Boolean,Boolean,Boolean,Boolean,Boolean,Boolean,Boolean,"
        "Boolean,Int\n";
    std::vector<RowCase> expected;
    // One loop fills both the CSV and the expectations, so a new case cannot be in one and be
    // forgotten in the other. Findings are looked up by row name, so each case needs a name of its
    // own.
    for (const Case& c : cases) {
        csv += offerLine(c.offer);
        expected.push_back({2, c.offer.name, c.texts});
    }
    makeTable(2, csv);
    resolve();
    DataChecker checker;
    runRules(checker, 2);
    expectRows(checker, expected);
}

class DataCheckerItemRulesTest : public RulesTest {
protected:
    // The clip offers just two exports. That is why the row bad_export, which asks for
    // missing_export, is reported while the other items pass.
    void loadItems() {
        writeClip("ui/main.qc", {"default_export", "reward_gold"});
        loadFixture("items");
    }
    // Model files as the fixture's partners name them.
    static bool readModel(const String& path, std::vector<ModelEntrySummary>& entries) {
        if (path == "models/full.glb") {
            // One used entry for each of the prefixes body, attack and portrait, so an item that
            // uses this file for all three gets no finding.
            entries = {{String("body_main"), 1}, {String("attack_a"), 2}, {String("portrait_a"), 1}};
            return true;
        }
        if (path == "models/empty.glb") {
            // The names fit body* and attack*, but no part is in use. An entry like that does not
            // count, so bad_model gets three findings for this file: no part in use, no body* and
            // no attack*.
            entries = {{String("body_main"), 0}, {String("attack_b"), 0}};
            return true;
        }
        // Covers the empty path too. The rule treats a file that cannot be read like one without
        // entries, hence "model file '' has no part in use" for bad_model.
        return false;
    }
};

TEST_F(DataCheckerItemRulesTest, ItemFixtureIsCaughtRowByRow) {
    loadItems();
    // Must come before runRules: without a reader the item rule reports nothing about models, as
    // ModelFilesWaitForAModelReader shows.
    setModelSummaryReader(&readModel);
    DataChecker checker;
    runRules(checker, 29);
    // An empty list means that the row must have no finding. In bad_keywords the keyword ' Speed'
    // is faulted only for its space, since 'Speed' itself is known, while 'Flying' is not. An item
    // without keywords is read as having one empty keyword, so no_keywords gets two findings.
    expectRows(checker, {
        {29, "archer_signature", {}},
        {29, "mage_staff", {"Item 'mage_staff' is the item of 'mage' but its name lacks _signature"}},
        {29, "sword", {}},
        {29, "bad_keywords", {"keyword ' Speed' has white space around 'Speed'", "'Flying' is no item keyword"}},
        {29, "no_keywords", {"its keywords have no description", "'' is no item keyword"}},
        {29, "orphan", {"has no table-44 partner"}},
        {29, "golem_gear", {"only the items of a playable character carry stats"}},
        {29, "fake_signature", {"Item 'fake_signature' of its character must have Int6 0, has 2",
                                "Item 'fake_signature' is named as a character's item but is not its item"}},
        {29, "listed_kind", {"an item of kind 4 must list table-57 rows"}},
        {29, "listed_ok", {}},
        {29, "two_stats", {"2 of Int1, Int2, Int3 and Int4 are set, at most one may be"}},
        {29, "bad_model", {"model file 'models/empty.glb' has no part in use",
                           "model file 'models/empty.glb' has no used entry named body*",
                           "model file 'models/empty.glb' has no used entry named attack*",
                           "model file '' has no part in use", "model file '' has no used entry named portrait*"}},
        {29, "bad_anim", {}},
        {29, "flagged", {}},
        {29, "bad_export", {"Export 'missing_export' is missing from ui/main.qc"}},
        // The partner's unknown table-24 row is keyed by the partner.
        {44, "bad_anim", {"'idle_gone' names no row of table 24"}},
        {44, "flagged", {}},
        {44, "sword", {}},
    });
}

// The labels an item gives its listed rows (shared, missing or doubled) are no finding of the item rule.
TEST_F(DataCheckerItemRulesTest, TheLabelsOfListedRowsAreNoFinding) {
    makeTable(57, "Name,Text3\nString,String\nentry_a,\nentry_b,\nentry_c,\n");
    // A line with an empty name continues the item above it, so "named" lists entry_a with label
    // one and entry_b with label two. The other items repeat a label, leave some or all of them
    // out, or list the same row twice.
    makeTable(29,
              "Name,Ref1,Int6,Ref5,ListedLabel\n"
              "String,String,Int,String,String\n"
              "named,named,0,entry_a,one\n,,,entry_b,two\n"
              "shared,shared,0,entry_a,one\n,,,entry_b,one\n"
              "gap,gap,0,entry_a,one\n,,,entry_b,\n"
              "two_faults,two_faults,0,entry_a,\n,,,entry_b,x\n,,,entry_c,x\n"
              "unlabelled,unlabelled,0,entry_a,\n,,,entry_b,\n"
              "twice,twice,0,entry_a,one\n,,,entry_a,\n");
    resolve();
    DataChecker checker;
    runRules(checker, 29);
    const struct {
        const char* item;
        const char* ids; // null: no finding
    } cases[] = {{"named", nullptr},      {"shared", nullptr},     {"gap", nullptr},
                 {"two_faults", nullptr}, {"unlabelled", nullptr}, {"twice", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<std::string> found;
        // These short rows may draw other findings of the item rule. Only messages about labels
        // are collected, so the others cannot fail the test.
        for (const std::string& message : rowMessages(checker, 29, c.item)) {
            if (message.find("label of their own") != std::string::npos) {
                found.push_back(message);
            }
        }
        if (c.ids == nullptr) {
            EXPECT_TRUE(found.empty()) << join(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << join(found);
        EXPECT_NE(found[0].find(std::string("rows ") + c.ids + " have"), std::string::npos) << found[0];
    }
}

TEST_F(DataCheckerItemRulesTest, TheModelReaderReadsTheGltfFilesOfTheDataSet) {
    loadItems();
    // Needed for the rule run at the end of the test, which reports nothing about models unless a
    // reader is installed.
    installModelSummaryReader();
    struct Case {
        const char* path;
        bool read;
        std::vector<std::pair<std::string, int>> entries; // name, parts in use
    };
    const Case cases[] = {
        {"models/full.glb", true, {{"body_main", 1}, {"attack_a", 2}, {"portrait_a", 1}}},
        {"models/empty.glb", true, {{"body_main", 0}, {"attack_b", 0}}}, // no node places its meshes
        {"models/missing.glb", false, {}},
        {"data/table44.csv", false, {}}, // not a model file
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so entries of the file before cannot pass for entries of this one.
        // A failed read must leave it empty, as the cases with read false expect no entries.
        std::vector<ModelEntrySummary> entries;
        bool read = false;
        // The result leaves the lambda through the captured variable, because errorsDuring itself
        // returns the number of errors logged. That number is not checked here.
        errorsDuring([&] { read = readModelSummary(String(c.path), entries); });
        EXPECT_EQ(read, c.read) << c.path;
        std::vector<std::pair<std::string, int>> got;
        for (const ModelEntrySummary& entry : entries) {
            got.emplace_back(std::string(entry.name.view()), entry.partsInUse);
        }
        EXPECT_EQ(got, c.entries) << c.path;
    }

    // A file that is no glTF document is read as nothing (the loader reports it).
    ASSERT_TRUE(writeFile(dir_.file("models/broken.glb"), std::string("glTF\x02\x00\x00\x00garbage", 15)));
    std::vector<ModelEntrySummary> entries;
    // Checks two things at once: the read must fail, and at least one error must be logged while
    // it runs.
    EXPECT_GE(errorsDuring([&] { EXPECT_FALSE(readModelSummary(String("models/broken.glb"), entries)); }), 1);

    // The item rule with the real files finds what the stand-in reader of the test above gives.
    DataChecker checker;
    runRules(checker, 29);
    // expectRows looks only at the rows it is given. Items such as mage_staff still have their
    // findings here, but they do not matter to this test.
    expectRows(checker, {{29, "sword", {}},
                         {29, "bad_model", {"model file 'models/empty.glb' has no part in use",
                                            "model file 'models/empty.glb' has no used entry named body*",
                                            "model file 'models/empty.glb' has no used entry named attack*",
                                            "model file '' has no part in use",
                                            "model file '' has no used entry named portrait*"}}});
}

TEST_F(DataCheckerItemRulesTest, ModelFilesWaitForAModelReader) {
    loadItems();
    DataChecker checker;
    runRules(checker, 29);
    // The same fixture gives bad_model five findings once a reader is installed. Without one the
    // model checks are skipped; the files are not taken as empty.
    expectRows(checker, {{29, "bad_model", {}}, {29, "sword", {}}});
}

} // namespace
} // namespace ql::test
