/*
 * Builds a complete PNG in memory: the rows are gathered into one raw buffer, wrapped in a zlib
 * stream of stored blocks, and framed as chunks after the signature. Every chunk carries a CRC
 * over its kind and data, while the zlib stream ends with a checksum of the raw bytes.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A PNG encoder for test fixtures: 8-bit grey (1), grey-alpha (2), RGB (3) or RGBA (4) pixels, stored
// (uncompressed) deflate blocks, real CRCs and Adler-32. Header-only, no library.

namespace ql::test {

// Returns the running value without the final inversion, which the caller applies.
inline uint32_t pngCrc(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

inline std::vector<uint8_t> makePng(uint32_t width, uint32_t height, int channels, const std::vector<uint8_t>& pixels) {
    auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    auto chunk = [&](std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(kind, kind + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, pngCrc(body.data(), body.size()) ^ 0xFFFFFFFFu);
    };
    std::vector<uint8_t> raw;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (uint32_t y = 0; y < height; ++y) {
        // Each row starts with filter type 0, meaning its bytes are stored unchanged; pixels must
        // hold at least width * height * channels bytes.
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + static_cast<long>(y * row), pixels.begin() + static_cast<long>((y + 1) * row));
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block holds at most 65535 bytes: 70000 raw bytes become blocks of 65535 and 4465,
    // with only the second flagged last. The at == 0 test lets empty input still produce one final
    // block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length is followed by its complement, both low byte first, unlike the big-endian PNG
        // fields.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    be32(header, width);
    be32(header, height);
    // Any channel count other than 1, 2 or 3 is labelled RGBA.
    const uint8_t colourType = channels == 1 ? 0 : channels == 2 ? 4 : channels == 3 ? 2 : 6;
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

} // namespace ql::test
