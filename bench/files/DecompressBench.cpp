// The decompressing readers reading a few MB of game-like content in chunks, against one-shot decoding of
// the same content by the libraries themselves: ZSTD_decompress for ZstdStream, LzmaDecode for
// CompressedStream (and for the background job with its pipe). Bytes per second are the decoded bytes.
// ZstdStream is measured on a frame that declares its size (decoded in one pass) and on one that does
// not (the library's streaming decoder, which is slower than its one-pass decoder by itself).

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/BytePipe.h"
#include "core/CompressedContentHeader.h"
#include "core/CompressedStream.h"
#include "core/LzmaDecodeJob.h"
#include "core/ZstdStream.h"
#include "lzma/LzmaDec.h"
#include "lzma/LzmaEnc.h"

namespace {

using namespace ql;
using Bytes = std::vector<uint8_t>;

// Exactly 4194304 bytes. It must stay a multiple of 4, because the Int32s benchmarks copy four
// bytes per step and would otherwise write past the end of their output.
constexpr size_t kContentSize = 4u << 20;

// Returns null when memory runs out instead of throwing, since the callers are C functions of the
// LZMA library that check for null.
void* allocate(void*, size_t size) { return new (std::nothrow) uint8_t[size]; }
// Has to be the array form of delete to match the array new in allocate; a null address is
// harmless.
void release(void*, void* address) { delete[] static_cast<uint8_t*>(address); }
ISzAlloc benchAllocator = {allocate, release};

// Game-like content: text tables, records of little-endian integers and floats, some noise.
const Bytes& content() {
    // Built once, on the first call, and shared by all benchmarks afterwards. Each benchmark
    // fetches its input before its timed loop, so generation and compression are never measured.
    static const Bytes bytes = [] {
        static const char* const kWords[] = {"unit_archer", "tower", "hp", "attack", "speed", "gold", "reward",
                                             "level", "name", "icon_", "shop_offer", "alliance", ",", "\n", "true"};
        Bytes out;
        out.reserve(kContentSize);
        // A fixed seed gives the same bytes on every run, so results can be compared. It must not
        // be zero: the shifts and xors below would then yield zero forever.
        uint32_t x = 99;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        uint32_t id = 0;
        while (out.size() < kContentSize) {
            // Out of 16 values, 0 to 7 add a word, 8 to 13 a record and 14 or 15 noise, so about
            // half of the pieces are text.
            const uint32_t pick = next() % 16;
            if (pick < 8) {
                // The 15 is the number of entries in kWords and has to change with it.
                const char* word = kWords[next() % 15];
                out.insert(out.end(), word, word + std::strlen(word));
            } else if (pick < 14) {
                // Sixteen bytes: a rising id, a value from 100 to 149, one from 0 to 3, and the
                // bits of a float. 0x3F800000 is 1.0f, and the low 16 random bits raise it to at
                // most about 1.0078. Braces evaluate left to right, so the order of the random
                // draws is fixed.
                const uint32_t record[4] = {id++, 100 + next() % 50, next() % 4, 0x3F800000u + (next() & 0xFFFF)};
                const auto* p = reinterpret_cast<const uint8_t*>(record);
                out.insert(out.end(), p, p + sizeof record);
            } else {
                for (int i = 0; i < 8; ++i) {
                    out.push_back(static_cast<uint8_t>(next()));
                }
            }
        }
        // The last piece may overshoot, by up to 15 bytes for a record, so the excess is cut to
        // make the size exact.
        out.resize(kContentSize);
        return out;
    }();
    return bytes;
}

const Bytes& zstdFile() {
    static const Bytes file = [] {
        Bytes out(ZSTD_compressBound(content().size()));
        // The buffer starts at the worst-case bound and is then cut to the length the compressor
        // returns. This one-call form records the content size in the frame.
        out.resize(ZSTD_compress(out.data(), out.size(), content().data(), content().size(), 9));
        return out;
    }();
    return file;
}

// The same content in a frame that does not declare its size: read through the streaming decoder.
const Bytes& zstdStreamedFile() {
    static const Bytes file = [] {
        ZSTD_CCtx* context = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 9);
        // The size is known to ZSTD_compress2 and would be written by default, so it has to be
        // switched off before compressing. The level matches zstdFile to keep the two inputs
        // comparable.
        ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
        Bytes out(ZSTD_compressBound(content().size()));
        out.resize(ZSTD_compress2(context, out.data(), out.size(), content().data(), content().size()));
        ZSTD_freeCCtx(context);
        return out;
    }();
    return file;
}

