#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A shared block of bytes in which file contents, decoded data and stream payloads travel. Copies share
// the bytes; reference counts are atomic, the bytes themselves are not guarded.

namespace ql {

class MappedBuffer {
public:
    // Empty: no owner, no bytes, length 0, both flags false.
    MappedBuffer() = default;
    // Bytes kept alive by `bytes` (its deleter frees them) and, where they live inside another object,
    // by `owner`.
    MappedBuffer(std::shared_ptr<void> owner, std::shared_ptr<uint8_t> bytes, uint64_t length, bool readOnly,
                 bool anonymous);
    MappedBuffer(const MappedBuffer&) = default;
    MappedBuffer& operator=(const MappedBuffer&) = default;
    MappedBuffer(MappedBuffer&&) noexcept = default;
    MappedBuffer& operator=(MappedBuffer&&) noexcept = default;
    // Releases the bytes reference, then the owner reference.
    virtual ~MappedBuffer();

    // `length` bytes of anonymous private read-write memory, zero-filled, unmapped when the last copy
    // goes. Length 0, or a mapping the system refuses, gives an empty buffer.
    static MappedBuffer createAnonymous(size_t length);

    // Exchanges both references, the length and the two flags.
    virtual void swap(MappedBuffer& other) noexcept;

    uint8_t* data() const { return bytes_.get(); }
    uint64_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    const std::shared_ptr<uint8_t>& bytes() const { return bytes_; }
    const std::shared_ptr<void>& owner() const { return owner_; }
    bool isReadOnly() const { return readOnly_; }
    bool isAnonymous() const { return anonymous_; }

    // CRC-32 (crc32Update) of the first `length` bytes, continuing from `initial`. A length beyond the
    // buffer is reported and cut to the buffer.
    uint32_t crc32Of(uint32_t initial, uint32_t length) const;

private:
    std::shared_ptr<void> owner_;
    std::shared_ptr<uint8_t> bytes_;
    uint64_t length_ = 0;
    bool readOnly_ = false;
    bool anonymous_ = false;
};

} // namespace ql
