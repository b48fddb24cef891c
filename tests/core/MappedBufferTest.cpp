/*
 * Checks a buffer handle whose copies and slices share one block of memory, which is freed when
 * the last of them goes. Real page mappings are probed through the kernel to see when they vanish,
 * and the error counter, read before and after a call, shows whether a request was reported. The
 * later tests cover a cursor that hands out consecutive slices, and memory that signals a
 * semaphore on release.
 */
#include "core/MappedBuffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "core/CountingSemaphore.h"
#include "core/Hash.h"
#include "core/Log.h"

namespace ql {
namespace {

// True while the page at `address` is mapped (mincore fails with ENOMEM on unmapped memory).
bool isMapped(void* address) {
    unsigned char residency = 0;
    // The address must be page-aligned for mincore, which the start of a mapping is. errno is read
    // only after a failed call, and an error other than ENOMEM counts as mapped.
    return mincore(address, static_cast<size_t>(sysconf(_SC_PAGESIZE)), &residency) == 0 || errno != ENOMEM;
}

TEST(MappedBufferTest, EmptyBufferHasNothing) {
    MappedBuffer empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.owner(), nullptr);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_FALSE(empty.isReadOnly());
    EXPECT_FALSE(empty.isAnonymous());
}

TEST(MappedBufferTest, AnonymousMappingIsZeroFilledWritableAndFlagged) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(4096);
    ASSERT_NE(buffer.data(), nullptr);
    EXPECT_EQ(buffer.length(), 4096u);
    EXPECT_EQ(buffer.owner(), nullptr);
    EXPECT_FALSE(buffer.isReadOnly());
    EXPECT_TRUE(buffer.isAnonymous());
    for (uint64_t i = 0; i < buffer.length(); ++i) {
        ASSERT_EQ(buffer.data()[i], 0);
    }
    std::memset(buffer.data(), 0x5A, 4096);
    // The last byte of the page is checked to show that the whole length can be written.
    EXPECT_EQ(buffer.data()[4095], 0x5A);
}

TEST(MappedBufferTest, CopiesShareBytesAndTheLastOneUnmaps) {
    void* address = nullptr;
    {
        MappedBuffer first = MappedBuffer::createAnonymous(4096);
        address = first.data();
        {
            MappedBuffer second = first;
            EXPECT_EQ(second.data(), first.data());
            second.data()[10] = 42;
            EXPECT_EQ(first.data()[10], 42);
            // Two buffers must give exactly 2, so bytes() itself may not add a reference.
            EXPECT_EQ(first.bytes().use_count(), 2);
        }
        EXPECT_TRUE(isMapped(address));
    }
    EXPECT_FALSE(isMapped(address));
}

TEST(MappedBufferTest, ZeroLengthAndRefusedMappingsGiveEmptyBuffers) {
    EXPECT_EQ(MappedBuffer::createAnonymous(0).data(), nullptr);

    // Taken after the zero-length call, so the count below covers only the huge request.
    const int errorsBefore = getErrorCount();
    // 2^62 bytes exceed the address space of a process, so the system refuses the mapping whatever
    // memory is free.
    MappedBuffer huge = MappedBuffer::createAnonymous(size_t(1) << 62);
    EXPECT_EQ(huge.data(), nullptr);
    EXPECT_EQ(huge.length(), 0u);
    EXPECT_FALSE(huge.isAnonymous());
    EXPECT_EQ(getErrorCount(), errorsBefore + 1);
}

TEST(MappedBufferTest, SwapExchangesBytesLengthAndFlags) {
    MappedBuffer a = MappedBuffer::createAnonymous(4096);
    MappedBuffer b;
    uint8_t* bytes = a.data();
    // Swapping with an empty buffer shows each field moving: one left behind would give the empty
    // side a length or a flag.
    a.swap(b);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.length(), 0u);
    EXPECT_FALSE(a.isAnonymous());
    EXPECT_EQ(b.data(), bytes);
    EXPECT_EQ(b.length(), 4096u);
    EXPECT_TRUE(b.isAnonymous());
}

TEST(MappedBufferTest, Crc32OfCoversTheFirstBytesAndStaysInside) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(16);
    std::memcpy(buffer.data(), "123456789", 9);
    // 0xCBF43926 is the standard CRC-32 check value for "123456789". The first argument is the
    // running value, so zero further bytes return it unchanged.
    EXPECT_EQ(buffer.crc32Of(0, 9), 0xCBF43926u);
    EXPECT_EQ(buffer.crc32Of(0xCBF43926u, 0), 0xCBF43926u);

    // A length beyond the buffer is reported and cut to the buffer.
    const int errorsBefore = getErrorCount();
    uint32_t whole = 0;
    // The expected value covers the nine digits and the seven zero bytes after them, the full 16.
    crc32Update(buffer.data(), 16, &whole);
    EXPECT_EQ(buffer.crc32Of(0, 1000), whole);
    EXPECT_EQ(getErrorCount(), errorsBefore + 1);
}

