/*
 * Drives a HomeLogic through its ticker, its teardown, its commands and its deliveries, and
 * compares the outcome with tables of worked cases. HomeTicker turns seconds into ticks of 0.05 s;
 * a command waits in the CommandManager until its tick comes, runs on the logic, and then leaves
 * in a batch that a recorder keeps. The execution tests skip the queue and call execute directly.
 * The replay test closes the circle by encoding the batches and running them on a second logic. A
 * PlayerState is held by raw pointer, so it is declared before the logic it is given to.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "HomeCommandTestSupport.h"
#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "home/CommandBatch.h"
#include "home/DeliveryCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeDataBody.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

using command_fixture::factory;
using command_fixture::filled;

// Takes the place of the real sender and owns each batch it is handed, in the order of sending, so
// the tests can look into the commands after they ran.
class BatchRecorder final : public CommandBatchSender {
public:
    void sendBatch(std::unique_ptr<CommandBatch> batch) override { batches.push_back(std::move(batch)); }
    std::vector<std::unique_ptr<CommandBatch>> batches;
};

// A logic over an empty context and a player state, with a ticker that records its batches.
struct TickerRig {
    // The order of these members matters: the ticker refers to the logic and the recorder, and the
    // logic points to the state. Destruction runs backwards, so each goes before what it uses.
    PlayerState state;
    HomeLogic logic;
    BatchRecorder sent;
    HomeTicker ticker{logic, &sent};

    TickerRig() {
        state.playerId = LongId(12, 34);
        state.balance = 100;
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        logic.init(std::move(context), &state, 0);
    }
    // Gives the command types of one batch in running order. The at() throws for a batch that was
    // not sent, which fails the test instead of reading past the end.
    std::vector<int32_t> sentTypes(size_t batch) const {
        std::vector<int32_t> types;
        for (const auto& command : sent.batches.at(batch)->commands) {
            types.push_back(command->getType());
        }
        return types;
    }
};

std::unique_ptr<Command> failingCommand() {
    return std::make_unique<ServerPaymentCommand>(); // item 0: refused with 1
}

// Sets the due tick by hand for commands that go straight to the CommandManager, past the stamping
// that HomeTicker::addCommand does.
std::unique_ptr<Command> dueAt(std::unique_ptr<Command> command, int32_t tick) {
    command->setExecutionTick(tick);
    return command;
}

TEST(HomeTickerTest, FramesOfThirtyMillisecondsTickEverySecondFrameAndSendAtTwoHundred) {
    TickerRig rig;
    int framesWithoutTick = 0;
    // 400 frames of 0.03 s are 12 s, or 240 ticks of 0.05 s. The tolerance of 2 below covers the
    // tick forced by the first update and rounding in the sums.
    for (int frame = 0; frame < 400; ++frame) { // 12 s
        const int32_t before = rig.logic.getTick();
        rig.ticker.update(0.03f);
        framesWithoutTick += rig.logic.getTick() == before ? 1 : 0;
    }
    EXPECT_NEAR(rig.logic.getTick(), 240, 2);
    // About 240 of the 400 frames bring a tick, which leaves about 160 without one; 100 is a loose
    // lower bound.
    EXPECT_GT(framesWithoutTick, 100);
    ASSERT_EQ(rig.sent.batches.size(), 1u) << "no commands: a batch only when the tick passes 200";
    EXPECT_EQ(rig.sent.batches[0]->tick, 200);
    EXPECT_TRUE(rig.sent.batches[0]->commands.empty());
    EXPECT_FALSE(rig.sent.batches[0]->finalBatch);
}

TEST(HomeTickerTest, AnAddedCommandForcesATickAndIsSentInTheSameUpdate) {
    TickerRig rig;
    rig.ticker.update(0.05f); // the first update always ticks once
    ASSERT_EQ(rig.logic.getTick(), 1);
    ASSERT_TRUE(rig.ticker.addCommand(std::make_unique<EmptyCommand>()));
    // 0.01 s alone is too short for a tick; the command added just before forces one.
    rig.ticker.update(0.01f);
    EXPECT_EQ(rig.logic.getTick(), 2);
    // The forced tick is paid for with time not yet passed: 0.01 - 0.05 = -0.04. That debt has to
    // be made up before time alone brings the next tick, so forced ticks do not speed up the
    // clock.
    EXPECT_NEAR(rig.ticker.getAccumulator(), -0.04, 1e-6);
    ASSERT_EQ(rig.sent.batches.size(), 1u);
    ASSERT_EQ(rig.sentTypes(0), std::vector<int32_t>{EmptyCommand::kType});
    const Command& sent = *rig.sent.batches[0]->commands[0];
    // The command was added at tick 1 and is due at 1. It ran in the tick that took the count from
    // 1 to 2, and the stamps are still those of the adding.
    EXPECT_EQ(sent.getExecuteTick(), 1);
    EXPECT_EQ(sent.getAddedTick(), 1);
    EXPECT_EQ(sent.getPlayerId(), LongId(12, 34));
}

TEST(HomeTickerTest, StampsDependOnTheTypeRange) {
    // On a fresh logic a client command is due at 1 and a server command at 0, so the two need a
    // different number of tick calls before they run.
    struct Case {
        int32_t type;
        int32_t due; // on a fresh logic (tick 0)
        int32_t ranInTick;
    };
    const Case cases[] = {{EmptyCommand::kType, 1, 2}, {ServerProgressMarkCommand::kType, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TickerRig rig;
        ASSERT_TRUE(rig.ticker.addCommand(factory().create(c.type)));
        EXPECT_EQ(rig.logic.getCommandManager().getPending().at(0)->getExecuteTick(), c.due);
        int ticks = 0;
        // A tick runs what is due at the count it starts from and then counts on. Due 1 therefore
        // waits through the call that starts at 0 and runs in the second. The limit of 5 ends the
        // loop if the command does not run at all.
        while (!rig.logic.getCommandManager().getPending().empty() && ticks < 5) {
            rig.logic.tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ranInTick);
    }
}

TEST(HomeTickerTest, TheQueueKeepsWaitingCommandsInPlaceAndRunsDueOnesInOrder) {
    TickerRig rig;
    CommandManager& manager = rig.logic.getCommandManager();
    // The waiting command is put in front on purpose: a queue that stopped at the first command
    // not yet due would leave the three behind it unrun.
    manager.add(dueAt(std::make_unique<BuyCapacityCommand>(), 3));
    manager.add(dueAt(std::make_unique<EmptyCommand>(), 0));
    manager.add(dueAt(failingCommand(), 0));
    manager.add(dueAt(std::make_unique<MarkMissionsSeenCommand>(), 0));
    test::errorsDuring([&] { rig.logic.tick(); });
    ASSERT_EQ(manager.getPending().size(), 1u);
    EXPECT_EQ(manager.getPending()[0]->getType(), BuyCapacityCommand::kType);
    // These two calls start from counts 1 and 2, so the command due at 3 has to stay in the queue.
    rig.logic.tick();
    rig.logic.tick();
    EXPECT_EQ(manager.getPending().size(), 1u);
    rig.logic.tick(); // tick 3
    EXPECT_TRUE(manager.getPending().empty());
    // The batch lists commands in the order in which they ran. BuyCapacityCommand was added first
    // but ran three ticks after the others, so it comes last.
    rig.ticker.sendPendingCommands(false);
    EXPECT_EQ(rig.sentTypes(0), (std::vector<int32_t>{EmptyCommand::kType, MarkMissionsSeenCommand::kType,
                                                      BuyCapacityCommand::kType}))
        << "the failed command is never sent";
    EXPECT_EQ(rig.sent.batches[0]->commands[2]->getExecuteTick(), 3);
}

TEST(HomeTickerTest, SpeedAndCatchUp) {
    TickerRig rig;
    rig.ticker.update(0.05f); // the first tick
    // 0.1 s at speed 2 counts as 0.2 s, which is four ticks, and with the first one that makes 5.
    rig.ticker.update(0.1f, 2.0f);
    EXPECT_EQ(rig.logic.getTick(), 5) << "four ticks in a 0.1 s frame at speed 2";
    // The 5 s are cut to 0.1 s, which gives two ticks, from 5 to 7. Uncut they would have given
    // 100.
    rig.ticker.update(5.0f);
    EXPECT_EQ(rig.logic.getTick(), 7) << "a long frame is clamped to 0.1 s";

    // Due at 100, 300 and 500, so the commands run far apart within the catch-up, with sending
    // intervals of 200 passing between them.
    for (int i = 0; i < 3; ++i) {
        rig.logic.getCommandManager().add(dueAt(std::make_unique<EmptyCommand>(), 100 + 200 * i));
    }
    const size_t before = rig.sent.batches.size();
    // Unlike update, this call does not clamp to 0.1 s: 30 / 0.05 = 600 ticks on top of 7 give
    // 607. The three commands still travel in one batch.
    rig.ticker.updateLogic(30.0); // 600 ticks at once
    EXPECT_EQ(rig.logic.getTick(), 607);
    ASSERT_EQ(rig.sent.batches.size(), before + 1) << "one batch after the last tick";
    EXPECT_EQ(rig.sentTypes(before).size(), 3u);
}

// A catch-up runs every tick of the pause it is given, up to a day, and sends one batch after the last;
// only a span past the day (a broken clock) is cut, and nothing of it is left for the next call.
TEST(HomeTickerTest, ACatchUpRunsEveryTickOfAPauseUpToADay) {
    // The ticks expected are the seconds divided by 0.05 and rounded down, held between 0 and one
    // day's worth.
    struct Case {
        double seconds;
        int32_t ticks;
    };
    // 59.52 s are 1190.4 ticks and give 1190. A day is 86400 * 20 = 1728000 ticks, and 1e12 s
    // stops at the same number. NaN and a negative span give no tick.
    const Case cases[] = {{59.52, 1190}, {61.0, 1220}, {300.0, 6000}, {3600.0, 72000},
                          {7200.0, 144000}, {86400.0, 1728000}, {1e12, 1728000}, {std::nan(""), 0}, {-5.0, 0}};
    for (const Case& c : cases) {
        TickerRig rig;
        // A new ticker has a tick forced, which would add one to the counts below and make the NaN
        // and negative cases tick once.
        rig.ticker.clearForcedTick();
        rig.logic.getCommandManager().add(dueAt(std::make_unique<EmptyCommand>(), 4000));
        rig.ticker.updateLogic(c.seconds);
        EXPECT_EQ(rig.logic.getTick(), c.ticks) << c.seconds << " s";
        // A span of 0 brings no time of its own, so a tick here could come only from time kept
        // back by the first call. The fraction left from 59.52 s is too small for one.
        rig.ticker.updateLogic(0.0);
        EXPECT_EQ(rig.logic.getTick(), c.ticks) << c.seconds << " s: nothing left over for the next call";
        // A pause with too few ticks reaches no sending point, so there is no batch to look at and
        // the rest of the loop body is skipped.
        if (c.ticks < HomeTicker::kSendEveryTicks) {
            EXPECT_TRUE(rig.sent.batches.empty()) << c.seconds;
            continue;
        }
        ASSERT_EQ(rig.sent.batches.size(), 1u) << c.seconds << " s: one batch, after the last tick";
        EXPECT_EQ(rig.sent.batches[0]->tick, c.ticks);
        // The command due at tick 4000 ran in the catch-up exactly when the pause reached it.
        const bool ran = c.ticks > 4000;
        // 511 is the type of the EmptyCommand queued above, the one command in this rig. After
        // 1190 or 1220 ticks or none it is not yet due; the next case, 6000 ticks, has passed
        // 4000.
        EXPECT_EQ(rig.sentTypes(0), ran ? std::vector<int32_t>{511} : std::vector<int32_t>{}) << c.seconds;
        if (ran) {
            EXPECT_EQ(rig.sent.batches[0]->commands[0]->getExecuteTick(), 4000);
        }
    }
}

// A part of the logic that writes what is done to it.
class RecordedPart final : public LogicPart {
public:
    // Keeps a reference to the log and writes to it even while being deleted, so the log has to be
    // declared before whatever owns the part.
    RecordedPart(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~RecordedPart() override { log_.push_back("delete " + name_); }
    void shutdown() override { log_.push_back("shutdown " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Notes shutdowns but not its own deletion, so a log without a "delete sink" line says nothing
// about when the sink goes.
class RecordedSink final : public CommandSink {
public:
    explicit RecordedSink(std::vector<std::string>& log) : log_(log) {}
    void shutdown() override { log_.push_back("shutdown sink"); }

private:
    std::vector<std::string>& log_;
};

// Destroy lets the logic's parts go in a fixed order: the connection's entries (last first) and its owned
// part, then the command queue's sink, the first home-side object, and last the second one; the small
// record and the battle lists go with it.
TEST(HomeLogicTest, DestroyLetsItsPartsGoInOrder) {
    std::vector<std::string> log;
    PlayerState state;
    HomeLogic logic;
    logic.init(std::make_unique<HomeContext>(), &state, 3);
    ASSERT_NE(logic.connectionLists(), nullptr);
    ASSERT_NE(logic.marks(), nullptr);
    ASSERT_NE(logic.battleLists(), nullptr);
    ConnectionLists& lists = *logic.connectionLists();
    // Three entries, so that the reversed order of the teardown can be seen.
    for (const char* name : {"entry 1", "entry 2", "entry 3"}) {
        ASSERT_TRUE(lists.addEntry(std::make_unique<RecordedPart>(log, name)));
    }
    lists.addBuffer(std::vector<uint8_t>(16, 1));
    lists.setOwned(std::make_unique<RecordedPart>(log, "connection part"));
    logic.getCommandManager().setSink(std::make_unique<RecordedSink>(log));
    logic.setHomeSideObject(0, std::make_unique<RecordedPart>(log, "home side 1"));
    logic.setHomeSideObject(1, std::make_unique<RecordedPart>(log, "home side 2"));
    // There are places for 0 and 1 only. The object given for place 2 is deleted at once, without
    // a shutdown, and its line is already in the log before destroy is called.
    logic.setHomeSideObject(2, std::make_unique<RecordedPart>(log, "ignored"));
    // Gives the small record and the battle lists some content, so that destroy lets go of filled
    // objects and not just empty ones.
    logic.marks()->value = 4;
    logic.battleLists()->lists.push_back({1, 2});
    logic.battleLists()->arrayA = {5};
    ASSERT_EQ(log, std::vector<std::string>{"delete ignored"});
    log.clear();

    logic.destroy();
    // The first home-side object is shut down and then deleted, while the second is deleted
    // without a shutdown call. The entries go from 3 down to 1, each shut down and deleted before
    // the next one is touched.
    const std::vector<std::string> expected = {
        "shutdown entry 3", "delete entry 3", "shutdown entry 2", "delete entry 2", "shutdown entry 1",
        "delete entry 1", "shutdown connection part", "delete connection part", "shutdown sink",
        "shutdown home side 1", "delete home side 1", "delete home side 2"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(logic.connectionLists(), nullptr);
    EXPECT_EQ(logic.marks(), nullptr);
    EXPECT_EQ(logic.battleLists(), nullptr);
    EXPECT_EQ(logic.homeSideObject(0), nullptr);
    EXPECT_EQ(logic.homeSideObject(1), nullptr);
    EXPECT_EQ(logic.getHomeContext(), nullptr);
    EXPECT_EQ(logic.getHomeValue(), 0);
    log.clear();
    // The sink is shut down once more here, so a sink has to bear repeated shutdown calls.
    logic.destroy(); // a second destroy (the logic's own, as it is deleted) finds no part left
    EXPECT_EQ(log, std::vector<std::string>{"shutdown sink"}) << "the queue keeps its sink while the logic lives";
}

// The connection's lists take at most their limits (a refused entry is shut down and dropped); a teardown
// empties them and puts the counters, limits and ids back, and the lists take entries again.
TEST(HomeLogicTest, ConnectionListsHoldAtMostTheirLimitsAndATeardownStartsThemAfresh) {
    std::vector<std::string> log;
    ConnectionLists lists;
    EXPECT_EQ(lists.entryLimit, 100);
    EXPECT_EQ(lists.bufferLimit, 100);
    // Fills both lists exactly to the limit; the next entry and the next buffer are the first to
    // be refused.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(lists.addEntry(std::make_unique<LogicPart>()));
        ASSERT_TRUE(lists.addBuffer(std::vector<uint8_t>(4)));
    }
    // The list takes ownership even of what it refuses, so the part is shut down and deleted
    // before the call returns.
    EXPECT_FALSE(lists.addEntry(std::make_unique<RecordedPart>(log, "extra")));
    EXPECT_EQ(log, (std::vector<std::string>{"shutdown extra", "delete extra"}));
    EXPECT_FALSE(lists.addBuffer({1, 2}));
    EXPECT_FALSE(lists.addEntry(nullptr));
    EXPECT_EQ(lists.entries().size(), 100u);
    EXPECT_EQ(lists.buffers().size(), 100u);
    // Counts accepted entries: the refused one and the null one above do not raise it.
    EXPECT_EQ(lists.entriesAdded, 100);
    // Moves the limits, ids and value lists away from their starting values, since a reset could
    // not be seen otherwise. Lowering the limit to 2 does not drop the entries already held.
    lists.entryLimit = 2;
    lists.bufferLimit = 0;
    lists.connectionId = 7;
    lists.requestId = 8;
    lists.answerId = 9;
    lists.valuesA = {1};
    lists.valuesB = {2, 3};

    lists.teardown();
    EXPECT_TRUE(lists.entries().empty());
    EXPECT_TRUE(lists.buffers().empty());
    EXPECT_TRUE(lists.valuesA.empty());
    EXPECT_TRUE(lists.valuesB.empty());
    EXPECT_EQ(lists.owned(), nullptr);
    EXPECT_EQ(lists.entriesAdded, 0);
    EXPECT_EQ(lists.buffersAdded, 0);
    EXPECT_EQ(lists.entryLimit, 100);
    EXPECT_EQ(lists.bufferLimit, 100);
    EXPECT_EQ(lists.connectionId, -1);
    EXPECT_EQ(lists.requestId, -1);
    EXPECT_EQ(lists.answerId, -1);
    // With the limits set before the teardown the buffer below would be refused, as bufferLimit
    // was 0. Its acceptance shows that the restored limits are the ones in use.
    EXPECT_TRUE(lists.addEntry(std::make_unique<LogicPart>()));
    EXPECT_TRUE(lists.addBuffer({1}));
}

TEST(HomeTickerTest, StoppingSendsOneFinalBatchAndEndsTheTicks) {
    TickerRig rig;
    rig.ticker.update(0.05f);
    // The second stop has to do nothing: a single final batch is expected after both calls.
    rig.ticker.stopLogic();
    rig.ticker.stopLogic();
    ASSERT_EQ(rig.sent.batches.size(), 1u);
    EXPECT_TRUE(rig.sent.batches[0]->finalBatch);
    const int32_t tick = rig.logic.getTick();
    // A stopped ticker still accepts the command, but the update after it neither ticks nor sends,
    // so the command is not run.
    ASSERT_TRUE(rig.ticker.addCommand(std::make_unique<EmptyCommand>()));
    rig.ticker.update(0.1f);
    EXPECT_EQ(rig.logic.getTick(), tick);
    EXPECT_EQ(rig.sent.batches.size(), 1u);
}

TEST(HomeTickerTest, RefusedAdds) {
    TickerRig rig;
    EXPECT_FALSE(rig.ticker.addCommand(nullptr));
    // While the ticker is not ready an add is refused, and the queue stays empty, so nothing is
    // kept for later either.
    rig.ticker.setReady(false);
    EXPECT_FALSE(rig.ticker.addCommand(std::make_unique<EmptyCommand>()));
    EXPECT_TRUE(rig.logic.getCommandManager().getPending().empty());
    rig.ticker.setReady(true);
    // The delivery is refused by its type although the ticker is ready again, and the refusal is
    // reported as exactly one error.
    EXPECT_EQ(test::errorsDuring([&] { rig.ticker.addCommand(std::make_unique<DeliveryCommand>(1)); }), 1);
    EXPECT_TRUE(rig.logic.getCommandManager().getPending().empty()) << "a delivery never waits in the queue";
}

TEST(HomeTickerTest, ClientCommandsWaitForTheLogicToBeInitialized) {
    PlayerState state; // outlives the logic that it is attached to
    HomeLogic logic;
    // Both commands go straight into the queue and are due at once, so it is the missing init, not
    // the tick, that decides which of them runs.
    logic.getCommandManager().add(dueAt(std::make_unique<EmptyCommand>(), 0));
    logic.getCommandManager().add(dueAt(std::make_unique<ServerProgressMarkCommand>(), 0));
    logic.tick();
    // The server command ran on the uninitialized logic. The client command was neither run nor
    // dropped and goes through after init.
    ASSERT_EQ(logic.getCommandManager().getPending().size(), 1u);
    logic.init(std::make_unique<HomeContext>(), &state, 0);
    logic.tick();
    EXPECT_TRUE(logic.getCommandManager().getPending().empty());
    // Init also links back: the state now names the logic as its owner.
    EXPECT_EQ(state.getOwner(), &logic);
}

// Kept outside the test because the hook is a lambda without captures and so can reach no local
// variable.
int gCanRunHookCalls = 0;

// What the queue refuses is reported: a delivery type with the error hook, a client command before the
// logic is initialized as an error line without it; every other command runs.
TEST(HomeTickerTest, RefusalsToRunAreReportedAsErrors) {
    // The hook is shared by the whole program, so the former one is kept and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test before that happens.
    const ErrorHook previous = errorHook();
    setErrorHook([](const char*) { ++gCanRunHookCalls; });
    PlayerState state;
    HomeLogic logic;
    // Each row gives the expected answer of canRun, the number of error lines and the number of
    // hook calls. The rows for an uninitialized logic have to come first, as one logic serves them
    // all and is not reset.
    const struct {
        std::unique_ptr<Command> command;
        bool initialized;
        bool runs;
        int errors;
        int hooks;
    } cases[] = {
        {std::make_unique<EmptyCommand>(), false, false, 1, 0},
        {std::make_unique<ServerProgressMarkCommand>(), false, true, 0, 0},
        {std::make_unique<DeliveryCommand>(1), true, false, 1, 1},
        {std::make_unique<EmptyCommand>(), true, true, 0, 0},
    };
    for (const auto& c : cases) {
        // Initializes the logic at the first row that needs it; later rows find it done.
        if (c.initialized && !logic.isInitialized()) {
            logic.init(std::make_unique<HomeContext>(), &state, 0);
        }
        gCanRunHookCalls = 0;
        bool runs = false;
        EXPECT_EQ(test::errorsDuring([&] { runs = logic.getCommandManager().canRun(*c.command); }), c.errors)
            << c.command->getType();
        EXPECT_EQ(runs, c.runs) << c.command->getType();
        EXPECT_EQ(gCanRunHookCalls, c.hooks) << c.command->getType();
    }
    setErrorHook(previous);
}

// ---- executions ----

class HomeExecuteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    // A member of the fixture, which GoogleTest builds anew for each test, so changes to the rig
    // do not reach the next test. Inside one test the loops share it and set back what they use.
    TickerRig rig;
};

TEST_F(HomeExecuteTest, BalanceGrants) {
    struct Case {
        bool paid;
        int32_t amount, balance, paidBalance;
        int32_t wantBalance, wantPaid, wantGranted;
    };
    // An unpaid 50 raises balance and grantedTotal; a paid 50 raises balance and paidBalance, 20
    // to 70, and leaves grantedTotal alone. Near the limit only 5 of 10 fit into the balance, but
    // grantedTotal still counts 10.
    const Case cases[] = {
        {false, 50, 100, 20, 150, 20, 50},
        {true, 50, 100, 20, 150, 70, 0},
        {true, -90, 100, 20, 10, 10, 0},            // the paid balance never exceeds the balance
        {false, 10, INT32_MAX - 5, 0, INT32_MAX, 0, 10}, // saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        PlayerState& state = rig.state;
        state.balance = c.balance;
        state.paidBalance = c.paidBalance;
        state.grantedTotal = 0;
        ServerPremiumCurrencyCommand command;
        command.setBool(ServerPremiumCurrencyCommand::kPaid, c.paid);
        command.setInt(ServerPremiumCurrencyCommand::kAmount, c.amount);
        command.setInt(ServerPremiumCurrencyCommand::kPurchaseValue, 9);
        EXPECT_EQ(command.execute(rig.logic, 3, 0), 0);
        EXPECT_EQ(state.balance, c.wantBalance);
        EXPECT_EQ(state.paidBalance, c.wantPaid);
        EXPECT_EQ(state.grantedTotal, c.wantGranted);
    }
    // A logic without init has no player state to credit, and the command answers -1.
    HomeLogic empty;
    EXPECT_EQ(ServerPremiumCurrencyCommand().execute(empty, 3, 0), -1);
}

// An unpaid grant bought through a pass offer: Flag1 and Flag2 make the newest track premium, Flag1 alone
// names the row to the home, a plain offer changes no track.
TEST_F(HomeExecuteTest, GrantFromPassOfferMarksNewestTrack) {
    struct Sink : HomeContextListener {
        std::vector<int32_t> marked, passes;
        std::vector<const GameData*> rows;
        void onProgressItemMarked(int32_t number) override { marked.push_back(number); }
        void onTrackPassGranted(int32_t number) override { passes.push_back(number); }
        void onGrantSourceRow(const GameData* row) override { rows.push_back(row); }
    };
    // Notes the first four values of a spending and leaves out the last two.
    struct Spent : PlayerStateListener {
        std::vector<std::array<int32_t, 4>> spent;
        void onResourceSpent(int kind, int32_t id, int32_t detail, int32_t amount, int32_t, int32_t) override {
            spent.push_back({kind, id, detail, amount});
        }
    };
    struct Case {
        const char* offer;
        bool premium, named;
    };
    const Case cases[] = {{"offer_pass", true, false}, {"offer_pass_plain", false, true}, {"offer_gold", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        TickerRig local;
        auto ownedSink = std::make_unique<Sink>();
        auto ownedSpent = std::make_unique<Spent>();
        Sink& sink = *ownedSink;
        Spent& spent = *ownedSpent;
        local.logic.getHomeContext()->setListener(std::move(ownedSink));
        local.state.setListener(std::move(ownedSpent));
        HomeSettings& settings = *local.logic.getHomeContext()->getLinkedContext();
        // Track 7 stands in the middle, so the newest track has to be found by its largest number;
        // taking the last one added would give 5.
        for (int32_t number : {3, 7, 5}) {
            auto item = std::make_unique<ProgressItem>();
            item->number = number;
            settings.addTrack(std::move(item));
        }
        const GameData* row = DataTables::getTable(2)->findByNameSilent(String(c.offer));
        ASSERT_NE(row, nullptr);
        ServerPremiumCurrencyCommand command;
        command.setInt(ServerPremiumCurrencyCommand::kAmount, 10);
        // The offer is named by its global id in the source field, and the command finds the row
        // and its flags from that.
        command.setInt(ServerPremiumCurrencyCommand::kSourceId, row->getGlobalId());
        EXPECT_EQ(command.execute(local.logic, 3, 0), 0);
        EXPECT_EQ(settings.findTrack(7)->done, c.premium);
        EXPECT_FALSE(settings.findTrack(5)->done);
        EXPECT_EQ(sink.marked, c.premium ? std::vector<int32_t>{7} : std::vector<int32_t>{});
        // The mark and the pass are told together: both lists hold 7 for the premium offer and are
        // empty for the others.
        EXPECT_EQ(sink.passes, sink.marked);
        EXPECT_EQ(sink.rows, c.named ? std::vector<const GameData*>{row} : std::vector<const GameData*>{});
        ASSERT_EQ(spent.spent.size(), c.premium ? 1u : 0u);
        if (c.premium) {
            // The pass is told as a spending of kind 17 with the offer's id, the track number 7 as
            // detail and the amount 1.
            EXPECT_EQ(spent.spent[0], (std::array<int32_t, 4>{17, row->getGlobalId(), 7, 1}));
        }
        // The 10 is granted in each case; the offer decides only what happens in addition.
        EXPECT_EQ(local.state.grantedTotal, 10);
    }
}

TEST_F(HomeExecuteTest, Payments) {
    struct Case {
        int32_t item, available, kind, cost;
        int want;
        int32_t balanceAfter;
    };
    // Refusals by code: 1 for item 0, cost 0 or kind 7; 2 for a cost of 101 against a balance of
    // 100; 3 for item 2 when 1 is available. A refused payment leaves both balances as they were.
    const Case cases[] = {
        {1, 1, 0, 40, 0, 60}, {0, 1, 0, 40, 1, 100}, {2, 1, 0, 40, 3, 100},
        {1, 1, 0, 0, 1, 100}, {1, 1, 0, 101, 2, 100}, {1, 1, 7, 10, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.available << " " << c.kind << " " << c.cost);
        rig.state.balance = 100;
        rig.state.paidBalance = 30;
        ServerPaymentCommand command;
        command.setInt(ServerPaymentCommand::kItem, c.item);
        command.setInt(ServerPaymentCommand::kAvailable, c.available);
        command.setInt(ServerPaymentCommand::kKind, c.kind);
        command.setInt(ServerPaymentCommand::kCost, c.cost);
        EXPECT_EQ(command.execute(rig.logic, 3, 0), c.want);
        EXPECT_EQ(rig.state.balance, c.balanceAfter);
        // The cost of 40 is more than the paid part of 30, so a successful payment uses that part
        // up and it ends at 0, not below.
        EXPECT_EQ(rig.state.paidBalance, c.want == 0 ? 0 : 30);
    }
}

TEST_F(HomeExecuteTest, GradesRiseOnlyByRank) {
    const GameData* row = home_fixture::row(23, 2);
    ASSERT_NE(row, nullptr);
    // A higher number is not a higher grade: going from 2 to 3 is refused because 3 ranks below 2.
    // A row that is not owned may take 3 but not 2, and the unknown state 9 changes nothing.
    struct Case {
        bool owned;
        int32_t before, state, after;
    };
    // Ranks: 1 < 3 < 2.
    const Case cases[] = {
        {true, 1, 2, 2}, {true, 2, 3, 2}, {true, 1, 3, 3}, {false, 1, 2, 1}, {false, 1, 3, 3}, {true, 3, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << "->" << c.state);
        rig.state.setListValue(0, row, c.owned ? 1 : 0, 0);
        // Stores the grade together with a bit above it, 0x20, which a command that wrote the bare
        // grade would wipe out.
        rig.state.setListValue(7, row, 0x20 | c.before, 0);
        SetItemGradeCommand command;
        command.setRow(SetItemGradeCommand::kRow, row);
        command.setInt(SetItemGradeCommand::kState, c.state);
        // The answer is 0 also when the grade stays as it was, so a caller cannot tell from it
        // whether the grade rose.
        EXPECT_EQ(command.execute(rig.logic, 3, 0), 0);
        EXPECT_EQ(rig.state.getGrade(row), c.after);
        EXPECT_EQ(rig.state.getListValue(7, row) & 0x20, 0x20) << "the upper bits stay";
    }
}

TEST_F(HomeExecuteTest, SettingsAndRecordsChanges) {
    HomeSettings& settings = *rig.logic.getHomeContext()->getLinkedContext();
    SetProgressFlag22Command flag;
    flag.setBool(0, true);
    EXPECT_EQ(flag.execute(rig.logic, 3, 0), 0);
    EXPECT_EQ(settings.getConfigValue(22, 0), 1);
    flag.setBool(0, false);
    flag.execute(rig.logic, 3, 0);
    // Clearing the flag removes its key instead of storing 0, so the fallback -5 comes back.
    EXPECT_EQ(settings.getConfigValue(22, -5), -5);

    SetProgressFlag28Command value;
    value.setInt(0, 7);
    value.execute(rig.logic, 3, 0);
    value.setInt(0, 9);
    value.execute(rig.logic, 3, 0);
    EXPECT_EQ(settings.getConfigValue(28, 0), 9);
    // The second value replaced the first under key 28, and key 22 is gone since the flag was
    // cleared, which leaves one entry.
    EXPECT_EQ(settings.configValues.size(), 1u);

    ServerTrackTimeBaseCommand entry;
    entry.setInt(ServerTrackTimeBaseCommand::kEntryNumber, 4);
    entry.execute(rig.logic, 3, 0);
    entry.execute(rig.logic, 3, 0);
    // Running the command again for the same number finds the entry and adds no second one.
    EXPECT_EQ(settings.entries.size(), 1u);
    EXPECT_NE(settings.findEntry(4), nullptr);

    ServerSetHomeModelCommand model;
    model.setRecord(0, std::make_unique<HomeModel>());
    // The pointer is read before execute, because execute moves the record out of the command.
    const HomeModel* given = model.getRecord<HomeModel>(0);
    EXPECT_EQ(model.execute(rig.logic, 3, 0), 0);
    EXPECT_EQ(rig.logic.getHomeContext()->getModel(), given);
    EXPECT_EQ(model.getRecord<HomeModel>(0), nullptr) << "the context owns it now";

    rig.state.extra = std::make_unique<PlayerExtraRecord>(4);
    SetPlayerExtraCommand extra;
    EXPECT_EQ(extra.check(rig.logic), 1) << "no value";
    extra.setBox(0, true, 12);
    EXPECT_EQ(extra.check(rig.logic), 0);
    extra.execute(rig.logic, 3, 0);
    EXPECT_EQ(rig.state.getExtraValue(), 12);
    // 14 is 1110 in binary and the stored 12 is 1100, so they differ in the bit of value 2. The
    // step from 4 (0100) to 12 left that bit alone and was accepted.
    extra.setBox(0, true, 14);
    EXPECT_EQ(extra.check(rig.logic), 2) << "the bit of value 2 may not change";
    // Execute applies the same rule by itself: the value stays 12 even though the failed check did
    // not stop the call.
    extra.execute(rig.logic, 3, 0);
    EXPECT_EQ(rig.state.getExtraValue(), 12);
}

TEST_F(HomeExecuteTest, GrantUnitsAndTheTierClaim) {
    const GameData* row = home_fixture::row(23, 3);
    ASSERT_NE(row, nullptr);
    // Type 8 adds its 7 to the balance, and to paidBalance or, from a delivery, to grantedTotal.
    // Type 6 adds 7 to the row's value 4, and type 19 puts one entry into the queue. Types 10 and
    // 12 change none of these and report nothing, while 5 and 21 report one error.
    struct Case {
        int type;
        bool fromDelivery;
        int32_t balance, paid, granted, value4;
        int queue;
        int errors;
    };
    // From balance 100, paid 30, granted 0; amount 7.
    const Case cases[] = {
        {8, false, 107, 37, 0, 0, 0, 0}, {8, true, 107, 30, 7, 0, 0, 0}, {6, false, 100, 30, 0, 7, 0, 0},
        {19, false, 100, 30, 0, 0, 1, 0}, {10, false, 100, 30, 0, 0, 0, 0}, {5, false, 100, 30, 0, 0, 0, 1},
        {21, false, 100, 30, 0, 0, 0, 1}, {12, false, 100, 30, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // State and logic are new for each case, so the expected numbers need not add up from row
        // to row.
        PlayerState state;
        state.balance = 100;
        state.paidBalance = 30;
        HomeLogic logic;
        logic.init(std::make_unique<HomeContext>(), &state, 0);
        GrantUnit unit;
        unit.type = c.type;
        unit.amount = 7;
        unit.row = row;
        EXPECT_EQ(test::errorsDuring([&] { applyGrantUnit(logic, unit, c.fromDelivery); }), c.errors);
        EXPECT_EQ(state.balance, c.balance);
        EXPECT_EQ(state.paidBalance, c.paid);
        EXPECT_EQ(state.grantedTotal, c.granted);
        EXPECT_EQ(state.getValue4(row), c.value4);
        EXPECT_EQ(state.getQueueLength(PlayerState::kQueueList), c.queue);
        logic.destroy();
    }

    ServerTierClaimCommand claim;
    auto& bundles = claim.makeRecords(ServerTierClaimCommand::kBundles);
    // Two bundles of two units of 5 each give the 20 that is expected on top of the balance.
    for (int i = 0; i < 2; ++i) {
        auto record = createRecordOf<GrantBundle>();
        GrantUnit unit;
        unit.type = 8;
        unit.amount = 5;
        static_cast<CommandRecordOf<GrantBundle>&>(*record).value->units = {unit, unit};
        bundles.push_back(std::move(record));
    }
    auto range = std::make_unique<SettingsRange>();
    range->first = 77;
    claim.setRecord(ServerTierClaimCommand::kExtraRecord, std::move(range));
    const int32_t before = rig.state.balance;
    EXPECT_EQ(claim.execute(rig.logic, 3, 0), 0);
    EXPECT_EQ(rig.state.balance, before + 20);
    EXPECT_EQ(rig.logic.getHomeContext()->getLinkedContext()->rangeRecord->first, 77);
    // A claim without the optional record leaves the linked context without one.
    ServerTierClaimCommand bare;
    EXPECT_EQ(bare.execute(rig.logic, 3, 0), 0);
    EXPECT_EQ(rig.logic.getHomeContext()->getLinkedContext()->rangeRecord, nullptr);
    HomeLogic empty;
    // Without a home this command answers 1, where ServerPremiumCurrencyCommand answers -1.
    EXPECT_EQ(ServerTierClaimCommand().execute(empty, 3, 0), 1);
}

// ---- the replay check ----

// Every batch the home sends, encoded, decoded and replayed on a second logic built from the same home
// data, leaves both player states with the same checksum.
TEST_F(HomeExecuteTest, ReplayingTheSentBatchesGivesTheSameState) {
    // One encoded body is decoded twice, so both logics start from equal data while sharing no
    // objects.
    const std::string body = home_fixture::encode(*home_fixture::makeBody(1));
    auto load = [&](HomeDataBody& into) {
        ByteStream stream(body.data(), static_cast<int32_t>(body.size()));
        ASSERT_TRUE(into.decode(stream));
    };
    HomeDataBody first;
    HomeDataBody second;
    load(first);
    load(second);
    // The states are taken out of the bodies and owned here, declared ahead of the logics that
    // point to them.
    std::unique_ptr<PlayerState> stateA = first.takePlayerState();
    std::unique_ptr<PlayerState> stateB = second.takePlayerState();
    HomeLogic logicA;
    HomeLogic logicB;
    logicA.init(first.takeContext(), stateA.get(), 1);
    logicB.init(second.takeContext(), stateB.get(), 1);
    ASSERT_EQ(stateA->checksum(), stateB->checksum());
    const uint32_t start = stateA->checksum();

    BatchRecorder sent;
    HomeTicker ticker(logicA, &sent);
    // Takes a row that the player already has a grade entry for, or null if that list is empty.
    // Both logics work on the same tables, so the row means the same in the replay.
    const GameData* row = stateA->getList(7).empty() ? nullptr : stateA->getList(7)[0].row;
    for (int round = 0; round < 6; ++round) {
        auto grant = std::make_unique<ServerPremiumCurrencyCommand>();
        grant->setBool(ServerPremiumCurrencyCommand::kPaid, round % 2 == 0);
        // The amounts run -40, -15, 10, 35, 60, 85, so the rounds cover losses and gains, paid in
        // the even rounds and unpaid in the odd ones.
        grant->setInt(ServerPremiumCurrencyCommand::kAmount, 25 * round - 40);
        grant->setInt(ServerPremiumCurrencyCommand::kPurchaseValue, round);
        ticker.addCommand(std::move(grant));
        auto pay = std::make_unique<ServerPaymentCommand>();
        pay->setInt(ServerPaymentCommand::kItem, 1);
        pay->setInt(ServerPaymentCommand::kAvailable, 2);
        pay->setInt(ServerPaymentCommand::kCost, 30 + round);
        ticker.addCommand(std::move(pay));
        auto grade = std::make_unique<SetItemGradeCommand>();
        grade->setRow(SetItemGradeCommand::kRow, row);
        grade->setInt(SetItemGradeCommand::kState, 1 + round % 3);
        ticker.addCommand(std::move(grade));
        auto extra = std::make_unique<SetPlayerExtraCommand>();
        // Adding 8 leaves the three lowest bits as they are, so the bit of value 2 does not change
        // and the command passes its check.
        extra->setBox(0, true, stateA->getExtraValue() + 8);
        ticker.addCommand(std::move(extra));
        ticker.addCommand(filled(SettingCommand::kType, round)); // carried
        // 40 frames of 0.05 s let the round's commands run and be sent before the next round reads
        // the state again.
        for (int frame = 0; frame < 40; ++frame) {
            ticker.update(0.05f);
        }
    }
    // The final batch carries whatever is still unsent, without which the replay could end short
    // of the first state.
    ticker.stopLogic();
    ASSERT_GE(sent.batches.size(), 6u);
    ASSERT_NE(stateA->checksum(), start) << "the commands changed the state";

    size_t replayed = 0;
    for (const auto& batch : sent.batches) {
        ByteStream stream;
        batch->encode(stream);
        // The stream was just written to and has to go back to its start before the batch can be
        // read from it.
        stream.rewindForReading();
        CommandBatch read;
        ASSERT_TRUE(read.decode(stream, factory(), false, true));
        ASSERT_EQ(read.commands.size(), batch->commands.size());
        for (auto& command : read.commands) {
            // The second logic does not tick; the commands run straight on it in the order of the
            // batches. The resulting player state therefore has to follow from the commands and
            // their order alone.
            EXPECT_EQ(command->execute(logicB, 3, 0), 0) << command->getType();
            ++replayed;
        }
    }
    // Six rounds of five commands. As a failed command is not sent, 30 also shows that none failed
    // on the first logic.
    EXPECT_EQ(replayed, 30u);
    EXPECT_EQ(stateB->checksum(), stateA->checksum());
    EXPECT_EQ(stateB->balance, stateA->balance);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Deliveries over a home with three progress items (1, 2, 5; 5 the newest) and a queue of two values.
TEST(DeliveryExecuteTest, KindsChangeWhatTheySay) {
    // The item fields look at numbers 5 and 2, which start with values 7 and 4. Kind 94 counts
    // back from the newest: with 3 it reaches 5 - 3 = 2, marks it and raises it from 4 to 34504.
    struct Case {
        int kind;
        int32_t value;
        int32_t balance, paid, granted; // after, from balance 100, paid 30, granted 500
        int32_t newestValue, item2Value;
        bool newestDone, item2Done;
        int queueLength;
        int32_t config; // the keyed value the kind touches (-1: none)
        int configKey;
    };
    // Kind 111 takes 101 of a balance of 100 and leaves -1, and grantedTotal falls by the same 101
    // to 399. Kind 133 empties the queue and 134 removes one value. Kinds 0 and 999 change nothing
    // and still answer 0.
    const Case cases[] = {
        {14, 20, 120, 50, 500, 7, 4, false, false, 2, -1, 0},
        {18, 0, 0, 0, 500, 7, 4, false, false, 2, -1, 0},
        {111, 0, -1, -1, 399, 7, 4, false, false, 2, -1, 0},
        {81, 5, 100, 30, 500, 12, 4, false, false, 2, -1, 0},
        {90, 5, 100, 30, 500, 7, 9, false, false, 2, -1, 0},
        {94, 3, 100, 30, 500, 7, 34504, false, true, 2, -1, 0},
        {159, 0, 100, 30, 500, 7, 4, true, false, 2, -1, 0},
        {171, 0, 100, 30, 500, 0, 4, false, false, 2, -1, 0},
        {133, 0, 100, 30, 500, 7, 4, false, false, 0, -1, 0},
        {134, 0, 100, 30, 500, 7, 4, false, false, 1, -1, 0},
        {102, 0, 100, 30, 500, 7, 4, false, false, 2, 1, 18},
        {103, 0, 100, 30, 500, 7, 4, false, false, 2, 0, 18},
        {137, 0, 100, 30, 500, 7, 4, false, false, 2, 0, 25},
        {175, 6, 100, 30, 500, 7, 4, false, false, 2, 6, 28},
        {0, 9, 100, 30, 500, 7, 4, false, false, 2, -1, 0},
        {999, 9, 100, 30, 500, 7, 4, false, false, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PlayerState state;
        state.balance = 100;
        state.paidBalance = 30;
        state.grantedTotal = 500;
        state.pushQueue(PlayerState::kQueueList, 1, 0);
        state.pushQueue(PlayerState::kQueueList, 2, 0);
        auto context = std::make_unique<HomeContext>();
        auto settings = std::make_unique<HomeSettings>();
        for (int32_t number : {1, 2, 5}) {
            auto item = std::make_unique<ProgressItem>();
            item->number = number;
            item->value = number + 2;
            settings->entries.push_back(std::move(item));
        }
        // The reference is taken before the settings are moved into the context; the object itself
        // stays where it is, so the checks below can use it.
        HomeSettings& held = *settings;
        context->setSettings(std::move(settings));
        HomeLogic logic;
        logic.init(std::move(context), &state, 0);

        DeliveryCommand delivery(c.kind);
        delivery.setAmount(c.value);
        EXPECT_EQ(delivery.execute(logic, 3, 0), 0);
        EXPECT_EQ(state.balance, c.balance);
        EXPECT_EQ(state.paidBalance, c.paid);
        EXPECT_EQ(state.grantedTotal, c.granted);
        EXPECT_EQ(held.findEntry(5)->value, c.newestValue);
        EXPECT_EQ(held.findEntry(2)->value, c.item2Value);
        EXPECT_EQ(held.findEntry(5)->done, c.newestDone);
        EXPECT_EQ(held.findEntry(2)->done, c.item2Done);
        EXPECT_EQ(state.getQueueLength(PlayerState::kQueueList), c.queueLength);
        if (c.config >= 0) {
            // The fallback -7 is not among the expected values, so a missing key cannot pass for a
            // stored 0.
            EXPECT_EQ(held.getConfigValue(c.configKey, -7), c.config);
        } else {
            EXPECT_TRUE(held.configValues.empty());
        }
        logic.destroy();
    }
}

// The balance deliveries tell the player's side what they added or took: 14 as a premium purchase (reason
// 4); 18 as a purchase paying a debt or a spending of the whole balance (reason 3), nothing at 0; 111 takes
// the whole balance and one more and tells the amount taken.
TEST(DeliveryExecuteTest, BalanceDeliveriesTellWhatTheyAddedOrTook) {
    // Writes the three kinds of notification as text into one list, so that a wrong kind, amount,
    // reason or order shows up in a single comparison.
    struct Heard final : PlayerStateListener {
        std::vector<std::string> lines;
        void onPremiumAdded(int32_t amount, int32_t a, int32_t) override {
            lines.push_back("added " + std::to_string(amount) + " " + std::to_string(a));
        }
        void onResourceSpent(int kind, int32_t, int32_t, int32_t amount, int32_t, int32_t) override {
            lines.push_back("spent " + std::to_string(amount) + " " + std::to_string(kind));
        }
        void onPremiumDeducted(int32_t amount) override { lines.push_back("deducted " + std::to_string(amount)); }
    };
    struct Case {
        int kind;
        int32_t value, balance, paid;
        int32_t wantBalance, wantPaid;
        std::vector<std::string> lines;
    };
    // Kind 18 goes to 0 from either side: a debt of 40 is told as 40 added, a balance of 70 as 70
    // spent. Kind 111 takes the positive balance plus one: 101 from 100, but just 1 from -5, which
    // ends at -6.
    const Case cases[] = {
        {14, 20, 100, 30, 120, 50, {"added 20 4"}},
        {18, 0, -40, -40, 0, 0, {"added 40 3"}},
        {18, 0, 70, 30, 0, 0, {"spent 70 3"}},
        {18, 0, 0, 0, 0, 0, {}},
        {111, 0, 100, 30, -1, -1, {"deducted 101"}},
        {111, 0, -5, -5, -6, -6, {"deducted 1"}},
        {111, 0, 0, 0, -1, -1, {"deducted 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.balance);
        PlayerState state;
        state.balance = c.balance;
        state.paidBalance = c.paid;
        auto heard = std::make_unique<Heard>();
        Heard& events = *heard;
        state.setListener(std::move(heard));
        HomeLogic logic;
        logic.init(std::make_unique<HomeContext>(), &state, 0);
        DeliveryCommand delivery(c.kind);
        delivery.setAmount(c.value);
        EXPECT_EQ(delivery.execute(logic, 3, 0), 0);
        EXPECT_EQ(state.balance, c.wantBalance);
        EXPECT_EQ(state.paidBalance, c.wantPaid);
        EXPECT_EQ(events.lines, c.lines);
        logic.destroy();
    }
}

// Kinds 81 and 90 tell the player's side which progress item they raised and by how much (90 without an
// item before the newest raises and tells nothing); kind 171 resets the newest item and tells its number.
TEST(DeliveryExecuteTest, ProgressItemDeliveriesTellTheirItem) {
    struct Heard final : PlayerStateListener {
        std::vector<std::pair<int32_t, int32_t>> raised;
        std::vector<int32_t> reset;
        void onTrackValueRaised(int32_t number, int32_t amount) override { raised.emplace_back(number, amount); }
        void onTrackReset(int32_t number) override { reset.push_back(number); }
    };
    struct Case {
        int kind;
        std::vector<int32_t> numbers; // the progress items
        std::vector<std::pair<int32_t, int32_t>> raised;
        std::vector<int32_t> reset;
    };
    // The delivery's amount is 6, which is the raise expected for 81 and 90. The lists out of
    // order show that an item is picked by its number and not by its place.
    const Case cases[] = {
        {81, {1, 2, 5}, {{5, 6}}, {}},
        {90, {1, 5, 2}, {{2, 6}}, {}}, // the item with the largest number below the newest
        {90, {5}, {}, {}},
        {81, {}, {}, {}},
        {171, {1, 5, 2}, {}, {5}},
        {171, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " over " << c.numbers.size() << " items");
        PlayerState state;
        auto heard = std::make_unique<Heard>();
        Heard* listener = heard.get();
        state.setListener(std::move(heard));
        auto context = std::make_unique<HomeContext>();
        auto settings = std::make_unique<HomeSettings>();
        for (int32_t number : c.numbers) {
            auto item = std::make_unique<ProgressItem>();
            item->number = number;
            // Value, level and the claimed bit start away from zero, so that a reset which missed
            // one of them would be noticed.
            item->value = 40;
            item->level = 3;
            item->secondClaimed = std::make_unique<BitSet>();
            item->secondClaimed->set(2);
            settings->entries.push_back(std::move(item));
        }
        HomeSettings& held = *settings;
        context->setSettings(std::move(settings));
        HomeLogic logic;
        logic.init(std::move(context), &state, 0);
        DeliveryCommand delivery(c.kind);
        delivery.setAmount(6);
        EXPECT_EQ(delivery.execute(logic, 3, 0), 0);
        EXPECT_EQ(listener->raised, c.raised);
        EXPECT_EQ(listener->reset, c.reset);
        // Looks into the items only for cases that expect a reset; for the others this loop does
        // not run.
        for (int32_t number : c.reset) {
            const ProgressItem* item = held.findEntry(number);
            EXPECT_EQ(item->value, 0);
            EXPECT_EQ(item->level, 0);
            EXPECT_FALSE(item->secondClaimed->test(2));
        }
        logic.destroy();
    }
}

// Marking deliveries tell the context's listener the item they marked (94, 159) or unmarked (159 again);
// 94 with 2 or more also tells the raise of 34,500.
TEST(DeliveryExecuteTest, MarkedProgressItemsAreTold) {
    // Both notifications go into one list with the sign telling them apart, so {5, -5} means
    // marked first and unmarked after.
    struct Marks final : HomeContextListener {
        std::vector<int32_t> marks; // the number, negated for an unmarking
        void onProgressItemMarked(int32_t number) override { marks.push_back(number); }
        void onProgressItemUnmarked(int32_t number) override { marks.push_back(-number); }
    };
    struct Raised final : PlayerStateListener {
        std::vector<std::pair<int32_t, int32_t>> raised;
        void onTrackValueRaised(int32_t number, int32_t amount) override { raised.emplace_back(number, amount); }
    };
    struct Step {
        int kind;
        int32_t value;
    };
    struct Case {
        std::vector<Step> steps;
        std::vector<int32_t> marks;
        std::vector<std::pair<int32_t, int32_t>> raised;
    };
    // Kind 94 marks the item numbered 5 minus its value: 3 gives 2, 0 gives 5, and 1 gives 4,
    // which does not exist, so nothing is marked or told.
    const Case cases[] = {
        {{{94, 3}}, {2}, {{2, 34500}}},
        {{{94, 0}}, {5}, {}},
        {{{94, 1}}, {}, {}}, // no item numbered 4
        {{{159, 0}, {159, 0}}, {5, -5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps.front().kind << " " << c.steps.front().value);
        PlayerState state;
        auto raised = std::make_unique<Raised>();
        Raised* player = raised.get();
        state.setListener(std::move(raised));
        auto context = std::make_unique<HomeContext>();
        auto marks = std::make_unique<Marks>();
        Marks* heard = marks.get();
        context->setListener(std::move(marks));
        auto settings = std::make_unique<HomeSettings>();
        for (int32_t number : {1, 2, 5}) {
            auto item = std::make_unique<ProgressItem>();
            item->number = number;
            settings->entries.push_back(std::move(item));
        }
        context->setSettings(std::move(settings));
        HomeLogic logic;
        logic.init(std::move(context), &state, 0);
        // The steps of a case run on the same logic, so the second 159 finds the mark set by the
        // first and takes it away.
        for (const Step& step : c.steps) {
            DeliveryCommand delivery(step.kind);
            delivery.setAmount(step.value);
            EXPECT_EQ(delivery.execute(logic, 3, 0), 0);
        }
        EXPECT_EQ(heard->marks, c.marks);
        EXPECT_EQ(player->raised, c.raised);
        logic.destroy();
    }
}

TEST(DeliveryExecuteTest, GatesAndSaturation) {
    PlayerState state;
    HomeLogic logic;
    logic.init(std::make_unique<HomeContext>(), &state, 0);
    state.balance = INT32_MAX - 1;
    DeliveryCommand delivery(14);
    delivery.setAmount(50);
    // The second argument is a set of bits: 1 lacks the bit of value 2, which a delivery needs,
    // while the 3 used below has it. The answer is 0 in both cases.
    EXPECT_EQ(delivery.execute(logic, 1, 0), 0) << "without the delivery bit nothing happens";
    EXPECT_EQ(state.balance, INT32_MAX - 1);
    delivery.execute(logic, 3, 0);
    EXPECT_EQ(state.balance, INT32_MAX);
    // A delivery built without a kind is refused with 1, unlike the explicit kind 0 in the table
    // of kinds, which is accepted and changes nothing.
    EXPECT_EQ(DeliveryCommand().execute(logic, 3, 0), 1);
    DeliveryCommand withoutSettings(140);
    // The context was given no settings here; the delivery still answers 0.
    EXPECT_EQ(withoutSettings.execute(logic, 3, 0), 0);
    logic.destroy();
}

// Each tick checks the home context: a context whose logic back pointer is missing and a logic without a
// player state are each reported every tick, and the tick goes on.
TEST(HomeContextCheck, EachTickReportsALostLogicAndAMissingPlayerState) {
    // The two faults are counted separately, so a context that lacks its back pointer on a logic
    // without a player state gives 2 errors in each tick.
    const struct {
        bool context, backPointer, player;
        int errorsPerTick;
    } cases[] = {
        {true, true, true, 0}, {true, true, false, 1}, {true, false, true, 1}, {true, false, false, 2},
        {false, false, false, 0}, // no context: nothing to check
    };
    for (const auto& c : cases) {
        PlayerState player;
        HomeLogic logic;
        logic.init(c.context ? std::make_unique<HomeContext>() : nullptr, c.player ? &player : nullptr, 0);
        if (c.context && !c.backPointer) {
            // Has to follow init, which sets the back pointer.
            logic.getHomeContext()->setLogic(nullptr);
        }
        // Two ticks show that a report is repeated and not given just once, and that the tick
        // count rises despite the errors.
        for (int tick = 1; tick <= 2; ++tick) {
            EXPECT_EQ(test::errorsDuring([&] { logic.tick(); }), c.errorsPerTick)
                << c.context << c.backPointer << c.player << " tick " << tick;
            EXPECT_EQ(logic.getTick(), tick);
        }
        logic.destroy();
    }
}

} // namespace
} // namespace ql
