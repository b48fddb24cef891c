#pragma once

// Shared pieces of the data checker's tests: a clean global state per test, the checked-in fixtures,
// and lookups in the checker's findings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "core/LocalizedText.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/LanguageSelection.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/RowFactory.h"
#include "datatools/DataChecker.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql::test {

inline std::string checkerFixture(const std::string& name) {
    return sourcePath("tests/datatools/fixtures/" + name);
}

// Every test starts and ends with no tables, no registered files and no data root; the row classes are
// registered, as the client registers them.
class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        writableRoot_ = getWritableRoot();
        resetAll();
        registerAllDataClasses();
    }
    void TearDown() override {
        resetAll();
        setWritableRoot(writableRoot_);
    }

    static void resetAll() {
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        ResourceLoader::instance().setWorkerCount(0);
        ResourceFactory::instance().resetKinds();
        RowFactory::clearRegistrations();
        DataLoader::setTextTableLoader(nullptr);
        resetLanguageSelection();
        setCurrentLanguageIndex(-1);
        VirtualFileSystem::instance()->reset();
        setDataRootPath(String());
    }

    // The folder becomes the data root, the file system's primary mount and the root of plain paths.
    static void useDataRoot(const std::string& folder) {
        VirtualFileSystem::instance()->setPrimary(folder);
        setWritableRoot(String(folder.c_str()));
        setDataRootPath(String(folder.c_str()));
    }

private:
    String writableRoot_;
};

// Every message under the key, as std::string (empty when none).
inline std::vector<std::string> messagesOf(const DataChecker& checker, int32_t key) {
    std::vector<std::string> out;
    if (const std::vector<String>* list = checker.getMessages(key)) {
        for (const String& message : *list) {
            out.emplace_back(message.view());
        }
    }
    return out;
}

// The messages under the key that contain the text.
inline int countContaining(const DataChecker& checker, int32_t key, const std::string& text) {
    int n = 0;
    for (const std::string& message : messagesOf(checker, key)) {
        n += message.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

} // namespace ql::test
