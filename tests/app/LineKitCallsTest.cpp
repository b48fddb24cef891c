// The LINE calls over the kit's local stand-in: answers arrive only when the kit calls back on the main
// thread, the token refresh runs only while logged in and ends in the profile, an answer for a replaced
// kit bridge reaches nobody, and the game's link chain hands the kit its return addresses with options.
#include "app/LineKitCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LineBridge.h"
#include "app/LinkRouter.h"
#include "port/line/NovaKit.h"

namespace ql {
namespace {

namespace nova = linecorp::nova;

size_t runKit() {
    size_t total = 0;
    for (int i = 0; i < 8; ++i) {
        const size_t ran = nova::Kit::instance().runCompletions();
        if (ran == 0) {
            break;
        }
        total += ran;
    }
    return total;
}

struct LineFixture {
    LineFixture() {
        nova::Kit::instance().reset();
        bridge.start(String("ja"), String("JP"));
    }
    ~LineFixture() { nova::Kit::instance().reset(); }
    LineBridge bridge{String("channel-1"), String("https://ql.invalid/line")};
};

TEST(LineKitCallsTest, LogInAnswersOnlyWhenTheKitCallsBackAndThenAsksForTheProfile) {
    LineFixture f;
    ASSERT_TRUE(f.bridge.isActive());
    ASSERT_NE(f.bridge.kitBridge(), nullptr);
    // The kit was initialised with the two configuration texts.
    EXPECT_EQ(nova::Kit::instance().configuration().channelId, "channel-1");
    EXPECT_EQ(nova::Kit::instance().configuration().universalLinkUrl, "https://ql.invalid/line");
    nova::Kit::instance().signIn("u-1", "Sato", "https://img.invalid/s", "line-secret-token", {});

    testing::internal::CaptureStdout();
    f.bridge.login();
    EXPECT_TRUE(f.bridge.kitBridge()->loggingIn);
    EXPECT_FALSE(f.bridge.loggedIn); // nothing before the kit calls back
    EXPECT_EQ(runKit(), 2u);         // the log-in, then the profile it asked for
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("line-secret-token"), std::string::npos);
    EXPECT_TRUE(f.bridge.loggedIn);
    EXPECT_STREQ(f.bridge.accountId.c_str(), "u-1");
    EXPECT_STREQ(f.bridge.accountName.c_str(), "Sato");
    EXPECT_TRUE(lineIsLoggedIn());

    f.bridge.logout();
    EXPECT_FALSE(f.bridge.kitBridge()->loggingIn);
    runKit();
    EXPECT_FALSE(lineIsLoggedIn());
}

TEST(LineKitCallsTest, AFailedLogInReachesNoProfile) {
    LineFixture f; // nobody signed in on the device
    f.bridge.login();
    EXPECT_EQ(runKit(), 1u);
    EXPECT_FALSE(f.bridge.loggedIn);
    EXPECT_TRUE(f.bridge.accountId.isEmpty());
}

TEST(LineKitCallsTest, TheTokenRefreshRunsOnlyWhileLoggedInAndEndsInTheProfile) {
    LineFixture f;
    LineKitBridge& kit = *f.bridge.kitBridge();
    const size_t before = nova::Kit::instance().calls().size();
    lineRefreshToken(kit); // not logged in: not even a kit call
    EXPECT_EQ(nova::Kit::instance().calls().size(), before);
    EXPECT_EQ(runKit(), 0u);

    nova::Kit::instance().signIn("u-2", "Ito", "", "tok", {});
    f.bridge.login();
    runKit();
    f.bridge.accountName = String();
    lineRefreshToken(kit);
    EXPECT_EQ(runKit(), 3u); // refresh, check, profile
    const std::vector<std::string>& calls = nova::Kit::instance().calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), (std::vector<std::string>{"refresh", "verify", "profile"}));
    EXPECT_STREQ(f.bridge.accountName.c_str(), "Ito");

    // A failed refresh stops there: no check, no profile.
    nova::Kit::instance().failNext("refresh", 500);
    lineRefreshToken(kit);
    EXPECT_EQ(runKit(), 1u);
}

TEST(LineKitCallsTest, AnAnswerForAReplacedKitBridgeReachesNobody) {
    LineFixture f;
    nova::Kit::instance().signIn("u-3", "Mori", "", "tok", {});
    f.bridge.login(); // the answer waits in the kit
    EXPECT_EQ(f.bridge.kitBridgesMade(), 1);
    f.bridge.start(String("ja"), String("JP")); // a new start: the next need makes a new kit bridge
    EXPECT_EQ(f.bridge.kitBridgesMade(), 2);
    runKit();
    EXPECT_FALSE(f.bridge.loggedIn); // the old bridge's log-in answer went nowhere

    // A manager that went away leaves its answers unheard.
    auto gone = std::make_unique<LineBridge>(String("a"), String("b"));
    gone->start(String("ja"), String("JP"));
    gone->login();
    gone.reset();
    runKit();
}

TEST(LineKitCallsTest, FriendsComeAsOnePageFromTheStart) {
    LineFixture f;
    std::vector<nova::Profile> many;
    for (int i = 0; i < 620; ++i) {
        many.push_back({"f" + std::to_string(i), "Friend", ""});
    }
    nova::Kit::instance().signIn("u-4", "Abe", "", "tok", many);
    f.bridge.login();
    runKit();
    lineGetFriends(*f.bridge.kitBridge());
    runKit();
    ASSERT_EQ(f.bridge.friendRecords.size(), line::kFriendsPageSize);
    EXPECT_EQ(f.bridge.friendRecords.front().id, "f0");
}

TEST(LineKitCallsTest, TheLinkChainHandsTheKitItsReturnAddressesWithTheSource) {
    nova::Kit::instance().reset();
    destroyLineBridge();
    LineBridge& line = createLineBridge(String("a"), String("b"));
    EXPECT_FALSE(routeUrl(String("line3rdp.ql://auth?code=1"), String("jp.naver.line"), false)); // not started
    line.start(String("ja"), String("JP"));
    EXPECT_TRUE(routeUrl(String("line3rdp.ql://auth?code=1"), String("jp.naver.line"), false));
    EXPECT_EQ(nova::Kit::instance().lastOpenOptions().at(line::kOpenSourceKey), "jp.naver.line");
    EXPECT_EQ(nova::Kit::instance().lastOpenOptions().at(line::kOpenModeKey), line::kOpenModeValue);
    EXPECT_TRUE(openUrlFromGame(String("line3rdp.ql://auth")));
    EXPECT_EQ(nova::Kit::instance().lastOpenOptions().at(line::kOpenSourceKey), ""); // no source
    EXPECT_FALSE(routeUrl(String("https://line.invalid/auth"), String(), false));
    destroyLineBridge();
    nova::Kit::instance().reset();
}

} // namespace
} // namespace ql
