#pragma once

#include <string>

namespace ql {

// Part of `client --offline`: loads the content folder's sample picture named with colour adjustments
// (the hue turned, the saturation halved) and prints its size, the adjustments applied and its centre
// pixel. Returns the exit status (1 when the picture does not load or an adjustment is not applied).
int runAdjustedImage(const std::string& contentDir);

} // namespace ql
