/*
 * Runs ServerConnection, MessageManager, the latency probes and NetworkSession against a
 * PeerServer over real sockets. The connection's I/O thread performs the handshake and reads
 * frames; received messages wait in the incoming queue until a test pops them or
 * MessageManager::update hands one on. Results therefore show up some time after the call that
 * causes them, and the tests wait with waitUntil or peer.waitFor before they check. Timers, probes
 * and held messages move on through update, so the tests about them call it inside their wait.
 * Where both exist, the peer is declared before the connection and so outlives it.
 */
#include "net/ServerConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/GlobalFlagWord.h"
#include "files/ResourceReloader.h"

#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "LogCapture.h"
#include "PeerServer.h"
#include "home/CommandFactory.h"
#include "net/BattleInputMessage.h"
#include "net/BattleMessages.h"
#include "net/CatalogueMessage.h"
#include "net/CommandMessages.h"
#include "net/LatencyMessages.h"
#include "net/MessageCipher.h"
#include "net/MessageFactory.h"
#include "net/LatencyProbe.h"
#include "net/MessageManager.h"
#include "net/SessionMessages.h"
#include "net/UdpSocket.h"

namespace ql {
namespace {

using Clock = std::chrono::steady_clock;

// A command of the tests: client type 997, server type 499.
template <int kId>
class TestCommand final : public Command {
public:
    // The tests carry these commands over the wire and do not run them, so execute has nothing to
    // do. The template argument is the type number the factory registers and creates them by.
    int execute(HomeLogic&, int, int) override { return 0; }
    int getType() const override { return kId; }
};

// The initialiser of the static runs on the first call alone, so any test may call this without
// registering the types twice.
void registerTestCommands() {
    static const bool registered = [] {
        CommandFactory::getInstance().registerType(997, &createCommandOf<TestCommand<997>>);
        CommandFactory::getInstance().registerType(499, &createCommandOf<TestCommand<499>>);
        return true;
    }();
    (void)registered;
}

// done runs on the calling thread and may be called many times, so a predicate may do work of its
// own, such as popping messages or updating a manager.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool contains(const String& text, const char* part) { return std::string(text.c_str()).find(part) != std::string::npos; }

// The handshake test compares what the peer read from the log-in with these values.
const LoginDetails kLogin{LongId(0x0102, 0x0304), String("pass-token-of-the-test")};

// Starts an attempt and returns whether it started; the session is up later, when isConnected says
// so. The port argument replaces any port in settings, which is a copy, so the caller's own stays
// as it was.
bool startConnection(ServerConnection& connection, int port, ConnectionSettings settings = {}) {
    settings.port = port;
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = 1;
    return connection.connect(settings, std::move(opening), std::make_unique<Message10101>(), kLogin);
}

// Pops received messages until one of the type arrives.
MessagePtr receive(ServerConnection& connection, int32_t type, int timeoutMs = 3000) {
    // Messages of other types are popped and lost on the way, so a test that needs several types
    // must ask for them in the order they arrive. The result is null when the time runs out.
    MessagePtr found;
    waitUntil(
        [&] {
            MessagePtr message;
            while (connection.popIncoming(message)) {
                // The first match ends the search, and what lies behind it stays queued for the
                // next call.
                if (message->messageType() == type) {
                    found = std::move(message);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

TEST(ServerConnectionTest, FreshConnectionIsIdleAndRefusesToSend) {
    ServerConnection connection;
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.isActive());
    EXPECT_EQ(connection.getMaxSegmentSize(), 0);
    EXPECT_FALSE(connection.enqueue(makeMessage<Message10108>()));
    MessageManager manager(&connection);
    // The manager passes the connection's refusal on, and its segment size is 0 here just as it is
    // with no connection at all.
    EXPECT_FALSE(manager.sendMessage(makeMessage<Message10108>()));
    EXPECT_EQ(manager.getMaxSegmentSize(), 0);
    EXPECT_EQ(MessageManager().getMaxSegmentSize(), 0) << "no connection";
}

// A host text that is neither an address nor a host name, or a port outside 1..65535, is refused before any
// look-up or socket: the connection stays idle.
TEST(ServerConnectionTest, TextsThatNameNoHostAreRefusedAtOnce) {
    // The texts break the rules for host names one by one: empty, with spaces, a hyphen at either
    // end of a label, an empty label, an underscore, and a label of 64 characters where 63 is the
    // most. The ports 0 and 65536 lie just outside the range.
    const struct {
        const char* host;
        int port;
    } cases[] = {{"", 80},
                 {"refused by the peer", 80},
                 {"-localhost", 80},
                 {"localhost-", 80},
                 {"local..host", 80},
                 {"a.b_c", 80},
                 {"0123456789012345678901234567890123456789012345678901234567890123.localhost", 80}, // 64
                 {"localhost", 0},
                 {"127.0.0.1", 65536}};
    for (const auto& c : cases) {
        ServerConnection connection;
        ConnectionSettings settings;
        settings.host = c.host;
        EXPECT_FALSE(startConnection(connection, c.port, settings)) << c.host << ":" << c.port;
        // The state is read without waiting: a refusal has to be complete when connect returns.
        EXPECT_EQ(connection.state(), ServerConnection::kIdle) << c.host;
    }
}

// A host name is resolved when connecting; the session comes up as with an address.
TEST(ServerConnectionTest, AHostNameIsResolvedAndConnects) {
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    ConnectionSettings settings;
    settings.host = "localhost";
    ASSERT_TRUE(startConnection(connection, port, settings));
    // The reason is printed on failure because it tells a failed look-up from a failed handshake.
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); })) << connection.disconnectReason().c_str();
    EXPECT_NE(receive(connection, Message20104::kType), nullptr);
    EXPECT_EQ(peer.stats().logins, 1);
}

// A factory that fails as an allocation would, for one message type.
class ThrowingFactory final : public MessageFactory {
public:
    MessagePtr createMessage(int32_t typeId) const override {
        // This type is the answer to the log-in, so the handshake gets as far as the reply before
        // the error strikes, inside the I/O thread. Other types are created as usual.
        if (typeId == Message20104::kType) {
            throw std::bad_alloc();
        }
        return MessageFactory::createMessage(typeId);
    }
};

// An error leaving a handler of the I/O thread is dropped: the process goes on, and the thread still serves
// the connection (it answers the disconnect at once, a new attempt with a working factory connects).
TEST(ServerConnectionTest, AnErrorInAnIoHandlerIsDroppedAndTheConnectionGoesOn) {
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    // The factory is set while the connection is idle, ahead of the attempt that is to fail.
    connection.setMessageFactory(std::make_unique<ThrowingFactory>());
    ASSERT_TRUE(startConnection(connection, port));
    // The count reaching 1 shows that the error was caught and counted; nothing is thrown into the
    // test's own thread.
    ASSERT_TRUE(waitUntil([&] { return connection.runErrors() == 1; }));
    // The time is taken because the disconnect needs the I/O thread to answer it; a thread ended
    // by the error would show as a long wait.
    const auto before = Clock::now();
    connection.disconnectCurrent();
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(1)) << "the I/O thread answers";
    EXPECT_STREQ(connection.disconnectReason().c_str(), "closed by the client");

