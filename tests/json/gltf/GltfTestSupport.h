/*
 * Turns raw bytes into glTF input held in memory, so that tests can load a document without a file
 * on disk. triangleBytes gives a buffer, dataUri makes it text that can be pasted into a JSON
 * document, and loadText parses that document; makeGlb builds the binary form from a JSON string
 * and a buffer. The functions are inline so that more than one source file can include the header.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "json/gltf/GltfDocument.h"
#include "json/gltf/GltfLoader.h"

// Small builders shared by the glTF tests: base64 text, GLB containers and the triangle's buffer bytes.

namespace ql::gltf_test {

inline std::string base64Encode(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over: its 8 bits fill one character and 2 bits of the next, and == brings the
    // group to four.
    if (i + 1 == bytes.size()) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Shifting puts the low byte first on any host, so 44 is stored as 2C 00 00 00.
inline void appendLE32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A GLB container: header, the JSON chunk (padded with spaces), and a binary chunk when `binary` is not
// empty.
inline std::vector<uint8_t> makeGlb(std::string json, const std::vector<uint8_t>& binary) {
    while (json.size() % 4 != 0) {
        json += ' ';
    }
    std::vector<uint8_t> out;
    // With 4 bytes of JSON and 44 of binary this is 12 + 8 + 4 + 8 + 44 = 76. The binary is not
    // padded here, so its size should already be a multiple of 4.
    const uint32_t total = static_cast<uint32_t>(12 + 8 + json.size() + (binary.empty() ? 0 : 8 + binary.size()));
    appendLE32(out, 0x46546C67u);
    appendLE32(out, 2);
    appendLE32(out, total);
    appendLE32(out, static_cast<uint32_t>(json.size()));
    appendLE32(out, 0x4E4F534Au);
    out.insert(out.end(), json.begin(), json.end());
    if (!binary.empty()) {
        appendLE32(out, static_cast<uint32_t>(binary.size()));
        appendLE32(out, 0x004E4942u);
        out.insert(out.end(), binary.begin(), binary.end());
    }
    return out;
}

// Three float positions (0,0,0) (1,0,0) (0,1,0), then the 16-bit indices 0 1 2 and two bytes of padding.
inline std::vector<uint8_t> triangleBytes() {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // 36 bytes of floats and 6 of indices make 42; the zero fill supplies the padding up to 44.
    std::vector<uint8_t> out(44, 0);
    std::memcpy(out.data(), positions, sizeof(positions));
    const uint8_t indices[6] = {0, 0, 1, 0, 2, 0};
    std::memcpy(out.data() + 36, indices, sizeof(indices));
    return out;
}

inline std::string dataUri(const std::vector<uint8_t>& bytes) {
    return "data:application/octet-stream;base64," + base64Encode(bytes);
}

inline bool loadText(const std::string& text, GltfDocument& out, const GltfLoadContext& context = GltfLoadContext()) {
    return parseGltfText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), context, out);
}

} // namespace ql::gltf_test
