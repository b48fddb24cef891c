#include "files/ArchiveMount.h"
#include "files/DirectoryListing.h"
#include "files/DirectoryMount.h"
#include "files/ForwardingMount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "PackBuilder.h"
#include "stream/MemoryStream.h"
#include "stream/OpenStream.h"
#include "files/FileTexts.h"
#include "files/Paths.h"
#include "json/MountManifestReader.h"
#include "LogCapture.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

using test::putFile;
using test::TempDir;

using test::contentsOf;

// A folder tree: x, .dotfile, b/z, .git/y.
class DirectoryMountTest : public ::testing::Test {
protected:
    void SetUp() override {
        putFile(dir.file("a/x"), "X");
        putFile(dir.file("a/.dotfile"), "D");
        putFile(dir.file("a/b/z"), "Z");
        putFile(dir.file("a/.git/y"), "Y");
        mount = std::make_shared<DirectoryMount>(dir.file("a").c_str(), nullptr, "a:", 0);
    }
    TempDir dir;
    std::shared_ptr<DirectoryMount> mount;
};

TEST_F(DirectoryMountTest, AnswersRelativePathsAndAbsolutePathsInsideIt) {
    EXPECT_EQ(mount->mountPoint(), dir.file("a"));
    EXPECT_TRUE(mount->exists("x"));
    EXPECT_TRUE(mount->exists("b")); // a folder exists too
    EXPECT_TRUE(mount->exists("b\\..\\x"));
    EXPECT_TRUE(mount->exists(dir.file("a/b/z").c_str()));
    EXPECT_FALSE(mount->exists("nothing"));
    EXPECT_EQ(contentsOf(mount->open("b/z", 0)), "Z");
    EXPECT_EQ(mount->open("nothing", 0), nullptr);
    EXPECT_EQ(mount->realPath("b/z"), dir.file("a/b/z"));
}

TEST_F(DirectoryMountTest, RefusesPathsOutsideIt) {
    putFile(dir.file("outside"), "O");
    for (const std::string& path : {dir.file("outside"), std::string("../outside"), std::string("b/../../outside")}) {
        EXPECT_FALSE(mount->exists(path.c_str())) << path;
        EXPECT_EQ(mount->open(path.c_str(), 0), nullptr) << path;
    }
}

TEST_F(DirectoryMountTest, ListingAndWalkSkipHiddenFoldersOnly) {
    std::vector<std::string> files = listFilesRecursive(dir.file("a"));
    std::vector<std::string> expected = {dir.file("a/x"), dir.file("a/.dotfile"), dir.file("a/b/z")};
    ASSERT_EQ(files.size(), 3u);
    // The folder's own files (in reading order) come before the sub-folder's.
    EXPECT_EQ(files[2], dir.file("a/b/z"));
    EXPECT_TRUE(std::is_permutation(files.begin(), files.end(), expected.begin()));
    EXPECT_TRUE(listFilesRecursive(dir.file("missing")).empty());

    EXPECT_EQ(mount->list("b"), std::vector<std::string>{dir.file("a/b/z")});
    EXPECT_EQ(mount->list(nullptr).size(), 3u);

    std::vector<std::pair<std::string, std::string>> walked;
    IMount::SeenSet seen{dir.file("a/x")};
    mount->enumerate([&](const std::string& real, const std::string& relative) { walked.emplace_back(real, relative); },
                     nullptr, &seen);
    ASSERT_EQ(walked.size(), 2u); // x was already seen
    EXPECT_EQ(walked.back(), std::make_pair(dir.file("a/b/z"), std::string("b/z")));
    EXPECT_EQ(seen.size(), 3u);

    walked.clear();
    mount->enumerate([&](const std::string& real, const std::string& relative) { walked.emplace_back(real, relative); },
                     "b", nullptr);
    EXPECT_EQ(walked, (std::vector<std::pair<std::string, std::string>>{{dir.file("a/b/z"), "b/z"}}));
}

TEST_F(DirectoryMountTest, RemoveUnlinksTheFile) {
    mount->remove("b/z");
    EXPECT_FALSE(mount->exists("b/z"));
    mount->remove("../a/x"); // outside: nothing happens
    EXPECT_TRUE(mount->exists("x"));
}

TEST(DirectoryMount, RealPathOfAMountBelowTheWorkingFolder) {
    const std::string cwd = currentDirectory();
    DirectoryMount below("sub", nullptr, "s:", 0);
    EXPECT_EQ(below.mountPoint(), cwd + "/sub");
    EXPECT_EQ(below.realPath("a.txt"), cwd + "/sub/a.txt");
    EXPECT_EQ(below.realPath("sub/a.txt"), cwd + "/sub/a.txt"); // already names the folder
    EXPECT_EQ(below.realPath("subway.txt"), cwd + "/sub/subway.txt");
    EXPECT_EQ(below.realPath("/abs"), "/abs");
}

