// The home screen's character area on a running home of kPlayer over the sample data: which member stands
// on which place, how the places scale, what the invite slots show and send, and the character views'
// model, voice line and speech bubble.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "GroupMembership.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/LazyPanel.h"
#include "app/ModelViewportDisplay.h"
#include "app/ModeManager.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "home/HomeEventLists.h"
#include "home/PlayerState.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/InviteSlot.h"
#include "screens/home/MemberView.h"
#include "screens/rewards/RewardEntryTexts.h"
#include "data/rows/Table23Data.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::character_area_test {
namespace {

// showsLocalPlayer and the slot rules turn on whether an id equals this one, so the mates need ids
// that differ from it and from each other. The numbers of kMateA also appear as text: the
// withdrawal test looks for "5-21" in the sent fields, so changing them here means changing them
// there.
const LongId kPlayer(1, 100000);
const LongId kMateA(5, 21);
const LongId kMateB(5, 22);
const LongId kMateC(5, 23);

// The defaults describe a member who is not ready and has status 1. The character, item and side
// rows keep what TeamRoom::Member gives them, so a test that wants a model sets characterRow
// itself.
TeamRoom::Member member(const LongId& id, bool ready = false, int status = 1) {
    TeamRoom::Member m;
    m.id = id;
    m.isReady = ready;
    m.activityState = status;
    m.name = String("member");
    return m;
}

// Characters of the sample data that have a look (a model to show).
const CharacterData* characterNamed(const char* name) {
    // The cast gives null both for an unknown name and for a row of another type, which is why
    // callers that need the row assert it before use.
    return dynamic_cast<const CharacterData*>(DataTables::findInTable(String(name), 16, nullptr));
}

// The table pointer is used unchecked, so this may only be called once table 40 is loaded, that
// is, from inside a running test and not from a static initialiser.
const GameData* quickRow(const char* name) { return DataTables::getTable(40)->findByNameSilent(String(name)); }

// Adds a message manager and a home layout screen to the running home of the base fixture. Tests
// reach the area through the screen, change the shared HomeUiContext or the bubble log, and then
// ask for a refresh by hand, so each step shows which call makes a change visible.
class HomeCharacterAreaTest : public test::SampleHomeTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function. The wrapper makes
        // this one return too, so no screen is built on a home that did not come up.
        ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp());
        // The global points at a fixture member, so it has to be cleared before the fixture goes.
        // It is set before the screen is built and cleared after the screen is destroyed, which
        // puts the whole life of the screen inside it.
        MessageManager::setGlobal(&manager);
        rooms = &HomeUiContext::getInstance();
        screen = std::make_unique<HomeLayoutScreen>();
        // The stage is handed a bare pointer while the unique_ptr remains the owner, so the screen
        // goes away with the reset in TearDown, before the base takes its part down.
        stage.root().addChildAt(screen.get(), 0);
    }
    void TearDown() override {
        // The reverse of SetUp: the screen first, while the manager is still the global one, then
        // the global, then the home.
        screen.reset();
        MessageManager::setGlobal(nullptr);
        SampleHomeTest::TearDown();
    }
    HomeCharacterArea& area() const { return screen->characterArea(); }
    // Replaces the whole room rather than adding to it, so one test can call it repeatedly with
    // different rosters. Each invite has kPlayer as its inviter; what tells the player's own
    // invitations from the others is the invited id, which is why tests pass kPlayer in the
    // invited list.
    void holdRoom(const std::vector<TeamRoom::Member>& members, const std::vector<LongId>& invited = {}) {
        auto room = std::make_unique<TeamRoom>();
        room->id = LongId(77, 1);
        room->members = members;
        for (const LongId& id : invited) {
            TeamRoomInvite invite;
            invite.invitedId = id;
            invite.inviterId = kPlayer;
            invite.name = String("invited");
            room->invites.push_back(invite);
        }
        rooms->teamRoom = std::move(room);
        area().refreshTeam(true);
    }
    // Null means that no view stands on the place. Otherwise the pointer leads into the view's own
    // member, so it should be read at once and not kept across a refresh that may replace the
    // view.
    const LongId* shownId(int place) const {
        return area().view(place) != nullptr ? &area().view(place)->member().id : nullptr;
    }
    // Hands over the types recorded so far and leaves the list empty. A call whose result is
    // dropped therefore discards the traffic of the preparation, and the next call sees only what
    // was sent in between.
    std::vector<int32_t> takeSent() { return std::exchange(rooms->sentTypes, {}); }

    MessageManager manager;
    HomeUiContext* rooms = nullptr;
    std::unique_ptr<HomeLayoutScreen> screen;
};

TEST_F(HomeCharacterAreaTest, TheLocalPlayerStandsInTheCentreAndTheFirstTwoOthersBesideHim) {
    struct Case {
        const char* what;
        std::vector<LongId> members;
        std::vector<LongId> expected; // centre, left, right (a zero id: empty)
    };
    const std::vector<Case> cases = {
        {"the player last", {kMateA, kMateB, kPlayer}, {kPlayer, kMateA, kMateB}},
        {"four members show three", {kPlayer, kMateA, kMateB, kMateC}, {kPlayer, kMateA, kMateB}},
        {"alone", {kPlayer}, {kPlayer, LongId(), LongId()}},
        {"one mate", {kMateA, kPlayer}, {kPlayer, kMateA, LongId()}},
    };
    // The cases share one area without a rebuild in between, so "alone", coming after two full
    // rooms, also proves that views left on the side places are taken away. With four members,
    // kMateC finds both side places filled by kMateA and kMateB and gets none.
    for (const Case& c : cases) {
        std::vector<TeamRoom::Member> members;
        for (const LongId& id : c.members) {
            members.push_back(member(id));
        }
        holdRoom(members);
        for (int place = 0; place < 3; ++place) {
            const LongId& want = c.expected[static_cast<size_t>(place)];
            if (want == LongId()) {
                EXPECT_EQ(shownId(place), nullptr) << c.what << " place " << place;
                EXPECT_EQ(area().memberLink(place), nullptr) << c.what;
            } else {
                // Fatal, because the next line dereferences the pointer.
                ASSERT_NE(shownId(place), nullptr) << c.what << " place " << place;
                EXPECT_EQ(*shownId(place), want) << c.what << " place " << place;
            }
        }
    }
}

