#pragma once

// Loading the list-row fixture (tests/data/fixtures/lists) over the table fixture, with the row classes of
// registerListRowClasses, through a DataLoader as the client does.

#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <memory>
#include <string>

#include "TablesTestSupport.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/ListRowClasses.h"

namespace ql::test {

// The list fixture's files, keyed by their path below the data set folder ("data/table02.csv").
inline std::map<std::string, std::string> listFixtureFiles() {
    std::map<std::string, std::string> files;
    const std::string folder = sourcePath("tests/data/fixtures/lists/data");
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) {
                files["data/" + name] = readFile(folder + "/" + name);
            }
        }
        ::closedir(dir);
    }
    return files;
}

class ListRowsTest : public TablesTest {
protected:
    // Registers the classes and loads the data set: the table fixture, the list fixture over it, then the
    // given files over both (path below the data set -> contents).
    bool load(const std::map<std::string, std::string>& overrides = {}) {
        registerListRowClasses();
        std::map<std::string, std::string> files = listFixtureFiles();
        for (const auto& [name, text] : overrides) {
            files[name] = text;
        }
        writeDataSet(dir_, files);
        VirtualFileSystem::instance()->setPrimary(dir_.path());
        loader_ = std::make_unique<DataLoader>();
        return loader_->loadNow();
    }
    // Replaces one file of the loaded data set and reloads every table in place.
    bool reload(const std::string& name, const std::string& text) {
        writeFile(dir_.file(name), text);
        return loader_->reloadAll();
    }
    void TearDown() override {
        loader_.reset();
        TablesTest::TearDown();
    }

    template <class Row>
    static Row* row(int table, const char* name) {
        return DataTables::findInTableAs<Row>(String(name), table, nullptr);
    }

    TempDir dir_;
    std::unique_ptr<DataLoader> loader_;
};

} // namespace ql::test
