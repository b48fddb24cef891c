// The bundled sample data set (content/) loaded with every row class registered: it loads without a
// report, and the links that the battle and the screens follow hold.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LanguageTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/LocalizedText.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/LanguageSelection.h"
#include "data/rows/ProjectileData.h"
#include "data/RowFactory.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "data/TextTable.h"
#include "files/VirtualFileSystem.h"

namespace ql::test {
namespace {

// The directory is named here alone; SetUp(), load() and the patch test all ask for it, so they
// read the same files.
std::string sampleDataSet() {
    return sourcePath("content");
}

// Tables whose rows stay plain GameData rows.
bool keepsPlainRows(int table) {
    // LoadsCleanlyWithEveryClassRegistered checks this list both ways: registering a class for
    // table 55 fails it, and so does a loaded table outside the list whose rows are plain.
    return table == 13 || table == 19 || table == 55;
}

class SampleDataTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp(); // registers the language and settings classes
        // This has to come before any load, because rows are made of the class registered for
        // their table at that time.
        registerAllDataClasses();
        useDataSet(sampleDataSet());
    }

    // Loads the sample set the way the client does; the number of errors reported while it loads.
    int load(int workers = 0) {
        int errors = 0;
        // The summary goes to the member as a side effect, so a test reads it after load() and
        // before another load replaces it.
        errors = errorsDuring([&] { summary = loadDataSet(String(sampleDataSet().c_str()), workers); });
        return errors;
    }

    template <class Row>
    Row* find(int table, const char* name) {
        // The caller pairs the type with the table number, as CharacterData with 16; nothing here
        // ties the two together.
        return DataTables::findInTableAs<Row>(String(name), table, nullptr);
    }

    // The lines of a tile layout (table 55: the row's Layout column, one line per array element).
    std::vector<std::string> layoutLines(const String& name) {
        std::vector<std::string> lines;
        GameData* row = DataTables::findInTable(name, 55, nullptr);
        if (row == nullptr) {
            // An unknown name gives no lines instead of a failure; the caller notices when it
            // compares the number of lines with the map's height.
            return lines;
        }
        // Rows of table 55 are plain GameData rows without a member for the layout, so the column
        // is read from the CSV behind them.
        const int column = row->getCsvTable()->getColumnIndex(String("Layout"));
        const int count = row->getCsvRow()->getArraySize(column);
        for (int i = 0; i < count; ++i) {
            // Each line is copied into a string of its own, so the result does not depend on the
            // table's text staying in memory.
            lines.emplace_back(row->getCsvRow()->getStringAt(column, i).view());
        }
        return lines;
    }

    std::string textIn(const char* language, const char* key) {
        // The language stays selected after the call, so later lookups use it too; a test that
        // needs another one has to select it again.
        selectLanguage(texts().findLanguageIndexExact(String(language)), false);
        return std::string(localized(String(key)).view());
    }

    DataSetSummary summary;
};

TEST_F(SampleDataTest, LoadsCleanlyWithEveryClassRegistered) {
    ASSERT_TRUE(areAllDataClassesRegistered());
    EXPECT_EQ(load(), 0);
    EXPECT_TRUE(summary.ok());
    EXPECT_EQ(summary.failedFiles, 0);
    EXPECT_EQ(summary.cachedRowsFound, kCachedRowCount);
    for (const DataTableSummary& file : summary.files) {
        EXPECT_TRUE(file.loaded) << file.fileName.c_str();
        EXPECT_EQ(file.referencesMissing, 0) << file.fileName.c_str();
        // Files with table index 0 get the load and reference checks above, but have no numbered
        // table whose rows and class could be checked.
        if (file.tableIndex == 0) {
            continue;
        }
        EXPECT_GE(file.rows, 2) << file.fileName.c_str();
        // Every table but the three plain ones is made of its registered class.
        const DataTable* table = DataTables::getTable(file.tableIndex);
        ASSERT_NE(table, nullptr) << file.fileName.c_str();
        EXPECT_EQ(table->getRowClassId(), RowFactory::getRowClassId(file.tableIndex));
        // Comparing two truth values catches both mistakes: a table that should have its own class
        // but is plain, and a plain table that was given a class.
        EXPECT_EQ(table->getRowClassId() == rowClassId<GameData>(), keepsPlainRows(file.tableIndex))
            << file.fileName.c_str();
    }
}

TEST_F(SampleDataTest, LoadsTheSameWithWorkerThreads) {
    EXPECT_EQ(load(4), 0);
    EXPECT_TRUE(summary.ok());
    EXPECT_EQ(summary.cachedRowsFound, kCachedRowCount);
}

