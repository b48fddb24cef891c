#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SampleDataTest.h"

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "PeerServer.h"
#include "TestSupport.h"
#include "battle/Battle.h"
#include "battle/BattleSnapshot.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "core/BitStream.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "net/BattleInputSender.h"
#include "net/BattleMessages.h"
#include "net/CatalogueMessage.h"
#include "net/LatencyMessages.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "net/UdpSocket.h"

// An online battle against the test server on 127.0.0.1: the server runs the battle with bots and the
// client's player steered by the client's inputs; the client plays it in its battle mode from the snapshot
// datagrams, its inputs acknowledged by the snapshots. The same battle run on the device with the inputs the
// server applied gives the same snapshots, tick by tick.

namespace ql::test {
namespace {

using Clock = std::chrono::steady_clock;

class OnlineBattleTest : public SampleDataTest {};

// A message manager that is the program's while it lives.
struct GlobalManager {
    GlobalManager() { MessageManager::setGlobal(&manager); }
    ~GlobalManager() {
        if (MessageManager::global() == &manager) {
            MessageManager::setGlobal(nullptr);
        }
    }
    MessageManager manager;
};

uint64_t fnv(const uint8_t* bytes, size_t n) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

MessagePtr receive(ServerConnection& connection, int32_t type) {
    MessagePtr found;
    waitUntil(
        [&] {
            MessagePtr message;
            while (connection.popIncoming(message)) {
                if (message->messageType() == type) {
                    found = std::move(message);
                    return true;
                }
            }
            return false;
        },
        3000);
    return found;
}

// The device run of the battle with the server's applied inputs: the local player's snapshot hash by tick.
std::map<int32_t, uint64_t> deviceRun(const LocalBattleOptions& options,
                                      const std::vector<PeerBattle::AppliedInputs>& inputs) {
    struct Hashes final : BattleListener {
        std::map<int32_t, uint64_t> byTick;
        void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) override {
            stream->reset();
            byTick[tick] = fnv(stream->getBuffer(), stream->getLength());
        }
    } hashes;
    LocalBattleSetup setup;
    LocalBattleResult result;
    EXPECT_TRUE(prepareLocalBattle(options, setup, result));
    Battle& battle = *setup.battle;
    battle.isLocal = true;
    battle.setListener(&hashes);
    size_t next = 0;
    while (!battle.hasEnded() && battle.getTick() < localBattleTickLimit(options)) {
        if (next < inputs.size() && inputs[next].tick == battle.getTick()) {
            battle.queueCommands(options.humanPlayer, inputs[next].commands);
            ++next;
        }
        battle.beginInputFrame();
        battle.runTicks(1);
    }
    EXPECT_EQ(next, inputs.size());
    battle.setListener(nullptr);
    return hashes.byTick;
}

TEST_F(OnlineBattleTest, OnlineBattleMatchesTheDeviceRunWithInputsAcknowledged) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 11;
    options.maxTicks = 240;
    options.humanPlayer = 0;

