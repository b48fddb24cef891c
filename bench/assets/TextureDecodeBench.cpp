// Software texture decoders in megapixels per second, each against a reference in the same run:
// - ETC1 / ETC2 RGB8 / ETC2 RGBA8 levels (random blocks, so every mode appears) against memcpy of the
//   decoded size;
// - ASTC levels (a gradient encoded with libastcenc) through decodeAstcChecked against libastcenc's own
//   decoder called directly on a context made once;
// - the half-size box filters (source megapixels per second) against BM_TextureCopyReference.
//
//   cmake --build build/release --target assets_bench && build/release/bench/assets_bench --benchmark_filter='Etc|Astc|TextureCopy'

#include <astcenc.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "assets/AstcDecoder.h"
#include "stream/BoxFilters.h"
#include "assets/Etc.h"
#include "assets/PixelFormat.h"
#include "core/MappedBuffer.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderTypes.h"
#include "render/device/gl/GlContext.h"

namespace {

using namespace ql;

constexpr uint32_t kSide = 1024;

// A xorshift generator that keeps the low byte of each state. The seed must not be zero, since
// shifts and XORs of zero give zero for ever; being fixed, it gives the same blocks in each run
// and to each benchmark that asks for the same length.
std::vector<uint8_t> randomBytes(size_t length) {
    std::vector<uint8_t> out(length);
    uint32_t state = 2463534242u;
    for (uint8_t& b : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state);
    }
    return out;
}

