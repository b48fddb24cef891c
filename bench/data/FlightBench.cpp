// The projectile flight position per call (ProjectileFlight.h), for a straight flight, an arched one and an
// overshooting arched one, against a reference doing a comparable job in double precision with the C
// library: a linear interpolation of the point, the distance by std::hypot and a parabola.
//
//   cmake --build build/release --target data_bench && build/release/bench/data_bench --benchmark_filter=Flight

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "core/MulDiv.h"
#include "data/ProjectileFlight.h"

namespace {

using namespace ql;

constexpr int32_t kTicks = 41;

const ProjectileFlight kFlight{0, 40, 600, 600, 3600, 4600, 300};

void runFlight(benchmark::State& state, const ProjectileFlightValues& row) {
    int32_t tick = 0;
    IntPoint out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(flightPosition(row, kFlight, tick, out));
        benchmark::DoNotOptimize(out);
        tick = tick + 1 < kTicks ? tick + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FlightPositionStraight(benchmark::State& state) {
    runFlight(state, ProjectileFlightValues{0, 0, false, 300, 0, 0, 0, 0, false});
}
BENCHMARK(BM_FlightPositionStraight);

void BM_FlightPositionArc(benchmark::State& state) {
    runFlight(state, ProjectileFlightValues{0, 10, false, 300, 0, 0, 0, 0, false});
}
BENCHMARK(BM_FlightPositionArc);

void BM_FlightPositionOvershootArc(benchmark::State& state) {
    runFlight(state, ProjectileFlightValues{20, 20, false, 250, 0, 0, 0, 0, false});
}
BENCHMARK(BM_FlightPositionOvershootArc);

// Reference: the same kind of point in double precision (interpolation, two hypot calls, a parabola).
void BM_ReferenceDoubleParabola(benchmark::State& state) {
    int32_t tick = 0;
    for (auto _ : state) {
        const double t = static_cast<double>(tick - kFlight.startTick) / (kFlight.endTick - kFlight.startTick);
        const double x = kFlight.startX + (kFlight.targetX - kFlight.startX) * t;
        const double y = kFlight.startY + (kFlight.targetY - kFlight.startY) * t;
        const double total = std::hypot(kFlight.targetX - kFlight.startX, kFlight.targetY - kFlight.startY);
        const double done = std::hypot(x - kFlight.startX, y - kFlight.startY);
        const double height = kFlight.baseHeight * (1.0 - t) + 4.0 * 10.0 * done * (total - done) / total;
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(height);
        tick = tick + 1 < kTicks ? tick + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceDoubleParabola);

} // namespace
