/*
 * Encodes pixels to a PNG in memory, then writes the bytes to disk with stdio. stb_image_write is
 * built into this source as static functions without its own file output, so the encoded bytes
 * arrive through a callback.
 */
#include "shell/Screenshot.h"

#include <cstdio>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#undef STB_IMAGE_WRITE_IMPLEMENTATION
#undef STB_IMAGE_WRITE_STATIC
#undef STBI_WRITE_NO_STDIO

namespace ql {

namespace {

// Appends to the vector passed as context, so output handed over in several pieces stays in order.
void screenshotAppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool writePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the frame's pixels do not match its size";
        return false;
    }
    // Encoding finishes before the file is opened, so a failed encoding leaves an existing file as
    // it was.
    std::vector<uint8_t> encoded;
    if (stbi_write_png_to_func(&screenshotAppendBytes, &encoded, width, height, 4, rgba.data(), width * 4) == 0) {
        error = "the frame could not be encoded";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    // fclose writes out buffered bytes and can fail itself, so its result counts as much as
    // fwrite's.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        // A partly written file is not left behind.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace ql
