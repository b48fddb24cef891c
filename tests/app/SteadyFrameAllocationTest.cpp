// A steady frame of the home, against the local game server on 127.0.0.1 and on the null render device,
// allocates nothing from the heap: command buffers, encoders, completion records and per-frame lists are
// kept and reused. Only a frame that sends something to the server (a keep-alive, a command batch) may
// allocate, for the message it sends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "PeerServer.h"
#include "app/ClientSession.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Task.h"
#include "net/MessageManager.h"
#include "render/device/null/NullContext.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Heap allocations of this thread while counting is on (other threads and other tests are not counted).
thread_local bool tCounting = false;
thread_local long long tAllocations = 0;

void* countedAllocation(std::size_t size) {
    if (tCounting) {
        ++tAllocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Allocations of the calling thread between construction and count().
class AllocationCounter {
public:
    AllocationCounter() : start_(tAllocations) { tCounting = true; }
    ~AllocationCounter() { tCounting = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long long count() const { return tAllocations - start_; }

private:
    long long start_;
};

} // namespace

// Every form that pairs with the deletes below (the sanitizers check the pairs).
void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) {
        ++tAllocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ql {
namespace {

struct HomeClient {
    explicit HomeClient(int port) {
        ConnectionSettings settings;
        settings.port = port;
        settings.handshakeTimeoutMs = 3000;
        auto owned = std::make_unique<ClientSession>(settings, ClientVersion{});
        session = owned.get();
        session->registerModes();
        game.setSession(std::move(owned));
        driver = std::make_unique<FrameDriver>(createNullContext(), &game, &config, 320, 240);
    }
    ~HomeClient() {
        driver.reset();
        clearMainTaskQueue();
    }
    HomeMode* home() const {
        ModeManager* modes = game.modeManager();
        auto* mode = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
        return mode != nullptr && mode->isReady() ? mode : nullptr;
    }
    bool reachHome(int frameCap) {
        for (int i = 0; i < frameCap && !session->hasFailed(); ++i) {
            driver->drawFrame(0.05f);
            if (home() != nullptr) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Messages the frame's game has sent to the server so far, and the keep-alive answers it has taken: on a
    // loaded machine the answer to the last keep-alive of the warm-up can come in a later frame, whose
    // handling (the round trip it may report) is talk with the server, not a steady frame.
    int sent() const {
        return session->manager()->pingsSent() + session->manager()->answersReceived() +
               (home() != nullptr ? home()->batchesSent() : 0);
    }

    GameConfig config;
    GameInstance game;
    ClientSession* session = nullptr;
    std::unique_ptr<FrameDriver> driver;
};

TEST(SteadyFrameAllocation, AHomeFrameOnTheNullDeviceAllocatesNothingUnlessItSendsToTheServer) {
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    HomeClient client(port);
    ASSERT_TRUE(client.reachHome(400));
    // Warm-up past the first keep-alive (5 s) and the home's account check (3 s): 6 s of 60 frames a second.
    constexpr float kDt = 1.0f / 60.0f;
    for (int i = 0; i < 360; ++i) {
        client.driver->drawFrame(kDt);
    }
    ASSERT_NE(client.home(), nullptr);
    const uint64_t renderedBefore = client.driver->framesRendered();

    constexpr int kFrames = 100;
    std::vector<long long> quietFramesAllocating;
    int sendingFrames = 0;
    for (int i = 0; i < kFrames; ++i) {
        const int sentBefore = client.sent();
        long long allocations = 0;
        {
            AllocationCounter counter;
            client.driver->drawFrame(kDt);
            allocations = counter.count();
        }
        if (client.sent() != sentBefore) {
            ++sendingFrames;
        } else if (allocations != 0) {
            quietFramesAllocating.push_back(i);
        }
    }
    EXPECT_TRUE(quietFramesAllocating.empty()) << quietFramesAllocating.size() << " steady frames allocated, the first "
                                               << quietFramesAllocating.front();
    // 100 frames of 1/60 s hold at most one keep-alive, one keep-alive answer and one command batch.
    EXPECT_LE(sendingFrames, 3);
    // Every counted frame was drawn into the frame's pass.
    EXPECT_EQ(client.driver->framesRendered(), renderedBefore + kFrames);
    EXPECT_FALSE(client.session->hasFailed());
}

} // namespace
} // namespace ql
