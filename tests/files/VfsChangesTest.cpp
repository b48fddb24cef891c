// What `open` and `exists` serve while the mounted folders change under them (plain system calls, as
// another program would make them): every change finished before a call is seen by it, including files
// opened again and again, which the file system keeps open between calls.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FilesTestSupport.h"
#include "stream/OpenStream.h"
#include "files/FolderIndex.h"
#include "files/Paths.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

using test::putFile;
using test::TempDir;

using test::contentsOf;

// Writes a new file beside `path` and renames it over: the path names another file from then on.
void replaceFile(const std::string& path, const std::string& bytes) {
    putFile(path + ".new", bytes);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Rewrites the file in place (the same file, new bytes).
void rewriteFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::string numbered(const char* prefix, int i) {
    std::string text(prefix);
    text += std::to_string(i);
    return text;
}

size_t openDescriptors() {
    size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) {
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// A bundle as the primary mount, a documents folder as the secondary and 50 folder mounts listed, each
// asked before the bundle; `mod` is the one listed last (asked first).
struct MountedFolders {
    TempDir dir;
    std::string bundle = dir.file("bundle");
    std::string documents = dir.file("documents");
    std::string mod = dir.file("mod49");
    VirtualFileSystem vfs;

    explicit MountedFolders(int listed) {
        ::mkdir(bundle.c_str(), 0700);
        ::mkdir(documents.c_str(), 0700);
        vfs.setPrimary(bundle);
        vfs.setSecondary(documents);
        for (int i = 0; i < listed; ++i) {
            const std::string name = numbered("mod", i);
            ::mkdir(dir.file(name).c_str(), 0700);
            vfs.addDirectory(dir.file(name), name);
        }
    }
};

// Each step changes the folders and at once asks for the one path, twice (the second open may be served
// from the file kept open by the first); many rounds, so that a change is never waited for by luck.
TEST(VfsChanges, EveryChangeIsSeenByTheNextOpenAndExists) {
    for (const int listed : {0, 50}) {
        SCOPED_TRACE(listed);
        MountedFolders m(listed);
        const std::string inBundle = m.bundle + "/data/level.txt";
        const std::string inDocuments = m.documents + "/data/level.txt";
        const std::string inMod = m.mod + "/data/level.txt";
        const bool hasMod = listed > 0;
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(round);
            const std::string r = std::to_string(round);
            const struct {
                const char* what;
                std::function<void()> change;
                const char* expected; // "<none>": no stream
                bool exists;
            } steps[] = {
                {"made in the bundle", [&] { putFile(inBundle, "bundle" + r); }, "bundle", true},
                {"rewritten in place", [&] { rewriteFile(inBundle, "rewritten" + r); }, "rewritten", true},
                {"replaced by another file", [&] { replaceFile(inBundle, "replaced" + r); }, "replaced", true},
                {"made in documents, over the bundle's", [&] { putFile(inDocuments, "documents" + r); },
                 "documents", true},
                {"made in the first listed mount", [&] { putFile(hasMod ? inMod : inDocuments, "mod" + r); },
                 "mod", true},
                {"removed there", [&] { ::unlink((hasMod ? inMod : inDocuments).c_str()); },
                 hasMod ? "documents" : "replaced", true},
                {"removed from documents", [&] { ::unlink(inDocuments.c_str()); }, "replaced", true},
                {"removed from the bundle", [&] { ::unlink(inBundle.c_str()); }, "<none>", false},
                {"a folder in its place", [&] { ::mkdir(inBundle.c_str(), 0700); }, "<none>", true},
                {"the folder gone", [&] { ::rmdir(inBundle.c_str()); }, "<none>", false},
            };
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                step.change();
                for (int again = 0; again < 2; ++again) {
                    const std::string expected = step.expected;
                    EXPECT_EQ(contentsOf(m.vfs.open("data/level.txt", 0)),
                              expected == "<none>" ? expected : expected + r);
                    EXPECT_EQ(m.vfs.exists("data/level.txt"), step.exists);
                }
            }
        }
    }
}

