/*
 * File helpers run here against scratch folders, and each result is checked on disk, through the
 * return value and, where failures are reported, by the number of errors logged during the call.
 * Tests of functions that work on the documents or temporary folder first create a
 * ScratchDirectories, which redirects those folders and restores the settings when it goes out of
 * scope. Tests that pass full paths need just a TempDir.
 */
#include "files/FileOperations.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>

#include "FilesTestSupport.h"
#include "files/FileTexts.h"

namespace ql {
namespace {

using test::putFile;
using test::TempDir;

// The names in a folder (without "." and "..").
std::vector<std::string> namesIn(const std::string& folder) {
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    // readdir promises no order, so the names are sorted to make comparisons with a fixed list
    // possible.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, ReplacesTheTargetWhole) {
    TempDir dir;
    const std::string path = dir.file("state.json");
    // The old text is longer than the new one, so writing over it in place would leave its tail
    // behind.
    putFile(path, "old contents that are longer");
    ASSERT_TRUE(writeFileAtomically(path, "new", 3));
    EXPECT_EQ(test::readFile(path), "new");
    // Null data with length 0 is a valid request for an empty file, not a reason to leave the
    // target alone.
    ASSERT_TRUE(writeFileAtomically(path, nullptr, 0));
    EXPECT_EQ(test::readFile(path), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"state.json"}); // no temporary file left
}

TEST(WriteFileAtomically, FailureLeavesTheTargetAndNoLeftovers) {
    TempDir dir;
    // The target is a folder with something in it: the rename fails.
    putFile(dir.file("target/inside.txt"), "keep");
    // Exactly one error is expected, so a failure is neither silent nor reported twice on its way
    // out.
    int errors = test::errorsDuring([&] { EXPECT_FALSE(writeFileAtomically(dir.file("target"), "data", 4)); });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(test::readFile(dir.file("target/inside.txt")), "keep");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});

    // A missing folder.
    errors = test::errorsDuring([&] { EXPECT_FALSE(writeFileAtomically(dir.file("no/such/file"), "d", 1)); });
    EXPECT_EQ(errors, 1);
    // An empty path fails like a missing folder, with false and one error.
    errors = test::errorsDuring([&] { EXPECT_FALSE(writeFileAtomically("", "d", 1)); });
    EXPECT_EQ(errors, 1);
}

TEST(FileOperations, ClearDirectoryRemovesFilesAndKeepsFullSubfolders) {
    TempDir dir;
    putFile(dir.file("c/a.txt"), "a");
    putFile(dir.file(".hidden"), "h");
    putFile(dir.file("c/.hidden"), "h");
    putFile(dir.file("c/full/x"), "x");
    ::mkdir(dir.file("c/empty").c_str(), 0700);
    const std::string longName(200, 'n');
    putFile(dir.file("c/full/") + longName, "x");
    // Hidden files and empty subfolders go as well; a subfolder that holds something stays with
    // its contents.
    clearDirectory(String(dir.file("c").c_str()));
    EXPECT_EQ(namesIn(dir.file("c")), std::vector<std::string>{"full"});
    EXPECT_EQ(namesIn(dir.file("c/full")).size(), 2u); // not descended into
    // A missing folder has nothing to clear, and the call must simply return.
    clearDirectory(String(dir.file("missing").c_str()));
}

TEST(FileOperations, ClearTemporaryDirectoryTouchesOnlyOurFolder) {
    test::ScratchDirectories dirs;
    putFile(dirs.temporaryBase + "/someone-else.txt", "keep");
    // ScratchDirectories has pointed TMPDIR at temporaryBase; the folder returned here is a
    // separate one, so files of others in the base must survive the clearing.
    String temporary = getTemporaryDirectory();
    putFile(std::string(temporary.c_str()) + "/ours.tmp", "x");
    clearTemporaryDirectory();
    EXPECT_TRUE(namesIn(temporary.c_str()).empty());
    EXPECT_EQ(test::readFile(dirs.temporaryBase + "/someone-else.txt"), "keep");
}

