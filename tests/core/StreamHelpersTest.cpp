/*
 * Checks the stream helpers, the bit reader, the pointer slot helpers and the elapsed-time helpers
 * through their visible results. Stream cases write first, then rewind or build a second stream
 * over the bytes, and read in the order of writing. Cases about reported errors run a lambda under
 * a counter, or under a hook that also keeps the texts. That hook is global and its text list is
 * static, so each capture clears the list first and puts the previous hook back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BitStream.h"
#include "core/ByteStream.h"
#include "core/ElapsedTime.h"
#include "LogCapture.h"
#include "core/PointerSlots.h"
#include "core/StreamHelpers.h"
#include "core/Time.h"

namespace ql {
namespace {

TEST(StreamHelpers, OptionalLongIdRoundTripAndChecksum) {
    ByteStream stream;
    const LongId id(-5, 123456);
    writeOptionalLongId(stream, &id);
    writeOptionalLongId(stream, nullptr);
    stream.writeVarInt(77);
    stream.writeInt(-9);

    // A checksum-only sink folds the same values.
    ChecksumSink sink;
    writeOptionalLongId(sink, &id);
    writeOptionalLongId(sink, nullptr);
    sink.writeVarInt(77);
    sink.writeInt(-9);
    EXPECT_EQ(sink.getChecksum(), stream.getChecksum());

    // Reading starts again at the first byte, so the reads below must follow the order of the
    // writes: id, null, 77, -9.
    stream.rewindForReading();
    std::unique_ptr<LongId> read = readOptionalLongId(stream);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, id);
    EXPECT_EQ(readOptionalLongId(stream), nullptr);
    int32_t a = 0;
    int32_t b = 0;
    readVarIntInto(&a, stream);
    readIntInto(&b, stream);
    EXPECT_EQ(a, 77);
    EXPECT_EQ(b, -9);
    EXPECT_FALSE(stream.hasFailed());
}

TEST(StreamHelpers, TruncatedOptionalLongIdGivesNull) {
    ByteStream full;
    const LongId id(1000000, 2000000);
    writeOptionalLongId(full, &id);
    // Leaving out the last byte makes the id incomplete. The null result alone would also fit a
    // stored null, so the failure flag is what tells the two apart.
    ByteStream cut(full.getData(), full.getLength() - 1);
    EXPECT_EQ(readOptionalLongId(cut), nullptr);
    EXPECT_TRUE(cut.hasFailed());
}

TEST(StreamHelpers, CheckedWritesReportOutOfRangeValues) {
    const struct {
        bool isShort;
        int32_t value;
        int reports;
    } cases[] = {
        {false, 0, 0}, {false, 255, 0}, {false, 256, 1}, {false, -1, 1},
        {true, 0, 0},  {true, 65535, 0}, {true, 65536, 1}, {true, -1, 1},
    };
    for (const auto& c : cases) {
        ByteStream stream;
        CheckedByteWriter writer(stream);
        EXPECT_EQ(test::errorsDuring([&] {
                      if (c.isShort) {
                          writer.writeShortChecked(c.value);
                      } else {
                          writer.writeByteChecked(c.value);
                      }
                  }),
                  c.reports)
            << c.value;
        EXPECT_EQ(stream.getLength(), c.isShort ? 2 : 1) << c.value; // written all the same
    }
}

TEST(BitStream, ReadsLeastSignificantBitFirstAndStopsAtTheEnd) {
    const uint8_t bytes[] = {0xB5, 0x0F}; // 1011 0101, 0000 1111
    BitStream bits(bytes, sizeof(bytes));
    EXPECT_EQ(bits.readBits(0), 0u);
    EXPECT_EQ(bits.readBits(-3), 0u);
    EXPECT_EQ(bits.readBits(3), 0x5u);  // bits 0..2 of 0xB5: 1, 0, 1
    EXPECT_EQ(bits.readBits(7), 0x76u); // bits 3..7 of 0xB5 (0b10110), then bits 0..1 of 0x0F above them
    // 3 + 7 = 10 bits are consumed, which is one whole byte and 2 bits of the next.
    EXPECT_EQ(bits.bytePosition(), 1u);
    EXPECT_EQ(bits.bitPosition(), 2);
    EXPECT_FALSE(bits.hasFailed());
    EXPECT_EQ(bits.readBits(10), 0x3u); // six bits remain: 0b000011
    EXPECT_TRUE(bits.hasFailed());
    EXPECT_EQ(bits.readBits(1), 0u);

    const uint8_t word[] = {0x78, 0x56, 0x34, 0x12, 0xFF};
    BitStream wide(word, sizeof(word));
    // The first byte supplies the lowest 8 bits, so 78 56 34 12 reads as 0x12345678 and the 0xFF
    // stays out of the result.
    EXPECT_EQ(wide.readBits(40), 0x12345678u); // at most 32 bits
}

// The texts the checks hand to the error hook, in order.
std::vector<std::string>& hookedTexts() {
    // The list is static because the hook lambda captures nothing and needs another way to reach
    // it.
    static std::vector<std::string> texts;
    return texts;
}

// Runs f with an error hook that keeps the texts; returns them.
template <typename F>
std::vector<std::string> hookedDuring(F&& f) {
    hookedTexts().clear();
    const ErrorHook previous = errorHook();
    // A null text is replaced before the string is built, since constructing a std::string from
    // null is undefined.
    setErrorHook([](const char* text) { hookedTexts().emplace_back(text != nullptr ? text : "(null)"); });
    test::errorsDuring(f);
    setErrorHook(previous);
    // The list is returned by reference inside but copied out here, so a later capture cannot
    // change this result.
    return hookedTexts();
}

TEST(PointerSlots, SetChildOnceReportsTheSecondStoreWithAnEmptyTextAndKeepsIt) {
    int a = 1;
    int b = 2;
    int* slot = nullptr;
    EXPECT_EQ(test::errorsDuring([&] { setChildOnce(slot, &a); }), 0);
    // The expected list holds one empty string, meaning one report without text, which differs
    // from an empty list.
    EXPECT_EQ(hookedDuring([&] { setChildOnce(slot, &b); }), std::vector<std::string>{""});
    EXPECT_EQ(slot, &b);

    int* checked = &a;
    EXPECT_EQ(test::errorsDuring([&] { setCheckedPointer(checked, static_cast<int*>(nullptr)); }), 1);
    EXPECT_EQ(checked, nullptr);
}

// A {data, int, int} record reports a null data pointer with an empty text; an attached object's null value
// is reported and its value kept; the placeholder reports and gives 42.
TEST(PointerSlots, CheckedHoldersReportWhatIsMissing) {
    int data = 3;
    EXPECT_EQ(test::errorsDuring([&] { CheckedDataRecord<int> record(&data, 4, 5); EXPECT_EQ(record.second, 5); }), 0);
    EXPECT_EQ(hookedDuring([&] {
                  CheckedDataRecord<int> record(nullptr, 4, 5);
                  EXPECT_EQ(record.data, nullptr);
                  EXPECT_EQ(record.first, 4);
              }),
              std::vector<std::string>{""});

    struct Attached final : IAttachedValue {
        void* value = nullptr;
        int asked = 0;
        void* attachedValue() override {
            ++asked;
            return value;
        }
    };
    const struct {
        bool hasValue;
        int reports;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases) {
        Attached object;
        object.value = c.hasValue ? &data : nullptr;
        // The holder starts non-null, so finding null in it later proves that the null value was
        // really stored.
        void* holder = &object;
        EXPECT_EQ(test::errorsDuring([&] { attachChecked(holder, object); }), c.reports) << c.hasValue;
        EXPECT_EQ(holder, object.value) << c.hasValue;
        // The object is new in each round, so a single attachChecked call accounts for both
        // requests.
        EXPECT_EQ(object.asked, 2) << c.hasValue;
    }

    int32_t given = 0;
    EXPECT_EQ(test::errorsDuring([&] { given = placeholderOperation(); }), 1);
    EXPECT_EQ(given, 42);
}

TEST(ElapsedTime, SecondsAndMillisecondsSinceATick) {
    const int64_t nanosecondsPerSecond = 1000000000;
    // Ticks are nanoseconds; multiplying before dividing keeps the half: 5 * 1000000000 / 2 =
    // 2500000000.
    const int64_t twoAndAHalfSecondsAgo = getTimeTicks() - 5 * nanosecondsPerSecond / 2;
    EXPECT_EQ(elapsedSecondsSince(twoAndAHalfSecondsAgo), 2);
    // Time goes on between the two tick readings, so 2500 is a lower bound rather than an exact
    // value.
    EXPECT_GE(elapsedMillisecondsSince(twoAndAHalfSecondsAgo), 2500);
    EXPECT_NEAR(elapsedSecondsSinceF(twoAndAHalfSecondsAgo), 2.5f, 0.5f);
    // The difference is just above -2.5 seconds; rounding down would give -3 instead.
    EXPECT_EQ(elapsedSecondsSince(getTimeTicks() + 5 * nanosecondsPerSecond / 2), -2); // truncated toward 0
}

} // namespace
} // namespace ql