TEST_F(SampleDataTest, RegisteringTwiceChangesNothing) {
    // SetUp() has registered the classes already, so this is the second time. After the clearing
    // below, the same call has to bring all of them back, and the load at the end shows that they
    // work.
    EXPECT_EQ(errorsDuring([] { registerAllDataClasses(); }), 0);
    RowFactory::clearRegistrations();
    EXPECT_FALSE(areAllDataClassesRegistered());
    EXPECT_EQ(errorsDuring([] { registerAllDataClasses(); }), 0);
    EXPECT_TRUE(areAllDataClassesRegistered());
    EXPECT_EQ(load(), 0);
}

TEST_F(SampleDataTest, TheKindZeroCharacterHasItsProjectileAndAbilities) {
    ASSERT_EQ(load(), 0);
    CharacterData* archer = find<CharacterData>(16, "archer");
    ASSERT_NE(archer, nullptr);
    EXPECT_TRUE(archer->isTypeCode0());
    EXPECT_EQ(archer->getKind(), 0);
    ASSERT_NE(archer->getProjectile(), nullptr);
    EXPECT_EQ(archer->getProjectile()->getName(), "arrow");

    // Its ability: a table-20 row with a projectile of its own (the volley, no template: it keeps its own
    // push and shared hits).
    Table20Data* ability = archer->getTable20Row1().get();
    ASSERT_NE(ability, nullptr);
    ASSERT_NE(ability->projectile.get(), nullptr);
    EXPECT_EQ(ability->projectile->getName(), "arrow_volley");
    EXPECT_EQ(ability->projectile->getTemplateRow(), nullptr);
    EXPECT_TRUE(ability->projectile->getFlag4());
    // The link runs both ways: the ability reached from the archer leads back to the same row
    // object, not just to one of the same name.
    EXPECT_EQ(ability->character.get(), archer);
    // A sample row that inherits from another: the seer's thorn.
    const ProjectileData* seer = find<ProjectileData>(6, "thorn_seer");
    ASSERT_NE(seer, nullptr);
    EXPECT_EQ(seer->getTemplateRow(), find<ProjectileData>(6, "thorn"));

    // Its entries: a base entry and an entry that names the ability.
    Table23Data* base = find<Table23Data>(23, "archer_base");
    Table23Data* volley = find<Table23Data>(23, "archer_volley");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(volley, nullptr);
    EXPECT_EQ(base->character.get(), archer);
    EXPECT_EQ(base->kind, 0);
    // kind tells which target an entry uses. With this value it is target20, which must be the
    // very row that the archer links to as its ability.
    EXPECT_EQ(volley->kind, Table23Data::kTargetTable20Kind);
    EXPECT_EQ(volley->target20.get(), ability);
}

TEST_F(SampleDataTest, EveryModeHasItsArenaAndBothTeamsSpawnMarkers) {
    ASSERT_EQ(load(), 0);
    const DataTable* modes = DataTables::getTable(48);
    ASSERT_NE(modes, nullptr);
    // Without at least one mode the loop below would pass without checking anything.
    ASSERT_GE(modes->rowCount(), 1);
    for (int i = 0; i < modes->rowCount(); ++i) {
        // The cast is unchecked and holds because table 48 has Table48Data as its registered
        // class.
        auto* mode = static_cast<Table48Data*>(modes->rowAt(i));
        SCOPED_TRACE(mode->getName().c_str());
        EXPECT_EQ(mode->getIndex(), i); // a mode's Index is its position
        Table54Data* pairing = mode->getRef1().get();
        ASSERT_NE(pairing, nullptr);
        // The mode's position in its pairing row gives its map and its tile layout.
        int position = -1;
        // The lists of a pairing row run in parallel: the index at which the mode is found also
        // picks its map and its layout name. A position still at -1 means that the pairing does
        // not list the mode, so it is checked before it is used as an index.
        for (int k = 0; k < pairing->linkedTable48Rows.count(); ++k) {
            if (pairing->linkedTable48Rows.at(k) == mode) {
                position = k;
                break;
            }
        }
        ASSERT_GE(position, 0);
        Table47Data* map = pairing->linkedTable47Rows.at(position);
        ASSERT_NE(map, nullptr);
        const std::vector<std::string> layout = layoutLines(pairing->getText1At(position));
        // Layout and map come from different tables and have to agree: one line per unit of height
        // and, below, one character per unit of width.
        ASSERT_EQ(static_cast<int>(layout.size()), map->getHeight());

        int team0 = 0;
        int team1 = 0;
        for (const std::string& line : layout) {
            ASSERT_EQ(static_cast<int>(line.size()), map->getWidth());
            for (char symbol : line) {
                // Markers are counted over the whole layout, so a line with two '1' characters
                // adds 2 to team0.
                team0 += symbol == '1' ? 1 : 0;
                team1 += symbol == '2' ? 1 : 0;
            }
        }
        EXPECT_GE(team0, 1);
        EXPECT_GE(team1, 1);
    }
}