TEST(MappedBufferTest, WordViewCountsWholeWordsAndRefusesUnalignedBytes) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(16);
    const uint32_t words[4] = {0x04030201u, 0x08070605u, 0xDEADBEEFu, 7u};
    std::memcpy(buffer.data(), words, sizeof words);
    struct Case {
        uint64_t offset, length;
        size_t count;    // words in the view
        bool reported;   // refused as unaligned
    };
    // The mapping starts on a page boundary, so the offset alone decides alignment. Offset 6 is
    // even but not a multiple of 4. The slices all fit in the 16 bytes, so a reported error can
    // only come from asWords().
    const Case cases[] = {
        {0, 16, 4, false},  // the whole buffer
        {4, 9, 2, false},   // a trailing partial word is left out
        {8, 3, 0, false},   // shorter than a word: empty, nothing to report
        {1, 8, 0, true},    // an odd offset cannot be read in place
        {6, 8, 0, true},
    };
    for (const Case& c : cases) {
        const int errorsBefore = getErrorCount();
        const MappedBuffer view = buffer.sliceAt(c.offset, c.length);
        const std::span<const uint32_t> seen = view.asWords();
        EXPECT_EQ(seen.size(), c.count) << c.offset << "+" << c.length;
        EXPECT_EQ(getErrorCount(), errorsBefore + (c.reported ? 1 : 0)) << c.offset << "+" << c.length;
        // Offset 4 with 9 bytes gives 9 / 4 = 2 words, compared with words[1] and words[2].
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], words[c.offset / 4 + i]);
    }
    EXPECT_TRUE(MappedBuffer().asWords().empty());
}

TEST(MappedBufferTest, MovedFromBufferIsEmpty) {
    MappedBuffer source = MappedBuffer::createAnonymous(4096);
    uint8_t* bytes = source.data();
    MappedBuffer built(std::move(source));
    EXPECT_EQ(built.data(), bytes);
    EXPECT_EQ(built.length(), 4096u);
    // The standard leaves a moved-from object merely valid in general; this type promises more, an
    // empty buffer, so the old handle no longer keeps the memory alive.
    EXPECT_EQ(source.data(), nullptr); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source.empty());

    MappedBuffer assigned;
    assigned = std::move(built);
    EXPECT_EQ(assigned.data(), bytes);
    EXPECT_TRUE(built.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(built.bytes(), nullptr);
}

TEST(MappedBufferTest, SlicesKeepTheFirstStorageAliveAndTakeTheFlags) {
    void* address = nullptr;
    MappedBuffer inner;
    {
        MappedBuffer whole = MappedBuffer::createAnonymous(4096);
        address = whole.data();
        // Each byte holds its own offset, so a value read through a slice tells where the slice
        // lies.
        for (int i = 0; i < 64; ++i) {
            whole.data()[i] = static_cast<uint8_t>(i);
        }
        MappedBuffer middle = whole.sliceAt(10, 40);
        // Offsets add up through nested slices: 10 + 5 = 15, and 40 - 5 leaves 35 bytes.
        inner = middle.sliceToEnd(5); // bytes 15..49
        EXPECT_TRUE(middle.isAnonymous());
        EXPECT_EQ(middle.length(), 40u);
    }
    // whole and middle are gone by now, so inner alone keeps the mapping until clear().
    ASSERT_TRUE(isMapped(address));
    ASSERT_EQ(inner.length(), 35u);
    EXPECT_EQ(inner.data()[0], 15);
    EXPECT_EQ(inner.data()[34], 49);
    inner.clear();
    EXPECT_TRUE(inner.empty());
    EXPECT_FALSE(isMapped(address));
}

TEST(MappedBufferTest, ClearingOneViewLeavesTheOthers) {
    MappedBuffer whole = MappedBuffer::createAnonymous(64);
    MappedBuffer copy = whole;
    MappedBuffer part = whole.sliceAt(0, 8);
    copy.clear();
    EXPECT_EQ(copy.data(), nullptr);
    EXPECT_EQ(whole.length(), 64u);
    EXPECT_EQ(part.data(), whole.data());
}

