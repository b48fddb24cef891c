/*
 * Drives the home UI context with server messages and checks the state it keeps, the popups and
 * views it shows and the message types it sends back. Builder functions turn a small description
 * into a message that has been encoded and decoded again, and the fixture's receive() passes it to
 * the context. Tests that need a running home call enterHome() first, which builds a ManagedHome
 * around a session and a mode manager; the others show what happens without one. The context, the
 * popup manager, the mode manager pointer and the selected language row are shared globals, so the
 * fixture and several tests reset or restore them. The last part covers share links, the Kakao
 * invitation and the stream entries that arrive through the session.
 */
#include "app/HomeUiContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "TestSupport.h"
#include "core/LocalizedText.h"
#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/KakaoBridge.h"
#include "app/KakaoController.h"
#include "port/kakao/KakaoGameSdk.h"
#include "app/GameInstance.h"
#include "app/GroupEntryLists.h"
#include "app/PlayerPopup.h"
#include "app/LazyPanel.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/RequestPopup.h"
#include "app/ShareLinks.h"
#include "app/SoundManager.h"
#include "app/TeamDraftPopup.h"
#include "app/TeamRoom.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "app/WebContentPopup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/SelectedGameData.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/HomeDataMessage.h"
#include "net/MessageManager.h"
#include "port/device/DeviceInfo.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

// The same id is given to the player state of ManagedHome, so a room member, invitation or join
// request that carries it counts as the local player. The mates share a high part that differs
// from it, which keeps the ids from matching by accident.
const LongId kOwnId(1, 100000);
const LongId kMateA(5, 1);
const LongId kMateB(5, 2);
const LongId kMateC(5, 3);

// Plain description of a room that roomMessage() turns into a message. The defaults give an empty
// room of kind 0 with no mode row. A member's default state of 3 equals the activity state that
// the home itself has, so such a room gives no reason to report the activity again.
struct RoomShape {
    int32_t kind = 0;
    LongId id{9, 1};
    // Members in order: id, leader flag, reported activity state.
    struct Member {
        LongId id;
        bool leader = false;
        int32_t state = 3;
        const char* name = "Mate";
    };
    std::vector<Member> members;
    std::vector<LongId> invites;
    std::vector<std::pair<LongId, LongId>> requests; // requester, addressed member
    // A negative index leaves the row out of the message altogether. Zero is a real index, the
    // first row of the table, so it can't stand for "no mode".
    int modeRow = -1;                                // index in table 48
    int32_t eventValue = 0;
    int32_t slotId = 0;
};

// A 24124 as the server sends it: encoded, then decoded from its bytes.
MessagePtr roomMessage(const RoomShape& shape) {
    auto message = makeCatalogueMessage(24124);
    // A reference into the message's own fields, so everything set below lands in the message
    // without being copied back.
    FieldRecord& room = message->fields().record("party");
    room.setNumber("kind", shape.kind);
    room.setNumber("valueA", 3);
    room.setId("partyId", shape.id);
    room.setNumber("valueC", shape.eventValue);
    room.setNumber("valueD", shape.slotId);
    if (shape.modeRow >= 0) {
        // The message carries the row's global id and not its index, so the index is looked up
        // here first. The result is dereferenced at once, which means the shape may name existing
        // rows only.
        room.setNumber("row", DataTables::getRow(48, shape.modeRow)->getGlobalId());
    }
    // The list is marked as present before the loop, so a shape without members still sends an
    // empty list and not a missing one. The invitations and the requests below are handled in the
    // same way.
    room.at("members").present = true;
    for (const RoomShape::Member& m : shape.members) {
        FieldRecord& member = room.append("members");
        // The leader flag travels in the field named "ready": 1 makes the member the one that
        // findLeader() returns, 0 an ordinary member.
        member.setNumber("ready", m.leader ? 1 : 0);
        member.setId("playerId", m.id);
        member.setNumber("m1", m.state);
        namedRowRefs(member.record("names"))->name = String(m.name);
    }
    room.at("invitations").present = true;
    for (const LongId& invited : shape.invites) {
        FieldRecord& invite = room.append("invitations");
        // The invited player goes into the from-field and the local player into the to-field.
        // TeamRoom::findInvite() looks for the first of the two, as the test that reads the room
        // from bytes shows.
        invite.setId("fromId", invited);
        invite.setId("toId", kOwnId);
        invite.setText("text", String("Invited"));
    }
    room.at("requests").present = true;
    for (const auto& [requester, addressed] : shape.requests) {
        FieldRecord& request = room.append("requests");
        // A request holds two ids that are easy to mix up: the one who asks and the member who is
        // asked. findJoinRequest() searches by the second, so swapping them here would make the
        // lookups miss.
        request.setId("fromId", requester);
        request.setId("toId", addressed);
        PlayerInfo* info = playerProfile(request.record("profile"));
        info->id = std::make_unique<LongId>(requester);
        info->texts[0] = std::make_unique<String>("Asker");
    }
    // Encoding has to come before the clone, because the copy is read back from the encoded bytes.
    // Fields set after this line would not reach the returned message.
    message->encode();
    MessagePtr decoded = MessageManager::cloneMessage(*message);
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and can't be
    // used in a function that returns one. A null result goes on to receive(), whose own ASSERT
    // stops it before it is dereferenced.
    EXPECT_NE(decoded, nullptr);
    return decoded;
}

// Shortcut for messages with few fields: the callback sets them on a fresh message of the type,
// which then takes the same way through encoded bytes as a room does. An empty callback gives a
// message with every field at its default.
MessagePtr simpleMessage(int32_t type, const std::function<void(FieldRecord&)>& fill) {
    auto message = makeCatalogueMessage(type);
    fill(message->fields());
    message->encode();
    return MessageManager::cloneMessage(*message);
}

// Action 1 brings an invitation and action 0 withdraws it; the two are matched by the room id. The
// inviter has a default, so only the test about a missing inviter passes one.
MessagePtr invitationMessage(int32_t action, const LongId& room, int32_t kind, const char* name,
                             const LongId& inviter = LongId(7, 7)) {
    return simpleMessage(24589, [&](FieldRecord& fields) {
        fields.setNumber("kind", action);
        FieldRecord& invitation = fields.record("invitation");
        // The room's id goes into the field named "inviterId". The player who invites is found in
        // the profile instead, as its id.
        invitation.setId("inviterId", room);
        PlayerInfo* info = playerProfile(invitation.record("profile"));
        info->id = std::make_unique<LongId>(inviter);
        info->texts[0] = std::make_unique<String>(name);
        info->values[1] = kind;
    });
}

// Collects the texts of the floating slots whose clip is still playing, in slot order. Slots that
// were never used or whose clip has ended are skipped, and without a popup manager the result is
// empty, so a test can compare the whole list with what it expects.
std::vector<std::string> floatingTexts() {
    std::vector<std::string> texts;
    PopupManager* popups = PopupManager::findInstance();
    for (int i = 0; popups != nullptr && i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = popups->floatingSlot(i);
        if (slot.clip != nullptr && slot.clip->isPlaying()) {
            texts.emplace_back(slot.clip->getText().c_str());
        }
    }
    return texts;
}

int countType(const std::vector<int32_t>& types, int32_t type) {
    return static_cast<int>(std::count(types.begin(), types.end(), type));
}

// The home mode as the game runs it: current in the game's mode manager, over home data of the test.
struct ManagedHome {
    // Builds the home the way a login does: the home data message is assembled, the session
    // receives it, and the mode manager then switches to a home mode made by the factory. The
    // optional callback changes the home model before it is moved into the message, which is the
    // last moment at which the test still owns it.
    explicit ManagedHome(const std::function<void(HomeModel&)>& fill = nullptr)
        : session(ConnectionSettings{}, ClientVersion{}) {
        auto message = makeMessage<Message24101>();
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        auto model = std::make_unique<HomeModel>();
        if (fill) {
            fill(*model);
        }
        context->setModel(std::move(model));
        message->body().setContext(std::move(context));
        auto player = std::make_unique<PlayerState>();
        player->playerId = kOwnId;
        message->body().setPlayerState(std::move(player));
        setModeManager(&manager); // it holds the home data
        // The session is put straight into the logged-in state, with no connection or login
        // exchange before it. This has to be done before the home data message is passed in on the
        // next line.
        session.loading().state = LoadingState::kLoggedIn;
        session.onMessage(std::move(message));
        // The factory must be in place before switchMode() asks for a home. It captures this
        // object, so ManagedHome must stay at one address while the factory is set; the fixture
        // holds it by pointer for that reason.
        ModeManager::setModeFactory(ModeKind::kHome, [this](ModeManager&) { return std::make_unique<HomeMode>(&session); });
        manager.setPendingKind(ModeKind::kHome);
        manager.switchMode();
        // Loading runs in steps, so the home isn't ready right after the switch. The limit of ten
        // steps ends the loop even if the home never gets ready, and enterHome() then fails on its
        // isReady() check where an open loop would hang.
        for (int i = 0; i < 10 && home() != nullptr && !home()->isReady(); ++i) {
            home()->loadStep(0.016f);
        }
    }
    // Takes back both globals the constructor set. The mode manager pointer and the factory would
    // otherwise still refer to this object after it is gone, and the next test would run into
    // them.
    ~ManagedHome() {
        std::unique_ptr<Mode> none;
        setModeManager(nullptr);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }
    // The cast relies on the factory above, which makes nothing but HomeMode for the home kind.
    // Before the switch, or if it failed, the result is null, and callers have to allow for that.
    HomeMode* home() const { return static_cast<HomeMode*>(manager.currentHomeMode()); }
    HomeScreenHolder* holder() const { return home() != nullptr ? home()->controller() : nullptr; }

