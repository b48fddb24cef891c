// The home data the mode manager holds for the home mode, the home mode's first ticks and forced ticks
// through the manager's frames, its final stop, and the popups that go with a play mode.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppTestModes.h"
#include "CurrentHome.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameCenterFriends.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "app/ModeController.h"
#include "app/ModeManager.h"
#include "app/PurchaseManager.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeClock.h"
#include "home/CommandFactory.h"
#include "home/DeliveryCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "LogCapture.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "port/social/GameCenter.h"
#include "ClosingOrderPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// A battle's controller as the battle manager registers itself.
class StubBattleController final : public ModeController {
public:
    StubBattleController() : ModeController(nullptr, true) {}
    void update(float, float) override {}
};

// The server's home data with the home value given, as the session receives it.
void receiveHomeData(ClientSession& session, int32_t homeValue, const LongId& player = LongId(1, 100000)) {
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(test::makeEmptyHomeData(player, homeValue));
}

// A mode manager installed as the game's, whose home kind is the session's home mode; the overlay starts
// opaque so that loading steps run from the second frame.
class HomeThroughManager : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        before_ = getModeManager();
        modes_ = std::make_unique<ModeManager>();
        setModeManager(modes_.get());
        modes_->setOverlayStartsOpaque(true);
        ModeManager::setModeFactory(ModeKind::kHome,
                                    [this](ModeManager&) { return std::make_unique<HomeMode>(&session_); });
        // A second play kind to leave the home for.
        ModeManager::setModeFactory(ModeKind::kMapEdit, [this](ModeManager&) {
            return std::make_unique<test::RecordingMode>(log_, "map", 0, true);
        });
    }
    void TearDown() override {
        modes_.reset();
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        ModeManager::setModeFactory(ModeKind::kMapEdit, nullptr);
        setModeManager(before_);
    }
    HomeMode* home() const { return static_cast<HomeMode*>(modes_->currentHomeMode()); }
    // Frames of 16 ms until the home is ready (false when it does not become ready).
    bool runUntilReady() {
        for (int i = 0; i < 40; ++i) {
            modes_->update(static_cast<float>(i) * 0.016f, 0.016f);
            if (home() != nullptr && home()->isReady()) {
                return true;
            }
        }
        return false;
    }
    void switchTo(ModeKind kind) {
        ASSERT_TRUE(modes_->setPendingKind(kind));
        modes_->switchMode();
    }

    test::ModeLog log_;
    ModeManager* before_ = nullptr;
    ClientSession session_{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes_;
};

TEST_F(HomeThroughManager, TheManagerHoldsTheHomeDataAndTheHomeLogicGetsItsValue) {
    // A new manager holds nothing.
    EXPECT_FALSE(modes_->hasHomeData());
    EXPECT_EQ(modes_->homeDataMark(), ModeManager::kNoHomeData);
    EXPECT_EQ(modes_->getHomeValue(), 0);
    EXPECT_EQ(modes_->getPlayerState(), nullptr);

    receiveHomeData(session_, 1000);
    ASSERT_TRUE(modes_->hasHomeData());
    EXPECT_EQ(modes_->getHomeValue(), 1000);
    PlayerState* held = modes_->getPlayerState();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(session_.heldPlayerState(), held);

    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    // The logic counts its clock from the home value; it borrows the manager's player state.
    EXPECT_EQ(home()->logic().getHomeValue(), 1000);
    EXPECT_EQ(home()->player(), held);
    EXPECT_EQ(getAdjustedCount(&home()->logic(), 0), 1000 + home()->tick() / 20);
    for (int i = 0; i < 40; ++i) {
        modes_->update(1.0f, 0.05f);
    }
    EXPECT_GE(home()->tick(), 40);
    EXPECT_EQ(getAdjustedCount(&home()->logic(), 0), 1000 + home()->tick() / 20);
    EXPECT_FALSE(modes_->hasHomeContext()); // the logic owns the context now
    EXPECT_TRUE(modes_->hasHomeData());

    // The player state outlives the home: it stays held while another mode runs.
    switchTo(ModeKind::kMapEdit);
    ASSERT_TRUE(modes_->isModeKind(ModeKind::kMapEdit));
    EXPECT_EQ(modes_->getPlayerState(), held);
    EXPECT_EQ(held->playerId, LongId(1, 100000));

    modes_->clearHomeData();
    EXPECT_FALSE(modes_->hasHomeData());
    EXPECT_EQ(modes_->getPlayerState(), nullptr);
    EXPECT_EQ(modes_->getHomeValue(), 0);
    EXPECT_EQ(session_.heldPlayerState(), nullptr);
}

