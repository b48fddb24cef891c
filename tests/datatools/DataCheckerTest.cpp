// The data checker's run, error collection, withheld translation findings and report, and the broken
// fixtures that the run must catch.

#include <memory>
#include <string>

#include "DataCheckerTestSupport.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/GameData.h"
#include "data/GlobalId.h"
#include "data/ResourceFactory.h"
#include "datatools/DataCheckReport.h"
#include "datatools/DataCheckerTexts.h"

namespace ql::test {
namespace {

// Table 13 (plain rows) made from CSV text.
std::shared_ptr<CsvPayload> makeTable13(const std::string& text) {
    // The section is built from text in memory, so these tests need no fixture on disk. One
    // payload goes both to the table and back to the caller, who holds on to it for the length of
    // the test.
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("data/table13.csv")));
    DataTables::createTable(payload->section(), 13, payload, String("data/table13.csv"));
    return payload;
}

using DataCheckerCollectionTest = CheckerTest;

// The first CSV line names the columns and the second gives their types, so 'first' is row 0 and
// 'second' is row 1.
TEST_F(DataCheckerCollectionTest, KeepsOneCopyPerKeyAndOrdersKeysByCategoryThenRow) {
    auto payload = makeTable13("Name,Value\nString,Int\nfirst,1\nsecond,2\n");
    GameData* first = DataTables::getRow(13, 0);
    GameData* second = DataTables::getRow(13, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    DataChecker checker;
    // The later row goes in first, so the key order expected below cannot come from the order of
    // the calls. Repeated text is dropped per key: 'same' stays once under each row, though it is
    // added twice for the first one.
    checker.addError(String("same"), second);
    checker.addError(String("same"), first);
    checker.addError(String("same"), first);
    checker.addError(String("other"), first);
    // With neither a row nor a category the message lands under key 0.
    checker.addError(String("general"), nullptr);
    checker.addError(String("blank"), nullptr, check_category::kWhiteSpace);
    checker.addError(String("upper"), nullptr, check_category::kUpperCaseFileName);

    std::vector<int32_t> keys;
    for (const auto& [key, list] : checker.getErrors()) {
        keys.push_back(key);
    }
    // Special categories are negative, the general one is 0 and row ids are positive, so ascending
    // keys give categories before rows. An id is the table number times a million plus the row
    // index: table 13, row 1 gives 13000001.
    EXPECT_EQ(keys, (std::vector<int32_t>{-1000, -998, 0, GlobalId::make(13, 0), GlobalId::make(13, 1)}));
    EXPECT_EQ(messagesOf(checker, first->getGlobalId()), (std::vector<std::string>{"same", "other"}));
    EXPECT_EQ(messagesOf(checker, second->getGlobalId()), (std::vector<std::string>{"same"}));
    // Seven calls were made and one was a repeat under the same key, which leaves six.
    EXPECT_EQ(checker.countMessages(), 6);

    // Writing the report empties the checker, so everything about its contents has to be asserted
    // before this call.
    checker.writeReport();
    EXPECT_FALSE(checker.hasErrors());
    EXPECT_EQ(checker.countMessages(), 0);
}

TEST_F(DataCheckerCollectionTest, DescribesRowsByNameIdAndFile) {
    auto payload = makeTable13("Name,Value\nString,Int\nfirst,1\nsecond,2\n");
    DataChecker checker;
    // Copied into a std::string so that the text does not depend on the lifetime of the value the
    // call returns.
    const std::string described(checker.describeRow(DataTables::getRow(13, 1)).view());
    EXPECT_NE(described.find("second"), std::string::npos);
    EXPECT_NE(described.find("13000001"), std::string::npos);
    EXPECT_NE(described.find("data/table13.csv"), std::string::npos);
    EXPECT_STREQ(checker.describeRow(nullptr).c_str(), checker_texts::kNoRowText);
}

TEST_F(DataCheckerCollectionTest, WithheldTranslationFindingsCanBeWithdrawnBeforeTheyAreReported) {
    auto payload = makeTable13("Name,Value\nString,Int\nfirst,1\nsecond,2\n");
    // Withheld findings are filed under the CSV row, not under the global id that keys the
    // reported ones.
    const CsvRow* rowA = DataTables::getRow(13, 0)->getCsvRow();
    const CsvRow* rowB = DataTables::getRow(13, 1)->getCsvRow();
    DataChecker checker;
    // Row A gets two entries with one of row B between them, which shows that entries are gathered
    // by row and not by order of arrival.
    checker.deferMissingText(rowA, PendingTextCheck{String("TID_A1"), String("TextKey"), String("f.csv"), 0, String()});
    checker.deferMissingText(rowB, PendingTextCheck{String("TID_B"), String("TextKey"), String("f.csv"), 1, String()});
    checker.deferMissingText(rowA, PendingTextCheck{String("TID_A2"), String("TextKey"), String("f.csv"), 0, String()});
    checker.deferMissingText(nullptr, PendingTextCheck{String("TID_NOW"), String("Text"), String("g.csv"), 5, String()});

    // Without a row the finding is reported at once; with one it waits.
    ASSERT_EQ(messagesOf(checker, check_category::kTextKeys).size(), 1u);
    EXPECT_NE(messagesOf(checker, check_category::kTextKeys)[0].find("TID_NOW"), std::string::npos);
    // Three of the four calls named a row; the fourth is already among the messages and no longer
    // counts as pending.
    EXPECT_EQ(checker.countPendingTexts(), 3);

    // The pointer leads to the checker's own list, not to a copy: erasing TID_A1 through it keeps
    // that key out of the later flush, while TID_A2 stays.
    std::vector<PendingTextCheck>* pendingA = checker.getPendingTexts(rowA);
    ASSERT_NE(pendingA, nullptr);
    ASSERT_EQ(pendingA->size(), 2u);
    pendingA->erase(pendingA->begin());
    checker.withdrawPendingTexts(rowB);
    // Withdrawing empties the row's list but leaves it in place, so the lookup still gives a
    // pointer. After a flush the lookup gives null instead.
    EXPECT_EQ(checker.getPendingTexts(DataTables::getRow(13, 1)->getCsvRow())->size(), 0u);
    checker.flushMissingTexts();

    const std::vector<std::string> reported = messagesOf(checker, check_category::kTextKeys);
    // TID_NOW was reported at index 0 before the flush, and TID_A2, the one entry left waiting,
    // follows at index 1.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[1].find("TID_A2"), std::string::npos);
    EXPECT_NE(reported[1].find("f.csv"), std::string::npos);
    EXPECT_NE(reported[1].find("TextKey"), std::string::npos);
    EXPECT_EQ(checker.countPendingTexts(), 0);
    EXPECT_EQ(checker.getPendingTexts(rowA), nullptr);
}

TEST_F(DataCheckerCollectionTest, ReportListsCategoriesThenRowsGroupedByTable) {
    auto payload = makeTable13("Name,Value\nString,Int\nfirst,1\nsecond,2\n");
    DataChecker checker;
    // The row message is added first and must still come after the category messages, so the
    // report follows the keys and not the calls.
    checker.addError(String("row message"), DataTables::getRow(13, 1));
    checker.addError(String("general message"), nullptr);
    checker.addError(String("blank message"), nullptr, check_category::kWhiteSpace);
    // An explicit key can name a row that does not exist. Table 14 was not made here, so id
    // 14000003 cannot be resolved and is listed by its number alone.
    checker.addError(String("unknown row"), nullptr, GlobalId::make(14, 3));
    const std::string report = formatCheckReport(checker);

    const size_t blank = report.find("blank message");
    const size_t general = report.find("general message");
    const size_t table = report.find("== Table 13 (data/table13.csv) ==");
    const size_t row = report.find("table 13 row 1 (id 13000001) 'second', data/table13.csv line 4");
    const size_t message = report.find("row message");
    const size_t unknown = report.find("id 14000003 (no such row)");
    // A text that is not found gives npos, the largest size_t, which would pass as the right-hand
    // side of the order checks below. Hence the assertions on presence come first.
    ASSERT_NE(blank, std::string::npos) << report;
    ASSERT_NE(general, std::string::npos) << report;
    ASSERT_NE(table, std::string::npos) << report;
    ASSERT_NE(row, std::string::npos) << report;
    ASSERT_NE(unknown, std::string::npos) << report;
    EXPECT_LT(blank, general);
    EXPECT_LT(general, table);
    EXPECT_LT(table, row);
    EXPECT_LT(row, message);
    EXPECT_LT(message, unknown);
    EXPECT_NE(report.find(checker_texts::kCheckHeadings[2]), std::string::npos);
    EXPECT_EQ(formatCheckReport(DataChecker()), "");
}

// ---- the run over broken data sets ----

using DataCheckerRunTest = CheckerTest;

TEST_F(DataCheckerRunTest, DuplicateTextKeysEndTheRunBeforeAnythingElseLoads) {
    useDataRoot(checkerFixture("dupkeys"));
    DataChecker checker;
    bool clean = true;
    errorsDuring([&] { clean = checker.runAndKeep(); });
    EXPECT_FALSE(clean);
    // Three rows of one key give two messages, each naming the first row's line and its own.
    EXPECT_EQ(messagesOf(checker, check_category::kTextKeys),
              (std::vector<std::string>{"Text key 'TID_A' is defined twice: on line 3 and on line 5",
                                        "Text key 'TID_A' is defined twice: on line 3 and on line 6"}));
    EXPECT_EQ(messagesOf(checker, check_category::kGeneral),
              (std::vector<std::string>{checker_texts::kDuplicateTextKeysText}));
    // Exactly two keys hold findings, the text keys and the general one, so no other check has
    // added anything.
    EXPECT_EQ(checker.getErrors().size(), 2u);
    EXPECT_EQ(DataTables::getTable(1), nullptr); // no data file was loaded

    // run() ends with the report, which clears the findings.
    DataChecker again;
    errorsDuring([&] { clean = again.run(); });
    EXPECT_FALSE(clean);
    EXPECT_FALSE(again.hasErrors());
}

// Files that fail to load are reported by the loading itself; the checker adds no finding of its own
// for them, nor for the errors the load reported.
TEST_F(DataCheckerRunTest, ADataFileThatFailsToLoadIsReportedByTheLoadNotTheChecker) {
    useDataRoot(checkerFixture("partial"));
    DataChecker checker;
    const int reported = errorsDuring([&] { checker.runAndKeep(); });
    // Proves that the load did fail; without it the two zero counts below would also hold for a
    // data set that loads without errors.
    EXPECT_GT(reported, 0);
    EXPECT_EQ(countContaining(checker, 0, "could not be loaded"), 0);
    EXPECT_EQ(countContaining(checker, 0, "errors were reported while the data loaded"), 0);
}

TEST_F(DataCheckerRunTest, MissingCachedRowsAreReportedOneByOne) {
    useDataRoot(checkerFixture("partial"));
    DataChecker checker;
    errorsDuring([&] {
        // The rows are looked for in the loaded tables, so the load has to come first.
        checker.loadAllData();
        checker.checkCachedRows();
    });
    // The fixture has cached_112, cached_114 and cached_122 only.
    const bool expected[6] = {false, false, true, true, false, true};
    // True stands for a row the fixture lacks: texts 2, 3 and 5 must appear once each, while texts
    // 0, 1 and 4 must not appear.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(countContaining(checker, 0, checker_texts::kCachedRowMissingTexts[i]), expected[i] ? 1 : 0)
            << checker_texts::kCachedRowMissingTexts[i];
    }
}

