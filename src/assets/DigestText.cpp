#include "assets/DigestText.h"

#include <cstring>
#include <vector>

#include "assets/stream/OpenStream.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint64_t kShaReadPiece = 65536;

inline uint32_t rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// One 64-byte block: the message schedule kept as a 16-word ring, the four round groups unrolled.
void processBlock(uint32_t h[5], const uint8_t block[64]) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = (static_cast<uint32_t>(block[4 * i]) << 24) | (static_cast<uint32_t>(block[4 * i + 1]) << 16) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 8) | block[4 * i + 3];
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    auto schedule = [&w](int i) {
        if (i < 16) {
            return w[i];
        }
        const uint32_t v = rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        w[i & 15] = v;
        return v;
    };
    auto step = [&](uint32_t f, uint32_t k, uint32_t x) {
        const uint32_t t = rotl(a, 5) + f + e + k + x;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i) {
        step(d ^ (b & (c ^ d)), 0x5A827999u, schedule(i));
    }
    for (int i = 20; i < 40; ++i) {
        step(b ^ c ^ d, 0x6ED9EBA1u, schedule(i));
    }
    for (int i = 40; i < 60; ++i) {
        step((b & c) | (d & (b | c)), 0x8F1BBCDCu, schedule(i));
    }
    for (int i = 60; i < 80; ++i) {
        step(b ^ c ^ d, 0xCA62C1D6u, schedule(i));
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

std::string hexText(const uint8_t* bytes, size_t length) {
    std::string out(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
    return out;
}

} // namespace

void Sha1State::putByte(uint8_t byte) {
    if (finished) {
        return;
    }
    block[position++] = byte;
    ++count;
    if (position == 64) {
        processBlock(words, block);
        position = 0;
    }
}

void Sha1State::put(const uint8_t* bytes, uint64_t length) {
    if (finished) {
        return;
    }
    while (length > 0) {
        if (position == 0 && length >= 64) {
            processBlock(words, bytes);
            bytes += 64;
            length -= 64;
            count += 64;
            continue;
        }
        uint64_t take = 64 - position < length ? 64 - position : length;
        std::memcpy(block + position, bytes, static_cast<size_t>(take));
        position += take;
        count += take;
        bytes += take;
        length -= take;
        if (position == 64) {
            processBlock(words, block);
            position = 0;
        }
    }
}

const uint8_t* Sha1State::finish() {
    if (!finished) {
        const uint64_t bits = count * 8;
        block[position++] = 0x80;
        if (position > 56) {
            std::memset(block + position, 0, static_cast<size_t>(64 - position));
            processBlock(words, block);
            position = 0;
        }
        std::memset(block + position, 0, static_cast<size_t>(56 - position));
        for (int i = 0; i < 8; ++i) {
            block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        }
        processBlock(words, block);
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
    if (!Stream::isInMemory(stream)) {
        return false;
    }
    return String(streamSha1Text(stream).c_str()).equalsIgnoreCase(expectedText);
}

Md5 md5Of(const String& text) { return Md5(std::string(text.c_str(), text.length())); }

String md5Text(const Md5& digest) {
    if (!digest.finished) {
        return String();
    }
    return String(hexText(digest.digest, 16).c_str());
}

} // namespace ql