TEST(FileOperations, RemoveDocumentsFile) {
    test::ScratchDirectories dirs;
    putFile(dirs.documents + "/old.bin", "x");
    // This file lies in the parent of the documents folder, exactly where "../outside.bin" leads
    // from there.
    putFile(dirs.scratch.file("data/outside.bin"), "keep");
    EXPECT_EQ(test::errorsDuring([] { removeDocumentsFile("old.bin"); }), 0);
    EXPECT_FALSE(pathIsFileOrDirectory(dirs.documents + "/old.bin"));
    EXPECT_EQ(test::errorsDuring([] { removeDocumentsFile("old.bin"); }), 0); // absent: nothing to report
    // A name that climbs out of the documents folder is refused with an error, and the file it
    // points at stays.
    EXPECT_EQ(test::errorsDuring([] { removeDocumentsFile("../outside.bin"); }), 1);
    EXPECT_EQ(test::readFile(dirs.scratch.file("data/outside.bin")), "keep");
    putFile(dirs.documents + "/full/x", "x");
    EXPECT_EQ(test::errorsDuring([] { removeDocumentsFile("full"); }), 1); // a folder that holds files
}

TEST(FileOperations, WriteManifestTextWritesEveryByte) {
    test::ScratchDirectories dirs;
    // The text holds characters of two, three and four UTF-8 bytes, so a length counted in
    // characters would cut off the end of the file.
    const String text("{\"name\": \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE\"}");
    ASSERT_TRUE(writeManifestText(text));
    const std::string written = test::readFile(dirs.documents + "/" + filetexts::kContentManifestName);
    EXPECT_EQ(written.size(), static_cast<size_t>(text.length()));
    EXPECT_EQ(written, text.c_str());
}

TEST(FileOperations, ExcludeFromBackupMarksOnlyTheFileItIsGiven) {
    TempDir dir;
    // Two files in one folder show that the mark belongs to the file and not to its folder.
    putFile(dir.file("kept.bin"), "k");
    putFile(dir.file("marked.bin"), "m");
    // Without extended attributes the mark cannot be stored, so the test is skipped rather than
    // failed.
    if (!test::userAttributesSupported(dir.file("kept.bin"))) {
        GTEST_SKIP() << "this file system takes no user extended attributes";
    }
    EXPECT_EQ(test::errorsDuring([&] { excludeFromBackup(String(dir.file("marked.bin").c_str())); }), 0);
    EXPECT_TRUE(isExcludedFromBackup(String(dir.file("marked.bin").c_str())));
    EXPECT_FALSE(isExcludedFromBackup(String(dir.file("kept.bin").c_str())));
    EXPECT_EQ(test::readFile(dir.file("marked.bin")), "m"); // the bytes are untouched

    // An absent file or an empty path stays unmarked and nothing is reported.
    EXPECT_EQ(test::errorsDuring([&] {
                  excludeFromBackup(String(dir.file("absent.bin").c_str()));
                  excludeFromBackup(String());
              }),
              0);
    // Marking an absent file must not create it.
    EXPECT_FALSE(pathIsFileOrDirectory(dir.file("absent.bin")));
    EXPECT_FALSE(isExcludedFromBackup(String(dir.file("absent.bin").c_str())));

    // The content manifest is marked as it is written.
    test::ScratchDirectories dirs;
    // The manifest goes to the documents folder, which is redirected only from the line above
    // onwards.
    ASSERT_TRUE(writeManifestText(String("{}")));
    EXPECT_TRUE(isExcludedFromBackup(String((dirs.documents + "/" + filetexts::kContentManifestName).c_str())));
}

TEST(FileOperations, DocumentsFileHasDigest) {
    test::ScratchDirectories dirs;
    putFile(dirs.documents + "/abc.txt", "abc");
    EXPECT_EQ(sha1Hex("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The digest is given in upper case while sha1Hex yields lower case, so the comparison must
    // ignore case.
    EXPECT_TRUE(documentsFileHasDigest("abc.txt", "A9993E364706816ABA3E25717850C26C9CD0D89D"));
    // Differs from the right digest in the last digit alone, so the whole length has to be
    // compared.
    EXPECT_FALSE(documentsFileHasDigest("abc.txt", "a9993e364706816aba3e25717850c26c9cd0d89e"));
    EXPECT_FALSE(documentsFileHasDigest("missing.txt", "a9993e364706816aba3e25717850c26c9cd0d89d"));
    putFile(dirs.documents + "/empty.txt", "");
    // This is the SHA-1 of zero bytes: an empty file has a digest and can match, whereas a missing
    // file never does.
    EXPECT_TRUE(documentsFileHasDigest("empty.txt", "da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

} // namespace
} // namespace ql
