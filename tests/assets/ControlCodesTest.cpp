#include "assets/ControlCodes.h"

#include <gtest/gtest.h>

#include "assets/AssetMeta.h"

namespace ql {
namespace {

TEST(ControlCodes, SeparatorsBecomeTheirPicturesOthersStay) {
    struct Case {
        uint32_t code;
        uint32_t expected;
    };
    const Case cases[] = {
        {27, 0x241Bu}, {28, 0x241Cu}, {29, 0x241Du},
        {26, 26},      {30, 30},      {0, 0},
        {0x11B, 0x11B}, // only the code itself, not its low byte, selects a picture
        {0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remapControlCode(c.code), c.expected) << c.code;
        EXPECT_EQ(remapControlCode(c.code) & 0xFFu, c.code & 0xFFu) << "low byte of " << c.code;
    }
}

TEST(ControlCodes, MetaTextKeepsSeparatorBytesThroughARoundTrip) {
    AssetMeta meta;
    const std::string label("a\x1b" "b\x1c" "c\x1d" "d\x01.png");
    meta.labels.insert(label);
    const std::string text = meta.toJsonText();
    EXPECT_NE(text.find("a\\u001bb\\u001cc\\u001dd\\u0001.png"), std::string::npos) << text;
    AssetMeta back;
    ASSERT_TRUE(back.fromJsonText(text.data(), text.size()));
    EXPECT_EQ(back.labels, meta.labels);
}

} // namespace
} // namespace ql
