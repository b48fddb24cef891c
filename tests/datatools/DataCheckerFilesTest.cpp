// The data checker's table walk (headers, row names, flags), cell checks and clip exports.

#include <filesystem>
#include <memory>
#include <string>

#include "DataCheckerTestSupport.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "datatools/DataCheckerTexts.h"
#include "ui/ClipFileWriter.h"

namespace ql::test {
namespace {

std::unique_ptr<CsvSection> parse(const std::string& text, const char* fileName = "data/test.csv") {
    return std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(fileName));
}

using DataCheckerTableTest = CheckerTest;

TEST_F(DataCheckerTableTest, HeadersThatDifferOnlyInCaseAreReportedUnlessEveryHeaderIsTheSame) {
    useDataRoot(checkerFixture("cells"));
    DataChecker checker;
    auto mixed = parse("Name,Alpha,alpha,Beta\nString,String,String,String\nrow,,,\n");
    checker.checkSection(*mixed);
    EXPECT_EQ(messagesOf(checker, 0),
              (std::vector<std::string>{"Column 'Alpha' appears 2 times (ignoring case) in data/test.csv",
                                        "Column 'alpha' appears 2 times (ignoring case) in data/test.csv"}));

    DataChecker same;
    auto allSame = parse("Same,Same,Same\nString,String,String\nrow,,\n");
    same.checkSection(*allSame);
    EXPECT_FALSE(same.hasErrors());
}

TEST_F(DataCheckerTableTest, ARowNameOnThreeRowsGivesOneMessage) {
    useDataRoot(checkerFixture("cells"));
    DataChecker checker;
    auto section = parse("Name,Value\nString,Int\ndup,1\nother,2\ndup,3\ndup,4\n");
    checker.checkSection(*section);
    EXPECT_EQ(messagesOf(checker, 0),
              (std::vector<std::string>{"Row name 'dup' is used by more than one row (ignoring case) in data/test.csv"}));
}

TEST_F(DataCheckerTableTest, SectionNamesAreCheckedAndNameTheirTables) {
    useDataRoot(checkerFixture("cells"));
    DataChecker checker;
    auto section = parse("Name,Value\nString,Int\nrow,1\n");
    auto* child = new CsvSection(String("child"));
    child->setName(String("part "));
    section->addChild(child);
    auto table = parse("Name,File\nString,String\nrow,sounds/nowhere.ogg\n");
    child->setTable(table->releaseTable());
    checker.checkSection(*section);
    EXPECT_EQ(countContaining(checker, check_category::kWhiteSpace, "'part '"), 1);
    EXPECT_EQ(countContaining(checker, 0, "Missing file sounds/nowhere.ogg (data/test.csv [part ], line 3)"), 1);
}

TEST_F(DataCheckerTableTest, DisabledRowsSkipReferencesButNotWhiteSpace) {
    useDataRoot(checkerFixture("cells"));
    struct Case {
        const char* csv;
        bool referenceChecked;
    };
    const Case cases[] = {
        // Disabled without the second flag's column: skipped.
        {"Name,File,Note,Disabled\nString,String,String,Boolean\nrow,sounds/gone.ogg, padded,TRUE\n", false},
        // Disabled and not released: skipped.
        {"Name,File,Note,Disabled,NotReleased\nString,String,String,Boolean,Boolean\n"
         "row,sounds/gone.ogg, padded,TRUE,TRUE\n",
         false},
        // Disabled but released: checked.
        {"Name,File,Note,Disabled,NotReleased\nString,String,String,Boolean,Boolean\n"
         "row,sounds/gone.ogg, padded,TRUE,FALSE\n",
         true},
        {"Name,File,Note,Disabled\nString,String,String,Boolean\nrow,sounds/gone.ogg, padded,FALSE\n", true},
    };
    for (const Case& c : cases) {
        DataChecker checker;
        auto section = parse(c.csv);
        checker.checkSection(*section);
        EXPECT_EQ(countContaining(checker, check_category::kWhiteSpace, "' padded'"), 1) << c.csv;
        EXPECT_EQ(countContaining(checker, 0, "Missing file sounds/gone.ogg"), c.referenceChecked ? 1 : 0) << c.csv;
    }
}

TEST_F(DataCheckerTableTest, CellValuesAreCheckedByKind) {
    useDataRoot(checkerFixture("folders"));
    struct Case {
        const char* value;
        const char* expected; // a message under key 0 that must be there; null: no message at all
    };
    const Case cases[] = {
        {"ui/a.qc", nullptr},                     // a clip file with its description
        {"a.qc", nullptr},                        // found under the user-interface folder
        {"ui/lonely.qc", "Missing file ui/lonely.json (f.csv, line 3)"},
        {"images/good.png", nullptr},
        {"good.png", nullptr},                    // found under the image folder
        {"images/none.png", "Missing image images/none.png"},
        {"images/empty.png", "Missing image images/empty.png"}, // exempt from the existence check only
        {"https://example.com/a.png", nullptr},   // an address names no file
        {"sounds/plain.txt", "Missing file sounds/plain.txt (f.csv, line 3)"},
        {"ui/a.qc;ui/lonely.qc", "Missing file ui/lonely.json (f.csv, line 3)"},
        {"not a file", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        DataChecker checker;
        checker.checkTextValue(String(c.value), String("File"), String("f.csv"), false, 0, nullptr);
        if (c.expected == nullptr) {
            EXPECT_FALSE(checker.hasErrors()) << c.value;
        } else {
            EXPECT_EQ(countContaining(checker, 0, c.expected), 1) << c.value;
        }
    }
    DataChecker exempt;
    exempt.checkTextValue(String("images/empty.png"), String("File"), String("f.csv"), false, 0, nullptr);
    EXPECT_EQ(countContaining(exempt, 0, "Missing file"), 0);
}

TEST_F(DataCheckerTableTest, TextKeysAreFoundByPrefixOrColumn) {
    useDataRoot(checkerFixture("cells"));
    DataChecker checker;
    // No text table: every key is its own localisation.
    checker.checkTextValue(String("TID_SOMETHING"), String("Text"), String("f.csv"), false, 2, nullptr);
    checker.checkTextValue(String("plain"), String("textkey"), String("f.csv"), false, 3, nullptr);
    checker.checkTextValue(String("plain"), String("Text"), String("f.csv"), false, 4, nullptr);
    checker.checkTextValue(String("TID_SKIPPED"), String("Text"), String("f.csv"), true, 5, nullptr);
    EXPECT_EQ(messagesOf(checker, check_category::kTextKeys),
              (std::vector<std::string>{"TID_SOMETHING has no translation (f.csv, column Text)",
                                        "plain has no translation (f.csv, column textkey)"}));
}

// ---- clip exports ----

class DataCheckerClipTest : public CheckerTest {
protected:
    void SetUp() override {
        CheckerTest::SetUp();
        ClipFileWriter writer;
        writer.addTimeline(1, {});
        writer.addExport(String("present"), 1);
        writer.addExport(String(checker_texts::kDefaultExportName), 1);
        std::filesystem::create_directories(dir.file("ui"));
        ASSERT_TRUE(writer.writeToFile(String(dir.file("ui/main.qc").c_str())));
        ASSERT_TRUE(writeFile(dir.file("ui/main.json"), "{}"));
        ASSERT_TRUE(writeFile(dir.file("ui/broken.qc"), "not a clip file"));
        useDataRoot(dir.path());
    }
    TempDir dir;
};

TEST_F(DataCheckerClipTest, ExportsMustBePresentOrAbsentAsAsked) {
    const std::string text = "Name,Value\nString,Int\nrow,1\n";
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("data/table13.csv")));
    DataTables::createTable(payload->section(), 13, payload, String("data/table13.csv"));
    const GameData* row = DataTables::getRow(13, 0);
    ASSERT_NE(row, nullptr);

