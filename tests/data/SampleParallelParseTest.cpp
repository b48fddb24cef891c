// The bundled sample data set (content/) parsed and loaded with helper threads gives exactly what one
// thread gives: the same sections, tables, values, rows and reports in the same order, and the same rows
// with the same ids in every data table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "TestSupport.h"
#include "core/Task.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/GameData.h"
#include "data/TextTable.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table07Data.h"

namespace ql::test {
namespace {

std::string sampleDataSet() {
    return sourcePath("content");
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Helpers = ParseHelperThreads;

struct Parsed {
    std::unique_ptr<CsvSection> root;
    std::vector<std::string> errors;
    std::vector<std::string> debugLines;
};

// Parses as the loader does (texts kept as places in the bytes); with helpers, every table of more than
// a few lines is shared out in small pieces.
Parsed parse(const std::shared_ptr<const std::string>& bytes, const std::string& name, Helpers* helpers) {
    Parsed out;
    CsvLogCapture capture;
    CsvSourceBytesScope source(bytes, bytes->data(), bytes->size());
    std::unique_ptr<CsvParseHelpers> scope;
    if (helpers != nullptr) {
        scope = std::make_unique<CsvParseHelpers>([helpers](std::function<void()> call) { return helpers->post(std::move(call)); },
                                                  3, 8);
    }
    out.root = std::make_unique<CsvSection>(bytes->data(), static_cast<int>(bytes->size()), String(name.c_str()));
    out.errors = capture.errors;
    out.debugLines = capture.debugLines;
    return out;
}

void expectSameTree(const CsvSection& a, const CsvSection& b, const std::string& where) {
    EXPECT_EQ(str(a.getName()), str(b.getName())) << where;
    EXPECT_EQ(a.getState(), b.getState()) << where;
    EXPECT_EQ(a.hasFailed(), b.hasFailed()) << where;
    ASSERT_EQ(a.getTable() == nullptr, b.getTable() == nullptr) << where;
    if (const CsvTable* table = a.getTable()) {
        const CsvTable* other = b.getTable();
        EXPECT_TRUE(table->equals(other)) << where;
        ASSERT_EQ(table->getRowCount(), other->getRowCount()) << where;
        for (int r = 0; r < table->getRowCount(); ++r) {
            EXPECT_EQ(str(table->getRow(r)->getName()), str(other->getRow(r)->getName())) << where << " row " << r;
        }
        for (int c = 0; c < table->getTypedColumnCount(); ++c) {
            EXPECT_EQ(table->getColumnType(c), other->getColumnType(c)) << where << " column " << c;
        }
    }
    ASSERT_EQ(a.getChildCount(), b.getChildCount()) << where;
    for (int i = 0; i < a.getChildCount(); ++i) {
        expectSameTree(*a.getChild(i), *b.getChild(i), where + "/" + str(a.getChild(i)->getName()));
    }
}

TEST(SampleParallelParseTest, EveryFileParsesTheSameWithHelpers) {
    std::unique_ptr<Array<DataFileEntry*>> list(buildDataFileList());
    int shared = 0;
    for (DataFileEntry* entry : *list) {
        const std::string name = entry->name.c_str();
        delete entry;
        SCOPED_TRACE(name);
        auto bytes = std::make_shared<const std::string>(readFile(sampleDataSet() + "/" + name));
        ASSERT_FALSE(bytes->empty());
        const Parsed serial = parse(bytes, name, nullptr);
        Helpers helpers(3);
        const Parsed parallel = parse(bytes, name, &helpers);
        shared += helpers.posts > 0 ? 1 : 0;
        expectSameTree(*serial.root, *parallel.root, name);
        EXPECT_EQ(serial.errors, parallel.errors);
        EXPECT_EQ(serial.debugLines, parallel.debugLines);
    }
    EXPECT_GT(shared, 10); // the larger tables were really shared out
}

// One data table as loaded: its row names and ids in order, and a copy of its cells.
struct LoadedTable {
    int id = 0;
    std::vector<std::string> rowNames;
    std::vector<int32_t> rowIds;
    std::unique_ptr<CsvSection> cells;
};

class SampleParallelLoadTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        registerAllDataClasses();
        useDataSet(sampleDataSet());
    }