    connection.setMessageFactory(std::make_unique<MessageFactory>(0));
    ASSERT_TRUE(startConnection(connection, port));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); })) << connection.disconnectReason().c_str();
    EXPECT_NE(receive(connection, Message20104::kType), nullptr);
    // The count is still 1, so the second attempt raised no error of its own.
    EXPECT_EQ(connection.runErrors(), 1);
}

TEST(ServerConnectionTest, HandshakeSealsTheCredentialsAndConnects) {
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    // The flag bits are global, and earlier tests may have set some. Clearing them lets the next
    // check compare the whole word with a single bit.
    resetGlobalFlagBits();
    ASSERT_TRUE(startConnection(connection, port));
    EXPECT_EQ(globalFlagBits(), global_flags::kConnectionStarted) << "the connect step sets its flag bit";
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); })) << connection.disconnectReason().c_str();
    const PeerStats stats = peer.stats();
    EXPECT_EQ(stats.logins, 1);
    // The account and the token travel sealed, so finding them intact at the peer shows that both
    // ends arrived at the same keys.
    EXPECT_EQ(stats.accountId, kLogin.accountId);
    EXPECT_EQ(stats.passToken, "pass-token-of-the-test");
    MessagePtr accepted = receive(connection, Message20104::kType);
    ASSERT_NE(accepted, nullptr);
    auto& login = static_cast<Message20104&>(*accepted);
    ASSERT_NE(login.playerId, nullptr);
    EXPECT_EQ(*login.playerId, kLogin.accountId);
    EXPECT_EQ(login.sessionValue, 7);
    // The segment size is 0 on an idle connection and becomes positive once a socket is connected.
    EXPECT_GT(connection.getMaxSegmentSize(), 0);
    EXPECT_EQ(MessageManager(&connection).getMaxSegmentSize(), connection.getMaxSegmentSize())
        << "the manager answers its connection's";
    EXPECT_EQ(connection.sessionsOpened(), 1);
}

TEST(ServerConnectionTest, KeepAliveTimingRoundTripAndReport) {
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    MessageManager manager(&connection);
    std::vector<int32_t> reported;
    // The listener gets the measured round trip; further down the peer is checked for receiving
    // the same report once.
    manager.setRoundTripListener([&](int32_t ms) {
        reported.push_back(ms);
        return true;
    });
    manager.setKeepAliveEnabled(true);
    double gameTime = 0.0;
    // Five updates of one second bring the timer to exactly 5, which is not yet past the limit.
    // The sixth goes over it, sends one ping and puts the timer back to 0.
    for (int second = 1; second <= 5; ++second) {
        gameTime += 1.0;
        manager.update(1.0f, gameTime);
    }
    EXPECT_EQ(manager.pingsSent(), 0); // the timer must pass 5 seconds
    gameTime += 1.0;
    manager.update(1.0f, gameTime);
    EXPECT_EQ(manager.pingsSent(), 1);
    EXPECT_EQ(manager.keepAliveTimer(), 0.0f);
    // An elapsed time of 0 keeps the timer at 0, so no second ping goes out however long the
    // answer takes. The game time still moves on by a millisecond with each poll.
    ASSERT_TRUE(waitUntil([&] {
        gameTime += 0.001;
        manager.update(0.0f, gameTime);
        return manager.answersReceived() == 1;
    }));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_GE(reported[0], 0);
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.roundTripReports.size() == 1; }, 3000));
    EXPECT_EQ(peer.stats().keepAlivesAnswered, 1);
}

TEST(ServerConnectionTest, CommandBatchesReachThePeerAndServerCommandsComeBack) {
    // This has to come before create, which could not build the types 997 and 499 otherwise.
    registerTestCommands();
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    auto batch = makeMessage<Message14102>();
    for (int i = 0; i < 2; ++i) {
        auto command = CommandFactory::getInstance().create(997);
        ASSERT_NE(command, nullptr);
        // The two commands are added at ticks 10 and 11 and run at 11 and 12, so neither runs
        // later than the batch's own tick of 12.
        command->setAddedTick(10 + i);
        command->setExecutionTick(11 + i);
        batch->addCommand(std::move(command));
    }
    batch->tick = 12;
    ASSERT_TRUE(connection.enqueue(std::move(batch)));
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.batches == 1 && s.commands == 2; }, 3000));

    auto injected = CommandFactory::getInstance().create(499);
    // The tick is set before the message takes ownership of the command. Finding 40 at the other
    // end shows that the command's own fields travel along with its type.
    injected->setExecutionTick(40);
    peer.sendToClient(makeMessage<Message24111>(std::move(injected)));
    MessagePtr received = receive(connection, Message24111::kType);
    ASSERT_NE(received, nullptr);
    auto& serverCommand = static_cast<Message24111&>(*received);
    ASSERT_NE(serverCommand.command, nullptr);
    EXPECT_EQ(serverCommand.command->getType(), 499);
    EXPECT_EQ(serverCommand.command->getExecuteTick(), 40);
}

