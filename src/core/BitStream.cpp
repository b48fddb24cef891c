#include "core/BitStream.h"

namespace ql {

uint32_t BitStream::readBits(int n) {
    if (n <= 0) {
        return 0;
    }
    if (n > 32) {
        n = 32;
    }
    uint32_t result = 0;
    for (int i = 0; i < n; ++i) {
        if (bytePosition_ >= size_) {
            failed_ = true;
            return result;
        }
        const uint32_t bit = (data_[bytePosition_] >> bitPosition_) & 1u;
        result |= bit << i;
        if (++bitPosition_ == 8) {
            bitPosition_ = 0;
            ++bytePosition_;
        }
    }
    return result;
}

} // namespace ql
