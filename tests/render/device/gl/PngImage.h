#pragma once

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

} // namespace ql::test
