// The home screen's battle start in a running home, against the test peer on 127.0.0.1: the play button's
// server starts open their wait and send their request, an open wait refuses a second start, a battle on
// the device is left with the message manager as a local start (a practice room after its delay), a pending
// start stops the next one, and the held start is dispatched as the battle start it stands for, which builds
// the battle on the device. Also the entry popup (kind 68) the entry switch opens: its start request, its
// refusals and its closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "SampleGameTest.h"
#include "StageTaps.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "app/BattleStartState.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/LazyPanel.h"
#include "app/ModeManager.h"
#include "app/SoundManager.h"
#include "app/TeamDraftPopup.h"
#include "app/TeamRoom.h"
#include "app/TeamRoomBridge.h"
#include "battle/Battle.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMessageHandler.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/LocalBattleStart.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"
#include "net/BattleSetup.h"
#include "net/CatalogueMessage.h"
#include "net/LocalStartMessage.h"
#include "net/MessageManager.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/EntryPopup.h"
#include "screens/home/HomeBattleStart.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/MemberView.h"
#include "screens/home/RoomSettingsPopup.h"
#include "screens/home/RoomView.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

const LongId kPlayer(1, 100000);

class HomeBattleStartTest : public test::EnteredHomeScreenTest, protected test::PeerSession {
protected:
    void SetUp() override {
        startSampleHomeScreens();
        touches.addReceiver(&stage);
        openPeerSession();
        battleStartState().reset();
    }
    void TearDown() override {
        manager.setReceiver(nullptr);
        session.setExtraHandler(nullptr);
        setLocalBattleFlag(false);
        localBattleState().roster.clear();
        HomeUiContext::getInstance().teamRoom.reset();
        touches.removeReceiver(&stage);
        if (screen != nullptr) {
            screen->removeFromParent();
        }
        closePeerSession();
        stopHomeScreens();
        PlayerSettings::instance().setEntryChoice(savedChoice_);
    }
    HomeLayoutScreen& enterHome() {
        enterHomeScreen(kPlayer);
        if (screen->getParent() == nullptr) {
            stage.root().addChildAt(screen, 0);
        }
        frame();
        return *screen;
    }
    void frame(float dt = 0.016f) {
        popups->update(dt);
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }
    // Selects the model's entry of the id (added when missing; 0: no entry selected).
    void selectEntry(int32_t id) {
        HomeModel* model = currentHomeModel();
        ASSERT_NE(model, nullptr);
        if (id != 0 && model->findProfileEntry(id) == nullptr) {
            model->addProfileEntry(std::make_unique<ProfileEntry>(id));
        }
        PlayerSettings::instance().setEntryChoice(id);
        screen->refreshSelectedEntry();
    }
    // Taps the play button where a finger would: at the centre of its stage bounds, the screen shown.
    void tapPlay() {
        screen->setVisible(true);
        Button* play = screen->findRoleButton(kHomePlayButton);
        ASSERT_NE(play, nullptr);
        frame();
        test::tapStageCentre(touches, *play);
    }
    std::vector<std::string> waitForRequests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.battleStartRequests.size() >= count; }, 3000);
        return peer.stats().battleStartRequests;
    }
    static const GameData* locationRow() {
        const DataTable* table = DataTables::getTable(15);
        return table != nullptr && table->rowCount() > 0 ? table->rowAt(0) : nullptr;
    }

    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    int32_t savedChoice_ = PlayerSettings::instance().entryChoice();
};

// The play button outside a room: an entry of the room kinds waits in popup 92, any other entry in popup
// 0, both sending 14103 for the entry; without an entry a direct request (14118, kind 8) in popup 0. The
// home then waits and the start state names the entry.
TEST_F(HomeBattleStartTest, ThePlayButtonOpensTheWaitOfTheEntryAndSendsItsRequest) {
    HomeLayoutScreen& screen = enterHome();
    const struct {
        int32_t entry;
        int waitKind;
        std::string request;
    } cases[] = {{30, 92, "14103 row"}, {3, 0, "14103 row"}, {0, 0, "14118 kind 8 automatic 0"}};
    size_t sent = 0;
    LazyPanel& conversation = getLazyPanelB() != nullptr ? *getLazyPanelB() : createLazyPanelB();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const int32_t refreshes = conversation.teamRefreshes;
        popups->closeAll();
        frame();
        frame();
        home->setWaiting(false);
        selectEntry(c.entry);
        tapPlay();
        ASSERT_EQ(screen.battleStarts, static_cast<int32_t>(sent + 1)) << "the tap reached the play button";
        EXPECT_NE(popups->findPopupByType(c.waitKind), nullptr);
        EXPECT_TRUE(home->isWaiting());
        EXPECT_FALSE(screen.isVisible()) << "the wait hides the home screen";
        EXPECT_EQ(conversation.teamRefreshes, refreshes + 1) << "the conversation panel shows the room anew";
        EXPECT_EQ(battleStartState().entryId, c.entry != 0 ? c.entry : -1);
        const std::vector<std::string> requests = waitForRequests(++sent);
        ASSERT_EQ(requests.size(), sent);
        EXPECT_EQ(requests.back().rfind(c.request, 0), 0u) << requests.back();
        if (c.entry != 0) {
            EXPECT_NE(requests.back().find(" entry " + std::to_string(c.entry) + "/"), std::string::npos)
                << requests.back();
        }
    }
}

