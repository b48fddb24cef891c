#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "CsvTestSupport.h"
#include "TablesTestSupport.h"
#include "core/ByteStream.h"
#include "data/DataTables.h"
#include "data/GlobalId.h"
#include "data/JsonDataRows.h"
#include "json/JsonParser.h"

namespace ql::test {
namespace {

class DataTablesTest : public TablesTest {
protected:
    // Makes table n from CSV text; the payload is kept only by the table.
    static DataTable* makeTable(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, (numbered("t", n) + ".csv").c_str());
        DataTables::createTable(payload->section(), n, payload);
        return DataTables::getTable(n);
    }
};

constexpr const char kItems[] = "Name,Value\nString,Int\nsword,1\nshield,2\nsword,3\n";

TEST(GlobalIdTest, ComposesOnlyValidIds) {
    struct Case {
        int table;
        int row;
        int32_t id;
    };
    const Case cases[] = {
        {16, 3, 16000003},  {1, 0, 1000000},   {76, 999999, 76999999}, {0, 1, 0},     {77, 0, 0},
        {-1, 5, 0},         {5, 1000000, 0},   {5, -1, 0},             {INT_MAX, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalId::make(c.table, c.row), c.id) << c.table << "/" << c.row;
    }
    EXPECT_EQ(GlobalId::getTable(16000003), 16);
    EXPECT_EQ(GlobalId::getRowIndex(16000003), 3);
    EXPECT_EQ(GlobalId::getTable(GlobalId::kNone), 0);
}

TEST_F(DataTablesTest, RowsGetTheirGlobalIdsAndLookupsAreBoundsChecked) {
    DataTable* table = makeTable(16, kItems);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    GameData* shield = DataTables::getRow(16, 1);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getGlobalId(), 16000001);
    EXPECT_EQ(shield->getRowIndex(), 1);
    EXPECT_EQ(shield->getTableId(), 16);
    EXPECT_EQ(DataTables::getRowByGlobalId(16000001), shield);
    EXPECT_EQ(DataTables::findRowByGlobalId(16000001), shield);
    EXPECT_EQ(DataTables::getRowByGlobalIdOfTable(16000001, 16), shield);

    // Every way in from outside gives null outside the rows and tables, without touching memory.
    const int32_t misses[] = {0, 16000003, 16999999, 31000000, 5000000, -16000001, INT_MIN, INT_MAX, 999999};
    for (int32_t id : misses) {
        EXPECT_EQ(DataTables::getRowByGlobalId(id), nullptr) << id;
        EXPECT_EQ(DataTables::findRowByGlobalId(id), nullptr) << id;
    }
    const int rowMisses[] = {-1, 3, INT_MAX, INT_MIN};
    for (int row : rowMisses) {
        EXPECT_EQ(DataTables::getRow(16, row), nullptr) << row;
        EXPECT_EQ(table->rowAt(row), nullptr) << row;
    }
    const int tableMisses[] = {0, -1, 77, 1000, 31};
    for (int n : tableMisses) {
        EXPECT_EQ(DataTables::getTable(n), nullptr) << n;
        EXPECT_EQ(DataTables::getRow(n, 0), nullptr) << n;
    }
}

TEST_F(DataTablesTest, AddAllRowsOfTableAppendsInRowOrder) {
    makeTable(16, kItems);
    Array<GameData*> rows;
    rows.add(nullptr); // what was there stays in front
    DataTables::addAllRowsOfTable(rows, 16);
    ASSERT_EQ(rows.count(), 4);
    EXPECT_EQ(rows[0], nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i + 1], DataTables::getRow(16, i));
    }
    DataTables::addAllRowsOfTable(rows, 24); // no such table
    DataTables::addAllRowsOfTable(rows, 99);
    EXPECT_EQ(rows.count(), 4);
}

TEST_F(DataTablesTest, GlobalIdLookupsOfATableAndOfTheRegistry) {
    DataTable* table5 = makeTable(5, kItems);
    DataTable* table16 = makeTable(16, kItems);
    // A table reads only the row part of an id: row 1 of table 5 asked of table 16 is table 16's row 1.
    EXPECT_EQ(table16->getRowByGlobalId(5000001), table16->rowAt(1));
    EXPECT_EQ(table16->getRowByGlobalId(0), nullptr);
    EXPECT_EQ(table16->getRowByGlobalId(16000003), nullptr) << "row index equal to the row count";
    // The registry compares the id's table with the one asked for.
    EXPECT_EQ(DataTables::getRowByGlobalIdOfTable(5000001, 16), nullptr);
    EXPECT_EQ(DataTables::getRowByGlobalIdOfTable(16000001, 5), nullptr);
    EXPECT_EQ(DataTables::getRowByGlobalIdOfTable(5000001, 5), table5->rowAt(1));
    EXPECT_EQ(DataTables::getRowByGlobalIdOfTable(5000001, 31), nullptr);
}

