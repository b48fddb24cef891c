#include "files/GroupFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "ContentTestSupport.h"
#include "files/ResourceReloader.h"

namespace ql {
namespace {

// One caller's item: a file name and its digest.
struct Item {
    Item(const std::string& n, const std::string& bytes) : name(n.c_str()), digest(test::sha1Of(bytes).c_str()) {}
    FileReference reference() const { return FileReference{&name, &digest}; }
    String name;
    String digest;
};

class GroupFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error();
        reloader = ResourceReloader::create();
        reloader->reload(nullptr, {}, {String(fixture.server.url("/groups").c_str())});
        createGroupFolders();
        registry = groupFolderRegistry();
        ASSERT_NE(registry, nullptr);
        modelsDir = fixture.caches + "/" + contenttexts::kContentFolder + "/" + contenttexts::kGroupOneFolder;
    }
    void TearDown() override {
        destroyGroupFolders();
        ResourceReloader::destroyInstance();
    }

    Item served(const std::string& name) {
        const std::string bytes = "model " + name;
        fixture.server.serveFile("/groups/" + name, bytes);
        return Item("/" + name, bytes);
    }

    bool fetchAll() {
        return test::pumpUntil([&] { reloader->update(); }, [&] { return reloader->getGroupBatches().empty(); });
    }

    test::ContentFixture fixture;
    ResourceReloader* reloader = nullptr;
    GroupFolderRegistry* registry = nullptr;
    std::string modelsDir;
};

TEST_F(GroupFolderTest, FetchesWantedFilesAndRemovesUnwantedOnes) {
    struct stat info {};
    ASSERT_EQ(::stat(modelsDir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(getContentSearchDirectory(), (fixture.caches + "/" + contenttexts::kContentFolder).c_str());

    Item tree = served("tree.glb");
    Item rock = served("rock.glb");
    updateGroupOneFiles(*registry, {tree.reference(), rock.reference()}, {tree.reference()});
    EXPECT_EQ(registry->get(1)->wantedFiles().size(), 2u); // the leading separator is dropped, duplicates once
    EXPECT_FALSE(reloader->isGroupFileReady(1, String("/tree.glb"), nullptr));
    ASSERT_TRUE(fetchAll());
    EXPECT_EQ(test::readFile(modelsDir + "/tree.glb"), "model tree.glb");
    EXPECT_TRUE(registry->hasFile(1, String("tree.glb")));
    EXPECT_TRUE(registry->hasFile(1, String("/rock.glb")));
    EXPECT_TRUE(reloader->isGroupFileReady(1, String("/tree.glb"), nullptr));
    EXPECT_EQ(registry->filePath(1, String("tree.glb")), "groups:/models/tree.glb");

    // The same set again does nothing, even though the disk changed.
    ::unlink((modelsDir + "/rock.glb").c_str());
    updateGroupOneFiles(*registry, {rock.reference(), tree.reference()}, {});
    EXPECT_TRUE(reloader->getGroupBatches().empty());
    EXPECT_FALSE(registry->hasFile(1, String("rock.glb")));

    // A smaller set removes the rest, except the kept names.
    test::writeFile(modelsDir + "/" + contenttexts::kKeptFileNames[0], "");
    test::writeFile(modelsDir + "/stray.bin", "x");
    updateGroupOneFiles(*registry, {rock.reference()}, {});
    ASSERT_TRUE(fetchAll());
    EXPECT_TRUE(registry->hasFile(1, String("rock.glb")));
    EXPECT_FALSE(registry->hasFile(1, String("tree.glb")));
    EXPECT_FALSE(pathIsFileOrDirectory(modelsDir + "/stray.bin"));
    EXPECT_TRUE(pathIsFileOrDirectory(modelsDir + "/" + contenttexts::kKeptFileNames[0]));
    EXPECT_EQ(reloader->getIndex()->findInGroup(1, String("/tree.glb")).state, ContentState::kMissing);
}

TEST_F(GroupFolderTest, NamesFromOutsideStayInTheFolder) {
    const String digest(std::string(40, 'a').c_str());
    const String unsafe[] = {String("/../../escape.glb"), String("a/../../b"), String("a\\b"), String("//x")};
    std::vector<FileReference> references;
    for (const String& name : unsafe) {
        references.push_back(FileReference{&name, &digest});
    }
    std::set<String> names = {String("placeholder")};
    const int errors = test::errorsDuring([&] { registry->get(0)->setWantedFiles(names, references); });
    EXPECT_EQ(errors, 4);
    EXPECT_EQ(fixture.server.totalRequests(), 0);
    EXPECT_FALSE(registry->hasFile(0, String("/../../escape.glb")));
}

TEST_F(GroupFolderTest, FolderNamesAndRegistration) {
    // A plain file where a folder belongs is replaced by the folder.
    destroyGroupFolders();
    ::rmdir(modelsDir.c_str());
    test::writeFile(modelsDir, "not a folder");
    createGroupFolders();
    struct stat info {};
    ASSERT_EQ(::stat(modelsDir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    GroupFolderRegistry& live = *groupFolderRegistry();
    EXPECT_EQ(test::errorsDuring([&] { live.add(std::make_unique<GroupFolder>(1, String("other"))); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { live.add(std::make_unique<GroupFolder>(5, String("models"))); }), 1);
    EXPECT_EQ(live.get(5), nullptr);
    for (const char* bad : {"Upper", "", "a/b", "..", "x\\y"}) {
        EXPECT_EQ(test::errorsDuring([&] { GroupFolder folder(7, String(bad)); }), 1) << bad;
    }
    EXPECT_FALSE(pathIsFileOrDirectory(fixture.caches + "/" + contenttexts::kContentFolder + "/Upper"));
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_TRUE(live.filePath(9, String("x")).isEmpty()); }), 1);
}

} // namespace
} // namespace ql
