/*
 * Checks a job that decodes an LZMA content file into a bounded byte pipe, with the job on a
 * worker thread and the test thread as the reader. The usual order is open, run on the worker,
 * read until a call returns less than asked, join, and only then look at the results. The tests
 * cover whole, damaged and refused files, a second open, a reader that gives up, and a run with no
 * file.
 */
#include "core/LzmaDecodeJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CompressionTestSupport.h"

namespace ql {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Runs a job on its own thread and drains its pipe on this one.
struct Drained {
    // The defaults describe a refused open: no bytes and all flags false. A test that expects
    // pipeFailed therefore also proves that open accepted the header.
    Bytes bytes;
    bool jobResult = false;
    bool pipeFailed = false;
    bool atEnd = false;
};

Drained decodeInBackground(const Bytes& file, size_t capacity) {
    auto pipe = std::make_shared<BytePipe>(capacity);
    LzmaDecodeJob job(pipe);
    Drained result;
    if (!job.open(test::bufferOf(file))) {
        return result;
    }
    // The worker writes jobResult without a lock, so it may be read only after join().
    std::thread worker([&] { result.jobResult = job.run(); });
    uint8_t piece[3000];
    for (;;) {
        const size_t n = pipe->read(piece, sizeof piece, 10s);
        result.bytes.insert(result.bytes.end(), piece, piece + n);
        // A short count ends the loop, whatever caused it. 300000 bytes are exactly 100 full
        // pieces, so there the loop ends on a further read of 0 bytes.
        if (n < sizeof piece) {
            break;
        }
    }
    // Joined after draining, because a job with more output than the pipe holds needs the reader
    // to make room.
    worker.join();
    result.pipeFailed = pipe->writerFailed();
    result.atEnd = pipe->atEnd();
    return result;
}

TEST(LzmaDecodeJobTest, DecodesAWholeFileIntoThePipe) {
    const Bytes data = test::makeContent(300000, 11);
    // The first pipe is far smaller than the 300000 bytes and the second holds them all, so the
    // job runs both with and without depending on the reader.
    for (size_t capacity : {size_t{4096}, size_t{1} << 20}) {
        SCOPED_TRACE("pipe of " + std::to_string(capacity));
        const Drained drained = decodeInBackground(test::lzmaFile(data), capacity);
        EXPECT_TRUE(drained.jobResult);
        EXPECT_TRUE(drained.atEnd);
        EXPECT_TRUE(drained.bytes == data);
    }
}

TEST(LzmaDecodeJobTest, OpenChecksTheHeader) {
    const Bytes valid = test::lzmaFile(test::makeContent(100));
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
    };
    Bytes alternative = valid;
    alternative[0] = 0x5E;
    Bytes badByte = valid;
    // LZMA packs this byte as pb * 45 + lp * 9 + lc. 0x5C means pb 2, lp 0, lc 2, which the format
    // allows, yet open must refuse it; 0x5E, with lc 4, must pass.
    badByte[0] = 0x5C;
    Bytes lowDictionary = valid;
    lowDictionary[2] = 1;
    Bytes tooLarge = valid;
    // Byte 8 is the last of the header; the "8 bytes" case cuts off just this one.
    tooLarge[8] = 0x20;
    const Case cases[] = {
        {"valid", valid, true},
        {"0x5E", alternative, true},
        {"8 bytes", Bytes(valid.begin(), valid.begin() + 8), false},
        {"other properties byte", badByte, false},
        {"dictionary low bytes", lowDictionary, false},
        {"size at the limit", tooLarge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LzmaDecodeJob job(std::make_shared<BytePipe>(64));
        EXPECT_EQ(job.open(test::bufferOf(c.file)), c.opens);
    }
}

// A second open replaces the first file wholly: the job decodes the second file alone, to its own declared
// size (the sizes used to add up, and the job then ended the second file as cut short). A refused second
// header leaves nothing to decode.
TEST(LzmaDecodeJobTest, ASecondOpenReplacesTheFirstFile) {
    // Different sizes and seeds make leftovers visible: sizes added together would give 120000
    // instead of 70000.
    const Bytes first = test::makeContent(50000, 21);
    const Bytes second = test::makeContent(70000, 22);
    Bytes refused = test::lzmaFile(second);
    refused[0] = 0x5C;
    struct Case {
        const char* name;
        Bytes secondFile;
        bool opens;
        bool decodes;
    };
    const Case cases[] = {{"valid", test::lzmaFile(second), true, true}, {"refused header", refused, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pipe = std::make_shared<BytePipe>(4096);
        LzmaDecodeJob job(pipe);
        ASSERT_TRUE(job.open(test::bufferOf(test::lzmaFile(first))));
        EXPECT_EQ(job.open(test::bufferOf(c.secondFile)), c.opens);
        // A refused second open must also forget the first file's 50000 bytes.
        EXPECT_EQ(job.expectedBytes(), c.opens ? second.size() : 0u);
        // Starts as the opposite of the expected value, so the check below passes only if run()
        // delivered its result.
        bool result = !c.decodes;
        std::thread worker([&] { result = job.run(); });
        Bytes out;
        uint8_t chunk[3000];
        for (;;) {
            const size_t n = pipe->read(chunk, sizeof chunk, 10s);
            out.insert(out.end(), chunk, chunk + n);
            if (n < sizeof chunk) {
                break;
            }
        }
        worker.join();
        EXPECT_EQ(result, c.decodes);
        EXPECT_EQ(out == second, c.decodes);
        EXPECT_EQ(pipe->writerFailed(), !c.decodes);
    }
}

TEST(LzmaDecodeJobTest, TruncatedOrCorruptFilesFinishThePipeAsFailed) {
    const Bytes data = test::makeContent(200000, 12);
    const Bytes whole = test::lzmaFile(data);
    // The cuts leave the header alone, the header with 11 bytes, half the file, and all but the
    // last byte.
    for (size_t cut : {size_t{9}, size_t{20}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Drained drained = decodeInBackground(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), 4096);
        EXPECT_FALSE(drained.jobResult);
        EXPECT_TRUE(drained.pipeFailed);
        EXPECT_LT(drained.bytes.size(), data.size());
    }
    Bytes garbage = whole;
    // Starting at 30 leaves the 9-byte header intact, so open succeeds and the failure comes from
    // decoding. XOR with a non-zero value changes each byte it touches.
    for (size_t i = 30; i < garbage.size(); i += 7) {
        garbage[i] ^= 0x5A;
    }
    const Drained drained = decodeInBackground(garbage, 4096);
    EXPECT_FALSE(drained.jobResult);
    EXPECT_TRUE(drained.pipeFailed);
}

TEST(LzmaDecodeJobTest, AReaderThatStopsEarlyEndsTheJob) {
    const Bytes data = test::makeContent(300000, 13);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "close");
        auto pipe = std::make_shared<BytePipe>(1024);
        LzmaDecodeJob job(pipe);
        ASSERT_TRUE(job.open(test::bufferOf(test::lzmaFile(data))));
        bool result = true;
        std::thread worker([&] { result = job.run(); });
        uint8_t piece[100];
        // A full first read shows that the job is producing before it is stopped. Nearly all of
        // the 300000 bytes are still to come, and the pipe holds only 1024.
        EXPECT_EQ(pipe->read(piece, sizeof piece, 10s), sizeof piece);
        const auto start = std::chrono::steady_clock::now();
        if (cancel) {
            job.cancel();
        } else {
            pipe->close();
        }
        worker.join();
        // Well below the 10 s read timeout used here, so a job that merely waits its time out
        // would fail.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_FALSE(result);
        EXPECT_GT(job.expectedBytes(), 0u);
    }
}

TEST(LzmaDecodeJobTest, RunWithoutOpenFailsAtOnce) {
    auto pipe = std::make_shared<BytePipe>(64);
    LzmaDecodeJob job(pipe);
    // Called on the test thread, so a run() that waited for input or for a reader would hang the
    // test.
    EXPECT_FALSE(job.run());
    EXPECT_TRUE(pipe->writerFailed());
    uint8_t byte;
    EXPECT_EQ(pipe->read(&byte, 1, 10s), 0u);
}

} // namespace
} // namespace ql