TEST_F(DataTablesTest, ByteStreamResolvesDataReferencesThroughTheTables) {
    makeTable(16, kItems);
    GameData* shield = DataTables::getRow(16, 1);
    ByteStream stream;
    stream.writeDataReference(shield);
    stream.writeDataReference(nullptr);
    stream.writeVarInt(16); // a row index past the table's rows
    stream.writeVarInt(7);
    stream.rewindForReading();
    EXPECT_EQ(stream.readDataReference(), shield);
    EXPECT_EQ(stream.readDataReference(), nullptr);
    EXPECT_EQ(stream.readDataReference(), nullptr);
    EXPECT_FALSE(stream.hasFailed());
}

TEST_F(DataTablesTest, FindByNameKeepsTheFirstOfANameAndReportsMissesOfRequesters) {
    DataTable* items = makeTable(5, kItems);
    DataTable* other = makeTable(16, kItems);
    GameData* requester = other->rowAt(0);

    GameData* sword = items->findByNameSilent(String("sword"));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->getRowIndex(), 0);
    EXPECT_TRUE(sword->isReferenced());
    EXPECT_FALSE(items->rowAt(2)->isReferenced());

    ErrorCounter errors;
    EXPECT_EQ(items->findByName(String(""), requester), nullptr);
    EXPECT_EQ(items->findByName(String("axe"), nullptr), nullptr);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(DataTables::findInTable(String("axe"), 5, requester), nullptr);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(DataTables::findInTable(String("shield"), 5, requester), items->rowAt(1));
    EXPECT_EQ(other->getReferencesResolved(), 1);
    EXPECT_EQ(other->getReferencesMissing(), 1);
    EXPECT_EQ(DataTables::findInTable(String("sword"), 42, requester), nullptr);
}

TEST_F(DataTablesTest, NameLookupsFollowRenamedRows) {
    DataTable* items = makeTable(5, kItems);
    GameData* shield = items->rowAt(1);
    ASSERT_EQ(items->findByNameSilent(String("shield")), shield);
    shield->setName(String("buckler"));
    EXPECT_EQ(items->findByNameSilent(String("shield")), nullptr);
    EXPECT_EQ(items->findByNameSilent(String("buckler")), shield);
    // Renaming the first "sword" lets the second one answer for the name.
    items->rowAt(0)->setName(String("dagger"));
    EXPECT_EQ(items->findByNameSilent(String("sword")), items->rowAt(2));
}

