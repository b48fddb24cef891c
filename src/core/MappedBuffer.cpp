/*
 * Shares blocks of memory by reference count, so that slices and cursors hand out parts of a block
 * without copying it. An anonymous buffer is unmapped when its last reference goes, and a slice
 * counts as one, so it may outlive its parent. A slice range outside the buffer gives an empty
 * buffer, while a checksum length that is too long is cut down. A cursor takes consecutive slices
 * through sliceAt().
 */
#include "core/MappedBuffer.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/CountingSemaphore.h"
#include "core/Hash.h"
#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of this file.
constexpr const char* kMapFailedFormat = "MappedBuffer: anonymous mapping of %zu bytes failed: %s";
constexpr const char* kCrcBeyondBuffer = "MappedBuffer::crc32Of: length beyond the buffer";
constexpr const char* kSliceOutside = "MappedBuffer::slice: range outside the buffer";
constexpr const char* kWordsUnaligned = "MappedBuffer::asWords: the bytes do not start on a word boundary";
constexpr const char* kCursorShort = "MappedBufferCursor::take: fewer bytes remain than asked for";

} // namespace

MappedBuffer::MappedBuffer(std::shared_ptr<void> owner, std::shared_ptr<uint8_t> bytes, uint64_t length,
                           bool readOnly, bool anonymous)
    : owner_(std::move(owner)), bytes_(std::move(bytes)), length_(length), readOnly_(readOnly), anonymous_(anonymous) {}

MappedBuffer::MappedBuffer(MappedBuffer&& other) noexcept
    : owner_(std::move(other.owner_)), bytes_(std::move(other.bytes_)), length_(other.length_),
      readOnly_(other.readOnly_), anonymous_(other.anonymous_) {
    // Moving an integer leaves the source unchanged, so without this the emptied buffer would
    // still claim its old size.
    other.length_ = 0;
}

MappedBuffer& MappedBuffer::operator=(MappedBuffer&& other) noexcept {
    if (this != &other) {
        owner_ = std::move(other.owner_);
        bytes_ = std::move(other.bytes_);
        length_ = other.length_;
        readOnly_ = other.readOnly_;
        anonymous_ = other.anonymous_;
        other.owner_.reset();
        other.bytes_.reset();
        other.length_ = 0;
    }
    return *this;
}

MappedBuffer::~MappedBuffer() {
    bytes_.reset();
    owner_.reset();
}

MappedBuffer MappedBuffer::createAnonymous(size_t length) {
    if (length == 0) {
        return MappedBuffer();
    }
    void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        char text[160];
        std::snprintf(text, sizeof text, kMapFailedFormat, length, std::strerror(errno));
        reportError(text, false);
        return MappedBuffer();
    }
    // munmap needs the size as well as the address, so the deleter carries it.
    std::shared_ptr<uint8_t> bytes(static_cast<uint8_t*>(address), [length](uint8_t* p) { munmap(p, length); });
    return MappedBuffer(nullptr, std::move(bytes), length, false, true);
}

void MappedBuffer::swap(MappedBuffer& other) noexcept {
    owner_.swap(other.owner_);
    bytes_.swap(other.bytes_);
    std::swap(length_, other.length_);
    std::swap(readOnly_, other.readOnly_);
    std::swap(anonymous_, other.anonymous_);
}

MappedBuffer MappedBuffer::slice(const uint8_t* start, uint64_t length) const {
    const uint8_t* base = data();
    // Subtracting, rather than adding offset and length, keeps a huge length from overflowing the
    // test. In a 100-byte buffer, offset 40 accepts length 60 and refuses 61; offset 100 accepts
    // only length 0.
    if (!base || start < base || static_cast<uint64_t>(start - base) > length_ ||
        length > length_ - static_cast<uint64_t>(start - base)) {
        if (base || start || length) {
            reportError(kSliceOutside, false);
        }
        return MappedBuffer();
    }
    // The new storage block points into the parent's bytes and holds the parent's storage.
    std::shared_ptr<uint8_t> view(bytes_, const_cast<uint8_t*>(start));
    return MappedBuffer(bytes_, std::move(view), length, readOnly_, anonymous_);
}

MappedBuffer MappedBuffer::sliceAt(uint64_t offset, uint64_t length) const {
    // Tested before the addition below, because even forming a pointer beyond the end of the block
    // is undefined.
    if (offset > length_) {
        reportError(kSliceOutside, false);
        return MappedBuffer();
    }
    return slice(data() + offset, length);
}

MappedBuffer MappedBuffer::sliceToEnd(uint64_t offset) const {
    // Unlike in sliceAt(), an offset past the end is an ordinary empty result here and is not
    // reported.
    if (offset >= length_) {
        return MappedBuffer();
    }
    return slice(data() + offset, length_ - offset);
}

std::span<const uint32_t> MappedBuffer::asWords() const {
    if (length_ < 4) return {};
    if (reinterpret_cast<uintptr_t>(data()) % alignof(uint32_t) != 0) {
        reportError(kWordsUnaligned, false);
        return {};
    }
    // The words are in the machine's byte order, and up to three trailing bytes are left out: 10
    // bytes give 2 words.
    return {reinterpret_cast<const uint32_t*>(data()), static_cast<size_t>(length_ / 4)};
}

void MappedBuffer::clear() {
    bytes_.reset();
    owner_.reset();
    length_ = 0;
}

// An end beyond the buffer is lowered to its length. The length is read from buffer_, since the
// parameter has been moved from.
MappedBufferCursor::MappedBufferCursor(MappedBuffer buffer, uint64_t end)
    : buffer_(std::move(buffer)), end_(end < buffer_.length() ? end : buffer_.length()) {}

MappedBufferCursor::MappedBufferCursor(MappedBuffer buffer) : buffer_(std::move(buffer)), end_(buffer_.length()) {}

MappedBuffer MappedBufferCursor::take(uint64_t n) {
    if (failed_) {
        return MappedBuffer();
    }
    // With 10 bytes left, asking for 12 leaves offset_ in place but fails the cursor for good: a
    // later request for 5 also comes back empty, without a second report.
    if (n > end_ - offset_) {
        reportError(kCursorShort, false);
        failed_ = true;
        return MappedBuffer();
    }
    MappedBuffer piece = buffer_.sliceAt(offset_, n);
    offset_ += n;
    return piece;
}

uint32_t MappedBuffer::crc32Of(uint32_t initial, uint32_t length) const {
    uint32_t n = length;
    if (n > length_) {
        reportError(kCrcBeyondBuffer, false);
        // The cast loses nothing, as length_ is below a 32-bit value here.
        n = static_cast<uint32_t>(length_);
    }
    uint32_t crc = initial;
    // With nothing to read, initial comes back unchanged and a null data() is not passed on.
    if (n > 0) {
        crc32Update(data(), n, &crc);
    }
    return crc;
}

void MappedBuffer::signalRelease(CountingSemaphore* semaphore) {
    if (semaphore != nullptr) semaphore->signal();
}

} // namespace ql