    // The line of every common text's key, in the file's order, as the text table finds it.
    static std::vector<int> commonTextLines() {
        std::vector<int> lines;
        const TextTable* texts = TextTable::getGlobal();
        const CsvTable* table = texts != nullptr ? texts->getCommonTexts().getTable() : nullptr;
        for (int r = 0; table != nullptr && r < table->getRowCount(); ++r) {
            const std::string_view key = table->getRow(r)->getNameView();
            lines.push_back(texts->getCommonTexts().findLine(key, RowIndex::hashOf(key)));
        }
        return lines;
    }

    std::vector<LoadedTable> load(int workers, DataSetSummary& summary) {
        summary = loadDataSet(String(sampleDataSet().c_str()), workers);
        textLines_[workers > 0 ? 1 : 0] = commonTextLines();
        std::vector<LoadedTable> tables;
        for (const DataTableSummary& file : summary.files) {
            DataTable* table = file.tableIndex != 0 ? DataTables::getTable(file.tableIndex) : nullptr;
            if (table == nullptr) {
                continue;
            }
            LoadedTable loaded;
            loaded.id = file.tableIndex;
            for (int r = 0; r < table->rowCount(); ++r) {
                loaded.rowNames.push_back(str(table->rowAt(r)->getName()));
                loaded.rowIds.push_back(table->rowAt(r)->getGlobalId());
            }
            if (const CsvTable* cells = table->getCsvTable(); cells != nullptr && cells->getSection() != nullptr) {
                loaded.cells.reset(cells->getSection()->clone());
            }
            tables.push_back(std::move(loaded));
        }
        return tables;
    }

    std::vector<int> textLines_[2];
};

TEST_F(SampleParallelLoadTest, WorkersLoadTheSameTablesRowsAndIds) {
    DataSetSummary serialSummary;
    DataSetSummary parallelSummary;
    const std::vector<LoadedTable> serial = load(0, serialSummary);
    const std::vector<LoadedTable> parallel = load(4, parallelSummary);
    EXPECT_TRUE(serialSummary.ok());
    EXPECT_TRUE(parallelSummary.ok());
    ASSERT_EQ(serial.size(), parallel.size());
    ASSERT_GT(serial.size(), 60u);
    for (size_t i = 0; i < serial.size(); ++i) {
        SCOPED_TRACE(serial[i].id);
        EXPECT_EQ(serial[i].id, parallel[i].id);
        EXPECT_EQ(serial[i].rowNames, parallel[i].rowNames);
        EXPECT_EQ(serial[i].rowIds, parallel[i].rowIds);
        ASSERT_EQ(serial[i].cells == nullptr, parallel[i].cells == nullptr);
        if (serial[i].cells != nullptr) {
            expectSameTree(*serial[i].cells, *parallel[i].cells, "table");
        }
    }
    ASSERT_EQ(serialSummary.files.size(), parallelSummary.files.size());
    for (size_t i = 0; i < serialSummary.files.size(); ++i) {
        EXPECT_EQ(serialSummary.files[i].rows, parallelSummary.files[i].rows);
        EXPECT_EQ(serialSummary.files[i].referencesResolved, parallelSummary.files[i].referencesResolved);
        EXPECT_EQ(serialSummary.files[i].referencesMissing, parallelSummary.files[i].referencesMissing);
    }
    EXPECT_EQ(serialSummary.cachedRowsFound, parallelSummary.cachedRowsFound);
    // The common texts, set up on a worker alongside the tables, are found as one thread finds them.
    EXPECT_GT(textLines_[0].size(), 10u);
    EXPECT_EQ(textLines_[0], textLines_[1]);
}

// Which rows some other row found by name, table by table.
std::vector<std::vector<bool>> referencedMarks() {
    std::vector<std::vector<bool>> marks;
    for (int n = 1; n < DataTables::kSlotCount; ++n) {
        std::vector<bool> table;
        if (const DataTable* data = DataTables::getTable(n)) {
            for (int r = 0; r < data->rowCount(); ++r) {
                table.push_back(data->rowAt(r)->isReferenced());
            }
        }
        marks.push_back(std::move(table));
    }
    return marks;
}

// The sound rows of the data set in `dir` on every `every`-th line of the file renamed, so that the rows
// naming them miss them.
bool renameSoundRows(const TempDir& dir, int every) {
    const std::string soundFile = dir.file(data_texts::kDataFileNames[4]);
    std::istringstream lines(readFile(soundFile));
    std::string renamed;
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line); ++lineNumber) {
        if (lineNumber >= 2 && lineNumber % every == 0 && !line.empty() && line[0] != ',') {
            line.insert(line.find(','), "_gone");
        }
        renamed += line + "\n";
    }
    return writeFile(soundFile, renamed);
}

