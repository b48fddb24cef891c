// The option flags toggles of the options popup: each sends a copy of the word with one bit inverted.
#include "app/OptionFlagCommands.h"
#include "home/HomeCommands.h"
#include "ui/Popup.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// A row's expected value is the word XOR a mask of one bit: 0x7F with bit 2 has mask 4, and 0x7F ^
// 4 is 0x7B. A set bit is cleared and a clear one is set, up to the top bit, 31.
TEST(OptionFlagCommandsTest, ACopyWithOneBitInverted) {
    const struct {
        uint32_t word;
        int bit;
        int32_t sent;
    } cases[] = {
        {4u, 2, 0},          {0u, 2, 4},          {0x7Fu, 2, 0x7B},   {1u, 0, 0},
        {0x10u, 0, 0x11},    {8u, 3, 0},          {0x80000000u, 31, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Command> command = makeOptionFlagToggle(c.word, c.bit);
        auto* typed = dynamic_cast<SetPlayerExtraCommand*>(command.get());
        ASSERT_NE(typed, nullptr);
        // Four rows expect 0, so the presence of the value is checked apart from the value itself.
        EXPECT_TRUE(typed->hasBox(SetPlayerExtraCommand::kExtra));
        EXPECT_EQ(typed->getInt(SetPlayerExtraCommand::kExtra), c.sent) << c.word << " bit " << c.bit;
    }
    // The word has bits 0 to 31 only, and in C++ a shift of it by 32 or by a negative count is
    // undefined, so neither gives a command.
    EXPECT_EQ(makeOptionFlagToggle(1u, 32), nullptr);
    EXPECT_EQ(makeOptionFlagToggle(1u, -1), nullptr);
}

TEST(OptionFlagCommandsTest, WithoutAHomeModeNothingIsSentAndTheKindIsRegistered) {
    EXPECT_FALSE(sendOptionFlagToggle());
    EXPECT_FALSE(toggleOptionBit0());
    EXPECT_EQ(currentOptionFlags(), 0u);
    registerOptionsPanelKind();
    registerOptionsPanelKind(); // again: nothing
    // Creating the popup after the double registration shows that kind 129 still has a working
    // entry.
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(129);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupKind(), 129);
}

} // namespace
} // namespace ql