    // The order of these two members matters. Members are destroyed in reverse order, so the
    // manager goes first and the session, which the home mode was given a pointer to, is still
    // alive at that time.
    ClientSession session;
    ModeManager manager;
};

class HomeUiContextTest : public test::AppSampleDataTest {
protected:
    // Starts from a new popup manager and no context, then drops the remembered slot choice, since
    // that is read once and would otherwise carry over from an earlier test.
    void SetUp() override {
        PopupManager::createInstance();
        HomeUiContext::deleteInstance();
        resetSlotChoice();
    }
    // Goes from the user to the used: the home first, then the context, then the popup manager
    // that both of them show popups in.
    void TearDown() override {
        home_.reset();
        HomeUiContext::deleteInstance();
        PopupManager::destroyInstance();
    }
    // Fetches the instance anew on every call, and that is on purpose: tests call deleteInstance()
    // in the middle and expect the next call to give a blank context. A reference kept across such
    // a deletion would dangle.
    HomeUiContext& context() { return HomeUiContext::getInstance(); }
    // Call home_.reset() first if a home already exists. The new home is built before the
    // assignment destroys the old one, so the old destructor would otherwise clear the mode
    // manager pointer and the factory that the new one has just set.
    void enterHome(const std::function<void(HomeModel&)>& fill = nullptr) {
        home_ = std::make_unique<ManagedHome>(fill);
        ASSERT_NE(home_->home(), nullptr);
        ASSERT_TRUE(home_->home()->isReady());
        ASSERT_NE(home_->holder(), nullptr);
    }
    // Passes the message directly to the context, without the session, and demands that the
    // context reports it as handled. A failed ASSERT in here ends this helper but not the test
    // that called it, so the checks after the call still run.
    void receive(MessagePtr message) {
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(context().handleMessage(*message));
    }
    std::unique_ptr<ManagedHome> home_;
};

// In the running home the state script carries the linked settings' fourth head value and the player's
// unlocked table-23 rows by name; outside the home those members are left out.
TEST_F(HomeUiContextTest, TheStateScriptCarriesTheHomesSettingsValueAndUnlockedRows) {
    // Taken before enterHome(), as this is the case without a home. The two members must be
    // missing altogether; an empty list or a zero would not do.
    const std::string outside = buildStateScript(false).c_str();
    EXPECT_EQ(outside.find("\"homeValue\""), std::string::npos);
    EXPECT_EQ(outside.find("\"entries\""), std::string::npos);
    enterHome();
    auto* homeContext = const_cast<HomeContext*>(home_->home()->context());
    ASSERT_NE(homeContext->getLinkedContext(), nullptr);
    homeContext->getLinkedContext()->headValues[3] = 4321;
    const GameData* first = DataTables::getRow(23, 0);
    const GameData* second = DataTables::getRow(23, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string script = buildStateScript(false).c_str();
    EXPECT_NE(script.find("\"homeValue\":4321"), std::string::npos) << script;
    // In the home the list is present even when nothing is unlocked, as an empty array. That is
    // how a reader of the script can tell "no rows" from "no home".
    EXPECT_NE(script.find("\"entries\":[]"), std::string::npos) << script;
    homeContext->rows = {first, second};
    script = buildStateScript(false).c_str();
    // Spells out the exact text for two rows, so the check covers the order as well: the rows must
    // appear as they stand in the context's list.
    const std::string expected = std::string("\"entries\":[{\"name\":\"") + first->getName().c_str() +
                                 "\"},{\"name\":\"" + second->getName().c_str() + "\"}]";
    EXPECT_NE(script.find(expected), std::string::npos) << script;
}

// The feature member follows configuration value 15 itself (not bit 15 of value 28), and the player member
// the player state's count.
TEST_F(HomeUiContextTest, TheStateScriptTellsConfigurationValue15AndWhetherThePlayerCountIsAboveZero) {
    enterHome();
    HomeSettings* settings = const_cast<HomeContext*>(home_->home()->context())->getLinkedContext();
    auto* player = const_cast<PlayerState*>(home_->home()->player());
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(player, nullptr);
    // The last two rows are the ones that separate the rules. With value 15 at 0 and value 28 at 1
    // << 15, or at -1 with all its bits set, the feature must still be false. A count of -1 must
    // read as false too, so the test is for above zero and not for nonzero.
    struct Case {
        int32_t value15;
        int32_t value28;
        int32_t count;
        const char* feature;
        const char* players;
    } cases[] = {
        {0, 0, 0, "\"feature15\":false", "\"players\":false"},
        {1, 0, 1, "\"feature15\":true", "\"players\":true"},
        {3, 0, 5, "\"feature15\":true", "\"players\":true"},
        {0, 1 << 15, -1, "\"feature15\":false", "\"players\":false"},
        {0, -1, 0, "\"feature15\":false", "\"players\":false"},
    };
    player->name = String("Named");
    for (const Case& c : cases) {
        // Both values are removed before they are added, so a case sees its own pair and nothing
        // left by the case before it.
        settings->removeConfigValue(15);
        settings->removeConfigValue(28);
        settings->addConfigValue(15, c.value15);
        settings->addConfigValue(28, c.value28);
        player->counterC = c.count;
        const std::string script = buildStateScript(false).c_str();
        EXPECT_NE(script.find(c.feature), std::string::npos) << c.value15 << " " << c.value28 << ": " << script;
        EXPECT_NE(script.find(c.players), std::string::npos) << c.count << ": " << script;
    }
}

// With no launch text kept, the pages get the fixed text only where the selected language row allows it,
// else the empty text.
TEST_F(HomeUiContextTest, TheKeptTextFallsBackToTheFixedTextOnlyWhereTheSelectedRowAllowsIt) {
    enterHome();
    // The fallback applies only when no launch text was kept, and here there is no game instance
    // at all that could hold one.
    ASSERT_EQ(GameInstance::current(), nullptr);
    // The selected row is global state that outlives this test, so it is remembered here and put
    // back after the loop.
    const GameData* before = getSelectedGameData();
    struct Case {
        const char* row; // a table-1 row name, null for none selected
        const char* kept;
    } cases[] = {
        {"EN", "\"kept\":\"none\"}"}, // the sample's English row allows it
        {"DE", "\"kept\":\"\"}"},
        {nullptr, "\"kept\":\"\"}"},
    };
    for (const Case& c : cases) {
        const GameData* row = c.row != nullptr ? DataTables::findInTable(String(c.row), 1, nullptr) : nullptr;
        if (c.row != nullptr) {
            ASSERT_NE(row, nullptr) << c.row;
        }
        setSelectedGameData(row);
        const std::string script = buildStateScript(false).c_str();
        EXPECT_NE(script.find(c.kept), std::string::npos) << (c.row != nullptr ? c.row : "none") << ": " << script;
    }
    setSelectedGameData(before);
}

TEST_F(HomeUiContextTest, TheRoomIsReadFromTheServersBytes) {
    RoomShape shape;
    shape.kind = 1;
    shape.members = {{kMateA, true, 5, "Leader"}, {kOwnId, false, 3, "Me"}};
    shape.invites = {kMateB};
    // Two requests to two different members, so that a lookup by the local player has to pass over
    // the first one. With a single request, a search that just returned the first entry would look
    // right.
    shape.requests = {{kMateC, kMateA}, {kMateB, kOwnId}};
    shape.modeRow = 2; // showdown: mode kind 6
    shape.eventValue = 40;
    shape.slotId = 7;
    MessagePtr message = roomMessage(shape);
    auto& catalogue = static_cast<CatalogueMessage&>(*message);
    std::unique_ptr<TeamRoom> room = TeamRoom::fromRecord(catalogue.fields().record("party"));
    EXPECT_EQ(room->kind, 1);
    EXPECT_EQ(room->maxMembers, 3);
    EXPECT_EQ(room->id, shape.id);
    ASSERT_EQ(room->members.size(), 2u);
    EXPECT_EQ(room->findLeader()->name, String("Leader"));
    EXPECT_EQ(room->findMember(kOwnId)->activityState, 3);
    EXPECT_NE(room->findInvite(kMateB), nullptr);
    EXPECT_EQ(room->findInvite(kMateA), nullptr);
    // The first request addressed to the member; its profile came with it.
    const TeamJoinRequest* request = room->findJoinRequest(kOwnId);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->requesterId, kMateB);
    ASSERT_NE(request->requester, nullptr);
    EXPECT_EQ(*request->requester->texts[0], String("Asker"));
    // This mate sent a request but none is addressed to him, so the lookup finds nothing. It shows
    // that the search goes by the member asked and not by the one asking.
    EXPECT_EQ(room->findJoinRequest(kMateB), nullptr);
    EXPECT_EQ(room->getModeKind(), 6);
    // The local choice starts at the server's and goes back to it.
    EXPECT_EQ(room->localEventValue, 40);
    // The local slot is moved from 7 to 2 and the revert has to bring back 7, the value the server
    // sent, and not a zero or the last local one.
    room->localSlotId = 2;
    room->revertLocalChoice();
    EXPECT_EQ(room->localSlotId, 7);
}