TEST_F(DataCheckerRunTest, CellFixtureIsCaughtByEachCellRule) {
    useDataRoot(checkerFixture("cells"));
    DataChecker checker;
    // The cell checks run as part of the load, so no further step of the run is needed before
    // looking at the findings.
    errorsDuring([&] { checker.loadAllData(); });

    struct Case {
        int32_t key;
        const char* text;
        int count;
    };
    // Each text is matched as a part of a message under its key. A count of 0 means that no
    // message there may mention it, which is how the accepted cells are tested.
    const Case cases[] = {
        {check_category::kWhiteSpace, "white space in ' padded' in data/table13.csv", 1},
        {0, "Missing file sounds/missing.ogg (data/table13.csv, line 5)", 1},
        // An existing file with upper-case letters: only the letter-case message.
        {0, "Upper-case letters in file name sounds/Upper.ogg (data/table13.csv, line 6)", 1},
        {0, "Missing file sounds/Upper.ogg", 0},
        // A list cell: each file checked on the cell's line.
        {0, "Missing file sounds/gone.ogg (data/table13.csv, line 8)", 1},
        {0, "sounds/ok.ogg", 0},
        // A disabled row is left out of the reference and translation checks.
        {0, "nothere", 0},
        {0, "Forbidden character sequence in file name sounds/bad name.ogg (data/table13.csv, line 10)", 1},
        // Found under the user-interface folder.
        {0, "ok.clip", 0},
        {0, "Forbidden cell text '#REF!' in data/table13.csv", 1},
        // Array elements, each with its own line.
        {0, "Missing file sounds/first_missing.ogg (data/table13.csv, line 13)", 1},
        {0, "Missing file sounds/third_missing.ogg (data/table13.csv, line 15)", 1},
        // Translation findings wait for the end of the run.
        {check_category::kTextKeys, "TID_UNKNOWN", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countContaining(checker, c.key, c.text), c.count) << c.text;
    }
    // The last element of an array is checked first.
    const std::vector<std::string> general = messagesOf(checker, 0);
    // The list's size stands for 'not found'. The cases above expect one message for each of the
    // two files, so both indexes should end up real.
    size_t first = general.size();
    size_t third = general.size();
    for (size_t i = 0; i < general.size(); ++i) {
        first = general[i].find("first_missing") != std::string::npos ? i : first;
        third = general[i].find("third_missing") != std::string::npos ? i : third;
    }
    EXPECT_LT(third, first);

    // The same key had no message before this call, so the finding below comes from the flush.
    checker.flushMissingTexts();
    EXPECT_EQ(messagesOf(checker, check_category::kTextKeys),
              (std::vector<std::string>{"TID_UNKNOWN has no translation (data/table13.csv, column TextKey)"}));
}

