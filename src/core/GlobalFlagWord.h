#pragma once

#include <cstdint>

// The process-wide flag word: bits are only ever added (safe from any thread).

namespace ql {

namespace global_flags {
inline constexpr uint32_t kGameCreated = 0x1u;      // a game instance was made
inline constexpr uint32_t kConnectionStarted = 0x2u; // a server connection began to connect
} // namespace global_flags

// Ors the bits into the word.
void setGlobalFlagBits(uint32_t bits);
uint32_t globalFlagBits();
// Clears the word (a test's fresh start).
void resetGlobalFlagBits();

} // namespace ql
