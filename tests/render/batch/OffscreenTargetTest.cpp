/*
 * Checks offscreen targets from the choice of formats through to finished render passes. The
 * format, flag and resize tests need no graphics hardware, while the pass test runs on a GL device
 * because it reads pixels back. A pass can begin only after the target has a framebuffer and while
 * no other pass is open. Who commits the work depends on whether the caller supplied the command
 * buffer. The flip row and number text helpers are plain functions checked alongside.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <set>

#include "GlTestSupport.h"
#include "render/OffscreenTarget.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// One row of the format table. The set holds the format numbers the pretend device accepts, the
// four flags are the request, and the last two fields are the expected answers, with 0 where that
// attachment was not asked for.
struct FormatCase {
    const char* name;
    std::set<uint32_t> supported;
    bool colour, depth, stencil, high;
    uint32_t wantColour, wantDepthStencil;
};

class OffscreenFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OffscreenFormatTest, ChoosesWhatTheDeviceSupports) {
    const auto& c = GetParam();
    // Stands in for the device query, so the choice is tested with plain sets and no context.
    const auto supported = [&](uint32_t format) { return c.supported.count(format) != 0; };
    const auto f = OffscreenTarget::chooseFormats(supported, false, c.colour, c.depth, c.stencil, c.high, false, 0);
    EXPECT_EQ(f.color, c.wantColour);
    EXPECT_EQ(f.depthStencil, c.wantDepthStencil);
}

// Each row limits the supported set to force a particular choice. With {252, 260}, depth plus
// stencil gives 260; with {250, 252}, depth alone gives 250, or 252 when high precision is asked
// for. Colour stays 80 unless high precision is asked for and 115 is supported, and 80 is expected
// even from a set that lacks it. The row's name becomes part of the test name, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffscreenFormatTest,
    ::testing::Values(FormatCase{"depth_stencil_without_255", {252, 260}, true, true, true, false, 80, 260},
                      FormatCase{"high_precision_without_half_float", {255}, true, false, false, true, 80, 0},
                      FormatCase{"high_precision_colour", {115}, true, false, false, true, 115, 0},
                      FormatCase{"depth_only", {250, 252}, false, true, false, false, 0, 250},
                      FormatCase{"depth_only_high", {250, 252}, false, true, false, true, 0, 252},
                      FormatCase{"stencil_only", {253}, true, false, true, false, 80, 253},
                      FormatCase{"stencil_falls_back", {255}, true, false, true, false, 80, 255},
                      FormatCase{"high_depth_stencil", {255, 260}, true, true, true, true, 80, 260}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OffscreenTarget, FlagsAndResize) {
    const auto all = [](uint32_t) { return true; };
    // Depth is wanted and every format is supported in all three calls, so the result varies only
    // with the second argument and the last two: true with true and 0 gives 6, true with false and
    // 1 gives 1, false with false and 0 gives 0.
    EXPECT_EQ(OffscreenTarget::chooseFormats(all, true, true, true, false, false, true, 0).flags, 6u);
    EXPECT_EQ(OffscreenTarget::chooseFormats(all, true, true, true, false, false, false, 1).flags, 1u);
    EXPECT_EQ(OffscreenTarget::chooseFormats(all, false, true, true, false, false, false, 0).flags, 0u);
    auto device = createNullContext();
    OffscreenTarget target;
    target.wantsDepth = target.wantsStencil = true;
    ASSERT_TRUE(target.resize(*device, 64, 32));
    EXPECT_EQ(target.framebuffer()->width(), 64u);
    // The target's slot shows the colour texture, clamped and linearly filtered.
    ASSERT_NE(target.texture(), nullptr);
    EXPECT_EQ(target.textureSlot.texture, target.texture());
    EXPECT_EQ(target.textureSlot.width, 64);
    const SamplerDesc sampler = target.texture()->samplerDesc();
    EXPECT_EQ(sampler.minFilter, 1u);
    EXPECT_EQ(sampler.magFilter, 1u);
    EXPECT_EQ(sampler.addressS, 0u);
    EXPECT_EQ(sampler.addressT, 0u);
    // A zero width makes the resize fail, and the failure also empties the slot, so nothing keeps
    // drawing with the earlier 64 x 32 texture.
    EXPECT_FALSE(target.resize(*device, 0, 32));
    EXPECT_EQ(target.textureSlot.texture, nullptr);
}

TEST(FlipRow, WritesTheRowOrNothing) {
    uint8_t buffer[32] = {};
    uint32_t length = 4;
    // The row is four floats, 16 bytes. Written at offset 16 it ends exactly at the buffer's 32nd
    // byte, the last position that fits, and the length grows from 4 to that end.
    writeFlipRow(0, true, buffer, sizeof buffer, &length, 16);
    float row[4];
    std::memcpy(row, buffer + 16, 16);
    EXPECT_EQ(row[1], -1.0f);
    EXPECT_EQ(row[3], 1.0f);
    EXPECT_EQ(length, 32u);
    writeFlipRow(1, true, buffer, sizeof buffer, &length, 0); // origin already at the top
    std::memcpy(row, buffer, 16);
    EXPECT_EQ(row[1], 1.0f);
    // The length is put back to 4 so that a write by either refused call would show. The second
    // would end at 24 + 16 = 40, past the 32 bytes available.
    length = 4;
    writeFlipRow(0, true, buffer, sizeof buffer, &length, -1);
    writeFlipRow(0, true, buffer, sizeof buffer, &length, 24); // would not fit
    EXPECT_EQ(length, 4u);
    // Commas separate groups of three digits in the positive number, but the negative one comes
    // back without any, even with four digits.
    EXPECT_EQ(numberText(1234567), "1,234,567");
    EXPECT_EQ(numberText(-1234), "-1234");
    EXPECT_EQ(numberText(999), "999");
}

// A pass clears to the clear colour of the first pass (the description is kept), sets the viewport, opens
// one pass at a time, and commits the command buffer only when the pass owns it.
TEST(OffscreenTarget, PassesClearToTheFirstClearColourAndCommitWhatTheyOwn) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        OffscreenTarget target;
        target.wantsDepth = true;
        EXPECT_EQ(target.beginFullPass(*device), nullptr) << "no framebuffer yet";
        ASSERT_TRUE(target.ensureSize(*device, 4, 4));
        // A request for 4 x 4 yields a target 16 wide, which is why the readback, the viewport and
        // the centre pixel below work with 16 x 16.
        EXPECT_EQ(target.width, 16);
        const auto readCentre = [&] {
            std::array<uint8_t, 16 * 16 * 4> pixels{};
            EXPECT_TRUE(static_cast<GlFramebuffer*>(target.framebuffer().get())
                            ->readPixels(0, 0, 16, 16, pixels.data(), pixels.size(), 16 * 4));
            // Byte offset of pixel (8, 8): 8 rows of 16 plus 8 is pixel 136, and at 4 bytes each
            // that is 544.
            const size_t i = (8 * 16 + 8) * 4;
            return std::array<int, 4>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        };
        // The second colour is there to be ignored: it is copied into the target before the second
        // pass, yet the readback must still show the first. Its green of 0.5 is 127.5 out of 255
        // and is read as 127.
        const float colours[2][4] = {{1, 0.5f, 0, 1}, {0, 0, 1, 1}};
        for (const auto& colour : colours) {
            std::copy(colour, colour + 4, target.clearColour);
            const auto encoder = target.beginFullPass(*device);
            ASSERT_NE(encoder, nullptr);
            EXPECT_TRUE(target.ownsCommandBuffer());
            EXPECT_EQ(target.beginFullPass(*device), nullptr) << "one pass at a time";
            float viewport[6]{};
            encoder->getViewport(viewport);
            EXPECT_EQ((std::array<float, 6>{viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]}),
                      (std::array<float, 6>{0, 0, 16, 16, 0, 1}));
            // Fetched while the pass is open, because the wait comes after endPass has committed
            // the buffer. Reading the pixels without that wait could catch the clear unfinished.
            const auto commands = encoder->commandBuffer();
            target.endPass();
            EXPECT_EQ(target.encoder(), nullptr);
            commands->waitUntilCompleted();
            EXPECT_EQ(readCentre(), (std::array<int, 4>{255, 127, 0, 255})) << "the first pass's clear colour";
        }

        const auto commands = device->mainCommandQueue()->commandBuffer();
        std::atomic<bool> completed{false};
        commands->addCompletedHandler([&] { completed = true; });
        // The four numbers are the viewport's left, top, width and height in the order getViewport
        // reports them.
        const auto encoder = target.beginPass(*device, commands, 2, 3, 4, 5, false);
        ASSERT_NE(encoder, nullptr);
        EXPECT_FALSE(target.ownsCommandBuffer());
        float viewport[6]{};
        encoder->getViewport(viewport);
        EXPECT_EQ((std::array<float, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
                  (std::array<float, 4>{2, 3, 4, 5}));
        target.endPass();
        EXPECT_TRUE(target.ownsCommandBuffer()) << "back to owning after the pass";
        EXPECT_FALSE(completed) << "the caller's command buffer is not committed by the pass";
        commands->commit();
        commands->waitUntilCompleted();
        // Completion handlers may run on the device's own thread just after the waiters are released.
        for (int i = 0; i < 200 && !completed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop above gives up after 200 sleeps of 10 ms, about two seconds, so a handler that
        // never runs fails here instead of hanging the test.
        EXPECT_TRUE(completed);
    }
    // The inner block has closed by now, so the target, encoders and command buffers held by its
    // locals are let go before the device shuts down.
    device->shutdown();
}

} // namespace
} // namespace ql
