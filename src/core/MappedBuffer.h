#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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
    // A moved-from buffer is left empty (no bytes, length 0); its flags stay.
    MappedBuffer(MappedBuffer&& other) noexcept;
    MappedBuffer& operator=(MappedBuffer&& other) noexcept;
    // Releases the bytes reference, then the owner reference.
    virtual ~MappedBuffer();

    // `length` bytes of anonymous private read-write memory, zero-filled, unmapped when the last copy
    // goes. Length 0, or a mapping the system refuses, gives an empty buffer.
    static MappedBuffer createAnonymous(size_t length);

    // The `count` elements of `array` as bytes (read-write, not anonymous) that, when the last copy and
    // the last view go, free the array and then signal `semaphore` (which may be null): the owner of
    // streaming memory learns there that a block handed to the GPU may be reused.
    template <typename T>
    static MappedBuffer withReleaseSignal(std::unique_ptr<T[]> array, size_t count,
                                          std::shared_ptr<class CountingSemaphore> semaphore) {
        auto* elements = array.release();
        auto record = std::shared_ptr<uint8_t>(reinterpret_cast<uint8_t*>(elements), [elements, semaphore](uint8_t*) {
            delete[] elements;
            signalRelease(semaphore.get());
        });
        return MappedBuffer(nullptr, std::move(record), static_cast<uint64_t>(count) * sizeof(T), false, false);
    }

    // Exchanges both references, the length and the two flags.
    virtual void swap(MappedBuffer& other) noexcept;

    // A view of `length` bytes at `start` inside this buffer's bytes, keeping this buffer's storage alive.
    // `start` must lie in [data(), data() + length()] and the range within the buffer; a range outside it
    // is reported and gives an empty view. The flags come from this buffer.
    MappedBuffer slice(const uint8_t* start, uint64_t length) const;
    // By offset: `length` bytes from `offset` (checked like the above).
    MappedBuffer sliceAt(uint64_t offset, uint64_t length) const;
    // From `offset` to the end (empty when offset is at or past the end).
    MappedBuffer sliceToEnd(uint64_t offset) const;
    // The same bytes seen as 32-bit words, length / 4 of them (a trailing partial word is not part of
    // the view). A view whose bytes do not start on a 4-byte boundary (a slice at an odd offset) cannot
    // be read as words in place: that is reported and gives an empty span; copy such bytes instead.
    std::span<const uint32_t> asWords() const;
    // Drops both references; the length becomes 0. Other views of the same bytes are not affected.
    void clear();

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
    static void signalRelease(class CountingSemaphore* semaphore);

    std::shared_ptr<void> owner_;
    std::shared_ptr<uint8_t> bytes_;
    uint64_t length_ = 0;
    bool readOnly_ = false;
    bool anonymous_ = false;
};

// Hands out consecutive slices of a buffer up to an end offset.
class MappedBufferCursor {
public:
    MappedBufferCursor() = default;
    // Slices from offset 0 up to `end` (cut to the buffer's length).
    MappedBufferCursor(MappedBuffer buffer, uint64_t end);
    explicit MappedBufferCursor(MappedBuffer buffer);

    // The next n bytes, advancing the read offset. When fewer than n remain the shortage is reported, the
    // cursor fails (sticky) and the result is an empty view; a failed cursor hands out nothing more.
    MappedBuffer take(uint64_t n);
    uint64_t remaining() const { return end_ - offset_; }
    uint64_t offset() const { return offset_; }
    bool failed() const { return failed_; }

private:
    MappedBuffer buffer_;
    uint64_t end_ = 0;
    uint64_t offset_ = 0;
    bool failed_ = false;
};

} // namespace ql
