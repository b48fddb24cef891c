/*
 * Writes to GL buffers through mappings or by replacing their contents, then binds them and checks
 * what reached the driver. Each bind is judged by the growth of the upload byte counter and, where
 * the storage can be mapped, by the bytes GL holds. The first test mirrors its writes in a CPU
 * copy to compare with; the second compares with the replacement data itself.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "LogCapture.h"

// GL buffers send the driver only what was written since the last bind: the first bind allocates the whole
// contents, later binds the written byte range (read-write mappings included, read mappings not).

namespace ql {
namespace {

struct GlBufferWrite {
    uint64_t offset;
    uint64_t length; // 0: to the end
    // As the cases below use it: 0 reads and writes, 1 only reads, 2 only writes.
    uint32_t access;
};

// Binds the buffer on the GL thread and returns the buffer bytes counted as uploaded by that bind; with
// `contents` set, also reads the GL storage back (OpenGL ES 3 only).
uint64_t glBufferTestBind(GlContext& device, GlBuffer& buffer, std::vector<uint8_t>* contents) {
    FrameStatistics& stats = *device.frameStatistics();
    uint64_t sent = 0;
    // The lambda fills locals by reference, so it has to be finished when runOnGlThread returns.
    // The counter adds up over all binds, hence the difference taken right around this one.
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
            // A store left mapped would make a later glBufferSubData on it fail.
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
            // Without this bind the first case would count all 1024 bytes instead of its 16.
            EXPECT_EQ(glBufferTestBind(*device, *buffer, nullptr), 1024u) << "the first bind allocates it all";

            // The cases share one buffer and run in order, each ending in a bind that starts the
            // next range afresh. Only one range is kept: writes to 8..16 and 40..48 send 8..48, 40
            // bytes with the unwritten gap included. From 1000 to the end is 1024 - 1000 = 24.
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
            // Starts above the buffer's initial zeros and grows with each mapping, so bytes left
            // over from an earlier case would show up in the comparison.
            uint8_t fill = 1;
            for (const auto& c : cases) {
                for (const GlBufferWrite& w : c.writes) {
                    uint8_t* p = buffer->map(w.offset, w.length, w.access);
                    ASSERT_NE(p, nullptr) << c.what;
                    const uint64_t n = w.length == 0 ? 1024 - w.offset : w.length;
                    // A read mapping changes neither the buffer nor the expected copy.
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
        // The buffers went out of scope with the inner loop, so they are gone before the device
        // shuts down.
        device->shutdown();
    }
}

TEST(GlBufferUploadTest, ReplacedContentsGiveTheBufferTheDataAndItsLength) {
    auto device = test::makeGlDevice(GraphicsApi::kGles3);
    QL_REQUIRE_GL(device);
    auto buffer = std::static_pointer_cast<GlBuffer>(device->createBuffer(16, 0, 0));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(glBufferTestBind(*device, *buffer, nullptr), 16u);
    // Larger, then smaller than before: each bind after a replacement sends the whole new contents.
    for (uint64_t length : {40u, 8u}) {
        SCOPED_TRACE(length);
        MappedBuffer data = MappedBuffer::createAnonymous(static_cast<size_t>(length));
        // The values run 40..79 in the first round and 8..15 in the second, so they differ at each
        // shared offset and stale bytes cannot pass.
        for (uint64_t i = 0; i < length; ++i) data.data()[i] = static_cast<uint8_t>(i + length);
        ASSERT_TRUE(buffer->replaceContents(data));
        EXPECT_EQ(buffer->length(), length);
        std::vector<uint8_t> contents;
        EXPECT_EQ(glBufferTestBind(*device, *buffer, &contents), length);
        EXPECT_EQ(contents, std::vector<uint8_t>(data.data(), data.data() + length));
    }
    // Not while a mapping is open.
    ASSERT_NE(buffer->map(0, 0, 2), nullptr);
    test::ErrorTexts errors;
    // The refusal must leave the buffer as it was: its length is still the 8 of the last round,
    // not 4.
    EXPECT_FALSE(buffer->replaceContents(MappedBuffer::createAnonymous(4)));
    EXPECT_TRUE(errors.contains("while mapped"));
    buffer->unmap();
    EXPECT_EQ(buffer->length(), 8u);
}

} // namespace
} // namespace ql