// An open wait (92 here) refuses the next start before anything happens: no request, the start state as it
// was, the home not set waiting; and a waiting home that still shows its wait reports a pending start.
TEST_F(HomeBattleStartTest, AnOpenWaitRefusesASecondStart) {
    HomeLayoutScreen& screen = enterHome();
    selectEntry(30);
    tapPlay();
    ASSERT_EQ(waitForRequests(1).size(), 1u);
    ASSERT_NE(popups->findPopupByType(92), nullptr);
    battleStartState().entryId = 1234; // as the battle presentation left it
    tapPlay();
    HomeScreen::BattleStartRequest direct;
    direct.startMode = 4;
    screen.startBattle(direct);
    EXPECT_EQ(screen.lastStartRequest(), 0);
    EXPECT_EQ(battleStartState().entryId, 1234) << "a refused start leaves the state";
    EXPECT_FALSE(peer.waitFor([](const PeerStats& s) { return s.battleStartRequests.size() > 1; }, 300));
    popups->updateFloatingTexts(100.0f);
    EXPECT_TRUE(home->hasPendingStart());
    EXPECT_EQ(popups->liveFloatingTexts(), 1);
    // Once the wait is gone (the server's answer, the player's cancel) nothing is pending.
    popups->closeAll();
    frame();
    frame();
    EXPECT_FALSE(home->hasPendingStart());
}

// The start state keeps the entry's kind (its id, the key of the model's entries) apart from its mode id
// (the game mode it names).
TEST_F(HomeBattleStartTest, TheStateKeepsTheEntrysKindAndItsModeApart) {
    enterHome();
    selectEntry(30);
    ProfileEntry* entry = currentHomeModel()->findProfileEntry(30);
    ASSERT_NE(entry, nullptr);
    entry->storedKind = 5;
    tapPlay();
    ASSERT_EQ(waitForRequests(1).size(), 1u);
    EXPECT_EQ(battleStartState().entryId, 30);
    EXPECT_EQ(battleStartState().entryKind, 30);
    EXPECT_EQ(battleStartState().modeId, 5);
}

// Entry 9 plays only with a kind-4 item of the first character and while its used count (first counter) is
// below its limit (second counter): a player without the item is refused whatever the counters, with a
// floating text, the state left and nothing sent.
TEST_F(HomeBattleStartTest, TheCountedEntryIsRefusedWithoutItsItem) {
    HomeLayoutScreen& screen = enterHome();
    selectEntry(9);
    ProfileEntry* entry = currentHomeModel()->findProfileEntry(9);
    ASSERT_NE(entry, nullptr);
    const GameData* first = home->player() != nullptr ? home->player()->firstOwnedCharacter() : nullptr;
    ASSERT_EQ(home->player() != nullptr ? home->player()->sumTable23Values(4, first) : 0, 0)
        << "the sample player holds no kind-4 item";
    const struct {
        int32_t used;
        int32_t limit;
    } cases[] = {{0, 3}, {3, 3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " of " << c.limit);
        entry->countA = c.used;
        entry->countB = c.limit;
        battleStartState().entryId = 1234;
        popups->updateFloatingTexts(100.0f);
        HomeScreen::BattleStartRequest start;
        start.entry = entry;
        start.firstCharacter = first;
        start.startMode = 1;
        screen.startBattle(start);
        EXPECT_EQ(battleStartState().entryId, 1234);
        EXPECT_EQ(popups->liveFloatingTexts(), 1);
        EXPECT_EQ(popups->getPopupCount(), 0);
    }
    EXPECT_FALSE(peer.waitFor([](const PeerStats& s) { return !s.battleStartRequests.empty(); }, 300));
}

