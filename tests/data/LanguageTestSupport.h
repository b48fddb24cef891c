#pragma once

// Shared pieces of the language, text-table, settings and start-up tests: a clean global state per test
// (tables, registry, row classes, text table, selection, an in-memory keychain, fixed device facts,
// scratch caches folder) and the language fixture data set loaded with a loader of its own files.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "TablesTestSupport.h"
#include "TestSupport.h"
#include "core/LocalizedText.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/KeychainFlags.h"
#include "data/rows/LanguageRowClasses.h"
#include "data/LanguageSelection.h"
#include "data/StartupChecks.h"
#include "data/StartupFonts.h"
#include "data/rows/Table01Data.h"
#include "data/TextTable.h"
#include "files/StandardDirectories.h"
#include "port/device/DeviceInfo.h"
#include "port/device/FixedDeviceInfo.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql::test {

inline std::string languageFixture() {
    return sourcePath("tests/data/fixtures/languages");
}

// The language fixture's files in a scratch folder, with some replaced (name -> contents; empty removes).
inline void writeLanguageDataSet(const TempDir& dir, const std::map<std::string, std::string>& overrides = {}) {
    const std::string from = languageFixture();
    createDirectory(dir.file("data"));
    createDirectory(dir.file("texts"));
    createDirectory(dir.file("fonts"));
    for (const char* name : {"data/table01.csv", "data/table03.csv", "data/table09.csv", "data/common_texts.csv",
                             "data/startup_languages.csv", "data/startup_settings.csv", "texts/en.csv",
                             "texts/de.csv", "texts/fr.csv"}) {
        if (overrides.count(name) == 0) {
            writeFile(dir.file(name), readFile(from + "/" + name));
        }
    }
    for (const auto& [name, text] : overrides) {
        if (!text.empty()) {
            writeFile(dir.file(name), text);
        }
    }
}

// The loader's list for the fixture: tables 1, 3 and 9, then the common text file.
inline DataLoader* newLanguageLoader() {
    auto* files = new Array<DataFileEntry*>();
    for (int table : {1, 3, 9}) {
        files->add(new DataFileEntry(String(data_texts::kDataFileNames[table]), table, DataFileKind::kTable));
    }
    files->add(new DataFileEntry(String(data_texts::kTextFileName), 0, DataFileKind::kText));
    return new DataLoader(files);
}

class LanguageTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        savedRoot_ = std::string(getWritableRoot().view());
        resetLanguageState();
        setKeychain(&keychain);
        setDeviceInfo(&device);
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String(scratch.file("caches").c_str()));
        overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(scratch.file("documents").c_str()));
        registerLanguageAndSettingsClasses();
        useDataSet(languageFixture());
    }
    void TearDown() override {
        loader_.reset();
        resetLanguageState();
        setKeychain(nullptr);
        setDeviceInfo(nullptr);
        resetStandardDirectories();
        setWritableRoot(String(savedRoot_.c_str()));
        TablesTest::TearDown();
    }

    static void resetLanguageState() {
        setStartupFonts(nullptr);
        DataTables::unloadAll();
        TextTable::destroyGlobal();
        resetLanguageSelection();
        Table01Data::resetLoaderColumns();
        setUseAlternateColumns(false);
        setOnDemandResourceLoading(false);
        markGameInstanceStarted(false);
        setLowCapabilityDevice(false);
        setCurrentLanguageIndex(-1);
    }

    // Files are read from the folder (mounted, and the writable root for existence tests).
    void useDataSet(const std::string& folder) {
        VirtualFileSystem::instance()->setPrimary(folder);
        setWritableRoot(String(folder.c_str()));
    }

    // Loads tables 1, 3 and 9 and the common texts; true when every file loaded.
    bool loadTables() {
        loader_.reset(newLanguageLoader());
        return loader_->loadNow();
    }
    DataLoader& loader() { return *loader_; }

    TextTable& texts() {
        TextTable* table = TextTable::getGlobal();
        EXPECT_NE(table, nullptr);
        return *table;
    }
    int languageIndex(const char* name) { return texts().findLanguageIndexExact(String(name)); }
    std::string textOf(const char* key) { return std::string(getLocalizedText(key)->view()); }

    MemoryKeychain keychain;
    FixedDeviceInfo device;
    TempDir scratch;

private:
    std::unique_ptr<DataLoader> loader_;
    std::string savedRoot_;
};

} // namespace ql::test
