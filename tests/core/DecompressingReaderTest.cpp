// Behaviour shared by both decompressing readers, run over real LZMA and real Zstandard content.

#include "core/DecompressingReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CompressionTestSupport.h"
#include "core/CompressedStream.h"
#include "core/Log.h"
#include "core/ZstdStream.h"

namespace ql {
namespace {

using test::Bytes;

// Zstd: a frame that declares its size (small enough to be decoded into one buffer, block by block);
// ZstdStreamed: one that does not, so that the reader does not know the content's size (its blocks bound
// it, so it is decoded like the declared one).
enum class Codec { Lzma, Zstd, ZstdStreamed };

std::string codecName(Codec codec) {
    return codec == Codec::Lzma ? "Lzma" : codec == Codec::Zstd ? "Zstd" : "ZstdStreamed";
}

// Whether the content's size is known to the reader (and so bounds the counts exactly).
bool declaresSize(Codec codec) {
    return codec != Codec::ZstdStreamed;
}

Bytes compress(Codec codec, const Bytes& data, bool checksum = false) {
    if (codec == Codec::Lzma) {
        test::LzmaOptions options;
        options.level = 1;
        return test::lzmaFile(data, options);
    }
    test::ZstdOptions options;
    options.declareSize = codec == Codec::Zstd;
    options.checksum = checksum;
    return test::zstdFrame(data, options);
}

std::unique_ptr<DecompressingReader> openReader(Codec codec, const MappedBuffer& file) {
    if (codec == Codec::Lzma) {
        auto stream = std::make_unique<CompressedStream>();
        stream->open(file, false, false);
        return stream;
    }
    return std::make_unique<ZstdStream>(file, ZstdStream::kDefaultMaxWindowLog, false);
}

// Content long enough for several 64 KiB and two 256 KiB windows, compressed once per process.
constexpr size_t kContentSize = 600000;
const Bytes& content() {
    static const Bytes bytes = test::makeContent(kContentSize, 7);
    return bytes;
}
const Bytes& compressed(Codec codec) {
    static const Bytes lzma = compress(Codec::Lzma, content());
    static const Bytes zstd = compress(Codec::Zstd, content());
    static const Bytes streamed = compress(Codec::ZstdStreamed, content());
    return codec == Codec::Lzma ? lzma : codec == Codec::Zstd ? zstd : streamed;
}

// The expected results of the reads, taken from the content itself.
class Reference {
public:
    explicit Reference(const Bytes& bytes) : bytes_(bytes) {}
    uint32_t take(int n) { // n little-endian bytes
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            value |= static_cast<uint32_t>(bytes_[position_++]) << (8 * i);
        }
        return value;
    }
    const uint8_t* at() const { return bytes_.data() + position_; }
    void skip(size_t n) { position_ += n; }
    size_t position() const { return position_; }

private:
    const Bytes& bytes_;
    size_t position_ = 0;
};

enum class Kind {
    U8, Int16, U24, Int32, Bool, Int16s, Int32s, Bytes, Int16Array, Int32Array, ByteArray, Mapped,
};
struct KindCase {
    Kind kind;
    const char* name;
    int width; // bytes one read takes
};
constexpr int kBulkCount = 5;
const KindCase kKinds[] = {
    {Kind::U8, "U8", 1},
    {Kind::Int16, "Int16", 2},
    {Kind::U24, "U24", 3},
    {Kind::Int32, "Int32", 4},
    {Kind::Bool, "Bool", 1},
    {Kind::Int16s, "Int16s", 2 * kBulkCount},
    {Kind::Int32s, "Int32s", 4 * kBulkCount},
    {Kind::Bytes, "Bytes", kBulkCount},
    {Kind::Int16Array, "Int16Array", 2 * kBulkCount},
    {Kind::Int32Array, "Int32Array", 4 * kBulkCount},
    {Kind::ByteArray, "ByteArray", kBulkCount},
    {Kind::Mapped, "MappedBuffer", kBulkCount},
};

// Performs one read of the kind and checks it against the reference.
void readAndCheck(Kind kind, DecompressingReader& reader, Reference& expected) {
    const size_t at = expected.position();
    SCOPED_TRACE("content offset " + std::to_string(at));
    switch (kind) {
    case Kind::U8:
        EXPECT_EQ(reader.readU8(), static_cast<int>(expected.take(1)));
        break;
    case Kind::Int16:
        EXPECT_EQ(reader.readInt16(), static_cast<int16_t>(expected.take(2)));
        break;
    case Kind::U24:
        EXPECT_EQ(reader.readU24(), static_cast<int>(expected.take(3)));
        break;
    case Kind::Int32:
        EXPECT_EQ(reader.readInt32(), static_cast<int32_t>(expected.take(4)));
        break;
    case Kind::Bool:
        EXPECT_EQ(reader.readBool(), expected.take(1) == 1);
        break;
    case Kind::Int16s: {
        int16_t values[kBulkCount];
        reader.readInt16s(kBulkCount, values);
        for (int16_t value : values) {
            EXPECT_EQ(value, static_cast<int16_t>(expected.take(2)));
        }
        break;
    }
    case Kind::Int32s: {
        int32_t values[kBulkCount];
        reader.readInt32s(kBulkCount, values);
        for (int32_t value : values) {
            EXPECT_EQ(value, static_cast<int32_t>(expected.take(4)));
        }
        break;
    }
    case Kind::Bytes: {
        char values[kBulkCount];
        reader.readBytes(kBulkCount, values);
        EXPECT_EQ(std::memcmp(values, expected.at(), kBulkCount), 0);
        expected.skip(kBulkCount);
        break;
    }
    case Kind::Int16Array: {
        std::unique_ptr<int16_t[]> values(reader.readInt16Array(kBulkCount));
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < kBulkCount; ++i) {
            EXPECT_EQ(values[i], static_cast<int16_t>(expected.take(2)));
        }
        break;
    }
    case Kind::Int32Array: {
        std::unique_ptr<int32_t[]> values(reader.readInt32Array(kBulkCount));
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < kBulkCount; ++i) {
            EXPECT_EQ(values[i], static_cast<int32_t>(expected.take(4)));
        }
        break;
    }
    case Kind::ByteArray: {
        std::unique_ptr<char[]> values(reader.readByteArray(kBulkCount));
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(std::memcmp(values.get(), expected.at(), kBulkCount), 0);
        expected.skip(kBulkCount);
        break;
    }
    case Kind::Mapped: {
        const MappedBuffer buffer = reader.readMappedBuffer(kBulkCount);
        ASSERT_EQ(buffer.length(), static_cast<uint64_t>(kBulkCount));
        EXPECT_EQ(std::memcmp(buffer.data(), expected.at(), kBulkCount), 0);
        expected.skip(kBulkCount);
        break;
    }
    }
}

