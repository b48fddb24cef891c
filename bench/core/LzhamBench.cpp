// LZHAM content read through CompressedStream (64 KiB reads) and decoded in one call, against the same
// original bytes compressed with LZMA and read through the same reader, the decoder LZHAM replaces (there
// is no LZHAM library to compare with). Bytes per second are the decoded bytes.
//
// The 1 MiB streams come from the folder named by QL_LZHAM_FIXTURES (the encoder's full-size test
// streams: mixed1m.d20.uber.lzham, mixed1m.d20.fastest.lzham, random1m.d20.uber.lzham); without it, the
// cut streams of tests/core/fixtures/lzham stand in. The originals are the decoded streams themselves
// (their Adler-32 is checked while decoding).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CompressedContentHeader.h"
#include "core/CompressedStream.h"
#include "core/LzhamDecoder.h"
#include "lzma/LzmaEnc.h"

namespace {

using namespace ql;
using Bytes = std::vector<uint8_t>;

// Allocation callback for the LZMA encoder, which is C code: nothrow makes a failed allocation
// come back as null instead of an exception passing through the encoder.
void* allocate(void*, size_t size) { return new (std::nothrow) uint8_t[size]; }
// Must stay paired with allocate: the array form of delete matches new[], and a null address is
// accepted.
void release(void*, void* address) { delete[] static_cast<uint8_t*>(address); }
ISzAlloc benchAllocator = {allocate, release};

// One original in three forms. The two compressed files decode to the same bytes, so
// original.size() is both the length to read back and the byte count of the rates.
struct Input {
    std::string name;
    // Base-2 logarithm of the dictionary size: 20 stands for 1 MiB. decodeBuffer needs it as an
    // argument because it is given the stream without the header.
    int dictionaryLog2 = 0;
    Bytes lzham;    // content file: header + stream
    Bytes lzma;     // content file of the same original
    Bytes original;
};

// A file that can't be opened gives an empty result, not an error; decodeStream then has no valid
// stream to decode and the input is skipped.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The checkout this program was built from (set by the build), so the inputs are found from any folder.
std::string sourceDir() { return QL_SOURCE_DIR; }

// Puts 9 bytes before the raw stream: four fixed characters, the dictionary logarithm and the
// decoded size, lowest byte first. A size of 262144 (0x40000) is stored as 00 00 04 00.
// BM_Lzham_Buffer removes CompressedContentHeader::kSize bytes again, so the two lengths must
// agree.
Bytes withHeader(const Bytes& stream, int dictionaryLog2, uint32_t size) {
    Bytes file = {'Q', 'L', 'L', 'Z', static_cast<uint8_t>(dictionaryLog2)};
    for (int i = 0; i < 4; ++i) {
        file.push_back(static_cast<uint8_t>(size >> (8 * i)));
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// Leaves room for the header, encodes behind it and fills the header in last, because the encoded
// properties are known only after LzmaEncode returns. An encoder error gives an empty result.
Bytes lzmaFile(const Bytes& data) {
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = 5;
    // A 1 MiB dictionary covers the inputs of up to 1 MiB completely; the 3 MiB input is longer
    // than its window.
    properties.dictSize = 1u << 20;
    properties.numThreads = 1;
    // Room for data that doesn't compress: half as much again plus 1024 bytes, so 65536 bytes of
    // input get 99328 bytes after the header.
    Bytes out(CompressedContentHeader::kSize + data.size() + data.size() / 2 + 1024);
    // Goes in as the space available and comes back as the length written, which the final resize
    // relies on.
    SizeT outSize = out.size() - CompressedContentHeader::kSize;
    uint8_t encodedProperties[LZMA_PROPS_SIZE];
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    // The 0 asks for no end mark, so the decoded length has to travel in the header, where
    // writeLzma puts it.
    if (LzmaEncode(out.data() + CompressedContentHeader::kSize, &outSize, data.data(), data.size(), &properties,
                   encodedProperties, &propertiesSize, 0, nullptr, &benchAllocator, &benchAllocator) != SZ_OK) {
        return {};
    }
    CompressedContentHeader::writeLzma(out.data(), encodedProperties, static_cast<uint32_t>(data.size()));
    out.resize(CompressedContentHeader::kSize + outSize);
    return out;
}

// The original of a raw stream of known size; empty when the stream is missing or does not decode.
Bytes decodeStream(const Bytes& stream, int dictionaryLog2, size_t size) {
    // The buffer is sized before decoding, so the sizes listed in inputs() have to match what the
    // streams decode to.
    Bytes out(size);
    if (LzhamDecoder::decodeBuffer(stream.data(), stream.size(), dictionaryLog2, out.data(), out.size()) !=
        LzhamDecoder::Status::Ok) {
        return {};
    }
    return out;
}

// Loads, decodes and recompresses the inputs once, on the first call. The benchmarks hold
// positions in this list, which doesn't change afterwards.
const std::vector<Input>& inputs() {
    static const std::vector<Input> all = [] {
        struct Source {
            const char* name;
            const char* file;
            int dictionaryLog2;
            size_t size;
        };
        std::vector<Source> sources;
        std::string folder;
        // Being set is enough to choose this branch; an empty value still counts as a folder name.
        if (const char* env = std::getenv("QL_LZHAM_FIXTURES")) {
            folder = env;
            sources = {{"mixed1m_uber", "mixed1m.d20.uber.lzham", 20, 1u << 20},
                       {"mixed1m_fastest", "mixed1m.d20.fastest.lzham", 20, 1u << 20},
                       {"random1m", "random1m.d20.uber.lzham", 20, 1u << 20},
                       {"repeat3m", "repeat3m.d20.uber.lzham", 20, 3u << 20}};
        } else {
            folder = sourceDir() + "/tests/core/fixtures/lzham";
            sources = {{"mixed256k_uber", "mixed256k.d21.uber.threads.lzham", 21, 262144},
                       {"text64k_better", "text64k.d23.better.lzham", 23, 65536},
                       {"repeat3m", "repeat3m.d20.uber.lzham", 20, 3u << 20}};
        }
        std::vector<Input> list;
        for (const Source& source : sources) {
            Input input;
            input.name = source.name;
            input.dictionaryLog2 = source.dictionaryLog2;
            const Bytes stream = readFile(folder + "/" + source.file);
            input.original = decodeStream(stream, source.dictionaryLog2, source.size);
            // Only this input is dropped. Names and positions are both taken from the finished
            // list, so the remaining ones still match.
            if (input.original.empty()) {
                std::fprintf(stderr, "LZHAM input %s/%s missing or not decodable: skipped\n", folder.c_str(),
                             source.file);
                continue;
            }
            input.lzham = withHeader(stream, source.dictionaryLog2, static_cast<uint32_t>(source.size));
            input.lzma = lzmaFile(input.original);
            list.push_back(std::move(input));
        }
        return list;
    }();
    return all;
}

// Copies the bytes into an array owned by a shared pointer. The explicit array deleter is needed
// because shared_ptr<uint8_t> would otherwise use plain delete on memory from new[].
MappedBuffer bufferOf(const Bytes& bytes) {
    std::shared_ptr<uint8_t> copy(new uint8_t[bytes.size()], std::default_delete<uint8_t[]>());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return MappedBuffer(nullptr, std::move(copy), bytes.size(), true, false);
}

// Shared by the LZHAM and LZMA reader benchmarks, so they differ only in the file. The source
// buffer and the output are prepared once; opening a new stream is part of each timed iteration.
void readThroughReader(benchmark::State& state, const Input& input, const Bytes& file) {
    const MappedBuffer source = bufferOf(file);
    Bytes out(input.original.size());
    for (auto _ : state) {
        CompressedStream stream;
        stream.open(source, false, false);
        for (size_t at = 0; at < out.size(); at += 65536) {
            // The last read is cut to what is left. 262144 bytes take four full reads, while
            // 100000 would take one of 65536 and one of 34464.
            const size_t n = std::min<size_t>(65536, out.size() - at);
            stream.readBytes(static_cast<int>(n), reinterpret_cast<char*>(out.data() + at));
        }
        // Checked once after the reads, so an error in an early block is reported at the end of
        // the pass. The loop must be left after SkipWithError.
        if (stream.hasFailed()) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void BM_Lzham_Reader(benchmark::State& state, size_t index) {
    const Input& input = inputs()[index];
    readThroughReader(state, input, input.lzham);
}

void BM_Lzham_Buffer(benchmark::State& state, size_t index) {
    const Input& input = inputs()[index];
    // decodeBuffer takes the raw stream, so the header is stepped over here.
    const uint8_t* stream = input.lzham.data() + CompressedContentHeader::kSize;
    const size_t size = input.lzham.size() - CompressedContentHeader::kSize;
    Bytes out(input.original.size());
    for (auto _ : state) {
        if (LzhamDecoder::decodeBuffer(stream, size, input.dictionaryLog2, out.data(), out.size()) !=
            LzhamDecoder::Status::Ok) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void BM_Lzma_Reader_Reference(benchmark::State& state, size_t index) {
    const Input& input = inputs()[index];
    readThroughReader(state, input, input.lzma);
}

// Registers at run time because the names depend on which inputs were loaded. The initialiser
// calls inputs(), so decoding and LZMA compression happen during static initialisation, before any
// timing. Three usable inputs give nine benchmarks.
const bool registered = [] {
    for (size_t i = 0; i < inputs().size(); ++i) {
        const std::string& name = inputs()[i].name;
        // i is bound to the benchmark and arrives as its index argument; the joined name is a
        // temporary that lives until the call ends.
        benchmark::RegisterBenchmark(("BM_Lzham_Reader/" + name).c_str(), BM_Lzham_Reader, i);
        benchmark::RegisterBenchmark(("BM_Lzham_Buffer/" + name).c_str(), BM_Lzham_Buffer, i);
        benchmark::RegisterBenchmark(("BM_Lzma_Reader_Reference/" + name).c_str(), BM_Lzma_Reader_Reference, i);
    }
    return true;
}();

} // namespace