// Two rooms differ if just one of them has a mode row, whatever kind is asked for, or if just one
// of the two rows is of that kind. Duo against duel differs for kind 9, since only duo is of it.
// Duel against team doesn't, although the rows differ, because neither is of kind 9.
TEST_F(HomeUiContextTest, RoomsDifferInAModeKindByReferenceOrByExactlyOneKind) {
    const struct {
        int rowA; // index in table 48 (duel 0, team 1, showdown 6, duo 9); -1 none
        int rowB;
        int32_t kind;
        bool differs;
    } cases[] = {
        {-1, -1, 9, false}, {-1, 0, 9, true}, {0, -1, 0, true}, // one reference only
        {3, 0, 9, true},    {3, 3, 9, false}, {0, 1, 9, false}, // both or neither is of the kind
    };
    for (const auto& c : cases) {
        TeamRoom a;
        TeamRoom b;
        a.modeRow = c.rowA >= 0 ? DataTables::getRow(48, c.rowA) : nullptr;
        b.modeRow = c.rowB >= 0 ? DataTables::getRow(48, c.rowB) : nullptr;
        EXPECT_EQ(TeamRoom::differsInModeKind(a, b, c.kind), c.differs) << c.rowA << " " << c.rowB << " " << c.kind;
    }
}

TEST_F(HomeUiContextTest, TheSameRoomAgainOnlyShowsItAndADifferentRoomStartsOver) {
    enterHome();
    HomeScreenHolder& holder = *home_->holder();
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}, {kMateA, false, 3, "A"}};
    receive(roomMessage(shape));
    EXPECT_TRUE(holder.socialListDirty);
    EXPECT_TRUE(holder.isTeamRoomViewShown());
    EXPECT_EQ(holder.homeScreen->roomView.members, 2);
    EXPECT_EQ(context().announcedMembers.size(), 2u); // present members are not announced
    ASSERT_NE(context().lastRoomId, nullptr);

    // The same room, the same members and invites: handed to the view again, the list stays as it is.
    holder.socialListDirty = false;
    // The view counts how often it was shown, so the check below compares with this number and not
    // with a fixed one.
    const int shows = holder.homeScreen->roomView.shows;
    // Any message will do as a marker in the log. It tells later whether the log was kept (size 1)
    // or started over (empty).
    context().roomMessages->push_back(simpleMessage(24125, [](FieldRecord&) {}));
    receive(roomMessage(shape));
    EXPECT_FALSE(holder.socialListDirty);
    EXPECT_EQ(holder.homeScreen->roomView.shows, shows + 1);
    EXPECT_EQ(context().roomMessages->size(), 1u); // the room's log is kept

    // A member more: the list is marked, the log still kept (same room).
    shape.members.push_back({kMateB, false, 3, "B"});
    receive(roomMessage(shape));
    EXPECT_TRUE(holder.socialListDirty);
    EXPECT_EQ(context().roomMessages->size(), 1u);
    EXPECT_EQ(context().announcedMembers.size(), 2u); // B is still to be announced

    // Another room, in which the player last reported another activity: everything bound to the room
    // starts over and the activity goes out again.
    RoomShape other;
    other.id = LongId(9, 2);
    other.members = {{kOwnId, true, 12, "Me"}, {kMateC, false, 3, "C"}};
    // Cleared by hand, so that a true value afterwards can only come from the next message.
    context().forceActivityReport = false;
    receive(roomMessage(other));
    EXPECT_TRUE(context().roomMessages->empty());
    EXPECT_EQ(context().announcedMembers, (std::vector<LongId>{kOwnId, kMateC}));
    EXPECT_TRUE(context().forceActivityReport); // 12 reported, 3 now (the home)
    EXPECT_EQ(*context().lastRoomId, other.id);
}

TEST_F(HomeUiContextTest, AKindOneRoomBringsItsViewBackWhenNothingCoversTheHome) {
    enterHome();
    HomeScreenHolder& holder = *home_->holder();
    PopupManager& popups = *PopupManager::findInstance();
    RoomShape shape;
    shape.kind = 1;
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    EXPECT_EQ(holder.homeScreen->roomView.rebuilds, 1); // a new kind-1 room is built, not only shown
    // Takes the view down while the room itself is still held, which is the state the context's
    // frame update has to repair for a kind-1 room.
    holder.resetTeamRoomView();
    popups.showPopup(std::make_unique<QuestionPopup>(String("t"), String("m"), [] {}), true);
    context().update(0.016f);
    EXPECT_FALSE(holder.isTeamRoomViewShown()); // covered by a popup
    // closeAll() only starts the closing. The long update lets it run to its end, so that no popup
    // is on top any more; other tests use the same pair of calls for a clean start.
    popups.closeAll();
    popups.update(5.0f);
    ASSERT_EQ(popups.getTopPopup(), nullptr);
    context().update(0.016f);
    EXPECT_TRUE(holder.isTeamRoomViewShown());
    EXPECT_EQ(holder.homeScreen->roomView.rebuilds, 2);
    // A kind-0 room does not come back by itself.
    HomeUiContext::deleteInstance();
    shape.kind = 0;
    shape.id = LongId(9, 5);
    receive(roomMessage(shape));
    holder.resetTeamRoomView();
    context().update(0.016f);
    EXPECT_FALSE(holder.isTeamRoomViewShown());
}

TEST_F(HomeUiContextTest, EnteringSomebodyElsesRoomForgetsTheJoinTargetAndClosesPopups) {
    enterHome();
    PopupManager& popups = *PopupManager::findInstance();
    context().joinTarget = std::make_unique<LongId>(kMateA);
    context().joinTargetName = String("A");
    popups.showPopup(std::make_unique<QuestionPopup>(String("t"), String("m"), [] {}), true);
    RoomShape shape;
    // The mate is the leader here and the local player an ordinary member, which is what makes
    // this somebody else's room.
    shape.members = {{kMateA, true, 3, "A"}, {kOwnId, false, 3, "Me"}};
    receive(roomMessage(shape));
    EXPECT_EQ(context().joinTarget, nullptr);
    EXPECT_TRUE(context().joinTargetName.isEmpty());
    ASSERT_NE(popups.getTopPopup(), nullptr);
    // Either state is accepted, since a popup that was told to close may still be the top one
    // while its closing runs.
    EXPECT_TRUE(popups.getTopPopup()->isClosing() || popups.getTopPopup()->isClosed());
}

// The leave button goes out only while a room is held; it forgets the join target but keeps the room
// until the server ends it.
TEST_F(HomeUiContextTest, TheLeaveButtonNeedsARoomAndForgetsTheJoinTarget) {
    enterHome();
    // Without a room the call returns false and, as the next line checks, sends nothing at all.
    EXPECT_FALSE(context().leaveParty());
    EXPECT_TRUE(context().sentTypes.empty());
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}, {kMateA, false, 3, "A"}};
    receive(roomMessage(shape));
    context().joinTarget = std::make_unique<LongId>(kMateB);
    context().joinTargetName = String("B");
    // Receiving the room may itself have sent something. Clearing the record here lets the check
    // below demand exactly one message.
    context().sentTypes.clear();
    context().leaveParty();
    EXPECT_EQ(context().sentTypes, std::vector<int32_t>{14880});
    EXPECT_EQ(context().joinTarget, nullptr);
    EXPECT_TRUE(context().joinTargetName.isEmpty());
    // The room is still held after the leave message has gone out. It goes away with the server's
    // 24125, which the next test covers.
    EXPECT_NE(context().teamRoom, nullptr);
}

TEST_F(HomeUiContextTest, LeavingTheRoomSaysSoUnlessASoloRoomEndsWithoutAReason) {
    // Of the five cases only the first is silent: reason 0, one member and no invitation. A second
    // member, an open invitation or a reason other than 0 is enough for the text. The last case
    // has no room at all and still shows it, since the reason is 4.
    const struct {
        int32_t reason;
        int members;
        bool invite;
        bool text;
    } cases[] = {{0, 1, false, false}, {0, 2, false, true}, {0, 1, true, true}, {4, 1, false, true}, {4, 0, false, true}};
    for (const auto& c : cases) {
        HomeUiContext::deleteInstance();
        // The popup manager holds the floating texts, so it is replaced for each case. A text
        // still playing from the case before would otherwise count for this one.
        PopupManager::destroyInstance();
        PopupManager::createInstance();
        if (c.members > 0) {
            RoomShape shape;
            shape.members = {{kOwnId, true, 3, "Me"}};
            if (c.members > 1) {
                shape.members.push_back({kMateA, false, 3, "A"});
            }
            if (c.invite) {
                shape.invites = {kMateB};
            }
            receive(roomMessage(shape));
        }
        // A member's selection change and an invitation notice mark the context as changed as well.
        for (const int32_t type : {24130, 24589}) {
            // Reset before each message, so that the flag proves something about this message and
            // not about an earlier one.
            context().roomReplyReceived = false;
            receive(simpleMessage(type, [](FieldRecord&) {}));
            EXPECT_TRUE(context().roomReplyReceived) << type;
        }
        context().roomReplyReceived = false;
        receive(simpleMessage(24125, [&](FieldRecord& f) { f.setNumber("reason", c.reason); }));
        EXPECT_EQ(context().teamRoom, nullptr);
        EXPECT_TRUE(context().roomReplyReceived);
        const std::vector<std::string> texts = floatingTexts();
        EXPECT_EQ(!texts.empty(), c.text) << c.reason << " " << c.members;
        if (c.text) {
            EXPECT_EQ(texts.front(), "You left the team (" + std::to_string(c.reason) + ")");
        }
    }
}

