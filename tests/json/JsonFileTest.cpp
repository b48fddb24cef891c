/*
 * Saves JSON objects into a temporary folder, loads them back, and checks the bytes on disk as
 * well as the parsed tree. Calls that are meant to fail run inside errorsDuring, so a failure has
 * to show in the result and in the error log alike. Two tests point process-wide folders at their
 * own temporary one and undo that with resetStandardDirectories as the last step; without it,
 * later tests would look in a folder that belonged to an earlier one.
 */
#include "json/JsonFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Log.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"
#include "TestSupport.h"
#include "LogCapture.h"

namespace ql {
namespace {

using test::errorsDuring;

TEST(JsonFileTest, SaveAndLoadAnObjectDocument) {
    test::TempDir dir;
    JsonObject object;
    object.addString("name", String("caf\xC3\xA9"));
    object.addFloat("scale", 0.5f);
    const String path(dir.file("saved.json").c_str());
    ASSERT_TRUE(saveJsonFile(&object, path));
    // The text is compared byte for byte: the accented letter stays as its two UTF-8 bytes, and
    // 0.5 has an exact binary value, so it prints without rounding digits.
    EXPECT_EQ(test::readFile(dir.file("saved.json")), "{\"name\":\"caf\xC3\xA9\",\"scale\":0.5}");
    EXPECT_FALSE(isExcludedFromBackup(path)); // saving a document does not mark it

    JsonObjectRef loaded = JsonObjectRef::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->equals(&object));
}

TEST(JsonFileTest, FailuresAreReportedAndLeaveTheOldFile) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("old.json"), "{\"v\":1}"));
    JsonObject object;
    // A folder that does not exist: nothing is written, the failure is reported.
    EXPECT_GE(errorsDuring([&] { EXPECT_FALSE(saveJsonFile(&object, String(dir.file("none/x.json").c_str()))); }), 1);

    JsonObjectRef missing(nullptr);
    EXPECT_GE(errorsDuring([&] { missing = JsonObjectRef::load(String(dir.file("absent.json").c_str())); }), 1);
    EXPECT_FALSE(missing);
    ASSERT_TRUE(test::writeFile(dir.file("array.json"), "[1]"));
    EXPECT_GE(errorsDuring([&] { missing = JsonObjectRef::load(String(dir.file("array.json").c_str())); }), 1);
    EXPECT_FALSE(missing);
    EXPECT_EQ(test::readFile(dir.file("old.json")), "{\"v\":1}");
}

// A save that runs out of room part way (here the process's file-size limit, as a full disk would) fails,
// is reported, and leaves the previous document whole; no partial file is left beside it.
TEST(JsonFileTest, ASaveThatFailsPartWayKeepsThePreviousDocument) {
    test::TempDir dir;
    const std::string previous = "{\"v\":1}";
    ASSERT_TRUE(test::writeFile(dir.file("doc.json"), previous));
    JsonObject object;
    object.addString("text", String(std::string(4096, 'x').c_str()));
    const String path(dir.file("doc.json").c_str());

    // Starts as true so that an ASSERT leaving the lambda early, before the save, still fails the
    // check below.
    bool saved = true;
    const int errors = errorsDuring([&] {
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it
        // lets the write fail with an error instead.
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit goes down, since an unprivileged process could not raise a lowered
        // hard limit again. The text of over 4096 bytes cannot fit in 512.
        small.rlim_cur = 512;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = saveJsonFile(&object, path);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    });
    EXPECT_FALSE(saved);
    EXPECT_GE(errors, 1);
    EXPECT_EQ(test::readFile(dir.file("doc.json")), previous);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(JsonFileTest, RequiredFilesComeFromTheContentFolderOrAreReported) {
    test::TempDir dir;
    setContentSearchDirectoryPath(String(dir.path().c_str()));
    ASSERT_TRUE(test::writeFile(dir.file("rules.json"), "{\"v\":2}"));
    ASSERT_TRUE(test::writeFile(dir.file("list.json"), "[1]"));
    ASSERT_TRUE(test::writeFile(dir.file("broken.json"), "{\"v\":"));
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"rules.json", true}, {"absent.json", false}, {"list.json", false},
                          {"broken.json", false}, {"", false}};
    for (const Case& c : cases) {
        // The holder starts with a member of its own, so a failed load that emptied or replaced it
        // would show as "kept" reading 0.
        JsonObjectRef holder;
        holder.setInt("kept", 1);
        bool found = false;
        const int errors = errorsDuring([&] { found = loadRequiredJsonFile(holder, String(c.name)); });
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(errors > 0, !c.found) << c.name;
        ASSERT_TRUE(holder) << c.name;
        EXPECT_EQ(holder->getInt(c.found ? "v" : "kept", 0), c.found ? 2 : 1) << c.name; // left as it was
    }
    resetStandardDirectories();
}

TEST(JsonFileTest, ManifestGoesToTheDocumentsFolder) {
    test::TempDir dir;
    overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(dir.path().c_str()));
    JsonObject manifest;
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, \xAC1
    // would be one escape too large for a char.
    manifest.addString("version", String("\xE2\x82\xAC" "1"));
    EXPECT_TRUE(writeDocumentsManifest(&manifest));
    EXPECT_EQ(test::readFile(dir.file(filetexts::kContentManifestName)), "{\"version\":\"\xE2\x82\xAC" "1\"}");
    resetStandardDirectories();
}

} // namespace
} // namespace ql
