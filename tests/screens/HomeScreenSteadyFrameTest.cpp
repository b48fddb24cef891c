// A steady frame of the home with the real home screen (the layout's parts, buttons, side bar, panel set
// and fade), against the local game server on 127.0.0.1 and on the null render device, allocates nothing
// from the heap. Only a frame that sends something to the server may allocate, for the message it sends.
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
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "core/Task.h"
#include "net/MessageManager.h"
#include "render/device/null/NullContext.h"
#include "screens/home/HomeLayoutScreen.h"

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
        installHomeLayoutScreen();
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
        HomeScreen::setMaker(nullptr);
    }
    HomeMode* home() const {
        ModeManager* modes = game.modeManager();
        auto* mode = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
        return mode != nullptr && mode->isReady() ? mode : nullptr;
    }
    HomeLayoutScreen* screen() const {
        HomeScreenHolder* holder = home() != nullptr ? home()->controller() : nullptr;
        return holder != nullptr ? dynamic_cast<HomeLayoutScreen*>(holder->homeScreen.get()) : nullptr;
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
    // Messages sent to the server so far and keep-alive answers taken (talk with the server, not a
    // steady frame).
    int sent() const {
        return session->manager()->pingsSent() + session->manager()->answersReceived() +
               (home() != nullptr ? home()->batchesSent() : 0);
    }

    GameConfig config;
    GameInstance game;
    ClientSession* session = nullptr;
    std::unique_ptr<FrameDriver> driver;
};

TEST(HomeScreenSteadyFrame, AFrameOfTheRealHomeScreenAllocatesNothingUnlessItSendsToTheServer) {
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    HomeClient client(port);
    ASSERT_TRUE(client.reachHome(400));
    constexpr float kDt = 1.0f / 60.0f;
    for (int i = 0; i < 360; ++i) {
        client.driver->drawFrame(kDt);
    }
    HomeLayoutScreen* screen = client.screen();
    ASSERT_NE(screen, nullptr) << "the home shows the layout screen";
    const int updatesBefore = screen->updates;

    constexpr int kFrames = 100;
    std::vector<int> quietFramesAllocating;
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
    EXPECT_LE(sendingFrames, 3);
    EXPECT_EQ(screen->updates, updatesBefore + kFrames) << "every frame ran the screen's update";
    EXPECT_FALSE(client.session->hasFailed());
}

} // namespace
} // namespace ql
