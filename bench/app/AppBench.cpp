// The frame loop on the null render device with an empty mode, against an empty loop timed the same way;
// the worker pool's task round trip, against std::async and a bare condition-variable hand-off; and
// runOnQueueAndWait on the owner thread (inline) and from another thread, against a direct call.
//
//   cmake --build build/release --target app_bench && build/release/bench/app_bench
//
// The frame benchmarks time each of 3,600 frames and report the median and the 99th percentile in
// microseconds (counters p50_us and p99_us).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/Mode.h"
#include "app/ModeManager.h"
#include "core/Task.h"
#include "render/device/null/NullContext.h"

namespace {

using namespace ql;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 3600;

class EmptyMode : public ScreenMode {
public:
    void enter() override {}
    void leave() override {}
    bool isReady() const override { return true; }
    void loadStep(float) override {}
    float getLoadProgress() const override { return 1.0f; }
    void update(float, float) override {}
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_FrameOnNullDevice(benchmark::State& state) {
    ModeManager::setModeFactory(ModeKind::kLoading, [](ModeManager&) { return std::make_unique<EmptyMode>(); });
    std::vector<double> micros(kFrames);
    for (auto _ : state) {
        auto device = createNullContext();
        GameConfig config;
        GameInstance game;
        FrameDriver driver(device, &game, &config, 1136, 640);
        driver.drawFrame(1.0f / 60.0f); // start-up and the first mode's enter, outside the timing
        for (int i = 0; i < kFrames; ++i) {
            const Clock::time_point begin = Clock::now();
            driver.drawFrame(1.0f / 60.0f);
            micros[i] = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
        }
    }
    clearMainTaskQueue();
    ModeManager::setModeFactory(ModeKind::kLoading, nullptr);
    reportPercentiles(state, micros);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FrameOnNullDevice)->Unit(benchmark::kMillisecond);

void BM_EmptyLoopReference(benchmark::State& state) {
    std::vector<double> micros(kFrames);
    int sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const Clock::time_point begin = Clock::now();
            benchmark::DoNotOptimize(sink += i);
            micros[i] = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
        }
    }
    reportPercentiles(state, micros);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_EmptyLoopReference)->Unit(benchmark::kMillisecond);

// Post one task and wait for it to have run: the latency of a hand-off to a pool thread and back.
void BM_WorkerPoolRoundTrip(benchmark::State& state) {
    WorkerPool pool(2, "bench");
    int value = 0;
    for (auto _ : state) {
        auto task = pool.post([&value] { ++value; });
        task->wait();
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_WorkerPoolRoundTrip);

void BM_StdAsyncRoundTripReference(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        std::async(std::launch::async, [&value] { ++value; }).wait();
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_StdAsyncRoundTripReference);

// A waiting thread woken through a mutex and condition variable, answering the same way.
void BM_CondvarHandoffRoundTripReference(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    int requested = 0;
    int served = 0;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || requested > served; });
            if (stop) return;
            ++served;
            done.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mutex);
        ++requested;
        wake.notify_one();
        done.wait(lock, [&] { return served == requested; });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        wake.notify_one();
    }
    worker.join();
}
BENCHMARK(BM_CondvarHandoffRoundTripReference);

void BM_RunOnQueueAndWaitInline(benchmark::State& state) {
    TaskQueue queue;
    queue.claimOwnership();
    int value = 0;
    for (auto _ : state) {
        value = runOnQueueAndWait(&queue, [&value] { return value + 1; });
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_RunOnQueueAndWaitInline);

void BM_RunOnQueueAndWaitCrossThread(benchmark::State& state) {
    TaskThread owner;
    int value = 0;
    for (auto _ : state) {
        value = runOnQueueAndWait(&owner.queue(), [&value] { return value + 1; });
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_RunOnQueueAndWaitCrossThread);

void BM_DirectCallReference(benchmark::State& state) {
    int value = 0;
    auto call = [&value] { return value + 1; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(value = call());
    }
}
BENCHMARK(BM_DirectCallReference);

} // namespace

BENCHMARK_MAIN();
