// PNG files into textures: the texture loader (decode, then a texture on the null device) against
// stb_image decoding the same bytes directly (the reference: the decode alone).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <stb/stb_image.h>

#include "assets/TextureLoader.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace {

// Builds one PNG in memory and times two decoders on it. The picture is assembled once from
// big-endian integers, checksummed chunks and a zlib stream, then kept for the life of the
// program. Both benchmarks read those same bytes and report throughput over the same decoded size,
// so their rates compare directly.
void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone, while the CRC covers the four kind bytes plus the data. An
// empty chunk such as IEND therefore has length 0 but still a CRC over 4 bytes. kind must point to
// at least four characters.
void chunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A 512 x 512 RGBA picture of gradients and noise, deflated at level 6.
const std::vector<uint8_t>& picture() {
    static const std::vector<uint8_t> png = [] {
        const uint32_t side = 512;
        std::vector<uint8_t> raw;
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < side; ++y) {
            // Each row starts with filter type 0 (no prediction), so a row is 1 + 512 * 4 = 2049
            // bytes.
            raw.push_back(0);
            for (uint32_t x = 0; x < side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                raw.push_back(static_cast<uint8_t>(x / 2));
                raw.push_back(static_cast<uint8_t>(y / 2));
                raw.push_back(static_cast<uint8_t>((seed >> 24) & 0x1F));
                raw.push_back(static_cast<uint8_t>(255 - (x ^ y) / 4));
            }
        }
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::vector<uint8_t> z(size);
        compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
        // compress2 has replaced the capacity in size with the bytes it wrote; without the trim,
        // IDAT would carry unused tail bytes.
        z.resize(size);
        std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<uint8_t> header;
        be32(header, side);
        be32(header, side);
        // 8 bits per sample and colour type 6 (RGBA), then default compression, filtering and no
        // interlace: 13 header bytes with the two sides.
        header.insert(header.end(), {8, 6, 0, 0, 0});
        chunk(out, "IHDR", header);
        chunk(out, "IDAT", z);
        chunk(out, "IEND", {});
        return out;
    }();
    return png;
}

void BM_TextureLoaderPng(benchmark::State& state) {
    auto device = ql::createNullContext();
    const auto& png = picture();
    ql::MappedBuffer bytes = ql::MappedBuffer::createAnonymous(png.size());
    std::memcpy(bytes.data(), png.data(), png.size());
    ql::TextureLoader loader(device);
    for (auto _ : state) {
        auto texture = loader.load(ql::TextureFileKind::Image, bytes, 2, "bench.png");
        benchmark::DoNotOptimize(texture);
    }
    // Throughput is counted in decoded pixels, 1,048,576 bytes per iteration, not in compressed
    // input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 512 * 4);
    device->shutdown();
}
BENCHMARK(BM_TextureLoaderPng)->Unit(benchmark::kMillisecond);

void BM_StbImagePngReference(benchmark::State& state) {
    const auto& png = picture();
    for (auto _ : state) {
        int w = 0, h = 0, c = 0;
        // Requesting 0 channels keeps the file's own four, so no channel conversion is timed.
        stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &c, 0);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 512 * 4);
}
BENCHMARK(BM_StbImagePngReference)->Unit(benchmark::kMillisecond);

} // namespace
