/*
 * Builds the text form of a debug command from its two numbers.
 */
#include "battle/DebugCommand.h"

#include <string>

namespace ql {

String DebugCommand::toText() const {
    const std::string text = "debug " + std::to_string(code) + " for player " + std::to_string(playerIndex);
    return String(text.c_str());
}

} // namespace ql