// A view shows the player exactly when its member's id is the player's.
TEST_F(HomeCharacterAreaTest, AViewShowsTheLocalPlayerWhenItsMemberIsThePlayer) {
    holdRoom({member(kMateA), member(kPlayer), member(kMateB)});
    for (int place = 0; place < 3; ++place) {
        ASSERT_NE(area().view(place), nullptr) << place;
        EXPECT_EQ(area().view(place)->showsLocalPlayer(), area().view(place)->member().id == kPlayer) << place;
    }
    EXPECT_TRUE(area().view(0)->showsLocalPlayer()) << "the player stands in the centre";
    EXPECT_FALSE(area().view(1)->showsLocalPlayer());
}

TEST_F(HomeCharacterAreaTest, ARoomWithoutTheLocalPlayerLeavesTheCentreAsItWas) {
    ASSERT_NE(shownId(0), nullptr) << "solo play shows the player in the centre";
    // The address is kept so that the check after the refresh proves the same view object is still
    // there, and not a new one for the same player.
    const MemberView* centre = area().view(0);
    holdRoom({member(kMateA), member(kMateB)});
    EXPECT_EQ(area().view(0), centre);
    EXPECT_EQ(*shownId(0), kPlayer);
    EXPECT_EQ(*shownId(1), kMateA);
    EXPECT_EQ(*shownId(2), kMateB);
    // Frames count from 0, so the last one is the count minus one. The solo test below expects
    // frame 0 for the same clip.
    EXPECT_EQ(area().place(0)->getCurrentFrame(), area().place(0)->getFrameCount() - 1)
        << "with side characters the centre place stands at its last frame";
}

TEST_F(HomeCharacterAreaTest, SoloPlayOfOneEmptiesTheSidesAndThePlacesScaleWithTheScreensHeight) {
    area().refreshTeam(true);
    EXPECT_EQ(area().view(1), nullptr);
    EXPECT_EQ(area().view(2), nullptr);
    EXPECT_EQ(area().place(0)->getCurrentFrame(), 0);
    // The side positions are taken while the scale is still 1, since the expectations further down
    // are shifts from these values.
    const float leftX = area().place(1)->getX();
    const float rightX = area().place(2)->getX();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(area().place(i)->getScaleX(), 1.0f) << "576 units high: scale 1, place " << i;
    }
    ASSERT_NE(mainStage(), nullptr);
    // Twice the 576 units of the first half. If all of that height is usable and the design height
    // is 576, s is 1152 / 576 - 1 = 1: the centre place scales to 1.7, a side place to 1.1, and
    // the sides move 15 units outwards, the left one to smaller x and the right one to larger x.
    mainStage()->setViewport(1024, 1152);
    area().refreshTeam(true);
    const float s = mainStage()->usableHeight() / HomeCharacterArea::kDesignHeight - 1.0f;
    // With s at 0 the expectations below would equal the unscaled values and prove nothing, so the
    // test stops here if the viewport change had no effect.
    ASSERT_GT(s, 0.0f);
    EXPECT_FLOAT_EQ(area().place(0)->getScaleX(), 1.0f + 0.7f * s);
    EXPECT_FLOAT_EQ(area().place(1)->getScaleX(), 1.0f + 0.1f * s);
    EXPECT_FLOAT_EQ(area().place(1)->getX(), leftX - 15.0f * s);
    EXPECT_FLOAT_EQ(area().place(2)->getX(), rightX + 15.0f * s);
}

TEST_F(HomeCharacterAreaTest, PendingInvitationsTakeTheFreeSlotsAndASentRequestAlwaysTakesSlotZero) {
    // No side character: the player's own invitations go to slots 0 and 1, the others to 2 and 3.
    holdRoom({member(kPlayer)}, {kPlayer, kMateA, kMateB, kMateC, kPlayer});
    EXPECT_TRUE(area().inviteShown(0));
    EXPECT_TRUE(area().inviteShown(1));
    EXPECT_TRUE(area().inviteShown(2));
    EXPECT_TRUE(area().inviteShown(3));
    // Five invitations meet four slots. The first and last name kPlayer and fill slots 0 and 1; of
    // the other three, kMateA and kMateB fill 2 and 3 in list order, and kMateC is left without a
    // slot.
    EXPECT_EQ(*area().inviteSlot(2)->firstId(), kMateA);
    EXPECT_EQ(*area().inviteSlot(3)->firstId(), kMateB);
    EXPECT_EQ(area().inviteSlot(0)->state(), InviteSlot::kInvitation);
    // A left character leaves only the right place's slots.
    holdRoom({member(kPlayer), member(kMateC)}, {kPlayer, kMateA});
    EXPECT_FALSE(area().inviteShown(0));
    EXPECT_FALSE(area().inviteShown(2));
    // Slots 0 and 2 belong to the left place and 1 and 3 to the right one. With the left place
    // taken, the player's own invitation moves to slot 1 and the one for kMateA to slot 3.
    EXPECT_TRUE(area().inviteShown(1));
    EXPECT_TRUE(area().inviteShown(3));
    EXPECT_FALSE(area().inviteSlot(0)->isVisible());
    // A sent request: slot 0 even though the left place is taken, and the invitations stay hidden.
    rooms->setInvitedPlayer(kMateB, String("B"));
    area().refreshTeam(true);
    EXPECT_TRUE(area().inviteShown(0));
    EXPECT_FALSE(area().inviteShown(1));
    EXPECT_FALSE(area().inviteShown(3));
    EXPECT_EQ(area().inviteSlot(0)->state(), InviteSlot::kRequest);
    // A request knows a single player, so there is no second id. The text kept by the slot is the
    // name that was passed to setInvitedPlayer.
    EXPECT_EQ(area().inviteSlot(0)->secondId(), nullptr);
    EXPECT_EQ(area().inviteSlot(0)->keptText(), String("B"));
}