TEST_F(HomeUiContextTest, NoticesSettleTheJoinTargetOrTheLocalChoice) {
    // Codes 40 and 47 drop the join target, 20 and 126 put the local choice back, and 48 and 35 do
    // no more than show a text. Code 0 changes nothing and is silent.
    const struct {
        int32_t code;
        bool joinTargetKept;
        bool choiceReverted;
        bool text;
    } cases[] = {{0, true, false, false},  {40, false, false, true}, {47, false, false, true},
                 {48, true, false, true},  {20, true, true, true},   {126, true, true, true},
                 {35, true, false, true}};
    for (const auto& c : cases) {
        HomeUiContext::deleteInstance();
        PopupManager::destroyInstance();
        PopupManager::createInstance();
        RoomShape shape;
        shape.members = {{kOwnId, true, 3, "Me"}};
        shape.slotId = 4;
        receive(roomMessage(shape));
        // The server's slot is 4 and the local one is set to 9, so the value read after the notice
        // tells directly whether the choice was reverted.
        context().teamRoom->localSlotId = 9;
        context().joinTarget = std::make_unique<LongId>(kMateA);
        receive(simpleMessage(24129, [&](FieldRecord& f) {
            f.setNumber("subject", 3);
            f.setNumber("result", c.code);
        }));
        EXPECT_EQ(context().joinTarget != nullptr, c.joinTargetKept) << c.code;
        EXPECT_EQ(context().teamRoom->localSlotId, c.choiceReverted ? 4 : 9) << c.code;
        EXPECT_EQ(!floatingTexts().empty(), c.text) << c.code;
    }
    // Without a room a notice is harmless.
    HomeUiContext::deleteInstance();
    receive(simpleMessage(24129, [](FieldRecord& f) { f.setNumber("result", 20); }));
    EXPECT_EQ(context().teamRoom, nullptr);
}

TEST_F(HomeUiContextTest, MembersWhoJoinAreAnnouncedOneASecond) {
    enterHome();
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    // The first message held only the local player, who therefore counts as announced. The three
    // who come with the second message are the ones left to announce.
    shape.members.push_back({kMateA, false, 3, "Ann"});
    shape.members.push_back({kMateB, false, 3, "Bob"});
    shape.members.push_back({kMateC, false, 3, "Cid"});
    receive(roomMessage(shape));
    // Frames of a quarter second: the three are announced at 0, 1 and 2 seconds.
    std::vector<int> shownAt;
    // Sixteen frames of 0.25 s make four seconds, longer than the three notices need. Frames 0, 4
    // and 8 stand for 0, 1 and 2 seconds, and the rest show that nothing is announced twice.
    for (int frame = 0; frame < 16; ++frame) {
        const int before = context().joinNoticesShown;
        context().updateJoinNotices(0.25f);
        if (context().joinNoticesShown != before) {
            shownAt.push_back(frame);
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(context().findUnannouncedMember(), nullptr);
    // The home's frame runs the notices while the room view is up.
    shape.members.push_back({LongId(5, 4), false, 3, "Dee"});
    receive(roomMessage(shape));
    // Three notices were shown above, and a fourth member has joined since. One frame of the
    // holder has to raise the count to 4, which shows that it runs updateJoinNotices() itself.
    home_->holder()->update(0.016f, 1.5f);
    EXPECT_EQ(context().joinNoticesShown, 4);
}

TEST_F(HomeUiContextTest, ActivityReportsGoOutOnlyOnChangeAndTheStateOnlyInARoom) {
    enterHome();
    context().update(0.016f);
    // The class and the stored value go out once (no keychain entry: 2); no room: no state report.
    EXPECT_EQ(countType(context().sentTypes, 14366), 1);
    EXPECT_EQ(countType(context().sentTypes, 14361), 0);
    EXPECT_EQ(context().lastActivityState, 3);
    EXPECT_EQ(context().lastStoredValue, 2);
    // A second frame with nothing changed. The count of 14366 must stay at 1, so the values are
    // compared with the last ones sent and not sent each frame.
    context().update(0.016f);
    EXPECT_EQ(countType(context().sentTypes, 14366), 1);

    RoomShape shape;
    shape.members = {{kOwnId, true, 0, "Me"}}; // reported 0, the home is 3: forced
    receive(roomMessage(shape));
    // The room lists the player with activity 0 while the home is activity 3, so one 14361 is due.
    // The second update then finds nothing new to report.
    context().update(0.016f);
    context().update(0.016f);
    EXPECT_EQ(countType(context().sentTypes, 14361), 1);
    // A popup of kind 0 on top is state 4: class and state change together.
    class KindZeroPopup final : public Popup {
    public:
        KindZeroPopup() : Popup(0) {}
    };
    // With the popup on top the activity goes from 3 to 4 in the same frame for both reports, so
    // each of the two counts goes up by one.
    PopupManager::findInstance()->showPopup(std::make_unique<KindZeroPopup>(), true);
    EXPECT_EQ(getActivityState(), 4);
    context().update(0.016f);
    EXPECT_EQ(countType(context().sentTypes, 14361), 2);
    EXPECT_EQ(countType(context().sentTypes, 14366), 2);
}

TEST_F(HomeUiContextTest, InvitesWaitForTheRoomAndGoOutInOrder) {
    enterHome();
    // Neither an invitation nor a link can go out before there is a room. These calls are accepted
    // and return true, but the actions are kept until the server has answered with one.
    EXPECT_TRUE(context().invitePlayer(kMateA, true));
    EXPECT_TRUE(context().invitePlayer(kMateB, false));
    EXPECT_TRUE(context().requestLinkShare());
    context().update(0.016f);
    context().update(0.016f);
    // One room request for the three actions, before any answer.
    EXPECT_EQ(countType(context().sentTypes, 14350), 1);
    EXPECT_EQ(countType(context().sentTypes, 14365) + countType(context().sentTypes, 14370), 0);
    RoomShape shape;
    shape.id = LongId(0, 70);
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    // Everything sent while waiting for the room is dropped from the record, so the filter below
    // sees only what the room's arrival set free.
    context().sentTypes.clear();
    context().update(0.016f);
    std::vector<int32_t> invites;
    // Other messages of the same frame, such as activity reports, are filtered out. The room
    // request 14350 is let through on purpose: a second one would show up as an extra entry and
    // fail the comparison.
    std::copy_if(context().sentTypes.begin(), context().sentTypes.end(), std::back_inserter(invites),
                 [](int32_t t) { return t == 14365 || t == 14370 || t == 14350; });
    EXPECT_EQ(invites, (std::vector<int32_t>{14365, 14370}));
    EXPECT_TRUE(context().pendingInvitees.empty());
    // The shared link ends in the room's tag (its '#' escaped), which reads back as the room's id.
    ASSERT_EQ(context().sharedLinks.size(), 1u);
    const std::string link(context().sharedLinks[0].view());
    // The tag starts after the last "/%23". Skipping these four characters leaves the tag without
    // its '#', which is put back in front before decoding. The two parts start at -1, so a decode
    // that wrote nothing could not match the id (0, 70).
    const size_t cut = link.rfind("/%23");
    ASSERT_NE(cut, std::string::npos) << link;
    int32_t high = -1;
    int32_t low = -1;
    context().linkBuilder->decodeTag(String(("#" + link.substr(cut + 4)).c_str()), high, low);
    EXPECT_EQ(LongId(high, low), shape.id);
    // Already a member, or the join target: nothing happens.
    EXPECT_FALSE(context().invitePlayer(kOwnId, true));
    context().joinTarget = std::make_unique<LongId>(kMateC);
    EXPECT_FALSE(context().invitePlayer(kMateC, true));
}

// A withdrawal closes the invitation popup it finds by kind; another popup of that kind stays.
TEST_F(HomeUiContextTest, AWithdrawalLeavesAnotherPopupOfTheInvitationKindOpen) {
    enterHome();
    PopupManager& popups = *PopupManager::findInstance();
    // A plain Popup that merely shares the invitation's kind. A search by kind finds it, so the
    // withdrawal has to make sure that what it found really is the invitation it is about.
    ASSERT_TRUE(popups.showPopup(std::make_unique<Popup>(HomeUiContext::kInvitationPopupKind)));
    Popup* other = popups.getTopPopup();
    // The invitation is queued but never shown, as processInvitations() isn't called. Its
    // withdrawal therefore takes it out of the queue without a text.
    receive(invitationMessage(1, LongId(8, 1), 1, "Host"));
    receive(invitationMessage(0, LongId(8, 1), 1, "Host"));
    EXPECT_FALSE(other->isClosing() || other->isClosed());
    EXPECT_TRUE(floatingTexts().empty());
    EXPECT_TRUE(context().invitations.empty()) << "the queued one went";
}

TEST_F(HomeUiContextTest, InvitationsAreShownOneAFrameOrAnsweredWhileTheRoomIsBusy) {
    enterHome();
    PopupManager& popups = *PopupManager::findInstance();
    // No room: shown one at a time, each once the previous popup is gone.
    for (int i = 1; i <= 3; ++i) {
        receive(invitationMessage(1, LongId(8, i), 1, "Host"));
    }
    // Shows the invitation of room (8, 1) and leaves the other two queued. The second call changes
    // nothing while that popup is open.
    context().processInvitations();
    ASSERT_NE(popups.getTopPopup(), nullptr);
    EXPECT_EQ(popups.getTopPopup()->getPopupKind(), HomeUiContext::kInvitationPopupKind);
    EXPECT_EQ(context().invitations.size(), 2u);
    context().processInvitations(); // the popup blocks the next
    EXPECT_EQ(context().invitations.size(), 2u);
    // Withdrawing the one on screen closes it and says so; a queued one goes silently.
    receive(invitationMessage(0, LongId(8, 1), 1, "Host"));
    EXPECT_TRUE(popups.getTopPopup()->isClosing() || popups.getTopPopup()->isClosed());
    EXPECT_EQ(floatingTexts(), (std::vector<std::string>{"Host withdrew the invitation"}));
    receive(invitationMessage(0, LongId(8, 2), 1, "Host"));
    // Room (8, 3) is the one left. It stays queued and becomes the invitation that the busy room
    // answers below, hence the single 14479 there.
    EXPECT_EQ(context().invitations.size(), 1u);

    // A busy room (two members): a team's invitation is answered "busy" and never shown.
    popups.closeAll();
    popups.update(5.0f);
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}, {kMateA, false, 3, "A"}};
    receive(roomMessage(shape));
    context().sentTypes.clear();
    context().processInvitations();
    EXPECT_TRUE(context().invitations.empty());
    EXPECT_EQ(context().sentTypes, (std::vector<int32_t>{14479}));
}

