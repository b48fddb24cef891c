#include <gtest/gtest.h>

#include <set>

#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "ui/OffscreenSprite.h"

namespace ql::test {
namespace {

// The shared target's format: 10 when the device has it, else 42, else 70 (also when it has none).
TEST(OffscreenSprite, TheTargetTakesTheFirstSupportedOfThreeFormats) {
    const struct {
        std::set<uint32_t> supported;
        uint32_t format;
    } cases[] = {
        {{10, 42, 70}, 10}, {{42, 70}, 42}, {{70}, 70}, {{}, 70}, {{10}, 10}, {{42}, 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OffscreenSprite::chooseFormat([&](uint32_t f) { return c.supported.count(f) > 0; }), c.format);
    }
}

// The first sprite made with a current device makes the one shared target; the sprite keeps its target
// object and draws nothing.
TEST(OffscreenSprite, TheFirstSpriteWithADeviceMakesTheSharedTarget) {
    const std::shared_ptr<ql3dContext> previous = currentDevice();
    setCurrentDevice(nullptr);
    Sprite shown;
    OffscreenSprite without(&shown);
    EXPECT_EQ(without.target(), &shown);
    EXPECT_EQ(OffscreenSprite::sharedTarget(), nullptr);
    setCurrentDevice(createNullContext());
    OffscreenSprite first(&shown);
    const auto shared = OffscreenSprite::sharedTarget();
    EXPECT_NE(shared, nullptr);
    OffscreenSprite second(nullptr);
    EXPECT_EQ(OffscreenSprite::sharedTarget(), shared);
    setCurrentDevice(previous);
}

} // namespace
} // namespace ql::test