// Skips forward to `target` with bulk reads, checking the bytes on the way. The pieces stay below the
// size from which a reader may decode straight into the caller's buffer, so that the windows keep their
// places.
void skipTo(size_t target, DecompressingReader& reader, Reference& expected) {
    std::vector<char> chunk;
    while (expected.position() < target) {
        const size_t n = std::min<size_t>(target - expected.position(), DecompressingReader::kDirectReadMinimum - 1);
        chunk.resize(n);
        reader.readBytes(static_cast<int>(n), chunk.data());
        ASSERT_EQ(std::memcmp(chunk.data(), expected.at(), n), 0) << "at " << expected.position();
        expected.skip(n);
    }
}

class DecompressingReaderTest : public testing::TestWithParam<Codec> {
protected:
    Codec codec() const { return GetParam(); }
    MappedBuffer file() const { return test::bufferOf(compressed(codec())); }
};

TEST_P(DecompressingReaderTest, ChunkedReadsGiveTheContentAndStopAtItsEnd) {
    auto reader = openReader(codec(), file());
    ASSERT_FALSE(reader->hasFailed());
    EXPECT_EQ(reader->bytesLeft(), declaresSize(codec()) ? kContentSize : ZstdStream::kMaxContentSize);
    Bytes out(kContentSize);
    const int chunks[] = {1, 7, 4096, 70000, 3, 262144, 65536};
    size_t done = 0;
    for (int i = 0; done < kContentSize; ++i) {
        const int n = static_cast<int>(std::min<size_t>(chunks[i % 7], kContentSize - done));
        reader->readBytes(n, reinterpret_cast<char*>(out.data() + done));
        done += static_cast<size_t>(n);
    }
    EXPECT_FALSE(reader->hasFailed());
    EXPECT_TRUE(out == content());
    if (declaresSize(codec())) {
        EXPECT_EQ(reader->bytesLeft(), 0u);
    }

    // One value more is past the end: zero, and a failure from then on.
    EXPECT_EQ(reader->readInt32(), 0);
    EXPECT_TRUE(reader->hasFailed());
    EXPECT_EQ(reader->readU8(), 0);
}

