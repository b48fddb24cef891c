#include "core/ZstdStream.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CompressionTestSupport.h"

namespace ql {
namespace {

using test::Bytes;

Bytes readAll(ZstdStream& stream, size_t size) {
    Bytes out(size);
    stream.readBytes(static_cast<int>(size), reinterpret_cast<char*>(out.data()));
    return out;
}

TEST(ZstdStreamTest, UncompressedSizeIsTheFrameHeadersClaim) {
    const Bytes data = test::makeContent(10000, 2);
    test::ZstdOptions undeclared;
    undeclared.declareSize = false;
    struct Case {
        const char* name;
        Bytes file;
        int64_t size;
    };
    const Case cases[] = {
        {"declared", test::zstdFrame(data), 10000},
        {"not declared", test::zstdFrame(data, undeclared), -1},
        {"not a frame", Bytes(32, 0x41), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZstdStream stream(test::bufferOf(c.file), ZstdStream::kDefaultMaxWindowLog, false);
        EXPECT_EQ(stream.getUncompressedSize(), c.size);
    }
}

TEST(ZstdStreamTest, ContentWithoutADeclaredSizeIsReadToItsEnd) {
    const Bytes data = test::makeContent(300000, 3);
    test::ZstdOptions undeclared;
    undeclared.declareSize = false;
    ZstdStream stream(test::bufferOf(test::zstdFrame(data, undeclared)), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_EQ(stream.bytesLeft(), ZstdStream::kMaxContentSize); // unknown: the cap bounds the counts
    EXPECT_TRUE(readAll(stream, data.size()) == data);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.readU8(), 0);
    EXPECT_TRUE(stream.hasFailed());

    // A reader that does not know the size finds the end with readAvailable.
    ZstdStream again(test::bufferOf(test::zstdFrame(data, undeclared)), ZstdStream::kDefaultMaxWindowLog, false);
    Bytes out(data.size() + 10);
    EXPECT_EQ(again.readAvailable(out.data(), out.size()), data.size());
    EXPECT_TRUE(again.reachedEnd());
    EXPECT_FALSE(again.hasFailed());
    EXPECT_EQ(again.bytesLeft(), 0u);
}

TEST(ZstdStreamTest, FramesBackToBackReadAsOneContent) {
    const Bytes first = test::makeContent(70000, 4);
    const Bytes second = test::makeContent(300000, 5);
    Bytes file = test::zstdFrame(first);
    const Bytes more = test::zstdFrame(second);
    file.insert(file.end(), more.begin(), more.end());
    ZstdStream stream(test::bufferOf(file), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_EQ(stream.getUncompressedSize(), 70000); // the first frame's claim
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_TRUE(readAll(stream, expected.size()) == expected);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(stream.decodedBytes(), expected.size());
}

TEST(ZstdStreamTest, BytesAfterTheFrameFailOnlyWhenRead) {
    const Bytes data = test::makeContent(1000, 6);
    Bytes file = test::zstdFrame(data);
    file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11});
    ZstdStream stream(test::bufferOf(file), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_TRUE(readAll(stream, data.size()) == data);
    EXPECT_FALSE(stream.hasFailed());
    stream.readU8();
    EXPECT_TRUE(stream.hasFailed());
}

TEST(ZstdStreamTest, AFrameNeedingALargerWindowThanAllowedIsRefused) {
    const Bytes data = test::makeContent(3u << 20, 7); // needs a window of 3 or 4 MiB
    const Bytes file = test::zstdFrame(data, {1, false, true, 22});
    struct Case {
        int maxWindowLog;
        bool fails;
    };
    // Streams one after another reuse pooled contexts: each must get its own limit.
    for (const Case c : {Case{20, true}, Case{22, false}, Case{20, true}}) {
        SCOPED_TRACE("window limit 2^" + std::to_string(c.maxWindowLog));
        ZstdStream stream(test::bufferOf(file), c.maxWindowLog, false);
        stream.readInt32();
        EXPECT_EQ(stream.hasFailed(), c.fails);
    }
    ZstdStream refused(test::bufferOf(file), 99, false); // outside what the library accepts
    EXPECT_TRUE(refused.hasFailed());
}

TEST(ZstdStreamTest, AReadOfTheWholeDeclaredContentGivesItOrZeros) {
    // One read taking all of a declared frame, intact or damaged: the content and the end, or zeros and a
    // failure (nothing the decoder wrote before it found the damage is left in the caller's buffer).
    const Bytes data = test::makeContent(200000, 8);
    const Bytes intact = test::zstdFrame(data, {3, true, true, 0});
    Bytes badChecksum = intact;
    badChecksum.back() ^= 0x10; // every block decodes; only the checksum at the very end disagrees
    Bytes badBlock = intact;
    badBlock[badBlock.size() / 2] ^= 0x5A;
    enum class Read { Bytes, Available, AvailableWithRoom, MappedBuffer };
    struct Case {
        const char* name;
        const Bytes* file;
        Read read;
    };
    const Case cases[] = {
        {"intact, readBytes", &intact, Read::Bytes},
        {"intact, readAvailable", &intact, Read::Available},
        {"intact, readAvailable with room to spare", &intact, Read::AvailableWithRoom},
        {"intact, readMappedBuffer", &intact, Read::MappedBuffer},
        {"bad checksum, readBytes", &badChecksum, Read::Bytes},
        {"bad checksum, readAvailable", &badChecksum, Read::Available},
        {"bad checksum, readMappedBuffer", &badChecksum, Read::MappedBuffer},
        {"bad block, readBytes", &badBlock, Read::Bytes},
        {"bad block, readAvailable with room to spare", &badBlock, Read::AvailableWithRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool damaged = c.file != &intact;
        ZstdStream stream(test::bufferOf(*c.file), ZstdStream::kDefaultMaxWindowLog, false);
        Bytes out(data.size() + 10, 0xAA);
        uint64_t got = data.size();
        switch (c.read) {
        case Read::Bytes: stream.readBytes(static_cast<int>(data.size()), reinterpret_cast<char*>(out.data())); break;
        case Read::Available: got = stream.readAvailable(out.data(), data.size()); break;
        case Read::AvailableWithRoom: got = stream.readAvailable(out.data(), out.size()); break;
        case Read::MappedBuffer: {
            const MappedBuffer buffer = stream.readMappedBuffer(static_cast<int>(data.size()));
            ASSERT_EQ(buffer.length(), data.size());
            std::copy(buffer.data(), buffer.data() + buffer.length(), out.begin());
            break;
        }
        }
        EXPECT_EQ(stream.hasFailed(), damaged);
        EXPECT_EQ(got, damaged && c.read != Read::Bytes && c.read != Read::MappedBuffer ? 0u : data.size());
        const Bytes served(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(data.size()));
        EXPECT_TRUE(damaged ? std::all_of(served.begin(), served.end(), [](uint8_t b) { return b == 0; })
                            : served == data);
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(data.size()), out.end(),
                                [](uint8_t b) { return b == 0xAA; }));
        if (!damaged) {
            EXPECT_EQ(stream.bytesLeft(), 0u);
        }
        EXPECT_EQ(stream.readU8(), 0);
        EXPECT_TRUE(stream.hasFailed());
    }
}

TEST(ZstdStreamTest, AReadWithRoomForAllOfAFrameWithoutADeclaredSize) {
    // A read whose buffer can hold whatever the frame's blocks can give takes the frame at once: the content
    // and the end, or nothing (zeros) and a failure when the frame's checksum disagrees.
    const Bytes data = test::makeContent(300000, 11);
    const Bytes intact = test::zstdFrame(data, {3, true, false, 0});
    Bytes damaged = intact;
    damaged.back() ^= 0x01;
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "bad checksum" : "intact");
        ZstdStream stream(test::bufferOf(bad ? damaged : intact), ZstdStream::kDefaultMaxWindowLog, false);
        Bytes out(2 * data.size(), 0xAA);
        const uint64_t got = stream.readAvailable(out.data(), out.size());
        EXPECT_EQ(got, bad ? 0u : data.size());
        EXPECT_EQ(stream.hasFailed(), bad);
        EXPECT_EQ(stream.reachedEnd(), !bad);
        const Bytes served(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(data.size()));
        EXPECT_TRUE(bad ? std::all_of(served.begin(), served.end(), [](uint8_t b) { return b == 0; })
                        : served == data);
        EXPECT_EQ(stream.readAvailable(out.data(), out.size()), 0u);
    }
}