TEST(DirectoryMount, RealPathOfAMountOnTheWorkingFolderItself) {
    const std::string cwd = currentDirectory();
    DirectoryMount here(cwd.c_str(), nullptr, "h:", 0);
    EXPECT_EQ(here.mountPoint(), cwd);
    EXPECT_EQ(here.realPath("a.txt"), cwd + "/a.txt");
    EXPECT_EQ(here.realPath("sub/a.txt"), cwd + "/sub/a.txt");
}

// A mount of /x/a answers for /x/a and what lies inside it, never for the sibling /x/ab.
TEST(DirectoryMount, ConfinementIsByWholeFolderNames) {
    TempDir dir;
    putFile(dir.file("a/inside.txt"), "in");
    putFile(dir.file("ab/secret.txt"), "S");
    putFile(dir.file("a/b/secret.txt"), "wrong file");
    DirectoryMount mount(dir.file("a").c_str(), nullptr, "a:", 0);
    EXPECT_TRUE(mount.exists(dir.file("a/inside.txt").c_str()));
    EXPECT_TRUE(mount.exists(dir.file("a").c_str()));
    for (const std::string& sibling : {dir.file("ab/secret.txt"), dir.file("ab")}) {
        EXPECT_FALSE(mount.exists(sibling.c_str())) << sibling;
        EXPECT_EQ(mount.open(sibling.c_str(), 0), nullptr) << sibling;
        mount.remove(sibling.c_str());
    }
    EXPECT_EQ(contentsOf(openPlainFile(0, dir.file("ab/secret.txt").c_str(), 0, 0)), "S"); // not removed

    // Through the file system: the listed mount of /x/a must not serve /x/ab/secret.txt from /x/a/b/.
    VirtualFileSystem vfs;
    vfs.setPrimary(dir.file("a"));
    vfs.addDirectory(dir.file("a"), "listed");
    EXPECT_EQ(contentsOf(vfs.open(dir.file("ab/secret.txt"), 0)), "S");
}

TEST(ForwardingMount, SecondOverFirst) {
    TempDir dir;
    putFile(dir.file("one/both.txt"), "first");
    putFile(dir.file("one/only1.txt"), "1");
    putFile(dir.file("two/both.txt"), "second");
    auto first = std::make_shared<DirectoryMount>(dir.file("one").c_str(), nullptr, "k:", 0);
    auto second = std::make_shared<DirectoryMount>(dir.file("two").c_str(), nullptr, "k:", 0);
    ForwardingMount overlay(first, second);
    EXPECT_TRUE(overlay.isValid());
    EXPECT_EQ(overlay.mountPoint(), dir.file("one"));
    EXPECT_EQ(contentsOf(overlay.open("both.txt", 0)), "second");
    EXPECT_EQ(overlay.realPath("both.txt"), dir.file("two/both.txt"));
    EXPECT_EQ(contentsOf(overlay.open("only1.txt", 0)), "1");
    EXPECT_EQ(overlay.realPath("only1.txt"), dir.file("one/only1.txt"));
    EXPECT_TRUE(overlay.exists("only1.txt"));
    EXPECT_EQ(overlay.list(nullptr).size(), 3u);
}

TEST(ArchiveMount, ServesEntriesAndEnumeratesAllWithASeenSet) {
    TempDir dir;
    test::writeFile(dir.file("lvl.qlp"), test::buildPack({{"maps/a.json", "A"}, {"maps/b.json", "B"}, {"x.txt", "X"}}));
    StreamPtr stream = openStream(dir.file("lvl.qlp"));
    ArchiveMount mount(stream, "/packs/lvl/", nullptr);
    ASSERT_TRUE(mount.isValid());
    EXPECT_TRUE(mount.isArchive());
    EXPECT_EQ(mount.name(), "lvl");
    EXPECT_EQ(mount.archivePath(), dir.file("lvl.qlp"));
    stream.reset();

    EXPECT_TRUE(mount.exists("maps/a.json"));
    EXPECT_TRUE(mount.exists("/packs/lvl/maps/a.json"));
    EXPECT_FALSE(mount.exists("maps/c.json"));
    EXPECT_EQ(contentsOf(mount.open("/packs/lvl/x.txt", 0)), "X");
    EXPECT_EQ(mount.list("maps/"), (std::vector<std::string>{"/packs/lvl/maps/a.json", "/packs/lvl/maps/b.json"}));

    std::vector<std::string> seenNames;
    IMount::SeenSet seen;
    mount.enumerate([&](const std::string&, const std::string& name) { seenNames.push_back(name); }, "maps/", &seen);
    EXPECT_EQ(seenNames.size(), 3u); // the prefix is not applied with a seen-set
    seenNames.clear();
    mount.enumerate([&](const std::string&, const std::string& name) { seenNames.push_back(name); }, "maps/", nullptr);
    EXPECT_EQ(seenNames, (std::vector<std::string>{"maps/a.json", "maps/b.json"}));

    ArchiveMount refused(dir.file("missing.qlp").c_str(), "/m/", nullptr);
    EXPECT_FALSE(refused.isValid());
    EXPECT_FALSE(refused.exists("x.txt"));
    EXPECT_EQ(refused.open("x.txt", 0), nullptr);
}

