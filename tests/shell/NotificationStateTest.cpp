/*
 * Drives the process-wide notification state through asking for registration, receiving the
 * platform's answer and being destroyed. Along the way the tests check what it passes on: the
 * request to the platform, the push-token object, the push-token registration and the
 * application's registered flag. The instance, the platform pointer and the switches outlive a
 * single test, so tests that change them put them back at the end. The last test covers the path
 * from reachability flags to the game.
 */
#include "shell/NotificationState.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeSharedQueries.h"
#include "app/TestRunner.h"

namespace ql {
namespace {

TEST(NotificationStateTest, GameTypesBecomePlatformTypes) {
    struct Case {
        unsigned game;
        unsigned platform;
    };
    // The values are bit sets: 1 stays 1, while 2 and 4 trade places. So 7 = 1+2+4 becomes 1+4+2 =
    // 7 again, and 8, which has no counterpart, is dropped.
    const Case cases[] = {{7, 7}, {2, 4}, {1, 1}, {4, 2}, {0, 0}, {8, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(NotificationState::toPlatformTypes(c.game), c.platform) << c.game;
    }
}

TEST(NotificationStateTest, ARequesterAsksOnceAndItsEndStartsAfresh) {
    RecordingNotificationPlatform platform;
    NotificationState::setPlatform(&platform);
    {
        // Constructing the requester already sends the request, with all three types; its
        // destructor at the end of the block resets the state.
        NotificationRequester requester;
        EXPECT_TRUE(NotificationState::instance()->isRegistered());
        EXPECT_EQ(platform.requests, 1);
        EXPECT_EQ(platform.lastTypes, 7u);
        // Starts at 99 so that the 0 below proves the length is written even when there is no
        // token to return.
        unsigned length = 99;
        EXPECT_EQ(NotificationState::instance()->deviceToken(&length), nullptr);
        EXPECT_EQ(length, 0u);
        const uint8_t token[] = {1, 2, 3};
        NotificationState::instance()->setDeviceToken(token, sizeof token);
        NotificationState::instance()->setRegistrationError(0);
        // An error code of 0 leaves the stored token readable.
        EXPECT_NE(NotificationState::instance()->deviceToken(&length), nullptr);
        EXPECT_EQ(length, 3u);
    }
    EXPECT_FALSE(NotificationState::instance()->isRegistered());
    // -1 stands for no answer yet, so the 0 set inside the block has not survived the requester.
    EXPECT_EQ(NotificationState::instance()->registrationError(), -1);
    // Switched off: nothing is asked.
    NotificationState::setRegistrationDisabled(true);
    // The request count must stay at the 1 from the block above; a 2 would mean the platform was
    // asked in spite of the switch.
    NotificationState::instance()->requestRegistration(7);
    EXPECT_FALSE(NotificationState::instance()->isRegistered());
    EXPECT_EQ(platform.requests, 1);
    // Cleared before the next check, so that the refusal there can come from the automation level
    // alone.
    NotificationState::setRegistrationDisabled(false);
    // The automated runs' switch stops every request, not only the start-up one.
    setAutomationLevel(1);
    NotificationState::instance()->requestRegistration(7);
    EXPECT_FALSE(NotificationState::instance()->isRegistered());
    EXPECT_EQ(platform.requests, 1);
    resetAutomationState();
    NotificationState::destroy();
    // The recording platform lives on this test's stack, so the static pointer to it must be
    // cleared before the test returns.
    NotificationState::setPlatform(nullptr);
}

TEST(NotificationStateTest, TheApplicationIsRegisteredForRemoteNotificationsOnceATokenIsStored) {
    // This flag belongs to the application rather than to the notification state, so it is set by
    // hand before the test and again after it.
    setRegisteredForRemoteNotifications(false);
    NotificationState* state = NotificationState::instance();
    state->requestRegistration(7); // asked, not answered
    EXPECT_FALSE(isRegisteredForRemoteNotifications());
    // One byte above the limit, the smallest size that is refused.
    std::vector<uint8_t> big(NotificationState::kMaxTokenBytes + 1, 7);
    test::errorsDuring([&] { state->setDeviceToken(big.data(), big.size()); });
    EXPECT_FALSE(isRegisteredForRemoteNotifications()); // a refused token is no answer
    const uint8_t token[] = {9, 8};
    state->setDeviceToken(token, sizeof token);
    EXPECT_TRUE(isRegisteredForRemoteNotifications());
    NotificationState::destroy();
    setRegisteredForRemoteNotifications(false);
}

// What the platform answers goes to the platform's push-token object the push-token registration reads:
// none before the application registers, status -1 until an answer, then 0 with the token or the error.
TEST(NotificationStateTest, ThePlatformsAnswerIsThePushTokenObjectsStatusAndBytes) {
    // An instance left by an earlier test could already have registered, and the push-token object
    // is null only before that.
    NotificationState::destroy();
    EXPECT_EQ(platformPushToken(), nullptr);
    NotificationState* state = NotificationState::instance();
    state->requestRegistration(7);
    ASSERT_NE(platformPushToken(), nullptr);
    EXPECT_EQ(platformPushToken()->status, -1);
    const uint8_t token[] = {4, 5, 6};
    state->setDeviceToken(token, sizeof token);
    EXPECT_EQ(platformPushToken()->status, 0);
    EXPECT_EQ(platformPushToken()->bytes, (std::vector<uint8_t>{4, 5, 6}));
    // A later error replaces the 0 of the successful answer, and the state and the push-token
    // object must then report the same code.
    state->setRegistrationError(3010);
    EXPECT_EQ(platformPushToken()->status, 3010);
    EXPECT_EQ(state->registrationError(), 3010);
    NotificationState::destroy();
    EXPECT_EQ(platformPushToken(), nullptr);
    setRegisteredForRemoteNotifications(false);
}

// Registering for remote notifications makes the push-token registration the home runs (one, however often
// the application registers; none while registration is switched off), whatever stage the player is at;
// the end of the notification state ends it.
TEST(NotificationStateTest, RegisteringMakesThePushTokenRegistration) {
    NotificationState::destroy();
    ASSERT_EQ(pushTokenRegistration(), nullptr);
    // The request is first made while switched off, which shows that the registration found later
    // comes from the enabled request.
    NotificationState::setRegistrationDisabled(true);
    NotificationState::instance()->requestRegistration(7);
    EXPECT_EQ(pushTokenRegistration(), nullptr);
    NotificationState::setRegistrationDisabled(false);
    NotificationState::instance()->requestRegistration(7);
    PushTokenRegistration* made = pushTokenRegistration();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isDone());
    // Asking again must return the same object: a replacement would lose the progress of a
    // registration the home is already running.
    NotificationState::instance()->requestRegistration(7);
    EXPECT_EQ(pushTokenRegistration(), made);
    NotificationState::destroy();
    EXPECT_EQ(pushTokenRegistration(), nullptr);
}

TEST(NotificationStateTest, OversizedTokensAndPayloadFloodsAreBounded) {
    NotificationState* state = NotificationState::instance();
    std::vector<uint8_t> big(NotificationState::kMaxTokenBytes + 1, 7);
    EXPECT_EQ(test::errorsDuring([&] { state->setDeviceToken(big.data(), big.size()); }), 1);
    unsigned length = 0;
    EXPECT_EQ(state->deviceToken(&length), nullptr);
    // Five more than the limit are offered and the count stops at the limit. Which ones are
    // dropped is not checked here.
    for (size_t i = 0; i < NotificationState::kMaxHeldNotifications + 5; ++i) {
        state->holdNotification({1, 2}, static_cast<int>(i));
    }
    EXPECT_EQ(state->heldCount(), NotificationState::kMaxHeldNotifications);
    NotificationState::destroy();
}

TEST(NotificationStateTest, ReachabilityFlagsReachTheGame) {
    GameInstance game;
    struct Case {
        uint32_t flags;
        bool reachable;
    };
    // Either 0x2 or 0x4 is enough for reachable, and 0x6 has both; 0x1 alone is not.
    const Case cases[] = {{0x2, true}, {0x4, true}, {0x0, false}, {0x1, false}, {0x6, true}};
    for (const Case& c : cases) {
        reachabilityChanged(&game, c.flags);
        EXPECT_EQ(game.isNetworkReachable(), c.reachable) << c.flags;
    }
    // Counts reports, not changes of the result: the five results are true, true, false, false,
    // true, and the repeated ones count too.
    EXPECT_EQ(game.networkChanges(), 5);
    reachabilityChanged(nullptr, 0x2); // no game yet: nothing happens
}

} // namespace
} // namespace ql