    struct Case {
        const char* file;
        const char* exportName;
        bool withRow;
        bool mustExist;
        const char* context;
        bool result;
        const char* message; // null: no finding
    };
    const Case cases[] = {
        {"ui/main.qc", "present", false, true, "", true, nullptr},
        {"ui/main.qc", "absent", false, false, "", true, nullptr},
        {"ui/main.qc", "absent", false, true, "", false, "Export 'absent' is missing from ui/main.qc (no row)"},
        {"ui/main.qc", "present", false, false, "", false, "Export 'present' must not be in ui/main.qc (no row)"},
        {"ui/main.qc", "absent", true, true, "", false, "Export 'absent' is missing from ui/main.qc ('row' (id 13000000)"},
        {"ui/main.qc", "absent", true, true, "Text4", false, "data/table13.csv, column Text4)"},
        {"ui/none.qc", "present", false, true, "", false, "Clip file ui/none.qc cannot be loaded"},
        {"ui/broken.qc", "present", true, true, "", false, nullptr}, // loaded, but no clip file: false, no finding
    };
    for (const Case& c : cases) {
        DataChecker checker;
        bool result = !c.result;
        errorsDuring([&] {
            result = checker.checkClipExport(String(c.file), String(c.exportName), c.withRow ? row : nullptr,
                                             c.mustExist, String(c.context));
        });
        EXPECT_EQ(result, c.result) << c.file << " " << c.exportName;
        if (c.message == nullptr) {
            EXPECT_FALSE(checker.hasErrors()) << c.exportName;
        } else {
            const int32_t key = c.withRow ? row->getGlobalId() : 0;
            EXPECT_EQ(countContaining(checker, key, c.message), 1) << c.message;
        }
    }
    DataChecker missing;
    errorsDuring([&] { missing.checkClipExport(String("ui/none.qc"), String("x"), nullptr, true, String()); });
    EXPECT_EQ(countContaining(missing, 0, "File not found: ui/none.qc"), 1);
}

TEST_F(DataCheckerClipTest, RowGraphicsAreCheckedForTheirExport) {
    DataChecker checker;
    auto section = parse("Name,ClipFile,ExportName\nString,String,String\n"
                         "ok,ui/main.qc,present\nbad,ui/main.qc,absent\nfolderless,main.qc,present\nnone,,present\n");
    errorsDuring([&] { checker.checkSection(*section); });
    EXPECT_EQ(messagesOf(checker, 0),
              (std::vector<std::string>{"Row 'bad' in data/test.csv: clip file ui/main.qc has no export 'absent'",
                                        "File not found: images/main.qc",
                                        "Clip file images/main.qc named by row 'folderless' cannot be loaded"}));
}

TEST_F(DataCheckerClipTest, EnsureFileLoadedRegistersExistingFilesOnly) {
    DataChecker checker;
    EXPECT_TRUE(checker.ensureFileLoaded(String("ui/main.qc")));
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc"));
    EXPECT_TRUE(checker.ensureFileLoaded(String("ui/main.qc")));
    EXPECT_FALSE(checker.hasErrors());
    EXPECT_FALSE(checker.ensureFileLoaded(String("ui/other.qc")));
    EXPECT_FALSE(ResourceRegistry::instance().hasFile("ui/other.qc"));
    EXPECT_EQ(messagesOf(checker, 0), (std::vector<std::string>{"File not found: ui/other.qc"}));
}

} // namespace
} // namespace ql::test