TEST_P(DecompressingReaderTest, ReadAvailableStopsAtTheEndWithoutFailing) {
    auto reader = openReader(codec(), file());
    Bytes out(kContentSize + 1000);
    uint64_t total = 0;
    for (uint64_t got = 1; got > 0; total += got) {
        got = reader->readAvailable(out.data() + total, std::min<uint64_t>(100000, out.size() - total));
    }
    EXPECT_EQ(total, kContentSize);
    out.resize(kContentSize);
    EXPECT_TRUE(out == content());
    EXPECT_TRUE(reader->reachedEnd());
    EXPECT_FALSE(reader->hasFailed());
    EXPECT_EQ(reader->bytesLeft(), 0u);
    EXPECT_EQ(reader->readU8(), 0); // the value reads still treat the end as a failure
    EXPECT_TRUE(reader->hasFailed());

    // Truncated content: fewer bytes, and a failure.
    const Bytes& whole = compressed(codec());
    auto cut = openReader(codec(), test::bufferOf(whole.data(), whole.size() / 2));
    Bytes some(kContentSize);
    EXPECT_LT(cut->readAvailable(some.data(), some.size()), kContentSize);
    EXPECT_TRUE(cut->hasFailed());
    EXPECT_FALSE(cut->reachedEnd());
}

TEST_P(DecompressingReaderTest, ReadsOfEveryKindAcrossWindowBoundaries) {
    // Windows end at multiples of 64 KiB (LZMA) or 256 KiB (streamed Zstandard; a small declared frame is
    // one window): every read kind is started at each offset from 0 to its width before each boundary.
    for (const KindCase& kind : kKinds) {
        for (int before = 0; before <= kind.width; ++before) {
            SCOPED_TRACE(std::string(kind.name) + ", bytes before the boundary: " + std::to_string(before));
            auto reader = openReader(codec(), file());
            Reference expected(content());
            // LZMA windows repeat every 64 KiB: five of them are enough there.
            const size_t last = codec() == Codec::Lzma ? 5 * 65536 : kContentSize - 64;
            for (size_t boundary = 65536; boundary <= last; boundary += 65536) {
                skipTo(boundary - static_cast<size_t>(before), *reader, expected);
                readAndCheck(kind.kind, *reader, expected);
            }
            EXPECT_FALSE(reader->hasFailed());
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST_P(DecompressingReaderTest, ValuesAreLittleEndianWithTheirSignedness) {
    const Bytes data = {0xFE, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF};
    auto reader = openReader(codec(), test::bufferOf(compress(codec(), data)));
    EXPECT_EQ(reader->readInt16(), -2);
    EXPECT_EQ(reader->readU8(), 254);
    EXPECT_EQ(reader->readU24(), 0x030201);
    EXPECT_FALSE(reader->readBool()); // 02
    EXPECT_TRUE(reader->readBool());  // 01
    EXPECT_EQ(reader->readInt32(), INT_MIN);
    EXPECT_EQ(reader->readU24(), 0xFFFFFF);
    EXPECT_EQ(reader->readMappedBuffer(0).length(), 0u);
    std::unique_ptr<int32_t[]> none(reader->readInt32Array(0));
    EXPECT_NE(none, nullptr);
    EXPECT_FALSE(reader->hasFailed());
}

TEST_P(DecompressingReaderTest, RefusedCountsFailWithoutAllocatingOrWriting) {
    struct CountCase {
        const char* name;
        int count;
    };
    const CountCase cases[] = {
        {"negative", -1},
        {"most negative", INT_MIN},
        {"beyond the content", static_cast<int>(kContentSize) + 1},
        {"absurd", INT_MAX},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.count == static_cast<int>(kContentSize) + 1 && !declaresSize(codec())) {
            continue; // an unknown size is bounded by the cap only
        }
        auto reader = openReader(codec(), file());
        EXPECT_EQ(reader->readByteArray(c.count), nullptr);
        EXPECT_TRUE(reader->hasFailed());

        auto fresh = openReader(codec(), file());
        EXPECT_EQ(fresh->readInt32Array(c.count), nullptr);
        EXPECT_EQ(fresh->readInt16Array(c.count), nullptr);
        EXPECT_EQ(fresh->readMappedBuffer(c.count).length(), 0u);
        int32_t sentinel[2] = {0x11223344, 0x55667788};
        fresh->readInt32s(c.count, sentinel);
        fresh->readBytes(c.count, reinterpret_cast<char*>(sentinel));
        EXPECT_EQ(sentinel[0], 0x11223344); // nothing written
        EXPECT_TRUE(fresh->hasFailed());
    }
    // The whole rest of the content is a count that is still served.
    auto reader = openReader(codec(), file());
    std::unique_ptr<char[]> all(reader->readByteArray(static_cast<int>(kContentSize)));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::memcmp(all.get(), content().data(), kContentSize), 0);
    EXPECT_FALSE(reader->hasFailed());
}

TEST_P(DecompressingReaderTest, ABulkReadBeyondTheRest) {
    const Bytes data = {1, 2, 3, 4, 5, 6};
    auto reader = openReader(codec(), test::bufferOf(compress(codec(), data)));
    EXPECT_EQ(reader->readInt16(), 0x0201);
    // Four bytes left: eight are refused up front where the size is known; otherwise the four are served
    // and the rest is zeros.
    int32_t values[2] = {-1, -1};
    reader->readInt32s(2, values);
    EXPECT_EQ(values[0], declaresSize(codec()) ? -1 : 0x06050403);
    EXPECT_EQ(values[1], declaresSize(codec()) ? -1 : 0);
    EXPECT_TRUE(reader->hasFailed());
    EXPECT_EQ(reader->readInt32(), 0);
}

TEST_P(DecompressingReaderTest, TruncatedContentFailsAtEveryCut) {
    const Bytes& whole = compressed(codec());
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < 24; ++cut) {
        cuts.push_back(cut);
    }
    for (size_t cut = 24; cut < whole.size(); cut += whole.size() / 37) {
        cuts.push_back(cut);
    }
    for (size_t back = 1; back <= 12; ++back) {
        cuts.push_back(whole.size() - back);
    }
    Bytes out(kContentSize);
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
        auto reader = openReader(codec(), test::bufferOf(whole.data(), cut));
        if (!reader->hasFailed()) {
            std::fill(out.begin(), out.end(), 0xAA);
            for (size_t done = 0; done < kContentSize; done += 50000) {
                const size_t n = std::min<size_t>(50000, kContentSize - done);
                reader->readBytes(static_cast<int>(n), reinterpret_cast<char*>(out.data() + done));
            }
        }
        EXPECT_TRUE(reader->hasFailed());
        // What was served is the content, and zeros after the failure.
        size_t good = 0;
        while (good < kContentSize && out[good] == content()[good]) {
            ++good;
        }
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(good), out.end(),
                                [](uint8_t b) { return b == 0 || b == 0xAA; }));
    }
}

