// Asset I/O against plain references in the same run:
// - a 64 MiB file through MappedFileStream (mapped) against read(2) into a buffer, both summed;
// - an LZMA entry of a pack read through PackReader against liblzma's one-shot decoder on the same bytes;
// - SHA-1 and MD5 digest texts against OpenSSL's one-shot digests (same hex formatting);
// - PVRTC decoding (megapixels per second) against memcpy of the decoded size.
//
//   cmake --build build/release --target assets_bench && build/release/bench/assets_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzma.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PackBuilder.h"
#include "assets/DigestText.h"
#include "assets/Pvrtc.h"
#include "stream/MappedFileStream.h"
#include "stream/MemoryStream.h"
#include "stream/PackReader.h"

namespace {

using namespace ql;

constexpr size_t kFileBytes = 64u << 20;
constexpr size_t kEntryBytes = 8u << 20;
constexpr size_t kDigestBytes = 16u << 20;

// The scratch folder of this run (the 64 MiB file), removed with everything in it when the program ends.
struct BenchFolder {
    std::string path;
    BenchFolder() {
        path = (std::filesystem::temp_directory_path() / ("assets_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path);
    }
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The folder is created on the first call and removed when static objects are destroyed at normal
// program exit.
std::string benchFolder() {
    static const BenchFolder folder;
    return folder.path;
}

// Bytes that compress like content: text-ish runs with variation.
std::string contentBytes(size_t length) {
    // The fixed seed gives the same bytes in each run, so sizes and sums can be compared between
    // calls.
    std::string out(length, '\0');
    uint32_t state = 12345;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // Picks one of the 18 characters from the generator's upper bits, because the low bits of
        // such a generator repeat after short periods. The second term shifts the character by 0,
        // 1 or 2 depending on the 4,096-byte block: an 'a' stays 'a' in block 0, becomes 'b' in
        // block 1 and 'c' in block 2, and block 3 starts over. The smallest result is the newline,
        // so no zero byte ever occurs.
        out[i] = static_cast<char>("abcdefgh ijklmnop\n"[(state >> 16) % 18] + ((i / 4096) % 3));
    }
    return out;
}

// Adds up every 64th byte only, which is 1,048,576 additions for 64 MiB. That is enough to touch
// every page of a mapping, so the mapped file is really brought in, while the summing itself stays
// cheap.
uint64_t sumBytes(const uint8_t* data, size_t length) {
    uint64_t sum = 0;
    for (size_t i = 0; i < length; i += 64) {
        sum += data[i];
    }
    return sum;
}

// The 64 MiB file and the sum both sides must give.
struct BigFile {
    std::string path;
    uint64_t sum = 0;
};

const BigFile& bigFile() {
    static const BigFile file = [] {
        BigFile made{benchFolder() + "/big.bin", 0};
        std::string bytes = contentBytes(kFileBytes);
        // The sum comes from the bytes in memory, not from the file, so it checks what either way
        // of reading gives back.
        made.sum = sumBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        FILE* out = std::fopen(made.path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return made;
    }();
    return file;
}

void BM_FileMapped(benchmark::State& state) {
    const BigFile& file = bigFile();
    for (auto _ : state) {
        // Mapped anew in each iteration, so opening, page faults and unmapping are all timed. The
        // contents belong to the stream and are used only while it lives.
        MappedFileStream stream(file.path.c_str(), 0, 0);
        const MappedBuffer& contents = stream.contents();
        const uint64_t sum = sumBytes(contents.data(), static_cast<size_t>(contents.length()));
        benchmark::DoNotOptimize(sum);
        if (sum != file.sum) {
            state.SkipWithError("wrong bytes");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_FileMapped)->Unit(benchmark::kMillisecond);

// One buffer for the whole run, touched once before the timing: the reference times open, read and
// close, not the allocation and first touch of 64 MiB.
void BM_FileReadReference(benchmark::State& state) {
    const BigFile& file = bigFile();
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kFileBytes]);
    // new uint8_t[] leaves the memory untouched; writing it here makes the system supply the pages
    // before the loop.
    std::memset(buffer.get(), 0, kFileBytes);
    for (auto _ : state) {
        int fd = ::open(file.path.c_str(), O_RDONLY);
        size_t done = 0;
        // read may return fewer bytes than asked for, so the loop goes on from where it stopped.
        // End of file (0) and an error (-1) both leave it early, and the short count then fails
        // the check after the loop. A failed open ends the same way, as read on -1 returns -1.
        while (done < kFileBytes) {
            ssize_t got = ::read(fd, buffer.get() + done, kFileBytes - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        ::close(fd);
        const uint64_t sum = sumBytes(buffer.get(), done);
        benchmark::DoNotOptimize(sum);
        if (done != kFileBytes || sum != file.sum) {
            state.SkipWithError("wrong bytes");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_FileReadReference)->Unit(benchmark::kMillisecond);

// One content in three forms: plain gives the expected size, pack goes to PackReader, and alone
// goes to liblzma.
struct LzmaCase {
    std::string plain;
    std::string pack;
    std::string alone; // the same entry as an .lzma stream: properties, 64-bit size, data
};

const LzmaCase& lzmaCase() {
    static const LzmaCase c = [] {
        LzmaCase out;
        out.plain = contentBytes(kEntryBytes);
        out.pack = test::buildPack({{"big/entry.bin", out.plain, true, false, false}});
        std::string stored = test::lzmaCompress(out.plain);
        // Treats the compressed text as five property bytes followed directly by the data. The
        // .lzma format wants the uncompressed size between the two, so it is inserted here.
        out.alone = stored.substr(0, 5);
        for (int i = 0; i < 8; ++i) {
            // The size goes in lowest byte first. For 8 MiB, which is 0x800000, the eight bytes
            // are 00 00 80 00 00 00 00 00.
            out.alone.push_back(static_cast<char>(static_cast<uint64_t>(out.plain.size()) >> (8 * i)));
        }
        out.alone += stored.substr(5);
        return out;
    }();
    return c;
}

void BM_PackLzmaEntry(benchmark::State& state) {
    const LzmaCase& c = lzmaCase();
    StreamPtr packStream;
    // The pack is copied to memory and its reader created once, before the loop, so neither is
    // part of the timing.
    makeMemoryStream(packStream, copyToMappedBuffer(c.pack.data(), c.pack.size()));
    std::unique_ptr<PackReader> reader = PackReader::create(packStream);
    if (!reader) {
        state.SkipWithError("pack not readable");
        return;
    }
    for (auto _ : state) {
        // Opening the entry and asking for its contents are both inside the loop, so the decoding
        // is timed whichever of the two calls does it. The contents are used only while entry
        // lives.
        StreamPtr entry(reader->openEntry("big/entry.bin", 0));
        const MappedBuffer& contents = entry->contents();
        if (contents.length() != c.plain.size()) {
            state.SkipWithError("entry size");
            return;
        }
        benchmark::DoNotOptimize(contents.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntryBytes));
}
BENCHMARK(BM_PackLzmaEntry)->Unit(benchmark::kMillisecond);

void BM_PackLzmaLiblzmaReference(benchmark::State& state) {
    const LzmaCase& c = lzmaCase();
    for (auto _ : state) {
        // The output buffer and the decoder are made afresh in each iteration, so the reference
        // also pays for its set-up.
        std::unique_ptr<uint8_t[]> out(new uint8_t[c.plain.size()]);
        lzma_stream strm = LZMA_STREAM_INIT;
        // UINT64_MAX lifts the decoder's memory limit, so the dictionary size can't make it refuse
        // the stream.
        if (lzma_alone_decoder(&strm, UINT64_MAX) != LZMA_OK) {
            state.SkipWithError("liblzma");
            return;
        }
        strm.next_in = reinterpret_cast<const uint8_t*>(c.alone.data());
        strm.avail_in = c.alone.size();
        strm.next_out = out.get();
        strm.avail_out = c.plain.size();
        // One call does the whole job: all the input is present, the output has room for exactly
        // the plain size, and LZMA_FINISH says that no more input follows.
        lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
        // Ended before the result is looked at, so the decoder's memory is released on the error
        // path as well.
        lzma_end(&strm);
        if (ret != LZMA_STREAM_END && ret != LZMA_OK) {
            state.SkipWithError("liblzma decode");
            return;
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntryBytes));
}
BENCHMARK(BM_PackLzmaLiblzmaReference)->Unit(benchmark::kMillisecond);

// Generated once and shared by the SHA-1 and MD5 benchmarks, so each pair digests the same 16 MiB.
const std::string& digestInput() {
    static const std::string bytes = contentBytes(kDigestBytes);
    return bytes;
}

// Writes two digits per byte, high half first: 0xA7 becomes "a7", and a 20-byte SHA-1 digest gives
// 40 characters.
std::string hexOf(const unsigned char* digest, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return out;
}

void BM_Sha1Text(benchmark::State& state) {
    StreamPtr stream;
    makeMemoryStream(stream, copyToMappedBuffer(digestInput().data(), digestInput().size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(streamSha1Text(stream));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDigestBytes));
}
BENCHMARK(BM_Sha1Text)->Unit(benchmark::kMillisecond);

void BM_Sha1TextOpenSslReference(benchmark::State& state) {
    const std::string& input = digestInput();
    for (auto _ : state) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
        // The hex text is made inside the loop because the other side returns a text as well.
        benchmark::DoNotOptimize(hexOf(digest, sizeof digest));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDigestBytes));
}
BENCHMARK(BM_Sha1TextOpenSslReference)->Unit(benchmark::kMillisecond);

void BM_Md5Text(benchmark::State& state) {
    // Going through c_str() ends at the first zero byte; contentBytes produces none, so the text
    // covers the whole input. It is built once, outside the timing.
    const String text(digestInput().c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(md5Text(md5Of(text)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDigestBytes));
}
BENCHMARK(BM_Md5Text)->Unit(benchmark::kMillisecond);

void BM_Md5TextOpenSslReference(benchmark::State& state) {
    const std::string& input = digestInput();
    for (auto _ : state) {
        unsigned char digest[MD5_DIGEST_LENGTH];
        // The null argument is the optional output for the digest's length, not needed because an
        // MD5 digest has a fixed 16 bytes.
        EVP_Digest(input.data(), input.size(), digest, nullptr, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(hexOf(digest, sizeof digest));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDigestBytes));
}
BENCHMARK(BM_Md5TextOpenSslReference)->Unit(benchmark::kMillisecond);

// The argument is the bits per pixel, 2 or 4. A 1024 x 1024 image thus takes 262,144 or 524,288
// bytes of input and decodes to 4 MiB of RGBA either way.
void BM_PvrtcDecode(benchmark::State& state) {
    const bool twoBit = state.range(0) == 2;
    const uint32_t side = 1024;
    // Any bit pattern is a decodable PVRTC word, so generated text can stand for image data.
    std::string words = contentBytes(static_cast<size_t>(pvrtcDataSize(twoBit, side, side)));
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    for (auto _ : state) {
        decodePvrtc(reinterpret_cast<const uint8_t*>(words.data()), twoBit, side, side, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    // kIsRate divides the total by the elapsed time. Each iteration adds 1024 x 1024 / 1e6 =
    // 1.048576 megapixels.
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * side * side / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PvrtcDecode)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Copies 4 MiB, the size of one decoded image, and reports it in the same unit, so the two rates
// can be set side by side. Both vectors are filled beforehand, which keeps first-touch page faults
// out of the loop.
void BM_PvrtcMemcpyReference(benchmark::State& state) {
    const uint32_t side = 1024;
    std::vector<uint8_t> from(static_cast<size_t>(side) * side * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * side * side / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PvrtcMemcpyReference)->Unit(benchmark::kMillisecond);

} // namespace