// A battle on the device: the start state of the row's mode, a local start held by the message manager
// with the row and mode; nothing goes to the server. Its next update hands the receiver the battle start
// (20559) it stands for. A second start while it is held stops after the reset, with a floating text.
TEST_F(HomeBattleStartTest, ABattleOnTheDeviceIsLeftWithTheMessageManager) {
    HomeLayoutScreen& screen = enterHome();
    const GameData* row = locationRow();
    ASSERT_NE(row, nullptr);
    const int32_t mode = static_cast<const Table15Data*>(row)->getReferencedTable48Int();
    struct KeepingReceiver final : IMessageReceiver { // the battle starts (the peer's messages come too)
        std::vector<MessagePtr> handed;
        void onMessage(MessagePtr message) override {
            if (message->messageType() == kBattleStartType) {
                handed.push_back(std::move(message));
            }
        }
    } receiver;
    manager.setReceiver(&receiver);
    std::vector<MessagePtr>& handed = receiver.handed;
    HomeScreen::BattleStartRequest start;
    start.row = row;
    start.startMode = HomeLayoutScreen::kLocalStartMode;
    start.fromPanel = true;
    start.localValueB = 7;
    screen.startBattle(start);
    const BattleStartState& state = battleStartState();
    EXPECT_EQ(state.startKind, BattleStartState::kLocal);
    EXPECT_EQ(state.modeId, mode);
    EXPECT_EQ(state.formatCode, battleFormatCode(mode));
    EXPECT_EQ(state.localRow, row);
    EXPECT_EQ(state.keptA, 1);
    EXPECT_EQ(state.keptB, 7);
    EXPECT_EQ(state.entryId, -1);
    ASSERT_NE(manager.pendingStart(), nullptr);
    EXPECT_EQ(manager.pendingStart()->row(), row);
    EXPECT_EQ(manager.pendingStart()->modeId, mode);
    EXPECT_EQ(manager.pendingStart()->localFlag, 1);
    EXPECT_TRUE(manager.pendingStart()->tags().empty()) << "no entry, no tags";
    EXPECT_EQ(manager.pendingStart()->tableValue, 80) << "the sample's table-3 constant 8";
    EXPECT_EQ(manager.localSeed(), manager.pendingStart()->seed);
    EXPECT_FALSE(home->isWaiting());

    popups->updateFloatingTexts(100.0f);
    battleStartState().keptB = 99;
    screen.startBattle(start);
    EXPECT_EQ(battleStartState().keptB, 7) << "the state is reset and filled before the pending check";
    EXPECT_EQ(popups->liveFloatingTexts(), 1) << "the pending start says so";

    const uint32_t seed = manager.pendingStart()->seed;
    manager.update(0.016f, 1.0);
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0]->messageType(), kBattleStartType);
    const FieldRecord& fields = static_cast<CatalogueMessage&>(*handed[0]).fields();
    EXPECT_EQ(fields.number("a1"), mode);
    EXPECT_EQ(static_cast<uint32_t>(fields.number("b3")), seed);
    const Table47Data* map = static_cast<const Table15Data*>(row)->getRef1().get();
    EXPECT_EQ(fields.number("row"), map != nullptr ? map->getGlobalId() : 0) << "the row's map";
    EXPECT_EQ(manager.pendingStart(), nullptr);
    EXPECT_TRUE(peer.stats().battleStartRequests.empty());

    // An entry's tag list goes with its start, each tag once and in order.
    ProfileEntry tagged(3);
    tagged.values = {15, 39, 15, 2};
    start.entry = &tagged;
    screen.startBattle(start);
    ASSERT_NE(manager.pendingStart(), nullptr);
    EXPECT_EQ(manager.pendingStart()->tags(), (std::vector<int32_t>{15, 39, 2}));
}

// The home's battle on the device starts as the battle start its local start stands for, dispatched like a
// received one: the dispatcher's branch for a battle simulated on the device builds it from the characters
// the home registered, with the mode, the map and the seed the home chose, and sends the server no network
// report (10177), which a battle of the server's start would.
TEST_F(HomeBattleStartTest, TheHomesBattleOnTheDeviceStartsThroughItsBattleStart) {
    BattleMode::registerMode();
    struct Unregister {
        ~Unregister() { ModeManager::setModeFactory(ModeKind::kBattle, nullptr); }
    } unregister;
    HomeLayoutScreen& screen = enterHome();
    BattleMessageHandler handler([this] { return modes.get(); });
    session.setExtraHandler([&handler](MessagePtr& message) { return handler.handle(message); });
    manager.setReceiver(&session);
    // A location of a mode played on the device, with its map.
    const std::vector<int32_t> deviceModes = localBattleModes();
    const Table15Data* row = nullptr;
    const DataTable* locations = DataTables::getTable(15);
    for (int i = 0; locations != nullptr && i < locations->rowCount() && row == nullptr; ++i) {
        const auto* location = static_cast<const Table15Data*>(locations->rowAt(i));
        if (location->getRef1().get() != nullptr &&
            std::find(deviceModes.begin(), deviceModes.end(), location->getReferencedTable48Int()) != deviceModes.end()) {
            row = location;
        }
    }
    ASSERT_NE(row, nullptr);
    const Table47Data* map = row->getRef1().get();
    const GameData* first = DataTables::getRow(16, 1);
    const GameData* other = DataTables::getRow(16, 0);
    ASSERT_TRUE(first != nullptr && other != nullptr);
    HomeScreen::BattleStartRequest start;
    start.row = row;
    start.startMode = HomeLayoutScreen::kLocalStartMode;
    start.firstCharacter = first;
    start.otherCharacters = {other};
    screen.startBattle(start);
    ASSERT_NE(manager.pendingStart(), nullptr);
    EXPECT_TRUE(isLocalBattleFlagSet());
    EXPECT_EQ(localBattleState().roster, (std::vector<const GameData*>{first, other}));
    const uint32_t seed = manager.pendingStart()->seed != 0 ? manager.pendingStart()->seed : 1;

    manager.update(0.016f, 1.0);
    this->screen = nullptr; // the home, and its screen, made way for the battle
    EXPECT_EQ(handler.battlesStarted(), 1);
    auto* battle = static_cast<BattleMode*>(modes->currentBattleMode());
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->deviceBattle(), nullptr) << "built on the device";
    EXPECT_EQ(battle->battleState->gameMode, row->getReferencedTable48Int());
    EXPECT_EQ(battle->deviceBattle()->getRandomSeed(), seed);
    EXPECT_EQ(battle->deviceBattle()->locationName, std::string(map->getName().view()));
    EXPECT_EQ(battle->localBattle->options.characters,
              (std::vector<std::string>{std::string(first->getName().view()), std::string(other->getName().view())}));
    const auto& participants = battle->battleState->startValues.participants;
    ASSERT_EQ(participants.size(), 2u) << "one per registered character";
    EXPECT_EQ(participants[0].textRecord.rowA, first->getGlobalId());
    EXPECT_EQ(participants[1].textRecord.rowA, other->getGlobalId());
    EXPECT_FALSE(peer.waitFor([](const PeerStats& s) { return !s.networkReports.empty(); }, 300));
    EXPECT_TRUE(peer.stats().battleStartRequests.empty());
    battle->leaveBattle();
}

