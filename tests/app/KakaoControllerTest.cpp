// The game's side of the Kakao SDK over the local stand-in: which answers reach the listener, profiles by
// identity provider, the friend profiles that address game messages, the session pause, and the bridge's
// friend messages.
#include "app/KakaoController.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"

#include <memory>
#include <string>
#include <vector>

#include "app/KakaoBridge.h"

namespace ql {
namespace {

struct RecordingKakaoListener final : IKakaoListener {
    void onLoggedIn(const KakaoProfile& profile, const String& accessToken) override {
        ++logins;
        lastProfile = profile;
        token = std::string(accessToken.view());
    }
    void onFriends(int32_t count, const KakaoProfile* profiles) override {
        ++friendAnswers;
        friends.assign(profiles, profiles + count);
    }
    void onMessageSent(bool success, int32_t resultCode, const String& friendId) override {
        messages.push_back({success, resultCode, std::string(friendId.view())});
    }
    void onLoggedOut(bool success) override { logouts.push_back(success); }

    struct Message {
        bool success;
        int32_t code;
        std::string friendId;
    };
    int logins = 0;
    int friendAnswers = 0;
    KakaoProfile lastProfile;
    std::string token;
    std::vector<KakaoProfile> friends;
    std::vector<Message> messages;
    std::vector<bool> logouts;
};

struct KakaoFixture {
    KakaoFixture() {
        auto made = std::make_unique<LocalKakaoSdk>();
        sdk = made.get();
        controller = createKakaoController(std::move(made));
        controller->setM_pListener(&listener);
    }
    LocalKakaoSdk* sdk = nullptr;
    std::unique_ptr<KakaoController> controller;
    RecordingKakaoListener listener;
};

TEST(KakaoControllerTest, StartAndLogInReachTheListenerOnlyWithASuccessfulAnswer) {
    const struct {
        bool start;
        int code; // 0: no error object
        bool remembered;
        bool loggedIn;
    } cases[] = {
        {true, 1001, true, false},  {true, 2001, true, false}, {true, 500, true, false},
        {true, 0, false, false},    // nothing to restore: the session is not logged in
        {true, 0, true, true},      {true, 200, true, true},   // an error object with code 200 is success
        {false, 1001, false, false}, {false, 2001, false, false}, {false, 2004, false, false},
        {false, 7001, false, false}, {false, 0, false, true},  {false, 200, false, true},
    };
    for (const auto& c : cases) {
        KakaoFixture f;
        f.sdk->signIn("p-1", "Kim", "https://img.invalid/kim", "tok-secret", {});
        f.sdk->setRemembered(c.remembered);
        if (c.code != 0) {
            f.sdk->failNext(c.start ? "start" : "login", c.code);
        }
        c.start ? f.controller->start() : f.controller->login();
        ASSERT_EQ(f.listener.logins, c.loggedIn ? 1 : 0) << c.start << " " << c.code;
        if (c.loggedIn) {
            EXPECT_STREQ(f.listener.lastProfile.playerId.c_str(), "p-1");
            EXPECT_STREQ(f.listener.lastProfile.nickname.c_str(), "Kim");
            EXPECT_STREQ(f.listener.lastProfile.thumbnailUrl.c_str(), "https://img.invalid/kim");
            EXPECT_EQ(f.listener.token, "tok-secret");
        }
    }
    // The log-in is the SDK's own screen, authentication type 0; initialisation names the delegate.
    KakaoFixture f;
    f.controller->login();
    ASSERT_GE(f.sdk->calls().size(), 2u);
    EXPECT_EQ(f.sdk->calls()[0], std::string("initialize ") + kakao::kAppDelegateClassName);
    EXPECT_EQ(f.sdk->calls()[1], "login 0");
}

TEST(KakaoControllerTest, AnAccountOfAnotherIdentityProviderArrivesWithItsIdOnly) {
    KakaoFixture f;
    f.sdk->signIn("p-9", "Guest", "https://img.invalid/g", "tok", {}, 2);
    f.controller->login();
    ASSERT_EQ(f.listener.logins, 1);
    EXPECT_STREQ(f.listener.lastProfile.playerId.c_str(), "p-9");
    EXPECT_TRUE(f.listener.lastProfile.nickname.isEmpty());
    EXPECT_TRUE(f.listener.lastProfile.thumbnailUrl.isEmpty());
}

TEST(KakaoControllerTest, FriendsFillTheProfilesThatAddressGameMessages) {
    KakaoFixture f;
    f.sdk->signIn("me", "Me", "", "tok", {{"f1", "Lee", "https://img.invalid/1", 1}, {"f2", "Other", "https://img.invalid/2", 3}});
    f.controller->login();
    f.controller->friends();
    ASSERT_EQ(f.listener.friendAnswers, 1);
    ASSERT_EQ(f.listener.friends.size(), 2u);
    EXPECT_STREQ(f.listener.friends[0].nickname.c_str(), "Lee");
    EXPECT_STREQ(f.listener.friends[1].playerId.c_str(), "f2");
    EXPECT_TRUE(f.listener.friends[1].nickname.isEmpty()); // provider 3: only the id
    EXPECT_TRUE(f.listener.friends[1].thumbnailUrl.isEmpty());
    EXPECT_EQ(kakaoFriendProfiles().size(), 2u);

    // A known friend is addressed with its profile; a stranger still gets the message, without one.
    kakaoSendGameMessage(*f.controller, String("f1"), String("Me"), String("code-7"), String(kakao::kMessageTemplateId));
    EXPECT_TRUE(f.sdk->lastMessageHadProfile());
    EXPECT_EQ(f.sdk->lastMessageArguments().at(kakao::kMessageArgumentKey1), "Me");
    EXPECT_EQ(f.sdk->lastMessageArguments().at(kakao::kMessageArgumentKey2), "code-7");
    kakaoSendGameMessage(*f.controller, String("stranger"), String("Me"), String("x"), String(kakao::kMessageTemplateId));
    EXPECT_FALSE(f.sdk->lastMessageHadProfile());
    f.sdk->failNext("message", 9001);
    kakaoSendGameMessage(*f.controller, String("f2"), String("Me"), String("x"), String(kakao::kMessageTemplateId));
    ASSERT_EQ(f.listener.messages.size(), 3u);
    EXPECT_TRUE(f.listener.messages[0].success);
    EXPECT_EQ(f.listener.messages[0].code, 200);
    EXPECT_EQ(f.listener.messages[1].friendId, "stranger");
    EXPECT_TRUE(f.listener.messages[1].success);
    EXPECT_FALSE(f.listener.messages[2].success);
    EXPECT_EQ(f.listener.messages[2].code, 9001);

    // A failed friend answer calls nothing, and the request emptied the profiles first.
    f.sdk->failNext("friends", 500);
    f.controller->friends();
    EXPECT_EQ(f.listener.friendAnswers, 1);
    EXPECT_TRUE(kakaoFriendProfiles().empty());
}

TEST(KakaoControllerTest, LogOutReportsSuccessForNoErrorOrCode200) {
    const struct {
        int code;
        bool success;
    } cases[] = {{0, true}, {200, true}, {500, false}};
    for (const auto& c : cases) {
        KakaoFixture f;
        if (c.code != 0) {
            f.sdk->failNext("logout", c.code);
        }
        f.controller->logout();
        ASSERT_EQ(f.listener.logouts.size(), 1u) << c.code;
        EXPECT_EQ(f.listener.logouts[0], c.success) << c.code;
    }
}

// Unlinking ends the session for good: the next start restores nothing; no recorded call names the token.
TEST(KakaoControllerTest, AnUnlinkedAccountIsNotRestoredAndNoCallRecordsTheToken) {
    KakaoFixture f;
    f.sdk->signIn("p-2", "Yun", "", "tok-never-recorded", {});
    f.sdk->setRemembered(true);
    f.controller->start();
    EXPECT_EQ(f.listener.logins, 1);
    bool unlinked = false;
    f.sdk->unlink([&unlinked](const KakaoSdkError* error) { unlinked = error == nullptr; });
    EXPECT_TRUE(unlinked);
    EXPECT_FALSE(kakaoIsLoggedIn());
    f.controller->start();
    EXPECT_EQ(f.listener.logins, 1);
    for (const std::string& call : f.sdk->calls()) {
        EXPECT_EQ(call.find("tok-never-recorded"), std::string::npos) << call;
    }
}

TEST(KakaoControllerTest, TwoPausesPauseTheSessionOnceAndEveryResumeReachesIt) {
    KakaoFixture f;
    const struct {
        bool paused;
        int pauses, resumes;
    } steps[] = {{true, 1, 0}, {true, 1, 0}, {false, 1, 1}, {false, 1, 2}, {true, 2, 2}};
    for (const auto& step : steps) {
        kakaoSessionSetPaused(step.paused);
        EXPECT_EQ(f.sdk->pauseCalls(), step.pauses);
        EXPECT_EQ(f.sdk->resumeCalls(), step.resumes);
    }
    EXPECT_FALSE(kakaoIsLoggedIn());
    f.sdk->signIn("me", "Me", "", "tok", {});
    f.controller->login();
    EXPECT_TRUE(kakaoIsLoggedIn());
    f.controller.reset(); // the session went with its controller
    EXPECT_FALSE(kakaoIsLoggedIn());
    kakaoSessionSetPaused(true); // no session: only the state is kept
}

TEST(KakaoControllerTest, StringFromObjectTakesTextsOnly) {
    EXPECT_STREQ(stringFromObject(KakaoSdkObject(std::string("한국"))).c_str(), "한국");
    EXPECT_TRUE(stringFromObject(KakaoSdkObject()).isEmpty());
    EXPECT_TRUE(stringFromObject(KakaoSdkObject(int64_t{42})).isEmpty());
}

// The bridge's friend message goes out only while the bridge is active; a failed send is shown as the
// SDK's errors are.
TEST(KakaoControllerTest, TheBridgeSendsGameMessagesOnlyWhileActive) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    KakaoBridge bridge;
    bridge.sendGameMessage(String("f1"), String("a"), String("b"));
    EXPECT_EQ(bridge.messagesSent, 0);
    EXPECT_EQ(bridge.controller(), nullptr);
    bridge.start(String("ko-KR"), String());
    ASSERT_TRUE(bridge.isActive());
    ASSERT_NE(bridge.sdk(), nullptr);
    bridge.sdk()->signIn("me", "Me", "", "tok", {{"f1", "Lee", ""}});
    bridge.login();
    bridge.sendGameMessage(String("f1"), String("a"), String("b"));
    EXPECT_EQ(bridge.messagesSent, 1);
    EXPECT_EQ(bridge.errorsShown, 0);
    bridge.sdk()->failNext("message", 7101);
    bridge.sendGameMessage(String("f1"), String("a"), String("b"));
    EXPECT_EQ(bridge.errorsShown, 1);
    // Log-out through the controller: 14213 needs a message manager; the bridge notes the log-out.
    bridge.logout();
    EXPECT_FALSE(bridge.loggedIn);
}

} // namespace
} // namespace ql
