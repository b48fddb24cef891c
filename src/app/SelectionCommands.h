#pragma once

#include <memory>

// The selection popup's confirmations as home commands: a row-choice command (568) for the subject row
// (by its global id), no second row, a clear flag and the slot code.

namespace ql {

class Command;
class HomeMode;
struct SelectionRequest;

// The 568 command of the request; null when the subject is not a row of the data set (0 is no subject:
// the defaults).
std::unique_ptr<Command> makeRowChoiceCommand(const SelectionRequest& request);
// Queues it on the running home mode (or `home`); false without one or for an unknown subject.
bool queueSelection(const SelectionRequest& request, HomeMode* home = nullptr);

} // namespace ql
