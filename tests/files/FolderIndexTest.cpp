#include "files/FolderIndex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "FilesTestSupport.h"
#include "stream/OpenStream.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

using test::putFile;
using test::TempDir;
using Entry = FolderIndex::Entry;

using test::contentsOf;

TEST(FolderIndex, TellsFilesFoldersAndAbsenceAndLeavesTheRestToTheFileSystem) {
    TempDir dir;
    putFile(dir.file("root/a.txt"), "a");
    putFile(dir.file("root/sub/deep/b.txt"), "b");
    putFile(dir.file("root/.hidden/c.txt"), "c");
    ASSERT_EQ(::symlink(dir.file("root/sub").c_str(), dir.file("root/link").c_str()), 0);
    FolderIndex index(dir.file("root"));
    const struct {
        const char* path;
        Entry expected;
    } cases[] = {
        {"", Entry::kFolder},
        {"a.txt", Entry::kFile},
        {"sub", Entry::kFolder},
        {"sub/deep/b.txt", Entry::kFile},
        {".hidden/c.txt", Entry::kFile},
        {"missing.txt", Entry::kNone},
        {"missing/below/x", Entry::kNone},
        {"sub/deep/missing", Entry::kNone},
        {"a.txt/inside", Entry::kNone}, // nothing lies inside a file
        {"link", Entry::kUnknown},      // links are the file system's to follow
        {"link/deep/b.txt", Entry::kUnknown},
        {"sub/../a.txt", Entry::kUnknown}, // not normalised: not the index's to answer
        {"./a.txt", Entry::kUnknown},
        {"sub//deep", Entry::kUnknown},
        {"/a.txt", Entry::kUnknown},
        {"sub/", Entry::kUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.find(c.path), c.expected) << c.path;
    }
    FolderIndex absent(dir.file("no-such-folder"));
    EXPECT_EQ(absent.find("x"), Entry::kUnknown);
}

// Changes made behind the index's back (plain system calls) are seen by the very next lookup.
TEST(FolderIndex, SeesEveryChangeFinishedBeforeALookup) {
    TempDir dir;
    putFile(dir.file("root/keep.txt"), "k");
    FolderIndex index(dir.file("root"));
    const std::string root = dir.file("root");
    const struct {
        const char* what;
        std::function<void()> change;
        const char* path;
        Entry expected;
    } steps[] = {
        {"first look", [] {}, "new.txt", Entry::kNone},
        {"file made", [&] { putFile(root + "/new.txt", "n"); }, "new.txt", Entry::kFile},
        {"file removed", [&] { ::unlink((root + "/new.txt").c_str()); }, "new.txt", Entry::kNone},
        {"folder made", [&] { putFile(root + "/f/g/h.txt", "h"); }, "f/g/h.txt", Entry::kFile},
        {"folder renamed", [&] { std::rename((root + "/f").c_str(), (root + "/e").c_str()); }, "f/g/h.txt",
         Entry::kNone},
        {"renamed folder", [] {}, "e/g/h.txt", Entry::kFile},
        {"file inside removed", [&] { ::unlink((root + "/e/g/h.txt").c_str()); }, "e/g/h.txt", Entry::kNone},
        {"file turned folder", [&] {
             ::unlink((root + "/keep.txt").c_str());
             ::mkdir((root + "/keep.txt").c_str(), 0700);
         },
         "keep.txt", Entry::kFolder},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(index.find(step.path), step.expected) << step.what;
    }
}

// The file system keeps its order rules with the indexes: a file that appears in a mount asked earlier is
// served from there at once, and one that goes leaves the next mount to answer.
TEST(FolderIndex, FileSystemServesWhatTheFoldersHoldNow) {
    TempDir dir;
    putFile(dir.file("bundle/data/level.txt"), "bundle");
    ::mkdir(dir.file("mod").c_str(), 0700);
    ::mkdir(dir.file("documents").c_str(), 0700);
    VirtualFileSystem vfs;
    vfs.setPrimary(dir.file("bundle"));
    vfs.setSecondary(dir.file("documents"));
    for (int i = 0; i < 3; ++i) {
        vfs.addDirectory(dir.file("empty" + std::to_string(i)), "empty" + std::to_string(i));
    }
    vfs.addDirectory(dir.file("mod"), "mod");

    EXPECT_EQ(contentsOf(vfs.open("data/level.txt", 0)), "bundle");
    EXPECT_FALSE(vfs.exists("data/other.txt"));
    putFile(dir.file("documents/data/level.txt"), "documents");
    putFile(dir.file("documents/data/other.txt"), "o");
    EXPECT_EQ(contentsOf(vfs.open("data/level.txt", 0)), "documents");
    EXPECT_TRUE(vfs.exists("data/other.txt"));
    putFile(dir.file("mod/data/level.txt"), "mod");
    EXPECT_EQ(contentsOf(vfs.open("data/level.txt", 0)), "mod");
    ::unlink(dir.file("mod/data/level.txt").c_str());
    EXPECT_EQ(contentsOf(vfs.open("data/level.txt", 0)), "documents");
    ::unlink(dir.file("documents/data/level.txt").c_str());
    ::unlink(dir.file("documents/data/other.txt").c_str());
    EXPECT_EQ(contentsOf(vfs.open("data/level.txt", 0)), "bundle");
    EXPECT_FALSE(vfs.exists("data/other.txt"));
    EXPECT_EQ(vfs.getRealPath("data/level.txt"), dir.file("bundle/data/level.txt"));
}

} // namespace
} // namespace ql