// A battle on the device for a player in mode 1 starts as kind 2 with the model's record of the player
// (keyed {8, the player's id}) and draws no side or bot tier; any other mode starts as kind 3. Either way
// the battle may offer the characters of type 0 that the model marks with 1.
TEST_F(HomeBattleStartTest, ThePlayersModeChoosesTheKindOfABattleOnTheDevice) {
    HomeLayoutScreen& screen = enterHome();
    HomeModel* model = currentHomeModel();
    ASSERT_NE(model, nullptr);
    PlayerState* player = const_cast<PlayerState*>(home->player());
    ASSERT_NE(player, nullptr);
    const DataTable* characters = DataTables::getTable(16);
    ASSERT_NE(characters, nullptr);
    const CharacterData* typeZero = nullptr;
    const CharacterData* otherType = nullptr;
    const CharacterData* unmarked = nullptr;
    for (int i = 0; i < characters->rowCount(); ++i) {
        const auto* row = static_cast<const CharacterData*>(characters->rowAt(i));
        const CharacterData*& slot = !row->isIntFieldZero() ? otherType : typeZero == nullptr ? typeZero : unmarked;
        if (slot == nullptr) {
            slot = row;
        }
    }
    ASSERT_TRUE(typeZero != nullptr && otherType != nullptr && unmarked != nullptr);
    model->addConfigValue(typeZero->getGlobalId(), 1);
    model->addConfigValue(otherType->getGlobalId(), 1);
    model->addConfigValue(unmarked->getGlobalId(), 2);
    model->quads.push_back(IntQuad{8, kPlayer.getHigh(), kPlayer.getLow(), 42});
    model->quads.push_back(IntQuad{8, kPlayer.getHigh(), kPlayer.getLow() + 1, 7});

    // A location row of a mode whose side is drawn, so that the mode-1 start is seen to draw none.
    const GameData* row = nullptr;
    const DataTable* locations = DataTables::getTable(15);
    for (int i = 0; locations != nullptr && i < locations->rowCount() && row == nullptr; ++i) {
        const auto* location = static_cast<const Table15Data*>(locations->rowAt(i));
        if (isRandomSideMode(location->getReferencedTable48Int())) {
            row = location;
        }
    }
    ASSERT_NE(row, nullptr);
    const struct {
        int32_t mode;
        int32_t kind;
        int32_t record;
    } cases[] = {{0, BattleStartState::kLocal, 0}, {1, BattleStartState::kLocalWithRecord, 42},
                 {2, BattleStartState::kLocal, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        player->countersEtoJ[2] = c.mode;
        manager.setPendingStart(nullptr);
        HomeScreen::BattleStartRequest start;
        start.row = row;
        start.startMode = HomeLayoutScreen::kLocalStartMode;
        battleStartState().sideBit = 5;
        battleStartState().botTier = 5;
        screen.startBattle(start);
        const BattleStartState& state = battleStartState();
        EXPECT_EQ(state.startKind, c.kind);
        EXPECT_EQ(state.playerRecord, c.record);
        const auto allowed = [&state](const GameData* r) {
            return std::find(state.allowedCharacters.begin(), state.allowedCharacters.end(), r) !=
                   state.allowedCharacters.end();
        };
        EXPECT_TRUE(allowed(typeZero));
        EXPECT_FALSE(allowed(otherType)) << "a type other than 0";
        EXPECT_FALSE(allowed(unmarked)) << "marked 2, not 1";
        if (c.mode == 1) {
            EXPECT_EQ(state.sideBit, 0) << "no side is drawn";
            EXPECT_EQ(state.botTier, 0);
        } else {
            EXPECT_TRUE(state.sideBit == 0 || state.sideBit == 1);
        }
        EXPECT_NE(manager.pendingStart(), nullptr) << "the battle is still left with the message manager";
    }
    EXPECT_TRUE(allowedCharacters(nullptr).empty());
}

// The play hint of maps: a map entry (20 to 29) whose tag list starts with 39.
TEST(MapHintTagTest, AMapEntryWhoseTagsStartWith39) {
    const struct {
        int32_t id;
        std::vector<int32_t> tags;
        bool hint;
    } cases[] = {{20, {39}, true},      {29, {39, 2}, true}, {25, {2, 39}, false}, {25, {}, false},
                 {19, {39}, false},     {30, {39}, false},   {9, {39}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ProfileEntry entry(c.id);
        entry.values = c.tags;
        EXPECT_EQ(selectedMapHasTag39(&entry), c.hint);
    }
    EXPECT_FALSE(selectedMapHasTag39(nullptr));
}

// A team practice (entry 14) played on the device: its room is held for the room delay before it is handed
// on like a received one, and a notice says the room is being made.
TEST_F(HomeBattleStartTest, ATeamPracticeOnTheDeviceWaitsForItsRoom) {
    HomeLayoutScreen& screen = enterHome();
    selectEntry(14);
    ASSERT_NE(screen.selectedEntry(), nullptr);
    popups->updateFloatingTexts(100.0f);
    HomeScreen::BattleStartRequest start;
    start.entry = screen.selectedEntry();
    start.row = locationRow();
    start.startMode = HomeLayoutScreen::kLocalStartMode;
    screen.startBattle(start);
    EXPECT_TRUE(manager.hasLocalRoom());
    EXPECT_EQ(manager.pendingStart(), nullptr);
    EXPECT_FLOAT_EQ(manager.pendingStartDelay(), MessageManager::kRoomStartDelay);
    EXPECT_EQ(popups->liveFloatingTexts(), 1);
    manager.update(1.0f, 1.0);
    EXPECT_TRUE(manager.hasLocalRoom()) << "still within the delay";
    manager.update(1.0f, 2.0);
    manager.update(0.016f, 2.1);
    EXPECT_FALSE(manager.hasLocalRoom()) << "handed to the receiver once the delay ran out";
}

// In a room the player alone toggles its ready flag; while a start is pending it does not get ready.
TEST_F(HomeBattleStartTest, APendingStartKeepsTheRoomMemberFromGettingReady) {
    HomeLayoutScreen& screen = enterHome();
    auto room = std::make_unique<TeamRoom>();
    room->modeValue = 3;
    TeamRoom::Member member;
    member.id = kPlayer;
    room->members.push_back(member);
    HomeUiContext::getInstance().teamRoom = std::move(room);
    HomeScreen::BattleStartRequest local;
    local.row = locationRow();
    local.startMode = HomeLayoutScreen::kLocalStartMode;
    screen.startBattle(local);
    ASSERT_NE(manager.pendingStart(), nullptr);
    popups->updateFloatingTexts(100.0f);
    EXPECT_FALSE(screen.onPlayPressed());
    EXPECT_EQ(popups->liveFloatingTexts(), 1);
    EXPECT_FALSE(peer.waitFor([](const PeerStats& s) { return !s.startRequests.empty(); }, 300));
    manager.setPendingStart(nullptr);
    EXPECT_TRUE(screen.onPlayPressed());
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.startRequests.empty(); }, 3000));
    EXPECT_EQ(peer.stats().startRequests.back(), 1);
}

