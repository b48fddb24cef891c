/*
 * Turns encoded streams into byte vectors, bytes into readable hex text, and bytes back into
 * streams for decoding.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "LogCapture.h"

namespace ql::test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const ByteStream& stream) {
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return Bytes(data, data + stream.getLength());
}

inline std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        // The high half goes first, so 0xBD becomes "BD"; bytes are separated by single spaces.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Takes test-sized inputs, whose length fits int32_t.
inline ByteStream readerOf(const Bytes& bytes) {
    return ByteStream(bytes.data(), static_cast<int32_t>(bytes.size()));
}

} // namespace ql::test
