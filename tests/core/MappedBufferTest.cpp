#include "core/MappedBuffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Hash.h"
#include "core/Log.h"

namespace ql {
namespace {

// True while the page at `address` is mapped (mincore fails with ENOMEM on unmapped memory).
bool isMapped(void* address) {
    unsigned char residency = 0;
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
            EXPECT_EQ(first.bytes().use_count(), 2);
        }
        EXPECT_TRUE(isMapped(address));
    }
    EXPECT_FALSE(isMapped(address));
}

TEST(MappedBufferTest, ZeroLengthAndRefusedMappingsGiveEmptyBuffers) {
    EXPECT_EQ(MappedBuffer::createAnonymous(0).data(), nullptr);

    const int errorsBefore = getErrorCount();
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
    EXPECT_EQ(buffer.crc32Of(0, 9), 0xCBF43926u);
    EXPECT_EQ(buffer.crc32Of(0xCBF43926u, 0), 0xCBF43926u);

    // A length beyond the buffer is reported and cut to the buffer.
    const int errorsBefore = getErrorCount();
    uint32_t whole = 0;
    crc32Update(buffer.data(), 16, &whole);
    EXPECT_EQ(buffer.crc32Of(0, 1000), whole);
    EXPECT_EQ(getErrorCount(), errorsBefore + 1);
}

} // namespace
} // namespace ql
