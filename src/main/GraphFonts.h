#pragma once

namespace ql {

// Lets font ports of node graphs find fonts registered with the text system's font manager: a key holds
// the font's registered name (its first 16 bytes).
void installGraphFontResolver();

} // namespace ql