MountManifest parsed(const std::string& json, bool* ok) {
    installMountManifestReader();
    MountManifest manifest;
    manifest.flagged.insert("kept-from-before");
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer(json.data(), json.size()));
    *ok = parseManifest(manifest, stream.get());
    return manifest;
}

TEST(MountManifest, ParsesEntriesKeepingTheFirstOfAKey) {
    bool ok = false;
    MountManifest m = parsed(R"({"version": "7", "text": "t", "entries": [
        {"key": "a/b.png", "text": "one", "flagged": true},
        {"key": "a/b.png", "text": "two"},
        {"key": "c", "text": "three", "flagged": false},
        {"key": "no-text"}]})",
                             &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.version, "7");
    EXPECT_EQ(m.text, "t");
    EXPECT_EQ(m.entryText("a/b.png"), "one");
    EXPECT_TRUE(m.containsKey("c"));
    EXPECT_FALSE(m.containsKey("no-text"));
    EXPECT_EQ(m.entryText("zz"), "");
    EXPECT_EQ(m.flagged, (std::set<std::string>{"a/b.png", "kept-from-before"}));
}

TEST(MountManifest, RefusesMalformedDocumentsWhole) {
    const char* bad[] = {
        R"({"version": "7", "text": "t", "entries": null})",
        R"({"version": null, "text": "t", "entries": []})",
        R"({"version": 7, "text": "t", "entries": []})",
        R"({"text": "t", "entries": []})",
        R"([1, 2])",
        R"({"version": "7", "text": "t", "entries": [{"key": "a", "text": 5}]})",
        R"({"version": "7", "text": "t", "entries": [{"key": "a", "text": "x", "flagged": "yes"}]})",
        R"({"version": "7", "text": "t", "entries": [3]})",
        R"({"version": "7", "text": "t", "entries": [{"key": "../up", "text": "x"}]})",
        R"({"version": "7", "text": "t", "entries": [{"key": "/abs", "text": "x"}]})",
        R"({"version": "7", "text": "t", "entries": [{"key": "a\\b", "text": "x"}]})",
        R"({"version": "7", "text": "t", "entries": [{"key": "a\u0000b", "text": "x"}]})",
        "{\"version\": \"7\", ",
        "",
    };
    for (const char* json : bad) {
        bool ok = true;
        MountManifest m = parsed(json, &ok);
        EXPECT_FALSE(ok) << json;
        EXPECT_TRUE(m.version.empty()) << json;
        EXPECT_TRUE(m.entries.empty()) << json;
    }
    MountManifest m;
    EXPECT_FALSE(parseManifest(m, nullptr));
}

TEST(MountManifest, EntriesMayBeAnObjectAndNeedAReader) {
    bool ok = false;
    MountManifest m = parsed(R"({"version": "2", "text": "", "entries": {"x": {"key": "k", "text": "v"}}})", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.entryText("k"), "v");

    // Without the JSON library's reader no manifest is accepted, and that is reported.
    setManifestTextReader(nullptr);
    StreamPtr stream;
    const std::string json = R"({"version": "2", "text": "", "entries": []})";
    makeMemoryStream(stream, copyToMappedBuffer(json.data(), json.size()));
    MountManifest refused;
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(parseManifest(refused, stream.get())); }), 1);
    EXPECT_TRUE(refused.version.empty());
    installMountManifestReader();
}

TEST(DirectoryMount, LoadsItsManifest) {
    installMountManifestReader();
    TempDir dir;
    DirectoryMount mount(dir.path().c_str(), nullptr, "m:", 0);
    EXPECT_FALSE(mount.hasVersion());
    EXPECT_FALSE(mount.loadManifest());
    putFile(dir.file(filetexts::kMountManifestName), R"({"version": "3.1", "text": "", "entries": []})");
    EXPECT_TRUE(mount.loadManifest());
    EXPECT_TRUE(mount.hasVersion());
    EXPECT_EQ(mount.version(), "3.1");
}

} // namespace
} // namespace ql