// The team refresh decides the room buttons, and the per-frame rules keep its answer for the first one.
TEST_F(HomeCharacterAreaTest, TheTeamRefreshDecidesTheRoomButtonsAndTheFrameKeepsIt) {
    Button* first = screen->findRoleButton(kHomeRoomButton);
    Button* second = screen->findRoleButton(kHomeRoomButton2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Read from the screen instead of assumed, so the expectation for the second button holds
    // whether or not the home stage is open.
    const bool open = screen->isHomeStageOpen();
    // A mate on the left: the first button goes, the second stands while the second slot is free.
    holdRoom({member(kPlayer), member(kMateA)});
    screen->refreshTeam(true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(second->isVisible(), open && !area().inviteShown(1));
    // A step of zero length runs the per-frame rules without moving any timer, so a button that
    // reappeared here could only come from those rules.
    screen->update(0.0f);
    EXPECT_FALSE(first->isVisible()) << "the frame gives way to the team refresh";
    // The info buttons answer only where a view stands: the centre and the left, not the empty right.
    for (int place = 0; place < 3; ++place) {
        Button* info = screen->memberInfoButton(place);
        ASSERT_NE(info, nullptr) << place;
        EXPECT_EQ(info->isInteractive(), place < 2) << "info button " << place;
    }
    // A room request under way blocks every room button.
    rooms->createRequestPending = true;
    screen->refreshTeam(true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    // The context is reached through getInstance and is not owned by this fixture, so the flag is
    // put back rather than left set.
    rooms->createRequestPending = false;
}

TEST_F(HomeCharacterAreaTest, TheActionButtonWithdrawsWhatTheSlotShows) {
    holdRoom({member(kPlayer)}, {kMateA});
    // The slot is bound by reference and used again near the end, after further refreshes: a
    // refresh changes what a slot shows, not which object it is.
    InviteSlot& invitation = *area().inviteSlot(2);
    ASSERT_NE(invitation.actionButton(), nullptr);
    // Drops whatever the preparation sent, so that the next check sees the withdrawal alone.
    takeSent();
    invitation.onButtonPressed(*invitation.actionButton());
    EXPECT_EQ(takeSent(), std::vector<int32_t>{14367});
    // The id LongId(5, 21) is written into the fields as "5-21". Finding it shows that the message
    // names the player of the pressed slot.
    EXPECT_NE(std::string(rooms->lastSentFields.c_str()).find("5-21"), std::string::npos) << rooms->lastSentFields.c_str();

    rooms->setInvitedPlayer(kMateB, String("B"));
    area().refreshTeam(true);
    InviteSlot& request = *area().inviteSlot(0);
    // The same handler takes another path here because the slot is in the request state: it sends
    // a different type and also clears the invited player and the text kept in the context.
    request.onButtonPressed(*request.actionButton());
    EXPECT_EQ(takeSent(), std::vector<int32_t>{14880});
    EXPECT_EQ(rooms->invitedPlayerId(), nullptr);
    EXPECT_TRUE(rooms->invitedText.isEmpty());
    ASSERT_NE(home->controller()->homeScreen, nullptr);
    // This counter belongs to the controller's home screen. The earlier refreshes in this test
    // went straight to the area and did not raise it, so the 1 comes from the button press.
    EXPECT_EQ(home->controller()->homeScreen->teamRefreshes, 1) << "forgetting the request refreshes the home";
    // The slot follows the context only on a refresh, so the area is refreshed once more before
    // the slot is expected to be gone.
    area().refreshTeam(true);
    EXPECT_FALSE(area().inviteShown(0));
    // Another button, or a slot without an action child, sends nothing.
    InviteSlot bare(MovieClip::createEmpty());
    EXPECT_EQ(bare.actionButton(), nullptr);
    // The slot compares the pressed button with its own action button, so a real action button of
    // another slot has no effect on it.
    request.onButtonPressed(*invitation.actionButton());
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(HomeCharacterAreaTest, ViewsFindTheirBubbleAndHeaderOnlyBesideTheirHost) {
    // Without a host there is no place clip to search from, so both lookups come back null instead
    // of failing.
    MemberView loose(area(), nullptr, member(kMateA), 1);
    EXPECT_EQ(loose.bubbleClip(), nullptr);
    EXPECT_EQ(loose.headerClip(), nullptr);
    ASSERT_NE(area().view(0), nullptr);
    EXPECT_NE(area().view(0)->bubbleClip(), nullptr);
    EXPECT_NE(area().view(0)->headerClip(), nullptr);
    // The clip exists from the start but stays hidden as long as there is no message for the view.
    EXPECT_FALSE(area().view(0)->bubbleClip()->isVisible());
}

TEST_F(HomeCharacterAreaTest, TheModelIsRebuiltOnlyWhenTheCharacterOrSkinChanges) {
    const CharacterData* first = characterNamed("archer");
    const CharacterData* second = characterNamed("knight");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The model is built from the character's look. A sample row without one would make the build
    // counts below fail for a reason that has nothing to do with the view.
    ASSERT_NE(first->getDefaultAppearance(), nullptr);
    TeamRoom::Member shown = member(kMateA);
    shown.characterRow = first;
    MemberView view(area(), area().place(1), shown, 1);
    // The constructor already takes the member in and builds the first model, so counting starts
    // at 1. From then on setMember returns true when it builds a new model and false when it does
    // not.
    EXPECT_EQ(view.modelBuilds(), 1);
    ASSERT_NE(view.model(), nullptr);
    // The last constructor argument is the place, and the delay grows with it: place 1 waits 0.3.
    EXPECT_FLOAT_EQ(view.entryDelay(), 0.3f);
    EXPECT_FALSE(view.setMember(shown));
    EXPECT_EQ(view.modelBuilds(), 1);
    shown.characterRow = second;
    EXPECT_TRUE(view.setMember(shown));
    EXPECT_EQ(view.modelBuilds(), 2);
    shown.characterRow = nullptr;
    EXPECT_FALSE(view.setMember(shown)) << "no character, no model";
}

TEST_F(HomeCharacterAreaTest, IntrosWithinTheCooldownPlayOneVoiceAndNoneWhileTheRoomViewShows) {
    ASSERT_NE(home->controller(), nullptr);
    MemberView left(area(), area().place(1), member(kMateA), 1);
    MemberView right(area(), area().place(2), member(kMateB), 2);
    // The cooldown belongs to the area and is shared by its views, so it is set to a known value
    // before the first intro.
    area().voiceCooldown = 0.0f;
    left.playIntro(true);
    EXPECT_FLOAT_EQ(area().voiceCooldown, 1.5f);
    // Of the 1.5 set by the first intro, 0.5 is still left when the right view starts its own.
    // That view gives up its voice line, and the sum of both counts stays at 1.
    area().update(1.0f);
    right.playIntro(true);
    EXPECT_EQ(left.voicesPlayed() + right.voicesPlayed(), 1);
    EXPECT_EQ(left.lastAnimation(), MemberView::kIntroAnimation);
    // With false the view falls back to the idle animation, so the argument decides between
    // greeting and standing.
    right.playIntro(false);
    EXPECT_EQ(right.lastAnimation(), MemberView::kIdleAnimation);

    // More than a full cooldown of 1.5, so it runs out whatever was left, and the following check
    // shows that it stops at zero instead of going below.
    area().update(2.0f);
    ASSERT_FLOAT_EQ(area().voiceCooldown, 0.0f);
    TeamRoom room;
    room.members.push_back(member(kPlayer));
    screen->enterRoom(room, 0);
    // While the room view shows, no voice is played, yet the cooldown is started all the same.
    // Code that relies on the cooldown must not read it as proof that a voice was heard.
    right.playIntro(true);
    EXPECT_EQ(right.voicesPlayed(), 0);
    EXPECT_FLOAT_EQ(area().voiceCooldown, 1.5f);

    // The intro timer runs down in the update and starts the intro once.
    screen->leaveRoom();
    // Lets the cooldown started in the room view run out, since otherwise it would suppress the
    // voice expected from the timer.
    area().update(2.0f);
    left.setIntroTimer(0.1f);
    // Half of the 0.1 remains after this step, so the count is still the 1 from the direct call
    // above. The next step of 0.1 takes the timer to about -0.05, which starts the intro and
    // raises the count to 2. A negative timer stands for an intro already started.
    left.update(true, 0.05f);
    EXPECT_EQ(left.voicesPlayed(), 1);
    left.update(true, 0.1f);
    EXPECT_EQ(left.voicesPlayed(), 2);
    EXPECT_LT(left.introTimer(), 0.0f);
}

TEST_F(HomeCharacterAreaTest, TheBubbleShowsTheMembersNewestUnreadQuickMessage) {
    ASSERT_NE(quickRow("quick_ask"), nullptr);
    MemberView& own = *area().view(0);
    MovieClip& bubble = *own.bubbleClip();
    // Builds a quick message of kind 8. The identity is the number the read marker is compared
    // with, so tests choose it to lie before, at or after the marker.
    auto message = [](const LongId& sender, const char* row, int identity) {
        BubbleMessage m;
        m.kind = 8;
        m.sender = sender;
        m.row = quickRow(row);
        m.identityA = identity;
        return m;
    };
    // A question from the local player shows as plain text in the first field.
    area().bubbleLog.messages = {message(kPlayer, "quick_ask", 5)};
    own.refreshBubble(false);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleText);
    EXPECT_TRUE(bubble.isVisible());
    auto* first = dynamic_cast<TextField*>(bubble.getChildByName(homeName(kHomeBubbleText)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), String("ready?"));
    EXPECT_TRUE(first->isVisible());

    // Once the read marker stands at it, the bubble plays out to its last frame and then hides.
    area().bubbleLog.hasReadMarker = true;
    // The marker carries the identity 5 of the message and the index 0 of its position in the log,
    // so it stands exactly at the question shown above and nothing is left unread.
    area().bubbleLog.readMarkerA = 5;
    area().bubbleLog.readMarkerIndex = 0;
    own.refreshBubble(false);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleNone);
    EXPECT_TRUE(own.bubbleHiding());
    EXPECT_TRUE(bubble.isVisible());
    // Hiding is an animation: the refresh sets the last frame as the end of the range and leaves
    // the clip visible, and tickBubble hides it once that frame is reached.
    EXPECT_EQ(bubble.getRangeEnd(), bubble.getFrameCount() - 1);
    // Jumps to the end in place of playing the frames through, so a single tick is enough to
    // finish the hiding.
    bubble.gotoAndStop(bubble.getFrameCount() - 1);
    own.tickBubble();
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_FALSE(own.bubbleHiding());

    // A message older than the read marker never shows, whatever its kind; a newer one from another member
    // is not this view's.
    area().bubbleLog.messages = {message(kPlayer, "quick_greet", 3), message(kMateA, "quick_greet", 9)};
    // The marker still holds identity 5. The player's message 3 lies before it, and kMateA's
    // message 9 lies after it but has another sender, so neither reaches the centre view.
    area().bubbleLog.readMarkerIndex = 0;
    own.refreshBubble(false);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleNone);
    EXPECT_FALSE(bubble.isVisible());
}

TEST_F(HomeCharacterAreaTest, TheHeaderLabelShowsForReadyMembersAndForOthersByStatus) {
    // The member to judge is passed in, so one view can answer for the player and for others; the
    // member it holds itself does not matter to the result.
    const MemberView& view = *area().view(0);
    struct Case {
        LongId id;
        bool ready;
        int status;
        bool shows;
    };
    const Case cases[] = {
        {kPlayer, true, 1, true},  {kPlayer, false, 1, false}, {kMateA, false, 1, true},
        {kMateA, false, 2, false}, {kMateA, false, 3, false},  {kMateA, false, 17, false},
        {kMateA, true, 17, true},
    };
    // Ready wins over everything: even status 17 shows the label. When not ready, the local player
    // gets none at status 1, while another member gets it at status 1 but not at 2, 3 or 17.
    for (const Case& c : cases) {
        EXPECT_EQ(view.showsHeaderLabel(member(c.id, c.ready, c.status)), c.shows) << c.status << " " << c.ready;
    }
}

TEST_F(HomeCharacterAreaTest, TheFirstEligibleCandidateIsInvitedTheTargetFirst) {
    struct Case {
        const char* what;
        std::vector<InviteCandidate> candidates;
        bool targetAllowed;
        int chosen; // index, -1 none
    };
    // The braces fill the fields in their declared order, so the position of each true matters. A
    // candidate needs one of the flags after the id to be eligible; the fourth field marks one as
    // taken and the fifth as hidden. Adding a field in the middle would silently change these
    // values.
    InviteCandidate a{kMateA, true};
    InviteCandidate target{kMateB, true};
    InviteCandidate takenTarget{kMateB, true, false, true};
    InviteCandidate noFlags{kMateC};
    InviteCandidate hidden{kMateA, true, false, false, true};
    const std::vector<Case> cases = {
        {"the target second", {a, target}, false, 1},
        {"a taken target only when allowed", {a, takenTarget}, true, 1},
        {"a taken target refused", {takenTarget, a}, false, 1},
        {"neither flag", {noFlags}, false, -1},
        {"hidden", {hidden, noFlags}, false, -1},
    };
    // kMateB is the target in each case. In the first case it is chosen at index 1 although an
    // eligible candidate stands before it. In the third it is taken and not allowed, so the choice
    // falls to the ordinary candidate at index 1.
    for (const Case& c : cases) {
        InviteCandidateList list{c.candidates, kMateB, c.targetAllowed};
        const InviteCandidate* chosen = firstInviteCandidate(list);
        if (c.chosen < 0) {
            EXPECT_EQ(chosen, nullptr) << c.what;
        } else {
            // Compares addresses: the result points into the list's own vector and not to a copy,
            // so it is valid only as long as the list is alive and unchanged.
            EXPECT_EQ(chosen, &list.candidates[static_cast<size_t>(c.chosen)]) << c.what;
        }
    }
    int called = 0;
    InviteCandidateList list{{a, target}, kMateB, false};
    EXPECT_TRUE(inviteFirstCandidate(list, [&called] { ++called; }));
    EXPECT_EQ(called, 1);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(rooms->pendingInvitees.empty());
    EXPECT_EQ(rooms->pendingInvitees.back(), kMateB);
}

TEST_F(HomeCharacterAreaTest, ARoomChoiceGoesOutOnlyFromARoom) {
    // Clears what the screen's start may have sent, so the empty list below speaks for the refused
    // choice alone.
    takeSent();
    EXPECT_FALSE(requestRoomChoice(1));
    EXPECT_TRUE(takeSent().empty());
    holdRoom({member(kPlayer)});
    // The return value is left out here; what counts is the message. Its choice number travels in
    // the field valueA, as the search below shows.
    requestRoomChoice(2);
    EXPECT_EQ(takeSent(), std::vector<int32_t>{14354});
    EXPECT_NE(std::string(rooms->lastSentFields.c_str()).find("valueA=2"), std::string::npos)
        << rooms->lastSentFields.c_str();
}

TEST_F(HomeCharacterAreaTest, TheBadgeTellsGroupMatesWithoutAnEmblemFromOthers) {
    GroupState& group = GroupState::getInstance();
    // The group id must match the one in the joined and left messages below, as these name the
    // group they are about.
    test::enterGroup(group, LongId(9, 9));
    // The own group's details give the member list (empty); the mate joins it.
    auto details = makeCatalogueMessage(group_requests::kGroupDetailsType);
    ASSERT_NE(details, nullptr);
    details->fields().setNumber("ownGroup", 1);
    // Marks the member list as present without adding an entry. The group thus knows its list, and
    // that it is empty, before the mate joins.
    details->fields().record("profile").at("members").present = true;
    // release hands the message over to the MessagePtr, so the unique_ptr is null from here on and
    // must not be used again.
    MessagePtr own(details.release());
    group.handleMessage(own);
    auto joined = makeCatalogueMessage(group_requests::kMemberJoinedType);
    ASSERT_NE(joined, nullptr);
    joined->fields().setId("groupId", LongId(9, 9));
    joined->fields().record("member").setId("memberId", kMateA);
    MessagePtr message(joined.release());
    group.handleMessage(message);
    // A premise of the badge checks: if the mate had not been taken into the group, the label
    // below would be wrong for another reason than the view's.
    ASSERT_TRUE(group.hasMember(kMateA));

    MemberView mate(area(), area().place(1), member(kMateA), 1);
    MemberView other(area(), area().place(2), member(kMateB), 2);
    EXPECT_EQ(mate.badgeLabel(), nullptr) << "the badge waits for the view's first active frame";
    // The first active update works out the badge, even with a step as short as one frame.
    mate.update(true, 0.016f);
    other.update(true, 0.016f);
    EXPECT_STREQ(mate.badgeLabel(), kHomeBadgeGroupLabel);
    EXPECT_EQ(mate.emblem(), nullptr) << "the group has no emblem row";
    EXPECT_STREQ(other.badgeLabel(), kHomeBadgeOtherLabel);
    // The mate leaves the group; an inactive view leaves the badge as it was until its next active frame.
    auto left = makeCatalogueMessage(group_requests::kMemberLeftType);
    ASSERT_NE(left, nullptr);
    left->fields().setId("groupId", LongId(9, 9));
    left->fields().setId("memberId", kMateA);
    MessagePtr leave(left.release());
    group.handleMessage(leave);
    ASSERT_FALSE(group.hasMember(kMateA));
    // This call and the one after it use the same step and differ only in the active flag, so the
    // change of label can only be due to the view being active.
    mate.update(false, 2.0f);
    EXPECT_STREQ(mate.badgeLabel(), kHomeBadgeGroupLabel);
    mate.update(true, 2.0f);
    EXPECT_STREQ(mate.badgeLabel(), kHomeBadgeOtherLabel);
}

TEST_F(HomeCharacterAreaTest, SideEntriesStandOnTheirPlaceholdersAndAnEmptyOneHides) {
    TeamRoom::Member shown = member(kMateA);
    // Only entry 0 gets a row. Entry 1 stays empty, so one view shows both outcomes.
    shown.sideEntries[0] = quickRow("quick_hello");
    MemberView view(area(), area().place(1), shown, 1);
    MovieClip* first = area().place(1)->findMovieClip(homeName(kHomeSideCard1));
    MovieClip* second = area().place(1)->findMovieClip(homeName(kHomeSideCard2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(view.sideCard(0), nullptr);
    // The card is put beside the placeholder, in the same parent, and not inside it. For a filled
    // entry the placeholder remains visible, unlike the item places in the next test.
    EXPECT_EQ(view.sideCard(0)->getParent(), first->getParent());
    EXPECT_EQ(view.sideCard(0)->getDataRow(), shown.sideEntries[0]);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(view.sideCard(1), nullptr);
    EXPECT_FALSE(second->isVisible());
}

// A view's items of parameters 4 and 5 stand as display-only cards at their places in the character frame:
// the player's own view in style 2, another member's in style 11; an item taken away takes its card.
TEST_F(HomeCharacterAreaTest, TheItemsStandAsCardsInTheCharacterFrame) {
    // Both rows come from table 23. As above, the cast gives null for a missing row or one of
    // another type.
    const auto* gear = dynamic_cast<const Table23Data*>(DataTables::findInTable(String("knight_charge"), 23, nullptr));
    const auto* skin = dynamic_cast<const Table23Data*>(DataTables::findInTable(String("duelist_skin"), 23, nullptr));
    ASSERT_NE(gear, nullptr);
    ASSERT_NE(skin, nullptr);
    // Each round builds its own view on the same place, and the view is destroyed at the end of
    // the round, so the second one starts without the cards of the first.
    for (const LongId& id : {kPlayer, kMateA}) {
        SCOPED_TRACE(id == kPlayer ? "own" : "mate");
        TeamRoom::Member shown = member(id);
        // Index 0 belongs to the card of parameter 4 and index 1 to that of parameter 5; this
        // order is the same as in the places array below.
        shown.itemRows = {gear, skin};
        MemberView view(area(), area().place(1), shown, 1);
        MovieClip* frame = view.findSiblingClip(homeName(kHomeCharacterFrame));
        ASSERT_NE(frame, nullptr);
        const HomeRole places[2] = {kHomeItemCard4, kHomeItemCard5};
        for (int i = 0; i < 2; ++i) {
            const GearSlotCard* card = view.itemCard(i);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->item()->item(), i == 0 ? gear : skin);
            EXPECT_EQ(card->style(), id == kPlayer ? 2 : 11);
            EXPECT_TRUE(card->isDisplayOnly());
            // The card and its place share the frame as parent, which makes their x values
            // comparable. The place itself is hidden and serves only as the position.
            EXPECT_EQ(card->button()->getParent(), frame);
            const DisplayObject* place = frame->getChildByName(homeName(places[i]));
            ASSERT_NE(place, nullptr);
            EXPECT_FALSE(place->isVisible());
            EXPECT_FLOAT_EQ(card->button()->getX(), place->getX());
        }
        // Clearing one row must remove that card alone; the checks after it make sure the other
        // card keeps its item.
        view.setItemRow(0, nullptr);
        EXPECT_EQ(view.itemCard(0), nullptr);
        ASSERT_NE(view.itemCard(1), nullptr);
        EXPECT_EQ(view.itemCard(1)->item()->item(), skin);
    }
}

// A character's side choice changed by the home (its event carries the character and the slot): the views of
// that character take the context's choice for the slot; the side places only for a team, other characters
// never.
TEST_F(HomeCharacterAreaTest, AChangedSideChoiceReachesTheViewsOfItsCharacter) {
    const CharacterData* archer = characterNamed("archer");
    const CharacterData* knight = characterNamed("knight");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    const GameData* first = quickRow("quick_hello");
    ASSERT_NE(first, nullptr);
    TeamRoom::Member own = member(kPlayer);
    own.characterRow = archer;
    TeamRoom::Member mateA = member(kMateA);
    mateA.characterRow = archer;
    TeamRoom::Member mateB = member(kMateB);
    mateB.characterRow = knight;
    holdRoom({own, mateA, mateB});
    ASSERT_NE(area().view(1), nullptr);
    // Three members are in the room, but the size comes from the entry being played and not from
    // the room. This is what keeps the side places out of the change below.
    ASSERT_EQ(screen->teamSize(), 1) << "the fixture's entry is played alone";
    // The home hands out its context as const. The test writes the choice straight into it, so no
    // event is raised by the write and the views can learn of it only through the raise below.
    HomeContext& context = const_cast<HomeContext&>(*home->context());
    // The group's second row is the choice for slot 0 and its third row the one for slot 1, as the
    // expectations on sideEntries show.
    RowGroup& group = *context.findRowGroup(archer, true);
    group.second = nullptr;
    group.third = first;
    // The knight gets a choice as well, so the empty entry expected in the third view comes from
    // the event naming another character and not from a lack of data.
    context.findRowGroup(knight, true)->third = first;

    // The pair is the slot and the character: slot 1 of the archer.
    home->events().raise(HomeEventLists::kSlotItemChanged, {1, archer});
    EXPECT_EQ(area().view(0)->member().sideEntries[1], first);
    EXPECT_EQ(area().view(0)->member().sideEntries[0], nullptr) << "slot 0 is left alone";
    ASSERT_NE(area().view(0)->sideCard(1), nullptr);
    EXPECT_EQ(area().view(0)->sideCard(1)->getDataRow(), first);
    EXPECT_EQ(area().view(1)->member().sideEntries[1], nullptr) << "a side place of a solo entry";
    EXPECT_EQ(area().view(2)->member().sideEntries[1], nullptr) << "another character";

    // The delivery's change names no character: no view takes it.
    group.third = nullptr;
    // The context's choice is empty by now. The view still holding the old row shows that it did
    // not read the context again.
    home->events().raise(HomeEventLists::kSlotItemChanged, {1, nullptr});
    EXPECT_EQ(area().view(0)->member().sideEntries[1], first);
}

// The player's items of kind 4 or 5 changed: every view shows its character's owned item of that kind in
// the item slot of the kind; other kinds change nothing.
TEST_F(HomeCharacterAreaTest, AChangedItemKindReachesEveryViewsItemSlot) {
    const CharacterData* archer = characterNamed("archer");
    ASSERT_NE(archer, nullptr);
    // Stands in the item slots as a recognisable filler, so a slot that was written to can be told
    // from one that was left alone.
    const GameData* marker = quickRow("quick_hello");
    TeamRoom::Member own = member(kPlayer);
    own.characterRow = archer;
    own.itemRows = {marker, marker};
    TeamRoom::Member mate = member(kMateA);
    mate.itemRows = {marker, marker};
    holdRoom({own, mate});
    // Asks the player for the same item the views should find, so the test does not depend on
    // whether the sample player owns one. The check after it makes sure a change would be noticed.
    const GameData* owned = home->player()->findTable23Row(5, archer);
    ASSERT_NE(owned, marker);
    // Kind 4 maps to index 0 and kind 5 to index 1; 6 has no slot, so the filler stays.
    screen->onItemKindChanged(6);
    EXPECT_EQ(area().view(0)->member().itemRows[0], marker);
    screen->onItemKindChanged(5);
    EXPECT_EQ(area().view(0)->member().itemRows[1], owned);
    EXPECT_EQ(area().view(0)->member().itemRows[0], marker) << "the other kind's slot stays";
    // The mate was given no characterRow, so there is nothing to look up an item for, and its slot
    // is emptied rather than left with the filler.
    EXPECT_EQ(area().view(1)->member().itemRows[1], nullptr) << "a view without a character holds none";
}

TEST_F(HomeCharacterAreaTest, AMemberThatBecomesReadyPlaysTheBubbleSoundOnce) {
    TeamRoom::Member shown = member(kMateA);
    shown.characterRow = characterNamed("archer");
    MemberView view(area(), area().place(1), shown, 1);
    EXPECT_EQ(view.bubbleSounds(), 0);
    shown.isReady = true;
    // The sound belongs to the step from not ready to ready. The view compares the new member with
    // the one it held, so passing the same ready member again makes no sound.
    view.setMember(shown);
    EXPECT_EQ(view.bubbleSounds(), 1);
    // The character is unchanged, so no model is built and the delay set for place 1 is not
    // touched.
    EXPECT_FLOAT_EQ(view.entryDelay(), 0.3f) << "the delay of the first build stays";
    view.setMember(shown);
    EXPECT_EQ(view.bubbleSounds(), 1) << "still ready: no new sound";
}

TEST_F(HomeCharacterAreaTest, TheSendersNameIsEmptyOwnOrTheGivenName) {
    BubbleMessage message;
    message.sender = kMateA;
    EXPECT_TRUE(senderNameText(message).isEmpty());
    message.senderName = String("Mate");
    EXPECT_EQ(senderNameText(message), String("Mate"));
    message.sender = kPlayer;
    // The message still carries the name "Mate", but the local player's id takes precedence and
    // gives the sample text for oneself.
    EXPECT_EQ(senderNameText(message), String("You"));
    message.row = quickRow("quick_hello");
    EXPECT_FALSE(messageHasRowKind4(message));
    message.row = nullptr;
    EXPECT_FALSE(messageHasRowKind4(message));
}

// Does the same as the lambda in the bubble test above, for the tests from here on.
BubbleMessage quickMessage(const LongId& sender, const char* row, int identity) {
    BubbleMessage m;
    m.kind = 8;
    m.sender = sender;
    m.row = quickRow(row);
    m.identityA = identity;
    return m;
}

TEST_F(HomeCharacterAreaTest, TheModelStandsInASquareAsWideAsItsHost) {
    MovieClip* host = area().place(1)->findMovieClip(homeName(kHomeCharacterHost));
    ASSERT_NE(host, nullptr);
    // A tall host: the model keeps to its width on both sides.
    auto tall = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0, 0, 40, 400};
    tall->setItems({item});
    // The host gets a bare pointer and the unique_ptr keeps the shape, so it has to be removed at
    // the end of the test before the shape is destroyed.
    host->addChild(tall.get());
    // Measured after the shape was added and in the host's own coordinates, which are the ones the
    // model's bounds are compared with.
    const QuadRect hostBounds = host->getBoundsIn(host);
    const float width = hostBounds.right - hostBounds.left;
    ASSERT_GT(width, 0.0f);
    TeamRoom::Member shown = member(kMateA);
    shown.characterRow = characterNamed("archer");
    MemberView view(area(), area().place(1), shown, 1);
    ASSERT_NE(view.model(), nullptr);
    const QuadRect& model = view.model()->localBounds();
    EXPECT_FLOAT_EQ(model.right - model.left, width);
    EXPECT_FLOAT_EQ(model.bottom - model.top, width);
    // Confirms that the host really is taller than the model, without which the equal sides above
    // would say nothing.
    EXPECT_GT(hostBounds.bottom - hostBounds.top, width);
    host->removeChild(tall.get());
}

TEST_F(HomeCharacterAreaTest, PlainNotesStayOutOfTheBubbleUnlessTheSettingsLetThemIn) {
    // A premise, not the subject: if the settings let notes in, the expectations below would be
    // reversed.
    ASSERT_FALSE(bubbleShowsNotes()) << "the sample settings leave notes out";
    MemberView& own = *area().view(0);
    BubbleMessage note;
    note.kind = 2;
    note.sender = kPlayer;
    note.identityA = 4;
    // The note is the newest message, the quick message before it still shows.
    area().bubbleLog.messages = {quickMessage(kPlayer, "quick_greet", 3), note};
    // The log runs from old to new, so the note at the end would be the first choice. It is passed
    // over and the search goes on to the message before it.
    own.refreshBubble(false);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleText);
    auto* first = dynamic_cast<TextField*>(own.bubbleClip()->getChildByName(homeName(kHomeBubbleText)));
    ASSERT_NE(first, nullptr);
    // The kind alone would not show which message was taken, so the text is compared with the one
    // for notes.
    EXPECT_NE(first->getText(), localizedTextOr("home_member_note", ""));
    area().bubbleLog.messages = {note};
    own.refreshBubble(false);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleNone);
}

