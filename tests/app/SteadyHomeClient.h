#pragma once

// A client in the home against the local game server, on the null render device, and a count of the heap
// allocations of its steady frames: the allocation checks of the home (app's stand-in screen and the real
// home screen) share it. Its programs link ql_counted_heap.

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "CountedHeap.h"
#include "SwitchedOffAccounts.h"
#include "app/ClientSession.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Task.h"
#include "net/MessageManager.h"
#include "render/device/null/NullContext.h"

namespace ql::test {

struct SteadyHomeClient {
    explicit SteadyHomeClient(int port) {
        ConnectionSettings settings;
        settings.port = port;
        settings.handshakeTimeoutMs = 3000;
        auto owned = std::make_unique<ClientSession>(settings, ClientVersion{});
        session = owned.get();
        session->registerModes();
        game.setSession(std::move(owned));
        giveSwitchedOffAccountService(game);
        driver = std::make_unique<FrameDriver>(createNullContext(), &game, &config, 320, 240);
    }
    ~SteadyHomeClient() {
        driver.reset();
        clearMainTaskQueue();
    }
    SteadyHomeClient(const SteadyHomeClient&) = delete;
    SteadyHomeClient& operator=(const SteadyHomeClient&) = delete;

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

// Of `frames` frames of `dt`: the frames that talked with the server, and the indices of the quiet ones that
// allocated.
struct SteadyFrames {
    int sendingFrames = 0;
    std::vector<int> quietFramesAllocating;
};

inline SteadyFrames measureSteadyFrames(SteadyHomeClient& client, int frames, float dt) {
    SteadyFrames result;
    result.quietFramesAllocating.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const int sentBefore = client.sent();
        long long allocations = 0;
        {
            AllocationCounter counter;
            client.driver->drawFrame(dt);
            allocations = counter.count();
        }
        if (client.sent() != sentBefore) {
            ++result.sendingFrames;
        } else if (allocations != 0) {
            result.quietFramesAllocating.push_back(i);
        }
    }
    return result;
}

} // namespace ql::test
