#pragma once

#include <cstdint>
#include <memory>

// The player's option flags (the player state's extra value) as the options popup changes them: each
// change is a home command (552) carrying a copy of the word with one bit inverted; the player state
// changes when the command runs.

namespace ql {

class Command;
class HomeMode;

// The 552 command carrying `word` with `bit` (0 .. 31) inverted; null for another bit.
std::unique_ptr<Command> makeOptionFlagToggle(uint32_t word, int bit);
// The running home mode's player option flags word (0 without a home mode or player state).
uint32_t currentOptionFlags(const HomeMode* home = nullptr);
// Queues the toggle of `bit` on the running home mode (or `home`); false without one or its player state.
bool sendOptionBitToggle(int bit, HomeMode* home = nullptr);
// Bit 2 (the second option) and bit 0 (the first option).
bool sendOptionFlagToggle();
bool toggleOptionBit0();
// Kind 129 in the popup kind registry: the options popup over the running home mode's flags.
void registerOptionsPanelKind();

} // namespace ql
