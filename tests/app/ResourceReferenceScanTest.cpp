// The developer's content check: quoted references in the data files below a folder, found or missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "app/ResourceReferenceScan.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

TEST(ResourceReferenceScanTest, QuotedReferencesInTheDataFilesAreFoundOrReportedOnce) {
    test::TempDir content;
    std::filesystem::create_directories(content.file("data/more"));
    std::filesystem::create_directories(content.file("data/.hidden"));
    std::filesystem::create_directories(content.file("textures"));
    ASSERT_TRUE(test::writeFile(content.file("textures/a"), "a"));
    ASSERT_TRUE(test::writeFile(content.file("textures/b"), "b"));
    ASSERT_TRUE(test::writeFile(content.file("data/rows.CSV"),
                                "name,\"textures/a\",\"textures/b.preview\",\"textures/\",\"sounds/c\"\n"
                                "odd,\"textures/gone\",\"unclosed\n"));
    ASSERT_TRUE(test::writeFile(content.file("data/more/rows.csv"), "x,\"textures/gone\",\"textures/a\"\n"));
    ASSERT_TRUE(test::writeFile(content.file("data/.hidden/rows.csv"), "\"textures/hidden\"\n"));
    ASSERT_TRUE(test::writeFile(content.file("data/notes.txt"), "\"textures/notes\"\n"));
    // A line longer than one piece: its reference beyond the first piece is still read.
    ASSERT_TRUE(test::writeFile(content.file("data/long.csv"), std::string(2000, 'x') + ",\"textures/far\"\n"));
    VirtualFileSystem::instance()->setPrimary(content.path());

    test::LoggedLines log;
    ResourceReferenceScan scan;
    scan.scanReferences(content.path(), "data/");
    EXPECT_EQ(scan.filesScanned(), 3);
    EXPECT_EQ(scan.found(), (std::set<std::string>{"textures/a", "textures/b"}));
    EXPECT_EQ(scan.missing(), (std::set<std::string>{"textures/far", "textures/gone"}));
    EXPECT_EQ(log.holding("names textures/gone"), 1u) << "a missing reference is reported the first time only";

    scan.scanFile(content.file("data/none.csv"));
    EXPECT_EQ(scan.filesScanned(), 3);
    VirtualFileSystem::instance()->reset();
}

} // namespace
} // namespace ql