// A change made by another thread between two opens of this one is seen by the second, also when that
// thread has taken the change's notices itself (its own open right after the change) before this one asks:
// the notices are the process's, not a thread's.
TEST(VfsChanges, AChangeFromAnotherThreadBetweenTwoOpensIsSeenByTheSecond) {
    for (const int listed : {0, 3}) {
        SCOPED_TRACE(listed);
        MountedFolders m(listed);
        const std::string path = "data/f.txt";
        const std::string inBundle = m.bundle + "/" + path;
        const std::string over = (listed > 0 ? m.dir.file("mod2") : m.documents) + "/" + path; // asked first
        putFile(inBundle, "bundle");
        const struct {
            const char* what;
            std::function<void()> change;
            const char* expected; // "<none>": no stream
        } steps[] = {
            {"made in a mount asked first", [&] { putFile(over, "over"); }, "over"},
            {"removed there", [&] { ::unlink(over.c_str()); }, "bundle"},
            {"replaced in the bundle", [&] { replaceFile(inBundle, "replaced"); }, "replaced"},
            {"removed from the bundle", [&] { ::unlink(inBundle.c_str()); }, "<none>"},
            {"made again", [&] { putFile(inBundle, "again"); }, "again"},
        };
        for (const bool otherOpens : {false, true}) {
            SCOPED_TRACE(otherOpens ? "the other thread opens it too" : "the other thread only changes it");
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                // The first open (and one more, so that the file may be kept open between opens).
                contentsOf(m.vfs.open(path, 0));
                contentsOf(m.vfs.open(path, 0));
                std::string seenByOther;
                std::thread other([&] {
                    step.change();
                    if (otherOpens) {
                        seenByOther = contentsOf(m.vfs.open(path, 0));
                    }
                });
                other.join();
                if (otherOpens) {
                    EXPECT_EQ(seenByOther, step.expected);
                }
                EXPECT_EQ(contentsOf(m.vfs.open(path, 0)), step.expected);
            }
            putFile(inBundle, "bundle");
            ::unlink(over.c_str());
        }
    }
}

// The bundle alone, with its kept-open files used up by others: the path is then opened by its name
// without a look at the change notices first, and what the open finds (or does not) is still what the
// folder holds after each change.
TEST(VfsChanges, APathOpenedByNameAloneStillSeesEveryChange) {
    TempDir dir;
    const std::string bundle = dir.file("bundle");
    ::mkdir(bundle.c_str(), 0700);
    VirtualFileSystem vfs;
    vfs.setPrimary(bundle);
    for (int i = 0; i < 40; ++i) {
        const std::string name = numbered("other", i);
        putFile(bundle + "/" + name, name);
        for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(contentsOf(vfs.open(name.c_str(), 0)), name);
        }
    }
    const std::string path = bundle + "/data/level.txt";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string r = std::to_string(round);
        const struct {
            const char* what;
            std::function<void()> change;
            const char* expected; // "<none>": no stream
        } steps[] = {
            {"made", [&] { putFile(path, "made" + r); }, "made"},
            {"rewritten in place", [&] { rewriteFile(path, "rewritten" + r); }, "rewritten"},
            {"replaced by another file", [&] { replaceFile(path, "replaced" + r); }, "replaced"},
            {"removed", [&] { ::unlink(path.c_str()); }, "<none>"},
            {"a folder in its place", [&] { ::mkdir(path.c_str(), 0700); }, "<none>"},
            {"the folder gone", [&] { ::rmdir(path.c_str()); }, "<none>"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            for (int again = 0; again < 3; ++again) {
                const std::string expected = step.expected;
                EXPECT_EQ(contentsOf(vfs.open("data/level.txt", 0)), expected == "<none>" ? expected : expected + r);
            }
        }
    }
}

