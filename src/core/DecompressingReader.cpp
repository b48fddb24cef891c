/*
 * Serves little-endian reads from a window of decoded bytes, of which position_ to valid_ are
 * still unread, and asks the derived decoder for another window when they run out. Small reads
 * take a fast path when the whole value lies in the window and are otherwise put together from
 * smaller reads. Bulk reads are checked by acceptCount and filled by copyOut, which can let the
 * decoder write straight into the caller's buffer. Failure and end of content are separate flags,
 * and both stop further decoding until resetFailure.
 */
#include "core/DecompressingReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/Log.h"

namespace ql {

namespace {

// Stored texts of the readers' shared failures.
constexpr const char* kReadPastEnd = "DecompressingReader: read past the end of the content";
constexpr const char* kEmptyWindow = "DecompressingReader: the decoder gave an empty window";
constexpr const char* kNegativeCount = "DecompressingReader: negative read count";
constexpr const char* kCountBeyondContent = "DecompressingReader: read count beyond the rest of the content";
constexpr const char* kReaderNoMemory = "DecompressingReader: no memory for the array read";

template <typename T>
void fromLittleEndian(T* values, int n) {
    // Does nothing on a little-endian host. Only 2-byte and 4-byte types fit, since any other size
    // would take the 32-bit branch.
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i < n; ++i) {
            if constexpr (sizeof(T) == 2) {
                values[i] = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(values[i])));
            } else {
                values[i] = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(values[i])));
            }
        }
    } else {
        (void)values;
        (void)n;
    }
}

} // namespace

DecompressingReader::~DecompressingReader() = default;

void DecompressingReader::fail(const char* text) {
    if (!failed_) {
        failed_ = true;
        if (logFailures_) {
            debugLog(text);
        }
    }
    // An empty window makes the fast paths miss, so later reads reach decodeWindow, which refuses
    // while failed_ is set.
    clearWindow();
}

bool DecompressingReader::decodeWindow() {
    if (failed_ || reachedEnd_) {
        return false;
    }
    clearWindow();
    if (!decodeNextWindow()) {
        // A false return without fail() is the ordinary end of the content; after fail() the end
        // flag stays clear, so callers can tell the two apart.
        reachedEnd_ = !failed_;
        clearWindow();
        return false;
    }
    // slowU8 indexes the window straight after a refill, so a successful decode must supply at
    // least one byte.
    if (valid_ <= 0 || window_ == nullptr) {
        fail(kEmptyWindow);
        return false;
    }
    return true;
}

// A reader whose decodesDirectly can return true must override this, because tryDirect takes 0 as
// the end of the content.
uint64_t DecompressingReader::decodeDirect(uint8_t*, uint64_t) {
    return 0;
}

int64_t DecompressingReader::tryDirect(uint8_t* out, uint64_t n) {
    // This test comes before the state test, so small requests get 0 and go on to decodeWindow,
    // which checks the flags itself.
    if (n < kDirectReadMinimum || !decodesDirectly(n)) {
        return 0;
    }
    if (failed_ || reachedEnd_) {
        return -1;
    }
    clearWindow();
    const uint64_t written = decodeDirect(out, n);
    if (written == 0) {
        reachedEnd_ = !failed_;
        return -1;
    }
    // Callers move their pointer and remaining count by this result; a value above n would wrap
    // the unsigned count.
    return static_cast<int64_t>(std::min(written, n));
}

bool DecompressingReader::refill() {
    if (decodeWindow()) {
        return true;
    }
    // Turns the plain end of the content into a failure, because the caller needs bytes that do
    // not exist. readAvailable calls decodeWindow directly and so can stop at the end without
    // failing.
    if (!failed_) {
        fail(kReadPastEnd);
    }
    return false;
}

uint64_t DecompressingReader::readAvailable(void* out, uint64_t n) {
    uint8_t* target = static_cast<uint8_t*>(out);
    uint64_t done = 0;
    while (done < n) {
        if (position_ == valid_) {
            const int64_t direct = tryDirect(target + done, n - done);
            if (direct < 0) {
                break;
            }
            if (direct > 0) {
                done += static_cast<uint64_t>(direct);
                continue;
            }
            if (!decodeWindow()) {
                break;
            }
        }
        // For 10 bytes with 4 left in the window, this takes 4 now and the other 6 from what is
        // decoded next.
        const uint64_t take = std::min<uint64_t>(n - done, static_cast<uint64_t>(valid_ - position_));
        std::memcpy(target + done, window_ + position_, take);
        position_ += static_cast<int32_t>(take);
        done += take;
    }
    return done;
}

[[gnu::noinline]] int DecompressingReader::slowU8() {
    if (!refill()) {
        return 0;
    }
    return window_[position_++];
}