TEST(MappedBufferTest, SliceOutsideTheBufferIsRefused) {
    MappedBuffer whole = MappedBuffer::createAnonymous(64);
    struct Case {
        uint64_t offset, length;
        // Offset 64 with no bytes is the end position and is allowed, while 65 is refused even for
        // no bytes. For {1, UINT64_MAX} the sum wraps to 0, so a check that simply added the two
        // would let it through.
        bool ok;
    } cases[] = {{0, 64, true}, {64, 0, true}, {60, 4, true}, {60, 5, false}, {65, 0, false},
                 {1, UINT64_MAX, false}};
    for (const Case& c : cases) {
        const int errorsBefore = getErrorCount();
        MappedBuffer view = whole.sliceAt(c.offset, c.length);
        EXPECT_EQ(view.length(), c.ok ? c.length : 0u) << c.offset << "+" << c.length;
        // An allowed empty slice and a refused one both have length 0; only the error count tells
        // them apart.
        EXPECT_EQ(getErrorCount(), errorsBefore + (c.ok ? 0 : 1)) << c.offset << "+" << c.length;
    }
    EXPECT_TRUE(whole.sliceToEnd(64).empty());
}

TEST(MappedBufferTest, CursorHandsOutConsecutiveSlicesAndFailsWhenShort) {
    MappedBuffer whole = MappedBuffer::createAnonymous(16);
    for (int i = 0; i < 16; ++i) {
        whole.data()[i] = static_cast<uint8_t>(i);
    }
    // The second argument is an end offset: after two takes of 4, 2 of the 10 bytes remain
    // although the buffer has 16.
    MappedBufferCursor cursor(whole, 10);
    EXPECT_EQ(cursor.take(4).data()[0], 0);
    EXPECT_EQ(cursor.take(4).data()[0], 4);
    const int errorsBefore = getErrorCount();
    EXPECT_TRUE(cursor.take(3).empty()); // only 2 remain before the end offset
    EXPECT_TRUE(cursor.failed());
    // One byte would still fit, but a failed cursor stays failed, and this second refusal adds no
    // error.
    EXPECT_TRUE(cursor.take(1).empty());
    EXPECT_EQ(getErrorCount(), errorsBefore + 1);
    // An end beyond the buffer is cut to its length.
    EXPECT_EQ(MappedBufferCursor(whole, 100).remaining(), 16u);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Memory handed over with a release signal: freed and signalled once, when the last copy or view goes;
// a waiter on another thread wakes at that moment; no semaphore, no signal.
TEST(MappedBufferReleaseSignalTest, TheLastReferenceFreesTheArrayAndSignalsOnce) {
    auto semaphore = std::make_shared<CountingSemaphore>();
    auto words = std::make_unique<uint32_t[]>(4);
    words[2] = 0xA1B2C3D4u;
    // The count is in elements, so four 32-bit words make 16 bytes. Ownership of the array moves
    // into the buffer.
    MappedBuffer buffer = MappedBuffer::withReleaseSignal(std::move(words), 4, semaphore);
    EXPECT_EQ(buffer.length(), 16u);
    EXPECT_FALSE(buffer.isReadOnly());
    uint32_t third = 0;
    std::memcpy(&third, buffer.data() + 8, 4);
    EXPECT_EQ(third, 0xA1B2C3D4u);
    MappedBuffer copy = buffer;
    MappedBuffer view = buffer.sliceAt(4, 8);
    buffer.clear();
    copy.clear();
    // A wait of 0 only polls, so it shows that no signal has come although two of the three
    // handles are cleared.
    EXPECT_FALSE(semaphore->waitFor(0)) << "a view still holds the memory";
    std::thread waiter([&] { EXPECT_TRUE(semaphore->waitFor(5000)); });
    view.clear();
    waiter.join();
    // A second signal would leave the count at 1 after the waiter took the first.
    EXPECT_EQ(semaphore->count(), 0u) << "one signal, taken by the waiter";

    // A null semaphore is accepted: clearing frees the array and signals nobody.
    MappedBuffer unsignalled = MappedBuffer::withReleaseSignal(std::make_unique<uint8_t[]>(3), 3, nullptr);
    EXPECT_EQ(unsignalled.length(), 3u);
    unsignalled.clear();
    // The same signal as a completion handler: each call adds one.
    auto handler = releaseSignalHandler(semaphore);
    handler();
    handler();
    EXPECT_EQ(semaphore->count(), 2u);
    // wait() takes one of the two signals and waitFor(0) the other, so the last call finds none
    // and times out.
    semaphore->wait();
    EXPECT_TRUE(semaphore->waitFor(0));
    EXPECT_FALSE(semaphore->waitFor(1));
}

} // namespace
} // namespace ql
