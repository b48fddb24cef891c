/*
 * Decodes clip-file values byte by byte from a memory range and hands the consumed bytes to the
 * copy. Scalar, byte, string and skip reads ask take() for the bound, call mirrorRead() and only
 * then move position_, because the mirror needs the start of the bytes. Array and tiled reads
 * compare element counts with a divided remaining() and call fail() themselves. The write methods
 * leave the reading state alone: they build little-endian bytes and pass them to the mirror, or do
 * nothing when none is attached.
 */
#include "ui/ClipFileReader.h"

#include <algorithm>
#include <cstring>

namespace ql {

void ClipFileMirror::write(const void* data, size_t elementSize, size_t count, bool addToOffset) {
    // A zero elementSize has to leave here: fwrite would return 0, which differs from count and
    // would be taken for a short write.
    if (copyFile == nullptr || count == 0 || elementSize == 0) {
        return;
    }
    const size_t written = std::fwrite(data, elementSize, count, copyFile);
    // After a short write copyOffset keeps its old value although some bytes may have gone out, so
    // it tells nothing about the file until copyWriteFailed has been checked.
    if (written != count) {
        copyWriteFailed = true;
        return;
    }
    if (addToOffset) {
        copyOffset += static_cast<int64_t>(elementSize * count);
    }
}

// Checks without consuming; the caller moves position_ itself. The failed_ test matters for n = 0,
// which would otherwise pass on a failed reader.
bool ClipFileReader::take(size_t n) {
    if (failed_ || n > remaining()) {
        fail();
        return false;
    }
    return true;
}

// Needs the bytes as they stand in the range, not the decoded value. Mirrored bytes are counted in
// copyOffset through write()'s default argument.
void ClipFileReader::mirrorRead(const uint8_t* data, size_t n) {
    if (mirror_ != nullptr && !mirror_->mirrorSuppressed) {
        mirror_->write(data, 1, n);
    }
}

int ClipFileReader::readU8() {
    if (!take(1)) {
        return 0;
    }
    mirrorRead(position_, 1);
    return *position_++;
}

int ClipFileReader::readI16() {
    if (!take(2)) {
        return 0;
    }
    mirrorRead(position_, 2);
    // The bytes FE FF give 0xFFFE here, and the int16_t cast on return makes that -2.
    const auto v = static_cast<uint16_t>(position_[0] | (position_[1] << 8));
    position_ += 2;
    return static_cast<int16_t>(v);
}

int32_t ClipFileReader::readI32() {
    if (!take(4)) {
        return 0;
    }
    mirrorRead(position_, 4);
    // Each byte is widened to uint32_t before the shift; as a plain int, 0x80 << 24 would not fit.
    const uint32_t v = static_cast<uint32_t>(position_[0]) | (static_cast<uint32_t>(position_[1]) << 8) |
                       (static_cast<uint32_t>(position_[2]) << 16) | (static_cast<uint32_t>(position_[3]) << 24);
    position_ += 4;
    return static_cast<int32_t>(v);
}

// Takes the bound check and the mirroring from readI32 and copies the bits: 00 00 80 3F gives 1.0.
// On failure the bits are 0, hence 0.0.
float ClipFileReader::readF32() {
    const auto bits = static_cast<uint32_t>(readI32());
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint32_t ClipFileReader::readU32BigEndian() {
    if (!take(4)) {
        return 0;
    }
    // The first byte is the highest: 00 00 00 03 gives 3, where readI32 would give 0x03000000.
    const uint32_t v = (static_cast<uint32_t>(position_[0]) << 24) | (static_cast<uint32_t>(position_[1]) << 16) |
                       (static_cast<uint32_t>(position_[2]) << 8) | static_cast<uint32_t>(position_[3]);
    position_ += 4;
    return v;
}

bool ClipFileReader::readBytes(size_t n, void* dst) {
    if (!take(n)) {
        return false;
    }
    // dst may be the null data() of an empty vector, which memcpy does not accept even for zero
    // bytes.
    if (n != 0) {
        std::memcpy(dst, position_, n);
        mirrorRead(position_, n);
        position_ += n;
    }
    return true;
}

bool ClipFileReader::readI16Array(size_t n, int16_t* dst) {
    // Dividing keeps 2 * n from overflowing for a huge n. With 7 bytes left, n = 3 passes and n =
    // 4 fails.
    if (n > remaining() / 2) {
        fail();
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        dst[i] = static_cast<int16_t>(static_cast<uint16_t>(position_[2 * i] | (position_[2 * i + 1] << 8)));
    }
    mirrorRead(position_, 2 * n);
    position_ += 2 * n;
    return true;
}

bool ClipFileReader::readI32Array(size_t n, int32_t* dst) {
    if (n > remaining() / 4) {
        fail();
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = position_ + 4 * i;
        dst[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                      (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    // position_ stays at the first element during the loop, so the raw bytes reach the mirror in
    // one call.
    mirrorRead(position_, 4 * n);
    position_ += 4 * n;
    return true;
}

std::vector<int16_t> ClipFileReader::readI16ArrayNew(size_t n) {
    // readI16Array makes the same test, but only after the vector would have been allocated.
    if (n > remaining() / 2) {
        fail();
        return {};
    }
    std::vector<int16_t> out(n);
    readI16Array(n, out.data());
    return out;
}

std::vector<char> ClipFileReader::readAllocatedString(size_t n) {
    if (n > remaining()) {
        fail();
        return {};
    }
    std::vector<char> out(n);
    readBytes(n, out.data());
    return out;
}

String ClipFileReader::readString(bool* present) {
    const int length = readU8();
    if (present != nullptr) {
        *present = !failed_ && length != 255;
    }
    // Length 0 passes take(0) and gives an empty text with `present` true, unlike 255, which
    // consumes the length byte alone.
    if (failed_ || length == 255 || !take(static_cast<size_t>(length))) {
        return String();
    }
    String text(reinterpret_cast<const char*>(position_), length);
    mirrorRead(position_, static_cast<size_t>(length));
    position_ += length;
    return text;
}

const String* ClipFileReader::readPooledString(std::vector<std::unique_ptr<String>>& pool) {
    bool present = false;
    String text = readString(&present);
    if (!present) {
        return nullptr;
    }
    // A linear search by text. The unique_ptr entries keep returned pointers valid when the vector
    // grows.
    for (const auto& entry : pool) {
        if (*entry == text) {
            return entry.get();
        }
    }
    pool.push_back(std::make_unique<String>(std::move(text)));
    return pool.back().get();
}

template <class Element>
bool ClipFileReader::readTiled(int width, int height, int rows, int firstRow, Element* dst, size_t dstElements) {
    constexpr int kTile = 32;
    // Testing rows against height - firstRow avoids a sum that could overflow.
    if (width <= 0 || height <= 0 || rows < 0 || firstRow < 0 || firstRow % kTile != 0 || rows > height - firstRow) {
        fail();
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows);
    if (count > dstElements || count > remaining() / sizeof(Element)) {
        fail();
        return false;
    }
    const uint8_t* source = position_;
    for (int bandStart = firstRow; bandStart < firstRow + rows; bandStart += kTile) {
        // The image's last band may be short: with height 70, the band at row 64 has min(70, 96) -
        // 64 = 6 rows.
        const int bandRows = std::min(height, bandStart + kTile) - bandStart;
        if (bandStart + bandRows > firstRow + rows) {
            // A strip that ends inside a band: the caller's strips are whole bands but the image's last.
            fail();
            return false;
        }
        for (int column = 0; column < width; column += kTile) {
            const int tileWidth = std::min(kTile, width - column);
            for (int r = 0; r < bandRows; ++r) {
                // The file's order is undone here: at width 40 the second tile is 8 columns wide
                // and fills columns 32 to 39 of each row.
                Element* row = dst + static_cast<size_t>(bandStart - firstRow + r) * static_cast<size_t>(width) +
                               static_cast<size_t>(column);
                for (int x = 0; x < tileWidth; ++x) {
                    Element v = 0;
                    for (size_t b = 0; b < sizeof(Element); ++b) {
                        v = static_cast<Element>(v | (static_cast<Element>(source[b]) << (8 * b)));
                    }
                    row[x] = v;
                    source += sizeof(Element);
                }
            }
        }
    }
    // `source` did the walking, so position_ still marks the start, and the copy gets the strip in
    // tile order, not in the order of dst.
    mirrorRead(position_, count * sizeof(Element));
    position_ += count * sizeof(Element);
    return true;
}

bool ClipFileReader::readTiledI8(int width, int height, int rows, int firstRow, uint8_t* dst, size_t dstElements) {
    return readTiled(width, height, rows, firstRow, dst, dstElements);
}

bool ClipFileReader::readTiledI16(int width, int height, int rows, int firstRow, uint16_t* dst, size_t dstElements) {
    return readTiled(width, height, rows, firstRow, dst, dstElements);
}

bool ClipFileReader::readTiledI32(int width, int height, int rows, int firstRow, uint32_t* dst, size_t dstElements) {
    return readTiled(width, height, rows, firstRow, dst, dstElements);
}

void ClipFileReader::skip(size_t n) {
    if (take(n)) {
        mirrorRead(position_, n);
        position_ += n;
    }
}

ClipFileReader ClipFileReader::span(size_t n) {
    if (!take(n)) {
        ClipFileReader empty;
        empty.failed_ = true;
        return empty;
    }
    // Both readers append to one copy, so the span has to be read before this reader goes on, or
    // the copy's bytes change order.
    ClipFileReader inner(position_, n, mirror_);
    position_ += n;
    return inner;
}

// Keeps the low 8 bits: -1 is written as 255.
void ClipFileReader::writeU8(int v, bool addToOffset) {
    const auto b = static_cast<uint8_t>(v);
    writeBytes(&b, 1, addToOffset);
}

void ClipFileReader::writeI16(int v, bool addToOffset) {
    const auto u = static_cast<uint16_t>(v);
    const uint8_t b[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
    writeBytes(b, 2, addToOffset);
}

void ClipFileReader::writeI32(int32_t v, bool addToOffset) {
    const auto u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                          static_cast<uint8_t>(u >> 24)};
    writeBytes(b, 4, addToOffset);
}

void ClipFileReader::writeBytes(const void* data, size_t n, bool addToOffset) {
    if (mirror_ != nullptr) {
        mirror_->write(data, 1, n, addToOffset);
    }
}

// Goes through writeI16 for each element, so the copy is little-endian whatever the host's byte
// order.
void ClipFileReader::writeI16Array(const int16_t* data, size_t n, bool addToOffset) {
    for (size_t i = 0; i < n; ++i) {
        writeI16(data[i], addToOffset);
    }
}

void ClipFileReader::writeI32Array(const int32_t* data, size_t n, bool addToOffset) {
    for (size_t i = 0; i < n; ++i) {
        writeI32(data[i], addToOffset);
    }
}

} // namespace ql