// New home data replaces the player state the running home borrows: the old one lives until the home has
// gone, and the next home runs over the new data.
TEST_F(HomeThroughManager, NewHomeDataWhileTheHomeRunsReachesTheNextHome) {
    receiveHomeData(session_, 10, LongId(1, 1));
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    const PlayerState* first = home()->player();
    receiveHomeData(session_, 20, LongId(1, 2));
    EXPECT_NE(modes_->getPlayerState(), first);
    // The running home still reads its own player state.
    EXPECT_EQ(home()->player()->playerId, LongId(1, 1));
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    EXPECT_EQ(home()->player(), modes_->getPlayerState());
    EXPECT_EQ(home()->playerId(), LongId(1, 2));
    EXPECT_EQ(home()->logic().getHomeValue(), 20);
}

// Home data that comes again and again while one home runs keeps only the player state that home runs
// on; the states no mode took are deleted as they are replaced, and the kept one goes with the home.
TEST_F(HomeThroughManager, RepeatedHomeDataKeepsOnlyTheStateTheRunningHomeHolds) {
    receiveHomeData(session_, 1, LongId(1, 1));
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    for (int i = 2; i <= 50; ++i) {
        receiveHomeData(session_, i, LongId(1, i));
        EXPECT_LE(modes_->retiredPlayerStateCount(), 1u) << i;
    }
    EXPECT_EQ(modes_->retiredPlayerStateCount(), 1u);
    EXPECT_EQ(home()->player()->playerId, LongId(1, 1)) << "the running home still reads its own state";
    EXPECT_EQ(modes_->getPlayerState()->playerId, LongId(1, 50));
    switchTo(ModeKind::kHome);
    EXPECT_EQ(modes_->retiredPlayerStateCount(), 0u);
    ASSERT_TRUE(runUntilReady());
    EXPECT_EQ(home()->playerId(), LongId(1, 50));
    // A state the next home has not taken yet (still in its loading) is held from its entry: kept too.
    switchTo(ModeKind::kMapEdit);
    receiveHomeData(session_, 51, LongId(1, 51));
    receiveHomeData(session_, 52, LongId(1, 52));
    EXPECT_EQ(modes_->retiredPlayerStateCount(), 1u) << "the state held when the editor was entered";
}

// A new home mode sets the three process values back to 0.
TEST(HomeModeMaking, ANewHomeSetsItsProcessValuesBack) {
    homeModeResetValues() = HomeModeResetValues{4, 9, true};
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    HomeMode mode(&session);
    EXPECT_EQ(homeModeResetValues().countA, 0);
    EXPECT_EQ(homeModeResetValues().countB, 0);
    EXPECT_FALSE(homeModeResetValues().flag);
}

// A popup that keeps the frame times it was given.
class TimedPopup final : public Popup {
public:
    explicit TimedPopup(std::vector<float>& times) : Popup(311), times_(times) {}
    void update(float dt) override {
        times_.push_back(dt);
        Popup::update(dt);
    }

private:
    std::vector<float>& times_;
};

// The ready home runs the popups in its own update, after its screen, with the frame's time whatever its
// speed.
TEST_F(HomeThroughManager, TheReadyHomeRunsItsPopupsOnTheFramesTime) {
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    ASSERT_TRUE(home()->updatesPopups());
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    std::vector<float> times;
    ASSERT_TRUE(popups->showPopup(std::make_unique<TimedPopup>(times)));
    for (const float speed : {1.0f, 2.0f}) {
        home()->speed = speed;
        times.clear();
        modes_->update(1.0f, 0.05f);
        ASSERT_EQ(times.size(), 1u) << speed;
        EXPECT_FLOAT_EQ(times[0], 0.05f) << speed;
    }
}

