/*
 * Tests the live tuning client against a small tool that listens on loopback in the same thread.
 * Frames to the client carry a four-byte length and then text, while the client answers with
 * zero-terminated lines and a trailer after each batch. Nothing moves by itself: runUntil ticks
 * the client and pumps the tool in turn until a condition holds. Frame reading, update parsing and
 * error sorting are also tested without a socket. Registered values are held by address, so the
 * tests change their own variables and watch what the client sends.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/TweakClient.h"

namespace ql {
namespace {

// The developer's tuning tool as a test stands it up: one listening socket on 127.0.0.1, one peer.
class TweakTestTool {
public:
    TweakTestTool() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one and test runs side by side
        // do not collide.
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Once listening, the system completes connections by itself, so the client can connect
        // before pump gets round to accepting.
        listen(listener_, 4);
        socklen_t length = sizeof address;
        // The chosen port is known only after bind, so it is read back here for the client to
        // connect to.
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TweakTestTool() {
        dropPeer();
        close(listener_);
    }
    int port() const { return port_; }

    // Ticks the client until done() holds or two seconds pass; the tool accepts and reads meanwhile.
    bool runUntil(SocketTweakClient& client, const std::function<bool()>& done) {
        // A steady clock, so that a change of the system time can neither cut the wait short nor
        // stretch it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            client.tick();
            pump();
            // Checked once per round, after both sides have moved. Conditions may therefore record
            // what each tick did, as the batch test does.
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void pump() {
        // Watches the peer if there is one, else the listener. The zero timeout matters because
        // the client runs in this same thread: a blocking wait would keep it from ever sending.
        pollfd ready{peer_ >= 0 ? peer_ : listener_, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) {
            return;
        }
        if (peer_ < 0) {
            peer_ = accept(listener_, nullptr, nullptr);
            ++accepted;
            // A call either accepts or reads, never both. Data that came with the connection is
            // read in the next round.
            return;
        }
        char buffer[65536];
        const ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, static_cast<size_t>(n));
        } else {
            // A result of 0 means that the client closed, and a negative one is an error. Dropping
            // the peer turns pump back to the listener, which is how a reconnecting client gets
            // accepted.
            dropPeer();
        }
    }
    // The length is separate from the text so that a header can announce more than is sent, as the
    // test of the overlong frame needs.
    void sendFrame(const std::string& text, uint32_t length) {
        // The highest byte goes first: a length of 300 is sent as 0, 0, 1, 44.
        const uint8_t header[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                   static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        // Without this flag, writing to a connection the client has closed would raise SIGPIPE and
        // end the whole test program.
        send(peer_, header, 4, MSG_NOSIGNAL);
        send(peer_, text.data(), text.size(), MSG_NOSIGNAL);
    }
    void sendFrame(const std::string& text) { sendFrame(text, static_cast<uint32_t>(text.size())); }
    void dropPeer() {
        // The check and the reset to -1 let this be called again without closing a descriptor
        // twice, as the destructor does after a lost peer.
        if (peer_ >= 0) {
            close(peer_);
            peer_ = -1;
        }
    }
    bool hasPeer() const { return peer_ >= 0; }
    // The zero-terminated lines received (a trailer ends up glued to the next line).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        size_t start = 0;
        // Each search starts just behind the last zero found. Text after the final zero is not
        // returned, so a closing DONE trailer does not count as a line.
        for (size_t at = received.find('\0'); at != std::string::npos; at = received.find('\0', start)) {
            out.push_back(received.substr(start, at - start));
            start = at + 1;
        }
        return out;
    }

    // Grows over the whole life of the tool, across connections too. Tests clear it before waiting
    // for text that may already have arrived once.
    std::string received;
    int accepted = 0;

private:
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void countTweakCall(void* argument) {
    // The argument has to point to an int that lives as long as the registration.
    ++*static_cast<int*>(argument);
}

TEST(TweakFrameReaderTest, FramesInAnyPiecesAndTheLengthCap) {
    const std::string big(5000, 'x'); // longer than a 4096-byte receive buffer
    std::string stream;
    for (const std::string& text : {std::string("12|5"), std::string(), big}) {
        const uint32_t n = static_cast<uint32_t>(text.size());
        // The same header as the tool sends, highest byte first, built here as characters because
        // the reader is fed without a socket.
        stream += std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                              static_cast<char>(n)};
        stream += text;
    }
    // One byte at a time splits each header, three bytes split headers and texts at shifting
    // places, and the last size delivers everything at once. The stream has 5016 bytes, so pieces
    // of 4096 make two calls, the second with 920.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}, stream.size()}) {
        TweakFrameReader reader;
        std::vector<std::string> frames;
        for (size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(reader.feed(reinterpret_cast<const uint8_t*>(stream.data()) + at,
                                    std::min(piece, stream.size() - at), frames));
        }
        // The empty frame has to appear as an empty text, not vanish, and the big one has to be
        // joined across pieces.
        EXPECT_EQ(frames, (std::vector<std::string>{"12|5", "", big})) << "pieces of " << piece;
        EXPECT_EQ(reader.pendingBytes(), 0u);
    }
    struct Case {
        uint32_t length;
        bool accepted;
    };
    // The cap itself is still allowed and one more is not. The largest length would be -1 if read
    // as signed and could slip under a plain upper limit.
    for (const Case& c : {Case{TweakFrameReader::kMaxFrameBytes, true}, Case{TweakFrameReader::kMaxFrameBytes + 1, false},
                          Case{0xFFFFFFFFu, false}}) {
        TweakFrameReader reader;
        std::vector<std::string> frames;
        const uint8_t header[4] = {static_cast<uint8_t>(c.length >> 24), static_cast<uint8_t>(c.length >> 16),
                                   static_cast<uint8_t>(c.length >> 8), static_cast<uint8_t>(c.length)};
        // Only the header is fed, so an overlong frame is refused before any of its text has been
        // received or stored.
        EXPECT_EQ(reader.feed(header, 4, frames), c.accepted) << c.length;
        // A refusal also leaves the reader in a failed state that can be asked for later.
        EXPECT_EQ(reader.failed(), !c.accepted);
        EXPECT_TRUE(frames.empty());
    }
}

TEST(TweakClientTest, OnlyTheLostConnectionErrorsCloseTheConnection) {
    // Errors that mean the socket is no longer usable are marked true. Running short of buffers or
    // memory, an unreachable host and no error at all leave the connection open.
    const struct {
        int error;
        bool lost;
    } cases[] = {{EPIPE, true},     {ENOTSOCK, true}, {ECONNRESET, true}, {ENOTCONN, true}, {ETIMEDOUT, true},
                 {EBADF, true},     {ENOBUFS, false}, {ENOMEM, false},    {EHOSTUNREACH, false}, {0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(tweakErrorLosesConnection(c.error), c.lost) << c.error;
    }
}

TEST(TweakFrameReaderTest, UpdatesNeedADecimalIdAndTheSeparator) {
    struct Case {
        const char* text;
        bool update;
        int32_t id;
        const char* value;
    };
    // The first separator ends the id, so -5|a|b has the value a|b, and an empty value is allowed.
    // An id too large for 32 bits is refused, not clamped, since a clamped one could name some
    // other value.
    const Case cases[] = {
        {"42|7", true, 42, "7"},          {"-5|a|b", true, -5, "a|b"}, {"7|", true, 7, ""},
        {"hello", false, 0, ""},          {"|3", false, 0, ""},         {"x1|3", false, 0, ""},
        {"99999999999|1", false, 0, ""}, {"2147483647|1", true, INT32_MAX, "1"},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        std::string value;
        EXPECT_EQ(parseTweakUpdate(c.text, id, value), c.update) << c.text;
        // The outputs are compared only for accepted texts. What they hold after a refusal is not
        // part of the contract tested here.
        if (c.update) {
            EXPECT_EQ(id, c.id) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(TweakClientTest, AnnouncesOnConnectAppliesUpdatesAndReportsWatchedChanges) {
    TweakTestTool tool;
    SocketTweakClient client(String("unit"));
    int32_t lives = 3;
    float speed = 1.5f;
    bool fog = false;
    String title("arena");
    int calls = 0;
    const int livesId = client.registerValue(TweakValueKind::Int, String("lives"), &lives, String("hearts"), nullptr,
                                             nullptr, false);
    // The id is computed from the name alone, so it does not depend on the order of registration.
    EXPECT_EQ(livesId, tweakNameId(String("lives")));
    client.registerValue(TweakValueKind::Float, String("speed"), &speed, String(), nullptr, nullptr, false);
    // The final true asks for the callback during registration, before any connection exists.
    const int fogId = client.registerValue(TweakValueKind::Bool, String("fog"), &fog, String(), &countTweakCall,
                                           &calls, true);
    EXPECT_EQ(calls, 1); // called at once
    const int titleId =
        client.registerValue(TweakValueKind::Text, String("title"), &title, String(), nullptr, nullptr, false);
    client.connect(String(), tool.port()); // no host named: loopback
    // The trailer gives the values sent so far and the total, so 4 4 means that all four
    // announcements have arrived.
    ASSERT_TRUE(tool.runUntil(client, [&] { return contains(tool.received, "DONE 4 4"); }));
    EXPECT_TRUE(tool.received.rfind("HELLO unit", 0) == 0);
    // A registration line holds the id, name, kind, current value and note, separated by tabs.
    // Here the kind is 0, the value 3 and the note hearts.
    EXPECT_TRUE(contains(tool.received, "R\t" + std::to_string(livesId) + "\tlives\t0\t3\thearts"));
    EXPECT_TRUE(contains(tool.received, "\tspeed\t1\t1.5\t"));
    EXPECT_TRUE(contains(tool.received, "\tfog\t2\tfalse\t"));

    // Updates from the tool: applied on the main thread, the callback called; others wait in the inbox.
    tool.sendFrame(std::to_string(livesId) + "|12");
    tool.sendFrame(std::to_string(fogId) + "|TRUE");
    tool.sendFrame(std::to_string(titleId) + "|night arena");
    tool.sendFrame(std::to_string(livesId) + "|many"); // no int: ignored
    tool.sendFrame("555|1");                          // no such value: ignored
    // Sent last on purpose. Frames are handled in order, so once this text is in the inbox the
    // five before it have been dealt with and their effects can be checked.
    tool.sendFrame("reload please");
    ASSERT_TRUE(tool.runUntil(client, [&] { return client.hasMessages(); }));
    // Still 12 and not 0: the later update with the value many left the variable alone.
    EXPECT_EQ(lives, 12);
    EXPECT_TRUE(fog);
    // One call came from the registration and one from the update of fog.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(std::string(title.c_str()), "night arena");
    EXPECT_EQ(std::string(client.getMessages().c_str()), "reload please");
    // Reading the messages also empties the inbox.
    EXPECT_FALSE(client.hasMessages());

    // A watched value changed on the device is reported once; one with a callback never.
    client.markChanged(livesId);
    client.markChanged(fogId);
    // Drops the announcement, whose DONE would end the next wait at once.
    tool.received.clear();
    lives = 20;
    fog = false;
    ASSERT_TRUE(tool.runUntil(client, [&] { return contains(tool.received, "DONE"); }));
    // Twenty more rounds give a repeated or late report time to show up before the lines are
    // compared.
    for (int i = 0; i < 20; ++i) {
        client.tick();
        tool.pump();
    }
    // Only the new value of lives is listed. The change of fog is absent because it has a
    // callback, and the trailer because no zero follows it.
    EXPECT_EQ(tool.lines(), (std::vector<std::string>{"V\t" + std::to_string(livesId) + "\t20"}));
}

TEST(TweakClientTest, ReregisteringReplacesTheValueAndDropsItsCallback) {
    SocketTweakClient client(String("unit"));
    int32_t first = 1;
    int32_t second = 2;
    int calls = 0;
    const int a = client.registerValue(TweakValueKind::Int, String("gold"), &first, String(), &countTweakCall, &calls,
                                       false);
    const int b = client.registerValue(TweakValueKind::Colour, String("gold"), &second, String(), nullptr, nullptr,
                                       false);
    // Both registrations use the same name and so share one id, although the kind differs.
    EXPECT_EQ(a, b);
    client.announceAll();
    // Announcing works without a connection, the lines simply collecting in the outbox. One line,
    // not two, shows that the second registration took the place of the first.
    ASSERT_EQ(client.outbox().size(), 1u);
    // Kind 4 and value 2 come from the second registration, and the empty last field is its note.
    EXPECT_EQ(client.outbox()[0], "R\t" + std::to_string(a) + "\tgold\t4\t2\t");
    // Unlistened now: a change of it is collected.
    second = 9;
    client.collectChanges();
    ASSERT_EQ(client.outbox().size(), 2u);
    EXPECT_EQ(client.outbox()[1], "V\t" + std::to_string(a) + "\t9");
    // The first callback was registered without the immediate call and then dropped, so it never
    // ran.
    EXPECT_EQ(calls, 0);
    // A cell needs its row.
    EXPECT_EQ(client.registerRowValue(TweakValueKind::Int, nullptr, String("hp"), &first, String(), nullptr, nullptr,
                                      false),
              -1);
}

TEST(TweakClientTest, BatchesOf2000LinesEachWithItsTrailer) {
    TweakTestTool tool;
    SocketTweakClient client(String("unit"));
    // Sized once and never grown afterwards, because the client keeps the addresses of the
    // elements.
    std::vector<int32_t> values(4500, 1);
    for (size_t i = 0; i < values.size(); ++i) {
        client.registerValue(TweakValueKind::Int, String::format("v%zu", i), &values[i], String(), nullptr, nullptr,
                             false);
    }
    client.connect(String("127.0.0.1"), tool.port());
    std::vector<int> sentAfterTicks;
    ASSERT_TRUE(tool.runUntil(client, [&] {
        // Notes the count only when it has changed, so the list shows how far each sending tick
        // got, however many idle rounds lie between.
        if (sentAfterTicks.empty() || sentAfterTicks.back() != client.sentCount()) {
            sentAfterTicks.push_back(client.sentCount());
        }
        return contains(tool.received, "DONE 4500 4500");
    }));
    // The first 0 is from a round before anything was sent. Then 4500 values go out as 2000, 2000
    // and 500, at most one batch per tick.
    EXPECT_EQ(sentAfterTicks, (std::vector<int>{0, 2000, 4000, 4500}));
    EXPECT_TRUE(contains(tool.received, "MORE 2000 4500"));
    EXPECT_TRUE(contains(tool.received, "MORE 4000 4500"));
    // Trailers add no lines of their own: each MORE is joined to the front of the next line, and
    // the final DONE has no zero behind it.
    EXPECT_EQ(tool.lines().size(), 4500u);
}

TEST(TweakClientTest, ReconnectsOnlyAfterFiveSecondsAndClosesOnAnOverlongFrame) {
    TweakTestTool tool;
    SocketTweakClient client(String("unit"));
    int64_t clock = 100'000;
    // The client reads this variable as its time, so the five seconds pass by adding to it and the
    // test does not have to wait.
    client.setClock([&clock] { return clock; });
    int32_t value = 1;
    client.registerValue(TweakValueKind::Int, String("v"), &value, String(), nullptr, nullptr, false);
    client.connect(String(), tool.port());
    ASSERT_TRUE(tool.runUntil(client, [&] { return client.isConnected() && contains(tool.received, "DONE"); }));
    EXPECT_EQ(client.connectAttempts(), 1);

    // A frame over the cap: the client closes the connection.
    tool.sendFrame("", TweakFrameReader::kMaxFrameBytes + 1);
    // Both ends have to be done with the old connection. Until the tool has noticed the close it
    // watches the old peer and would not accept a new one.
    ASSERT_TRUE(tool.runUntil(client, [&] { return !client.isConnected() && !tool.hasPeer(); }));
    client.tick();
    clock += SocketTweakClient::kReconnectMilliseconds; // exactly 5000 ms: not yet
    for (int i = 0; i < 5; ++i) {
        client.tick();
    }
    // Still the first attempt: ticks alone do not bring a new one before the waiting time is over.
    EXPECT_EQ(client.connectAttempts(), 1);
    // At 5001 ms the wait is exceeded and the next tick may connect.
    clock += 1;
    // Cleared so that the DONE waited for below can only come from the new connection.
    tool.received.clear();
    ASSERT_TRUE(tool.runUntil(client, [&] { return client.isConnected() && contains(tool.received, "DONE 1 1"); }));
    EXPECT_EQ(client.connectAttempts(), 2);
    EXPECT_EQ(tool.accepted, 2); // announced again on the new connection
}

TEST(TweakClientTest, TheConnectedClientOnlyWithTheDeveloperSettingOn) {
    struct Case {
        bool developer;
        bool liveTuning;
        bool enabled;
    };
    // All four combinations are tried, and only both settings together enable the client.
    for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{true, true, true}}) {
        TweakSettings settings;
        settings.liveTuning = c.liveTuning;
        settings.port = 1; // nothing listens there on loopback
        installTweakClientFor(c.developer, settings, String("unit"));
        // A client is installed in every case, a disabled one included, so callers can use it
        // without asking first whether tuning is on.
        ASSERT_NE(getTweakClient(), nullptr);
        EXPECT_EQ(getTweakClient()->isEnabled(), c.enabled);
        // Removes the installed client so that the next combination starts without one.
        shutdownTweakClient();
    }
}

// The connected client keeps fonts by name (a later one replaces, null removes); the disabled client keeps
// none.
TEST(TweakClientTest, FontsAreRegisteredByNameOnlyWithTheConnectedClient) {
    // Plain ints can stand for fonts because only their addresses are stored and compared.
    const int first = 1, second = 2;
    SocketTweakClient client(String("unit"));
    client.registerFont(String("title"), &first);
    client.registerFont(String("body"), &second);
    EXPECT_EQ(client.registeredFont(String("title")), &first);
    client.registerFont(String("title"), &second);
    EXPECT_EQ(client.registeredFont(String("title")), &second);
    client.registerFont(String("body"), nullptr);
    EXPECT_EQ(client.registeredFont(String("body")), nullptr);
    // A font without a name is not kept, so the lookup by the empty name finds nothing.
    client.registerFont(String(), &first);
    EXPECT_EQ(client.registeredFont(String()), nullptr);
    EXPECT_EQ(client.registeredFont(String("missing")), nullptr);
    NullTweakClient disabled;
    disabled.registerFont(String("title"), &first);
    EXPECT_EQ(disabled.registeredFont(String("title")), nullptr);
}

} // namespace
} // namespace ql
