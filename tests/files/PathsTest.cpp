#include "files/Paths.h"

#include <gtest/gtest.h>

#include <string>

#include "FilesTestSupport.h"
#include "files/FileTexts.h"

namespace ql {
namespace {

TEST(Paths, NormalizePathCases) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"a//b", "a/b"},
        {"a/b/", "a/b/"},
        {"a/./b/", "a/b/"},
        {"a/../../b", "../b"},
        {"../x", "../x"},
        {"/a/b/../c", "/a/c"},
        {"/../a", "/../a"},
        {"res:/../x", "res:/../x"},
        {"res:/a/../../x", "res:/../x"},
        {"res:/a/b/..", "res:/a"},
        {"res:/a/..", "res:"},
        {"x", "x"},
        {".", "."},
        {"/", "/"},
        {"plain/path.png", "plain/path.png"},
        {"./", ""},
        {"a/../", ""},
        {"//a//", "/a/"},
    };
    for (const Case& c : cases) {
        std::string path = c.in;
        normalizePath(path);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST(Paths, ArchivePaths) {
    EXPECT_TRUE(isArchivePath("res:/a/b"));
    EXPECT_FALSE(isArchivePath(":/a"));
    EXPECT_TRUE(isAbsolutePath("res:/a"));
    EXPECT_TRUE(isAbsolutePath("/a"));
    EXPECT_FALSE(isAbsolutePath("\\a"));
    EXPECT_EQ(archiveKey("res:/a/b"), "res:");
    EXPECT_EQ(pathInArchive("res:/a/b"), "a/b");
    EXPECT_EQ(archiveKey("a/b"), "");
    EXPECT_EQ(pathInArchive("a/b"), "a/b");
}

TEST(Paths, JoiningAndPrefixes) {
    EXPECT_EQ(appendPath("", "b"), "b");
    EXPECT_EQ(appendPath("a/", "b"), "a/b");
    EXPECT_EQ(appendPath("a", "b"), "a/b");
    EXPECT_EQ(appendPathNormalized("a/x", "../b"), "a/b");
    std::string a = "dir";
    appendPathInPlace(a, "f");
    EXPECT_EQ(a, "dir/f");
    appendPathInPlaceNormalized(a, "../g");
    EXPECT_EQ(a, "dir/g");
    EXPECT_TRUE(hasPrefix("abcdef", "abc"));
    EXPECT_FALSE(hasPrefix("ab", "abc"));
    EXPECT_TRUE(pathStartsWith("/data/content2/x", "/data/content")); // bytes, not components
    EXPECT_TRUE(pathStartsWith("a", ""));
    EXPECT_TRUE(pathStartsWith(currentDirectory() + "/x/y", "x"));
}

TEST(Paths, PathIsWithinMatchesWholeFolderNames) {
    struct Case {
        std::string path, base;
        bool within;
    };
    const Case cases[] = {
        {"/x/a", "/x/a", true},         {"/x/a/b", "/x/a", true},  {"/x/ab", "/x/a", false},
        {"/x/ab/f", "/x/a", false},     {"/x/a/b", "/x/a/", true}, {"/x/a", "/x/a/", false},
        {"a", "", true},                {"sub/f", "sub", true},    {"subway", "sub", false},
        {currentDirectory() + "/x/y", "x", true}, {currentDirectory() + "/xy", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathIsWithin(c.path, c.base), c.within) << c.path << " in " << c.base;
    }
}

TEST(Paths, RelativePathCases) {
    EXPECT_EQ(relativePath("/a/b/c", "/a/b"), "c");
    EXPECT_EQ(relativePath("/a/b/c", "/a/b/"), "c");
    EXPECT_EQ(relativePath("/q/c", "/a/b"), "/q/c");
    EXPECT_EQ(relativePath("xyz", ""), "yz");
    EXPECT_EQ(relativePath("/a/b", "/a/b"), "");
    EXPECT_EQ(relativePath("inner/f", currentDirectory()), "inner/f");
}

TEST(Paths, FileNamePieces) {
    EXPECT_EQ(directoryOf("a/b/c.txt"), "a/b/");
    EXPECT_EQ(directoryOf("c.txt"), "");
    std::string p = "c.txt";
    replaceFileName(p, "d.png");
    EXPECT_EQ(p, "d.png");
    p = "a/b/c.txt";
    replaceFileName(p, "d.png");
    EXPECT_EQ(p, "a/b/d.png");
    EXPECT_EQ(fileName("a\\b\\c.txt"), "c.txt");
    EXPECT_EQ(fileName("a/b/c.txt"), "c.txt");
    EXPECT_EQ(extension("a/b.tar.gz"), ".gz");
    EXPECT_EQ(extension("a/b"), "");
    EXPECT_EQ(removeExtension("dir.v2/file"), "dir");
    EXPECT_EQ(removeExtension("dir/file"), "dir/file");
    p = "a/b.png";
    replaceExtension(p, "jpg");
    EXPECT_EQ(p, "a/b.jpg");
    replaceExtension(p, ".webp");
    EXPECT_EQ(p, "a/b.webp");
    EXPECT_EQ(identifierFromPath("x/my.file.name.png"), "my_file_name");
    EXPECT_EQ(withTrailingSlash("a"), "a/");
    EXPECT_EQ(withTrailingSlash("a/"), "a/");
    EXPECT_EQ(withTrailingSlash(""), "");
    EXPECT_EQ(fileStem("/packs/level1.qlp", ".qlp"), "level1");
    EXPECT_EQ(fileStem("/packs/level1", ".qlp"), "level1");
    EXPECT_EQ(fileStem("/packs/level1.qlp", ""), "level1.qlp");
}

TEST(Paths, MakeAbsolutePathUsesTheWorkingFolder) {
    EXPECT_EQ(makeAbsolutePath("/x"), "/x");
    EXPECT_EQ(makeAbsolutePath("res:/x"), "res:/x");
    EXPECT_EQ(makeAbsolutePath("x"), appendPath(currentDirectory(), "x"));
    EXPECT_FALSE(currentDirectory().empty());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(Paths, CachePathsLiveUnderTheCachesFolder) {
    test::ScratchDirectories dirs;
    const std::string cacheRoot = dirs.caches + "/" + filetexts::kCacheFolder;
    EXPECT_EQ(cachePathOf((dirs.resources + "/tex/a.png").c_str()), cacheRoot + "/tex/a.png");
    EXPECT_EQ(cachePathOf("tex/../b.png"), cacheRoot + "/b.png");
    const std::string textRoot = dirs.caches + "/" + filetexts::kStringCacheFolder;
    EXPECT_STREQ(cachePathOfString((dirs.documents + "/dl/c.json").c_str()).c_str(), (textRoot + "/dl/c.json").c_str());
    EXPECT_STREQ(cachePathOfString((dirs.resources + "/d.json").c_str()).c_str(), (textRoot + "/d.json").c_str());
}

} // namespace
} // namespace ql