TEST_F(HomeCharacterAreaTest, ABubbleWithoutItsTextIsLeftAsItWas) {
    MemberView& own = *area().view(0);
    MovieClip& bubble = *own.bubbleClip();
    area().bubbleLog.messages = {quickMessage(kPlayer, "quick_ask", 5)};
    own.refreshBubble(false);
    ASSERT_TRUE(bubble.isVisible());
    // Puts the clip on a frame that can be recognised later. If the refresh started the hiding, or
    // restarted the clip, the frame check at the end could show it.
    bubble.gotoAndStop(1);
    DisplayObject* text = bubble.getChildByName(homeName(kHomeBubbleText));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(bubble.removeChild(text));
    const std::unique_ptr<DisplayObject> removed(text); // the clip let it go: the test owns it now
    area().bubbleLog.messages.clear();
    // An empty log would normally start playing the bubble out. Without its text field the view
    // still notes that it shows nothing, but it does not touch the clip, so the bubble remains
    // visible and no hiding is under way.
    own.refreshBubble(false);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleNone);
    EXPECT_FALSE(own.bubbleHiding());
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.getCurrentFrame(), 1);
}

TEST_F(HomeCharacterAreaTest, NewModelsGreetAfterTheirPlacesDelayWithOneVoiceLine) {
    ASSERT_NE(home->controller(), nullptr);
    std::vector<TeamRoom::Member> members = {member(kPlayer), member(kMateA), member(kMateB)};
    for (TeamRoom::Member& m : members) {
        // A character with a look is needed, since it is the building of a new model that sets the
        // intro timer.
        m.characterRow = characterNamed("knight");
    }
    area().voiceCooldown = 0.0f;
    holdRoom(members);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(area().view(i), nullptr);
        // The centre starts at 0 and each side place waits one step more than the place before it,
        // so the greetings do not start together.
        EXPECT_FLOAT_EQ(area().view(i)->introTimer(), static_cast<float>(i) * MemberView::kEntryDelayStep) << i;
    }
    // Ten steps of 0.1 make one second. With the 0.3 seen above for place 1 and twice that for
    // place 2, all the timers have run out by then, while the cooldown of 1.5 started by the first
    // voice is still running.
    for (int frame = 0; frame < 10; ++frame) {
        area().update(0.1f);
    }
    int voices = 0;
    for (int i = 0; i < 3; ++i) {
        voices += area().view(i)->voicesPlayed();
        EXPECT_EQ(area().view(i)->lastAnimation(), MemberView::kIntroAnimation) << i;
        EXPECT_LT(area().view(i)->introTimer(), 0.0f) << i;
    }
    EXPECT_EQ(voices, 1) << "the three intros start within the cooldown";
}

