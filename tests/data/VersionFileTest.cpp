/*
 * Covers the packing of version texts into comparable numbers, and the choice between the
 * application's own version file and a downloaded copy. The fixture mounts two temporary
 * directories, and tests write one or both files there, call refresh(), then check the result
 * code, the registered document and what is left on disk. A downloaded copy that is not older
 * stays; an older one is deleted, or merged with the own one when the merge switch is on. Both
 * switches are shared state that outlives a test, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "TablesTestSupport.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceStartupTexts.h"
#include "data/VersionFile.h"
#include "files/DownloadedData.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"

namespace ql::test {
namespace {

TEST(ParseVersionTest, PartsPackIntoTwentyOneBitsEachAndMissingPartsCountZero) {
    struct Case {
        const char* text;
        int64_t expected;
    };
    // The largest value of one part, 2097151. Three parts of 21 bits fill 63 bits, so the sign bit
    // stays clear and comparing two packed numbers compares the first part, then the second, then
    // the third.
    constexpr int64_t kMax = (int64_t{1} << 21) - 1;
    // For example, 1.2.3 packs to 4398046511104 + 4194304 + 3 = 4398050705411.
    const Case cases[] = {
        {"1.2.3", (int64_t{1} << 42) | (int64_t{2} << 21) | 3},
        {"1", int64_t{1} << 42},
        {"0.7", int64_t{7} << 21},
        {"1.2.3.4", (int64_t{1} << 42) | (int64_t{2} << 21) | 3},
        {"1.2.3.x", (int64_t{1} << 42) | (int64_t{2} << 21) | 3}, // parts after the third are not read
        {"2097151.2097151.2097151", INT64_MAX},
        // An empty or missing part is 0; a part is its leading digits.
        {"", 0},
        {"1..2", (int64_t{1} << 42) | 2},
        {"1.", int64_t{1} << 42},
        {".1", int64_t{1} << 21},
        {"1.x", int64_t{1} << 42},
        {"1.2b.3", (int64_t{1} << 42) | (int64_t{2} << 21) | 3},
        {"-1.0", 0},
        // Too many digits stay within their part: the part before is untouched, nothing goes negative.
        {"2097152.0.0", kMax << 42},
        {"0.0.99999999999999999999999", kMax},
        {"1.99999999999999999999999.0", (int64_t{1} << 42) | (kMax << 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseVersion(String(c.text)), c.expected);
    }
}

// The application's own files in the primary mount, downloaded ones in the secondary mount.
class VersionFileTest : public TablesTest {
protected:
    // The base set-up runs first, and the directories are made before they are mounted, so tests
    // can write files into them straight away.
    void SetUp() override {
        TablesTest::SetUp();
        ::mkdir(dir.file("own").c_str(), 0700);
        ::mkdir(dir.file("own/data").c_str(), 0700);
        ::mkdir(dir.file("downloads").c_str(), 0700);
        ::mkdir(dir.file("downloads/data").c_str(), 0700);
        VirtualFileSystem::instance()->setPrimary(dir.file("own"));
        VirtualFileSystem::instance()->setSecondary(dir.file("downloads"));
        setUseDownloadedContent(true);
    }
    void TearDown() override {
        setMergeDownloadedData(false);
        setUseDownloadedContent(true);
        TablesTest::TearDown();
    }

    // Both copies have the same relative name and differ only in the mount they lie under, which
    // is why one registered name can stand for either.
    std::string ownFile() const { return dir.file(std::string("own/") + startup_texts::versionFile); }
    std::string downloadedFile() const { return dir.file(std::string("downloads/") + startup_texts::versionFile); }
    // Written without spaces and in a fixed key order, so the text can be compared directly with
    // the compact output of registered().
    static std::string versionDocument(const char* version) {
        return std::string(R"({"version":")") + version + R"(","from":"x"})";
    }
    // The registered version document (loaded as a parsed tree) as compact text, or "-" when none is loaded.
    static std::string registered() {
        // The shared pointer keeps the payload alive while its document is written out. A null
        // payload or one of another type makes the cast give null, which ends in "-".
        std::shared_ptr<ResourcePayload> payload = ResourceRegistry::instance().getPayload(startup_texts::versionFile);
        const auto* document = dynamic_cast<const JsonDocumentPayload*>(payload.get());
        if (document == nullptr || document->document() == nullptr) {
            return "-";
        }
        StringBuilder text;
        document->document()->writeTo(text);
        return std::string(text.toString().c_str());
    }
    VersionFileResult refresh() {
        ::testing::internal::CaptureStdout();
        // Standard output is captured around this call and dropped, which keeps whatever it prints
        // out of the test log.
        const VersionFileResult result = refreshVersionFile();
        ::testing::internal::GetCapturedStdout();
        return result;
    }

    TempDir dir;
};

// The first refresh runs with neither file on disk, the second with only the own one.
TEST_F(VersionFileTest, NoDownloadedCopyKeepsTheOwnOne) {
    EXPECT_EQ(refresh(), VersionFileResult::Missing);
    writeFile(ownFile(), versionDocument("1.2.0"));
    EXPECT_EQ(refresh(), VersionFileResult::OwnOnly);
    EXPECT_EQ(registered(), versionDocument("1.2.0"));
    EXPECT_TRUE(useDownloadedContent());
}

TEST_F(VersionFileTest, NewerOrEqualDownloadedCopyStaysInPlace) {
    // Equal, newer and oversized versions. 1.10.0 beats 1.2.0 because parts compare as numbers,
    // not as text, and 4000000 is held at 2097151, still above 1. Later passes also show that a
    // refresh replaces the document registered by the pass before.
    for (const char* version : {"1.2.0", "1.10.0", "4000000.0.0"}) {
        SCOPED_TRACE(version);
        writeFile(ownFile(), versionDocument("1.2.0"));
        writeFile(downloadedFile(), versionDocument(version));
        EXPECT_EQ(refresh(), VersionFileResult::DownloadedKept);
        EXPECT_EQ(registered(), versionDocument(version));
        EXPECT_EQ(readFile(downloadedFile()), versionDocument(version));
    }
}

TEST_F(VersionFileTest, OlderOrUnreadableVersionIsDiscardedWithoutTheMergeSwitch) {
    // "not a version" has no leading digits and counts as 0. The last part of 1.1.99999999 is held
    // at 2097151; if it spilled into the middle part, the version would look newer than 1.2.0.
    for (const char* downloaded : {"1.1.9", "not a version", "1.1.99999999"}) {
        SCOPED_TRACE(downloaded);
        writeFile(ownFile(), versionDocument("1.2.0"));
        writeFile(downloadedFile(), versionDocument(downloaded));
        EXPECT_EQ(refresh(), VersionFileResult::Discarded);
        EXPECT_FALSE(pathIsFileOrDirectory(downloadedFile()));
        EXPECT_EQ(registered(), versionDocument("1.2.0"));
    }
    // The own file from the last pass is still in place, so only the downloaded one is written:
    // text that does not parse is discarded like an old version.
    writeFile(downloadedFile(), "{ broken");
    EXPECT_EQ(refresh(), VersionFileResult::Discarded);
    EXPECT_FALSE(pathIsFileOrDirectory(downloadedFile()));
    EXPECT_EQ(registered(), versionDocument("1.2.0"));
}

TEST_F(VersionFileTest, OlderDownloadedCopyIsMergedWhenTheSwitchIsOn) {
    setMergeDownloadedData(true);
    writeFile(ownFile(), versionDocument("1.2.0"));
    writeFile(downloadedFile(), R"({"version":"1.1.0","extra":1})");
    EXPECT_EQ(refresh(), VersionFileResult::Merged);
    // The own version replaces 1.1.0 in its place, the downloaded "extra" survives, and "from",
    // found only in the own copy, is added at the end.
    const std::string merged = R"({"version":"1.2.0","extra":1,"from":"x"})";
    EXPECT_EQ(readFile(downloadedFile()), merged);
    EXPECT_EQ(registered(), merged);
}

// The padding alone is as long as the merge limit, so the rest of the document takes it past that.
// The outcome is the same as with the switch off: the downloaded file is deleted.
TEST_F(VersionFileTest, FailedMergeFallsBackToTheOwnCopy) {
    setMergeDownloadedData(true);
    writeFile(ownFile(), versionDocument("1.2.0"));
    // Loads as a resource but is beyond what the merge reads.
    writeFile(downloadedFile(), R"({"version":"1.0.0","pad":")" + std::string(kMaxMergedDocumentBytes, 'p') + "\"}");
    EXPECT_EQ(refresh(), VersionFileResult::Discarded);
    EXPECT_FALSE(pathIsFileOrDirectory(downloadedFile()));
    EXPECT_EQ(registered(), versionDocument("1.2.0"));
}

// The result tells what became of the downloaded file, not which copy is registered: 1.3.0 is
// newer and stays on disk, yet the own 1.2.0 is registered because downloaded content is switched
// off.
TEST_F(VersionFileTest, OwnFirstModeIsRestoredWithTheOwnCopyRegistered) {
    setUseDownloadedContent(false);
    writeFile(ownFile(), versionDocument("1.2.0"));
    writeFile(downloadedFile(), versionDocument("1.3.0"));
    EXPECT_EQ(refresh(), VersionFileResult::DownloadedKept);
    EXPECT_FALSE(useDownloadedContent());
    EXPECT_EQ(registered(), versionDocument("1.2.0"));
    EXPECT_TRUE(pathIsFileOrDirectory(downloadedFile()));
}

// With no own version to compare against, even 0.0.1 is not treated as older, and the downloaded
// copy is the one registered.
TEST_F(VersionFileTest, OwnCopyWithoutVersionComparesNothing) {
    writeFile(ownFile(), R"({"name":"data"})");
    writeFile(downloadedFile(), versionDocument("0.0.1"));
    EXPECT_EQ(refresh(), VersionFileResult::NoOwnVersion);
    EXPECT_EQ(registered(), versionDocument("0.0.1"));
}

} // namespace
} // namespace ql::test
