#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "LogCapture.h"

#include "render/device/GpuResource.h"
#include "render/device/metal/MetalContext.h"
#include "render/graph/FrameGraph.h"
#include "render/graph/PassBuilder.h"

namespace ql {
namespace {

// One joint moved by (1, 2, 3): every vertex of the listed model moves with it, frame after frame; an
// empty list makes no vertices, and a frame never begun has nothing to wait for.
TEST(FrameGraphTest, ListedModelsAreSkinnedEachFrameOnTheWorkers) {
    ModelInstance model;
    Matrix4 moved;
    moved.m[12] = 1;
    moved.m[13] = 2;
    moved.m[14] = 3;
    model.nodeWorldMatrices = {moved};
    model.skins.push_back({{0}, {Matrix4::identity()}, nullptr});
    MeshPart part;
    part.positions = {{0, 0, 0}, {1, 1, 1}};
    part.joints = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}};
    part.weights = {{{1, 0, 0, 0}}, {{1, 0, 0, 0}}};
    model.parts.push_back(part);

    FrameGraph frames(2);
    EXPECT_FALSE(frames.endFrame());
    frames.models() = {&model};
    for (int frame = 0; frame < 3; ++frame) {
        model.nodeWorldMatrices[0].m[12] = static_cast<float>(1 + frame);
        ASSERT_TRUE(frames.beginFrame());
        ASSERT_TRUE(frames.endFrame());
        const SkinnedVertexResource& out = frames.skinnedVertices();
        ASSERT_EQ(out.ranges.size(), 1u);
        float values[6] = {};
        ASSERT_EQ(out.ranges[0].bytes, sizeof values);
        std::memcpy(values, out.bytes.data() + out.ranges[0].offset, sizeof values);
        const float expected[6] = {1.0f + frame, 2, 3, 2.0f + frame, 3, 4};
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << frame << " " << i;
    }
    frames.models().clear();
    ASSERT_TRUE(frames.beginFrame());
    ASSERT_TRUE(frames.endFrame());
    EXPECT_TRUE(frames.skinnedVertices().ranges.empty());
    EXPECT_EQ(frames.framesCompleted(), 4u);
}

// With a resource pool the deformed vertices go straight into the frame's GPU vertex buffer (one node for
// the frame, mapped while the parts are skinned, unmapped after) and the CPU bytes stay unused; without a
// pool they go to the CPU bytes. A frame with no listed model allocates nothing.
TEST(FrameGraphTest, WithAPoolTheVerticesAreWrittenIntoTheFramesGpuBuffer) {
    ModelInstance model;
    model.nodeWorldMatrices = {Matrix4::fromTranslation(1, 2, 3)};
    model.skins.push_back({{0}, {Matrix4::identity()}, nullptr});
    MeshPart part;
    part.positions = {{0, 0, 0}, {1, 1, 1}};
    part.joints = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}};
    part.weights = {{{1, 0, 0, 0}}, {{1, 0, 0, 0}}};
    model.parts.push_back(part);
    const float expected[6] = {1, 2, 3, 2, 3, 4};
    for (const bool pooled : {false, true}) {
        SCOPED_TRACE(pooled ? "pooled" : "no pool");
        std::shared_ptr<ql3dContext> device = createMetalContext(); // CPU-visible buffer contents
        FrameGraph frames(2, pooled ? std::make_shared<GpuResourcePool>(device) : nullptr);
        frames.models() = {&model};
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(frames.beginFrame());
            ASSERT_TRUE(frames.endFrame());
            const SkinnedVertexResource& out = frames.skinnedVertices();
            ASSERT_EQ(out.ranges.size(), 1u);
            float values[6] = {};
            ASSERT_EQ(out.ranges[0].bytes, sizeof values);
            if (pooled) {
                ASSERT_NE(out.buffer, nullptr);
                EXPECT_TRUE(out.bytes.empty());
                EXPECT_EQ(out.buffer->usage(), FrameGraph::kVertexUsage);
                const uint8_t* mapped = out.buffer->map(out.ranges[0].offset, sizeof values, 1);
                ASSERT_NE(mapped, nullptr);
                std::memcpy(values, mapped, sizeof values);
                out.buffer->unmap();
            } else {
                EXPECT_EQ(out.buffer, nullptr);
                std::memcpy(values, out.bytes.data() + out.ranges[0].offset, sizeof values);
            }
            for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << frame << " " << i;
        }
        frames.models().clear();
        ASSERT_TRUE(frames.beginFrame());
        ASSERT_TRUE(frames.endFrame());
        EXPECT_EQ(frames.skinnedVertices().buffer, nullptr);
        EXPECT_TRUE(frames.skinnedVertices().ranges.empty());
        device->shutdown();
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A frame whose passes outlast the wait bound stays open: endFrame says false while a pass runs, the
// next beginFrame starts nothing (the running pass is not overlapped by a second frame), and once the
// pass is done the same frame completes and frames go on.
TEST(FrameGraphTest, AFrameWhosePassOutlastsTheBoundStaysOpenUntilItEnds) {
    FrameGraph frames(2);
    std::atomic<bool> open{false};
    std::atomic<int> runs{0};
    PassBuilder gate(frames.graph(), makeCallbackPass<int>("slow", [&](int&) {
                         runs.fetch_add(1);
                         const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                         while (!open.load() && std::chrono::steady_clock::now() < deadline) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         }
                     }));
    ASSERT_TRUE(gate.commit());
    ASSERT_TRUE(frames.beginFrame());
    // Each wait that runs out is reported.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(frames.endFrame()); }), 1);
    EXPECT_TRUE(frames.passesRunning());
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(frames.beginFrame()); }), 1);
    EXPECT_TRUE(frames.passesRunning());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(frames.framesCompleted(), 0u);
    open.store(true);
    EXPECT_TRUE(frames.endFrame());
    EXPECT_FALSE(frames.passesRunning());
    EXPECT_EQ(frames.framesCompleted(), 1u);
    ASSERT_TRUE(frames.beginFrame());
    EXPECT_TRUE(frames.endFrame());
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(frames.framesCompleted(), 2u);
}

} // namespace
} // namespace ql