TEST_F(HomeCharacterAreaTest, TheSecondAnswerDeclinesTheQuestionAndEitherHidesBoth) {
    holdRoom({member(kPlayer), member(kMateA)});
    MemberView& mate = *area().view(1);
    Button* accept = mate.answerButton(0);
    Button* decline = mate.answerButton(1);
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(decline, nullptr);
    // The press is therefore sent through the screen below, the way a real one arrives, and the
    // screen has to pass it on to the right view.
    EXPECT_EQ(accept->getListener(), screen.get()) << "the view's buttons report to the home screen";
    // The question comes from the mate and is shown in the mate's own view, which is what gives
    // the second answer something to decline.
    area().bubbleLog.messages = {quickMessage(kMateA, "quick_ask", 5)};
    mate.refreshBubble(false);
    takeSent();
    const struct {
        Button* pressed;
        std::vector<int32_t> sent;
    } cases[] = {{accept, {}}, {decline, {14778}}};
    for (const auto& c : cases) {
        // A press hides both buttons, so they are shown again by hand before each case; otherwise
        // the second case would find them hidden already.
        accept->setVisible(true);
        decline->setVisible(true);
        screen->onButtonPressed(*c.pressed);
        EXPECT_EQ(takeSent(), c.sent);
        EXPECT_FALSE(accept->isVisible());
        EXPECT_FALSE(decline->isVisible());
    }
    // Under a message that asks nothing the second button sends nothing.
    area().bubbleLog.messages = {quickMessage(kMateA, "quick_greet", 6)};
    mate.refreshBubble(false);
    // The same button as before, but what it sends depends on the message the bubble shows at the
    // time of the press.
    screen->onButtonPressed(*decline);
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(HomeCharacterAreaTest, TheScreensUpdateRefreshesTheBubblesWhenTheMessageLogMoves) {
    // The panel and its list may already exist, so each is created only when missing and an
    // existing one is used as it is.
    LazyPanel* panel = getLazyPanelB();
    if (panel == nullptr) {
        panel = &createLazyPanelB();
    }
    if (panel->teamPart == nullptr) {
        panel->teamPart = std::make_unique<LazyStreamList>();
    }
    MemberView& own = *area().view(0);
    // Lets the screen take note of where the log stands now, so that only a later move counts as a
    // change.
    screen->update(0.0f);
    area().bubbleLog.messages = {quickMessage(kPlayer, "quick_ask", 5)};
    screen->update(0.0f);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleNone) << "the log has not moved";
    // Both numbers are moved together, so the test leaves open which of them the screen watches.
    // The messages themselves were already there during the update before, which did not look at
    // them.
    panel->teamPart->lastIndex += 1;
    panel->teamPart->readCount += 1;
    screen->update(0.0f);
    EXPECT_EQ(own.bubbleKind(), MemberView::kBubbleText);
}

// Needs no running home, so it is a plain TEST without the fixture. A null group counts as no
// difference and no shortfall.
TEST(GroupValues, TheShortfallIsTheNegatedDifferenceWhenNotAbove0) {
    EXPECT_EQ(groupValueDifference(nullptr), 0);
    EXPECT_EQ(groupShortfall(nullptr), 0);
    const struct {
        int32_t difference;
        int32_t shortfall;
    } cases[] = {{-3, 3}, {0, 0}, {2, 0}, {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases) {
        // A difference of -3 gives a shortfall of 3, while 0 and 2 give 0. Negating the smallest
        // int32_t, -2147483648, would overflow, because 2147483648 does not fit; the result is
        // held at the largest value, 2147483647.
        EXPECT_EQ(groupShortfallOf(c.difference), c.shortfall) << c.difference;
    }
}

} // namespace
} // namespace ql::character_area_test