const Bytes& lzmaFile() {
    static const Bytes file = [] {
        CLzmaEncProps properties;
        LzmaEncProps_Init(&properties);
        properties.level = 5;
        // 4 MiB, as large as the content, so a match can reach back to any earlier byte.
        properties.dictSize = 1u << 22;
        properties.numThreads = 1;
        Bytes out(CompressedContentHeader::kSize + content().size() + 4096);
        // Goes in as the room after the header and comes back as the encoded length, which the
        // final resize relies on.
        SizeT size = out.size() - CompressedContentHeader::kSize;
        uint8_t encoded[LZMA_PROPS_SIZE];
        SizeT encodedSize = LZMA_PROPS_SIZE;
        // The 0 after encodedSize asks for no end marker, so the end of the data is known only
        // from the decoded size stored in the header.
        LzmaEncode(out.data() + CompressedContentHeader::kSize, &size, content().data(), content().size(), &properties,
                   encoded, &encodedSize, 0, nullptr, &benchAllocator, &benchAllocator);
        // Must follow LzmaEncode, which fills in the encoded properties.
        CompressedContentHeader::writeLzma(out.data(), encoded, static_cast<uint32_t>(content().size()));
        out.resize(CompressedContentHeader::kSize + size);
        return out;
    }();
    return file;
}

MappedBuffer bufferOf(const Bytes& bytes) {
    // The array deleter is needed because a shared_ptr to a single uint8_t would otherwise release
    // the array with plain delete.
    std::shared_ptr<uint8_t> copy(new uint8_t[bytes.size()], std::default_delete<uint8_t[]>());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return MappedBuffer(nullptr, std::move(copy), bytes.size(), true, false);
}

// Reads the whole content through the interface in chunks of `chunk` bytes.
void readInChunks(DecompressingReader& reader, Bytes& out, size_t chunk) {
    // The last read is shortened to what is left. With 65536 this makes 64 reads, with
    // kContentSize just one. Failures are not noticed here; callers ask hasFailed afterwards.
    for (size_t done = 0; done < out.size(); done += chunk) {
        const size_t n = std::min(chunk, out.size() - done);
        reader.readBytes(static_cast<int>(n), reinterpret_cast<char*>(out.data() + done));
    }
}

