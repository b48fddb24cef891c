#pragma once

#include <cstdint>

// The separator control codes ESC (27), FS (28) and GS (29) stand for their visible Unicode pictures
// (U+241B, U+241C, U+241D) wherever a whole code is shown; every other code is itself. A writer that
// stores only the low byte of the result stores the original byte, so files keep their bytes.

namespace ql {

constexpr uint32_t kEscapePicture = 0x241Bu;
constexpr uint32_t kFileSeparatorPicture = 0x241Cu;
constexpr uint32_t kGroupSeparatorPicture = 0x241Du;

constexpr uint32_t remapControlCode(uint32_t code) {
    switch (code) {
    case 27: return kEscapePicture;
    case 28: return kFileSeparatorPicture;
    case 29: return kGroupSeparatorPicture;
    default: return code;
    }
}

} // namespace ql
