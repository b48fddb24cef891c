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

// Linked files are scanned as the files they link to and linked folders are entered, however deep; a link
// back into a folder being scanned (which would repeat the scan without end) is not entered again.
TEST(ResourceReferenceScanTest, LinksAreFollowedAndALinkLoopEndsTheScanOfItsFolder) {
    namespace fs = std::filesystem;
    test::TempDir content;
    fs::create_directories(content.file("data"));
    fs::create_directories(content.file("elsewhere"));
    fs::create_directories(content.file("textures"));
    ASSERT_TRUE(test::writeFile(content.file("textures/a"), "a"));
    ASSERT_TRUE(test::writeFile(content.file("data/rows.csv"), "\"textures/a\"\n"));
    ASSERT_TRUE(test::writeFile(content.file("elsewhere/linked.csv"), "\"textures/linked\"\n"));
    std::string deep = "elsewhere";
    for (int i = 0; i < 40; ++i) {
        deep += "/d";
    }
    fs::create_directories(content.file(deep));
    ASSERT_TRUE(test::writeFile(content.file(deep + "/deep.csv"), "\"textures/deep\"\n"));
    std::error_code error;
    fs::create_symlink(content.file("elsewhere/linked.csv"), content.file("data/link.csv"), error);
    ASSERT_FALSE(error) << error.message();
    fs::create_directory_symlink(content.file("elsewhere/d"), content.file("data/tree"), error);
    ASSERT_FALSE(error);
    // Two loops: the folder itself and its parent, whose own data folder leads back in.
    fs::create_directory_symlink(content.file("data"), content.file("data/self"), error);
    ASSERT_FALSE(error);
    fs::create_directory_symlink(content.path(), content.file("data/up"), error);
    ASSERT_FALSE(error);
    fs::create_symlink(content.file("elsewhere/gone.csv"), content.file("data/broken.csv"), error);
    ASSERT_FALSE(error);
    VirtualFileSystem::instance()->setPrimary(content.path());

    test::LoggedLines log;
    ResourceReferenceScan scan;
    scan.scanReferences(content.path(), "data/");
    // rows.csv and link.csv in data, deep.csv through tree, and through up the other folders' files:
    // elsewhere/linked.csv and the deep file again (data itself is not entered a second time).
    EXPECT_EQ(scan.filesScanned(), 5);
    EXPECT_EQ(scan.found(), (std::set<std::string>{"textures/a"}));
    EXPECT_EQ(scan.missing(), (std::set<std::string>{"textures/deep", "textures/linked"}));
    EXPECT_GE(log.holding("not entered"), 2u);
    EXPECT_EQ(log.holding("cannot open"), 1u) << "a broken link is a file that cannot be opened";
    VirtualFileSystem::instance()->reset();
}

} // namespace
} // namespace ql
