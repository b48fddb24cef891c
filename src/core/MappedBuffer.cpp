#include "core/MappedBuffer.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/Hash.h"
#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of this file.
constexpr const char* kMapFailedFormat = "MappedBuffer: anonymous mapping of %zu bytes failed: %s";
constexpr const char* kCrcBeyondBuffer = "MappedBuffer::crc32Of: length beyond the buffer";

} // namespace

MappedBuffer::MappedBuffer(std::shared_ptr<void> owner, std::shared_ptr<uint8_t> bytes, uint64_t length,
                           bool readOnly, bool anonymous)
    : owner_(std::move(owner)), bytes_(std::move(bytes)), length_(length), readOnly_(readOnly), anonymous_(anonymous) {}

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

uint32_t MappedBuffer::crc32Of(uint32_t initial, uint32_t length) const {
    uint32_t n = length;
    if (n > length_) {
        reportError(kCrcBeyondBuffer, false);
        n = static_cast<uint32_t>(length_);
    }
    uint32_t crc = initial;
    if (n > 0) {
        crc32Update(data(), n, &crc);
    }
    return crc;
}

} // namespace ql