TEST(ServerConnectionTest, FaultsEndInACleanDisconnectWithAReason) {
    struct Case {
        PeerScenario scenario;
        const char* reasonPart;
        bool reachesConnected;
    };
    // A wrong key, garbage and silence end the attempt during the handshake; the two faults in the
    // middle of a frame strike a session that is already open, which is what the last column
    // records.
    const Case cases[] = {
        {PeerScenario::kWrongKey, "wrong session key", false},
        {PeerScenario::kKillMidFrame, "mid-frame", true},
        {PeerScenario::kStallMidFrame, "stalled mid-frame", true},
        {PeerScenario::kGarbage, "shorter than its seal", false},
        {PeerScenario::kSilent, "handshake timed out", false},
    };
    for (const Case& c : cases) {
        PeerServer peer(c.scenario, 10);
        ServerConnection connection;
        ConnectionSettings settings;
        // Both limits are far below the 5 seconds waited for further down, so the silent and the
        // stalling peer are given up well within the wait.
        settings.stallTimeoutMs = 300;
        settings.handshakeTimeoutMs = 500;
        ASSERT_TRUE(startConnection(connection, peer.start(), settings));
        // The idle state alone would not tell how the attempt ended, so the wait also asks for a
        // reason, which is what the next check reads.
        ASSERT_TRUE(waitUntil(
            [&] { return connection.state() == ServerConnection::kIdle && !connection.disconnectReason().isEmpty(); },
            5000))
            << c.reasonPart;
        const String reason = connection.disconnectReason();
        EXPECT_NE(std::string(reason.c_str()).find(c.reasonPart), std::string::npos) << reason.c_str();
        // The number of opened sessions outlasts the disconnect, so it can still tell a failed
        // handshake from a session that broke off later.
        EXPECT_EQ(connection.sessionsOpened() > 0, c.reachesConnected) << c.reasonPart;
        // Only what opened before the end waits for the dispatcher: the log-in answer of a session that began.
        EXPECT_EQ(connection.incomingCount(), c.reachesConnected ? 1 : 0) << c.reasonPart;
    }
}

TEST(ServerConnectionTest, GarbageAfterLogInNeverCrashesOrHangs) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool staysConnected;
        const char* reasonPart;
    };
    // A header is two bytes of type, three of body length and two more, high byte first: 0x4EA5 is
    // 20133 and 0x000020 is 32.
    std::vector<uint8_t> junk = {0x4E, 0xA5, 0x00, 0x00, 0x20, 0x00, 0x00}; // a 32-byte body of type 20133
    for (int i = 0; i < 32; ++i) {
        junk.push_back(static_cast<uint8_t>(i * 37));
    }
    // The first case announces 0xFFFFFF, or 16,777,215 bytes, and is refused on its header. The
    // second has a body of 3 bytes, less than the 16 of a seal. The third is long enough to hold a
    // seal but fails to open, which costs the message and not the session.
    const Case cases[] = {
        {"oversized", {0x5E, 0x25, 0xFF, 0xFF, 0xFF, 0, 0}, false, "limit"},
        {"short sealed", {0x4E, 0x8C, 0x00, 0x00, 0x03, 0, 0, 1, 2, 3}, false, "shorter than its seal"},
        {"does not open", junk, true, ""},
    };
    for (const Case& c : cases) {
        PeerServer peer(PeerScenario::kSession, 10);
        ServerConnection connection;
        ASSERT_TRUE(startConnection(connection, peer.start()));
        ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
        peer.sendRawToClient(c.bytes);
        if (c.staysConnected) {
            // A body that does not open turns into a Message29997 in the incoming queue, so the
            // wait is for that message and not for a disconnect.
            EXPECT_NE(receive(connection, Message29997::kType), nullptr) << c.name;
            EXPECT_TRUE(connection.isConnected()) << c.name;
        } else {
            ASSERT_TRUE(waitUntil([&] { return connection.state() == ServerConnection::kIdle; })) << c.name;
            EXPECT_NE(std::string(connection.disconnectReason().c_str()).find(c.reasonPart), std::string::npos)
                << connection.disconnectReason().c_str();
        }
    }
}

// A body too short for its message's fields (the server's error notice, 24108, with two bytes where its
// code's four belong) is dropped on arrival, so the dispatcher never acts on a half-read message; the
// well-formed notice behind it arrives as sent.
TEST(ServerConnectionTest, AMessageThatDoesNotDecodeIsNeverHandedOn) {
    struct ShortNotice final : Message {
        int32_t serviceId() const override { return 0; }
        int32_t messageType() const override { return 24108; }
        void encode() override { stream().writeInt16(7); }
    };
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    peer.sendToClient(makeMessage<ShortNotice>());
    auto notice = makeCatalogueMessage(24108);
    notice->fields().setNumber("code", 13);
    peer.sendToClient(std::move(notice));
    // Both notices have the same type and travel in order on one stream. When the first one
    // received carries 13, the short one was dropped and is not merely late.
    MessagePtr first = receive(connection, 24108);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<CatalogueMessage&>(*first).fields().number("code"), 13);
    EXPECT_TRUE(connection.isConnected());
}

