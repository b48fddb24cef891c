/*
 * These tests write real files into scratch folders, call mountStandardFolders with the resources
 * folder, and read the files back through VirtualFileSystem. The text that comes back shows which
 * folder answered, because copies of one name hold different contents. The set-up also reaches
 * past the file system object: path resolving, backup marks and the process-wide DirectoryRegistry
 * are checked after it. Anything a test puts into that registry has to be taken out again before
 * the test ends.
 */
#include "files/StandardMounts.h"

#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "files/DirectoryRegistry.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

TEST(StandardMounts, EveryStandardFolderIsReachedUnderItsKey) {
    test::ScratchDirectories dirs;
    const std::string temporary = getTemporaryDirectory().c_str();
    test::putFile(dirs.resources + "/bundle.txt", "bundle");
    // The same name goes into the bundle and the documents folder with different text, so the
    // result tells which copy won.
    test::putFile(dirs.resources + "/updated.txt", "old");
    test::putFile(dirs.documents + "/updated.txt", "downloaded");
    test::putFile(dirs.caches + "/c.bin", "cached");
    test::putFile(dirs.secondary + "/s.json", "saved");
    test::putFile(temporary + "/t.tmp", "temporary");

    VirtualFileSystem files;
    mountStandardFolders(files, dirs.resources);
    struct Case {
        std::string path, contents;
    };
    // Paths without a key search documents before the bundle; the others begin with a folder's key
    // and name a file below it.
    const Case cases[] = {
        {"bundle.txt", "bundle"},
        {"updated.txt", "downloaded"},
        {std::string(filetexts::kCachesKey) + "/c.bin", "cached"},
        {std::string(filetexts::kSecondaryDocumentsKey) + "/s.json", "saved"},
        {std::string(filetexts::kTemporaryKey) + "/t.tmp", "temporary"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::contentsOf(files.open(c.path.c_str(), 0)), c.contents) << c.path;
    }
    // Plain paths resolve below the bundle, and a documents lookup of a file only the bundle has falls back
    // to the bundle's copy rather than to a path beside the working folder.
    EXPECT_EQ(std::string(resolveVirtualPath(String("bundle.txt")).c_str()), dirs.resources + "/bundle.txt");
    EXPECT_EQ(std::string(resolveDocumentsPath(String("bundle.txt")).c_str()), dirs.resources + "/bundle.txt");
    EXPECT_TRUE(fileExists(String("bundle.txt"), true));
    files.excludeSecondary = true; // downloaded content switched off: the bundle's copy again
    EXPECT_EQ(test::contentsOf(files.open("updated.txt", 0)), "old");
    // Switched back on so that the miss below comes from the key alone: s.json does exist, but in
    // the secondary folder.
    files.excludeSecondary = false;
    // A key reaches only its own folder.
    EXPECT_EQ(test::contentsOf(files.open((std::string(filetexts::kCachesKey) + "/s.json").c_str(), 0)), "<none>");

    // The backup mark can be checked only where the file system under the scratch folder supports
    // user attributes.
    if (test::userAttributesSupported(dirs.caches + "/c.bin")) {
        EXPECT_TRUE(isExcludedFromBackup(String(dirs.caches.c_str())));
        EXPECT_FALSE(isExcludedFromBackup(String(dirs.secondary.c_str())));
    }
}

TEST(StandardMounts, TheDownloadedThemeFilesAreLookedUpInTheDocumentsFolder) {
    test::ScratchDirectories dirs;
    test::putFile(dirs.documents + "/theme_spring.qc", "theme");
    test::putFile(dirs.resources + "/bundle_only.qc", "bundle");
    DirectoryRegistry& registry = DirectoryRegistry::instance();
    // Cleared first, so that finding the entry registered afterwards proves that the set-up made
    // it.
    registry.removeDirectory(DirectoryRegistry::kThemeFiles);
    VirtualFileSystem files;
    mountStandardFolders(files, dirs.resources);
    ASSERT_TRUE(registry.isRegistered(DirectoryRegistry::kThemeFiles));
    const String theme("theme_spring.qc");
    EXPECT_EQ(std::string(registry.filePath(DirectoryRegistry::kThemeFiles, theme).c_str()),
              dirs.documents + "/theme_spring.qc");
    // The test must receive more than the bare name, or bundle_only.qc would be found through the
    // bundle.
    registry.setPresenceTest([&files](const String& path) { return files.exists(path.c_str()); });
    EXPECT_EQ(std::string(registry.pathIfPresent(DirectoryRegistry::kThemeFiles, theme).c_str()),
              dirs.documents + "/theme_spring.qc");
    // A file the bundle alone has was not downloaded.
    EXPECT_TRUE(registry.pathIfPresent(DirectoryRegistry::kThemeFiles, String("bundle_only.qc")).isEmpty());
    // The registry outlives this test while the lambda refers to the local `files`, so it has to
    // be removed before `files` is destroyed.
    registry.setPresenceTest(nullptr);
    registry.removeDirectory(DirectoryRegistry::kThemeFiles);
}

TEST(StandardMounts, ASecondSetUpDropsTheMountsAndListenersOfTheFirst) {
    test::ScratchDirectories dirs;
    const std::string old = dirs.caches + "/old";
    test::putFile(old + "/left.txt", "left over");
    test::putFile(dirs.resources + "/bundle.txt", "bundle");
    // Declared before `files`, so it is destroyed after the file system that was given its
    // address.
    struct Recorder : MountListener {
        int mounted = 0;
        void onMounted(const char*) override { ++mounted; }
        void onUnmounted(const char*) override {}
    } recorder;

    VirtualFileSystem files;
    mountStandardFolders(files, dirs.resources);
    files.addListener(&recorder);
    files.addDirectory(old, "earlier");
    ASSERT_EQ(test::contentsOf(files.open("left.txt", 0)), "left over");

    mountStandardFolders(files, dirs.resources);
    // The count covers added folders only: it is zero although the bundle still serves bundle.txt.
    EXPECT_EQ(files.mountCount(), 0u);
    EXPECT_EQ(test::contentsOf(files.open("left.txt", 0)), "<none>");
    EXPECT_EQ(test::contentsOf(files.open("bundle.txt", 0)), "bundle");
    files.addDirectory(old, "again");
    EXPECT_EQ(recorder.mounted, 1); // told of the first mount only: the second set-up forgot it
}

} // namespace
} // namespace ql
