/*
 * Computes SHA-1 digests incrementally and turns SHA-1 and MD5 digests into hexadecimal text. A
 * Sha1State gathers input in a 64-byte block and passes full blocks to processBlocks, which
 * carries the five chaining words in and out of OpenSSL. streamSha1Text feeds a stream into such a
 * state, from memory or in pieces, and fileMatchesSha1 compares its text with an expected one.
 * Input must be put before finish, since a finished state ignores more bytes.
 */
#include "assets/DigestText.h"

#include <cstring>
#include <vector>

// The low-level SHA-1 calls: only they take the chaining values that Sha1State keeps.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include "stream/OpenStream.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint64_t kShaReadPiece = 65536;

// OpenSSL's SHA-1 block function on whole 64-byte blocks. Given whole blocks with nothing buffered, it
// reads and changes only the chaining values of its context record, so the record lives for one call.
void processBlocks(uint32_t h[5], const uint8_t* blocks, uint64_t blockCount) {
    SHA_CTX context; // its block buffer is only written when nothing is pending
    context.Nl = context.Nh = 0;
    context.num = 0;
    context.h0 = h[0];
    context.h1 = h[1];
    context.h2 = h[2];
    context.h3 = h[3];
    context.h4 = h[4];
    SHA1_Update(&context, blocks, static_cast<size_t>(blockCount * 64));
    h[0] = context.h0;
    h[1] = context.h1;
    h[2] = context.h2;
    h[3] = context.h3;
    h[4] = context.h4;
}

std::string hexText(const uint8_t* bytes, size_t length) {
    std::string out(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        // High nibble first, so byte 0x3A becomes "3a".
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
    return out;
}

} // namespace

// Between calls `position` stays in 0..63, because a block is hashed as soon as its 64th byte
// arrives; finish relies on that free byte for its 0x80 marker.
void Sha1State::putByte(uint8_t byte) {
    if (finished) {
        return;
    }
    block[position++] = byte;
    ++count;
    if (position == 64) {
        processBlocks(words, block, 1);
        position = 0;
    }
}

void Sha1State::put(const uint8_t* bytes, uint64_t length) {
    if (finished) {
        return;
    }
    while (length > 0) {
        // With nothing pending, whole blocks are hashed straight from the input without a copy.
        // For 150 bytes on an empty block, 128 go this way and the last 22 are copied into
        // `block`.
        if (position == 0 && length >= 64) {
            const uint64_t whole = length / 64 * 64;
            processBlocks(words, bytes, whole / 64);
            bytes += whole;
            length -= whole;
            count += whole;
            continue;
        }
        // Tops up the pending block or stores the tail. With position 60 and 10 bytes left it
        // takes 4, hashes the block, then stores the other 6.
        uint64_t take = 64 - position < length ? 64 - position : length;
        std::memcpy(block + position, bytes, static_cast<size_t>(take));
        position += take;
        count += take;
        bytes += take;
        length -= take;
        if (position == 64) {
            processBlocks(words, block, 1);
            position = 0;
        }
    }
}

const uint8_t* Sha1State::finish() {
    if (!finished) {
        // The length is in bits and counts message bytes only; the padding below is written
        // directly into the block and leaves `count` alone.
        const uint64_t bits = count * 8;
        block[position++] = 0x80;
        // The last 8 bytes of the final block hold the length. A 55-byte tail plus the marker ends
        // at 56 and still fits; a 56-byte tail ends at 57, so this block is zero-filled and hashed
        // and the length goes into another one.
        if (position > 56) {
            std::memset(block + position, 0, static_cast<size_t>(64 - position));
            processBlocks(words, block, 1);
            position = 0;
        }
        std::memset(block + position, 0, static_cast<size_t>(56 - position));
        for (int i = 0; i < 8; ++i) {
            // Most significant byte first: a 3-byte message has 24 bits, so block[63] is 24 and
            // the seven bytes before it are 0.
            block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        }
        processBlocks(words, block, 1);
        for (int i = 0; i < 5; ++i) {
            for (int b = 0; b < 4; ++b) {
                result[4 * i + b] = static_cast<uint8_t>(words[i] >> (24 - 8 * b));
            }
        }
        position = 0;
        finished = true;
    }
    return result;
}

std::string sha1Text(const uint8_t digest[20]) { return hexText(digest, 20); }

std::string streamSha1Text(const StreamPtr& stream) {
    Sha1State state;
    if (Stream::isInMemory(stream)) {
        const MappedBuffer& contents = stream->contents();
        // The smaller of the two sizes, so the read stays inside the mapped contents.
        uint64_t size = stream->size() < contents.length() ? stream->size() : contents.length();
        state.put(contents.data(), size);
    } else if (Stream::isOpen(stream)) {
        const uint64_t saved = stream->position();
        const uint64_t size = stream->size();
        stream->seek(0);
        std::vector<uint8_t> piece(static_cast<size_t>(kShaReadPiece));
        for (uint64_t done = 0; done < size;) {
            uint64_t want = size - done < kShaReadPiece ? size - done : kShaReadPiece;
            uint64_t got = stream->read(piece.data(), want);
            if (got == 0) {
                // A read that yields nothing ends the loop before `size` is reached; the digest
                // then covers just the bytes received.
                break;
            }
            state.put(piece.data(), got);
            done += got;
        }
        stream->seek(saved);
    }
    return sha1Text(state.finish());
}

bool fileMatchesSha1(const char* path, const char* expectedText) {
    if (!path || !expectedText || !realFileExists(path)) {
        return false;
    }
    StreamPtr stream = openStream(path, 0);
    // A stream that is not in memory counts as a mismatch, so the piecewise branch of
    // streamSha1Text is not used from here.
    if (!Stream::isInMemory(stream)) {
        return false;
    }
    return String(streamSha1Text(stream).c_str()).equalsIgnoreCase(expectedText);
}

Md5 md5Of(const String& text) {
    Md5 digest; // straight from the text's bytes, no copy
    digest.update(text.c_str(), static_cast<uint32_t>(text.length()));
    digest.finalize();
    return digest;
}

String md5Text(const Md5& digest) {
    if (!digest.finished) {
        return String();
    }
    return String(hexText(digest.digest, 16).c_str());
}

} // namespace ql
