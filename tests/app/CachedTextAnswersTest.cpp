// The two cached-text answers as the session receives them: code 1 fills the holder's cached text, every
// other code is a result the player is told about with a floating text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ClientSession.h"
#include "app/FriendList.h"
#include "app/GroupState.h"
#include "app/LocalBattleFlag.h"
#include "app/LoadingState.h"
#include "net/CatalogueMessage.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

class CachedTextAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKeychain(&keychain_);
        PopupManager::createInstance();
        createFriendList();
        session_ = std::make_unique<ClientSession>(ConnectionSettings{}, ClientVersion{});
        session_->loading().state = LoadingState::kLoggedIn;
    }
    void TearDown() override {
        answer(23302, 1, nullptr); // the group state outlives the test: leave it without a text
        session_.reset();
        destroyFriendList();
        PopupManager::destroyInstance();
        setKeychain(nullptr);
    }
    void answer(int32_t type, int32_t code, const char* text) {
        auto message = makeCatalogueMessage(type);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("code", code);
        if (text != nullptr) {
            message->fields().setText("text", String(text));
        }
        session_->onMessage(MessagePtr(message.release()));
    }
    static std::string kept(const CachedText& cached) {
        return cached.text() != nullptr ? std::string(cached.text()->c_str()) : "none";
    }

    MemoryKeychain keychain_;
    std::unique_ptr<ClientSession> session_;
};

TEST_F(CachedTextAnswersTest, CodeOneFillsItsHoldersTextAndOtherCodesShowAFloatingText) {
    const struct {
        int32_t type;
        int32_t code;
        const char* text;
        const char* friendText; // the social state's cached text after the answer
        const char* groupText;  // the group state's
        int floatingTexts;      // floating texts shown by the answer
    } cases[] = {
        {22089, 1, "social motd", "social motd", "none", 0},
        {23302, 1, "group motd", "social motd", "group motd", 0},
        {22089, 3, "ignored", "none", "group motd", 1}, // any other code clears the social state's text
        {22089, 1, "again", "again", "group motd", 0},
        {22089, 7, "ignored", "none", "group motd", 1}, // a code without a text of its own: the default
        {23302, 4, "ignored", "none", "group motd", 1},
        {23302, 9, "ignored", "none", "group motd", 1},
        {22089, 1, "third", "third", "group motd", 0},
        {22089, 1, nullptr, "none", "group motd", 0}, // code 1 without a text lets the kept one go
        {23302, 1, nullptr, "none", "none", 0},
    };
    for (const auto& c : cases) {
        const int before = PopupManager::findInstance()->liveFloatingTexts();
        const int32_t revisionBefore = getFriendList()->revision;
        answer(c.type, c.code, c.text);
        // Every answer to the social state's request, whatever its code, tells the social state to refresh.
        EXPECT_EQ(getFriendList()->revision - revisionBefore, c.type == 22089 ? 1 : 0) << c.type << "/" << c.code;
        EXPECT_EQ(kept(getFriendList()->cachedText()), c.friendText) << c.type << "/" << c.code;
        EXPECT_EQ(kept(GroupState::getInstance().cachedText()), c.groupText) << c.type << "/" << c.code;
        EXPECT_EQ(PopupManager::findInstance()->liveFloatingTexts() - before, c.floatingTexts)
            << c.type << "/" << c.code;
    }
}

// A battle start the loading gate drops takes the device battle's flag with it: the server's next battle
// start is not built on the device from the held roster. Other dropped messages leave the flag alone.
TEST_F(CachedTextAnswersTest, ABattleStartDroppedAtTheLoadingGateClearsTheDeviceBattleFlag) {
    session_->loading().state = LoadingState::kLoggedIn - 1;
    for (const int32_t type : {23302, 20559}) {
        SCOPED_TRACE(type);
        setLocalBattleFlag(true);
        auto message = makeCatalogueMessage(type);
        ASSERT_NE(message, nullptr);
        session_->onMessage(MessagePtr(message.release()));
        EXPECT_EQ(isLocalBattleFlagSet(), type != 20559);
    }
    setLocalBattleFlag(false);
}

} // namespace
} // namespace ql
