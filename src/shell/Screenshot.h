#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames written as PNG files (a screenshot of the view or of the window).

namespace ql {

// Writes width x height RGBA pixels (top row first) to path as an 8-bit RGBA PNG, replacing the file;
// false, with the reason, when the pixels do not match the size or the file cannot be written.
bool writePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error);

} // namespace ql
