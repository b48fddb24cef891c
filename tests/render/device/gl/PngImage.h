#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A tiny PNG writer and reader for the image tests: 8-bit RGBA, no interlace. The reader takes any filter
// type and stops with false on anything else or on damaged data.

namespace ql::test {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // top row first, 4 bytes per pixel
};

bool writePng(const std::string& path, const RgbaImage& image);
bool readPng(const std::string& path, RgbaImage* image);

// Compares the image with the reviewed reference <folder>/<name>.png under the source tree (QL_SOURCE_DIR),
// within 2 per channel; a failure writes <name>.actual.png beside it. A missing reference is written for
// review by eye.
void compareWithReference(const std::string& folder, const std::string& name, const RgbaImage& image);
// One pixel's RGBA within 2 per channel.
void expectPixel(const RgbaImage& image, uint32_t x, uint32_t y, std::array<int, 4> want);

} // namespace ql::test