// Names of every length up to 20 bytes (the name index hashes short names by 8, 4 and single bytes), names
// that differ only in their last byte or by a byte more or less: each finds its own row, near misses
// find nothing.
TEST_F(DataTablesTest, FindByNameTellsApartNamesOfEveryLength) {
    std::string text = "Name,Value\nString,Int\n";
    std::vector<std::string> names;
    for (int length = 1; length <= 20; ++length) {
        for (char last : {'a', 'b'}) {
            std::string name(static_cast<size_t>(length - 1), 'x');
            name += last;
            names.push_back(name);
            text += name + "," + std::to_string(names.size()) + "\n";
        }
    }
    DataTable* items = makeTable(5, text);
    ASSERT_EQ(items->rowCount(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(items->findByNameSilentView(names[i]), items->rowAt(static_cast<int>(i)));
        EXPECT_EQ(items->findByNameSilentView(names[i] + "x"), nullptr);
        EXPECT_EQ(items->findByNameSilentView(names[i].substr(0, names[i].size() - 1) + "c"), nullptr);
    }
}

// Tables of a few rows to some past the distances the index is built ahead by, with every name given again
// by a later row: each name finds the first row that has it, wherever it lies in the file.
TEST_F(DataTablesTest, FindByNameFindsTheFirstRowOfEachNameInTablesOfEverySize) {
    for (int rowCount : {1, 2, 7, 8, 9, 15, 16, 17, 24, 25, 40}) {
        SCOPED_TRACE(rowCount);
        // Row i is named after i / 2 when i is even and after (i - 1) / 2 + 100 when odd, except that every
        // fifth row repeats the name of the row three before it.
        std::string text = "Name,Value\nString,Int\n";
        std::vector<std::string> names;
        for (int i = 0; i < rowCount; ++i) {
            std::string name = i % 5 == 4 ? names[static_cast<size_t>(i - 3)]
                                           : "row" + std::to_string(i % 2 == 0 ? i / 2 : (i - 1) / 2 + 100);
            names.push_back(name);
            text += name + "," + std::to_string(i) + "\n";
        }
        DataTables::unloadAll(); // each size a fresh table, not a reload
        DataTable* items = makeTable(5, text);
        ASSERT_EQ(items->rowCount(), rowCount);
        for (const std::string& name : names) {
            const int first = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
            EXPECT_EQ(items->findByNameSilentView(name), items->rowAt(first)) << name;
        }
        EXPECT_EQ(items->findByNameSilentView("row999"), nullptr);
    }
}

// The name index is kept from one resolution to the next; whatever changed the names in between (the
// rows, the file's cells, lines or columns, a reload, a row attached elsewhere, a record of another file
// whose name changed) is seen by the lookups after the next resolution, as with an index built afresh.
TEST_F(DataTablesTest, NameIndexKeptAcrossResolutionsSeesEveryChangeOfTheNames) {
    struct Case {
        const char* what;
        std::function<void(DataTable& items, DataTable& other)> change;
        std::vector<std::pair<const char*, int>> expected; // name, row index (-1: no row)
    };
    const auto reloadWith = [](const char* text) {
        return [text](DataTable&, DataTable&) {
            std::shared_ptr<CsvPayload> payload = parsePayload(text, "t5.csv");
            DataTables::createTable(payload->section(), 5, payload);
        };
    };
    const Case cases[] = {
        {"nothing", [](DataTable&, DataTable&) {}, {{"sword", 0}, {"shield", 1}, {"axe", -1}}},
        {"renamed by the row", [](DataTable& items, DataTable&) { items.rowAt(1)->setName(String("buckler")); },
         {{"shield", -1}, {"buckler", 1}, {"sword", 0}}},
        {"cell of column 0 written in the file",
         [](DataTable& items, DataTable&) {
             items.getCsvTable()->setString(String("a much longer dagger name"), 0, 0);
         },
         {{"sword", 2}, {"a much longer dagger name", 0}, {"shield", 1}}},
        {"lines inserted before rows", [](DataTable& items, DataTable&) { items.rowAt(0)->getCsvRow()->insertLine(); },
         {{"sword", 0}, {"shield", 1}}},
        {"another column moved to column 0",
         [](DataTable& items, DataTable&) { items.getCsvTable()->moveColumn(1, 0); }, {{"sword", -1}, {"1", -1}}},
        {"reloaded with other names and more rows",
         reloadWith("Name,Value\nString,Int\naxe,1\nsword,2\nbow,3\nshield,4\n"),
         {{"axe", 0}, {"sword", 1}, {"bow", 2}, {"shield", 3}}},
        // The rows past the shorter file stay with their old records (and names).
        {"reloaded with fewer rows", reloadWith("Name,Value\nString,Int\nshield,1\n"),
         {{"shield", 0}, {"sword", 2}}},
        {"row attached to another record",
         [](DataTable& items, DataTable&) { items.rowAt(0)->attachRow(items.getCsvTable()->getRow(1), 1); },
         {{"shield", 0}, {"sword", 2}}},
        {"row reset", [](DataTable& items, DataTable&) { items.rowAt(1)->reset(); }, {{"shield", -1}, {"sword", 0}}},
        {"row attached to a record of another file that is renamed after a resolution",
         [](DataTable& items, DataTable& other) {
             items.rowAt(1)->attachRow(other.getCsvTable()->getRow(0), 1);
             DataTables::resolveReferences();
             EXPECT_EQ(items.findByNameSilent(String("bolt")), items.rowAt(1));
             other.getCsvTable()->setString(String("arrow"), 0, 0);
         },
         {{"arrow", 1}, {"bolt", -1}, {"shield", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataTables::unloadAll();
        DataTable* items = makeTable(5, kItems);
        DataTable* other = makeTable(16, "Name,Value\nString,Int\nbolt,1\n");
        DataTables::resolveReferences();
        ASSERT_EQ(items->findByNameSilent(String("shield")), items->rowAt(1)); // builds the index
        c.change(*items, *other);
        DataTables::resolveReferences();
        for (const auto& [name, row] : c.expected) {
            SCOPED_TRACE(name);
            EXPECT_EQ(items->findByNameSilent(String(name)), row < 0 ? nullptr : items->rowAt(row));
        }
    }
}

// The text-key column is looked up once per table; a column added, or a reload with another layout, is
// seen by the next resolution.
TEST_F(DataTablesTest, TextKeyColumnFollowsColumnChangesAndReloads) {
    DataTable* items = makeTable(5, kItems);
    DataTables::resolveReferences();
    GameData* sword = items->rowAt(0);
    EXPECT_FALSE(sword->hasTextKeyColumn());

    CsvTable* csv = items->getCsvTable();
    const int column = csv->addColumn(String(data_texts::kTextKeyColumnName), CsvColumnType::Text, false);
    csv->setString(String("KEY_SWORD"), column, 0);
    DataTables::resolveReferences();
    EXPECT_EQ(sword->getTextKey(), "KEY_SWORD");

    std::shared_ptr<CsvPayload> payload =
        parsePayload(std::string("Name,Value,") + data_texts::kTextKeyColumnName + "\nString,Int,String\nsword,1,K1\naxe,2,K2\n",
                 "t5.csv");
    DataTables::createTable(payload->section(), 5, payload);
    DataTables::resolveReferences();
    EXPECT_EQ(items->rowAt(0), sword);
    EXPECT_EQ(sword->getTextKey(), "K1");
    EXPECT_EQ(items->rowAt(1)->getTextKey(), "K2");
}

TEST_F(DataTablesTest, CreateTableRefusesBadIndicesAndReportsSectionsWithoutTables) {
    ErrorCounter errors;
    std::shared_ptr<CsvPayload> payload = parsePayload(kItems);
    DataTables::createTable(payload->section(), 77, payload);
    DataTables::createTable(payload->section(), 0, payload);
    EXPECT_EQ(errors.count(), 2);

    std::shared_ptr<CsvPayload> empty = parsePayload("just one cell\n");
    DataTables::createTable(empty->section(), 8, empty);
    EXPECT_EQ(errors.count(), 3);
    ASSERT_NE(DataTables::getTable(8), nullptr);
    EXPECT_EQ(DataTables::getTable(8)->rowCount(), 0);
    EXPECT_EQ(DataTables::getTable(8)->findByNameSilent(String("x")), nullptr);

    // An existing table keeps its rows when its new file has no table.
    makeTable(5, kItems);
    DataTables::createTable(empty->section(), 5, empty);
    EXPECT_EQ(DataTables::getTable(5)->rowCount(), 3);
}

TEST_F(DataTablesTest, ReloadWithMoreRowsKeepsObjectsAndAppends) {
    DataTable* items = makeTable(5, kItems);
    GameData* first = items->rowAt(0);
    std::shared_ptr<CsvPayload> grown = parsePayload(std::string(kItems) + "bow,4\naxe,5\n");
    DataTables::createTable(grown->section(), 5, grown);
    ASSERT_EQ(items->rowCount(), 5);
    EXPECT_EQ(items->rowAt(0), first);
    EXPECT_EQ(items->rowAt(4)->getGlobalId(), 5000004);
    EXPECT_EQ(items->rowAt(4)->getName(), "axe");
    EXPECT_EQ(first->getCsvRow()->getTable(), grown->section()->getTable());
}

TEST_F(DataTablesTest, ReloadWithFewerRowsKeepsTheSurplusRows) {
    DataTable* items = makeTable(5, kItems);
    GameData* last = items->rowAt(2);
    ErrorCounter errors;
    {
        std::shared_ptr<CsvPayload> shrunk = parsePayload("Name,Value\nString,Int\nsword,10\n");
        DataTables::createTable(shrunk->section(), 5, shrunk);
    }
    EXPECT_EQ(errors.count(), 1);
    // The rows past the file's records stay in the table unchanged, reading the file they came from,
    // which the table keeps alive.
    EXPECT_EQ(items->rowCount(), 3);
    EXPECT_EQ(items->rowAt(0)->getCsvRow()->getInt(1), 10);
    EXPECT_EQ(items->rowAt(2), last);
    EXPECT_EQ(DataTables::getRowByGlobalId(5000002), last);
    EXPECT_EQ(items->rowAt(1)->getName(), "shield");
    EXPECT_EQ(items->findByNameSilent(String("shield")), items->rowAt(1));
    EXPECT_EQ(last->getName(), "sword");
    EXPECT_EQ(last->getCsvRow()->getInt(1), 3);

    // Growing again attaches the same objects to the new records.
    std::shared_ptr<CsvPayload> regrown = parsePayload(std::string(kItems) + "bow,4\n");
    DataTables::createTable(regrown->section(), 5, regrown);
    EXPECT_EQ(items->rowCount(), 4);
    EXPECT_EQ(items->rowAt(2), last);
    EXPECT_EQ(last->getCsvRow()->getTable(), regrown->section()->getTable());
    EXPECT_EQ(DataTables::getRowByGlobalId(5000002), last);
    EXPECT_EQ(items->rowAt(3)->getGlobalId(), 5000003);
}

TEST_F(DataTablesTest, ColumnZeroOfAnotherTypeNamesRowsByThePlaceholder) {
    DataTable* numbers = makeTable(8, "Id,Label\nInt,String\n7,seven\n8,eight\n");
    GameData* row = numbers->rowAt(0);
    EXPECT_EQ(row->getNameText(), data_texts::kRowNamePlaceholder);
    EXPECT_TRUE(row->getName().isEmpty());
    EXPECT_EQ(numbers->findByNameSilent(String("7")), nullptr);
}

TEST_F(DataTablesTest, GraphicNamesAndTextKeyComeFromTheirColumns) {
    DataTable* table = makeTable(7,
                                 std::string("Name,") + data_texts::kClipFileColumn + "," +
                                     data_texts::kExportNameColumn + "," + data_texts::kTextKeyColumnName +
                                     "\nString,String,String,String\nspark,fx.qc,spark_anim,FX_SPARK\n");
    DataTable* plain = makeTable(5, kItems);
    DataTables::resolveReferences();
    GameData* spark = table->rowAt(0);
    EXPECT_EQ(spark->getClipFileName(), "fx.qc");
    EXPECT_EQ(spark->getExportName(), "spark_anim");
    EXPECT_EQ(spark->getTextKey(), "FX_SPARK");
    EXPECT_TRUE(spark->hasTextKeyColumn());
    GameData* sword = plain->rowAt(0);
    EXPECT_TRUE(sword->getClipFileName().isEmpty());
    EXPECT_TRUE(sword->getTextKey().isEmpty());
    EXPECT_FALSE(sword->hasTextKeyColumn());
    EXPECT_EQ(sword->describe(), "'sword' (id 5000000) of t5.csv");
}

// Column lookups made once for one table's records are not applied to a record of another table, whose
// columns lie elsewhere: such a record is attached with its own table's columns.
TEST_F(DataTablesTest, AttachWithAnotherTablesColumnsReadsTheRecordsOwn) {
    DataTable* graphics = makeTable(7, std::string("Name,Other,") + data_texts::kClipFileColumn +
                                           "\nString,String,String\nspark,x,fx.qc\n");
    DataTable* numbers = makeTable(8, std::string("Id,") + data_texts::kClipFileColumn + "\nInt,String\n7,num.qc\n");
    const GameData::AttachColumns numberColumns = GameData::attachColumnsOf(numbers->getCsvTable());
    GameData row(graphics);
    CsvRow* record = graphics->getCsvTable()->getRow(0);
    row.attachRow(record, 1, numberColumns);
    EXPECT_EQ(row.getClipFileName(), "fx.qc");
    EXPECT_EQ(row.getNameText(), "spark");
    row.attachRow(numbers->getCsvTable()->getRow(0), 1, numberColumns);
    EXPECT_EQ(row.getClipFileName(), "num.qc");
    EXPECT_EQ(row.getNameText(), data_texts::kRowNamePlaceholder);
    row.reset();
}

TEST_F(DataTablesTest, CellReadersReportBadColumnsAndArrayIndices) {
    DataTable* table = makeTable(5, "Name,Tags,Count\nString,String,Int\na,x,1\n,y,2\nb,z,3\n");
    GameData* a = table->rowAt(0);
    ASSERT_EQ(a->getLineSpan(), 2);
    ErrorCounter errors;
    EXPECT_EQ(a->getStringAtColumn(1, 1), "y");
    EXPECT_EQ(a->getIntAtByColumnName(String("Count"), 1), 2);
    EXPECT_EQ(errors.count(), 0);

    // Element 2 of a's arrays would be b's first line: reported, and the default instead of b's cell.
    EXPECT_TRUE(a->getStringAtColumn(1, 2).isEmpty());
    EXPECT_EQ(a->getIntAtColumn(2, -1), 0);
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(a->getIntColumn(-1), 0);
    EXPECT_EQ(a->getIntByColumnName(String("Missing")), 0);
    EXPECT_EQ(errors.count(), 4);
    EXPECT_EQ(a->findColumn(String("Missing")), -1); // a debug line only
    EXPECT_EQ(errors.count(), 4);
    EXPECT_EQ(a->getStringByColumnName(String("Tags")), "x");
}

// Row objects of every size come from the row pool (up to 512 bytes) or the global allocator (larger or
// over-aligned classes): blocks freed and made again never overlap a live row and keep their alignment.
template <size_t Bytes, size_t Align = alignof(GameData)>
class PaddedRow : public GameData {
public:
    explicit PaddedRow(DataTable* table) : GameData(table) {}
    alignas(Align) unsigned char payload[Bytes];
};

template <class Row>
GameData* makeRow() {
    return new Row(nullptr);
}

template <class Row>
std::pair<unsigned char*, size_t> payloadOf(GameData* row) {
    if constexpr (std::is_same_v<Row, GameData>) {
        return {nullptr, 0};
    } else {
        Row* padded = static_cast<Row*>(row);
        return {padded->payload, sizeof padded->payload};
    }
}

TEST_F(DataTablesTest, RowObjectsOfEverySizeKeepTheirBytesAndAlignment) {
    struct Case {
        const char* what;
        GameData* (*make)();
        std::pair<unsigned char*, size_t> (*payload)(GameData*);
        size_t align;
    };
    using Small = PaddedRow<1>;
    using LastPooled = PaddedRow<512 - sizeof(GameData)>;
    using Large = PaddedRow<600>;
    using OverAligned = PaddedRow<64, 64>;
    static_assert(sizeof(LastPooled) == 512);
    const Case cases[] = {
        {"plain row", makeRow<GameData>, payloadOf<GameData>, alignof(GameData)},
        {"small class", makeRow<Small>, payloadOf<Small>, alignof(Small)},
        {"last pooled size", makeRow<LastPooled>, payloadOf<LastPooled>, alignof(LastPooled)},
        {"larger than the pool", makeRow<Large>, payloadOf<Large>, alignof(Large)},
        {"over-aligned", makeRow<OverAligned>, payloadOf<OverAligned>, 64},
    };
    struct Live {
        GameData* row;
        const Case* kind;
        unsigned char fill;
    };
    std::vector<Live> live;
    unsigned char fill = 1;
    const auto makeRows = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            for (const Case& c : cases) {
                Live entry{c.make(), &c, fill++};
                EXPECT_EQ(reinterpret_cast<uintptr_t>(entry.row) % c.align, 0u) << c.what;
                const auto [bytes, size] = c.payload(entry.row);
                if (size > 0) {
                    std::memset(bytes, entry.fill, size);
                }
                live.push_back(entry);
            }
        }
    };
    const auto checkRows = [&] {
        for (const Live& entry : live) {
            SCOPED_TRACE(entry.kind->what);
            EXPECT_EQ(entry.row->getGlobalId(), 0);
            EXPECT_EQ(entry.row->getCsvRow(), nullptr);
            const auto [bytes, size] = entry.kind->payload(entry.row);
            for (size_t b = 0; b < size; ++b) {
                if (bytes[b] != entry.fill) {
                    ADD_FAILURE() << "byte " << b << " of a live row was overwritten";
                    return;
                }
            }
        }
    };
    makeRows(300);
    checkRows();
    // Every other row freed, then as many made again into the freed blocks.
    std::vector<Live> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 2 == 0) {
            delete live[i].row;
        } else {
            kept.push_back(live[i]);
        }
    }
    live = kept;
    makeRows(150);
    checkRows();
    for (const Live& entry : live) {
        delete entry.row;
    }
}

