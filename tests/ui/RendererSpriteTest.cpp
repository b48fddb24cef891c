#include <gtest/gtest.h>

#include "ui/RendererSprite.h"

namespace ql::test {
namespace {

// The sprite makes its renderer object from the two ints and the object; flags set, an empty rectangle,
// scale 1.
TEST(RendererSprite, MakesItsRendererFromTheTwoIntsAndTheObject) {
    int object = 0;
    RendererSprite sprite(3, -4, &object);
    ASSERT_NE(sprite.renderer(), nullptr);
    EXPECT_EQ(sprite.renderer()->first(), 3);
    EXPECT_EQ(sprite.renderer()->second(), -4);
    EXPECT_EQ(sprite.renderer()->object(), &object);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sprite.flag(i)) << i;
    }
    EXPECT_FLOAT_EQ(sprite.rect()[2], -1.0f);
    EXPECT_FLOAT_EQ(sprite.rect()[3], -1.0f);
    EXPECT_FLOAT_EQ(sprite.scale(), 1.0f);
}

} // namespace
} // namespace ql::test
