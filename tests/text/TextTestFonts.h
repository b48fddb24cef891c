#pragma once

namespace ql {

// The system font the text tests lay out and draw with (fonts-dejavu-core).
inline constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace ql