TEST_F(HomeUiContextTest, AJoinRequestAddressedToThePlayerOpensItsPopup) {
    enterHome();
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}};
    shape.requests = {{kMateC, kMateA}};
    receive(roomMessage(shape));
    context().showJoinRequestPopup();
    // The room does hold a request, but for a mate. The call is harmless in that case and opens
    // nothing; only the second request, which is for the local player, brings up the popup.
    EXPECT_EQ(PopupManager::findInstance()->getTopPopup(), nullptr); // addressed to somebody else
    shape.requests.push_back({kMateB, kOwnId});
    receive(roomMessage(shape));
    context().showJoinRequestPopup();
    ASSERT_NE(PopupManager::findInstance()->getTopPopup(), nullptr);
    EXPECT_EQ(PopupManager::findInstance()->getTopPopup()->getPopupKind(), HomeUiContext::kJoinRequestPopupKind);
}

// The open room question of the kind (null when none is open).
QuestionPopup* openQuestion(int kind) {
    PopupManager* popups = PopupManager::findInstance();
    // The cast gives null for a popup of the right kind that isn't a question. A popup that is
    // already closing isn't found either, which later checks use to tell that a request's popup
    // has gone.
    return popups != nullptr ? dynamic_cast<QuestionPopup*>(popups->findPopupByType(kind)) : nullptr;
}

TEST_F(HomeUiContextTest, AnInvitationsAnswerCarriesItsCheckBoxAndClosesThePopup) {
    enterHome();
    // The number of ticks decides the box and the button decides the answer. No tick leaves it
    // off, one tick sets it, and two ticks clear it again, so the third case expects
    // remember=false. Accepting sends answer=1 and declining answer=2.
    const struct {
        int ticks;
        bool accept;
        const char* fields;
    } cases[] = {{0, true, "answer=1"}, {1, true, "remember=true"}, {2, false, "remember=false"}, {1, false, "answer=2"}};
    for (const auto& c : cases) {
        PopupManager::findInstance()->closeAll();
        PopupManager::findInstance()->update(5.0f);
        receive(invitationMessage(1, LongId(8, 1), 1, "Host"));
        context().processInvitations();
        QuestionPopup* popup = openQuestion(HomeUiContext::kInvitationPopupKind);
        ASSERT_NE(popup, nullptr);
        // Left only through an answer: no close button, no tap beside it.
        EXPECT_TRUE(popup->closeButton() == nullptr || !popup->closeButton()->isVisible());
        EXPECT_FALSE(popup->closesOnOutsideTap());
        for (int i = 0; i < c.ticks; ++i) {
            EXPECT_TRUE(popup->handleOwnButton(popup->infoButton()));
        }
        EXPECT_FALSE(popup->isClosing()); // the box alone answers nothing
        // Cleared after the ticks, so the single 14479 expected below belongs to the answer
        // button.
        context().sentTypes.clear();
        EXPECT_TRUE(popup->handleOwnButton(c.accept ? popup->okButton() : popup->cancelButton()));
        EXPECT_EQ(context().sentTypes, (std::vector<int32_t>{14479}));
        EXPECT_NE(std::string(context().lastSentFields.view()).find(c.fields), std::string::npos)
            << context().lastSentFields.c_str();
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    }
}

TEST_F(HomeUiContextTest, AcceptingAnInvitationWithoutAnInviterClosesTheOpenWebPage) {
    enterHome();
    PopupManager& popups = *PopupManager::findInstance();
    // Runs the same steps with a real inviter and with one whose id has -1 as its high part.
    // Accepting closes the page in the second run only, so the first proves that an ordinary
    // answer leaves it open.
    for (const LongId& inviter : {LongId(7, 7), LongId(-1, 0)}) {
        popups.closeAll();
        popups.update(5.0f);
        receive(invitationMessage(1, LongId(8, 1), 1, "Host", inviter));
        context().processInvitations();
        QuestionPopup* popup = openQuestion(HomeUiContext::kInvitationPopupKind);
        ASSERT_NE(popup, nullptr);
        // The page is opened on top of the question. The question's pointer stays in use because
        // it is still open underneath and owned by the popup manager.
        ASSERT_TRUE(popups.showPopup(std::make_unique<Popup>(PopupManager::kPagePopupKind), true));
        Popup* page = popups.findOpenPopupType88();
        ASSERT_NE(page, nullptr);
        popup->handleOwnButton(popup->okButton());
        EXPECT_EQ(page->isClosing() || page->isClosed(), inviter.high == -1) << inviter.high;
    }
}

TEST_F(HomeUiContextTest, AJoinRequestIsAnsweredOnceAndItsPopupFollowsTheRequest) {
    enterHome();
    PopupManager& popups = *PopupManager::findInstance();
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}};
    shape.requests = {{kMateB, kOwnId}};
    // Brings the test back to one open request popup: old popups are closed to the end, the room
    // is sent again with its request, and the popup is shown. It reads the shape by reference, so
    // a changed shape takes effect at the next call.
    auto open = [&] {
        popups.closeAll();
        popups.update(5.0f);
        receive(roomMessage(shape));
        context().showJoinRequestPopup();
        return openQuestion(HomeUiContext::kJoinRequestPopupKind);
    };
    // Answered twice: one 14882, and the popup stays while the request does.
    QuestionPopup* popup = open();
    ASSERT_NE(popup, nullptr);
    context().sentTypes.clear();
    // Ticks the box, which goes out as flag2=true. The three answers after it may produce one
    // message between them, so the first one counts and the later ones do nothing.
    popup->handleOwnButton(popup->infoButton());
    popup->handleOwnButton(popup->okButton());
    popup->handleOwnButton(popup->okButton());
    popup->handleOwnButton(popup->cancelButton());
    EXPECT_EQ(context().sentTypes, (std::vector<int32_t>{14882}));
    EXPECT_NE(std::string(context().lastSentFields.view()).find("flag2=true"), std::string::npos);
    // The popup checks its request during its own update, so a frame is needed before each of
    // these checks. Here the request is still in the room and the popup has to stay.
    popups.update(0.016f);
    EXPECT_FALSE(popup->isClosing());
    // Withdrawn after the answer: closed silently.
    RoomShape withdrawn = shape;
    withdrawn.requests.clear();
    receive(roomMessage(withdrawn));
    popups.update(0.016f);
    EXPECT_EQ(popups.findPopupByType(HomeUiContext::kJoinRequestPopupKind), nullptr) << "closing or gone";
    EXPECT_TRUE(floatingTexts().empty());
    // Withdrawn before an answer: closed with a text.
    popup = open();
    ASSERT_NE(popup, nullptr);
    // The same room without the request, but this time nobody has answered yet. That is the
    // difference which makes the text appear, while the withdrawal after an answer is silent.
    receive(roomMessage(withdrawn));
    popups.update(0.016f);
    EXPECT_EQ(popups.findPopupByType(HomeUiContext::kJoinRequestPopupKind), nullptr) << "closing or gone";
    EXPECT_EQ(floatingTexts(), (std::vector<std::string>{"The join request was withdrawn"}));
    // Leaving the room closes it silently.
    popups.update(5.0f);
    popup = open();
    ASSERT_NE(popup, nullptr);
    context().onTeamRoomLeft(0);
    popups.update(0.016f);
    EXPECT_EQ(popups.findPopupByType(HomeUiContext::kJoinRequestPopupKind), nullptr) << "closing or gone";
}

TEST_F(HomeUiContextTest, APopupFoldsTheLazyPanelAway) {
    enterHome();
    LazyPanel* panel = getLazyPanelB();
    ASSERT_NE(panel, nullptr);
    installLazyPanelDismissal(); // as the session does at start-up
    // Puts the panel into its unfolded state by hand, so that the popup shown next has something
    // to fold away.
    panel->partShown = true;
    panel->activeRecord = true;
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::make_unique<Popup>(Popup::kDefaultKind)));
    EXPECT_FALSE(panel->isPartShown());
    EXPECT_FALSE(panel->hasActiveRecord());
    EXPECT_EQ(panel->dismissals, 1);
    EXPECT_TRUE(panel->hasTeamPart()) << "its team part stays";
    ql::test::testPopupManager()->closeAll();
}

TEST_F(HomeUiContextTest, TheSearchStartRefreshesTheTeamPartAndPicksTheWaitingView) {
    enterHome();
    LazyPanel* panel = getLazyPanelB();
    ASSERT_NE(panel, nullptr);
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    // Mode 3 leads to the matchmaking wait of kind 0, while 14 and 32 lead to the waiting panel of
    // kind 92. The number stored in the holder and the kind of the popup on top must agree.
    const struct {
        int32_t mode;
        int32_t waitKind;
    } cases[] = {{3, 0}, {14, 92}, {32, 92}};
    int searches = 0;
    for (const auto& c : cases) {
        receive(simpleMessage(24130, [&](FieldRecord& f) {
            f.setNumber("b", c.mode);
            f.setNumber("c", 11);
        }));
        ++searches;
        EXPECT_EQ(home_->holder()->teamSearchWaitKind, c.waitKind) << c.mode;
        // The wait of that kind is the popup on top (the matchmaking wait, or the waiting panel).
        Popup* top = PopupManager::findInstance()->getTopPopup();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getPopupKind(), c.waitKind) << c.mode;
    }
    // Both counters run over all three cases, so each search must have started once and refreshed
    // the team part once.
    EXPECT_EQ(home_->holder()->teamSearches, searches);
    EXPECT_EQ(panel->teamRefreshes, searches);
    // Leaving the room resets the team part and its stored position.
    writeKeychainEntry(panel->getTeamPart()->positionEntry, String("12"));
    panel->getTeamPart()->readCount = 5;
    receive(simpleMessage(24125, [](FieldRecord&) {}));
    EXPECT_GE(panel->teamResets, 1);
    EXPECT_EQ(panel->getTeamPart()->readCount, 0);
    EXPECT_FALSE(keychainEntryExists(panel->getTeamPart()->positionEntry));
    EXPECT_FALSE(home_->holder()->isTeamRoomViewShown());
}

