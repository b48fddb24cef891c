#include "app/RequestPopup.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"
#include "PeerServer.h"
#include "TestSupport.h"
#include "app/HomeUiContext.h"
#include "app/SoundManager.h"
#include "app/TeamRoom.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// The wait over a client connected to the test peer on 127.0.0.1, which counts the 14106 it receives.
class MatchmakingWaitTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override {
        openPeerSession();
        PopupManager::createInstance();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        closePeerSession();
    }
    int cancelsAtPeer(int atLeast) {
        peer.waitFor([atLeast](const PeerStats& s) { return s.battleRequests >= atLeast; }, 2000);
        return peer.stats().battleRequests;
    }
    static MatchmakingProgress progress(int32_t seconds, int32_t found, int32_t needed, bool countdown = false) {
        MatchmakingProgress p;
        p.seconds = seconds;
        p.found = found;
        p.needed = needed;
        p.countdown = countdown;
        return p;
    }
};

TEST_F(MatchmakingWaitTest, CancelIsUsableOnlyOnceTheServerSpokeAndGoesOutOnce) {
    RequestPopup wait;
    EXPECT_EQ(wait.getPopupKind(), 0);
    EXPECT_TRUE(isIdleTimerDisabled());
    ASSERT_NE(wait.cancelButton(), nullptr);
    EXPECT_FALSE(wait.cancelUsable()); // state 0: dimmed
    wait.onServerUpdate(progress(-1, 1, 3));
    EXPECT_EQ(wait.state(), RequestPopup::kUpdated);
    EXPECT_TRUE(wait.cancelUsable());
    wait.onActionButton(wait.cancelButton(), matchmaking_wait::kCancelButtonId);
    wait.onActionButton(wait.cancelButton(), matchmaking_wait::kCancelButtonId);
    wait.cancel();
    EXPECT_EQ(wait.state(), RequestPopup::kCancelled);
    EXPECT_FALSE(wait.cancelUsable());
    EXPECT_EQ(cancelsAtPeer(1), 1);
    // A later notice never brings the state back.
    wait.onServerUpdate(progress(-1, 1, 3));
    EXPECT_EQ(wait.state(), RequestPopup::kCancelled);
    EXPECT_FALSE(wait.raiseState(RequestPopup::kUpdated));
}

TEST_F(MatchmakingWaitTest, ACancelAfterTheRoomsStartRequestStillStopsTheSearch) {
    // A complete room of three: the wait's first frame asks the server to start with the room.
    HomeUiContext::deleteInstance();
    auto room = std::make_unique<TeamRoom>();
    room->members.resize(3);
    HomeUiContext::getInstance().teamRoom = std::move(room);
    {
        RequestPopup wait;
        wait.update(0.0f);
        ASSERT_TRUE(wait.requestSent);
        EXPECT_EQ(cancelsAtPeer(1), 1);
        // The server still searches: one of three found, so the button is live, and pressing it cancels.
        wait.onServerUpdate(progress(-1, 1, 3));
        ASSERT_TRUE(wait.cancelUsable());
        wait.onActionButton(wait.cancelButton(), matchmaking_wait::kCancelButtonId);
        EXPECT_EQ(wait.state(), RequestPopup::kCancelled);
        EXPECT_FALSE(wait.cancelUsable());
        EXPECT_EQ(cancelsAtPeer(2), 2);
        // Neither another press nor another frame sends more.
        wait.onActionButton(wait.cancelButton(), matchmaking_wait::kCancelButtonId);
        wait.update(0.0f);
        EXPECT_FALSE(wait.requestCheck());
    }
    peer.waitFor([](const PeerStats& st) { return st.battleRequests > 2; }, 300);
    EXPECT_EQ(peer.stats().battleRequests, 2);
    HomeUiContext::deleteInstance();
}