// The home's first update asks the platform's game-player service to sign the player in, once, and only
// when nothing has asked it yet; the loading steps before it do not. (Here the player signs in only after
// an earlier start, so a second start would show as a signed-in player.)
TEST_F(HomeThroughManager, TheFirstUpdateSignsThePlayerInToTheGamePlayerServiceUnlessStarted) {
    for (const bool startedBefore : {false, true}) {
        SCOPED_TRACE(startedBefore);
        LocalGameCenter service;
        if (startedBefore) {
            service.authenticateLocalPlayer(); // nobody signed in yet: not authenticated
        }
        service.signIn("G:1", "Player", {});
        destroyGameCenterFriends();
        createGameCenterFriends(&service);
        receiveHomeData(session_, 0);
        switchTo(ModeKind::kHome);
        modes_->update(0.0f, 0.016f); // the overlay comes up: the first loading step
        ASSERT_FALSE(home()->isReady());
        EXPECT_FALSE(service.isAuthenticated());
        ASSERT_TRUE(runUntilReady());
        EXPECT_EQ(service.isAuthenticated(), !startedBefore);
        EXPECT_TRUE(service.hasStartedAuthentication());
        EXPECT_TRUE(home()->frameSteps().firstUpdateDone);
        switchTo(ModeKind::kMapEdit);
        destroyGameCenterFriends();
    }
}

// The running home does the store's per-frame steps itself: once logged in, the kept purchase record is
// looked at in its update (and not while the home still loads).
TEST_F(HomeThroughManager, TheRunningHomeResumesTheStoresKeptRecords) {
    const bool made = getPurchaseManager() == nullptr;
    PurchaseManager& purchases = createPurchaseManager();
    purchases.resumed = false;
    receiveHomeData(session_, 0); // logged in
    switchTo(ModeKind::kHome);
    modes_->update(0.0f, 0.016f);
    ASSERT_FALSE(home()->isReady());
    EXPECT_FALSE(purchases.resumed);
    ASSERT_TRUE(home()->updatesPurchases());
    ASSERT_TRUE(runUntilReady());
    EXPECT_TRUE(purchases.resumed);
    if (made) {
        destroyPurchaseManager();
    }
}

// A home entered again after an earlier one took the context waits in state 5 for the server's next home
// data instead of running without a context.
TEST_F(HomeThroughManager, AHomeEnteredAgainWaitsForFreshHomeData) {
    receiveHomeData(session_, 5);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    switchTo(ModeKind::kMapEdit);
    switchTo(ModeKind::kHome);
    EXPECT_FALSE(runUntilReady());
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->loadingState(), 5);
    EXPECT_EQ(home()->context(), nullptr);
    receiveHomeData(session_, 6);
    ASSERT_TRUE(runUntilReady());
    EXPECT_NE(home()->context(), nullptr);
    EXPECT_EQ(home()->logic().getHomeValue(), 6);
}

// The update in which the home becomes ready has dt 0 and still runs the first tick; a command added
// before an update of no time gets its forced tick in that update and goes out in its batch.
TEST_F(HomeThroughManager, UpdatesOfNoTimeRunTheFirstAndTheForcedTicks) {
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    EXPECT_EQ(home()->tick(), 1) << "the ready update (dt 0) runs the first tick";

    // Frame times too short for a whole tick: the added command forces exactly one.
    for (const float dt : {0.0f, 0.01f, 0.03f}) {
        const int tickBefore = home()->tick();
        const int batchesBefore = home()->batchesMade();
        ASSERT_TRUE(home()->addCommand(std::make_unique<ShuffleChosenItemCommand>()));
        ASSERT_EQ(home()->pendingCount(), 1u);
        home()->update(0.0f, dt);
        EXPECT_EQ(home()->tick() - tickBefore, 1) << dt;
        EXPECT_EQ(home()->pendingCount(), 0u) << "run in that update, dt " << dt;
        EXPECT_EQ(home()->batchesMade(), batchesBefore + 1) << "sent in that update, dt " << dt;
        EXPECT_EQ(home()->lastSentTick(), home()->tick());
        // The accumulator ran behind by the forced tick; frames of 50 ms bring it back to below a tick.
        for (int i = 0; i < 4; ++i) {
            home()->update(0.0f, 0.05f);
        }
    }
    // An update of no time without a command runs no tick.
    const int tick = home()->tick();
    home()->update(0.0f, 0.0f);
    EXPECT_EQ(home()->tick(), tick);
}