// The message manager hands on one received message per frame; the others wait in the connection's
// queue, in order, for the frames after.
TEST(ServerConnectionTest, OneReceivedMessageIsHandledPerFrame) {
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    // What the session sends by itself on log-in is out of the way first.
    waitUntil([&] {
        MessagePtr message;
        while (connection.popIncoming(message)) {
        }
        // The predicate never holds, on purpose: waitUntil then runs for its full 300 ms and also
        // empties out what arrives late.
        return false;
    }, 300);
    struct Collect final : IMessageReceiver {
        std::vector<int64_t> codes;
        void onMessage(MessagePtr message) override {
            if (message->messageType() == 24108) {
                // The type check comes before the cast, since other messages of the session may
                // reach this receiver too.
                codes.push_back(static_cast<CatalogueMessage&>(*message).fields().number("code"));
            }
        }
    } collect;
    MessageManager manager(&connection);
    manager.setReceiver(&collect);
    for (const int32_t code : {21, 22, 23}) {
        auto notice = makeCatalogueMessage(24108);
        notice->fields().setNumber("code", code);
        peer.sendToClient(std::move(notice));
    }
    // All three are queued before the first frame, so the counts per frame do not depend on when
    // each one arrives.
    ASSERT_TRUE(waitUntil([&] { return connection.incomingCount() == 3; }));
    // After frame 1 one code is handed on and two wait, after frame 2 it is two and one, after
    // frame 3 three and none.
    for (size_t frame = 1; frame <= 3; ++frame) {
        manager.update(0.016f, 0.0);
        EXPECT_EQ(collect.codes.size(), frame);
        EXPECT_EQ(connection.incomingCount(), static_cast<int32_t>(3 - frame));
    }
    EXPECT_EQ(collect.codes, (std::vector<int64_t>{21, 22, 23}));
    // A frame that finds the queue empty hands nothing on.
    manager.update(0.016f, 0.0);
    EXPECT_EQ(collect.codes.size(), 3u);
}

TEST(ServerConnectionTest, BodyThatDoesNotOpenIsReportedAndTheSessionStays) {
    PeerServer peer(PeerScenario::kFlippedTag, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    // The failure is told twice, to the client's dispatcher as this message and to the peer as a
    // report. Both name the type of the body that did not open.
    MessagePtr failure = receive(connection, Message29997::kType);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(static_cast<Message29997&>(*failure).failedType, Message20108::kType);
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.openFailureReports.size() == 1; }, 3000));
    EXPECT_EQ(peer.stats().openFailureReports[0], Message20108::kType);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(connection.openFailures(), 1);
    // The nonces stayed in step: a keep-alive still round-trips.
    ASSERT_TRUE(connection.enqueue(makeMessage<Message10108>()));
    // The first answer of this type was the one that failed to open, so the message found here is
    // the answer to the new keep-alive.
    EXPECT_NE(receive(connection, Message20108::kType), nullptr);
}

// A sending cipher that counts what it seals.
class CountingCipher final : public MessageCipher {
public:
    // The count lives outside the cipher and is held by reference, because the connection takes
    // ownership of the cipher itself. It is atomic since the test reads it while another thread
    // may be sealing.
    explicit CountingCipher(std::atomic<int>& count) : count_(count) {}
    int encrypt(const uint8_t* src, uint8_t* dst, int32_t length) override {
        ++count_;
        // The base class does the real sealing, so the peer can open what this cipher sends.
        return MessageCipher::encrypt(src, dst, length);
    }

private:
    std::atomic<int>& count_;
};

TEST(ServerConnectionTest, CipherObjectsChangeOnlyBetweenConnectionsAndTheHandshakeKeysTheNewOnes) {
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    // The context is compared by its address; the value 7 plays no part.
    const int context = 7;
    EXPECT_TRUE(connection.setCipherObjects(nullptr, nullptr, &context));
    EXPECT_EQ(connection.cipherContext(), &context);
    ASSERT_TRUE(startConnection(connection, port));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    // During a session the change is refused as a whole: the check below finds the earlier context
    // still in place.
    test::errorsDuring([&] { EXPECT_FALSE(connection.setCipherObjects(nullptr, nullptr, nullptr)); });
    EXPECT_EQ(connection.cipherContext(), &context);
    // The session has to end first, because new cipher objects are taken only while no connection
    // is active.
    connection.disconnectCurrent();

    std::atomic<int> sealed{0};
    ASSERT_TRUE(connection.setCipherObjects(nullptr, std::make_unique<CountingCipher>(sealed), nullptr));
    ASSERT_TRUE(startConnection(connection, port));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); })) << connection.disconnectReason().c_str();
    EXPECT_EQ(sealed.load(), 1); // the credentials
    ASSERT_TRUE(connection.enqueue(makeMessage<Message10108>()));
    ASSERT_TRUE(waitUntil([&] { return peer.stats().keepAlivesAnswered >= 1; }));
    // One seal for the credentials and one for the keep-alive. Had the handshake keyed a cipher
    // other than the new object, the count would have stayed at 0.
    EXPECT_EQ(sealed.load(), 2);
    EXPECT_EQ(peer.stats().logins, 2);
}

TEST(ServerConnectionTest, DisconnectAndReconnect) {
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, port));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    EXPECT_FALSE(startConnection(connection, port)); // already active
    connection.disconnectCurrent();
    // The state is read without waiting: disconnectCurrent returns when the connection is idle
    // again.
    EXPECT_EQ(connection.state(), ServerConnection::kIdle);
    EXPECT_STREQ(connection.disconnectReason().c_str(), "closed by the client");
    EXPECT_FALSE(connection.enqueue(makeMessage<Message10108>()));

    // The same object connects a second time, and the peer counts two connections and two log-ins
    // in all.
    ASSERT_TRUE(startConnection(connection, port));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    EXPECT_EQ(peer.stats().connections, 2);
    EXPECT_EQ(peer.stats().logins, 2);

    // The server sends a notice and goes away: the notice still reaches the dispatcher.
    auto notice = makeMessage<Message20133>();
    notice->reasonCode = 10;
    // The notice and the end of the stream follow each other closely, so the client may meet both
    // in nearly the same moment.
    peer.sendToClient(std::move(notice));
    peer.dropClient();
    ASSERT_TRUE(waitUntil([&] { return connection.state() == ServerConnection::kIdle; }));
    EXPECT_STREQ(connection.disconnectReason().c_str(), "peer closed the connection");
    // The state became idle after the notice had been read and queued, so a short wait is enough.
    // Received messages outlive the session they came from.
    MessagePtr kept = receive(connection, Message20133::kType, 100);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(static_cast<Message20133&>(*kept).reasonCode, 10);
}