TEST_F(HomeUiContextTest, TheWaitingPanelCyclesItsItemsAndCancelsOnce) {
    // The carousel's reshuffle is the same permutation every time.
    int rows[5] = {};
    std::vector<const GameData*> a;
    for (int& r : rows) {
        // The pointers are addresses of plain ints and serve only as distinct values. They must
        // not be dereferenced, so shuffleItems() may do no more than move them around.
        a.push_back(reinterpret_cast<const GameData*>(&r));
    }
    std::vector<const GameData*> b = a;
    RoomFoundPopup::shuffleItems(a);
    RoomFoundPopup::shuffleItems(b);
    EXPECT_EQ(a, b);
    std::vector<const GameData*> sorted = a;
    // The addresses come from one array and so are in rising order to begin with. Sorting the
    // shuffled list must give back exactly the original one.
    std::sort(sorted.begin(), sorted.end());
    std::vector<const GameData*> original;
    for (int& r : rows) {
        original.push_back(reinterpret_cast<const GameData*>(&r));
    }
    EXPECT_EQ(sorted, original); // a permutation: nothing lost or doubled

    RoomFoundPopup panel(14);
    EXPECT_EQ(panel.getPopupKind(), 92);
    EXPECT_TRUE(isIdleTimerDisabled());
    ASSERT_NE(panel.cancelButton(), nullptr);
    EXPECT_FALSE(panel.cancelUsable()); // before the server spoke
    // Three found of three needed moves the state on to 1 but leaves the cancel button unusable.
    // With one of three, in the next call, it can be used.
    panel.applyProgress(0, 3, 3, false); // n = m: dimmed even once the server spoke
    EXPECT_EQ(panel.progressState(), 1);
    EXPECT_FALSE(panel.cancelUsable());
    panel.applyProgress(0, 1, 3, false);
    EXPECT_TRUE(panel.cancelUsable());
    // The counts are written into the text field during the update, so a frame has to run before
    // the field is read.
    panel.update(0.016f);
    EXPECT_EQ(std::string(panel.field("found_counts")->getText().view()), "1 / 3");
    panel.requestCancel();
    panel.requestCancel();
    EXPECT_EQ(panel.cancelsSent(), 1);
    // Once the cancel has been sent the state can't be raised any more, and the button stays
    // unusable. A second request above is ignored for the same reason, leaving the count at 1.
    EXPECT_FALSE(panel.raiseState(1));
    EXPECT_FALSE(panel.cancelUsable());
    // The items advance one per item time and wrap around.
    const size_t count = panel.items().size();
    // One step per item: with n items the index runs through all of them and the last step takes
    // it from n - 1 back to 0.
    for (size_t i = 0; i < count; ++i) {
        panel.update(RoomFoundPopup::kItemSeconds);
    }
    EXPECT_EQ(panel.itemIndex(), 0);
}

TEST_F(HomeUiContextTest, WithoutTheHomeTheStateIsKeptAndNoViewIsTouched) {
    RoomShape shape;
    shape.members = {{kOwnId, true, 3, "Me"}, {kMateA, false, 3, "A"}};
    receive(roomMessage(shape));
    ASSERT_NE(context().teamRoom, nullptr);
    EXPECT_EQ(context().lastRoomId, nullptr); // the view steps (and the id copy after them) were skipped
    context().update(0.016f);
    EXPECT_EQ(countType(context().sentTypes, 14361), 0); // activity is reported in the home or a battle only
    EXPECT_EQ(getActivityState(), -1);
    // The search start and the leaving both have view steps in the home. Here they must get by
    // without one, and the room still has to be dropped at the end.
    receive(simpleMessage(24130, [](FieldRecord& f) { f.setNumber("b", 3); }));
    receive(simpleMessage(24125, [](FieldRecord& f) { f.setNumber("reason", 0); }));
    EXPECT_EQ(context().teamRoom, nullptr);
}

TEST_F(HomeUiContextTest, TheMatchmakingWaitAsksForTheBattleOnceTheRoomIsComplete) {
    // The wait asks once the room has all the members its mode needs. Two are enough for duo but
    // not for team, which needs three. Without a mode row three members are enough as well, and
    // with no room at all it doesn't ask.
    const struct {
        int members;
        int modeRow; // table 48: 1 team (kind 1), 3 duo (kind 9)
        bool asks;
    } cases[] = {{0, -1, false}, {1, 3, false}, {2, 1, false}, {2, 3, true}, {3, 1, true}, {3, -1, true}};
    const LongId ids[] = {kOwnId, kMateA, kMateB};
    for (const auto& c : cases) {
        HomeUiContext::deleteInstance();
        if (c.members > 0) {
            RoomShape shape;
            shape.modeRow = c.modeRow;
            for (int i = 0; i < c.members; ++i) {
                shape.members.push_back({ids[i], i == 0, 3, "M"});
            }
            receive(roomMessage(shape));
        }
        RequestPopup popup;
        EXPECT_EQ(popup.requestCheck(), c.asks) << c.members << " " << c.modeRow;
        // The second call returns false in every case: either the request has gone out already or
        // the room is still incomplete. requestSent tells these two apart.
        EXPECT_FALSE(popup.requestCheck()); // at most once
        EXPECT_EQ(popup.requestSent, c.asks);
        EXPECT_EQ(popup.getPopupKind(), 0);
    }
}

// Event slots of the home model: kind (the slot id), event id (its value), stock, state.
void addEventSlot(HomeModel& model, int32_t slot, int32_t value, int32_t stock, int32_t state) {
    // The first two head values are easy to swap: the event's id is at index 0 and the slot at
    // index 1. stock() and state() return references, so they can be assigned to. The model takes
    // over the finished item.
    auto event = std::make_unique<HomeModelItem>();
    event->head[1] = slot;
    event->head[0] = value;
    event->stock() = stock;
    event->state() = state;
    model.events.push_back(std::move(event));
}

TEST_F(HomeUiContextTest, AMemberFollowsTheLeadersEventOnceAndOnlyAnOpenOne) {
    // An event is followed when its id is the room's value, some stock is left, its state is 0 and
    // the player doesn't lead. Each of the next four cases breaks one of these. The last uses slot
    // 5, where the event of slot 2 is followed too, which makes two.
    const struct {
        int32_t slot;
        int32_t value; // the room's event value
        int32_t stock;
        int32_t state;
        bool leads;
        int followed;
    } cases[] = {
        {3, 40, 1, 0, false, 1}, {3, 41, 1, 0, false, 0}, // another event in the slot
        {3, 40, 0, 0, false, 0}, {3, 40, 1, 2, false, 0}, // none left, or already moved on
        {3, 40, 1, 1, true, 0},                           // the leader chooses
        {5, 40, 1, 0, false, 2},                          // slot 5 takes slot 2 along
    };
    for (const auto& c : cases) {
        // The old home has to be gone before enterHome() builds the next one, or its destructor
        // would clear the globals of the new home.
        home_.reset();
        HomeUiContext::deleteInstance();
        enterHome([&](HomeModel& model) {
            addEventSlot(model, c.slot, 40, c.stock, c.state);
            // An open event in slot 2 is there in every case. It must be left alone unless the
            // room's slot is 5.
            addEventSlot(model, 2, 7, 1, 0);
        });
        RoomShape shape;
        shape.slotId = c.slot;
        shape.eventValue = c.value;
        shape.members = {{kMateA, !c.leads, 3, "A"}, {kOwnId, c.leads, 3, "Me"}};
        receive(roomMessage(shape));
        // Frames before the logic ran the command do not add it again.
        for (int frame = 0; frame < 5; ++frame) {
            // Several frames in a row with the room unchanged. The count has to stay at the number
            // of events and must not grow with the frames.
            context().update(0.016f);
        }
        EXPECT_EQ(context().leaderChoicesFollowed, c.followed) << c.slot << " " << c.value << " " << c.state;
    }
}

TEST_F(HomeUiContextTest, TheRoomTagIsTheHeldRoomsIdWrittenByTheContextsCodec) {
    EXPECT_FALSE(context().teamRoomTag().has_value());
    RoomShape shape;
    shape.id = LongId(3, 70);
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    ASSERT_TRUE(context().teamRoomTag().has_value());
    EXPECT_EQ(*context().teamRoomTag(), makeTagForId(shape.id));
    // Not every id can be written as a tag: one with a high part of 256 gives no value, so callers
    // have to check the result before using it.
    EXPECT_FALSE(context().tagForId(LongId(256, 1)).has_value());
}

TEST(SlotChoice, IsReadOnceAndIsTwoWithoutALoadingState) {
    // This test runs without the fixture, so it clears the remembered choice itself, both before
    // and after, and leaves nothing behind for the tests that follow.
    resetSlotChoice();
    EXPECT_EQ(readSlotChoice(), 2);
    EXPECT_EQ(readSlotChoice(), 2);
    resetSlotChoice();
}

