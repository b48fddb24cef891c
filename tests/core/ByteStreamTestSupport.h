#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteStream.h"

namespace ql::test {

using Bytes = std::vector<uint8_t>;

// The bytes written to a stream so far.
inline Bytes bytesOf(const ByteStream& stream) {
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return data == nullptr ? Bytes() : Bytes(data, data + stream.getLength());
}

} // namespace ql::test
