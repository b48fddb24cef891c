// Clip-file load throughput: ClipFile::readBytes over a file of definitions and one 512 x 512 RGBA
// texture (stored body, and the same file with a Zstandard body), measured against the reference, a
// plain memcpy of the same bytes. Bytes processed are the stored file's bytes in every case (for the
// Zstandard file: the bytes it decodes to).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace {

using namespace ql;

std::vector<uint8_t> sampleFile(bool compressed) {
    ClipFileWriter w;
    ClipFileTexture texture;
    texture.tag = 1;
    texture.width = 512;
    texture.height = 512;
    texture.pixels.resize(512u * 512u * 4u);
    for (size_t i = 0; i < texture.pixels.size(); ++i) {
        texture.pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    }
    w.addTexture(texture);
    ClipFilePolygon quad;
    quad.x = {0, 32, 32, 0};
    quad.y = {0, 0, 32, 32};
    quad.u = {0, 65535, 65535, 0};
    quad.v = {0, 0, 65535, 65535};
    w.addTexturedShape(1, {quad});
    for (uint16_t i = 0; i < 2000; ++i) {
        w.addShape(static_cast<uint16_t>(10 + i), {{0, 0, 16, 16, 255, 0, 0, 255}, {1, 1, 15, 15, 0, 0, 255, 255}});
        w.addTimeline(static_cast<uint16_t>(5000 + i), {{1, "picture"}, {static_cast<uint16_t>(10 + i), "box"}}, 4);
        w.addTextField(static_cast<uint16_t>(20000 + i), "Label");
    }
    w.addExport("first", 5000);
    return w.write(compressed);
}

void load(benchmark::State& state, bool compressed) {
    const std::vector<uint8_t> bytes = sampleFile(compressed);
    const size_t counted = sampleFile(false).size();
    for (auto _ : state) {
        ClipFile file(String("bench.qc"));
        String failure;
        const bool read = file.readBytes(bytes.data(), bytes.size(), failure);
        benchmark::DoNotOptimize(read);
        if (!read) {
            state.SkipWithError("the sample file does not read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(counted));
}

void BM_ClipFileLoadStored(benchmark::State& state) {
    load(state, false);
}
BENCHMARK(BM_ClipFileLoadStored);

void BM_ClipFileLoadZstd(benchmark::State& state) {
    load(state, true);
}
BENCHMARK(BM_ClipFileLoadZstd);

// The reference: copying the stored file's bytes once.
void BM_ClipFileMemcpyReference(benchmark::State& state) {
    const std::vector<uint8_t> bytes = sampleFile(false);
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ClipFileMemcpyReference);

} // namespace
