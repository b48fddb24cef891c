// A steady frame of the home with the real home screen (the layout's parts, buttons, side bar, panel set
// and fade), against the local game server on 127.0.0.1 and on the null render device, allocates nothing
// from the heap. Only a frame that sends something to the server may allocate, for the message it sends.
#include <gtest/gtest.h>

#include "PeerServer.h"
#include "SteadyHomeClient.h"
#include "app/HomeScreenHolder.h"
#include "screens/home/HomeLayoutScreen.h"

namespace ql {
namespace {

// The client with the real home screen installed before it starts (and the stand-in back after).
struct ScreenInstalled {
    ScreenInstalled() { installHomeLayoutScreen(); }
    ~ScreenInstalled() { HomeScreen::setMaker(nullptr); }
};

HomeLayoutScreen* layoutScreen(const test::SteadyHomeClient& client) {
    HomeScreenHolder* holder = client.home() != nullptr ? client.home()->controller() : nullptr;
    return holder != nullptr ? dynamic_cast<HomeLayoutScreen*>(holder->homeScreen.get()) : nullptr;
}

TEST(HomeScreenSteadyFrame, AFrameOfTheRealHomeScreenAllocatesNothingUnlessItSendsToTheServer) {
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    ScreenInstalled installed;
    test::SteadyHomeClient client(port);
    ASSERT_TRUE(client.reachHome(400));
    constexpr float kDt = 1.0f / 60.0f;
    for (int i = 0; i < 360; ++i) {
        client.driver->drawFrame(kDt);
    }
    HomeLayoutScreen* screen = layoutScreen(client);
    ASSERT_NE(screen, nullptr) << "the home shows the layout screen";
    const int updatesBefore = screen->updates;

    constexpr int kFrames = 100;
    const test::SteadyFrames frames = test::measureSteadyFrames(client, kFrames, kDt);
    EXPECT_TRUE(frames.quietFramesAllocating.empty())
        << frames.quietFramesAllocating.size() << " steady frames allocated, the first "
        << frames.quietFramesAllocating.front();
    EXPECT_LE(frames.sendingFrames, 3);
    EXPECT_EQ(screen->updates, updatesBefore + kFrames) << "every frame ran the screen's update";
    EXPECT_FALSE(client.session->hasFailed());
}

} // namespace
} // namespace ql
