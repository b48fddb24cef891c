/*
 * A file shipped in the bundle can have a downloaded copy in the documents folder, and these tests
 * cover finding, discarding and merging that copy. The fixture mounts scratch folders as the
 * primary and secondary places of the process-wide file system, writes one or both copies and
 * reads the bytes back after the call. Merging takes the own text as an argument and rewrites the
 * downloaded file, so the bundle's copy need not exist for it.
 */
#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "files/DownloadedData.h"

namespace ql::test {
namespace {

constexpr const char kPath[] = "data/version.json";

// The bundle as the primary mount, the documents folder (the downloads) as the secondary one.
class DownloadedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(dirs.documents.c_str(), 0700);
        // The mounts are set on the shared instance; the destructor of dirs resets it, so they do
        // not leak into the next test.
        VirtualFileSystem::instance()->setPrimary(dirs.resources);
        VirtualFileSystem::instance()->setSecondary(dirs.documents);
    }
    std::string own() const { return dirs.resources + "/" + kPath; }
    std::string downloaded() const { return dirs.documents + "/" + kPath; }

    ScratchDirectories dirs;
};

TEST_F(DownloadedDataTest, DownloadedCopyIsTheSecondaryMountsFile) {
    putFile(own(), "{}");
    // The bundle's file alone does not count: without a downloaded copy the answer is an empty
    // path.
    EXPECT_EQ(downloadedCopyPath(kPath), "");
    putFile(downloaded(), "{}");
    EXPECT_EQ(downloadedCopyPath(kPath), downloaded());
}

TEST_F(DownloadedDataTest, DiscardRemovesOnlyTheDownloadedCopy) {
    // Different versions in the two copies show which one is left.
    putFile(own(), "{\"version\":\"2\"}");
    putFile(downloaded(), "{\"version\":\"1\"}");
    EXPECT_TRUE(discardDownloadedFile(kPath));
    EXPECT_FALSE(pathIsFileOrDirectory(downloaded()));
    EXPECT_EQ(readFile(own()), "{\"version\":\"2\"}");
    EXPECT_TRUE(discardDownloadedFile(kPath)); // nothing left to discard
}

TEST_F(DownloadedDataTest, MergeTakesOwnMembersOverDownloadedOnesAndKeepsTheRest) {
    const std::string ownText = R"({"version":"2.0.0","a":{"x":1,"y":2},"b":1})";
    // Objects are merged member by member at depth: x goes from 9 to 1, z stays and y is added
    // behind it. Downloaded members keep their places, and members found only in the own text
    // follow at the end.
    putFile(downloaded(), R"({"version":"1.0.0","a":{"x":9,"z":3},"c":5})");
    ASSERT_TRUE(mergeDownloadedDocument(kPath, ownText.data(), ownText.size()));
    EXPECT_EQ(readFile(downloaded()), R"({"version":"2.0.0","a":{"x":1,"z":3,"y":2},"c":5,"b":1})");
}

TEST_F(DownloadedDataTest, MergedTextKeepsTheCompactFormOfNumbersAndStrings) {
    const std::string ownText = R"({"t":true, "n" : null})";
    putFile(downloaded(),
            R"({"a":1,"b":{"x":[1, 2.5,"s"],"y":null},"c":"\u00e9\n","big":9007199254740993,"neg":-12,"f":1.25e3})");
    ASSERT_TRUE(mergeDownloadedDocument(kPath, ownText.data(), ownText.size()));
    EXPECT_EQ(readFile(downloaded()), "{\"a\":1,\"b\":{\"x\":[1,2.5,\"s\"],\"y\":null},\"c\":\"\xc3\xa9\\n\","
                                      "\"big\":9007199254740993,\"neg\":-12,\"f\":1250.0,\"t\":true,\"n\":null}");
}

TEST_F(DownloadedDataTest, FailedMergeLeavesTheDownloadedCopyUntouched) {
    struct Case {
        const char* what;
        const char* downloadedText; // null: no downloaded copy
        const char* ownText;
    };
    const Case cases[] = {
        {"no downloaded copy", nullptr, R"({"version":"2"})"},
        {"downloaded copy not JSON", "{\"version\": \"1", R"({"version":"2"})"},
        {"downloaded copy not an object", "[1,2]", R"({"version":"2"})"},
        {"own text not an object", R"({"version":"1"})", "\"2\""},
        {"own text not JSON", R"({"version":"1"})", "{"},
        {"text after the downloaded object", R"({"version":"1"} x)", R"({"version":"2"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(downloaded().c_str());
        // The copy from the previous case has been removed, so the null case really starts without
        // a file.
        if (c.downloadedText != nullptr) {
            putFile(downloaded(), c.downloadedText);
        }
        const std::string ownText = c.ownText;
        EXPECT_FALSE(mergeDownloadedDocument(kPath, ownText.data(), ownText.size()));
        if (c.downloadedText != nullptr) {
            EXPECT_EQ(readFile(downloaded()), c.downloadedText);
        } else {
            // A refused merge must not create a downloaded copy out of the own text.
            EXPECT_FALSE(pathIsFileOrDirectory(downloaded()));
        }
    }
}

TEST_F(DownloadedDataTest, MergeRefusesAnOversizedDownloadedCopy) {
    // The padding alone has the permitted size and the JSON around it adds 10 bytes. The document
    // is valid, so its size is the only ground for refusing it.
    std::string big = "{\"pad\":\"" + std::string(kMaxMergedDocumentBytes, 'x') + "\"}";
    putFile(downloaded(), big);
    const std::string ownText = R"({"version":"2"})";
    EXPECT_FALSE(mergeDownloadedDocument(kPath, ownText.data(), ownText.size()));
    EXPECT_EQ(readFile(downloaded()).size(), big.size());
}

} // namespace
} // namespace ql::test
