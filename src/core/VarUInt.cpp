/*
 * Peels seven-bit groups off the low end: 300 becomes 0xAC, 0x02, and 0 still takes one byte.
 */
#include "core/VarUInt.h"

namespace ql {

size_t writeVarUInt(uint8_t* buffer, uint64_t value) {
    size_t written = 0;
    while (value >= 0x80) {
        buffer[written++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    buffer[written++] = static_cast<uint8_t>(value);
    return written;
}

} // namespace ql
