/*
 * Checks how resources owned by a render graph come by their GPU textures: how kinds are told
 * apart, how the pool is found through a named service, which attachments follow from the formats
 * asked, and how a target is borrowed for a frame and given back. The tests share a fixture that
 * joins a null device, a pool over it and a two-worker graph. In the frame test the pass body
 * acquires targets on a worker thread, and the test thread looks at the results only after
 * waitForFrame, which is what lets the two share plain arrays.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "LogCapture.h"
#include "render/device/GpuResourcePool.h"
#include "render/device/null/NullContext.h"
#include "render/graph/GraphResources.h"
#include "render/graph/PassBuilder.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

// Member order matters: the pool is made from the device and the graph's service from the pool.
// Destruction runs in reverse, so the graph goes while the fixture still holds both.
struct Fixture {
    std::shared_ptr<ql3dContext> device = createNullContext();
    std::shared_ptr<GpuResourcePool> pool = std::make_shared<GpuResourcePool>(device);
    RenderGraph graph{2, "graph-test"};
    Fixture() { graph.addService(std::make_unique<GpuResourcePoolService>(pool)); }
};

TEST(GraphResourcesTest, TypeIdsAreSharedByKindAndDistinctAcrossKinds) {
    Fixture f;
    TokenResource tokenA;
    TokenResource tokenB;
    RenderTargetResource target(f.graph, GraphTargetDesc{8, 8, 80, 252, 1});
    EXPECT_EQ(tokenA.typeId(), tokenB.typeId());
    EXPECT_NE(tokenA.typeId(), target.typeId());
    ASSERT_EQ(target.colorAttachments().size(), 1u);
    ASSERT_NE(target.depthAttachment(), nullptr);
    // Colour and depth attachments count as one kind, so a type id can't tell which of the two an
    // attachment is.
    EXPECT_EQ(target.colorAttachments()[0]->typeId(), target.depthAttachment()->typeId());
    EXPECT_NE(target.depthAttachment()->typeId(), target.typeId());
    EXPECT_NE(target.depthAttachment()->typeId(), tokenA.typeId());
}

TEST(GraphResourcesTest, ServicesAreFoundByNameAndAMissIsReported) {
    Fixture f;
    EXPECT_NE(f.graph.findService(GpuResourcePoolService::kName, true), nullptr);
    // A non-null start value, never dereferenced: the null check below then proves that the call
    // returned null.
    RenderGraphService* found = reinterpret_cast<RenderGraphService*>(1);
    EXPECT_EQ(test::errorsDuring([&] { found = f.graph.findService("missing", true); }), 1);
    EXPECT_EQ(found, nullptr);
    // The second argument decides whether a miss is reported; the returned null is the same.
    EXPECT_EQ(test::errorsDuring([&] { found = f.graph.findService("missing", false); }), 0);
    RenderGraph bare(1, "graph-test");
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(graphResourcePool(bare), nullptr); }), 1);
}

TEST(GraphResourcesTest, AttachmentsFollowTheFormatsAsked) {
    struct Case {
        uint32_t color;
        uint32_t depth;
        size_t colours;
        bool hasDepth;
    };
    // A format of 0 asks for no attachment, so {80, 0} gives one colour and no depth, and {0, 0}
    // gives neither.
    const Case cases[] = {{80, 252, 1, true}, {80, 0, 1, false}, {0, 252, 0, true}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color * 1000 + c.depth);
        Fixture f;
        auto* target = static_cast<RenderTargetResource*>(f.graph.addResource(
            std::make_unique<RenderTargetResource>(f.graph, GraphTargetDesc{16, 8, c.color, c.depth, 1})));
        EXPECT_EQ(target->colorAttachments().size(), c.colours);
        EXPECT_EQ(target->depthAttachment() != nullptr, c.hasDepth);
        if (c.hasDepth) {
            EXPECT_EQ(target->depthAttachment()->attachmentKind, 2);
            EXPECT_EQ(target->depthAttachment()->width, 16u);
            EXPECT_EQ(target->depthAttachment()->format, c.depth);
        }
    }
}

TEST(GraphResourcesTest, AcquiredTargetsGoBackToThePoolEveryFrameAndOwnedOnesStay) {
    Fixture f;
    auto* pooled = static_cast<RenderTargetResource*>(f.graph.addResource(
        std::make_unique<RenderTargetResource>(f.graph, GraphTargetDesc{64, 32, 80, 252, 1}, "pooled")));
    auto existing = f.device->createRenderTarget(16, 16, 80, 0, 2, 1, 1);
    ASSERT_NE(existing, nullptr);
    auto* owned = static_cast<RenderTargetResource*>(
        f.graph.addResource(std::make_unique<RenderTargetResource>(f.graph, existing, "owned")));
    // Nobody passed a description for this target: the size and format are those of the
    // framebuffer it wraps.
    EXPECT_EQ(owned->desc().width, 16u);
    EXPECT_EQ(owned->desc().colorFormat, 80u);
    std::shared_ptr<ql3dFramebuffer> seen[3];
    std::shared_ptr<GpuTexture> colour[3];
    int frame = 0;
    PassBuilder builder(f.graph, makeCallbackPass<int>("draw", [&](int&) {
                            seen[frame] = pooled->acquire();
                            colour[frame] = pooled->colorAttachments()[0]->currentTexture();
                            owned->acquire();
                        }));
    builder.write(pooled);
    builder.write(owned);
    builder.commit();
    // The pass body indexes its arrays with this same variable, so it may advance only once the
    // wait has shown that the worker is done.
    for (frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(f.graph.runFrame());
        ASSERT_TRUE(f.graph.waitForFrame(5s));
        ASSERT_NE(seen[frame], nullptr);
        EXPECT_EQ(colour[frame], seen[frame]->colorAttachment(0));
        EXPECT_EQ(pooled->framebuffer(), nullptr); // given back at the frame's end
        EXPECT_FALSE(pooled->acquired());
        // Still one after the third frame: each acquire took the idle target out of the pool
        // rather than adding another.
        EXPECT_EQ(f.pool->pooledTargetCount(), 1u);
        EXPECT_EQ(owned->framebuffer(), existing);
    }
    EXPECT_EQ(seen[1], seen[0]); // recycled, not made again
    EXPECT_EQ(seen[2], seen[0]);
}

} // namespace
} // namespace ql
