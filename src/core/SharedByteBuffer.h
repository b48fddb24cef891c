#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ql {

// A byte array with its length whose storage is shared between copies: copying hands over the same bytes,
// never a new buffer. An empty buffer (no data) has length 0 and null bytes.
class SharedByteBuffer {
public:
    SharedByteBuffer() = default;
    explicit SharedByteBuffer(std::vector<uint8_t> bytes)
        : bytes_(bytes.empty() ? nullptr : std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

    bool hasData() const { return bytes_ != nullptr; }
    int length() const { return bytes_ != nullptr ? static_cast<int>(bytes_->size()) : 0; }
    const uint8_t* data() const { return bytes_ != nullptr ? bytes_->data() : nullptr; }
    // Copies of one buffer share it.
    bool sharesWith(const SharedByteBuffer& other) const { return bytes_ == other.bytes_; }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

} // namespace ql