// While the peer reads nothing, a large frame does not fit the socket at once: its rest is finished by the
// I/O thread and the frames sent behind it wait their turn. Once the peer reads again every one reaches it
// whole and in order, also those framed after a large one in the same buffer.
TEST(ServerConnectionTest, LargeFrameAndTheFramesQueuedBehindItArriveWholeAndInOrder) {
    PeerServer peer(PeerScenario::kSession, 20);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    // The two messages given to connect count as sent frames as well, so with every token written
    // framesSent is 2 plus the number of tokens.
    constexpr int64_t kHandshakeFrames = 2;
    std::vector<std::string> tokens;
    auto send = [&](std::string token) {
        auto message = makeCatalogueMessage(10113);
        ASSERT_NE(message, nullptr);
        FieldValue& field = message->fields().at("deviceToken");
        // The bytes are assigned by iterators because the tokens contain zero bytes, at which a
        // text copy would stop. present is set by hand along with them.
        field.bytes.assign(token.begin(), token.end());
        field.present = true;
        // The token is moved once its bytes are in the message, which leaves tokens as the list of
        // what the peer must receive, in sending order.
        tokens.push_back(std::move(token));
        ASSERT_TRUE(connection.enqueue(std::move(message)));
    };
    auto large = [](size_t size, int mark) {
        std::string token(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The mark makes frames of equal size differ. The product i * 31 alone repeats after
            // 256 bytes; adding i / 251 breaks that period, so a piece written at the wrong offset
            // does not match by chance.
            token[i] = static_cast<char>((i * 31 + i / 251 + static_cast<size_t>(mark)) & 0xFF);
        }
        return token;
    };
    peer.holdReading(true);
    send("before");
    // Large frames until the socket buffers are full and one is not written whole at once (its rest is left
    // to the I/O thread: it is not counted as sent yet).
    for (int i = 0; i < 40 && connection.framesSent() == kHandshakeFrames + static_cast<int64_t>(tokens.size()); ++i) {
        send(large(800'000, i));
    }
    ASSERT_LT(connection.framesSent(), kHandshakeFrames + static_cast<int64_t>(tokens.size()))
        << "the socket took " << tokens.size() << " frames";
    send("first after");
    // A second large frame between two small ones makes the waiting data mixed in size, with a
    // small frame framed behind a large one.
    send(large(70'000, 99));
    send("last");
    peer.holdReading(false);
    ASSERT_TRUE(peer.waitFor([&](const PeerStats& s) { return s.pushTokens.size() == tokens.size(); }, 10000))
        << peer.stats().pushTokens.size() << " of " << tokens.size();
    const PeerStats stats = peer.stats();
    for (size_t i = 0; i < tokens.size(); ++i) {
        // The tokens are compared outside the macro, because EXPECT_EQ would print both on a
        // mismatch, up to 800,000 bytes each.
        EXPECT_TRUE(stats.pushTokens[i] == tokens[i]) << "token " << i << ": " << stats.pushTokens[i].size() << " bytes";
    }
    // The seals depend on the order of the frames, since both ends step their nonces together, so
    // a lost or swapped frame would be counted here.
    EXPECT_EQ(stats.sealedFailures, 0);
    // Each frame counted once, when the last of it is written.
    EXPECT_TRUE(waitUntil([&] { return connection.framesSent() == kHandshakeFrames + static_cast<int64_t>(tokens.size()); }))
        << connection.framesSent();
}

TEST(ServerConnectionTest, FullIncomingQueuePausesReadingAndLosesNothing) {
    PeerServer peer(PeerScenario::kSession, 10);
    // The incoming queue is limited to 4 messages, far fewer than the 60 sent below.
    ServerConnection connection(4);
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    constexpr int kCount = 60;
    for (int i = 0; i < kCount; ++i) {
        auto notice = makeMessage<Message20133>();
        notice->reasonCode = i;
        peer.sendToClient(std::move(notice));
    }
    // The pause gives the I/O thread time to go past the limit if it did not stop at it; the queue
    // must then stand at exactly 4.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(connection.incomingCount(), 4);
    EXPECT_TRUE(connection.isConnected());
    int next = 0;
    ASSERT_TRUE(waitUntil([&] {
        MessagePtr message;
        while (connection.popIncoming(message)) {
            if (message->messageType() == Message20133::kType) {
                // The codes run from 0 to 59 in sending order, so a lost, repeated or swapped
                // notice shows at the first number that does not fit.
                EXPECT_EQ(static_cast<Message20133&>(*message).reasonCode, next);
                ++next;
            }
        }
        return next == kCount;
    }));
}

TEST(ServerConnectionTest, DatagramEndpointAndProbeRoundTrip) {
    for (const bool sealed : {false, true}) {
        PeerServer peer(PeerScenario::kSession, 10);
        peer.setAnnounceDatagrams(true, sealed);
        ServerConnection connection;
        ASSERT_TRUE(startConnection(connection, peer.start()));
        MessagePtr announced = receive(connection, datagram_endpoint::kType);
        ASSERT_NE(announced, nullptr);
        // The record is a reference into announced, which therefore has to stay alive as long as
        // the endpoint is read.
        const FieldRecord& endpoint = static_cast<CatalogueMessage&>(*announced).fields();
        ASSERT_TRUE(endpoint.at("host").present);
        EXPECT_STREQ(endpoint.at("host").text.c_str(), "127.0.0.1");
        const FieldValue& cipherSettings = endpoint.at("extra");
        // The field is there just when the peer seals its datagrams. Its bytes go to open as the
        // cipher settings, and a null pointer there means plain datagrams.
        EXPECT_EQ(cipherSettings.present, sealed);
        UdpSocket socket;
        ASSERT_TRUE(socket.open(endpoint.at("host").text, static_cast<int32_t>(endpoint.number("port")),
                                reinterpret_cast<const uint8_t*>(endpoint.at("token").bytes.data()),
                                cipherSettings.present
                                    ? reinterpret_cast<const uint8_t*>(cipherSettings.bytes.data())
                                    : nullptr));
        struct Collect final : IMessageReceiver {
            std::vector<MessagePtr> messages;
            void onMessage(MessagePtr message) override { messages.push_back(std::move(message)); }
        } collect;
        for (int probe = 1; probe <= 3; ++probe) {
            auto ping = makeMessage<Message39002>();
            // The ids 100, 200 and 300 differ so that each reply can be matched to its own probe
            // and not to an earlier one.
            ping->probeId = probe * 100;
            ping->payload.assign("payload!", 8);
            ASSERT_TRUE(socket.sendMessage(std::move(ping)));
            ASSERT_TRUE(waitUntil([&] {
                // The socket has no thread to wait on here: replies are picked up when receive is
                // called, so the call is part of the wait.
                socket.receive(&collect, 0.016f);
                return collect.messages.size() == static_cast<size_t>(probe);
            }));
            auto& reply = static_cast<Message49002&>(*collect.messages.back());
            EXPECT_EQ(reply.messageType(), Message49002::kType);
            EXPECT_EQ(reply.probeId, probe * 100);
            EXPECT_EQ(reply.payload.length, 8);
        }
        EXPECT_TRUE(socket.isAlive());
        EXPECT_EQ(peer.stats().datagramProbesAnswered, 3);
        // Battle inputs go out through the same socket but bring no reply to wait for, so the
        // check is the peer's count.
        auto inputs = makeMessage<Message10555>();
        inputs->sequence = 1;
        inputs->addInput(BattleInput{});
        ASSERT_TRUE(socket.sendMessage(std::move(inputs)));
        EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.battleInputs == 1; }, 2000));
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(LatencyProbeTest, ProbeTargetIsMeasuredAndReported) {
    for (const bool sealed : {false, true}) {
        PeerServer peer(PeerScenario::kSession, 10);
        peer.setAnnounceDatagrams(false, sealed);
        peer.setSendProbeTarget(3);
        ServerConnection connection;
        ASSERT_TRUE(startConnection(connection, peer.start()));
        MessageManager manager(&connection);
        // The target is parked at first, because probing is not allowed yet; the wait for one
        // parked target makes sure that it is the permission that starts it.
        ASSERT_TRUE(waitUntil([&] {
            manager.update(0.016f, 0.0);
            return manager.waitingProbeCount() == 1;
        }));
        manager.setProbingAllowed(true); // the home mode is ready
        ASSERT_TRUE(waitUntil([&] {
            manager.update(0.016f, 0.0);
            return peer.stats().latencyReports == 1;
        }));
        const PeerStats stats = peer.stats();
        // The peer asked for 3 probes, and all 3 were sent and answered.
        EXPECT_EQ(stats.lastLatencyAnswered, 3);
        EXPECT_EQ(stats.lastLatencySent, 3);
        EXPECT_EQ(stats.lastLatencyResult, 10); // every probe answered
        EXPECT_EQ(stats.datagramProbesAnswered, 3);
        EXPECT_GT(stats.lastLatencySocketValue, 0); // the probe socket's local port
        EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.closingProbes == 1; }, 2000));
        // Reported, the probe drains through the next timeout checks before it closes.
        EXPECT_EQ(manager.runningProbeCount(), 1);
        ASSERT_TRUE(waitUntil([&] {
            // Each call counts as a whole second, so the remaining timeout checks pass after a few
            // polls and not after seconds of real time.
            manager.update(1.0f, 0.0);
            return manager.runningProbeCount() == 0;
        }));
    }
}

