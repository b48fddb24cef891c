#pragma once

#include <string>

// Switches the developer overlays on: the statistics overlay and the log overlay, drawing with the bitmap
// font of `fontPath` (read with the device of their first draw). The frame loop draws them over every
// rendered frame from then on.

namespace ql {

void enableDebugOverlays(const std::string& fontPath, const std::string& header = "developer overlays");
void disableDebugOverlays();

} // namespace ql
