#include <gtest/gtest.h>

#include <vector>

#include "core/VarUInt.h"

namespace ql {
namespace {

TEST(VarUIntTest, WritesSevenBitGroupsLeastSignificantFirst) {
    const struct {
        uint64_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {UINT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const auto& c : cases) {
        uint8_t buffer[kVarUIntMaxBytes + 1] = {};
        buffer[c.bytes.size()] = 0xEE; // nothing is written past the value's last byte
        const size_t written = writeVarUInt(buffer, c.value);
        ASSERT_EQ(written, c.bytes.size()) << c.value;
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + written), c.bytes) << c.value;
        if (written <= kVarUIntMaxBytes) {
            EXPECT_EQ(buffer[written], 0xEE) << c.value;
        }
    }
}

} // namespace
} // namespace ql
