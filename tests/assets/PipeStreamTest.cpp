#include "assets/PipeStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "assets/stream/MemoryStream.h"

namespace ql {
namespace {

std::string pattern(size_t length) {
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>(i * 13 + i / 251);
    }
    return out;
}

StreamPtr memoryStream(const std::string& bytes) {
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer(bytes.data(), bytes.size()));
    return stream;
}

TEST(PipeStream, DeliversTheInnerBytesThroughASmallRing) {
    const std::string bytes = pattern(10000);
    StreamPtr handle = memoryStream(bytes);
    wrapInPipeStream(handle, 256);
    EXPECT_EQ(handle->size(), 10000u);
    EXPECT_TRUE(handle->contents().empty());
    std::string out(10000, '\0');
    EXPECT_EQ(handle->read(out.data(), 100), 100u);
    // Forward seek: 2900 bytes dropped.
    EXPECT_EQ(handle->seek(3000), 3000u);
    EXPECT_EQ(handle->read(out.data() + 3000, 7000), 7000u);
    EXPECT_TRUE(out.compare(3000, 7000, bytes, 3000, 7000) == 0);
    EXPECT_EQ(handle->read(out.data(), 1), 0u);
    EXPECT_TRUE(handle->atEnd());
    // Backwards reads to the end.
    EXPECT_EQ(handle->seek(0), 10000u);
}

TEST(PipeStream, WaitsForASlowProducerAndStopsOneThatIsStillRunning) {
    // The producer gives 4 bytes, pauses, then 6: a read of 10 gets all 10.
    auto slow = [](Stream*, BytePipe& pipe, const std::atomic<bool>&) {
        for (int part : {4, 6}) {
            BytePipe::Space space = pipe.writeSpace();
            for (int i = 0; i < part; ++i) {
                space.bytes[i] = static_cast<uint8_t>('a' + i);
            }
            pipe.commit(static_cast<size_t>(part));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pipe.finishWriting(true);
    };
    PipeStream stream(memoryStream("x"), 10, 64, slow);
    char out[10];
    EXPECT_EQ(stream.read(out, 10), 10u);
    EXPECT_EQ(std::string(out, 10), "abcdabcdef");

    // A producer that would run forever ends when the stream goes.
    std::atomic<bool> stopped{false};
    {
        PipeStream endless(memoryStream("x"), 1u << 30, 64, [&](Stream*, BytePipe& pipe, const std::atomic<bool>& stop) {
            while (!stop.load()) {
                BytePipe::Space space = pipe.writeSpace();
                if (space.size == 0) {
                    break;
                }
                pipe.commit(space.size);
            }
            stopped = true;
        });
        char few[16];
        EXPECT_EQ(endless.read(few, 16), 16u);
    }
    EXPECT_TRUE(stopped);
}

TEST(PipeStream, AFailingProducerEndsTheReadWithWhatArrived) {
    PipeStream stream(memoryStream("x"), 100, 64, [](Stream*, BytePipe& pipe, const std::atomic<bool>&) {
        BytePipe::Space space = pipe.writeSpace();
        space.bytes[0] = 'z';
        pipe.commit(1);
        pipe.finishWriting(false);
    });
    char out[100];
    uint64_t got = stream.read(out, 100);
    EXPECT_LE(got, 1u);
    EXPECT_EQ(stream.position(), got);
}

} // namespace
} // namespace ql