// The bundle's folder renamed away and a new one made in its place: files open from the new folder.
TEST(VfsChanges, AMountFolderReplacedServesTheNewFolder) {
    MountedFolders m(3);
    putFile(m.bundle + "/data/level.txt", "old");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(contentsOf(m.vfs.open("data/level.txt", 0)), "old");
    }
    ASSERT_EQ(std::rename(m.bundle.c_str(), (m.bundle + ".old").c_str()), 0);
    EXPECT_EQ(m.vfs.open("data/level.txt", 0), nullptr);
    putFile(m.bundle + "/data/level.txt", "new");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(contentsOf(m.vfs.open("data/level.txt", 0)), "new");
    }
}

// Files of one folder behind folder mounts asked first, so that every open takes the change notices: from
// the second file planned there on, they are opened inside their folder held open. Whatever happens to that
// folder or the one above it is seen by the next open, and the folders held are few and go with the file
// system.
TEST(VfsChanges, AFolderOfPlannedFilesReplacedOrRemovedIsSeen) {
    {
        TempDir dir;
        FolderIndex first(dir.path()); // the process's one change-notice queue opens once and stays
    }
    const size_t before = openDescriptors();
    {
        MountedFolders m(3);
        const std::string data = m.bundle + "/data";
        const std::string folder = data + "/many";
        const std::string first = m.dir.file("mod2"); // the listed mount asked first
        auto fill = [&](const std::string& under, const std::string& text) {
            for (int i = 0; i < 4; ++i) {
                putFile(under + numbered("/f", i), text + std::to_string(i));
            }
        };
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(round);
            const std::string r = std::to_string(round) + "-";
            const struct {
                const char* what;
                std::function<void()> change;
                const char* expected; // "<none>": no stream
            } steps[] = {
                {"made", [&] { fill(folder, "made" + r); }, "made"},
                {"the folder renamed away and another made in its place",
                 [&] {
                     ASSERT_EQ(std::rename(folder.c_str(), (folder + ".old").c_str()), 0);
                     fill(folder, "other" + r);
                 },
                 "other"},
                {"the folder above replaced",
                 [&] {
                     ASSERT_EQ(std::rename(data.c_str(), (data + ".old").c_str()), 0);
                     fill(folder, "above" + r);
                 },
                 "above"},
                {"made in the mount asked first", [&] { fill(first + "/data/many", "first" + r); }, "first"},
                {"removed there", [&] { std::filesystem::remove_all(first + "/data"); }, "above"},
                {"the folder removed", [&] { std::filesystem::remove_all(folder); }, "<none>"},
            };
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                step.change();
                for (int again = 0; again < 2; ++again) {
                    for (int i = 0; i < 4; ++i) {
                        const std::string expected = step.expected;
                        EXPECT_EQ(contentsOf(m.vfs.open(numbered("data/many/f", i), 0)),
                                  expected == "<none>" ? expected : expected + r + std::to_string(i));
                    }
                }
            }
            std::filesystem::remove_all(data + ".old");
            std::filesystem::remove_all(data);
        }
        // Many folders of a few files each: only a few of the folders are held.
        for (int f = 0; f < 30; ++f) {
            fill(m.bundle + numbered("/dir", f), "x");
        }
        for (int f = 0; f < 30; ++f) {
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(contentsOf(m.vfs.open(numbered("dir", f) + numbered("/f", i), 0)), "x" + std::to_string(i));
            }
        }
        EXPECT_LE(openDescriptors() - before, 50u);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Files opened again and again stay open between calls, but only a few of them, and none outlives the
