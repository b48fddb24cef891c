#include "assets/PipeStream.h"

#include "core/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <string>
#include <thread>

#include "PackBuilder.h"
#include "stream/MemoryStream.h"
#include "core/CompressedContentHeader.h"
#include "core/CompressedStream.h"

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

TEST(PipeStream, CompressedContentIsDecodedInTheBackground) {
    const std::string plain = pattern(300000);
    const std::string stored = test::lzmaCompress(plain);
    std::string content(CompressedContentHeader::kSize, '\0');
    CompressedContentHeader::writeLzma(reinterpret_cast<uint8_t*>(content.data()),
                                       reinterpret_cast<const uint8_t*>(stored.data()),
                                       static_cast<uint32_t>(plain.size()));
    content += stored.substr(5);

    std::unique_ptr<PipeStream> stream = PipeStream::openCompressed(memoryStream(content), 4096);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), plain.size());
    std::string out(plain.size(), '\0');
    EXPECT_EQ(stream->read(out.data(), 1000), 1000u);
    EXPECT_EQ(stream->seek(200000), 200000u);
    EXPECT_EQ(stream->read(out.data() + 200000, 100000), 100000u);
    EXPECT_TRUE(out.compare(0, 1000, plain, 0, 1000) == 0);
    EXPECT_TRUE(out.compare(200000, 100000, plain, 200000, 100000) == 0);

    // A body cut short ends reads early; a header that is not compressed content gives no stream.
    std::unique_ptr<PipeStream> cut = PipeStream::openCompressed(memoryStream(content.substr(0, content.size() / 2)), 4096);
    ASSERT_TRUE(cut);
    std::string partial(plain.size(), '\0');
    EXPECT_LT(cut->read(partial.data(), partial.size()), plain.size());
    EXPECT_FALSE(PipeStream::openCompressed(memoryStream("not compressed content"), 4096));
    // Destroying a stream whose decoder is still running stops it.
    std::unique_ptr<PipeStream> abandoned = PipeStream::openCompressed(memoryStream(content), 64);
    ASSERT_TRUE(abandoned);
    abandoned.reset();
}

// The decoding is a job of the process's worker pool, into a ring of 1 MiB unless the caller gives another
// size: while the pool's wake-ups are held the job waits in its queue, and the stream reads once it runs.
TEST(PipeStream, CompressedContentIsDecodedByAPoolJobIntoAOneMebibyteRing) {
    const std::string plain = pattern(50000);
    const std::string stored = test::lzmaCompress(plain);
    std::string content(CompressedContentHeader::kSize, '\0');
    CompressedContentHeader::writeLzma(reinterpret_cast<uint8_t*>(content.data()),
                                       reinterpret_cast<const uint8_t*>(stored.data()),
                                       static_cast<uint32_t>(plain.size()));
    content += stored.substr(5);
    WorkerPool* pool = WorkerPool::getInstance();
    std::unique_ptr<PipeStream> stream;
    {
        WorkerPool::HeldWakeups hold(pool);
        const int queuedBefore = pool->queuedCount();
        stream = PipeStream::openCompressed(memoryStream(content));
        ASSERT_TRUE(stream);
        EXPECT_EQ(pool->queuedCount(), queuedBefore + 1) << "the decoding job waits in the pool's queue";
    }
    EXPECT_EQ(stream->ringCapacity(), 1048576u);
    std::string out(plain.size(), '\0');
    EXPECT_EQ(stream->read(out.data(), out.size()), plain.size());
    EXPECT_EQ(out, plain);
    EXPECT_EQ(PipeStream::openCompressed(memoryStream(content), 4096)->ringCapacity(), 4096u);
}

// Why the asset readers decode compressed files on the reading thread (CompressedStream) and not through
// openCompressed's pool job: that job goes to the process pool that also runs the threaded loads. When every
// pool thread is reading a compressed file, their decoding jobs wait behind them, and the reads end short at
// their timeout (30 s in the client); at least the first one to give up has had no decoding at all. The
// reading thread's decoder reads every file whole in the same state.
TEST(PipeStream, PoolThreadsThatAllReadCompressedFilesStallTheirOwnDecodingJobs) {
    using namespace std::chrono_literals;
    const std::string plain = pattern(50000);
    const std::string stored = test::lzmaCompress(plain);
    std::string content(CompressedContentHeader::kSize, '\0');
    CompressedContentHeader::writeLzma(reinterpret_cast<uint8_t*>(content.data()),
                                       reinterpret_cast<const uint8_t*>(stored.data()),
                                       static_cast<uint32_t>(plain.size()));
    content += stored.substr(5);
    WorkerPool* pool = WorkerPool::getInstance();
    const int threads = pool->threadCount();
    ASSERT_GE(threads, 1);
    for (const bool onTheReader : {false, true}) {
        SCOPED_TRACE(onTheReader ? "decoded on the reading thread" : "decoded by a pool job");
        std::atomic<int> arrived{0};
        std::atomic<int> whole{0};
        std::vector<std::shared_ptr<Task>> readers;
        for (int i = 0; i < threads; ++i) {
            readers.push_back(pool->post([&] {
                // Every pool thread is a reader before any of them opens its file.
                arrived.fetch_add(1);
                while (arrived.load() < threads) {
                    std::this_thread::sleep_for(1ms);
                }
                std::string out(plain.size(), '\0');
                uint64_t got = 0;
                if (onTheReader) {
                    CompressedStream reader;
                    if (reader.open(copyToMappedBuffer(content.data(), content.size()), false, false)) {
                        reader.readBytes(static_cast<int>(out.size()), out.data());
                        got = reader.hasFailed() ? 0 : out.size();
                    }
                } else {
                    std::unique_ptr<PipeStream> stream = PipeStream::openCompressed(memoryStream(content), 4096);
                    if (stream) {
                        stream->setReadTimeout(300ms);
                        got = stream->read(out.data(), out.size());
                    }
                }
                if (got == plain.size() && out == plain) {
                    whole.fetch_add(1);
                }
            }));
        }
        for (const std::shared_ptr<Task>& reader : readers) {
            reader->wait();
        }
        if (onTheReader) {
            EXPECT_EQ(whole.load(), threads);
        } else {
            EXPECT_LT(whole.load(), threads);
        }
    }
}

} // namespace
} // namespace ql