// The room's start goes through the start checks: no request while the room's entry has no open place
// (mode 20 with the places 3, 4 and 5 closed), only the block's floating text while the server blocks
// starts, and a ready member's taking back (flag 0) even then.
TEST_F(HomeBattleStartTest, TheRoomsStartGoesThroughTheStartChecks) {
    HomeLayoutScreen& screen = enterHome();
    auto room = std::make_unique<TeamRoom>();
    room->modeValue = 20;
    room->closedSlots = {5, 4, 3};
    TeamRoom::Member member;
    member.id = kPlayer;
    room->members.push_back(member);
    TeamRoom& held = *room;
    HomeUiContext::getInstance().teamRoom = std::move(room);
    auto sent = [&](size_t count) {
        return peer.waitFor([count](const PeerStats& s) { return s.startRequests.size() >= count; }, 3000);
    };
    EXPECT_FALSE(screen.onPlayPressed());
    EXPECT_FALSE(peer.waitFor([](const PeerStats& s) { return !s.startRequests.empty(); }, 300)) << "no open place";
    held.closedSlots = {0, 1, 4};
    EXPECT_TRUE(screen.onPlayPressed());
    ASSERT_TRUE(sent(1));
    EXPECT_EQ(peer.stats().startRequests.back(), 1);

    ASSERT_NE(getModeManager(), nullptr);
    getModeManager()->raiseStartBlocked();
    popups->updateFloatingTexts(100.0f);
    const int texts = popups->liveFloatingTexts();
    EXPECT_FALSE(screen.onPlayPressed());
    EXPECT_EQ(popups->liveFloatingTexts(), texts + 1) << "the block's text";
    held.members[0].isReady = true;
    EXPECT_TRUE(screen.onPlayPressed()); // taking the flag back is never blocked
    ASSERT_TRUE(sent(2));
    EXPECT_EQ(peer.stats().startRequests, (std::vector<int32_t>{1, 0}));
}

