#pragma once

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"

// A test suite over the shipped sample data set, loaded once for the suite.

namespace ql::test {

class SampleDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

} // namespace ql::test