// Called once after the timed loop, so comparing the output with the content costs no measured
// time. That comparison sees the output of the last iteration, while ok gathers the checks of
// every iteration.
void finish(benchmark::State& state, bool ok) {
    if (!ok) {
        state.SkipWithError("decoding failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kContentSize));
}

// ---- Zstandard

void BM_Zstd_OneShot_Reference(benchmark::State& state) {
    const Bytes& file = zstdFile();
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        const size_t n = ZSTD_decompress(out.data(), out.size(), file.data(), file.size());
        // An error code is also returned as a size_t, but never equals the content size, so one
        // comparison catches both errors and short output.
        ok = ok && n == kContentSize;
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
BENCHMARK(BM_Zstd_OneShot_Reference);

void BM_ZstdStream_Chunks(benchmark::State& state) {
    const MappedBuffer source = bufferOf(zstdFile());
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration makes a new one and its setup is part of
        // the measured time.
        ZstdStream stream(source);
        readInChunks(stream, out, static_cast<size_t>(state.range(0)));
        ok = ok && !stream.hasFailed();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
// The largest chunk is the whole content in one read.
BENCHMARK(BM_ZstdStream_Chunks)->Arg(4096)->Arg(65536)->Arg(kContentSize);

void BM_ZstdStream_Streamed_Chunks(benchmark::State& state) {
    const MappedBuffer source = bufferOf(zstdStreamedFile());
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        ZstdStream stream(source);
        readInChunks(stream, out, static_cast<size_t>(state.range(0)));
        ok = ok && !stream.hasFailed();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
BENCHMARK(BM_ZstdStream_Streamed_Chunks)->Arg(1024)->Arg(4096)->Arg(65536)->Arg(kContentSize);

void BM_ZstdStream_Int32s(benchmark::State& state) {
    const MappedBuffer source = bufferOf(zstdFile());
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        ZstdStream stream(source);
        DecompressingReader& reader = stream;
        // 1048576 reads per iteration, which shows the cost per call rather than that of bulk
        // copying.
        for (size_t i = 0; i < kContentSize; i += 4) {
            const int32_t value = reader.readInt32();
            std::memcpy(out.data() + i, &value, 4);
        }
        ok = ok && !stream.hasFailed();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
BENCHMARK(BM_ZstdStream_Int32s);

// ---- LZMA

void BM_Lzma_OneShot_Reference(benchmark::State& state) {
    const Bytes& file = lzmaFile();
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        // Both sizes are overwritten by LzmaDecode with the amounts produced and consumed, so they
        // are set afresh in each iteration.
        SizeT outSize = out.size();
        SizeT inSize = file.size() - CompressedContentHeader::kSize;
        ELzmaStatus status;
        // The properties are read from the start of the header, and the compressed data begins
        // right after it.
        const SRes result = LzmaDecode(out.data(), &outSize, file.data() + CompressedContentHeader::kSize, &inSize,
                                       file.data(), LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &benchAllocator);
        ok = ok && result == SZ_OK && outSize == kContentSize;
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
BENCHMARK(BM_Lzma_OneShot_Reference)->Unit(benchmark::kMillisecond);

void BM_CompressedStream_Chunks(benchmark::State& state) {
    const MappedBuffer source = bufferOf(lzmaFile());
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        CompressedStream stream;
        stream.open(source, true, false);
        readInChunks(stream, out, static_cast<size_t>(state.range(0)));
        ok = ok && !stream.hasFailed();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
BENCHMARK(BM_CompressedStream_Chunks)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_CompressedStream_Int32s(benchmark::State& state) {
    const MappedBuffer source = bufferOf(lzmaFile());
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        CompressedStream stream;
        stream.open(source, true, false);
        DecompressingReader& reader = stream;
        for (size_t i = 0; i < kContentSize; i += 4) {
            const int32_t value = reader.readInt32();
            std::memcpy(out.data() + i, &value, 4);
        }
        ok = ok && !stream.hasFailed();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
BENCHMARK(BM_CompressedStream_Int32s)->Unit(benchmark::kMillisecond);

void BM_LzmaDecodeJob_Pipe(benchmark::State& state) {
    const MappedBuffer source = bufferOf(lzmaFile());
    Bytes out(kContentSize);
    bool ok = true;
    for (auto _ : state) {
        auto pipe = std::make_shared<BytePipe>(1u << 20);
        LzmaDecodeJob job(pipe);
        ok = ok && job.open(source);
        // The worker holds job by reference, so it must be joined before job goes out of scope;
        // destroying an unjoined thread would also end the program.
        std::thread worker([&job] { job.run(); });
        ok = ok && pipe->read(out.data(), out.size()) == out.size();
        worker.join();
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, ok && out == content());
}
// Decoding runs on the worker, whose CPU time is not counted for the benchmark's thread, so the
// rate is based on wall-clock time.
BENCHMARK(BM_LzmaDecodeJob_Pipe)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