TEST(TeamEventKinds, TheSoloAndSpecialKindsMakeNoRoom) {
    for (int32_t kind : {6, 7, 14, 15, 24, 28}) {
        EXPECT_FALSE(isTeamEventKind(kind)) << kind;
    }
    // These are the numbers right next to the excluded ones, such as 5 and 8 around 6 and 7,
    // together with -1 and 0. They would catch a range check that takes in one kind too many.
    for (int32_t kind : {-1, 0, 5, 8, 13, 16, 23, 25, 27, 29}) {
        EXPECT_TRUE(isTeamEventKind(kind)) << kind;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ShareLinks, EscapingKeepsOnlyUnreservedBytes) {
    // Letters, digits, '-', '.' and '_' stay as they are, and everything else becomes '%' with two
    // hex digits, '~' and '%' included. Escaping works byte by byte, so a character of two UTF-8
    // bytes gives two such groups. An empty text stays empty.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a b", "a%20b"},
        {"Az09-._", "Az09-._"},
        {"~", "%7E"},
        {"\xC3\xA9", "%C3%A9"}, // every byte of a non-ASCII character
        {"x&c=1/#?%", "x%26c%3D1%2F%23%3F%25"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlEscape(String(c.text)), String(c.escaped)) << c.text;
    }
}

TEST(ShareLinks, TextsFromOutsideCannotAddPartsToALink) {
    // A code, a payload or a tag another player sent goes into the link escaped, as one path part.
    const String code("a/b?c=d#e");
    const std::string link(makeCodeLink(code).view());
    EXPECT_NE(link.find("/a%2Fb%3Fc%3Dd%23e"), std::string::npos) << link;
    // The code contained a '?', which is now %3F. A bare one would have started a query and let
    // the code add parameters of its own.
    EXPECT_EQ(link.find('?'), std::string::npos) << link;
    const LongId group(1, 2);
    const std::string hosted(makeHostedIdLink(&group, String("x&y")).view());
    // The tag's leading '#' is cut off by substring(1), as it would begin a fragment in the link.
    // The '&' of the payload comes out as %26.
    EXPECT_EQ(hosted, std::string(share_links::kLinkHost) + "/group/" + makeTagForId(group).substring(1).c_str() + "/x%26y");
    // The second and third texts become the values of b and c. The '&' given as the third one is
    // escaped to %26 and so can't open another parameter.
    EXPECT_EQ(makeEscapedPairUrl(String("k"), String("a b"), String("&")),
              String(share_links::kQueryLinkBase) + String("k&b=a%20b&c=%26"));
    // A room without a tag gives the link base alone.
    EXPECT_EQ(makeInviteLink(std::nullopt, false), String(share_links::kFirstLinkBase));
    EXPECT_TRUE(isKnownLinkBase(linkBase()));
    EXPECT_FALSE(isKnownLinkBase(linkHost()));
}

TEST_F(HomeUiContextTest, APendingShareIsPerformedOnceAndOnlyWithACode) {
    RecordingShareTarget& sheet = defaultShareTarget();
    // The share target is shared by all tests in the process, so the checks count from this number
    // and not from zero.
    const int shown = sheet.sheetsShown;
    ShareRequest request;
    request.pending = true;
    performPendingShare(request); // no code: left pending
    EXPECT_TRUE(request.pending);
    // Outside the home the share is skipped, the request done all the same.
    request.code = String("CODE 1");
    performPendingShare(request);
    EXPECT_FALSE(request.pending);
    EXPECT_EQ(sheet.sheetsShown, shown);
    enterHome();
    request.pending = true;
    request.channel = 2;
    performPendingShare(request);
    EXPECT_FALSE(request.pending);
    // Channel 2 counts as done but opens no share sheet. Of the channels tried here, only 0 does
    // that.
    EXPECT_EQ(sheet.sheetsShown, shown);
    request.pending = true;
    request.channel = 0;
    performPendingShare(request);
    EXPECT_FALSE(request.pending);
    ASSERT_EQ(sheet.sheetsShown, shown + 1);
    // The sheet gets two items, and the link is the second. The space in the code appears there as
    // %20.
    ASSERT_EQ(sheet.sheetItems.size(), 2u);
    EXPECT_EQ(sheet.sheetItems[1], std::string(makeCodeLink(String("CODE 1")).view()));
    EXPECT_NE(sheet.sheetItems[1].find("CODE%201"), std::string::npos);
    performPendingShare(request); // done: nothing more
    EXPECT_EQ(sheet.sheetsShown, shown + 1);
}

TEST_F(HomeUiContextTest, TheAppUrlShareOpensTheEscapedTextAndLinkAndStaysPendingWhenRefused) {
    ShareRequest request;
    request.pending = true;
    request.channel = 1;
    request.code = String("CODE 1");
    {
        // No game to open the address: nothing was shared, so the request is not done.
        enterHome();
        EXPECT_FALSE(performPendingShare(request));
        EXPECT_TRUE(request.pending);
        // The home goes before the game instance is created, and a new one is entered afterwards,
        // so the second part runs with the game in place from the start.
        home_.reset();
    }
    GameInstance game;
    std::vector<std::string> opened;
    // The handler records the address instead of opening it. It refers to the local list above,
    // which is declared after the game, so the game must not open links once this test body ends.
    game.setLinkHandler([&](const String& url, const String&) { opened.push_back(url.c_str()); });
    game.start(nullptr);
    enterHome();
    // Builds the expected text on its own: the placeholder in the localized text is replaced by
    // the player's name, then a space and the link follow. The whole of it is escaped by
    // makeAppShareUrl(), including the link, whose own %20 is therefore escaped once more.
    const String text = String(*getLocalizedText(share_links::kCodeShareText))
                            .replace(String(share_links::kNamePlaceholder), currentPlayerState()->getName());
    const String expected = makeAppShareUrl(text + String(" ") + makeCodeLink(String("CODE 1")));
    EXPECT_TRUE(performPendingShare(request));
    EXPECT_FALSE(request.pending);
    EXPECT_EQ(opened, std::vector<std::string>{std::string(expected.view())});
    EXPECT_TRUE(isAppShareUrl(expected.view()));
    // The game is a local object and is destroyed when the test body ends, which is before
    // TearDown() runs. The home is taken down here so that it doesn't outlive the game.
    home_.reset();
}

TEST_F(HomeUiContextTest, ATeamInvitationGoesToTheFirstKakaoFriendOfThatGameId) {
    enterHome();
    context();
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    KakaoBridge& kakao = createKakaoBridge();
    kakao.start(String("ko"), String("KR"));
    ASSERT_TRUE(kakao.isActive());
    kakao.sdk()->signIn("me", "Kakao Me", "", "token", {{"k1", "One", ""}, {"k2", "Two", ""}});
    kakao.login();
    kakao.requestFriends();
    // Two Kakao friends with the same game id, which makes the lookup ambiguous on purpose. The
    // marks checked below show that the first entry in the list gets the invitation and the second
    // is left alone.
    for (const char* id : {"k1", "k2"}) {
        auto entry = std::make_unique<FriendEntry>();
        entry->playerId = kMateA;
        entry->kakaoId = String(id);
        kakao.entries.push_back(std::move(entry));
    }
    // Without a room the invitation carries no tag.
    EXPECT_TRUE(sendPlatformTeamInvite(kMateA));
    EXPECT_EQ(kakao.invitesSent, 1);
    EXPECT_TRUE(kakao.entries[0]->invitationMark);
    EXPECT_FALSE(kakao.entries[1]->invitationMark);
    ASSERT_FALSE(context().sharedLinks.empty());
    EXPECT_EQ(context().sharedLinks.back(), String(share_links::kFirstLinkBase));
    // The message carries the bridge's nickname in place of the player's name, and the link.
    auto arguments = kakao.sdk()->lastMessageArguments();
    EXPECT_EQ(arguments[kakao::kMessageArgumentKey1], "Kakao Me");
    EXPECT_EQ(arguments[kakao::kMessageArgumentKey2], share_links::kFirstLinkBase);
    // With one, the room's tag; a friend not in the list gets nothing.
    RoomShape shape;
    shape.id = LongId(2, 90);
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    EXPECT_TRUE(sendPlatformTeamInvite(kMateA));
    EXPECT_EQ(context().sharedLinks.back(), makeInviteLink(context().teamRoomTag(), false));
    EXPECT_EQ(kakao.sdk()->lastMessageArguments().at(kakao::kMessageArgumentKey2),
              std::string(makeInviteLink(context().teamRoomTag(), false).view()));
    EXPECT_FALSE(sendPlatformTeamInvite(kMateB));
    // Still 2 after three calls: the player who isn't in the friend list was refused before
    // anything was sent.
    EXPECT_EQ(kakao.invitesSent, 2);
    // From here on the reference to the bridge is dangling and must not be used. The last call
    // shows that an invitation without a bridge is refused and doesn't crash.
    destroyKakaoBridge();
    EXPECT_FALSE(sendPlatformTeamInvite(kMateA));
}