std::vector<std::string> readMembers();

// What a load of the data set in `dir` with `workers` gave: its reports in order, the referenced marks, the
// members the characters, projectiles and effects read, and each file's reference counts.
struct LoadRun {
    std::vector<std::string> errors;
    std::vector<std::string> debugLines;
    std::vector<std::vector<bool>> marks;
    std::vector<std::string> members;
    std::vector<std::pair<int, int>> counts;
    int errorCount = 0;
};

LoadRun loadAndRecord(const TempDir& dir, int workers) {
    LoadRun out;
    CsvLogCapture capture;
    const int before = getErrorCount();
    const DataSetSummary summary = loadDataSet(String(dir.path().c_str()), workers);
    out.errorCount = getErrorCount() - before;
    EXPECT_EQ(summary.errorsReported, out.errorCount);
    out.errors = capture.errors;
    out.debugLines = capture.debugLines;
    out.marks = referencedMarks();
    out.members = readMembers();
    for (const DataTableSummary& file : summary.files) {
        out.counts.emplace_back(file.referencesResolved, file.referencesMissing);
    }
    return out;
}

void expectSameLoad(const LoadRun& serial, const LoadRun& parallel) {
    EXPECT_EQ(serial.errors, parallel.errors);
    EXPECT_EQ(serial.debugLines, parallel.debugLines);
    EXPECT_EQ(serial.errorCount, parallel.errorCount);
    EXPECT_EQ(serial.marks, parallel.marks);
    EXPECT_EQ(serial.counts, parallel.counts);
    EXPECT_EQ(serial.members, parallel.members);
}

