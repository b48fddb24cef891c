// Cache hits of the shader library and the pipeline variant list against a plain hash-map look-up of
// the same kind of key.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "render/device/PipelineCache.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

std::shared_ptr<NullContext> deviceWithContent() {
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    device->loadShaderLibraries();
    return device;
}

void BM_GetProgramHit(benchmark::State& state) {
    auto device = deviceWithContent();
    auto library = device->shaderLibrary();
    const std::vector<std::string> defines{"ALPHA_TEST"};
    const ShaderConstantMap constants{{3, makeShaderConstant(true)}};
    if (!library->getProgram("sprite_frag", constants, defines)) state.SkipWithError("no shader");
    for (auto _ : state) {
        benchmark::DoNotOptimize(library->getProgram("sprite_frag", constants, defines));
    }
}
BENCHMARK(BM_GetProgramHit);

// Reference: a string-keyed hash map holding shared pointers (one look-up, one copy).
void BM_HashMapLookupReference(benchmark::State& state) {
    std::unordered_map<std::string, std::shared_ptr<int>> map;
    for (int i = 0; i < 16; ++i) map["shader_" + std::to_string(i)] = std::make_shared<int>(i);
    map["sprite_frag"] = std::make_shared<int>(99);
    const std::string key = "sprite_frag";
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(key)->second);
    }
}
BENCHMARK(BM_HashMapLookupReference);

void BM_GetPipelineVariantHit(benchmark::State& state) {
    auto device = deviceWithContent();
    auto library = device->shaderLibrary();
    PipelineVariantList list(library->getProgramByName("sprite_vert"), library->getProgramByName("sprite_frag"));
    VertexLayout layout;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
    layout.stride = 16;
    const std::vector<VertexLayout> mesh{layout};
    FramebufferDesc target;
    target.width = 1280;
    target.height = 720;
    target.colorFormat = PixelFormat::kBgra8;
    target.depthFormat = PixelFormat::kDepth32Float;
    const RenderPipelineDesc base;
    // Other targets first so the hit walks a short list.
    for (uint32_t w = 1; w <= 3; ++w) {
        FramebufferDesc other = target;
        other.width = w;
        getPipelineVariant(list, *device, mesh, other, base);
    }
    const uint64_t key = pipelineVariantKey(mesh, target, base); // cached by the renderer per draw
    getPipelineVariantWithKey(list, key, *device, mesh, target, base);
    for (auto _ : state) {
        benchmark::DoNotOptimize(getPipelineVariantWithKey(list, key, *device, mesh, target, base));
    }
}
BENCHMARK(BM_GetPipelineVariantHit);

// Reference: a 64-bit-keyed hash map look-up.
void BM_HashMapLookupU64Reference(benchmark::State& state) {
    std::unordered_map<uint64_t, std::shared_ptr<int>> map;
    for (uint64_t i = 0; i < 4; ++i) map[i * 0x9e3779b97f4a7c15ULL] = std::make_shared<int>(static_cast<int>(i));
    const uint64_t key = 3 * 0x9e3779b97f4a7c15ULL;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(key)->second.get());
    }
}
BENCHMARK(BM_HashMapLookupU64Reference);

// The full key computation of a draw that does not cache it.
void BM_PipelineVariantKey(benchmark::State& state) {
    VertexLayout layout;
    layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
    layout.stride = 8;
    const std::vector<VertexLayout> mesh{layout};
    FramebufferDesc target;
    target.width = 1280;
    target.height = 720;
    const RenderPipelineDesc base;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pipelineVariantKey(mesh, target, base));
    }
}
BENCHMARK(BM_PipelineVariantKey);

} // namespace
} // namespace ql