// The declared content size of a frame made by zstdFrame with a four-byte size field, changed by delta.
Bytes withDeclaredSizeMoved(Bytes file, int32_t delta) {
    const uint8_t descriptor = file[4];
    const size_t dictionaryBytes[4] = {0, 1, 2, 4};
    const size_t at = 5 + ((descriptor & 0x20) != 0 ? 0 : 1) + dictionaryBytes[descriptor & 3];
    EXPECT_EQ(descriptor >> 6, 2); // a four-byte size
    uint32_t size = 0;
    std::memcpy(&size, file.data() + at, 4);
    size = static_cast<uint32_t>(static_cast<int64_t>(size) + delta);
    std::memcpy(file.data() + at, &size, 4);
    return file;
}

TEST(ZstdStreamTest, AFrameReadInChunksFailsByItsLastRead) {
    // Reads smaller than a small frame take it block by block. A frame that fails its checksum, a block,
    // or the size it declares fails at the latest on the read of its last bytes (so a loader that checks
    // after its unit sees it); what was served before the failure is the content, and zeros after it. Two
    // full blocks: the last block ends a piece, and the checksum after it must still come with that piece.
    const Bytes data = test::makeContent(2 * ZstdStream::kFramePieceSize, 12);
    const Bytes declared = test::zstdFrame(data, {3, true, true, 0});
    const Bytes undeclared = test::zstdFrame(data, {3, true, false, 0});
    auto damaged = [](Bytes file, size_t at, uint8_t flip) {
        file[at] ^= flip;
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool fails;
        bool servedIsContent; // what came before the failure is the content (a damaged block may give other bytes)
    };
    const Case cases[] = {
        {"declared, intact", declared, false, true},
        {"not declared, intact", undeclared, false, true},
        {"declared, bad checksum", damaged(declared, declared.size() - 1, 0x10), true, true},
        {"not declared, bad checksum", damaged(undeclared, undeclared.size() - 1, 0x10), true, true},
        {"declared, bad block", damaged(declared, declared.size() / 2, 0x5A), true, false},
        {"declares 1000 bytes more", withDeclaredSizeMoved(test::zstdFrame(data), 1000), true, true},
        {"declares 1000 bytes less", withDeclaredSizeMoved(test::zstdFrame(data), -1000), true, true},
    };
    for (const Case& c : cases) {
        for (const size_t chunk : {size_t{4096}, size_t{65536}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
            ZstdStream stream(test::bufferOf(c.file), ZstdStream::kDefaultMaxWindowLog, false);
            ASSERT_FALSE(stream.hasFailed());
            const size_t length = stream.getUncompressedSize() >= 0 ? static_cast<size_t>(stream.bytesLeft())
                                                                    : data.size();
            Bytes out(length, 0xAA);
            for (size_t done = 0; done < length; done += chunk) {
                const size_t n = std::min(chunk, length - done);
                stream.readBytes(static_cast<int>(n), reinterpret_cast<char*>(out.data() + done));
            }
            EXPECT_EQ(stream.hasFailed(), c.fails);
            size_t good = 0;
            while (good < std::min(length, data.size()) && out[good] == data[good]) {
                ++good;
            }
            if (!c.fails) {
                EXPECT_EQ(good, data.size());
                EXPECT_EQ(stream.readU8(), 0); // the end
                EXPECT_TRUE(stream.hasFailed());
            } else if (c.servedIsContent) {
                EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(good), out.end(),
                                        [](uint8_t b) { return b == 0; }));
            }
        }
    }
}

