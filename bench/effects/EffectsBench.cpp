// Effect simulation and library loading. Each case runs next to its reference:
// - 20 effects x 200 live particles stepped at 60 Hz (and one 121-step catch-up frame), against a bare
//   position-Verlet pass over the same 4000 particles;
// - spawning, counting heap allocations per spawned particle (goal: none), against a vector that grows;
// - loading a library of 500 definitions from its JSON text, against nlohmann-json parsing that text.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/StringBuilder.h"
#include "effects/EffectLibrary.h"
#include "effects/ParticleModules.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

#if defined(__GNUC__) && !defined(__clang__)
// The counting operator new below pairs with these deletes; gcc cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Measures stepping, spawning and loading of effects, with a plain reference loop beside each. The
// program-wide operator new below counts calls in gAllocations, and the two spawning cases report
// the difference between a reading before and one after their 1000 spawns. benchSettings feeds
// filledEffects, which hands already populated effects to the frame cases, and the spawning case
// uses it with a higher cap. libraryText writes one JSON text that the two library cases and the
// nlohmann case all start from.
std::atomic<long> gAllocations{0};
}

// Replaces the global operator new for the whole program, so allocations by the standard library's
// containers are counted too. A size of 0 becomes 1 because malloc(0) may return null, which would
// be taken here for exhausted memory. Relaxed order is enough: the counter guards no other data.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both deletes must give it back with
// free.
void operator delete(void* p) noexcept { std::free(p); }
// The form the compiler may pick when it knows the size; free does not need it.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ql {
namespace {

constexpr int kEffects = 20;
constexpr int kParticles = 200;

// The emission rate of 600 is three times the cap of 200, so one unit of simulated time is enough
// to reach the cap. The lifetime of 1000 lies far beyond that unit, so the particles made while
// filling are still there when timing starts.
EmitterSettings benchSettings() {
    EmitterSettings s;
    s.maxParticles = kParticles;
    s.lifetimeBase.makeConstant(1000.0f);
    auto rate = std::make_shared<RateEmissionModule>();
    rate->looping = true;
    rate->rate.makeConstant(600.0f);
    auto cone = std::make_shared<ConeVelocityModule>();
    cone->velocity.makeConstant(5.0f);
    auto noise = std::make_shared<NoiseForceModule>();
    auto drag = std::make_shared<DragModule>();
    drag->dragCoefficient.makeConstant(0.1f);
    s.gravity.makeConstant(Vector3{0, 0, -9.8f});
    s.modules = {rate, cone, noise, drag, std::make_shared<GroundBounceModule>()};
    return s;
}

// Advances each effect by one large step before timing, so the cases measure a full population and
// not its build-up.
std::vector<std::unique_ptr<EffectInstance>> filledEffects() {
    std::vector<std::unique_ptr<EffectInstance>> effects;
    const EmitterSettings settings = benchSettings();
    ParticleVisualSettings visuals;
    visuals.rotationSpeed.makeConstant(1.0f);
    for (int i = 0; i < kEffects; ++i) {
        effects.push_back(std::make_unique<EffectInstance>(settings, visuals));
        effects.back()->update(1.0f); // full
    }
    return effects;
}

void BM_Effects20x200Frame(benchmark::State& state) {
    auto effects = filledEffects();
    for (auto _ : state) {
        for (auto& e : effects) {
            e->update(1.0f / 60.0f);
        }
    }
    // Read from the first effect and multiplied, as all were built and stepped alike: 200 x 20 =
    // 4000 when full. A lower figure means the case timed fewer particles than its reference does.
    state.counters["particles"] = static_cast<double>(effects[0]->emitter.particles.size() * effects.size());
}
BENCHMARK(BM_Effects20x200Frame)->Unit(benchmark::kMicrosecond);

void BM_Effects20x200CatchUp121(benchmark::State& state) {
    auto effects = filledEffects();
    for (auto _ : state) {
        for (auto& e : effects) {
            // Drops the time left over from the previous iteration, so each update(5.0f) starts
            // from the same state of the accumulator and does the same number of steps.
            e->emitter.timeAccumulator = 0.0f;
            e->update(5.0f);
        }
    }
}
BENCHMARK(BM_Effects20x200CatchUp121)->Unit(benchmark::kMillisecond);

void BM_ReferenceBareVerlet4000(benchmark::State& state) {
    std::vector<Particle> particles(kEffects * kParticles);
    const float h = 1.0f / 60.0f;
    for (auto _ : state) {
        for (Particle& p : particles) {
            // Verlet keeps no velocity: it is the difference of the last two positions. From rest
            // at z = 0 the first step gives -9.8 / 3600 = -0.0027, the second 2 x -0.0027 - 0 -
            // 0.0027 = -0.0082.
            const Vector3 next = Vector3{0, 0, -9.8f} * (h * h) + (p.position * 2.0f - p.previousPosition);
            // Must come before position is overwritten, or the next step would see no movement.
            p.previousPosition = p.position;
            p.position = next;
        }
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_ReferenceBareVerlet4000)->Unit(benchmark::kMicrosecond);

void BM_SpawnAllocations(benchmark::State& state) {
    EmitterSettings settings = benchSettings();
    // Raised to the number of spawns per iteration, so the cap does not cut the inner loop short.
    settings.maxParticles = 1000;
    Emitter emitter(settings);
    ParticleListener listener;
    long allocations = 0;
    long spawned = 0;
    for (auto _ : state) {
        // The emitter outlives the iterations and is emptied before the counter is read, so the
        // difference covers the spawns alone.
        emitter.particles.clear();
        const long before = gAllocations.load();
        for (int i = 0; i < 1000; ++i) {
            emitter.spawnParticle(listener);
        }
        allocations += gAllocations.load() - before;
        spawned += 1000;
    }
    // The counter is global, so an allocation by another thread between the two readings would
    // show up here as well.
    state.counters["allocs_per_particle"] = static_cast<double>(allocations) / static_cast<double>(spawned);
}
BENCHMARK(BM_SpawnAllocations);

void BM_ReferenceGrowingVector(benchmark::State& state) {
    long allocations = 0;
    long spawned = 0;
    for (auto _ : state) {
        const long before = gAllocations.load();
        // Made anew in each iteration, so it grows from nothing each time. With a capacity that
        // doubles from 1 to 1024 that is 11 allocations for 1000 particles, or 0.011 per particle.
        std::vector<Particle> particles;
        for (int i = 0; i < 1000; ++i) {
            particles.push_back(Particle{});
        }
        benchmark::DoNotOptimize(particles.data());
        allocations += gAllocations.load() - before;
        spawned += 1000;
    }
    state.counters["allocs_per_particle"] = static_cast<double>(allocations) / static_cast<double>(spawned);
}
BENCHMARK(BM_ReferenceGrowingVector);

// Goes through the library's own toJson, so the text has the shape that fromJson reads. The
// definitions differ: maxParticles runs from 100 to 599, and trails are on for every third one,
// 167 of the 500.
std::string libraryText() {
    EffectLibrary library(false, "unused", "bench.source");
    for (int i = 0; i < 500; ++i) {
        EffectDefinition* d = library.createObject("effect" + std::to_string(i));
        d->emitterSettings.maxParticles = 100 + i;
        d->visualSettings.trailsEnabled = (i % 3) == 0;
    }
    std::unique_ptr<JsonNode> document(library.toJson());
    StringBuilder text;
    writeJsonFormatted(document.get(), text, String(""));
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

void BM_Load500Definitions(benchmark::State& state) {
    const std::string text = libraryText();
    EffectLibrary library(false, "unused", "bench.load");
    for (auto _ : state) {
        std::unique_ptr<JsonNode> document(parseJsonBytes(text.data(), text.size()));
        // The same library is loaded again in each iteration, so from the second one on it already
        // holds these names.
        library.fromJson(*document);
    }
    state.counters["definitions"] = static_cast<double>(library.names().size());
}
BENCHMARK(BM_Load500Definitions)->Unit(benchmark::kMillisecond);

void BM_Load500DefinitionsFlexBuffers(benchmark::State& state) {
    const std::string text = libraryText();
    std::unique_ptr<JsonNode> document(parseJsonBytes(text.data(), text.size()));
    // Converted once before the loop: the timed part is fromFlexBuffer alone, while the JSON case
    // above also times the parse.
    const std::vector<uint8_t> flex = jsonToFlexBuffer(*document);
    EffectLibrary library(false, "unused", "bench.flex");
    for (auto _ : state) {
        library.fromFlexBuffer(flex.data(), flex.size());
    }
}
BENCHMARK(BM_Load500DefinitionsFlexBuffers)->Unit(benchmark::kMillisecond);

// Stops at the parsed document and builds no definitions, so it stands against the parsing share
// of the JSON case.
void BM_ReferenceNlohmannParse500(benchmark::State& state) {
    const std::string text = libraryText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
}
BENCHMARK(BM_ReferenceNlohmannParse500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ql