// A row class whose constructor leaves it prepared; prepare() counts the rows it is called for.
class FreshRow : public GameData {
public:
    explicit FreshRow(DataTable* table) : GameData(table) { markPreparedByConstructor(); }
    void prepare() override { prepared.fetch_add(1); }
    inline static std::atomic<int> prepared{0};
};

// A table of many records made with helper threads has the rows of one made by one thread: the same
// records, line spans, ids, graphic names and name lookups (the first row of a name, long names too),
// and rows still as their constructors left them; below the size at which it is shared, no helper is asked.
TEST_F(DataTablesTest, ALargeTableMadeWithHelpersHasTheRowsOfOneMadeAlone) {
    RowFactory::registerRowClass<FreshRow>(5, "FreshRow");
    struct Case {
        int records;
        const char* keyType;
    };
    const Case cases[] = {
        {DataTable::kSharedRowsFrom - 1, "String"},
        {DataTable::kSharedRowsFrom, "String"},
        {DataTable::kSharedRowsFrom + 2 * DataTable::kSharedRowsPerItem + 5, "String"},
        {DataTable::kSharedRowsFrom + 7, "Int"}, // names are placeholders: the index is built afterwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " " + c.keyType);
        // Every seventh record repeats the name of the record five before it, every ninth spans three lines,
        // every eleventh has a name longer than an index slot holds.
        std::string text = std::string("Name,ClipFile,ExportName,Value\n") + c.keyType + ",String,String,Int\n";
        std::vector<std::string> names;
        for (int i = 0; i < c.records; ++i) {
            std::string name = i % 7 == 6 ? names[static_cast<size_t>(i - 5)]
                                          : (i % 11 == 3 ? "a_rather_long_record_name_" : "r") + std::to_string(i);
            if (std::string(c.keyType) == "Int") {
                name = std::to_string(i + 1);
            }
            names.push_back(name);
            text += name + ",clip" + std::to_string(i % 13) + ",exp" + std::to_string(i) + "," + std::to_string(i) + "\n";
            if (i % 9 == 4) {
                text += ",,,1\n,,,2\n";
            }
        }
        const auto make = [&](bool shared, ParseHelperThreads* helpers) {
            std::shared_ptr<CsvPayload> payload = parsePayload(text, "t5.csv");
            std::unique_ptr<DataTable::RowHelpers> sharing;
            if (shared) {
                sharing = std::make_unique<DataTable::RowHelpers>(
                    [helpers](std::function<void()> call) { return helpers->post(std::move(call)); }, 3);
            }
            return std::pair{std::unique_ptr<DataTable>(new DataTable(payload->section()->getTable(), 5, payload)),
                             payload};
        };
        ParseHelperThreads helpers(3);
        auto [alone, alonePayload] = make(false, &helpers);
        auto [shared, sharedPayload] = make(true, &helpers);
        EXPECT_EQ(helpers.posts.load() > 0, c.records >= DataTable::kSharedRowsFrom);
        ASSERT_EQ(shared->rowCount(), alone->rowCount());
        ASSERT_EQ(shared->rowCount(), c.records);
        for (int i = 0; i < c.records; ++i) {
            const GameData* a = alone->rowAt(i);
            const GameData* b = shared->rowAt(i);
            ASSERT_NE(b, nullptr) << i;
            EXPECT_EQ(b->getGlobalId(), GlobalId::make(5, i)) << i;
            EXPECT_EQ(b->getGlobalId(), a->getGlobalId()) << i;
            EXPECT_EQ(b->getCsvRow(), shared->getCsvTable()->getRow(i)) << i;
            EXPECT_EQ(b->getLineSpan(), a->getLineSpan()) << i;
            EXPECT_EQ(str(b->getClipFileName()), str(a->getClipFileName())) << i;
            EXPECT_EQ(str(b->getExportName()), str(a->getExportName())) << i;
            EXPECT_EQ(str(b->getNameText()), str(a->getNameText())) << i;
            EXPECT_TRUE(b->isPreparedByConstructor()) << i;
        }
        for (const std::string& name : names) {
            if (std::string(c.keyType) != "String") {
                break;
            }
            const int first = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
            const GameData* found = shared->findByNameSilentView(name);
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found, shared->rowAt(first)) << name;
            EXPECT_EQ(alone->findByNameSilentView(name), alone->rowAt(first)) << name;
        }
        EXPECT_EQ(shared->findByNameSilentView("r999999"), nullptr);
        // The rows need no prepare pass.
        FreshRow::prepared = 0;
        shared->prepareRows();
        alone->prepareRows();
        EXPECT_EQ(FreshRow::prepared.load(), 0);
        shared->unloadRows();
        alone->unloadRows();
    }
}

