#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "core/Hash.h"
#include "data/ByteUtils.h"
#include "data/RatingUpdate.h"

namespace ql::test {
namespace {

// The stored form of `values` (see RatingUpdate.h), with a hook that damages the plain fields first.
struct RatingTableFile {
    RatingTableValues values = ratingExpectedResults();
    uint8_t version = 1;
    uint32_t count = 2 * kRatingDifferenceLimit + 1;
    uint32_t seed = 0x12345678u;
    bool badChecksum = false;

    std::string bytes() const {
        ByteWriter head;
        for (char c : std::string("QLRT")) {
            head.writeByte(c);
        }
        head.writeByte(version);
        head.writeUInt32(seed);
        head.writeUInt16(static_cast<int32_t>(count));
        ByteWriter plain;
        ByteWriter body;
        body.scramble = true;
        body.state = seed;
        for (int32_t v : values) {
            plain.writeUInt32(static_cast<uint32_t>(v));
            body.writeUInt32(static_cast<uint32_t>(v));
        }
        uint32_t crc = 0;
        crc32Update(plain.bytes.data(), static_cast<uint32_t>(plain.bytes.count()), &crc);
        ByteWriter tail;
        tail.writeUInt32(badChecksum ? crc ^ 1u : crc);
        std::string out;
        for (const ByteWriter* part : {&head, &body, &tail}) {
            out.append(reinterpret_cast<const char*>(part->bytes.data()), static_cast<size_t>(part->bytes.count()));
        }
        return out;
    }
};

class RatingTableTest : public ::testing::Test {
protected:
    // Another test of the process may have loaded a data set, which installs the shipped table.
    void SetUp() override { resetRatingTable(); }
    void TearDown() override { resetRatingTable(); }

    static bool read(const std::string& bytes, RatingTableValues& out, String& failure) {
        return readRatingTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, failure);
    }
};

TEST_F(RatingTableTest, TheSampleFileDeciphersToTheExpectedResults) {
    const std::string bytes = readFile(sourcePath("content/data/rating_table.bin"));
    RatingTableValues values{};
    String failure;
    ASSERT_TRUE(read(bytes, values, failure)) << failure.c_str();
    EXPECT_EQ(values, ratingExpectedResults());
    EXPECT_EQ(values[0], 9968);                        // the opponent 1000 below: almost sure to win
    EXPECT_EQ(values[kRatingDifferenceLimit], 5000);   // even
    EXPECT_EQ(values[2 * kRatingDifferenceLimit], 32); // the opponent 1000 above
}

TEST_F(RatingTableTest, DamagedBytesAreRefusedAndTheTableKept) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* reason;
    };
    const auto made = [](const std::function<void(RatingTableFile&)>& change) {
        return [change] {
            RatingTableFile file;
            change(file);
            return file.bytes();
        };
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "bytes"},
        {"cut short", [] { return RatingTableFile().bytes().substr(0, kRatingTableBytes - 1); }, "bytes"},
        {"one byte more", [] { return RatingTableFile().bytes() + '\0'; }, "bytes"},
        {"other magic", [] { std::string b = RatingTableFile().bytes(); b[0] = 'X'; return b; }, "header"},
        {"version 2", made([](RatingTableFile& f) { f.version = 2; }), "header"},
        {"count 2000", made([](RatingTableFile& f) { f.count = 2000; }), "2000 values"},
        {"checksum", made([](RatingTableFile& f) { f.badChecksum = true; }), "checksum"},
        {"a flipped value byte", [] { std::string b = RatingTableFile().bytes(); b[500] ^= 0x10; return b; },
         "checksum"},
        {"a value above 10000", made([](RatingTableFile& f) { f.values[0] = 10001; }), "-1000"},
        {"a negative value", made([](RatingTableFile& f) { f.values.back() = -1; }), "1000 is out"},
        {"a value rising", made([](RatingTableFile& f) { f.values[1500] = f.values[1499] + 1; }), "500 is out"},
    };
    for (const Case& c : cases) {
        RatingTableValues values{};
        values[7] = 42;
        String failure;
        EXPECT_FALSE(read(c.bytes(), values, failure)) << c.what;
        EXPECT_NE(std::string(failure.c_str()).find(c.reason), std::string::npos) << c.what << ": " << failure.c_str();
        EXPECT_EQ(values[7], 42) << c.what; // nothing written
    }
}

TEST_F(RatingTableTest, AnInstalledFileDrivesTheUpdatesAndADamagedOneLeavesThem) {
    TempDir dir;
    RatingTableFile flat;
    flat.values.fill(2500); // every game counted as a quarter expected
    ASSERT_TRUE(writeFile(dir.file("flat.bin"), flat.bytes()));
    RatingTableFile damaged;
    damaged.badChecksum = true;
    ASSERT_TRUE(writeFile(dir.file("damaged.bin"), damaged.bytes()));

    const int32_t computed = updateRating(true, 1000, 1000, 32);
    EXPECT_EQ(computed, 1016); // half expected: half the factor
    EXPECT_FALSE(installRatingTable(dir.file("missing.bin")));
    EXPECT_FALSE(ratingTableInstalled());

    ASSERT_TRUE(installRatingTable(dir.file("flat.bin")));
    EXPECT_TRUE(ratingTableInstalled());
    EXPECT_EQ(updateRating(true, 1000, 1000, 32), 1024);
    EXPECT_EQ(updateRating(false, 1000, 3000, 32), 1000 - 8);

    EXPECT_FALSE(installRatingTable(dir.file("damaged.bin")));
    EXPECT_EQ(updateRating(true, 1000, 1000, 32), 1024); // the flat table stays
    resetRatingTable();
    EXPECT_EQ(updateRating(true, 1000, 1000, 32), computed);
}

} // namespace
} // namespace ql::test