// The sample set with every sound row renamed, so that the rows of many tables miss the sounds they name:
// their reports, shared out among the workers table by table, come out in the order one thread gives.
TEST_F(SampleParallelLoadTest, ReportsOfMissingRowsComeOutInTableOrderWithWorkers) {
    TempDir dir;
    std::filesystem::copy(sampleDataSet(), dir.path(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(renameSoundRows(dir, 1));
    useDataSet(dir.path());

    setErrorBacktraces(false); // some sixty reports
    const LoadRun serial = loadAndRecord(dir, 0);
    const LoadRun parallel = loadAndRecord(dir, 4);
    setErrorBacktraces(true);
    // Rows of several tables missed their sounds.
    std::set<std::string> reporting;
    for (const std::string& line : serial.errors) {
        for (int n = 1; n < DataTables::kSlotCount; ++n) {
            if (data_texts::kDataFileNames[n] == nullptr) {
                continue;
            }
            const std::string file = data_texts::kDataFileNames[n];
            if (n != 4 && line.find(file.substr(file.rfind('/') + 1)) != std::string::npos) {
                reporting.insert(file);
            }
        }
    }
    EXPECT_GE(reporting.size(), 3u);
    EXPECT_GT(serial.errorCount, 10);
    expectSameLoad(serial, parallel);
}

// The table's records repeated `copies` times, the copies' names suffixed (their cells, and so their
// references, as the originals').
std::string repeatRecords(const std::string& text, int copies) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::string out = lines.size() >= 2 ? lines[0] + "\n" + lines[1] + "\n" : text;
    for (int k = 0; k < copies && lines.size() >= 2; ++k) {
        for (size_t i = 2; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (k > 0 && !line.empty() && line[0] != ',') {
                line.insert(line.find(','), "_copy" + std::to_string(k));
            }
            out += line + "\n";
        }
    }
    return out;
}

int32_t idOf(const GameData* row) {
    return row != nullptr ? row->getGlobalId() : 0;
}

// One line per row of table n, of rows of class Row: the table, the row's index and what `describe` writes.
template <class Row, class Describe>
void describeRows(int n, std::vector<std::string>& rows, Describe describe) {
    const DataTable* table = DataTables::getTable(n);
    for (int r = 0; table != nullptr && r < table->rowCount(); ++r) {
        const auto* row = dynamic_cast<const Row*>(table->rowAt(r));
        std::ostringstream line;
        line << n << "/" << r;
        if (row == nullptr) {
            line << " a row of another class";
        } else {
            describe(*row, line);
        }
        rows.push_back(line.str());
    }
}

// What the rows of the characters, projectiles and effects read: keyword codes, references and lists.
std::vector<std::string> readMembers() {
    std::vector<std::string> rows;
    describeRows<CharacterData>(16, rows, [](const CharacterData& row, std::ostringstream& line) {
        line << " " << row.getTypeCode() << " " << row.getKeyword1Code() << " " << row.getKeyword2Code() << " "
             << idOf(row.getProjectile()) << " " << idOf(row.getLinkedCharacter());
        for (int n = 1; n <= 3; ++n) {
            line << " " << idOf(row.getTable07Row(n).get());
        }
    });
    describeRows<ProjectileData>(6, rows, [](const ProjectileData& row, std::ostringstream& line) {
        line << " " << row.getKindCode() << " " << row.getKeywordCode() << " " << row.getDelayTicks() << " "
             << idOf(row.getTemplateRow()) << " " << idOf(row.getOtherProjectile()) << " "
             << idOf(row.getTable07Row1().get()) << " " << str(row.getText12());
    });
    describeRows<Table07Data>(7, rows, [](const Table07Data& row, std::ostringstream& line) {
        line << " " << row.getDuration() << " " << idOf(row.getVariantEffect()) << " " << idOf(row.getAlternativeEffect());
        for (int i = 0; i < row.getChildCount(); ++i) {
            line << " [" << row.getChildKind(i) << " " << row.getChildLayer(i) << " " << row.getChildScale(i) << " "
                 << idOf(row.getChildSound(i)) << " " << idOf(row.getChildEffect(i)) << "]";
        }
    });
    return rows;
}

// With the characters, projectiles and effects repeated until their tables are large enough to be made
// and read by several workers at once (and a third of the sounds renamed, so that their rows miss some),
// the workers give what one thread gives: the members, reference counts, marks and reports, in order.
TEST_F(SampleParallelLoadTest, LargeTablesSharedAmongWorkersReadAsOneThreadReadsThem) {
    TempDir dir;
    std::filesystem::copy(sampleDataSet(), dir.path(), std::filesystem::copy_options::recursive);
    for (int n : {16, 7, 6}) {
        const std::string file = dir.file(data_texts::kDataFileNames[n]);
        ASSERT_TRUE(writeFile(file, repeatRecords(readFile(file), 32)));
    }
    ASSERT_TRUE(renameSoundRows(dir, 3));
    useDataSet(dir.path());

    setErrorBacktraces(false);
    const LoadRun serial = loadAndRecord(dir, 0);
    // Large enough to be shared: the effects' rows made by several threads, every one of the three read so.
    for (int n : {16, 7, 6}) {
        const DataTable* table = DataTables::getTable(n);
        ASSERT_NE(table, nullptr);
        EXPECT_GE(static_cast<int64_t>(table->rowCount()) * (table->getCsvTable()->getColumnCount() + 1),
                  DataTable::kSharedReadsFrom)
            << n;
    }
    EXPECT_GE(DataTables::getTable(7)->rowCount(), DataTable::kSharedRowsFrom);
    const LoadRun parallel = loadAndRecord(dir, 4);
    setErrorBacktraces(true);
    EXPECT_GT(serial.errorCount, 30);
    ASSERT_GT(serial.members.size(), 3000u);
    expectSameLoad(serial, parallel);
}

} // namespace
} // namespace ql::test
