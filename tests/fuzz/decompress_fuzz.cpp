// Feeds the input, as a compressed file, to both decompressing readers and to the background LZMA job.
// The declared uncompressed size of the 9-byte header is folded below kCap and Zstandard windows are held
// to 1 MiB, so that the work per input stays small. Checked: reads stay within the buffers (sanitizers),
// bytesLeft never grows, a failed reader gives zeros, readAvailable stops only at the end or on a failure,
// refused counts give null, and the job's bytes agree with the reader's whenever both succeed.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/BytePipe.h"
#include "core/CompressedStream.h"
#include "core/LzmaDecodeJob.h"
#include "core/ZstdStream.h"

namespace {

using namespace ql;

constexpr uint32_t kCap = 256 * 1024;
constexpr int kMaxWindowLog = 20;
constexpr int kCounts[] = {0, 1, 3, 17, 1000, 70000, -1, INT_MAX};

using ql::fuzz::check;

bool allZero(const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != 0) {
            return false;
        }
    }
    return true;
}

// A mix of reads chosen by `seed`, until the reader fails or about kCap bytes were asked for.
void exercise(DecompressingReader& reader, uint32_t seed) {
    uint64_t asked = 0;
    std::vector<uint8_t> scratch;
    for (uint32_t step = 0; step < 200000 && asked < kCap; ++step) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t pick = seed >> 16;
        const bool failedBefore = reader.hasFailed();
        const uint64_t leftBefore = reader.bytesLeft();
        const int count = kCounts[(pick >> 4) % (sizeof kCounts / sizeof kCounts[0])];
        const bool refused = count < 0 || static_cast<uint64_t>(count) * 4 > leftBefore;
        int value = 0;
        switch (pick % 11) {
        case 0: value = reader.readU8(); asked += 1; break;
        case 1: value = reader.readInt16(); asked += 2; break;
        case 2: value = reader.readU24(); asked += 3; break;
        case 3: value = reader.readInt32(); asked += 4; break;
        case 4: value = reader.readBool() ? 1 : 0; asked += 1; break;
        case 5: {
            std::unique_ptr<int32_t[]> array(reader.readInt32Array(count));
            check(refused == (array == nullptr));
            if (array != nullptr) {
                check(!failedBefore || allZero(array.get(), static_cast<size_t>(count) * 4));
                asked += static_cast<uint64_t>(count) * 4;
            }
            break;
        }
        case 6: {
            std::unique_ptr<int16_t[]> array(reader.readInt16Array(count));
            if (array != nullptr) {
                check(!failedBefore || allZero(array.get(), static_cast<size_t>(count) * 2));
                asked += static_cast<uint64_t>(count) * 2;
            }
            break;
        }
        case 7: {
            std::unique_ptr<char[]> array(reader.readByteArray(count));
            if (array != nullptr) {
                check(!failedBefore || allZero(array.get(), static_cast<size_t>(count)));
                asked += static_cast<uint64_t>(count);
            }
            break;
        }
        case 8: {
            const MappedBuffer buffer = reader.readMappedBuffer(count);
            check(buffer.length() == 0 || buffer.length() == static_cast<uint64_t>(count));
            asked += buffer.length();
            break;
        }
        case 9: {
            const size_t n = count >= 0 ? std::min<size_t>(static_cast<size_t>(count), kCap) : 0;
            scratch.assign(n, 0xAA);
            const uint64_t got = reader.readAvailable(scratch.data(), n);
            check(got <= n && (!failedBefore || got == 0));
            check(got == n || reader.hasFailed() || reader.reachedEnd());
            asked += n;
            break;
        }
        default: {
            if (count >= 0 && static_cast<uint64_t>(count) <= leftBefore) {
                scratch.assign(static_cast<size_t>(count), 0xAA);
                reader.readBytes(count, reinterpret_cast<char*>(scratch.data()));
                check(!failedBefore || allZero(scratch.data(), scratch.size()));
                asked += static_cast<uint64_t>(count);
            } else {
                reader.readBytes(count, nullptr); // refused before anything is written
                check(reader.hasFailed());
            }
            break;
        }
        }
        check(!failedBefore || value == 0);
        check(reader.bytesLeft() <= leftBefore);
        if (failedBefore && step > 64) {
            break;
        }
    }
}

MappedBuffer copyOf(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return MappedBuffer();
    }
    std::shared_ptr<uint8_t> copy(new uint8_t[bytes.size()], std::default_delete<uint8_t[]>());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return MappedBuffer(nullptr, std::move(copy), bytes.size(), true, false);
}

} // namespace

// Failure lines (and the backtraces of the LZHAM error) go to standard output: silence them, libFuzzer
// reports on standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= CompressedContentHeader::kSize) {
        const uint32_t declared = CompressedContentHeader::readLittleEndian32(file.data() + 5);
        const uint32_t folded = declared % (kCap + 1);
        for (int i = 0; i < 4; ++i) {
            file[5 + static_cast<size_t>(i)] = static_cast<uint8_t>(folded >> (8 * i));
        }
    }
    const MappedBuffer source = copyOf(file);
    const uint32_t seed = static_cast<uint32_t>(size) * 2654435761u + (size > 0 ? data[size - 1] : 0);

    {
        CompressedStream stream;
        stream.open(source, false, true);
        exercise(stream, seed);
    }
    {
        ZstdStream stream(source, kMaxWindowLog, false);
        exercise(stream, seed ^ 0x5A5A5A5Au);
    }

    // The whole content through the reader, then through the job on this thread (the pipe holds it all).
    std::vector<uint8_t> expected;
    bool streamOk = false;
    {
        CompressedStream stream;
        if (stream.open(source, false, true)) {
            expected.resize(static_cast<size_t>(stream.bytesLeft()));
            stream.readBytes(static_cast<int>(expected.size()), reinterpret_cast<char*>(expected.data()));
            streamOk = !stream.hasFailed();
        }
    }
    auto pipe = std::make_shared<BytePipe>(kCap + 1);
    LzmaDecodeJob job(pipe);
    const bool opened = job.open(source);
    const bool jobOk = opened && job.run();
    if (opened) {
        check(jobOk == streamOk);
    }
    if (opened && streamOk) {
        std::vector<uint8_t> piped(expected.size() + 1);
        check(pipe->read(piped.data(), piped.size(), std::chrono::milliseconds(0)) == expected.size());
        check(expected.empty() || std::memcmp(piped.data(), expected.data(), expected.size()) == 0);
        check(pipe->atEnd());
    }
    return 0;
}
