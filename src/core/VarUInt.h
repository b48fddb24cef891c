#pragma once

#include <cstddef>
#include <cstdint>

namespace ql {

// The most bytes writeVarUInt writes (a 64-bit value in seven-bit groups).
inline constexpr size_t kVarUIntMaxBytes = 10;

// Writes value seven bits per byte, the least significant group first, bit 7 set in every byte but the last
// (buffer holds at least kVarUIntMaxBytes bytes). Returns the bytes written, 1 to 10.
size_t writeVarUInt(uint8_t* buffer, uint64_t value);

} // namespace ql