TEST_F(MatchmakingWaitTest, TheNoticeDrivesTheCountdownTheCountsAndTheButton) {
    const struct {
        MatchmakingProgress notice;
        bool countdown;
        bool usable;
        bool countsWritten;
    } cases[] = {
        {progress(-1, 0, 3), false, true, true},  // no countdown: the tip logic runs instead
        {progress(0, 0, 3, true), true, true, true},
        {progress(5, 0, 3, false), false, true, true}, // seconds without the flag: no countdown
        {progress(-1, 3, 3), false, false, true}, // all found: dimmed
        {progress(-1, 0, 0), false, false, false}, // none needed: no counts, the button shown
    };
    for (const auto& c : cases) {
        RequestPopup wait;
        wait.onServerUpdate(c.notice);
        wait.update(0.0f);
        EXPECT_EQ(wait.countdownOn(), c.countdown) << c.notice.seconds;
        EXPECT_EQ(wait.cancelUsable(), c.usable) << c.notice.found << "/" << c.notice.needed;
        EXPECT_EQ(!wait.countsText().isEmpty(), c.countsWritten) << c.notice.needed;
        if (!c.countsWritten) {
            EXPECT_TRUE(wait.cancelShown());
        }
    }
    // seconds 0 with the flag: 1 s left, counting down to 0 and not below.
    RequestPopup wait;
    wait.onServerUpdate(progress(0, 0, 2, true));
    EXPECT_FLOAT_EQ(wait.secondsLeft(), 1.0f);
    wait.update(0.25f);
    EXPECT_FLOAT_EQ(wait.secondsLeft(), 0.75f);
    wait.update(5.0f);
    EXPECT_FLOAT_EQ(wait.secondsLeft(), 0.0f);
    EXPECT_FLOAT_EQ(wait.elapsed(), 5.25f);
    EXPECT_FALSE(wait.statusText().isEmpty());
}

TEST_F(MatchmakingWaitTest, ThePartyLineShowsTheCountsOfAPartySearch) {
    RequestPopup solo(true, true, 1, 1, false);
    RequestPopup party(true, true, 2, 3, false);
    RequestPopup plain(false, false, 0, 0, true);
    EXPECT_EQ(solo.partyLine(), String("Searching for a battle")); // no texts loaded: the English line
    EXPECT_EQ(party.partyLine(), String("Party 2 of 3"));
    EXPECT_TRUE(plain.partyLine().isEmpty());
    EXPECT_TRUE(party.hasFullScreenBackdrop());
    // A party range from the server replaces the line; a range of 0 leaves it.
    MatchmakingProgress p = progress(-1, 0, 3);
    party.onServerUpdate(p);
    EXPECT_EQ(party.partyLine(), String("Party 2 of 3"));
    p.rangeLow = 4;
    p.rangeHigh = 5;
    party.onServerUpdate(p);
    EXPECT_EQ(party.partyLine(), String("Party 4 of 5"));
    plain.onServerUpdate(p); // not a party search: the line stays
    EXPECT_TRUE(plain.partyLine().isEmpty());
    RequestPopup counted;
    counted.onServerUpdate(progress(-1, 1, 4));
    counted.update(0.0f);
    EXPECT_EQ(counted.countsText(), String("1 / 4"));
}

TEST_F(MatchmakingWaitTest, OnlyTheServerClosesTheWait) {
    RequestPopup wait;
    EXPECT_FALSE(wait.closesOnOutsideTap());
    Button* close = wait.closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());
    wait.onButtonPressed(*close);
    wait.closeViaCloseButton();
    EXPECT_FALSE(wait.isClosing());
    EXPECT_FALSE(wait.isClosed());
}

TEST_F(MatchmakingWaitTest, TheDeviceSleepsAgainOnceTheWaitIsGone) {
    {
        RequestPopup wait;
        EXPECT_TRUE(isIdleTimerDisabled());
    }
    EXPECT_FALSE(isIdleTimerDisabled());
}

} // namespace
} // namespace ql
