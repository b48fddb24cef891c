#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "render/device/UploadBufferPool.h"

// GL buffers send the driver only what was written since the last bind: the first bind allocates the whole
// contents, later binds the written byte range (read-write mappings included, read mappings not).

namespace ql {
namespace {

struct GlBufferWrite {
    uint64_t offset;
    uint64_t length; // 0: to the end
    uint32_t access;
};

// Binds the buffer on the GL thread and returns the buffer bytes counted as uploaded by that bind; with
// `contents` set, also reads the GL storage back (OpenGL ES 3 only).
uint64_t glBufferTestBind(GlContext& device, GlBuffer& buffer, std::vector<uint8_t>* contents) {
    FrameStatistics& stats = *device.frameStatistics();
    uint64_t sent = 0;
    EXPECT_TRUE(device.runOnGlThread([&] {
        const uint64_t before = stats.counter(FrameCounter::kBufferUploadBytes);
        buffer.bindTarget(GL_ARRAY_BUFFER);
        sent = stats.counter(FrameCounter::kBufferUploadBytes) - before;
        if (contents != nullptr) {
            contents->assign(static_cast<size_t>(buffer.length()), 0);
            const void* mapped =
                glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(buffer.length()), GL_MAP_READ_BIT);
            ASSERT_NE(mapped, nullptr);
            std::memcpy(contents->data(), mapped, contents->size());
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }));
    return sent;
}

TEST(GlBufferUploadTest, BindsSendOnlyTheRangeWrittenSinceTheLastBind) {
    for (int api : {GraphicsApi::kGles3, GraphicsApi::kGles2}) {
        auto device = test::makeGlDevice(api);
        QL_REQUIRE_GL(device);
        const bool readBack = device->capabilities().hasMapBufferRange;
        for (uint32_t storage : {0u, 2u}) {
            SCOPED_TRACE(testing::Message() << "api " << api << ", storage " << storage);
            auto buffer = std::static_pointer_cast<GlBuffer>(device->createBuffer(1024, storage, 0));
            ASSERT_TRUE(buffer);
            std::vector<uint8_t> expected(1024, 0);
            std::vector<uint8_t> contents;
            EXPECT_EQ(glBufferTestBind(*device, *buffer, nullptr), 1024u) << "the first bind allocates it all";

            const struct {
                const char* what;
                std::vector<GlBufferWrite> writes;
                uint64_t sent;
            } cases[] = {
                {"one write", {{64, 16, 2}}, 16},
                {"a read mapping", {{0, 0, 1}}, 0},
                {"a read-write mapping", {{100, 8, 0}}, 8},
                {"two writes span their range", {{8, 8, 2}, {40, 8, 2}}, 40},
                {"a write to the end", {{1000, 0, 2}}, 24},
                {"the whole buffer", {{0, 0, 2}}, 1024},
                {"nothing written", {}, 0},
            };
            uint8_t fill = 1;
            for (const auto& c : cases) {
                for (const GlBufferWrite& w : c.writes) {
                    uint8_t* p = buffer->map(w.offset, w.length, w.access);
                    ASSERT_NE(p, nullptr) << c.what;
                    const uint64_t n = w.length == 0 ? 1024 - w.offset : w.length;
                    if (w.access != 1) {
                        std::memset(p, fill, static_cast<size_t>(n));
                        std::memset(expected.data() + w.offset, fill, static_cast<size_t>(n));
                    }
                    buffer->unmap();
                    ++fill;
                }
                EXPECT_EQ(glBufferTestBind(*device, *buffer, readBack ? &contents : nullptr), c.sent) << c.what;
                if (readBack) {
                    EXPECT_EQ(contents, expected) << c.what;
                }
            }
        }
        device->shutdown();
    }
}

// A resize drops the old contents (zeros of the new length), and the next bind sends the whole new length,
// so the GL storage grows or shrinks with it; resizing under an open mapping is refused.
TEST(GlBufferUploadTest, ResizeReplacesTheContentsByZerosAndTheNextBindSendsTheNewLength) {
    for (int api : {GraphicsApi::kGles3, GraphicsApi::kGles2}) {
        auto device = test::makeGlDevice(api);
        QL_REQUIRE_GL(device);
        const bool readBack = device->capabilities().hasMapBufferRange;
        for (uint64_t newLength : {uint64_t{256}, uint64_t{32}}) {
            SCOPED_TRACE(testing::Message() << "api " << api << ", new length " << newLength);
            auto buffer = std::static_pointer_cast<GlBuffer>(device->createBuffer(64, 0, 0));
            ASSERT_TRUE(buffer);
            uint8_t* p = buffer->map(0, 0, 2);
            ASSERT_NE(p, nullptr);
            std::memset(p, 0xAB, 64);
            buffer->unmap();
            EXPECT_EQ(glBufferTestBind(*device, *buffer, nullptr), 64u);

            ASSERT_NE(buffer->map(0, 8, 1), nullptr);
            EXPECT_FALSE(buffer->resize(newLength)) << "refused while mapped";
            buffer->unmap();
            EXPECT_EQ(buffer->length(), 64u);

            const uint64_t version = buffer->contentVersion();
            ASSERT_TRUE(buffer->resize(newLength));
            EXPECT_EQ(buffer->length(), newLength);
            EXPECT_GT(buffer->contentVersion(), version);
            std::vector<uint8_t> copy(static_cast<size_t>(newLength), 0xFF);
            ASSERT_TRUE(buffer->readBytes(0, newLength, copy.data()));
            EXPECT_EQ(copy, std::vector<uint8_t>(static_cast<size_t>(newLength), 0));
            EXPECT_FALSE(buffer->readBytes(0, newLength + 1, copy.data()));

            std::vector<uint8_t> contents;
            EXPECT_EQ(glBufferTestBind(*device, *buffer, readBack ? &contents : nullptr), newLength);
            if (readBack) {
                EXPECT_EQ(contents, std::vector<uint8_t>(static_cast<size_t>(newLength), 0));
            }
        }
        device->shutdown();
    }
}

// Replacing the contents gives the buffer the data's length and bytes, sent whole at the next bind; the
// shadowed upload pool replaces each written block's contents by the written part when its command buffer
// is popped, so the GL buffer takes that length.
TEST(GlBufferUploadTest, ReplacedContentsTakeTheDataLengthAndThePoolReplacesWrittenBlocks) {
    auto device = test::makeGlDevice(GraphicsApi::kGles3);
    QL_REQUIRE_GL(device);
    auto buffer = std::static_pointer_cast<GlBuffer>(device->createBuffer(256, 0, 1));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(glBufferTestBind(*device, *buffer, nullptr), 256u);
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(data.data(), bytes.data(), bytes.size());
    ASSERT_TRUE(buffer->replaceContents(data));
    EXPECT_EQ(buffer->length(), bytes.size());
    std::vector<uint8_t> contents;
    EXPECT_EQ(glBufferTestBind(*device, *buffer, &contents), bytes.size());
    EXPECT_EQ(contents, bytes);

    auto pool = createUploadBufferPool(device, 4096, 1);
    ASSERT_TRUE(pool->shadowed());
    pool->pushCommandBuffer(device->mainCommandQueue()->commandBuffer());
    auto placed = pool->upload("0123456789", 10);
    ASSERT_NE(placed.buffer, nullptr);
    pool->upload(nullptr, 30);
    // Each upload takes its size rounded up to the buffer's alignment.
    const uint64_t a = placed.buffer->alignment();
    const uint64_t used = (10 + a - 1) / a * a + (30 + a - 1) / a * a;
    pool->popCommandBuffer();
    auto block = std::static_pointer_cast<GlBuffer>(placed.buffer);
    EXPECT_EQ(block->length(), used);
    EXPECT_EQ(glBufferTestBind(*device, *block, &contents), used);
    ASSERT_EQ(contents.size(), used);
    EXPECT_EQ(std::memcmp(contents.data(), "0123456789", 10), 0);
    block.reset();
    placed.buffer.reset();
    pool.reset();
    buffer.reset();
    device->shutdown();
}

// On OpenGL ES 2 too a mapping hands out the buffer's contents (its CPU copy), so a read-write mapping that
// changes a few bytes leaves the others as they were, in the copy and in GL after the next bind.
TEST(GlBufferUploadTest, AReadWriteMappingOnLevelTwoKeepsTheBytesItDoesNotWrite) {
    auto device = test::makeGlDevice(GraphicsApi::kGles2);
    QL_REQUIRE_GL(device);
    auto buffer = std::static_pointer_cast<GlBuffer>(device->createBuffer(16, 0, 1));
    ASSERT_TRUE(buffer);
    uint8_t* p = buffer->map(0, 0, 2);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) p[i] = static_cast<uint8_t>(i + 1);
    buffer->unmap();
    glBufferTestBind(*device, *buffer, nullptr);
    p = buffer->map(0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 16) << "the contents, not zeros";
    p[0] = 99;
    buffer->unmap();
    EXPECT_EQ(glBufferTestBind(*device, *buffer, nullptr), 16u);
    std::vector<uint8_t> copy(16);
    ASSERT_TRUE(buffer->readBytes(0, 16, copy.data()));
    EXPECT_EQ(copy[0], 99);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(copy[static_cast<size_t>(i)], i + 1) << i;
    buffer.reset();
    device->shutdown();
}

// Target 0 binds a buffer at its usage's default target: vertex data at GL_ARRAY_BUFFER, index data at
// GL_ELEMENT_ARRAY_BUFFER; a usage without one leaves GL alone rather than binding target 0.
TEST(GlBufferUploadTest, TargetZeroBindsAtTheUsagesDefaultTarget) {
    auto device = test::makeGlDevice(GraphicsApi::kGles3);
    QL_REQUIRE_GL(device);
    const struct {
        uint32_t usage;
        GLenum binding; // the binding query of the default target, 0 for none
    } cases[] = {
        {1, GL_ARRAY_BUFFER_BINDING},
        {2, GL_ELEMENT_ARRAY_BUFFER_BINDING},
        {4, 0},
        {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        auto buffer = std::static_pointer_cast<GlBuffer>(device->createBuffer(64, 0, c.usage));
        ASSERT_TRUE(buffer);
        EXPECT_TRUE(device->runOnGlThread([&] {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            const uint32_t name = buffer->bindTarget(0);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            if (c.binding != 0) {
                EXPECT_NE(name, 0u);
                GLint bound = 0;
                glGetIntegerv(c.binding, &bound);
                EXPECT_EQ(static_cast<uint32_t>(bound), name);
            } else {
                GLint array = -1, element = -1;
                glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array);
                glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
                EXPECT_EQ(array, 0);
                EXPECT_EQ(element, 0);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }));
    }
    device->shutdown();
}

} // namespace
} // namespace ql