// Turns the iteration count into megapixels per second for a square image: a side of 1024 counts
// 1.048576 megapixels per iteration and a side of 512 counts 0.262144. The side passed must be the
// one the loop really processed.
void setRate(benchmark::State& state, uint32_t side) {
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * side * side / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_EtcDecode(benchmark::State& state) {
    // Benchmark arguments are plain integers, so the format code travels as one and is cast back
    // here.
    const PixelFormatCode format = static_cast<PixelFormatCode>(state.range(0));
    // A 4 x 4 block takes 8 bytes in the RGB formats and 16 in the RGBA8 one. The 256 x 256 blocks
    // of this level therefore come to 524,288 or 1,048,576 bytes.
    const std::vector<uint8_t> blocks = randomBytes(textureLevelSize(format, kSide, kSide, 1));
    std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
    for (auto _ : state) {
        // The decoder is given the sizes of both buffers. If it refuses them, the benchmark is
        // reported as an error, not as a very fast decode.
        if (!decodeEtcChecked(blocks.data(), blocks.size(), format, kSide, kSide, pixels.data(), pixels.size())) {
            state.SkipWithError("decode refused");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    setRate(state, kSide);
}
BENCHMARK(BM_EtcDecode)
    ->Arg(PixelFormats::kEtc1RGB8)
    ->Arg(PixelFormats::kEtc2RGB8)
    ->Arg(PixelFormats::kEtc2RGB8A1)
    ->Arg(PixelFormats::kEacRGBA8)
    ->Unit(benchmark::kMillisecond);

// The baseline for the decoders and the box filters: 4 MiB, one 1024 x 1024 RGBA8 image, moved
// without any work per pixel.
void BM_TextureCopyReference(benchmark::State& state) {
    std::vector<uint8_t> from(size_t{kSide} * kSide * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    setRate(state, kSide);
}
BENCHMARK(BM_TextureCopyReference)->Unit(benchmark::kMillisecond);

// Reference: the same ETC blocks handed to Mesa (EGL surfaceless), which decodes them on upload.
void BM_EtcMesaUploadReference(benchmark::State& state) {
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    std::shared_ptr<ql3dContext> device = createGlContext(config);
    // A machine without a usable driver gets an error entry for this benchmark, and the other
    // benchmarks still run.
    if (device == nullptr) {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    const PixelFormatCode format = static_cast<PixelFormatCode>(state.range(0));
    const std::vector<uint8_t> blocks = randomBytes(textureLevelSize(format, kSide, kSide, 1));
    // The blocks are put into a mapped buffer once, before the loop; each iteration then creates a
    // new texture from the same buffer.
    MappedBuffer data = MappedBuffer::createAnonymous(blocks.size());
    std::memcpy(data.data(), blocks.data(), blocks.size());
    TextureDesc desc;
    desc.width = kSide;
    desc.height = kSide;
    desc.pixelFormat = format;
    for (auto _ : state) {
        auto texture = device->createTextureWithData(desc, data, 0);
        if (texture == nullptr) {
            state.SkipWithError("upload refused");
            // Leaves the loop instead of returning, so that the device is still shut down at the
            // end.
            break;
        }
        // Commits a command buffer without commands of its own and waits for it. Without the wait,
        // an iteration could end while the driver is still working on the upload, and the rate
        // would come out too high.
        auto commands = device->mainCommandQueue()->commandBuffer();
        commands->commit();
        commands->waitUntilCompleted();
    }
    setRate(state, kSide);
    // The textures and command buffers are local to the loop body, so these handles are gone
    // before the device shuts down.
    device->shutdown();
}
BENCHMARK(BM_EtcMesaUploadReference)
    ->Arg(PixelFormats::kEtc1RGB8)
    ->Arg(PixelFormats::kEtc2RGB8)
    ->UseRealTime() // the driver works on its own thread
    ->Unit(benchmark::kMillisecond);

constexpr uint32_t kAstcSide = 512;

// A smooth gradient encoded once per block size.
std::vector<uint8_t> astcLevel(uint32_t blockX, uint32_t blockY) {
    std::vector<uint8_t> pixels(size_t{kAstcSide} * kAstcSide * 4);
    for (uint32_t y = 0; y < kAstcSide; ++y) {
        for (uint32_t x = 0; x < kAstcSide; ++x) {
            uint8_t* p = &pixels[(size_t{y} * kAstcSide + x) * 4];
            // The divisors keep each channel within a byte: 511 / 2 = 255, and (511 + 511) / 4 =
            // 255. The pixel at x = 300, y = 100 becomes 150, 50, 100, 255.
            p[0] = static_cast<uint8_t>(x / 2);
            p[1] = static_cast<uint8_t>(y / 2);
            p[2] = static_cast<uint8_t>((x + y) / 4);
            p[3] = 255;
        }
    }
    // Rounds up, so that a partly covered block at the edge counts as a whole one. Blocks of 4 x 4
    // give 128 x 128 = 16,384 and blocks of 8 x 8 give 64 x 64 = 4,096; at 16 bytes per ASTC block
    // that makes 262,144 and 65,536 bytes.
    const uint32_t blocks = ((kAstcSide + blockX - 1) / blockX) * ((kAstcSide + blockY - 1) / blockY);
    std::vector<uint8_t> out(size_t{blocks} * 16);
    astcenc_config config{};
    astcenc_context* context = nullptr;
    // The context is allocated only if the configuration succeeded. It is made for one thread,
    // which is why the compress call below passes thread index 0.
    if (astcenc_config_init(ASTCENC_PRF_LDR, blockX, blockY, 1, ASTCENC_PRE_FASTEST, 0, &config) == ASTCENC_SUCCESS &&
        astcenc_context_alloc(&config, 1, &context) == ASTCENC_SUCCESS) {
        // astcenc takes an array with one pointer per depth slice; a flat image has a single
        // slice.
        void* slices[1] = {pixels.data()};
        astcenc_image image{kAstcSide, kAstcSide, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        astcenc_compress_image(context, &image, &swizzle, out.data(), out.size(), 0);
        astcenc_context_free(context);
    }
    return out;
}

// Any value other than 4 selects the 8 x 8 code, so a further block size needs a case here as well
// as an Arg on the benchmarks.
PixelFormatCode astcFormat(int64_t block) { return block == 4 ? PixelFormats::kAstc4x4 : 212; /* 8 x 8 */ }

void BM_AstcDecode(benchmark::State& state) {
    const uint32_t block = static_cast<uint32_t>(state.range(0));
    // Encoded before the loop, so only decoding is timed. The reference encodes the same gradient
    // with the same settings.
    const std::vector<uint8_t> blocks = astcLevel(block, block);
    std::vector<uint8_t> pixels(size_t{kAstcSide} * kAstcSide * 4);
    for (auto _ : state) {
        if (!decodeAstcChecked(blocks.data(), blocks.size(), astcFormat(block), kAstcSide, kAstcSide, pixels.data(),
                               pixels.size())) {
            state.SkipWithError("decode refused");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    setRate(state, kAstcSide);
}
BENCHMARK(BM_AstcDecode)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AstcencReference(benchmark::State& state) {
    const uint32_t block = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> blocks = astcLevel(block, block);
    std::vector<uint8_t> pixels(size_t{kAstcSide} * kAstcSide * 4);
    astcenc_config config{};
    astcenc_context* context = nullptr;
    // The context is set up for decoding only and before the loop, so its tables are built once
    // and the loop times nothing but decoding.
    if (astcenc_config_init(ASTCENC_PRF_LDR, block, block, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                            &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS) {
        state.SkipWithError("no astcenc context");
        return;
    }
    // The image describes the pixels vector itself, so the decoder writes straight into it; the
    // vector must not be resized while the image is in use.
    void* slices[1] = {pixels.data()};
    astcenc_image image{kAstcSide, kAstcSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state) {
        astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
        // Clears the context's progress on the finished image, so that the next iteration decodes
        // all the blocks again.
        astcenc_decompress_reset(context);
        benchmark::DoNotOptimize(pixels.data());
    }
    astcenc_context_free(context);
    setRate(state, kAstcSide);
}
BENCHMARK(BM_AstcencReference)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// Arg: bytes per pixel (1 luminance, 2 RGB 5-6-5, 4 RGBA8); a 1024 x 1024 source strip.
void BM_BoxFilterHalve(benchmark::State& state) {
    const auto bytes = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> source = randomBytes(size_t{kSide} * kSide * bytes);
    // Half the width and half the height leave a quarter of the bytes: 4 MiB of RGBA8 source
    // shrink to 1 MiB.
    std::vector<uint8_t> half(source.size() / 4);
    for (auto _ : state) {
        // The bytes per pixel select the filter, and everything that is neither 1 nor 2 goes to
        // the four-byte one. The test runs once per image, so it costs next to nothing beside the
        // filtering.
        if (bytes == 1) {
            halveRows1(0x1401, kSide, kSide, source.data(), half.data());
        } else if (bytes == 2) {
            halveRows2(0x8363, kSide, kSide, source.data(), half.data());
        } else {
            halveRows4(0x1401, kSide, kSide, source.data(), half.data());
        }
        benchmark::DoNotOptimize(half.data());
    }
    setRate(state, kSide);
}
BENCHMARK(BM_BoxFilterHalve)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