TEST(LatencyProbeTest, AlternativeEndpointAndSilentEndpoint) {
    struct Case {
        bool alternative;
        bool answer;
        int reports;
        int32_t result;
        bool usedAlternative; // of the last report
    };
    // With an alternative endpoint the probe runs twice and reports twice. With a silent one it
    // runs once, and its result is 5 where an answered probe gives 10.
    const Case cases[] = {
        {true, true, 2, 10, true}, // the first endpoint, then the alternative
        {false, false, 1, 5, false}, // every probe times out: enough sent, none answered
    };
    for (const Case& c : cases) {
        PeerServer peer(PeerScenario::kSession, 10);
        peer.setSendProbeTarget(2, 60, 1, c.alternative, c.answer);
        ServerConnection connection;
        ASSERT_TRUE(startConnection(connection, peer.start()));
        MessageManager manager(&connection);
        manager.setProbingAllowed(true);
        ASSERT_TRUE(waitUntil(
            [&] {
                // The wait covers the reports, the end of the last probe and the closing probe at
                // the peer, so the figures read below no longer change.
                manager.update(0.016f, 0.0);
                return peer.stats().latencyReports == c.reports && manager.runningProbeCount() == 0 &&
                       peer.stats().closingProbes == 1;
            },
            4000))
            << c.alternative;
        const PeerStats stats = peer.stats();
        EXPECT_EQ(stats.lastLatencyResult, c.result);
        EXPECT_EQ(stats.lastLatencyUsedAlternative, c.usedAlternative);
        EXPECT_GE(stats.lastLatencySent, 2);
        // The status follows the last report only (the TCP stream keeps the order, so one sent after the
        // first endpoint's report would have come before the second report).
        EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.eventStatusReports.empty(); }, 2000));
        EXPECT_EQ(peer.stats().eventStatusReports.size(), 1u) << c.alternative;
    }
}

