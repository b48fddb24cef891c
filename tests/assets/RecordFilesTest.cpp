/*
 * Writes small records to a temporary directory as JSON and as compact bytes, then loads them back
 * through the record file functions. One test covers the round trip, for a record and for a bare
 * walking function. The other feeds in damaged, absent and oversized files and expects a failed
 * result naming the path and reason, with the target record unchanged.
 */
#include "assets/RecordFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "reflection/FieldVisitor.h"
#include "reflection/RecordCodec.h"

namespace ql {
namespace {

class ScoreRecord : public SerializableRecord {
public:
    int32_t score = 0;
    String name;
    // Each field is assigned from what the visitor returns, so this one walk serves both writing
    // and reading. The visiting order matters to the cut-off file below, where score comes before
    // name.
    void describe(FieldVisitor& v) override {
        score = v.visitInt(score, "score", 0);
        name = v.visitString(name, "name", String());
    }
};

std::string compactBytes(ScoreRecord& record) {
    ByteStream stream(0);
    record.encode(stream);
    // The length is passed along because the encoding is binary and may contain zero bytes, which
    // would end a plain C string early.
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

TEST(RecordFiles, RecordsReadFromTheirJsonAndCompactFiles) {
    test::TempDir dir;
    ScoreRecord stored;
    stored.score = 41;
    stored.name = "Mira";
    ASSERT_TRUE(test::writeFile(dir.file("score.json"), std::string(stored.toJsonText().view())));
    ASSERT_TRUE(test::writeFile(dir.file("score.bin"), compactBytes(stored)));

    ScoreRecord fromJson;
    const RecordFileResult json = loadReflectedDocument(fromJson, nullptr, dir.file("score.json"), false);
    EXPECT_TRUE(json.ok);
    EXPECT_TRUE(json.error.isEmpty());
    EXPECT_EQ(fromJson.score, 41);
    EXPECT_EQ(fromJson.name, String("Mira"));

    ScoreRecord fromBytes;
    EXPECT_TRUE(loadBinaryRecord(fromBytes, dir.file("score.bin")).ok);
    EXPECT_EQ(fromBytes.score, 41);
    EXPECT_EQ(fromBytes.name, String("Mira"));

    // Any walked object reads the same way.
    int32_t score = 0;
    const RecordFileResult walked = loadReflectedDocument(
        [&](FieldVisitor& v) { score = v.visitInt(score, "score", 0); }, nullptr, dir.file("score.json"), false);
    EXPECT_TRUE(walked.ok);
    EXPECT_EQ(score, 41);
}

TEST(RecordFiles, AFailedReadIsReportedWithItsPathAndLeavesTheRecordAsItWas) {
    test::TempDir dir;
    ScoreRecord stored;
    stored.score = 77;
    stored.name = "a name long enough to be cut off";
    const std::string bytes = compactBytes(stored);
    // Dropping the last 6 bytes leaves the score intact and the name incomplete, so decoding fails
    // halfway through the record.
    ASSERT_TRUE(test::writeFile(dir.file("cut.bin"), bytes.substr(0, bytes.size() - 6)));
    ASSERT_TRUE(test::writeFile(dir.file("array.json"), "[1, 2]"));
    ASSERT_TRUE(test::writeFile(dir.file("broken.json"), "{\"score\": 5, "));
    ASSERT_TRUE(test::writeFile(dir.file("empty.json"), ""));
    ASSERT_TRUE(test::writeFile(dir.file("huge.bin"), "x"));
    // Extends the one-byte file to one byte past the limit without writing that much data.
    ASSERT_EQ(::truncate(dir.file("huge.bin").c_str(), static_cast<off_t>(kMaxRecordFileBytes + 1)), 0);
    struct Case {
        const char* file;
        bool binary;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.json", false, "cannot be opened"},
        {"cut.bin", true, "does not decode"}, // the score is read before the name runs out
        {"array.json", false, "does not hold a JSON object"},
        {"broken.json", false, "is not JSON"},
        {"empty.json", false, "is not JSON"},
        {"huge.bin", true, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScoreRecord target;
        // These values differ from both the defaults and the stored 77, so a reset or a
        // half-applied read would show in the checks below.
        target.score = 3;
        target.name = "kept";
        RecordFileResult result;
        // A failed load logs exactly one error, besides returning it in the result.
        EXPECT_EQ(test::errorsDuring([&] { result = loadReflectedDocument(target, nullptr, dir.file(c.file), c.binary); }), 1);
        EXPECT_FALSE(result.ok);
        const std::string error(result.error.view());
        EXPECT_NE(error.find(dir.file(c.file)), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // For cut.bin this shows that a score already decoded is not left in the target when the
        // name fails.
        EXPECT_EQ(target.score, 3);
        EXPECT_EQ(target.name, String("kept"));
    }
}

} // namespace
} // namespace ql