TEST_F(HomeBattleStartTest, AMapEntryIsOneOfTheEntries20To29) {
    HomeLayoutScreen& screen = enterHome();
    for (const auto& [id, map] : {std::pair{19, false}, {20, true}, {25, true}, {29, true}, {30, false}}) {
        SCOPED_TRACE(id);
        selectEntry(id);
        ASSERT_NE(screen.selectedEntry(), nullptr);
        ASSERT_EQ(screen.selectedEntry()->getId(), id);
        EXPECT_EQ(screen.isMapEntrySelected(), map);
    }
}

// A member's label key: the map key while a map entry is selected, else by variants and index; an index
// above 2 is reported and read as 0.
TEST_F(HomeBattleStartTest, AMembersLabelKeyFollowsTheMapEntryTheVariantsAndTheIndex) {
    enterHome();
    const struct {
        int32_t entry;
        bool a;
        bool b;
        int index;
        const char* key;
        int errors;
    } cases[] = {{3, false, false, 0, "member.label_0", 0},     {3, false, false, 1, "member.label_1", 0},
                 {3, false, false, 2, "member.label_2", 0},     {3, false, false, 3, "member.label_0", 1},
                 {3, false, true, 1, "member.label_b_1", 0},    {3, true, true, 2, "member.label_ab_2", 0},
                 {3, true, false, 0, "member.label_a_0", 0},    {3, true, false, 7, "member.label_a_0", 1},
                 {22, true, false, 1, "member.label_map", 0},   {22, false, false, 0, "member.label_map", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " " << c.a << c.b << " " << c.index);
        selectEntry(c.entry);
        const char* key = nullptr;
        EXPECT_EQ(test::errorsDuring([&] { key = MemberView::labelKey(c.a, c.b, c.index); }), c.errors);
        EXPECT_STREQ(key, c.key);
    }
}

// A confirmed settings popup leaves the home's room view waiting for the server's settings (its settings
// button off) until the room is shown anew.
TEST_F(HomeBattleStartTest, AConfirmedSettingsPopupLeavesTheRoomViewWaiting) {
    HomeLayoutScreen& screen = enterHome();
    auto room = std::make_unique<TeamRoom>();
    room->kind = 1;
    room->modeValue = 3;
    TeamRoom::Member own;
    own.id = kPlayer;
    own.isLeader = true;
    room->members.push_back(own);
    screen.enterRoom(*room, 0);
    ASSERT_NE(screen.shownRoomView(), nullptr);
    EXPECT_FALSE(screen.shownRoomView()->settingsPending());
    auto made = std::make_unique<RoomSettingsPopup>();
    RoomSettingsPopup* popup = made.get();
    popup->setRoom(room.get());
    ASSERT_TRUE(popups->showPopup(std::move(made), true));
    popup->onActionButton(nullptr, room_settings_popup::kConfirmId);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    EXPECT_TRUE(screen.shownRoomView()->settingsPending());
    screen.shownRoomView()->setRoom(*room);
    EXPECT_FALSE(screen.shownRoomView()->settingsPending()) << "the room shown anew";
}

using EntryPopupTest = HomeBattleStartTest;

// Taps the named button of the open entry popup at its stage centre.
void tapPopupButton(TouchDispatcher& touches, EntryPopup& popup, int role) {
    MovieClip* clip = popup.getClip();
    ASSERT_NE(clip, nullptr);
    DisplayObject* button = clip->getChildByName(entryPopupName(role));
    ASSERT_NE(button, nullptr) << entryPopupName(role);
    test::tapStageCentre(touches, *button);
}

EntryPopup* openEntryPopup(HomeLayoutScreen& screen, PopupManager& popups, TouchDispatcher& touches) {
    Button* open = screen.findRoleButton(kHomeEntrySwitchButton);
    EXPECT_NE(open, nullptr);
    if (open == nullptr) {
        return nullptr;
    }
    screen.setVisible(true);
    test::tapStageCentre(touches, *open);
    return dynamic_cast<EntryPopup*>(popups.findPopupByType(EntryPopup::kKind));
}

