#pragma once

// How much of the log (core/Log.h) reaches standard output.
//
// debugLog prints its lines while debug lines are printed (true at start; the client leaves it so). A test
// that only wants the lines counted turns them off; they are still counted and passed to the log listener.
// Errors and warnings are always printed. Any thread.

namespace ql {

void setDebugLinesPrinted(bool printed);
bool debugLinesPrinted();

} // namespace ql
