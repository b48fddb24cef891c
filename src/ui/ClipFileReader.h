#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/String.h"

// The value reader of clip-file bodies (ui/ClipFile.h): bounded little-endian reads over one range of
// bytes in memory (`memorySource`), with a sticky failure flag, and the copy-to-file mirror.
//
// Reads. A read that needs more bytes than remain gives 0 (block reads leave the destination untouched),
// sets `failed` for good and moves the cursor to the end: a decoder that runs out of data stops, it never
// reads outside the range. Every length and count a caller takes from the bytes is checked against
// remaining() before anything is allocated.
//
// Mirror. While a ClipFileMirror with an open `copyFile` is attached and `mirrorSuppressed` is clear,
// every byte a read consumes is appended to the copy, so that the copy is a byte-exact image of what was
// read. The explicit writers (writeU8 … writeI32Array) write to the copy whatever the suppression (a
// loader that suppresses mirroring writes converted data of its own). A short write sets
// `copyWriteFailed`; the caller then drops the copy. A tag body is read through span(), a reader over the
// next bytes that shares the mirror: the parent moves past the span without mirroring it, the span
// mirrors what it reads, and finish() mirrors what the span's reader left unread.
//
// Tiled images (texture tags 27 to 29): the image is cut into bands of 32 rows from the top, each band
// into tiles of 32 columns from the left; the file holds the bands top to bottom, within a band the tiles
// left to right, within a tile its rows top to bottom. readTiledI8/I16/I32 read `rows` image rows from
// `firstRow` (a multiple of 32) into a row-major destination of `width` elements per row.

namespace ql {

struct ClipFileMirror {
    std::FILE* copyFile = nullptr;
    int64_t copyOffset = 0;       // bytes written to the copy so far
    bool mirrorSuppressed = false;
    bool copyWriteFailed = false;

    // Appends `count` elements of `elementSize` bytes when the copy is open; adds to copyOffset when asked.
    void write(const void* data, size_t elementSize, size_t count, bool addToOffset = true);
};

class ClipFileReader {
public:
    ClipFileReader() = default;
    ClipFileReader(const uint8_t* data, size_t size, ClipFileMirror* mirror = nullptr)
        : position_(data), end_(data + size), mirror_(mirror) {}

    size_t remaining() const { return static_cast<size_t>(end_ - position_); }
    bool failed() const { return failed_; }
    void fail() {
        failed_ = true;
        position_ = end_;
    }
    const uint8_t* position() const { return position_; }
    ClipFileMirror* mirror() const { return mirror_; }

    // Scalars (little-endian). readI16 is sign-extended: a count or id takes its low 16 bits (u16()).
    int readU8();
    int readI16();
    int32_t readI32();
    bool readBool() { return readU8() == 1; }
    uint16_t u16() { return static_cast<uint16_t>(readI16()); }
    float readF32();
    // readI32 / 20.
    float readTwips() { return static_cast<float>(readI32()) / 20.0f; }
    // Big-endian, for the file header (not mirrored: the header is not part of a body).
    uint32_t readU32BigEndian();

    // Blocks: all `n` elements, or nothing (and failure).
    bool readBytes(size_t n, void* dst);
    bool readI16Array(size_t n, int16_t* dst);
    bool readI32Array(size_t n, int32_t* dst);
    // n 16-bit elements in a new array; empty on failure.
    std::vector<int16_t> readI16ArrayNew(size_t n);
    // n bytes in a new array (no terminator); empty on failure.
    std::vector<char> readAllocatedString(size_t n);
    // A string: a length byte L and L bytes; L = 255 stands for no string (`present` false).
    String readString(bool* present = nullptr);
    String readStringNoLength() { return readString(); }
    // readString, kept once in `pool` (equal texts share one entry); null for no string. The pool owns the
    // entries.
    const String* readPooledString(std::vector<std::unique_ptr<String>>& pool);

    // Tiled pixel rows (see above); false (failure) when the rows do not fit the bytes or the destination.
    bool readTiledI8(int width, int height, int rows, int firstRow, uint8_t* dst, size_t dstElements);
    bool readTiledI16(int width, int height, int rows, int firstRow, uint16_t* dst, size_t dstElements);
    bool readTiledI32(int width, int height, int rows, int firstRow, uint32_t* dst, size_t dstElements);

    // Consumes n bytes (mirrored like reads).
    void skip(size_t n);
    // A reader over the next n bytes sharing the mirror; this reader moves past them unmirrored. A span
    // longer than what remains fails this reader and gives an empty, failed span.
    ClipFileReader span(size_t n);
    // Consumes (and mirrors) what this reader has left.
    void finish() { skip(remaining()); }

    // Explicit copy writers (write whatever the suppression; see above).
    void writeU8(int v, bool addToOffset = true);
    void writeI16(int v, bool addToOffset = true);
    void writeI32(int32_t v, bool addToOffset = true);
    void writeBytes(const void* data, size_t n, bool addToOffset = true);
    void writeI16Array(const int16_t* data, size_t n, bool addToOffset = true);
    void writeI32Array(const int32_t* data, size_t n, bool addToOffset = true);

private:
    bool take(size_t n);
    void mirrorRead(const uint8_t* data, size_t n);
    template <class Element>
    bool readTiled(int width, int height, int rows, int firstRow, Element* dst, size_t dstElements);

    const uint8_t* position_ = nullptr;
    const uint8_t* end_ = nullptr;
    ClipFileMirror* mirror_ = nullptr;
    bool failed_ = false;
};

} // namespace ql
