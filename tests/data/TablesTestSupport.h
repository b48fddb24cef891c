#pragma once

// Shared pieces of the table-registry tests: a clean global state per test, small row classes with
// references between the fixture tables, and data sets written to scratch folders.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/RowFactory.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql::test {

// The checked-in data set: every table file, a few with references between them.
inline std::string fixtureDataSet() {
    return sourcePath("tests/data/fixtures/tables");
}

// Every test starts and ends with no tables, no registered files, no row classes and no text loader.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        ResourceLoader::instance().setWorkerCount(0);
        ResourceLoader::instance().setPumpQueue(nullptr);
        ResourceFactory::instance().resetKinds();
        RowFactory::clearRegistrations();
        DataLoader::setTextTableLoader(nullptr);
        VirtualFileSystem::instance()->reset();
    }
};

// A parsed CSV file kept as a resource payload, the way the loader hands files to the tables.
inline std::shared_ptr<CsvPayload> parsePayload(const std::string& text, const char* fileName = "test.csv") {
    return std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(fileName)));
}

// ---- row classes of the fixture tables ----

// Table 7: an effect with a sound of table 4.
class FixtureEffect : public GameData {
public:
    explicit FixtureEffect(DataTable* table) : GameData(table) {}
    inline static int columnSound = -1;
    static void loadColumns(CsvTable& table) { columnSound = table.getColumnIndexOfType("Sound", CsvColumnType::Text); }
    void prepare() override { sound = nullptr; }
    void createReferences() override {
        GameData::createReferences();
        if (getCsvRow()->getFirstLine() == 0) {
            loadColumns(*getCsvTable());
        }
        sound = DataTables::findInTable(getStringColumn(columnSound), 4, this);
    }
    GameData* sound = nullptr;
};

// Table 6: a projectile with a hit effect of table 7.
class FixtureProjectile : public GameData {
public:
    explicit FixtureProjectile(DataTable* table) : GameData(table) {}
    inline static int columnHitEffect = -1;
    static void loadColumns(CsvTable& table) {
        columnHitEffect = table.getColumnIndexOfType("HitEffect", CsvColumnType::Text);
    }
    bool isProjectileData() const override { return true; }
    void prepare() override { hitEffect = nullptr; }
    void createReferences() override {
        GameData::createReferences();
        if (getCsvRow()->getFirstLine() == 0) {
            loadColumns(*getCsvTable());
        }
        hitEffect = DataTables::findInTableAs<FixtureEffect>(getStringColumn(columnHitEffect), 7, this);
    }
    FixtureEffect* hitEffect = nullptr;
};

// Table 16: a character with a projectile and a list of effects (one per line of its record).
class FixtureCharacter : public GameData {
public:
    explicit FixtureCharacter(DataTable* table) : GameData(table) {}
    inline static int columnProjectile = -1;
    inline static int columnEffects = -1;
    static void loadColumns(CsvTable& table) {
        columnProjectile = table.getColumnIndexOfType("Projectile", CsvColumnType::Text);
        columnEffects = table.getColumnIndexOfType("Effects", CsvColumnType::Text);
    }
    bool isCharacterData() const override { return true; }
    void prepare() override {
        projectile = nullptr;
        effects.clear();
    }
    void createReferences() override {
        GameData::createReferences();
        if (getCsvRow()->getFirstLine() == 0) {
            loadColumns(*getCsvTable());
        }
        projectile = DataTables::findInTableAs<FixtureProjectile>(getStringColumn(columnProjectile), 6, this);
        const int count = getCsvRow()->getArraySize(columnEffects);
        for (int i = 0; i < count; ++i) {
            if (GameData* effect = DataTables::findInTable(getStringAtColumn(columnEffects, i), 7, this)) {
                effects.add(effect);
            }
        }
    }
    FixtureProjectile* projectile = nullptr;
    Array<GameData*> effects;
};

inline void registerFixtureRowClasses() {
    RowFactory::registerRowClass<FixtureEffect>(7, "FixtureEffect");
    RowFactory::registerRowClass<FixtureProjectile>(6, "FixtureProjectile");
    RowFactory::registerRowClass<FixtureCharacter>(16, "FixtureCharacter");
}

// ---- data sets in scratch folders ----

// The fixture data set copied to a scratch folder, with some files replaced (name below the data set
// folder -> contents; an empty text removes the file).
inline void writeDataSet(const TempDir& dir, const std::map<std::string, std::string>& overrides = {}) {
    const std::string from = fixtureDataSet();
    auto copy = [&](const char* name) {
        if (overrides.count(name) == 0) {
            writeFile(dir.file(name), readFile(from + "/" + name));
        }
    };
    createDirectory(dir.file("data"));
    for (const char* name : data_texts::kDataFileNames) {
        if (name != nullptr) {
            copy(name);
        }
    }
    copy(data_texts::kTextFileName);
    for (const auto& [name, text] : overrides) {
        if (!text.empty()) {
            writeFile(dir.file(name), text);
        }
    }
}

// prefix followed by the decimal digits of n.
inline std::string numbered(const char* prefix, long long n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

// Counts error reports between construction and count().
// CSV text with the header's columns `names` renamed (so that the file lacks them).
inline std::string withoutColumns(std::string text, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::string cell = std::string(",") + name;
        size_t at = text.find(cell + ",");
        const size_t lineEnd = text.find('\n');
        if (at == std::string::npos || at > lineEnd) {
            at = text.find(cell + "\n");
        }
        EXPECT_LT(at, lineEnd) << name;
        if (at < lineEnd) {
            text.insert(at + 1, "Gone");
        }
    }
    return text;
}

// The texts of the errors reported while it lives, in their order.
class ReportedErrorTexts {
public:
    ReportedErrorTexts() : previous_(errorHook()) {
        texts().clear();
        setErrorHook([](const char* text) { texts().emplace_back(text != nullptr ? text : ""); });
    }
    ~ReportedErrorTexts() { setErrorHook(previous_); }
    // The position of the first text holding `part`, or -1.
    int indexOf(const std::string& part) const {
        for (size_t i = 0; i < texts().size(); ++i) {
            if (texts()[i].find(part) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    static std::vector<std::string>& texts() {
        static std::vector<std::string> all;
        return all;
    }
    ErrorHook previous_;
};

class ErrorCounter {
public:
    ErrorCounter() : start_(getErrorCount()) {}
    int count() const { return getErrorCount() - start_; }

private:
    int start_;
};

} // namespace ql::test
