#include "render/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// stb_image copies zero bytes from or to a null pointer on some damaged files (harmless, but undefined for
// memcpy); its copies go through this instead.
inline void* stbCopy(void* to, const void* from, size_t n) { return n == 0 ? to : std::memcpy(to, from, n); }
} // namespace
#define memcpy(to, from, n) stbCopy(to, from, n)

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#define STBI_ASSERT(x) ((void)0)
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#undef memcpy
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ql {

namespace {

thread_local const char* tFailure = "";

bool lengthFits(uint64_t length) { return length > 0 && length <= static_cast<uint64_t>(std::numeric_limits<int>::max()); }

// The JPEG decoder trusts the code counts of a Huffman table: counts summing past 256 symbols overrun the
// table's arrays. Every place the decoder could take for a table definition (any 0xFF 0xC4; entropy-coded
// data never holds one) is read here as the decoder would read it, and a file with such a table is refused
// before the decoder sees it.
// The PNG decoder grows its buffer to a chunk's declared length before it reads the chunk: a short file
// declaring a 2 GiB chunk would make it ask for 2 GiB. A file whose chunk runs past its end cannot decode
// anyway, so it is refused before the decoder sees it.
// The PGM/PPM decoder reads the header's width, height and largest value into an int without a bound: ten
// or more digits overflow it. A header whose numbers (leading zeros aside) pass nine digits is refused. So
// is a largest value above 255: the decoder's channel conversion of 16-bit maps sizes its buffer for 8 bits
// and then reads 16-bit values past its end.
bool pnmHeaderFits(const uint8_t* bytes, uint64_t length) {
    if (length < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        return true;
    }
    auto space = [](uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    uint64_t p = 2;
    for (int number = 0; number < 3; ++number) {
        for (;;) {
            while (p < length && space(bytes[p])) ++p;
            if (p >= length || bytes[p] != '#') break;
            while (p < length && bytes[p] != '\n' && bytes[p] != '\r') ++p;
        }
        while (p < length && bytes[p] == '0') ++p;
        int digits = 0;
        uint32_t value = 0;
        while (p < length && bytes[p] >= '0' && bytes[p] <= '9') {
            value = value * 10 + static_cast<uint32_t>(bytes[p++] - '0');
            if (++digits > 9) return false;
        }
        if (number == 2 && value > 255) return false;
    }
    return true;
}

bool pngChunksFit(const uint8_t* bytes, uint64_t length) {
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (length < 8 || std::memcmp(bytes, kSignature, 8) != 0) {
        return true;
    }
    uint64_t at = 8;
    while (at + 8 <= length) {
        const uint64_t size = (uint64_t{bytes[at]} << 24) | (uint64_t{bytes[at + 1]} << 16) |
                              (uint64_t{bytes[at + 2]} << 8) | uint64_t{bytes[at + 3]};
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += 8;
        if (size > length - at) {
            return false;
        }
        if (end) {
            break;
        }
        at += size + 4; // the data and its check value
    }
    return true;
}

bool jpegTablesFit(const uint8_t* bytes, uint64_t length) {
    // The decoder takes any run of 0xFF bytes, then 0xD8, for the start of a JPEG file.
    uint64_t start = 0;
    while (start < length && bytes[start] == 0xFF) {
        ++start;
    }
    if (start == 0 || start >= length || bytes[start] != 0xD8) {
        return true;
    }
    for (uint64_t at = start + 1; at + 1 < length; ++at) {
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xC4) {
            continue;
        }
        uint64_t p = at + 2;
        if (p + 2 > length) {
            break;
        }
        int64_t left = ((int64_t{bytes[p]} << 8) | bytes[p + 1]) - 2;
        p += 2;
        while (left > 0 && p < length) {
            const uint8_t kind = bytes[p++];
            if ((kind >> 4) > 1 || (kind & 15) > 3) {
                break; // the decoder stops at such a header
            }
            int symbols = 0;
            for (int i = 0; i < 16 && p < length; ++i) {
                symbols += bytes[p++];
            }
            if (symbols > 256) {
                return false;
            }
            p += static_cast<uint64_t>(symbols);
            left -= 17 + symbols;
        }
    }
    return true;
}

} // namespace

bool imageInfo(const uint8_t* bytes, uint64_t length, uint32_t& width, uint32_t& height, int& channels) {
    if (bytes == nullptr || !lengthFits(length)) {
        return false;
    }
    if (!jpegTablesFit(bytes, length) || !pngChunksFit(bytes, length) || !pnmHeaderFits(bytes, length)) {
        return false;
    }
    int w = 0, h = 0, c = 0;
    if (stbi_info_from_memory(bytes, static_cast<int>(length), &w, &h, &c) == 0 || w <= 0 || h <= 0 ||
        static_cast<uint32_t>(w) > kMaxImageSide || static_cast<uint32_t>(h) > kMaxImageSide ||
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImagePixels || c < 1 || c > 4) {
        return false;
    }
    const uint64_t decoded = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    if (decoded > kImageExpansionFloor && decoded / kMaxImageExpansion > length) {
        return false; // far more pixels than such a file can hold
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    channels = c;
    return true;
}

DecodedImage decodeImage(const uint8_t* bytes, uint64_t length, int desiredChannels) {
    DecodedImage image;
    uint32_t w = 0, h = 0;
    int fileChannels = 0;
    if (desiredChannels < 0 || desiredChannels > 4 || !imageInfo(bytes, length, w, h, fileChannels)) {
        tFailure = "not an image this decoder reads";
        return image;
    }
    int dw = 0, dh = 0, dc = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(length), &dw, &dh, &dc, desiredChannels);
    if (decoded == nullptr) {
        tFailure = stbi_failure_reason();
        return image;
    }
    const int channels = desiredChannels != 0 ? desiredChannels : dc;
    if (dw <= 0 || dh <= 0 || static_cast<uint32_t>(dw) > kMaxImageSide || static_cast<uint32_t>(dh) > kMaxImageSide) {
        stbi_image_free(decoded);
        tFailure = "image sides out of range";
        return image;
    }
    const uint64_t size = static_cast<uint64_t>(dw) * static_cast<uint64_t>(dh) * static_cast<uint64_t>(channels);
    // The view owns the decoder's array and frees it when the last view lets go.
    std::shared_ptr<uint8_t> storage(decoded, [](uint8_t* p) { stbi_image_free(p); });
    image.pixels = MappedBuffer(nullptr, std::move(storage), size, false, false);
    image.width = static_cast<uint32_t>(dw);
    image.height = static_cast<uint32_t>(dh);
    image.channels = channels;
    image.fileChannels = dc;
    return image;
}

const char* lastImageDecodeFailure() { return tFailure != nullptr ? tFailure : ""; }

void premultiplyRgba8(uint8_t* pixels, uint64_t pixelCount) {
    if (pixels == nullptr) {
        return;
    }
    for (uint64_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = pixels + i * 4;
        const uint32_t a = p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
        }
    }
}