// file system.
TEST(VfsChanges, FilesKeptOpenAreFewAndGoWithTheFileSystem) {
    TempDir dir;
    for (int i = 0; i < 100; ++i) {
        putFile(dir.file(numbered("bundle/f", i)), std::to_string(i));
    }
    {
        FolderIndex first(dir.file("bundle")); // the process's one change-notice queue opens once and stays
    }
    const size_t before = openDescriptors();
    {
        VirtualFileSystem vfs;
        vfs.setPrimary(dir.file("bundle"));
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < 100; ++i) {
                ASSERT_EQ(contentsOf(vfs.open(numbered("f", i), 0)), std::to_string(i));
            }
        }
        const size_t held = openDescriptors() - before;
        EXPECT_GT(held, 1u);
        EXPECT_LE(held, 40u);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Threads opening and testing paths while another one replaces and removes the files: every answer is one
// the folders held at some moment, and nothing is served from a file removed before the call began.
TEST(VfsChanges, ThreadsOpenWhileTheFilesChange) {
    MountedFolders m(5);
    for (int i = 0; i < 4; ++i) {
        putFile(m.bundle + numbered("/f", i), "bundle");
    }
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread changer([&] {
        for (int round = 0; round < 300; ++round) {
            const std::string path = m.mod + numbered("/f", round % 4);
            putFile(path, "mod");
            ::unlink(path.c_str());
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; !done || i < 200; ++i) {
                const std::string path = numbered("f", (i + t) % 4);
                const std::string got = contentsOf(m.vfs.open(path, 0));
                if (got != "bundle" && got != "mod" && got != "") { // "" : opened just as it was emptied
                    ++wrong;
                }
                if (!m.vfs.exists(path)) {
                    ++wrong;
                }
            }
        });
    }
    changer.join();
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(contentsOf(m.vfs.open("f0", 0)), "bundle");
}

// The primary set again to the folder it is keeps its mount (and what it knows of the folder), and still
// sees every change; another folder, or the same one named from the working folder, gets a new mount.
TEST(VfsChanges, ThePrimarySetAgainToItsFolderKeepsItsMount) {
    TempDir dir;
    const std::string bundle = dir.file("bundle");
    const std::string other = dir.file("other");
    ::mkdir(bundle.c_str(), 0700);
    ::mkdir(other.c_str(), 0700);
    putFile(bundle + "/kept.txt", "one");
    VirtualFileSystem vfs;
    vfs.setPrimary(bundle);
    EXPECT_EQ(contentsOf(vfs.open("kept.txt", 0)), "one");
    EXPECT_EQ(contentsOf(vfs.open("kept.txt", 0)), "one"); // the second open holds the file open
    const IMount* first = vfs.primary().get();

    vfs.setPrimary(bundle);
    EXPECT_EQ(vfs.primary().get(), first);
    replaceFile(bundle + "/kept.txt", "two");
    putFile(bundle + "/new.txt", "new");
    EXPECT_EQ(contentsOf(vfs.open("kept.txt", 0)), "two");
    EXPECT_EQ(contentsOf(vfs.open("new.txt", 0)), "new");

    putFile(other + "/kept.txt", "other");
    vfs.setPrimary(other);
    EXPECT_NE(vfs.primary().get(), first);
    EXPECT_EQ(contentsOf(vfs.open("kept.txt", 0)), "other");
    EXPECT_EQ(contentsOf(vfs.open("new.txt", 0)), "<none>");

    vfs.setPrimary(bundle);
    const IMount* again = vfs.primary().get();
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    refreshCurrentDirectory();
    vfs.setPrimary("bundle");
    EXPECT_NE(vfs.primary().get(), again);
    vfs.setPrimary(bundle);
    const IMount* madeHere = vfs.primary().get();
    std::filesystem::current_path(start);
    refreshCurrentDirectory();
    // The same folder again, but from another working folder than the one its mount began in.
    vfs.setPrimary(bundle);
    EXPECT_NE(vfs.primary().get(), madeHere);
    EXPECT_EQ(contentsOf(vfs.open("kept.txt", 0)), "two");
}

} // namespace
} // namespace ql
