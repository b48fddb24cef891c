#include "stream/Stream.h"

namespace ql {

uint64_t Stream::write(const void*, uint64_t) { return 0; }

uint8_t Stream::readUint8() {
    uint8_t byte = 0;
    if (read(&byte, 1) != 1) {
        return 0;
    }
    return byte;
}

uint16_t Stream::readUint16LE() {
    uint16_t low = readUint8();
    uint16_t high = readUint8();
    return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Stream::readUint32LE() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= static_cast<uint32_t>(readUint8()) << shift;
    }
    return value;
}

int Stream::readChar() {
    if (isEndOrClosed()) {
        return -1;
    }
    return readUint8();
}

uint64_t Stream::readItems(void* destination, uint64_t itemSize, uint64_t count) {
    if (itemSize != 0 && count > UINT64_MAX / itemSize) {
        return 0;
    }
    return read(destination, itemSize * count);
}

uint64_t Stream::readTerminated(char* destination, uint64_t n) {
    uint64_t got = read(destination, n);
    if (got > n) {
        got = n;
    }
    destination[got] = '\0';
    return got;
}

char* Stream::readLine(char* destination, int n) {
    if (n < 1 || !destination) {
        return nullptr;
    }
    // At most n - 1 bytes, so that the zero byte always fits.
    int i = 0;
    while (i < n - 1 && !isEndOrClosed()) {
        char c = static_cast<char>(readUint8());
        destination[i++] = c;
        if (c == '\n') {
            break;
        }
    }
    destination[i] = '\0';
    return destination;
}

uint64_t Stream::skip(int64_t k) {
    uint64_t here = position();
    if (k < 0) {
        uint64_t back = static_cast<uint64_t>(-(k + 1)) + 1;
        return seek(back > here ? 0 : here - back);
    }
    uint64_t forward = static_cast<uint64_t>(k);
    return seek(forward > UINT64_MAX - here ? UINT64_MAX : here + forward);
}

uint64_t Stream::seekFrom(int32_t offset, int origin) {
    int64_t base = 0;
    int64_t signedOffset = offset;
    if (origin == 1) {
        base = static_cast<int64_t>(position());
    } else if (origin == 2) {
        base = static_cast<int64_t>(size());
        signedOffset = -signedOffset;
    }
    int64_t target = base + signedOffset;
    return seek(target < 0 ? 0 : static_cast<uint64_t>(target));
}

const MappedBuffer& emptyMappedBuffer() {
    static const MappedBuffer empty;
    return empty;
}

} // namespace ql
