#include "files/StandardDirectories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FilesTestSupport.h"
#include "files/FileTexts.h"

namespace ql {
namespace {

using test::TempDir;

// Sets environment variables for one test and restores them.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) {
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                ::unsetenv(it->name.c_str());
            }
        }
        resetStandardDirectories();
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
};

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

TEST(StandardDirectories, FollowTheBaseDirectoryVariablesAndAreCreated) {
    TempDir dir;
    ScopedEnvironment env;
    env.set("XDG_DATA_HOME", dir.file("data").c_str());
    env.set("XDG_CACHE_HOME", dir.file("cache").c_str());
    env.set("QL_CONTENT_DIR", dir.file("bundle").c_str());
    resetStandardDirectories();

    const std::string base = dir.file("data/") + filetexts::kProgramName;
    EXPECT_STREQ(getDocumentsDirectory().c_str(), (base + filetexts::kDocumentsSubfolder).c_str());
    EXPECT_STREQ(getSecondaryDocumentsDirectory().c_str(), (base + filetexts::kSecondaryDocumentsSubfolder).c_str());
    EXPECT_STREQ(getCachesDirectory().c_str(), (dir.file("cache/") + filetexts::kProgramName).c_str());
    EXPECT_STREQ(getResourceDirectory().c_str(), dir.file("bundle").c_str());
    EXPECT_TRUE(isFolder(base + filetexts::kDocumentsSubfolder));
    EXPECT_TRUE(isFolder(base + filetexts::kSecondaryDocumentsSubfolder));
    EXPECT_TRUE(isFolder(dir.file("cache/") + filetexts::kProgramName));
    EXPECT_FALSE(isFolder(dir.file("bundle"))); // the bundle is never created
    EXPECT_TRUE(getStandardDirectory(4).isEmpty());
    EXPECT_TRUE(getStandardDirectory(100).isEmpty());
}

TEST(StandardDirectories, HomeIsTheFallbackAndNothingResolvesWithoutIt) {
    TempDir dir;
    ScopedEnvironment env;
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_CACHE_HOME", "relative/is/ignored");
    env.set("HOME", nullptr);
    resetStandardDirectories();
    EXPECT_TRUE(getDocumentsDirectory().isEmpty());
    EXPECT_TRUE(getCachesDirectory().isEmpty());

    // Unresolved kinds are tried again on the next call.
    env.set("HOME", dir.path().c_str());
    EXPECT_STREQ(getCachesDirectory().c_str(), (dir.file(".cache/") + filetexts::kProgramName).c_str());
    EXPECT_STREQ(getDocumentsDirectory().c_str(),
                 (dir.file(".local/share/") + filetexts::kProgramName + filetexts::kDocumentsSubfolder).c_str());
}

TEST(StandardDirectories, ResourceFolderOptionThenVariableThenNextToTheExecutable) {
    ScopedEnvironment env;
    env.set("QL_CONTENT_DIR", nullptr);
    resetStandardDirectories();
    String beside = getResourceDirectory();
    EXPECT_TRUE(beside.endsWith("/content")) << beside.c_str();

    env.set("QL_CONTENT_DIR", "/from/environment");
    resetStandardDirectories();
    EXPECT_STREQ(getResourceDirectory().c_str(), "/from/environment");
    setResourceDirectoryOption("/from/option");
    EXPECT_STREQ(getResourceDirectory().c_str(), "/from/option");
    overrideStandardDirectory(StandardDirectoryKind::kResources, "/fixed");
    EXPECT_STREQ(getResourceDirectory().c_str(), "/fixed");
}

