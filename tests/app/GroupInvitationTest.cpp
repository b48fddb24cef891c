// A group invitation that reached the player: refused before the player may take part in groups, a text
// when it comes from the player's own group, a question when the player is in another group, the join at
// once otherwise.
#include <gtest/gtest.h>

#include <memory>

#include "CurrentPopups.h"
#include "MemoryTexts.h"
#include "AppFixtures.h"
#include "CurrentHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupInvitation.h"
#include "app/GroupState.h"
#include "GroupMembership.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {
namespace {

const LongId kGroupInvitationInviter(9, 100);

class GroupInvitationTest : public ::testing::Test, protected test::CurrentHomeGame {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent());
        startHomeGame();
        // After the game's start, which installs the game's own table.
        texts = std::make_unique<test::MemoryTexts>();
        texts->texts[kInviteStandingText] = String("not yet");
        texts->texts[kInviteSameText] = String("same group");
        texts->texts[kInviteClosedText] = String("closed");
        GroupState::deleteInstance();
    }
    void TearDown() override {
        texts.reset();
        GroupState::deleteInstance();
        stopHomeGame();
    }
    // The home mode made current in a mode manager of the test's own.
    HomeMode& enterHome() {
        EXPECT_TRUE(enterHomeAs(LongId(1, 100000)).isReady());
        return *home;
    }
    // A floating text shows the text (the lookup answers a free slot too).
    bool floats(const char* text) {
        const FloatingTextSlot* slot = popups->findFloatingTextSlot(String(text));
        return slot != nullptr && slot->clip != nullptr && slot->clip->getText().view() == std::string_view(text);
    }

    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
    std::unique_ptr<test::MemoryTexts> texts;
};

TEST_F(GroupInvitationTest, WithoutAHomeThePlayerCannotTakePartAndNothingIsAsked) {
    EXPECT_EQ(handleGroupInvitation(kGroupInvitationInviter, String("Peer Group")), InvitationAnswer::kRefused);
    EXPECT_TRUE(floats("not yet"));
    EXPECT_EQ(popups->getTopPopup(), nullptr);
    EXPECT_FALSE(isGroupActionOpen(GroupState::getInstance(), nullptr));
}

TEST_F(GroupInvitationTest, InAGroupTheInvitersOwnGroupIsATextAndAnotherGroupAQuestion) {
    const HomeMode& home = enterHome();
    GroupState& group = GroupState::getInstance();
    test::enterGroup(group, kGroupInvitationInviter);
    EXPECT_TRUE(isGroupActionOpen(group, &home));
    EXPECT_EQ(handleGroupInvitation(kGroupInvitationInviter, String("Peer Group")), InvitationAnswer::kSameGroup);
    EXPECT_TRUE(floats("same group"));
    EXPECT_EQ(popups->getTopPopup(), nullptr) << "nothing asked";

    EXPECT_EQ(handleGroupInvitation(LongId(9, 101), String("Other Group")), InvitationAnswer::kAsked);
    const auto* question = dynamic_cast<const QuestionPopup*>(popups->getTopPopup());
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->backing(), nullptr) << "shown with a backdrop";
}

TEST_F(GroupInvitationTest, OutsideAGroupAPlayerPastTheFirstStageJoinsAtOnce) {
    const HomeMode& home = enterHome();
    EXPECT_TRUE(isGroupActionOpen(GroupState::getInstance(), &home));
    EXPECT_EQ(handleGroupInvitation(kGroupInvitationInviter, String("Peer Group")), InvitationAnswer::kSent);
    EXPECT_EQ(popups->getTopPopup(), nullptr);
    EXPECT_FALSE(floats("not yet"));
    EXPECT_FALSE(floats("closed"));
}

} // namespace
} // namespace ql