bool closed(const EntryPopup& popup) { return popup.isClosing() || popup.isClosed(); }

// The entry switch opens the popup for the selected entry; its start button asks the server for the entry
// (14199) and closes it, unless the entry may not start from here: a mode that never starts alone, the team
// entry 14, a duo entry in a room of two. A refusal says why and leaves the popup open.
TEST_F(EntryPopupTest, TheStartButtonAsksForTheEntryOrSaysWhyNot) {
    HomeLayoutScreen& screen = enterHome();
    selectEntry(3);
    EntryPopup* opened = openEntryPopup(screen, *popups, touches);
    ASSERT_NE(opened, nullptr) << "the entry switch opens kind 68";
    ASSERT_NE(opened->entryButton(), nullptr);
    EXPECT_EQ(opened->entryButton()->entry(), screen.selectedEntry());
    const struct {
        int32_t entry;
        int32_t mode; // the entry's stored game mode
        int roomMembers;
        const char* refusal; // null: the request goes out
    } cases[] = {{3, 2, 0, nullptr},
                 {4, 7, 0, "entry_popup.mode_refused"},
                 {14, 2, 0, "entry_popup.team_refused"},
                 {5, 9, 2, "entry_popup.duo_refused"},
                 {6, 9, 1, nullptr}};
    int requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        popups->closeAll();
        frame();
        frame();
        selectEntry(c.entry);
        ProfileEntry* entry = currentHomeModel()->findProfileEntry(c.entry);
        ASSERT_NE(entry, nullptr);
        entry->storedKind = c.mode;
        HomeUiContext::getInstance().teamRoom.reset();
        if (c.roomMembers > 0) {
            auto room = std::make_unique<TeamRoom>();
            for (int i = 0; i < c.roomMembers; ++i) {
                TeamRoom::Member member;
                member.id = i == 0 ? kPlayer : LongId(8, i);
                room->members.push_back(member);
            }
            HomeUiContext::getInstance().teamRoom = std::move(room);
        }
        auto made = std::make_unique<EntryPopup>(entry);
        EntryPopup* popup = made.get();
        const int before = peer.stats().otherMessages;
        if (c.roomMembers == 0) {
            ASSERT_TRUE(popups->showPopup(std::move(made), true));
            frame();
            frame();
            tapPopupButton(touches, *popup, kEntryPopupStart);
        } else {
            // In a room the home's selection follows the room, which the popup would close for: its start
            // button is asked directly.
            popup->onActionButton(nullptr, entry_popup::kStartId);
        }
        if (c.refusal == nullptr) {
            ++requests;
            EXPECT_TRUE(closed(*popup));
            EXPECT_TRUE(peer.waitFor([before](const PeerStats& s) { return s.otherMessages > before; }, 3000));
        } else {
            EXPECT_STREQ(popup->lastRefusal(), c.refusal);
            EXPECT_FALSE(closed(*popup));
            EXPECT_FALSE(peer.waitFor([before](const PeerStats& s) { return s.otherMessages > before; }, 200));
        }
        if (made != nullptr) {
            popups->showPopup(std::move(made), true); // the manager lets it go with the others
        }
    }
    EXPECT_EQ(requests, 2);
}

// The popup's info button opens the home's entry list for the selected entry in its info mode (3); the
// entry button's own info child stays hidden.
TEST_F(EntryPopupTest, TheInfoButtonOpensTheEntryListForTheSelectedEntry) {
    HomeLayoutScreen& screen = enterHome();
    selectEntry(3);
    EntryPopup* popup = openEntryPopup(screen, *popups, touches);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->infoButton(), nullptr);
    ASSERT_NE(popup->entryButton(), nullptr);
    if (const GameButton* own = popup->entryButton()->infoButton()) {
        EXPECT_FALSE(own->isVisible());
    }
    frame();
    frame();
    EXPECT_EQ(popups->findPopupByType(EntryBrowserPopup::kKind), nullptr);
    tapPopupButton(touches, *popup, kEntryPopupInfo);
    auto* list = dynamic_cast<EntryBrowserPopup*>(popups->findPopupByType(EntryBrowserPopup::kKind));
    ASSERT_NE(list, nullptr) << "kind 26 opened";
    EXPECT_EQ(list->mode(), entry_popup::kInfoListMode);
}

