#pragma once

#include <cstdint>

#include "core/String.h"

// A test command for a running battle: a command code (Battle::applyDebugCommand lists them) and the player
// it is about.

namespace ql {

struct DebugCommand {
    int32_t code = 0;
    int32_t playerIndex = 0;
    // "debug <code> for player <index>": how the command is shown in logs and test output.
    String toText() const;
};

} // namespace ql