TEST(StandardDirectories, TemporaryFolderIsPrivateToThisUser) {
    TempDir dir;
    ScopedEnvironment env;
    env.set("TMPDIR", dir.path().c_str());
    String temporary = getTemporaryDirectory();
    EXPECT_STREQ(temporary.c_str(),
                 String::format("%s/%s-%u", dir.path().c_str(), filetexts::kProgramName, ::getuid()).c_str());
    struct stat status {};
    ASSERT_EQ(::lstat(temporary.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A link put in its place is refused.
    TempDir other;
    env.set("TMPDIR", other.path().c_str());
    std::string expected = String::format("%s/%s-%u", other.path().c_str(), filetexts::kProgramName, ::getuid()).c_str();
    ASSERT_EQ(::symlink(dir.path().c_str(), expected.c_str()), 0);
    int errors = test::errorsDuring([] { EXPECT_TRUE(getTemporaryDirectory().isEmpty()); });
    EXPECT_EQ(errors, 1);
}

TEST(StandardDirectories, JoinPathCases) {
    struct Case {
        const char* base;
        const char* path;
        const char* joined;
    };
    const Case cases[] = {
        {"a/", "/b", "a//b"}, {"a", "b", "a/b"}, {"", "b", "b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a", "", "a/"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(joinPath(c.base, c.path).c_str(), c.joined) << c.base << " + " << c.path;
    }
    EXPECT_STREQ(joinPath("a", "b", '\\').c_str(), "a\\b");
    EXPECT_STREQ(resourcePathOf("x.png").c_str(),
                 (std::string(filetexts::kResourceFolder1) + "/" + filetexts::kResourceFolder2 + "/x.png").c_str());
}

TEST(StandardDirectories, ResolveVirtualPathCases) {
    setWritableRoot(String());
    EXPECT_STREQ(resolveVirtualPath("anything/x").c_str(), "anything/x"); // an empty root matches every path

    setWritableRoot("/root/w");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/root/w/a", "/root/w/a"},
        {"file://a/b", "/root/w/a/b"},
        {"/etc/x", "/etc/x"},
        {"\\share\\x", "\\share\\x"},
        {"rel/x", "/root/w/rel/x"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(resolveVirtualPath(c.in).c_str(), c.out) << c.in;
    }
    setWritableRoot(String());
}

TEST(StandardDirectories, ResolveDocumentsPathFollowsTheSearchOrder) {
    test::ScratchDirectories dirs;
    test::putFile(dirs.documents + "/level.json", "{}");
    test::putFile(dirs.scratch.file("search/only-here.json"), "{}");
    setWritableRoot(String(dirs.resources.c_str()));

    auto resolve = [](const char* path) { return std::string(resolveDocumentsPath(path).c_str()); };
    EXPECT_EQ(resolve("level.json"), dirs.documents + "/level.json");
    EXPECT_EQ(resolve("missing.json"), dirs.resources + "/missing.json");

    // Application's own files first: the documents copy still answers where the own one is missing.
    setUseDownloadedContentFlag(false);
    EXPECT_EQ(resolve("level.json"), dirs.documents + "/level.json");
    test::putFile(dirs.resources + "/level.json", "{}");
    EXPECT_EQ(resolve("level.json"), dirs.resources + "/level.json");
    EXPECT_EQ(resolve("missing.json"), dirs.resources + "/missing.json");
    setUseDownloadedContentFlag(true);
    EXPECT_EQ(resolve("level.json"), dirs.documents + "/level.json"); // downloaded first
    setUseDownloadedContentFlag(false);
    setContentSearchDirectoryPath(String(dirs.scratch.file("search").c_str()));
    EXPECT_EQ(resolve("only-here.json"), dirs.scratch.file("search/only-here.json"));

    setUseDownloadedContentFlag(true);
    setRequireDocumentsManifest(true);
    EXPECT_EQ(resolve("level.json"), dirs.resources + "/level.json"); // no documents manifest yet
    test::putFile(dirs.documents + "/" + filetexts::kContentManifestName, "{}");
    EXPECT_EQ(resolve("level.json"), dirs.documents + "/level.json");
    EXPECT_STREQ(resolveDocumentsFile("z").c_str(), (dirs.documents + "/z").c_str());
}

TEST(StandardDirectories, PathIsFileOrDirectory) {
    TempDir dir;
    test::writeFile(dir.file("f"), "x");
    ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("link").c_str()), 0);
    EXPECT_TRUE(pathIsFileOrDirectory(dir.file("f")));
    EXPECT_TRUE(pathIsFileOrDirectory(dir.path()));
    EXPECT_TRUE(pathIsFileOrDirectory(dir.file("link"))); // links are followed
    EXPECT_FALSE(pathIsFileOrDirectory(dir.file("none")));
    EXPECT_FALSE(pathIsFileOrDirectory("/dev/null"));
}

} // namespace
} // namespace ql