TEST_F(SampleDataTest, EveryLayoutSymbolIsATileKind) {
    ASSERT_EQ(load(), 0);
    const DataTable* kinds = DataTables::getTable(27);
    ASSERT_NE(kinds, nullptr);
    std::set<int32_t> symbols;
    for (int i = 0; i < kinds->rowCount(); ++i) {
        symbols.insert(static_cast<Table27Data*>(kinds->rowAt(i))->getSymbol());
    }
    const DataTable* layouts = DataTables::getTable(55);
    ASSERT_NE(layouts, nullptr);
    for (int i = 0; i < layouts->rowCount(); ++i) {
        for (const std::string& line : layoutLines(layouts->rowAt(i)->getName())) {
            for (char symbol : line) {
                // The character is widened to int32_t for the lookup. A set holds a value once at
                // most, so a count of 1 means that the symbol is known, not that a single tile
                // kind uses it.
                EXPECT_EQ(symbols.count(symbol), 1u) << "symbol '" << symbol << "' of "
                                                     << layouts->rowAt(i)->getName().c_str();
            }
        }
    }
    // The fallback tile kind of unknown symbols is there.
    GameData* fallback = DataTables::getCachedRow(38);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getTable()->getRowClassId(), rowClassId<Table27Data>());
}

TEST_F(SampleDataTest, CachedRowsAreFoundInTheirTables) {
    ASSERT_EQ(load(), 0);
    for (int n = 1; n <= kCachedRowCount; ++n) {
        GameData* row = DataTables::getCachedRow(n);
        ASSERT_NE(row, nullptr) << "cached row " << n;
        // Cached rows are numbered from 1 and the array of names from 0, so row 1 is compared with
        // entry 0.
        const data_texts::CachedRowName& expected = data_texts::kCachedRowNames[n - 1];
        EXPECT_EQ(row->getTableId(), expected.table);
        EXPECT_EQ(row->getName(), expected.name);
    }
}

TEST_F(SampleDataTest, EveryTextKeyIsTranslatedInEveryLanguage) {
    ASSERT_EQ(load(), 0);
    ASSERT_EQ(texts().getLanguageCount(), 3);
    // Keys of the common file in each language, and of the two languages' own files.
    EXPECT_EQ(textIn("EN", "TID_ARCHER"), "Archer");
    EXPECT_EQ(textIn("DE", "TID_ARCHER"), "Bogenschützin");
    EXPECT_EQ(textIn("FR", "TID_ARCHER"), "Archère");
    EXPECT_EQ(textIn("EN", "TID_WELCOME"), "Welcome to the arena!");
    EXPECT_EQ(textIn("DE", "TID_WELCOME"), "Willkommen in der Arena!");

    int keys = 0;
    for (const char* language : {"EN", "DE", "FR"}) {
        selectLanguage(texts().findLanguageIndexExact(String(language)), false);
        for (int t = 1; t < RowFactory::kSlotCount; ++t) {
            const DataTable* table = DataTables::getTable(t);
            for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
                const String& key = table->rowAt(i)->getTextKey();
                if (key.isEmpty()) {
                    continue;
                }
                ++keys;
                const String* text = localize(key);
                EXPECT_FALSE(text->isEmpty()) << key.c_str() << " in " << language;
                // A text equal to its own key counts as untranslated, so an empty text and a key
                // shown in place of its text both fail.
                EXPECT_FALSE(text->equals(key.c_str())) << key.c_str() << " has no text in " << language;
            }
        }
    }
    // Guards against a loop that found nothing to check. A row's key counts once per language:
    // four rows with keys give 12 and pass, three give 9 and fail.
    EXPECT_GT(keys, 10);
}

TEST_F(SampleDataTest, ThePatchFileChangesTable12) {
    VirtualFileSystem::instance()->setPrimary(sampleDataSet());
    DataLoader loader;
    // The patch is named by hand with the table it belongs to, and before loadNow(), which has to
    // know of it when it loads.
    loader.addPatch(String("data/table12.patch.csv"), 12);
    int errors = 0;
    bool loaded = false;
    errors = errorsDuring([&] { loaded = loader.loadNow(); });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(errors, 0);
    DataTable* music = DataTables::getTable(12);
    ASSERT_NE(music, nullptr);
    GameData* replaced = music->findByNameSilent(String("cached_059"));
    GameData* added = music->findByNameSilent(String("theme_quiet"));
    ASSERT_NE(replaced, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(replaced->getIntByColumnName(String("VolumePercent")), 90);
    EXPECT_EQ(added->getIntByColumnName(String("VolumePercent")), 40);
}

TEST_F(SampleDataTest, LoadingTheSetAppliesThePatchBesideItsTable) {
    // No patch is named here, unlike in the test above: loading the set has to find the file
    // itself, and the row theme_quiet shows that it did.
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(summary.patchesApplied, 1);
    DataTable* music = DataTables::getTable(12);
    ASSERT_NE(music, nullptr);
    GameData* added = music->findByNameSilent(String("theme_quiet"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getIntByColumnName(String("VolumePercent")), 40);
}

} // namespace
} // namespace ql::test
