/*
 * Checks a ring buffer that carries bytes from a writer thread to a reader thread. The writer asks
 * for contiguous space, fills it, commits it, and at the end reports success or failure. A read
 * waits until it has the requested bytes or gives up, so a short count means the end, a failure, a
 * timeout or a close, and the state queries help to tell these apart. Closing releases a waiting
 * thread on either side.
 */
#include "core/BytePipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/Log.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // i * 131 alone repeats every 256 bytes; the second term changes every 512 bytes, so data
        // misplaced by such a block is noticed.
        bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    }
    return bytes;
}

// Writes `data` into the pipe in pieces of at most `piece` bytes, then finishes it.
void writeAll(BytePipe& pipe, const std::vector<uint8_t>& data, size_t piece) {
    size_t done = 0;
    while (done < data.size()) {
        const BytePipe::Space space = pipe.writeSpace();
        // Waits while the ring is full. Getting no space means here that the pipe was closed
        // early, and the transfer is then finished as failed.
        if (space.size == 0) {
            break;
        }
        const size_t n = std::min({space.size, piece, data.size() - done});
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), n, space.bytes);
        pipe.commit(n);
        done += n;
    }
    pipe.finishWriting(done == data.size());
}

TEST(BytePipeTest, BytesCrossBetweenThreadsInOrderThroughASmallRing) {
    struct Case {
        size_t capacity;
        size_t writePiece;
        size_t readPiece;
        size_t size;
    };
    // Rings of 1 and 7 bytes wrap all the time. A read of 10 from the ring of 1 has to gather its
    // bytes over several commits.
    const Case cases[] = {{7, 3, 5, 5000}, {7, 100, 1, 5000}, {1, 1, 10, 2000}, {4096, 1000, 3000, 300000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("capacity " + std::to_string(c.capacity));
        const std::vector<uint8_t> data = pattern(c.size);
        BytePipe pipe(c.capacity);
        std::thread writer([&] { writeAll(pipe, data, c.writePiece); });
        std::vector<uint8_t> got;
        std::vector<uint8_t> piece(c.readPiece);
        for (;;) {
            const size_t n = pipe.read(piece.data(), piece.size(), 10s);
            got.insert(got.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
            // The sizes are multiples of the read pieces, so the last full read is followed by one
            // of 0 bytes, which ends the loop.
            if (n < piece.size()) {
                break;
            }
        }
        writer.join();
        EXPECT_TRUE(got == data);
        EXPECT_TRUE(pipe.atEnd());
        EXPECT_FALSE(pipe.writerFailed());
        EXPECT_FALSE(pipe.timedOut());
    }
}

TEST(BytePipeTest, ClosingWakesAWriterWaitingOnAFullPipe) {
    BytePipe pipe(16);
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        writeAll(pipe, pattern(1000), 16);
        writerDone = true;
    });
    uint8_t some[4];
    // The writer can place only 20 of its 1000 bytes, the 4 read here and 16 held in the ring.
    EXPECT_EQ(pipe.read(some, sizeof some, 10s), sizeof some); // the writer then fills the pipe and waits
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(writerDone);
    const auto start = std::chrono::steady_clock::now();
    pipe.close();
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(pipe.writeSpace().size == 0);
    // What was already in the pipe can still be read.
    EXPECT_EQ(pipe.read(some, sizeof some, 10ms), sizeof some);
}

TEST(BytePipeTest, AReaderStopsOnTimeoutFailureOrClose) {
    {
        BytePipe silent(64);
        uint8_t byte;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(silent.read(&byte, 1, 50ms), 0u);
        EXPECT_TRUE(silent.timedOut());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    {
        BytePipe failing(64);
        std::thread writer([&] {
            const BytePipe::Space space = failing.writeSpace();
            space.bytes[0] = 42;
            failing.commit(1);
            failing.finishWriting(false);
        });
        uint8_t bytes[8] = {};
        EXPECT_EQ(failing.read(bytes, sizeof bytes, 10s), 1u);
        writer.join();
        EXPECT_EQ(bytes[0], 42);
        EXPECT_TRUE(failing.writerFailed());
        // One byte arrived, but only a successful finish counts as the end.
        EXPECT_FALSE(failing.atEnd());
    }
    {
        BytePipe closed(64);
        std::thread closer([&] {
            std::this_thread::sleep_for(20ms);
            closed.close();
        });
        uint8_t byte;
        EXPECT_EQ(closed.read(&byte, 1, 10s), 0u);
        closer.join();
        EXPECT_FALSE(closed.timedOut());
    }
}

TEST(BytePipeTest, ImpossibleRequestsAreRefused) {
    BytePipe none(0);
    EXPECT_EQ(none.writeSpace().size, 0u); // no wait: a ring of 0 bytes never has space
    none.commit(0);

    BytePipe pipe(8);
    const int errors = getErrorCount();
    pipe.commit(9);
    pipe.consume(1);
    // Committing more than the ring holds and consuming from an empty one are each reported and
    // leave the fill at 0.
    EXPECT_EQ(getErrorCount(), errors + 2);
    EXPECT_EQ(pipe.fill(), 0u);
    const BytePipe::Space space = pipe.writeSpace();
    EXPECT_EQ(space.size, 8u);
    // The write position is now 6 and the next line moves the read position to 4. Six bytes are
    // then free, but only positions 6 and 7 lie before the end of the ring.
    pipe.commit(6);
    pipe.consume(4);
    // The free space is contiguous up to the end of the ring.
    EXPECT_EQ(pipe.writeSpace().size, 2u);
    EXPECT_EQ(pipe.readSpace().size, 2u);
}

} // namespace
} // namespace ql
