// The shared depth-stencil state caches, on the null device.

#include <gtest/gtest.h>

#include <memory>

#include "render/device/DepthStencilStateCache.h"
#include "render/device/RenderTypes.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

TEST(DepthStencilStateCache, EqualDescriptionsShareOneState) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    DepthStencilStateCache cache(device);
    DepthStencilDesc a;
    a.depthWriteEnabled = true;
    a.depthCompare = 1;
    // Read as a baseline so that objects made while the context and cache were set up do not
    // count; the two lookups of a together may add exactly 1.
    const uint64_t before = device->record().objectsCreated.load();
    auto first = cache.getOrCreate(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.getOrCreate(a), first);
    EXPECT_EQ(device->record().objectsCreated.load() - before, 1u);
    DepthStencilDesc b = a;
    b.front.reference = 1; // only the reference differs: its own state
    EXPECT_NE(cache.getOrCreate(b), first);
    EXPECT_EQ(cache.size(), 2u);
    // insert keeps what is stored.
    auto other = device->createDepthStencilState(a);
    // The key of a is already held by first, so the call must return first and not other, although
    // both were built from the same description.
    EXPECT_EQ(cache.insert(DepthStencilStateCache::keyOf(a), other), first);

    DepthTestStateCache tests(device);
    auto on = tests.get(true);
    auto off = tests.get(false);
    ASSERT_TRUE(on && off);
    EXPECT_TRUE(on->desc().depthWriteEnabled);
    EXPECT_EQ(on->desc().depthCompare, 3u);
    EXPECT_FALSE(off->desc().depthWriteEnabled);
    EXPECT_EQ(off->desc().depthCompare, 7u);
    EXPECT_EQ(off->desc().front.writeMask, 0u);
    EXPECT_EQ(tests.get(true), on);
}

TEST(DepthStencilStateCache, AGoneDeviceGivesAnEmptyStateAndNoCrash) {
    std::weak_ptr<ql3dContext> gone;
    {
        // The local shared_ptr dies with this block and the weak_ptr keeps nothing alive, so both
        // caches are built over a context that has expired. Their lookups must then return an
        // empty pointer.
        auto device = createNullContext();
        gone = device;
    }
    DepthStencilStateCache cache(gone);
    EXPECT_FALSE(cache.getOrCreate(DepthStencilDesc{}));
    DepthTestStateCache tests(gone);
    EXPECT_FALSE(tests.get(true));
}

} // namespace
} // namespace ql