TEST_F(HomeUiContextTest, AWithdrawnRoomEntryLeavesTheLogOfThatRoomOnly) {
    enterHome();
    RoomShape shape;
    shape.id = LongId(0, 71);
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    auto entry = [](int32_t id) {
        auto message = makeCatalogueMessage(24319); // any record with an entry id
        message->fields().setId("entryId", LongId(0, id));
        return MessagePtr(message.release());
    };
    context().roomMessages = std::make_unique<std::vector<MessagePtr>>();
    // Id 5 is in the log twice, so that one withdrawal has two entries to remove. 6 and 7 must
    // stay, in this order.
    for (int32_t id : {5, 6, 5, 7}) {
        context().roomMessages->push_back(entry(id));
    }
    auto removal = [](const LongId& room, int32_t id) {
        auto message = makeCatalogueMessage(24319);
        message->fields().setId("playerId", room);
        message->fields().setId("entryId", LongId(0, id));
        return MessagePtr(message.release());
    };
    ASSERT_NE(getLazyPanelB(), nullptr);
    LazyStreamList& list = *getLazyPanelB()->getTeamPart();
    list.shownCount = 4;
    receive(removal(LongId(0, 99), 5)); // another room: nothing
    EXPECT_EQ(context().roomMessages->size(), 4u);
    EXPECT_EQ(list.shownCount, 4);
    EXPECT_EQ(context().removedRoomMessages, nullptr);
    receive(removal(shape.id, 5));
    auto idOf = [](const MessagePtr& m) { return static_cast<CatalogueMessage&>(*m).fields().at("entryId").id.low; };
    ASSERT_EQ(context().roomMessages->size(), 2u);
    EXPECT_EQ(idOf((*context().roomMessages)[0]), 6);
    EXPECT_EQ(idOf((*context().roomMessages)[1]), 7);
    ASSERT_NE(context().removedRoomMessages, nullptr);
    EXPECT_EQ(context().removedRoomMessages->size(), 2u);
    EXPECT_EQ(list.removedIds, (std::vector<LongId>{LongId(0, 5)}));
    // Two log entries went, but the count drops by one, from 4 to 3, because it follows the
    // withdrawn id and not the number of entries found for it.
    EXPECT_EQ(list.shownCount, 3);
    // An id that no entry of the stream has (never there, or gone already) leaves the count alone.
    for (int32_t id : {8, 5}) {
        receive(removal(shape.id, id));
        EXPECT_EQ(context().roomMessages->size(), 2u) << id;
        EXPECT_EQ(list.shownCount, 3) << id;
        EXPECT_EQ(list.removedIds, (std::vector<LongId>{LongId(0, 5)})) << id;
    }
}

// The home UI context hands 24131 and 24319 to the holder of the shown player's stream as well: only the
// shown player's entries are appended (copies: the room log of the same message keeps its own) and removed,
// and the open player popup of that player is told; another player's change nothing there.
TEST_F(HomeUiContextTest, TheShownPlayersStreamEntriesReachItsHolderThroughTheSession) {
    enterHome();
    RoomShape shape;
    shape.id = LongId(3, 71);
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    context().roomMessages = std::make_unique<std::vector<MessagePtr>>();
    const LongId shownPlayer(4, 7);
    auto owned = std::make_unique<PlayerPopup>(shownPlayer);
    // The popup manager takes ownership two lines below. This pointer is kept for the checks and
    // is valid only until the popups are closed at the end of the test.
    PlayerPopup* popup = owned.get();
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(owned), true));
    PlayerStreamEntries& holder = GroupEntryLists::instance().playerEntries();
    ASSERT_EQ(holder.shownPlayer(), shownPlayer);
    // Sends a message the whole way: it is encoded, a new message of the same type is filled with
    // the bytes and decoded, and the session gets that one. Unlike receive(), this covers the
    // session's own handling before the context sees the message.
    auto onWire = [&](std::unique_ptr<CatalogueMessage, MessageDeleter> built) {
        built->encode();
        auto received = makeCatalogueMessage(built->messageType());
        received->setBody(built->stream().getData(), built->stream().getLength());
        ASSERT_TRUE(received->decode());
        home_->session.onMessage(MessagePtr(received.release()));
    };
    auto firstIds = [](const std::vector<FieldRecord>& entries) {
        std::vector<int32_t> ids;
        for (const FieldRecord& entry : entries) {
            ids.push_back(const_cast<FieldRecord&>(entry).record("base").at("firstId").id.low);
        }
        return ids;
    };
    // The cases build on each other, so their order matters. The holder goes from {5} to {5, 8}
    // and then to {8}, with 5 among the removed entries. The room log gains its one entry from the
    // third case and is not touched by the withdrawals, which name other ids.
    const struct {
        int32_t type;
        LongId player;
        int32_t firstId;
        std::vector<int32_t> held;    // the holder's entries after it
        std::vector<int32_t> removed; // and its removed entries
        size_t logged;                // the room log's entries
    } cases[] = {
        {24131, shownPlayer, 5, {5}, {}, 0},
        {24131, LongId(4, 8), 6, {5}, {}, 0}, // another player
        {24131, shape.id, 7, {5}, {}, 1},     // the room's stream, not the player's
        {24131, shownPlayer, 8, {5, 8}, {}, 1},
        {24319, LongId(4, 8), 5, {5, 8}, {}, 1},
        {24319, shownPlayer, 5, {8}, {5}, 1},
    };
    for (const auto& c : cases) {
        const int32_t revision = holder.revision();
        auto message = makeCatalogueMessage(c.type);
        // The two types name the player differently: 24131 has the id as two numbers, high and
        // low, while 24319 has it as one id field.
        if (c.type == 24131) {
            message->fields().setNumber("playerHigh", c.player.high);
            message->fields().setNumber("playerLow", c.player.low);
            message->fields().at("entries").present = true;
            message->fields().append("entries", 2).record("base").setId("firstId", LongId(1, c.firstId));
        } else {
            message->fields().setId("playerId", c.player);
            message->fields().setId("entryId", LongId(1, c.firstId));
        }
        onWire(std::move(message));
        const std::string what = std::to_string(c.type) + " " + std::to_string(c.player.low) + "/" +
                                 std::to_string(c.firstId);
        EXPECT_EQ(firstIds(holder.entries()), c.held) << what;
        EXPECT_EQ(firstIds(holder.removedEntries()), c.removed) << what;
        EXPECT_EQ(context().roomMessages->size(), c.logged) << what;
        // The revision may move only when the message is about the shown player. The popup
        // compares itself by that number, so a needless change would look like new entries.
        const bool changed = c.player == shownPlayer;
        EXPECT_EQ(holder.revision() != revision, changed) << what;
        EXPECT_EQ(popup->shownEntriesRevision(), holder.revision()) << what << ": the popup is told";
    }
    // The popup gone and no player shown, entries of the zero id are nobody's.
    ql::test::testPopupManager()->closeAll();
    // With nobody shown the holder's player is the zero id, and the message below leaves its
    // player numbers unset, so the two ids are equal. The entry must be turned away all the same.
    holder.show(LongId());
    auto none = makeCatalogueMessage(24131);
    none->fields().at("entries").present = true;
    none->fields().append("entries", 2);
    onWire(std::move(none));
    EXPECT_TRUE(holder.entries().empty());
}

// The room's stream as the session receives it: 24131 and 24319 go past the group lists to the room log, the
// entries of the held room's id only, each added to panel B's list; a withdrawal moves them out again.
TEST_F(HomeUiContextTest, TheRoomsStreamEntriesReachTheRoomLogThroughTheSession) {
    enterHome();
    RoomShape shape;
    shape.id = LongId(3, 71);
    shape.members = {{kOwnId, true, 3, "Me"}};
    receive(roomMessage(shape));
    context().roomMessages = std::make_unique<std::vector<MessagePtr>>();
    ASSERT_NE(getLazyPanelB(), nullptr);
    LazyStreamList& shown = *getLazyPanelB()->getTeamPart();
    // Panel B's list may hold items already, so the growth is measured from this size.
    const size_t shownBefore = shown.items.size();
    auto onWire = [&](std::unique_ptr<CatalogueMessage, MessageDeleter> built) {
        built->encode();
        auto received = makeCatalogueMessage(built->messageType());
        received->setBody(built->stream().getData(), built->stream().getLength());
        EXPECT_TRUE(received->decode());
        home_->session.onMessage(MessagePtr(received.release()));
    };
    auto entries = [&](const LongId& room, std::initializer_list<int32_t> firstIds) {
        auto message = makeCatalogueMessage(24131);
        message->fields().setNumber("playerHigh", room.high);
        message->fields().setNumber("playerLow", room.low);
        message->fields().at("entries").present = true;
        for (int32_t first : firstIds) {
            message->fields().append("entries", 2).record("base").setId("firstId", LongId(1, first));
        }
        onWire(std::move(message));
    };
    // Lists the ids in log order. An entry that isn't a RoomLogEntry shows up as -1, so a wrong
    // type fails the comparison and isn't silently left out.
    auto logged = [&] {
        std::vector<int32_t> ids;
        for (const MessagePtr& m : *context().roomMessages) {
            auto* entry = dynamic_cast<const RoomLogEntry*>(m.get());
            ids.push_back(entry != nullptr ? entry->entryId().low : -1);
        }
        return ids;
    };
    entries(LongId(3, 72), {9}); // another room's stream
    EXPECT_TRUE(logged().empty());
    entries(shape.id, {5, 6});
    // The same id arrives a second time and is logged again: the log doesn't filter out
    // duplicates. The withdrawal further down has to remove both.
    entries(shape.id, {5});
    EXPECT_EQ(logged(), (std::vector<int32_t>{5, 6, 5}));
    EXPECT_EQ(shown.items.size(), shownBefore + 3);

    auto removal = MessagePtr(makeCatalogueMessage(24319).release());
    static_cast<CatalogueMessage&>(*removal).fields().setId("playerId", shape.id);
    static_cast<CatalogueMessage&>(*removal).fields().setId("entryId", LongId(1, 5));
    home_->session.onMessage(std::move(removal));
    EXPECT_EQ(logged(), (std::vector<int32_t>{6}));
    ASSERT_NE(context().removedRoomMessages, nullptr);
    EXPECT_EQ(context().removedRoomMessages->size(), 2u);
    // The id is recorded once for the panel's list, although two log entries were moved out for
    // it.
    EXPECT_EQ(shown.removedIds, (std::vector<LongId>{LongId(1, 5)}));
}

} // namespace
} // namespace ql
