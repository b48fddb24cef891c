#include "files/FolderIndex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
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

// A folder's changed permissions decide what can be reached below it: they are a notice wherever the folder
// lies (the index's own folder, one holding folders, one holding only files), heard by the folder's watch or
// its parent's. A file's own metadata changes nothing the index answers, and in a folder without folders it
// is no notice (such folders are watched without the entries' metadata, so that the kernel spares every open
// and close of their files a look at the watch).
TEST(FolderIndex, FolderPermissionChangesAreNoticesWhereverTheFolderLies) {
    TempDir dir;
    const std::string root = dir.file("root");
    putFile(root + "/top.txt", "t");
    putFile(root + "/a/b/leaf/x.txt", "x");
    putFile(root + "/flat/y.txt", "y");
    FolderIndex index(root);
    auto changes = [] {
        FolderIndex::Scope scope;
        return FolderIndex::changesSeen();
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool noticed;
    } steps[] = {
        {"the index's folder", [&] { ::chmod(root.c_str(), 0750); }, true},
        {"a folder holding folders", [&] { ::chmod((root + "/a").c_str(), 0750); }, true},
        {"a folder deeper down holding only files", [&] { ::chmod((root + "/a/b/leaf").c_str(), 0750); }, true},
        {"a folder holding only files, in the index's folder", [&] { ::chmod((root + "/flat").c_str(), 0750); },
         true},
        {"a file in a folder holding only files", [&] { ::chmod((root + "/a/b/leaf/x.txt").c_str(), 0640); },
         false},
        {"a file's times", [&] { ::utimes((root + "/flat/y.txt").c_str(), nullptr); }, false},
        {"a folder made in a folder that held only files", [&] { putFile(root + "/a/b/leaf/sub/z.txt", "z"); },
         true},
        {"that new folder", [&] { ::chmod((root + "/a/b/leaf/sub").c_str(), 0750); }, true},
        {"its first folder again", [&] { ::chmod((root + "/a/b/leaf").c_str(), 0700); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Every folder on the way read (and watched) again, as a notice made the index forget them.
        for (const char* path : {"top.txt", "a/b/leaf/x.txt", "flat/y.txt", "a/b/leaf/sub/z.txt"}) {
            index.find(path);
        }
        EXPECT_EQ(index.find("a/b/leaf/x.txt"), Entry::kFile);
        const uint64_t before = changes();
        step.change();
        EXPECT_EQ(changes() != before, step.noticed);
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