bool adjustHsvUnderMask(uint8_t* pixels, uint32_t width, uint32_t height, int bytesPerPixel, const uint8_t* mask,
                        uint64_t maskLength, int kind, float amount) {
    const uint64_t count = static_cast<uint64_t>(width) * height;
    if (pixels == nullptr || mask == nullptr || bytesPerPixel < 3 || maskLength < count) {
        return false;
    }
    if (kind < 0 || kind > 2) {
        return true;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t m = mask[i];
        if (m == 0) {
            continue;
        }
        uint8_t* p = pixels + i * static_cast<uint64_t>(bytesPerPixel);
        const float o[3] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        Hsv hsv = rgbToHsv(o[0], o[1], o[2]);
        if (kind == 0) {
            hsv.h += amount;
            if (hsv.h >= 360.0f) hsv.h -= 360.0f;
        } else if (kind == 1) {
            hsv.v = std::fmin(hsv.v * amount, 1.0f);
        } else {
            hsv.s = std::fmin(hsv.s * amount, 1.0f);
        }
        const Rgb a = hsvToRgb(hsv.h, hsv.s, hsv.v);
        const float weight = static_cast<float>(m) / 255.0f;
        const float adjusted[3] = {a.r, a.g, a.b};
        for (int c = 0; c < 3; ++c) {
            const float blended = ((1.0f - weight) * o[c] + weight * adjusted[c]) * 255.0f;
            p[c] = static_cast<uint8_t>(std::fmin(std::fmax(blended, 0.0f), 255.0f));
        }
    }
    return true;
}

MappedBuffer makeCentredThumbnail(const uint8_t* pixels, uint64_t byteCount, uint32_t width, uint32_t height) {
    if (pixels == nullptr || width == 0 || height == 0 || byteCount / 4 / width < height) {
        return MappedBuffer();
    }
    MappedBuffer out = MappedBuffer::createAnonymous(64 * 64 * 4);
    if (out.data() == nullptr) {
        return out;
    }
    const float m = static_cast<float>(std::min(width, height));
    const float x0 = (static_cast<float>(width) - m) * 0.5f + 0.5f;
    const float y0 = (static_cast<float>(height) - m) * 0.5f + 0.5f;
    const float sx = (static_cast<float>(width) - 2.0f * x0) / 63.0f;
    const float sy = (static_cast<float>(height) - 2.0f * y0) / 63.0f;
    for (int i = 0; i < 64; ++i) {
        const int row = std::clamp(static_cast<int>(y0 + sy * static_cast<float>(i)), 0, static_cast<int>(height) - 1);
        for (int j = 0; j < 64; ++j) {
            const int column =
                std::clamp(static_cast<int>(x0 + sx * static_cast<float>(j)), 0, static_cast<int>(width) - 1);
            std::memcpy(out.data() + (static_cast<size_t>(i) * 64 + static_cast<size_t>(j)) * 4,
                        pixels + (static_cast<uint64_t>(row) * width + static_cast<uint64_t>(column)) * 4, 4);
        }
    }
    return out;
}

} // namespace ql