TEST_F(DataTablesTest, UnloadAllResetsAndFreesEverything) {
    makeTable(5, kItems);
    DataTables::resolveReferences();
    EXPECT_TRUE(DataTables::isReady());
    DataTables::unloadAll();
    EXPECT_FALSE(DataTables::isReady());
    EXPECT_EQ(DataTables::getTable(5), nullptr);
    EXPECT_EQ(DataTables::getRowByGlobalId(5000000), nullptr);
    EXPECT_EQ(DataTables::getKeyedRowsOfTable4(), nullptr);
}

TEST_F(DataTablesTest, ResetRowHasNoIdentity) {
    DataTable* table = makeTable(5, kItems);
    GameData row(table);
    EXPECT_EQ(row.getGlobalId(), 5000003);
    row.reset();
    EXPECT_EQ(row.getGlobalId(), 0);
    EXPECT_EQ(row.getTable(), nullptr);
    EXPECT_TRUE(row.getName().isEmpty());
}

TEST_F(DataTablesTest, RowFactoryTakesOneClassPerTableWithADataFile) {
    ErrorCounter errors;
    EXPECT_TRUE(RowFactory::registerRowClass<FixtureEffect>(7, "FixtureEffect"));
    EXPECT_FALSE(RowFactory::registerRowClass<FixtureProjectile>(7, "FixtureProjectile"));
    const int noFile[] = {0, 31, 35, 37, 38, 42, 77, -3};
    for (int n : noFile) {
        EXPECT_FALSE(RowFactory::registerRowClass<FixtureEffect>(n, "FixtureEffect")) << n;
        EXPECT_FALSE(RowFactory::hasDataFile(n)) << n;
    }
    EXPECT_EQ(errors.count(), 1 + 8);
    EXPECT_EQ(RowFactory::getRowClassId(7), rowClassId<FixtureEffect>());
    EXPECT_EQ(RowFactory::getRowClassId(8), rowClassId<GameData>());

    DataTable* effects = makeTable(7, "Name,Sound\nString,String\nspark,\n");
    EXPECT_EQ(effects->getRowClassId(), rowClassId<FixtureEffect>());
    DataTable* plain = makeTable(8, kItems);
    EXPECT_NE(DataTables::findInTableAs<FixtureEffect>(String("spark"), 7, nullptr), nullptr);
    // Typed lookups refuse a table whose rows are of another class.
    const int before = errors.count();
    EXPECT_EQ(DataTables::findInTableAs<FixtureEffect>(String("sword"), 8, nullptr), nullptr);
    EXPECT_EQ(DataTables::getRowAs<FixtureEffect>(8, 0), nullptr);
    EXPECT_EQ(errors.count(), before + 2);
    EXPECT_NE(plain->rowAt(0), nullptr);
}

