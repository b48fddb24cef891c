// Decoding the body of the home data message, against a memcpy of the same bytes in the same run.
// Bodies of about 100 KB and 500 KB are built from the sample data set (content/, found through
// $QL_SOURCE_DIR, else the checkout this program was built from). Each decode counts its heap
// allocations (operator new is counted for the whole program); the figure is reported per decode as
// "allocs".

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "home/HomeDataBody.h"

namespace {

std::atomic<long long> gAllocations{0};

} // namespace

// The replaced allocation functions pair malloc with free; GCC cannot see that through the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

std::string sourceRoot() {
    const char* dir = std::getenv("QL_SOURCE_DIR");
    return dir != nullptr && *dir != 0 ? std::string(dir) : std::string(QL_SOURCE_ROOT);
}

// The encoded body of the smallest scale whose size reaches bytes.
const std::string& bodyOfSize(int bytes) {
    static std::vector<std::pair<int, std::string>> made;
    for (const auto& [size, body] : made) {
        if (size == bytes) {
            return body;
        }
    }
    std::string body;
    for (int scale = 1; static_cast<int>(body.size()) < bytes; scale += 1 + scale / 4) {
        body = ql::home_fixture::encode(*ql::home_fixture::makeBody(scale));
    }
    made.emplace_back(bytes, std::move(body));
    return made.back().second;
}

bool ready(benchmark::State& state) {
    if (!ql::home_fixture::loadSampleData(sourceRoot())) {
        state.SkipWithError("the sample data set did not load");
        return false;
    }
    return true;
}

void BM_HomeData_Decode(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const std::string& bytes = bodyOfSize(static_cast<int>(state.range(0)));
    long long allocations = 0;
    for (auto _ : state) {
        ql::ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        ql::HomeDataBody body;
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const bool ok = body.decode(stream);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["body_bytes"] = static_cast<double>(bytes.size());
}

// Reference: copying the same bytes.
void BM_HomeData_Memcpy(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const std::string& bytes = bodyOfSize(static_cast<int>(state.range(0)));
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_HomeData_Decode)->Arg(100 * 1024)->Arg(500 * 1024);
BENCHMARK(BM_HomeData_Memcpy)->Arg(100 * 1024)->Arg(500 * 1024);

} // namespace