TEST(ZstdStreamTest, AFrameWithoutADeclaredSizeIsHeldToTheWindowLimit) {
    // The window comes from the frame header, whatever the content needs: a small frame whose header asks
    // for 128 MiB is refused under a lower limit. Checked with a small first read and with one read of all.
    const Bytes big = test::makeContent(3u << 20, 9);
    const Bytes small = test::makeContent(100000, 10);
    const Bytes bigFile = test::zstdFrame(big, {1, false, false, 22});
    Bytes smallFile = test::zstdFrame(small, {1, false, false, 0});
    ASSERT_EQ(smallFile[4] & 0x20, 0); // no single segment: the window descriptor follows
    smallFile[5] = 0x88;               // a window of 2^27 bytes
    struct Case {
        const char* name;
        const Bytes* file;
        const Bytes* data;
        int maxWindowLog;
        bool fails;
    };
    const Case cases[] = {
        {"4 MiB window, limit 2^20", &bigFile, &big, 20, true},
        {"4 MiB window, limit 2^22", &bigFile, &big, 22, false},
        {"128 MiB window, limit 2^20", &smallFile, &small, 20, true},
        {"128 MiB window, limit 2^27", &smallFile, &small, 27, false},
    };
    for (const Case& c : cases) {
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", one read of all" : ", a small first read"));
            ZstdStream stream(test::bufferOf(*c.file), c.maxWindowLog, false);
            Bytes out(c.data->size());
            if (!whole) {
                const int32_t first = stream.readInt32();
                std::memcpy(out.data(), &first, 4);
            }
            const size_t from = whole ? 0 : 4;
            stream.readBytes(static_cast<int>(out.size() - from), reinterpret_cast<char*>(out.data() + from));
            EXPECT_EQ(stream.hasFailed(), c.fails);
            EXPECT_EQ(out == *c.data, !c.fails);
        }
    }
}