TEST_F(DataTablesTest, ReferencesResolvedAgainAfterAReloadMatchAFreshLoad) {
    registerFixtureRowClasses();
    makeTable(4, "Name,Key\nString,String\nhit,\n");
    makeTable(7, "Name,Sound\nString,String\nspark,hit\nblast,hit\n");
    makeTable(6, "Name,HitEffect\nString,String\narrow,spark\n");
    makeTable(16, "Name,Projectile,Effects\nString,String,String\narcher,arrow,spark\n,,blast\n");
    DataTables::resolveReferences();
    auto* archer = static_cast<FixtureCharacter*>(DataTables::getRow(16, 0));
    ASSERT_EQ(archer->effects.count(), 2);
    ASSERT_NE(archer->projectile, nullptr);
    EXPECT_EQ(archer->projectile->hitEffect, DataTables::getRow(7, 0));

    // Reload table 16 with a different record and resolve again: the members are rebuilt, not appended to.
    std::shared_ptr<CsvPayload> changed =
        parsePayload("Name,Projectile,Effects\nString,String,String\narcher,,blast\n", "t16.csv");
    DataTables::createTable(changed->section(), 16, changed);
    DataTables::resolveReferences();
    EXPECT_EQ(DataTables::getRow(16, 0), archer);
    EXPECT_EQ(archer->projectile, nullptr);
    ASSERT_EQ(archer->effects.count(), 1);
    EXPECT_EQ(archer->effects[0], DataTables::getRow(7, 1));
    EXPECT_EQ(DataTables::getTable(16)->getReferencesResolved(), 1);
}