    for (const bool sealed : {true, false}) {
        SCOPED_TRACE(sealed ? "sealed datagrams" : "plain datagrams");
        PeerServer peer(PeerScenario::kSession, 30);
        peer.setAnnounceDatagrams(true, sealed);
        ASSERT_TRUE(peer.setBattle(options, 4, sealed ? 1000 : 400)); // plain: every snapshot in parts
        const int port = peer.start();
        ASSERT_GT(port, 0);

        ServerConnection connection;
        ConnectionSettings settings;
        settings.port = port;
        auto opening = std::make_unique<Message10100>();
        opening->protocolVersion = 1;
        ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                       LoginDetails{LongId(1, 2), String("battle-test")}));
        MessagePtr announced = receive(connection, datagram_endpoint::kType);
        ASSERT_NE(announced, nullptr);
        const FieldRecord& endpoint = static_cast<CatalogueMessage&>(*announced).fields();
        ASSERT_TRUE(endpoint.at("host").present);
        const FieldValue& cipherSettings = endpoint.at("extra");

        // The client: the battle mode of an online battle; the layout comes from the battle's arena.
        auto arena = std::make_unique<LocalBattleSetup>();
        LocalBattleResult arenaResult;
        ASSERT_TRUE(prepareLocalBattle(options, *arena, arenaResult));
        // The channel receives in the program's message manager's update, before the battle mode's.
        GlobalManager global;
        MessageManager& manager = global.manager;
        BattleMode mode;
        mode.enter();
        mode.startOnlineBattle(options.mode, 0, 0, std::move(arena));
        ASSERT_TRUE(mode.openRealtimeChannel(
            endpoint.at("host").text, static_cast<int32_t>(endpoint.number("port")),
            reinterpret_cast<const uint8_t*>(endpoint.at("token").bytes.data()),
            cipherSettings.present ? reinterpret_cast<const uint8_t*>(cipherSettings.bytes.data()) : nullptr));
        ASSERT_TRUE(mode.loadUntilReady());
        std::map<int32_t, uint64_t> online;
        int32_t repeated = 0;
        mode.snapshotObserver = [&](const Message24109& message) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(message.snapshot.bytes.get());
            repeated += online.count(message.tick) != 0 ? 1 : 0;
            online[message.tick] = fnv(bytes, static_cast<size_t>(message.snapshot.length));
        };

        // Frames: the player moves now and then; everything stops when the last tick has come in.
        int32_t inputsGiven = 0;
        float time = 0.0f;
        const bool done = waitUntil(
            [&] {
                time += 0.016f;
                manager.update(0.016f, time);
                mode.update(time, 0.016f);
                const int32_t tick = mode.battleState->newestTick();
                if (mode.battleState->playing && tick > 0 && tick < options.maxTicks - 40 && tick / 20 > inputsGiven) {
                    BattleInputCommand move;
                    move.kind = 2;
                    move.x = 600 + 300 * (inputsGiven % 5);
                    move.y = 900 + 300 * (inputsGiven % 3);
                    EXPECT_TRUE(mode.addInput(move));
                    BattleInputCommand attack; // a second input of the same frame
                    attack.kind = 0;
                    attack.flagB = true;
                    attack.x = move.x;
                    attack.y = move.y;
                    EXPECT_TRUE(mode.addInput(attack));
                    ++inputsGiven;
                }
                const PeerStats stats = peer.stats();
                return stats.battleFinished && !online.empty() && online.rbegin()->first + 1 >= stats.battleTicks &&
                       mode.inputSender->pendingInputs() == 0;
            },
            15000);
        ASSERT_TRUE(done) << "ticks received " << online.size() << ", peer ticks " << peer.stats().battleTicks;
        const PeerStats stats = peer.stats();
        EXPECT_EQ(stats.battleTicks, options.maxTicks);
        EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.battleResultsSent == 1; }, 2000));
        EXPECT_GE(stats.battleSnapshotDatagrams, stats.battleTicks);

        // Inputs: sent over the datagram link, applied by the server, acknowledged by its snapshots.
        EXPECT_GT(inputsGiven, 3);
        EXPECT_EQ(stats.battleCommandsApplied, 2 * inputsGiven); // each once, none lost to an acknowledgement
        EXPECT_GT(mode.link().datagramsSent(), 0);
        EXPECT_EQ(mode.inputSender->getAckTick(), stats.battleAckTick);
        EXPECT_EQ(mode.inputSender->pendingInputs(), 0u);

        // Snapshot by snapshot, the online battle is the device battle with the same inputs.
        const std::vector<PeerBattle::AppliedInputs> applied = peer.appliedBattleInputs();
        ASSERT_FALSE(applied.empty());
        const std::map<int32_t, uint64_t> device = deviceRun(options, applied);
        EXPECT_EQ(repeated, 0);
        EXPECT_EQ(online.size(), device.size()); // no tick lost on the loopback link
        int32_t compared = 0;
        for (const auto& [tick, hash] : online) {
            auto it = device.find(tick);
            ASSERT_NE(it, device.end()) << "tick " << tick;
            EXPECT_EQ(hash, it->second) << "tick " << tick;
            ++compared;
        }
        EXPECT_EQ(compared, options.maxTicks);
        // The client decoded what it was shown.
        EXPECT_GT(mode.battleState->currentSet->size(), 0);
        EXPECT_FALSE(mode.battleState->isLocalBattle);
        mode.leave();
        connection.disconnectCurrent();
        peer.stop();
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The open channel's datagrams are read by the program's message manager in its update, not by the battle
// mode's; closing the channel takes its receive out of the manager again.
TEST_F(OnlineBattleTest, TheRealtimeChannelReceivesInTheMessageManagersUpdate) {
    GlobalManager global;
    MessageManager& manager = global.manager;
    const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size);
    const uint8_t token[UdpSocket::kTokenBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    BattleMode mode;
    mode.enter();
    ASSERT_FALSE(manager.hasRealtimeReceiveStep());
    ASSERT_TRUE(mode.openRealtimeChannel(String("127.0.0.1"), ntohs(address.sin_port), token, nullptr));
    EXPECT_TRUE(manager.hasRealtimeReceiveStep());
    auto sendReply = [&] {
        auto reply = makeMessage<Message49002>();
        reply->probeId = 3;
        ByteStream record(64);
        writeDatagramMessage(*reply, record, true);
        std::vector<uint8_t> datagram(token, token + UdpSocket::kTokenBytes);
        datagram.insert(datagram.end(), record.getData(), record.getData() + record.getLength());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(mode.link().channel()->localPort()));
        ::sendto(server, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    sendReply();
    for (int frame = 0; frame < 3; ++frame) {
        mode.update(0.0f, 0.016f);
    }
    EXPECT_EQ(mode.link().otherMessages(), 0) << "the battle mode's update reads no datagram";
    manager.update(0.016f, 0.0);
    EXPECT_EQ(mode.link().otherMessages(), 1);
    mode.link().closeChannel();
    EXPECT_FALSE(manager.hasRealtimeReceiveStep());
    manager.update(0.016f, 0.0); // nothing left to read from
    // The manager's drop closes the link's channel through the link.
    ASSERT_TRUE(mode.openRealtimeChannel(String("127.0.0.1"), ntohs(address.sin_port), token, nullptr));
    manager.realtimeActive = true;
    manager.dropRealtimeChannel();
    EXPECT_EQ(mode.link().channel(), nullptr);
    EXPECT_FALSE(manager.hasRealtimeReceiveStep());
    EXPECT_FALSE(manager.realtimeActive);
    mode.leave();
    ::close(server);
}

// A snapshot that acknowledges no input, arriving before the next send: a watched battle (viewer kind 1,
// or 2 for a replay) counts every pending input it has sent as acknowledged, but a seek pressed since the
// last send has not travelled yet and stays pending for the next send; a played battle (kind 0) keeps it
// until the server names its tick.
TEST_F(OnlineBattleTest, ASnapshotBeforeTheNextSendKeepsAViewersSeekPending) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 11;
    options.maxTicks = 240;
    options.humanPlayer = 0;
    const struct {
        int32_t viewerKind;
        size_t pendingAfter;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewerKind);
        auto arena = std::make_unique<LocalBattleSetup>();
        LocalBattleResult arenaResult;
        ASSERT_TRUE(prepareLocalBattle(options, *arena, arenaResult));
        BattleMode mode;
        mode.enter();
        mode.startOnlineBattle(options.mode, 0, 0, std::move(arena));
        ASSERT_TRUE(mode.loadUntilReady());
        ASSERT_FALSE(mode.battleState->isLocalBattle);
        mode.battleState->viewerKind = c.viewerKind;
        BattleInputCommand seek;
        seek.kind = 2;
        seek.x = 600;
        seek.y = 900;
        ASSERT_TRUE(mode.addInput(seek));
        ASSERT_EQ(mode.inputSender->pendingInputs(), 1u);
        // The server has received no input yet: the acknowledged tick is below every input's.
        ASSERT_TRUE(mode.receiveSnapshot(std::make_unique<Message24109>(16, 1, -1, 0, 0, false)));
        EXPECT_EQ(mode.inputSender->pendingInputs(), c.pendingAfter);
        mode.leave();
    }
}

} // namespace
} // namespace ql::test