[[gnu::noinline]] int DecompressingReader::slowInt16() {
    // Two statements fix the order of the reads; within one expression the compiler could read the
    // high byte first.
    const int low = readU8();
    const int high = readU8();
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

int DecompressingReader::readU8() {
    if (position_ < valid_) [[likely]] {
        return window_[position_++];
    }
    return slowU8();
}

int DecompressingReader::readInt16() {
    if (valid_ - position_ >= 2) [[likely]] {
        const uint8_t* p = window_ + position_;
        position_ += 2;
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
    }
    return slowInt16();
}

[[gnu::noinline]] int DecompressingReader::slowU24() {
    // The cast removes the sign extension of readInt16. Without it a low half of 0x8000 or more
    // would set all the upper bits and spoil the OR; slowInt32 does the same.
    const uint32_t low = static_cast<uint16_t>(readInt16());
    const uint32_t high = static_cast<uint32_t>(readU8());
    return static_cast<int>(low | high << 16);
}

[[gnu::noinline]] int DecompressingReader::slowInt32() {
    const uint32_t low = static_cast<uint16_t>(readInt16());
    const uint32_t high = static_cast<uint16_t>(readInt16());
    return static_cast<int32_t>(low | high << 16);
}

int DecompressingReader::readU24() {
    if (valid_ - position_ >= 3) [[likely]] {
        const uint8_t* p = window_ + position_;
        position_ += 3;
        return p[0] | p[1] << 8 | p[2] << 16;
    }
    return slowU24();
}

int DecompressingReader::readInt32() {
    if (valid_ - position_ >= 4) [[likely]] {
        uint32_t value;
        // memcpy because position_ can be any offset, so the bytes need not be aligned for a
        // uint32_t.
        std::memcpy(&value, window_ + position_, 4);
        position_ += 4;
        fromLittleEndian(&value, 1);
        return static_cast<int32_t>(value);
    }
    return slowInt32();
}

bool DecompressingReader::readBool() {
    return readU8() == 1;
}

bool DecompressingReader::acceptCount(int n, int elementSize) {
    if (n < 0) {
        fail(kNegativeCount);
        return false;
    }
    // The product is formed in 64 bits, so a large n cannot wrap past the check. Three 4-byte
    // elements with 10 bytes left are 12 > 10 and refused.
    if (static_cast<uint64_t>(n) * static_cast<uint64_t>(elementSize) > bytesLeft()) {
        fail(kCountBeyondContent);
        return false;
    }
    return true;
}

// Unlike readAvailable, treats the end of the content as a failure, since acceptCount approved the
// count from a declared size that the content may not reach.
bool DecompressingReader::copyOut(uint8_t* out, uint64_t count) {
    while (count > 0) {
        if (position_ == valid_) {
            const int64_t direct = tryDirect(out, count);
            if (direct > 0) {
                out += direct;
                count -= static_cast<uint64_t>(direct);
                continue;
            }
            if (direct < 0 || !refill()) {
                // A direct decode that met the end has set only reachedEnd_, and refill was
                // skipped, so the failure is recorded here.
                if (!failed_) {
                    fail(kReadPastEnd);
                }
                // Bytes copied earlier stay. out has not moved past a failed direct decode, so
                // whatever that wrote is cleared as well.
                std::memset(out, 0, count);
                return false;
            }
        }
        const uint64_t take = std::min<uint64_t>(count, static_cast<uint64_t>(valid_ - position_));
        std::memcpy(out, window_ + position_, take);
        position_ += static_cast<int32_t>(take);
        out += take;
        count -= take;
    }
    return true;
}

void DecompressingReader::readBytes(int n, char* out) {
    if (acceptCount(n, 1)) {
        copyOut(reinterpret_cast<uint8_t*>(out), static_cast<uint64_t>(n));
    }
}

void DecompressingReader::readInt16s(int n, int16_t* out) {
    if (acceptCount(n, 2)) {
        copyOut(reinterpret_cast<uint8_t*>(out), static_cast<uint64_t>(n) * 2);
        // Also runs after a failed copy, where it leaves the zeros as they are.
        fromLittleEndian(out, n);
    }
}

void DecompressingReader::readInt32s(int n, int32_t* out) {
    if (acceptCount(n, 4)) {
        copyOut(reinterpret_cast<uint8_t*>(out), static_cast<uint64_t>(n) * 4);
        fromLittleEndian(out, n);
    }
}

char* DecompressingReader::readByteArray(int n) {
    if (!acceptCount(n, 1)) {
        return nullptr;
    }
    char* array = new (std::nothrow) char[static_cast<size_t>(n)];
    if (array == nullptr) {
        fail(kReaderNoMemory);
        return nullptr;
    }
    // The result is ignored: if the content breaks off here, the caller still gets and owns a
    // non-null array with a zeroed tail, so a null test alone does not show the failure.
    copyOut(reinterpret_cast<uint8_t*>(array), static_cast<uint64_t>(n));
    return array;
}

int16_t* DecompressingReader::readInt16Array(int n) {
    if (!acceptCount(n, 2)) {
        return nullptr;
    }
    int16_t* array = new (std::nothrow) int16_t[static_cast<size_t>(n)];
    if (array == nullptr) {
        fail(kReaderNoMemory);
        return nullptr;
    }
    copyOut(reinterpret_cast<uint8_t*>(array), static_cast<uint64_t>(n) * 2);
    fromLittleEndian(array, n);
    return array;
}

int32_t* DecompressingReader::readInt32Array(int n) {
    if (!acceptCount(n, 4)) {
        return nullptr;
    }
    int32_t* array = new (std::nothrow) int32_t[static_cast<size_t>(n)];
    if (array == nullptr) {
        fail(kReaderNoMemory);
        return nullptr;
    }
    copyOut(reinterpret_cast<uint8_t*>(array), static_cast<uint64_t>(n) * 4);
    fromLittleEndian(array, n);
    return array;
}

MappedBuffer DecompressingReader::readMappedBuffer(int n) {
    // A count of 0 returns before any mapping is made and does not set the failure, whereas null
    // data for a positive count does.
    if (!acceptCount(n, 1) || n == 0) {
        return MappedBuffer();
    }
    MappedBuffer buffer = MappedBuffer::createAnonymous(static_cast<size_t>(n));
    if (buffer.data() == nullptr) {
        fail(kReaderNoMemory);
        return MappedBuffer();
    }
    copyOut(buffer.data(), static_cast<uint64_t>(n));
    return buffer;
}

} // namespace ql