TEST_F(DataTablesTest, MissingReferenceIsReportedOnceAndLoadingGoesOn) {
    registerFixtureRowClasses();
    makeTable(7, "Name,Sound\nString,String\nspark,\n");
    makeTable(6, "Name,HitEffect\nString,String\narrow,nothing\nbolt,spark\n");
    ErrorCounter errors;
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(DataTables::isReady());
    EXPECT_EQ(static_cast<FixtureProjectile*>(DataTables::getRow(6, 0))->hitEffect, nullptr);
    EXPECT_NE(static_cast<FixtureProjectile*>(DataTables::getRow(6, 1))->hitEffect, nullptr);
    EXPECT_EQ(DataTables::getTable(6)->getReferencesMissing(), 1);
}

TEST_F(DataTablesTest, CachedRowsAndDerivedRows) {
    ErrorCounter errors;
    makeTable(7, "Name,Sound\nString,String\ncached_003,\n");
    makeTable(73, "Name,Threshold\nString,Int\nbronze,10\nsilver,50\ngold,50\niron,5\n");
    makeTable(4, std::string("Name,") + data_texts::kTable4KeyColumn +
                     "\nString,String\nclick,ui\nnone,\nhit,impact\nhit2,impact\n");
    EXPECT_EQ(DataTables::getCachedRow3(), nullptr);
    DataTables::resolveReferences();
    EXPECT_EQ(errors.count(), 0); // missing cached rows are not reported here
    ASSERT_NE(DataTables::getCachedRow3(), nullptr);
    EXPECT_EQ(DataTables::getCachedRow3()->getName(), "cached_003");
    EXPECT_EQ(DataTables::getCachedRow(4), nullptr);
    EXPECT_EQ(DataTables::getCachedRow(0), nullptr);
    EXPECT_EQ(DataTables::getCachedRow(124), nullptr);
    EXPECT_TRUE(DataTables::getCachedRow3()->isReferenced());
    // Equal largest values: the later row.
    ASSERT_NE(DataTables::getHighestRankedRow(), nullptr);
    EXPECT_EQ(DataTables::getHighestRankedRow()->getName(), "gold");
    ASSERT_NE(DataTables::getKeyedRowsOfTable4(), nullptr);
    EXPECT_EQ(DataTables::getKeyedRowsOfTable4()->count(), 3);
    EXPECT_EQ(DataTables::findTable4RowByKey(String("impact"))->getName(), "hit2");
    EXPECT_EQ(DataTables::findTable4RowByKey(String("missing")), nullptr);

    // A resolution after the table lost its row forgets the cached pointer.
    std::shared_ptr<CsvPayload> renamed = parsePayload("Name,Sound\nString,String\nother,\n");
    DataTables::createTable(renamed->section(), 7, renamed);
    DataTables::resolveReferences();
    EXPECT_EQ(DataTables::getCachedRow3(), nullptr);
    DataTables::unloadAll();
    EXPECT_EQ(DataTables::getHighestRankedRow(), nullptr);
}

TEST_F(DataTablesTest, AJsonMemberNamesARowByItsGlobalIdAndNoneIsLeftOut) {
    makeTable(16, kItems);
    GameData* shield = DataTables::getRow(16, 1);
    ASSERT_NE(shield, nullptr);
    std::unique_ptr<JsonObject> document(parseJsonObject(
        String(R"({"row":16000001,"zero":0,"text":"16000001","past":16000003,"otherTable":31000000,"list":[1]})")));
    ASSERT_NE(document, nullptr);
    struct Case {
        const char* key;
        const GameData* row;
    };
    const Case cases[] = {{"row", shield},        {"zero", nullptr},       {"absent", nullptr},
                          {"text", nullptr},       {"past", nullptr},       {"otherTable", nullptr},
                          {"list", nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(getDataRow(*document, c.key), c.row) << c.key;
    }

    JsonObject written;
    addDataRowId(written, "row", shield);
    addDataRowId(written, "none", nullptr);
    EXPECT_EQ(JsonNode::toText(&written), String(R"({"row":16000001})"));
    EXPECT_EQ(getDataRow(written, "row"), shield);
}

} // namespace
} // namespace ql::test
