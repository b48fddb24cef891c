// Cache hits of the shader library and the pipeline variant list against plain hash-map look-ups doing
// the same work (for the library: the name found, the key hashed from the constants and defines, the
// variant found and its shared pointer copied, under a lock).
#include <benchmark/benchmark.h>

#include <mutex>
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
    const auto first = library->getProgram("sprite_frag", constants, defines);
    if (!first) state.SkipWithError("no shader");
    for (auto _ : state) {
        auto hit = library->getProgram("sprite_frag", constants, defines);
        benchmark::DoNotOptimize(hit);
        if (hit != first) {
            state.SkipWithError("not the cached program");
            break;
        }
    }
}
BENCHMARK(BM_GetProgramHit);

// FNV-1a over bytes, continuing from `h`.
uint64_t fnv1a(const void* data, size_t length, uint64_t h) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        h = (h ^ bytes[i]) * 0x100000001b3ULL;
    }
    return h;
}

// The key of a program variant written out by hand: every constant's id and its 16 value bytes, then
// every define's name.
uint64_t variantKeyReference(const ShaderConstantMap& constants, const std::vector<std::string>& defines) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const auto& [id, value] : constants) {
        h = fnv1a(&id, sizeof id, h);
        h = fnv1a(value.data(), value.size(), h);
    }
    for (const std::string& define : defines) {
        h = fnv1a(define.data(), define.size(), h);
    }
    return h;
}

// Reference: the same job as a cache hit of getProgram with plain standard containers: under one lock,
// the program name found in a string-keyed hash map, the key of the variant hashed from the same
// constants and defines, that key found in the program's own hash map, and the shared pointer copied out.
void BM_HashMapLookupReference(benchmark::State& state) {
    std::unordered_map<std::string, std::unordered_map<uint64_t, std::shared_ptr<int>>> map;
    const std::vector<std::string> defines{"ALPHA_TEST"};
    const ShaderConstantMap constants{{3, makeShaderConstant(true)}};
    for (int i = 0; i < 16; ++i) map["shader_" + std::to_string(i)][uint64_t(i)] = std::make_shared<int>(i);
    auto& variants = map["sprite_frag"];
    variants[variantKeyReference({}, {})] = std::make_shared<int>(98);
    variants[variantKeyReference(constants, defines)] = std::make_shared<int>(99);
    std::mutex lock;
    const std::string name = "sprite_frag";
    for (auto _ : state) {
        std::shared_ptr<int> hit;
        {
            std::lock_guard<std::mutex> guard(lock);
            const auto entry = map.find(name);
            if (entry != map.end()) {
                const auto found = entry->second.find(variantKeyReference(constants, defines));
                if (found != entry->second.end()) hit = found->second;
            }
        }
        benchmark::DoNotOptimize(hit);
        if (!hit || *hit != 99) {
            state.SkipWithError("wrong variant");
            break;
        }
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