TEST_F(DataCheckerRunTest, OnlyAKeyTheBaseLanguageLacksIsReported) {
    // EN and DE enabled, FR not: a key is looked up in the base language only; keys that EN translates
    // pass whatever DE holds, a key EN lacks is reported once, as untranslated.
    useDataRoot(checkerFixture("languages"));
    DataChecker checker;
    errorsDuring([&] { checker.loadAllData(); });
    checker.flushMissingTexts();
    // The whole list is compared, so a second report of the key or a finding for a translated one
    // would fail too.
    EXPECT_EQ(messagesOf(checker, check_category::kTextKeys),
              (std::vector<std::string>{"TID_NONE has no translation (data/table13.csv, column TextKey)"}));
}

TEST_F(DataCheckerRunTest, ARuleCanWithdrawTheTranslationFindingsOfItsRow) {
    useDataRoot(checkerFixture("cells"));
    DataChecker checker;
    errorsDuring([&] { checker.loadAllData(); });
    const GameData* row = DataTables::getTable(13)->findByNameSilent(String("row_untranslated"));
    ASSERT_NE(row, nullptr);
    std::vector<PendingTextCheck>* pending = checker.getPendingTexts(row->getCsvRow());
    ASSERT_NE(pending, nullptr);
    ASSERT_EQ(pending->size(), 1u);
    EXPECT_EQ(std::string((*pending)[0].value.view()), "TID_UNKNOWN");
    // A withheld finding carries the line of its cell; this row's cell stands on the row's first
    // line.
    EXPECT_EQ((*pending)[0].line, row->getCsvRow()->getFirstLine());
    checker.withdrawPendingTexts(row->getCsvRow());
    checker.flushMissingTexts();
    // A key without messages gives null rather than an empty list. The checker is asked directly
    // because messagesOf turns null into an empty vector.
    EXPECT_EQ(checker.getMessages(check_category::kTextKeys), nullptr);
}

TEST_F(DataCheckerRunTest, BundledSampleDataChecksClean) {
    useDataRoot(sourcePath("content"));
    DataChecker checker;
    bool clean = false;
    errorsDuring([&] { clean = checker.runAndKeep(); });
    // The findings are still there to print on a failure because runAndKeep does not clear them,
    // as run would.
    EXPECT_TRUE(clean) << formatCheckReport(checker);
}

} // namespace
} // namespace ql::test
