#pragma once

// How much of the log (core/Log.h) reaches standard output.
//
// debugLog prints its lines while debug lines are printed (true at start). A program whose users read its
// own lines turns them off unless asked to be verbose; the lines are still counted and passed to the log
// listener (the developer overlays' log shows them). Errors and warnings are always printed. Any thread.

namespace ql {

void setDebugLinesPrinted(bool printed);
bool debugLinesPrinted();

} // namespace ql
