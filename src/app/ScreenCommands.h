#pragma once

#include <memory>

// The confirmation a screen's button runs: one home command is queued, the top popup alone is refreshed
// and the screen closes. Main thread only.

namespace ql {

class Command;
class HomeMode;
class Panel;

// Queues the command on `home` (null: the running home), refreshes the top popup alone and closes the
// panel, whether or not the home took the command. True when the command was queued.
bool confirmHomeCommand(Panel& panel, std::unique_ptr<Command> command, HomeMode* home = nullptr);

} // namespace ql
