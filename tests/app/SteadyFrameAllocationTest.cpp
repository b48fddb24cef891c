// A steady frame of the home, against the local game server on 127.0.0.1 and on the null render device,
// allocates nothing from the heap: command buffers, encoders, completion records and per-frame lists are
// kept and reused. Only a frame that sends something to the server (a keep-alive, a command batch) may
// allocate, for the message it sends.
#include <gtest/gtest.h>

#include "PeerServer.h"
#include "SteadyHomeClient.h"

namespace ql {
namespace {

TEST(SteadyFrameAllocation, AHomeFrameOnTheNullDeviceAllocatesNothingUnlessItSendsToTheServer) {
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    test::SteadyHomeClient client(port);
    ASSERT_TRUE(client.reachHome(400));
    // Warm-up past the first keep-alive (5 s) and the home's account check (3 s): 6 s of 60 frames a second.
    constexpr float kDt = 1.0f / 60.0f;
    for (int i = 0; i < 360; ++i) {
        client.driver->drawFrame(kDt);
    }
    ASSERT_NE(client.home(), nullptr);
    const uint64_t renderedBefore = client.driver->framesRendered();

    constexpr int kFrames = 100;
    const test::SteadyFrames frames = test::measureSteadyFrames(client, kFrames, kDt);
    EXPECT_TRUE(frames.quietFramesAllocating.empty())
        << frames.quietFramesAllocating.size() << " steady frames allocated, the first "
        << frames.quietFramesAllocating.front();
    // 100 frames of 1/60 s hold at most one keep-alive, one keep-alive answer and one command batch.
    EXPECT_LE(frames.sendingFrames, 3);
    // Every counted frame was drawn into the frame's pass.
    EXPECT_EQ(client.driver->framesRendered(), renderedBefore + kFrames);
    EXPECT_FALSE(client.session->hasFailed());
}

} // namespace
} // namespace ql