// A restart hands the messages held back for a running probe to the connection at once, in order, without
// waiting for the probe to end.
TEST(LatencyProbeTest, ARestartHandsTheHeldMessagesToTheConnection) {
    PeerServer peer(PeerScenario::kSession, 10);
    // A probe has to be running for messages to be held at all, and a silent endpoint keeps this
    // one from ending during the test.
    peer.setSendProbeTarget(50, 5000, 60, false, false); // silent, long: it runs on
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    MessageManager manager(&connection);
    manager.setProbingAllowed(true);
    ASSERT_TRUE(waitUntil([&] {
        manager.update(0.016f, 0.0);
        return manager.runningProbeCount() == 1;
    }));
    // The answer true means that the message was taken, not that it was sent; the held count shows
    // where the two went.
    EXPECT_TRUE(manager.sendAfterProbes(makeMessage<Message10108>()));
    EXPECT_TRUE(manager.sendAfterProbes(makeMessage<Message10108>()));
    EXPECT_EQ(manager.heldOutgoingCount(), 2u);
    manager.prepareRestart();
    EXPECT_EQ(manager.heldOutgoingCount(), 0u);
    EXPECT_EQ(manager.runningProbeCount(), 1) << "the probes are the session's to stop";
    // Both messages reach the peer while the silent probe is still running, and no further update
    // is needed for it.
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.keepAlivesAnswered == 2; }, 2000));
    manager.stopAllProbes();
}

TEST(LatencyProbeTest, StoppedProbesReportAndReleaseTheHeldMessages) {
    PeerServer peer(PeerScenario::kSession, 10);
    peer.setSendProbeTarget(50, 5000, 60, false, false); // silent, long: it runs until stopped
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    MessageManager manager(&connection);
    manager.setProbingAllowed(true);
    ASSERT_TRUE(waitUntil([&] {
        manager.update(0.016f, 0.0);
        return manager.runningProbeCount() == 1;
    }));
    EXPECT_TRUE(manager.sendAfterProbes(makeMessage<Message10108>()));
    EXPECT_EQ(manager.heldOutgoingCount(), 1u);
    // Each update is a chance for the held message to slip out early, so several pass before the
    // peer's count is checked.
    for (int i = 0; i < 10; ++i) {
        manager.update(0.016f, 0.0);
    }
    EXPECT_EQ(peer.stats().keepAlivesAnswered, 0); // held while the probe runs
    // The reloader is one object for the whole process. The test creates it if there is none, and
    // destroys it later in that case alone, so other tests find things as they were.
    const bool madeReloader = ResourceReloader::instance() == nullptr;
    ResourceReloader* reloader = madeReloader ? ResourceReloader::create() : ResourceReloader::instance();
    // The pause is set during update, so one more call is needed now that a reloader surely
    // exists.
    manager.update(0.016f, 0.0);
    EXPECT_TRUE(reloader->isPaused()); // the content downloads wait for the probe too
    manager.stopAllProbes();
    EXPECT_EQ(manager.runningProbeCount(), 0);
    // The probes end inside stopAllProbes, but their report and the released message still have to
    // reach the peer, which the updates and the wait allow for.
    ASSERT_TRUE(waitUntil([&] {
        manager.update(0.016f, 0.0);
        return peer.stats().latencyReports == 1 && peer.stats().keepAlivesAnswered == 1;
    }));
    EXPECT_EQ(manager.heldOutgoingCount(), 0u);
    EXPECT_FALSE(reloader->isPaused());
    if (madeReloader) {
        ResourceReloader::destroyInstance();
    }
    EXPECT_EQ(peer.stats().lastLatencyAnswered, 0);
    // Nothing probing: sent at once.
    EXPECT_TRUE(manager.sendAfterProbes(makeMessage<Message10108>()));
    EXPECT_EQ(manager.heldOutgoingCount(), 0u);
}

// A probe whose endpoint does not open still counts its probes and reports that none came back; a second
// target under the same id stops the first, which reports what it had.
TEST(LatencyProbeTest, AnEndpointThatDoesNotOpenStillEndsAndReports) {
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    MessageManager manager(&connection);
    manager.setProbingAllowed(true);
    // Builds targets with the same id and a host that is no address, so that the probe starts
    // while its socket does not. The three arguments decide how soon it ends by itself.
    const auto unopenable = [](int32_t required, int32_t timeoutMs, int32_t budgetSeconds) {
        auto message = makeMessage<Message49001>();
        message->target->id = 7;
        message->target->maxProbes = required;
        message->target->replyWaitMs = timeoutMs;
        message->target->durationSeconds = budgetSeconds;
        message->target->host = std::make_unique<String>("not an address");
        message->target->port = 9;
        const uint8_t token[UdpSocket::kTokenBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        message->target->token.assign(token, UdpSocket::kTokenBytes);
        return message;
    };
    manager.setPlayerIdSource([] { return LongId(3, 4); });
    // Each probe may wait 60 seconds for its reply, so this one would still be running when the
    // second target arrives.
    manager.onProbeTarget(unopenable(50, 60'000, 60));
    manager.update(0.016f, 0.0);
    EXPECT_EQ(manager.runningProbeCount(), 1);
    ASSERT_NE(manager.findProbe(7), nullptr);
    // The id was read from the source when the probe started. The source is taken away next, so
    // the second probe starts without one.
    EXPECT_EQ(manager.findProbe(7)->getPlayerId(), LongId(3, 4)) << "the player's id as the probe started";
    manager.setPlayerIdSource(nullptr);
    // The id is 7 again, so the first probe is stopped and reports; the second ends by itself
    // after two waits of 30 ms. That makes the two reports awaited below.
    manager.onProbeTarget(unopenable(2, 30, 1));
    ASSERT_TRUE(waitUntil([&] {
        manager.update(0.016f, 0.0);
        return peer.stats().latencyReports == 2 && manager.runningProbeCount() == 0;
    })) << peer.stats().latencyReports << " reports";
    const PeerStats stats = peer.stats();
    // No reply comes back: every 30 ms a probe counts as lost and the next goes out, until its two probes
    // (the target's count) were sent.
    EXPECT_EQ(stats.lastLatencySent, 2);
    EXPECT_EQ(stats.lastLatencyAnswered, 0);
    EXPECT_EQ(stats.lastLatencySocketValue, 0); // no socket opened
    EXPECT_EQ(stats.lastLatencyResult, 5); // enough sent, none answered
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return s.eventStatusReports.size() == 2; }, 2000));
    EXPECT_EQ(peer.stats().eventStatusReports, (std::vector<int32_t>{-1, -1})); // one after each report
}

} // namespace
} // namespace ql

