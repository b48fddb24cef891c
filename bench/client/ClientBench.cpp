// The headless client against the local game server on 127.0.0.1: wall time from start-up to the ready
// home, and the steady home frame on the null device (time per frame with its p99, heap allocations per
// frame), with the content the client loads (data set, texts, the main clip file the screens show from). References in the same run: a bare loopback TCP connect and accept, and a frame of the game with
// no session and no mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PeerServer.h"
#include "app/ClientSession.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/LoadingState.h"
#include "app/TestRunner.h"
#include "app/UiTest.h"
#include "ui/TouchDispatcher.h"
#include "net/ServerConnection.h"
#include "core/Log.h"
#include "core/Task.h"
#include "render/device/null/NullContext.h"
#include "shell/ClientContent.h"

namespace {

std::atomic<long long> gAllocations{0};
thread_local long long tAllocations = 0;

} // namespace

// Counts every heap allocation of the program (the allocations-per-frame figure), and those of each thread
// (the frame's own, without the local server's and the connection's threads).
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The counting operator new takes its blocks from malloc, so free is the matching release (GCC cannot see
// through the replaced operator new and reports a mismatch).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace ql {
namespace {

using Clock = std::chrono::steady_clock;

// The content folder of the checkout, loaded once as the client loads it at start-up.
bool contentLoaded() {
    static const bool loaded = loadClientContent(QL_SOURCE_DIR "/content").loaded;
    return loaded;
}

struct Client {
    explicit Client(int port) {
        ConnectionSettings settings;
        settings.port = port;
        auto owned = std::make_unique<ClientSession>(settings, ClientVersion{});
        session = owned.get();
        session->registerModes();
        game.setSession(std::move(owned));
        driver = std::make_unique<FrameDriver>(createNullContext(), &game, &config, 320, 240);
    }
    ~Client() {
        driver.reset();
        clearMainTaskQueue();
    }
    bool inHome() const {
        ModeManager* modes = game.modeManager();
        Mode* mode = modes != nullptr ? modes->currentHomeMode() : nullptr;
        return mode != nullptr && mode->isReady();
    }
    // Frames of 50 ms game time, as fast as the server answers; false after the cap.
    bool runToHome(int frameCap) {
        for (int i = 0; i < frameCap && !session->hasFailed(); ++i) {
            driver->drawFrame(0.05f);
            if (inHome()) {
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }
    GameConfig config;
    GameInstance game;
    ClientSession* session = nullptr;
    std::unique_ptr<FrameDriver> driver;
};

void BM_StartToHome(benchmark::State& state) {
    if (!contentLoaded()) {
        state.SkipWithError("the content folder does not load");
        return;
    }
    PeerServer peer(PeerScenario::kHome, 600.0);
    const int port = peer.start();
    for (auto _ : state) {
        Client client(port);
        if (!client.runToHome(100000)) {
            state.SkipWithError("the home was not reached");
            return;
        }
        client.session->loading().reconnect(true);
    }
}
BENCHMARK(BM_StartToHome)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: a bare loopback TCP connect, accept and close.
void BM_LoopbackConnectReference(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const int accepted = ::accept(listener, nullptr, nullptr);
        ::close(accepted);
        ::close(fd);
    }
    ::close(listener);
}
BENCHMARK(BM_LoopbackConnectReference)->Unit(benchmark::kMillisecond)->UseRealTime();

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

void BM_SteadyHomeFrame(benchmark::State& state) {
    if (!contentLoaded()) {
        state.SkipWithError("the content folder does not load");
        return;
    }
    PeerServer peer(PeerScenario::kHome, 600.0);
    Client client(peer.start());
    if (!client.runToHome(100000)) {
        state.SkipWithError("the home was not reached");
        return;
    }
    for (int i = 0; i < 120; ++i) {
        client.driver->drawFrame(1.0f / 60.0f); // settle: the overlay is gone
    }
    std::vector<double> ms;
    ms.reserve(1 << 20);
    long long allocations = 0;
    long long ownAllocations = 0;
    long long framesAllocating = 0;
    long long quietFrames = 0;
    long long quietAllocations = 0;
    ServerConnection* connection = client.session->loading().getConnection();
    // The three counts are compared one by one: in their sum, a frame that handles a received message
    // (one less waiting) and sends one in answer (one more sent), as the keep-alive answer's round-trip
    // report does, would look like a frame without traffic.
    struct Traffic {
        int64_t sent = 0;
        int64_t received = 0;
        int32_t waiting = 0;
        bool operator==(const Traffic&) const = default;
    };
    auto traffic = [connection] {
        return connection != nullptr
                   ? Traffic{connection->framesSent(), connection->framesReceived(), connection->incomingCount()}
                   : Traffic{};
    };
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const long long ownBefore = tAllocations;
        const Traffic trafficBefore = traffic();
        const Clock::time_point start = Clock::now();
        client.driver->drawFrame(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ownAllocations += tAllocations - ownBefore;
        framesAllocating += tAllocations != ownBefore ? 1 : 0;
        // A frame that sent nothing and had nothing received to handle.
        if (traffic() == trafficBefore) {
            ++quietFrames;
            quietAllocations += tAllocations - ownBefore;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    // The frame's thread only; frames that allocate at all (those that send to the server).
    state.counters["own_allocs_per_frame"] = static_cast<double>(ownAllocations) / frames;
    state.counters["allocating_frames"] = static_cast<double>(framesAllocating) / frames;
    // The frame's own allocations on frames without network traffic (the goal is none).
    state.counters["quiet_frame_allocs"] =
        quietFrames > 0 ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
}
BENCHMARK(BM_SteadyHomeFrame)->Unit(benchmark::kMicrosecond);

// A UI test that taps once per frame: each tap is a main-thread call (the main queue runs it as the next
// frame begins), a press and release at a corner of the screen through the touch dispatcher and the
// stage's hit testing.
class TappingUiTest final : public UiTest {
public:
    explicit TappingUiTest(GameInstance& game) : UiTest(String("tapping")) {
        setScreen(game.getStage(), game.touchDispatcher());
    }
    void run() override {
        while (!abandoned()) {
            onMain([this] {
                if (dispatcher_ != nullptr) {
                    dispatcher_->touchBegan(1, 2.0f, 2.0f);
                    dispatcher_->touchEnded(1, 2.0f, 2.0f);
                    ++taps;
                }
            });
        }
    }
    void onDone() override {}
    std::atomic<long long> taps{0};
};

// The steady home frame with a UI test tapping once per frame, against BM_SteadyHomeFrame without one
// (the goal: within 5 %).
void BM_SteadyHomeFrameTapping(benchmark::State& state) {
    if (!contentLoaded()) {
        state.SkipWithError("the content folder does not load");
        return;
    }
    PeerServer peer(PeerScenario::kHome, 600.0);
    Client client(peer.start());
    if (!client.runToHome(100000)) {
        state.SkipWithError("the home was not reached");
        return;
    }
    for (int i = 0; i < 120; ++i) {
        client.driver->drawFrame(1.0f / 60.0f);
    }
    auto owned = std::make_unique<TappingUiTest>(client.game);
    TappingUiTest* test = owned.get();
    createTestRunner(std::move(owned));
    for (int i = 0; i < 10; ++i) {
        client.driver->drawFrame(1.0f / 60.0f); // the test thread is under way
    }
    const long long tapsBefore = test->taps.load();
    std::vector<double> ms;
    ms.reserve(1 << 20);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        client.driver->drawFrame(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["taps_per_frame"] = static_cast<double>(test->taps.load() - tapsBefore) / frames;
    deleteTestRunner(); // abandoned: it runs out at once
    resetAutomationState();
}
BENCHMARK(BM_SteadyHomeFrameTapping)->Unit(benchmark::kMicrosecond);

// Reference: the same tap once per frame made by the frame loop itself, without a test: the touches' own
// cost, which BM_SteadyHomeFrameTapping adds to the runner's.
void BM_SteadyHomeFrameTappingReference(benchmark::State& state) {
    if (!contentLoaded()) {
        state.SkipWithError("the content folder does not load");
        return;
    }
    PeerServer peer(PeerScenario::kHome, 600.0);
    Client client(peer.start());
    if (!client.runToHome(100000)) {
        state.SkipWithError("the home was not reached");
        return;
    }
    for (int i = 0; i < 120; ++i) {
        client.driver->drawFrame(1.0f / 60.0f);
    }
    TouchDispatcher* touches = client.game.touchDispatcher();
    std::vector<double> ms;
    ms.reserve(1 << 20);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        touches->touchBegan(1, 2.0f, 2.0f);
        touches->touchEnded(1, 2.0f, 2.0f);
        client.driver->drawFrame(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_SteadyHomeFrameTappingReference)->Unit(benchmark::kMicrosecond);

// Reference: a frame of a game with no session and no mode.
void BM_EmptyGameFrameReference(benchmark::State& state) {
    GameConfig config;
    GameInstance game;
    FrameDriver driver(createNullContext(), &game, &config, 320, 240);
    std::vector<double> ms;
    ms.reserve(1 << 20);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const Clock::time_point start = Clock::now();
        driver.drawFrame(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    clearMainTaskQueue();
}
BENCHMARK(BM_EmptyGameFrameReference)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ql

BENCHMARK_MAIN();