TEST_P(DecompressingReaderTest, FlippedBitsFailCleanlyOrDecodeWithinTheDeclaredSize) {
    // LZMA carries no checksum, so a flip may decode to other bytes: reading the declared size then either
    // completes or fails cleanly (the sanitizers watch the buffers). A Zstandard frame with its checksum
    // either fails or gives the original bytes.
    const Bytes data(content().begin(), content().begin() + 150000);
    const Bytes whole = compress(codec(), data, true);
    int failures = 0;
    int flips = 0;
    Bytes out(data.size());
    for (size_t at = 0; at < whole.size(); at += std::max<size_t>(1, whole.size() / 97)) {
        SCOPED_TRACE("flip at " + std::to_string(at));
        Bytes bad = whole;
        bad[at] ^= static_cast<uint8_t>(1u << (at % 8));
        auto reader = openReader(codec(), test::bufferOf(bad));
        ++flips;
        if (!reader->hasFailed()) {
            const uint64_t left = std::min<uint64_t>(reader->bytesLeft(), data.size());
            reader->readBytes(static_cast<int>(left), reinterpret_cast<char*>(out.data()));
        }
        const bool failed = reader->hasFailed();
        failures += failed ? 1 : 0;
        if (codec() != Codec::Lzma && !failed) {
            EXPECT_TRUE(out == data);
        }
        reader->readU8(); // past the end, or into whatever the flip made of the rest
        EXPECT_TRUE(reader->hasFailed());
    }
    EXPECT_GT(failures, flips / 2) << failures << " of " << flips << " flips detected";
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecompressingReaderTest, testing::Values(Codec::Lzma, Codec::Zstd, Codec::ZstdStreamed),
                         [](const testing::TestParamInfo<Codec>& info) { return codecName(info.param); });

} // namespace
} // namespace ql