// Reads the content with a small first read (so that a frame decoded in one pass is served from the
// reader's own buffer), then in 100000-byte reads; checks it and that one byte more fails.
void expectContent(ZstdStream& stream, const Bytes& data) {
    Bytes out(data.size());
    const int32_t first = stream.readInt32();
    std::memcpy(out.data(), &first, 4);
    for (size_t done = 4; done < out.size(); done += 100000) {
        const size_t n = std::min<size_t>(100000, out.size() - done);
        stream.readBytes(static_cast<int>(n), reinterpret_cast<char*>(out.data() + done));
    }
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_TRUE(out == data);
    EXPECT_EQ(stream.readU8(), 0);
    EXPECT_TRUE(stream.hasFailed());
}

TEST(ZstdStreamTest, StreamsOneAfterAnotherReuseBuffersWithoutMixingContent) {
    // Sizes up and down, so that kept buffers are reused for smaller frames and pushed out by larger ones;
    // the frames that do not declare their size end short of the buffer they are decoded into.
    const size_t sizes[] = {3u << 20, 100000, 7u << 20, 1u << 20, 6u << 20, 5u << 20, 200000, 8u << 20};
    uint32_t seed = 20;
    for (const size_t size : sizes) {
        for (const bool declared : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (declared ? " bytes, declared" : " bytes, not declared"));
            const Bytes data = test::makeContent(size, seed++);
            test::ZstdOptions options;
            options.level = 1;
            options.declareSize = declared;
            ZstdStream stream(test::bufferOf(test::zstdFrame(data, options)), ZstdStream::kDefaultMaxWindowLog,
                              false);
            expectContent(stream, data);
        }
    }
}

TEST(ZstdStreamTest, StreamsOnSeveralThreadsAtOnce) {
    struct Input {
        Bytes data;
        Bytes file;
    };
    std::vector<Input> inputs;
    for (uint32_t i = 0; i < 4; ++i) {
        Input input;
        input.data = test::makeContent(300000 + 250000 * i, 30 + i);
        test::ZstdOptions options;
        options.level = 1;
        options.declareSize = i % 2 == 0;
        input.file = test::zstdFrame(input.data, options);
        inputs.push_back(std::move(input));
    }
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&inputs, &good, t] {
            for (int round = 0; round < 6; ++round) {
                const Input& input = inputs[static_cast<size_t>(t + round) % inputs.size()];
                ZstdStream stream(test::bufferOf(input.file), ZstdStream::kDefaultMaxWindowLog, false);
                Bytes out(input.data.size());
                stream.readInt16();
                stream.readBytes(static_cast<int>(out.size() - 2), reinterpret_cast<char*>(out.data() + 2));
                if (!stream.hasFailed() && std::equal(out.begin() + 2, out.end(), input.data.begin() + 2)) {
                    good.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(good.load(), 24);
}

TEST(ZstdStreamTest, NoSourceBytesMeansFailed) {
    ZstdStream stream(MappedBuffer(), ZstdStream::kDefaultMaxWindowLog, false);
    EXPECT_TRUE(stream.hasFailed());
    EXPECT_EQ(stream.getUncompressedSize(), -1);
    EXPECT_EQ(stream.readInt32(), 0);
    EXPECT_EQ(stream.readByteArray(1), nullptr);
}

} // namespace
} // namespace ql