// A command whose type the command factory does not make (no server message decodes into it) is the
// screens' to add all the same: queued, run by the next tick and sent in that tick's batch.
TEST_F(HomeThroughManager, ACommandOfATypeTheFactoryDoesNotMakeIsQueuedRunAndSent) {
    constexpr int kUnlistedType = 199;
    struct UnlistedCommand final : Command {
        int* runs = nullptr;
        int execute(HomeLogic&, int, int) override {
            ++*runs;
            return 0;
        }
        int getType() const override { return kUnlistedType; }
    };
    ASSERT_FALSE(CommandFactory::getInstance().isRegistered(kUnlistedType));
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    int runs = 0;
    auto command = std::make_unique<UnlistedCommand>();
    command->runs = &runs;
    const int batches = home()->batchesMade();
    EXPECT_EQ(test::errorsDuring([&] { ASSERT_TRUE(home()->addCommand(std::move(command))); }), 0);
    EXPECT_EQ(home()->pendingCount(), 1u);
    home()->update(0.0f, 0.05f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(home()->pendingCount(), 0u);
    EXPECT_EQ(home()->batchesMade(), batches + 1) << "sent with the tick that ran it";
}

// A delivery the server pushes (24111) applies on the spot and is neither queued nor sent back. Stamped and
// queued like a command it would be lost: the queue refuses every type of 1000 and above.
TEST_F(HomeThroughManager, ADeliveryAppliesOnTheSpotWhereTheQueueWouldLoseIt) {
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    ASSERT_NE(home()->player(), nullptr);
    const int32_t balance = home()->player()->balance;
    const int batches = home()->batchesMade();
    auto delivery = std::make_unique<DeliveryCommand>(14);
    delivery->setAmount(25);
    ASSERT_TRUE(home()->addCommand(std::move(delivery)));
    EXPECT_EQ(home()->player()->balance, balance + 25);
    EXPECT_EQ(home()->pendingCount(), 0u);
    home()->update(0.0f, 0.2f);
    EXPECT_EQ(home()->batchesMade(), batches) << "nothing to send back";

    // The queue's way: refused with an error, and later ticks never apply it.
    PlayerState state;
    HomeLogic logic;
    logic.init(std::make_unique<HomeContext>(), &state, 0);
    auto queued = std::make_unique<DeliveryCommand>(14);
    queued->setAmount(25);
    queued->setAddedTick(1);
    queued->setExecutionTick(1);
    EXPECT_EQ(test::errorsDuring([&] { logic.getCommandManager().add(std::move(queued)); }), 1);
    for (int i = 0; i < 3; ++i) {
        logic.tick();
    }
    EXPECT_EQ(state.balance, 0);
}

// The final stop sends one final batch, stops the logic for good and stops the battle manager; a second
// call does nothing.
TEST_F(HomeThroughManager, StoppingTheLogicSendsOneFinalBatchAndStopsTheBattle) {
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    for (int i = 0; i < 5; ++i) {
        modes_->update(0.0f, 0.05f);
    }
    StubBattleController battle;
    setBattleController(&battle);
    const int batches = home()->batchesMade();
    home()->stopLogic();
    EXPECT_EQ(home()->batchesMade(), batches + 1);
    EXPECT_TRUE(home()->isFinalBatchSent());
    EXPECT_TRUE(home()->isLogicStopped());
    EXPECT_TRUE(battle.isStopped());
    const int tick = home()->tick();
    EXPECT_EQ(home()->lastSentTick(), tick);
    home()->stopLogic();
    EXPECT_EQ(home()->batchesMade(), batches + 1) << "a second stop sends nothing";
    // Never ticks again: neither the frames nor a catch-up, and a command added later is not run.
    ASSERT_TRUE(home()->addCommand(std::make_unique<ShuffleChosenItemCommand>()));
    modes_->update(0.0f, 0.1f);
    home()->updateLogicOnly(30.0f);
    EXPECT_EQ(home()->tick(), tick);
    EXPECT_EQ(home()->pendingCount(), 1u);
    EXPECT_EQ(home()->batchesMade(), batches + 1);
    setBattleController(nullptr);
}

using OrderPopup = test::ClosingOrderPopup;

// The home's end closes every popup, the topmost first, and deletes the popup manager; the next home makes
// it again as it becomes ready.
TEST_F(HomeThroughManager, TheHomesEndClosesThePopupsTopFirstAndDeletesTheManager) {
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    std::vector<int> closes;
    for (const int kind : {201, 202, 203}) {
        ASSERT_TRUE(popups->showPopup(std::make_unique<OrderPopup>(kind, closes)));
    }
    switchTo(ModeKind::kMapEdit);
    EXPECT_EQ(closes, (std::vector<int>{203, 202, 201}));
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
    receiveHomeData(session_, 0);
    switchTo(ModeKind::kHome);
    ASSERT_TRUE(runUntilReady());
    EXPECT_NE(PopupManager::findInstance(), nullptr);
}

} // namespace
} // namespace ql