#include "net/NetworkSession.h"

namespace ql {
namespace {

TEST(NetworkSessionTest, StartNetworkConnectsAndOwnsTheGlobalManager) {
    PeerServer peer(PeerScenario::kSession, 10);
    ConnectionSettings settings;
    settings.port = peer.start();
    ClientVersion version;
    version.buildNumber = 12;
    {
        // The connection layer comes first, idle; the attempt follows.
        auto session = startNetwork();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(MessageManager::global(), &session->manager());
        EXPECT_EQ(session->connection().state(), ServerConnection::kIdle);
        // The handshake's five message names, in order, each once.
        const std::vector<String> expected(std::begin(kHandshakeMessageNames), std::end(kHandshakeMessageNames));
        EXPECT_EQ(session->connection().knownNames(), expected);
        // This name is one of the five already known, so adding it is refused and the list keeps
        // its length.
        EXPECT_FALSE(session->connection().addKnownName(String(kHandshakeMessageNames[2])));
        EXPECT_EQ(session->connection().knownNames().size(), 5u);
        // The connection existed without any attempt up to here; this call makes the attempt on
        // the session that was already set up.
        ASSERT_TRUE(startConnecting(*session, settings, version, kLogin));
        ASSERT_TRUE(waitUntil([&] { return session->connection().isConnected(); }));
        EXPECT_TRUE(session->manager().sendMessage(makeMessage<Message10108>()));
        EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.keepAlivesAnswered == 1; }, 3000));
    }
    // The session ended with the block above, and its manager is no longer the global one.
    EXPECT_EQ(MessageManager::global(), nullptr);
    // The low ten bits are the last number, the next ten the middle one, and the first number
    // starts at bit 20. 1023 fills its ten bits completely. The two top bits must be masked off,
    // since they would turn the 3 into 3075.
    EXPECT_STREQ(formatPackedVersion((3u << 20) | (1023u << 10) | 7u | 0xC0000000u).c_str(), "3.1023.7");
    settings.port = 0;
    // Port 0 is refused before any attempt starts, and startNetwork with settings then returns no
    // session at all.
    EXPECT_EQ(startNetwork(settings, version, kLogin), nullptr);
}

} // namespace
} // namespace ql

#include "core/Log.h"

namespace ql {
namespace {

TEST(ServerConnectionTest, BodyTooLongForTheHeaderIsRefusedAndTheSessionGoesOn) {
    PeerServer peer(PeerScenario::kSession, 10);
    ServerConnection connection;
    ASSERT_TRUE(startConnection(connection, peer.start()));
    ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
    // The counter is global and may not be 0 here, so the check below looks for one error more
    // than before.
    const int errors = getErrorCount();
    auto huge = makeMessage<Message20000Base>();
    // 4 bytes of block length + this + the 16-byte seal is one byte more than the header can carry.
    const int32_t blockLength = 0xFFFFFF - 4 - 16 + 1;
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(blockLength)]());
    huge->block.bytes = std::move(bytes);
    // The length is set by hand next to the moved buffer; the message does not learn it from the
    // pointer.
    huge->block.length = blockLength;
    EXPECT_TRUE(connection.enqueue(std::move(huge))); // accepted for sending, refused when framed
    ASSERT_TRUE(waitUntil([&] { return getErrorCount() == errors + 1; }));
    ASSERT_TRUE(connection.enqueue(makeMessage<Message10108>()));
    // The keep-alive comes back only if the refused frame put no bytes on the stream and left the
    // nonces of both ends in step.
    EXPECT_NE(receive(connection, Message20108::kType), nullptr);
    EXPECT_EQ(peer.stats().otherMessages, 0);
}

// A probe target is a message like any other once the manager has a receiver: the receiver (the
// dispatcher, with its loading gate) gets it, and the manager neither parks nor starts a probe for it.
// Without a receiver the manager takes it itself.
TEST(LatencyProbeTest, AProbeTargetGoesToTheReceiverWhenThereIsOne) {
    struct Recorder final : IMessageReceiver {
        void onMessage(MessagePtr message) override { types.push_back(message->messageType()); }
        std::vector<int32_t> types;
    };
    for (const bool withReceiver : {true, false}) {
        PeerServer peer(PeerScenario::kSession, 10);
        ServerConnection connection;
        ASSERT_TRUE(startConnection(connection, peer.start()));
        ASSERT_TRUE(waitUntil([&] { return connection.isConnected(); }));
        MessageManager manager(&connection);
        Recorder recorder;
        if (withReceiver) {
            manager.setReceiver(&recorder);
        }
        auto target = makeMessage<Message49001>();
        target->target->id = 3;
        peer.sendToClient(std::move(target));
        ASSERT_TRUE(waitUntil([&] {
            manager.update(0.016f, 0.0);
            // The wait accepts either outcome, so a target that goes the wrong way fails in the
            // checks below with a clear message and not by running out of time.
            return std::count(recorder.types.begin(), recorder.types.end(), Message49001::kType) > 0 ||
                   manager.waitingProbeCount() > 0;
        })) << withReceiver;
        if (withReceiver) {
            EXPECT_EQ(std::count(recorder.types.begin(), recorder.types.end(), Message49001::kType), 1);
            EXPECT_EQ(manager.waitingProbeCount(), 0);
        } else {
            EXPECT_EQ(manager.waitingProbeCount(), 1) << "parked until probing is allowed";
        }
        // Probing was not allowed in either round, so a running probe would mean that a target got
        // past the parking.
        EXPECT_EQ(manager.runningProbeCount(), 0);
        // The recorder is declared after the manager and is destroyed before it, so the manager
        // must let go of it first.
        manager.setReceiver(nullptr);
    }
}

} // namespace
} // namespace ql