// The cancel button closes the popup; so does an update that finds an open matchmaking wait; a new
// selection is shown on a new entry button.
TEST_F(EntryPopupTest, ThePopupFollowsTheSelectionAndClosesWithoutOne) {
    HomeLayoutScreen& screen = enterHome();
    selectEntry(3);
    EntryPopup* popup = openEntryPopup(screen, *popups, touches);
    ASSERT_NE(popup, nullptr);
    frame();
    tapPopupButton(touches, *popup, kEntryPopupCancel);
    EXPECT_TRUE(closed(*popup));

    popups->closeAll();
    frame();
    frame();
    popup = openEntryPopup(screen, *popups, touches);
    ASSERT_NE(popup, nullptr);
    selectEntry(20);
    popup->update(0.016f);
    ASSERT_NE(popup->entryButton(), nullptr);
    EXPECT_EQ(popup->entryButton()->entry()->getId(), 20);
    EXPECT_FALSE(closed(*popup));
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(0), false, true));
    popup->update(0.016f);
    EXPECT_TRUE(closed(*popup)) << "an open matchmaking wait closes it";

    auto alone = std::make_unique<EntryPopup>(nullptr);
    EXPECT_EQ(alone->entryButton(), nullptr);
    alone->refresh(); // as the home's refresh of its views asks of an open entry popup
    EXPECT_NE(alone->entryButton(), nullptr) << "the home screen's selection";

    // Each popup holds the entry art file while it lives; the last one gone lets it go.
    const String art(entry_popup::kResourceFile);
    EXPECT_EQ(alone->resourceName(), art);
    const int32_t held = ResourceFileSet::instance().count(art);
    EXPECT_GE(held, 1);
    alone.reset();
    EXPECT_EQ(ResourceFileSet::instance().count(art), held - 1);
}

// Scripted draws for the practice room: each call takes the next value (modulo the bound).
std::vector<int32_t> gDraws;
size_t gDrawAt = 0;
int32_t scriptedBelow(int32_t n) { return gDrawAt < gDraws.size() ? gDraws[gDrawAt++] % n : 0; }

// The practice room's teams and seats for each team t and player seat p: bots 2 and 3 join the player's
// team (on team 1 when t is 1: i - 1 < 3), 4 to 6 the other; no two members of a team share a seat.
TEST_F(HomeBattleStartTest, ThePracticeRoomPutsTheBotsOnTheirTeamsAndSeats) {
    const bool maps = !RoomFoundPopup::waitingItems().empty();
    for (int32_t t : {0, 1}) {
        for (int32_t p : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "t " << t << " p " << p);
            gDraws = {1, t, p};
            if (maps) {
                gDraws.insert(gDraws.begin(), 0);
            }
            gDrawAt = 0;
            auto message = makePracticeRoomMessage(kPlayer, String("Ann"), 14, 33, &scriptedBelow);
            ASSERT_NE(message, nullptr);
            FieldRecord& room = message->fields().record("room");
            EXPECT_EQ(room.number("kind"), 14);
            EXPECT_EQ(room.number("value"), 1);
            const std::vector<FieldRecord>& members = room.at("members").records;
            ASSERT_EQ(members.size(), 6u);
            EXPECT_EQ(members[0].at("id").id, kPlayer);
            EXPECT_EQ(members[0].number("side"), t);
            EXPECT_EQ(members[0].number("seat"), p);
            EXPECT_EQ(members[0].number("modeValue"), 33);
            EXPECT_EQ(teamRoomMemberFromRecord(members[0]).name, String("Ann"));
            int seats[2] = {0, 0}; // the seats taken on each team, a bit each
            seats[t] = 1 << p;
            for (int i = 2; i <= 6; ++i) {
                const FieldRecord& bot = members[static_cast<size_t>(i - 1)];
                EXPECT_EQ(bot.at("id").id, LongId(0, i));
                EXPECT_EQ(teamRoomMemberFromRecord(bot).name, String::format("Bot %d", i));
                const int64_t side = bot.number("side");
                EXPECT_EQ(side, i <= 3 ? t : 1 - t) << "bot " << i;
                const int bit = 1 << bot.number("seat");
                EXPECT_EQ(seats[side] & bit, 0) << "bot " << i << " shares a seat";
                seats[side] |= bit;
            }
            EXPECT_EQ(seats[0], 7);
            EXPECT_EQ(seats[1], 7);
        }
    }
}

TEST(BattleStartModesTest, FormatCodesAndRandomSides) {
    const struct {
        int32_t mode;
        int32_t format;
        bool randomSide;
    } cases[] = {{0, 1, true},  {1, 1, false}, {2, 1, true},   {6, 6, false},  {9, 6, false},  {14, 6, false},
                 {8, 7, false}, {10, 7, false}, {30, 7, false}, {13, 8, false}, {17, 1, true},  {18, 7, false},
                 {19, 1, true}, {27, 1, true},  {28, 6, false}, {29, 7, false}, {-1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(battleFormatCode(c.mode), c.format);
        EXPECT_EQ(isRandomSideMode(c.mode), c.randomSide);
    }
    EXPECT_TRUE(isDuoMode(9));
    EXPECT_FALSE(isDuoMode(20));
}

} // namespace
} // namespace ql
