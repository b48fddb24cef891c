// The game connection's throughput and latency on loopback, each beside a named reference in the same run:
// - messages through the connection (frame, seal, write; read, open, decode at the peer) against the same
//   bytes through a raw loopback TCP socket, and against sealing alone (crypto_secretbox_easy);
// - the keep-alive round trip (10108 -> 20108) against a bare asio ping-pong of 7-byte frames;
// - datagram probes (39002 -> 49002 through UdpSocket) against bare sendto / recvfrom ping-pong.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "PeerServer.h"
#include "net/BattleMessages.h"
#include "net/CatalogueMessage.h"
#include "net/LatencyMessages.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "net/UdpSocket.h"

namespace ql {
namespace {

// Runs client and server in one process over loopback and times messages, round trips and
// datagrams against plainer counterparts. Session brings up a PeerServer and a logged-in
// ServerConnection for the send, receive and keep-alive benchmarks, which give up with an error if
// that fails; the datagram benchmark sets up its own pair because the peer needs an extra setting
// before it starts. Set-up and tear-down stay outside the timed loops. waitFor polls a condition,
// yielding between checks, and returns false once the timeout has passed, so a lost message can't
// hang those waits.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A connected pair for one benchmark run. ok is true only if connect succeeded and the connection
// reported itself connected within 5 seconds, so callers check it first. The connection is
// declared after the peer and is therefore destroyed before it.
struct Session {
    PeerServer peer{PeerScenario::kSession, 600};
    ServerConnection connection;
    bool ok = false;
    Session() {
        ConnectionSettings settings;
        // The peer has to be started first, as the port to connect to comes from start().
        settings.port = peer.start();
        ok = connection.connect(settings, std::make_unique<Message10100>(), std::make_unique<Message10101>(),
                                LoginDetails{LongId(1, 1), String("bench")}) &&
             waitFor([this] { return connection.isConnected(); });
        // Throws away what is already queued after login, so that the benchmarks don't take it for
        // an answer to their own messages.
        MessagePtr message;
        while (connection.popIncoming(message)) {
        }
    }
};

// --- messages through the connection ---

void BM_ConnectionSend(benchmark::State& state) {
    Session session;
    if (!session.ok) {
        state.SkipWithError("no session");
        return;
    }
    // Has to be at least 4, because the block below is 4 bytes shorter than the body: for 32, the
    // block gets 28 bytes.
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<char> payload(static_cast<size_t>(size), 'p');
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            auto message = makeMessage<Message20000Base>();
            message->block.assign(payload.data(), size - 4); // a body of size bytes
            // Holds the sender back while 80 or more messages are waiting, so the queue can't grow
            // without limit and the loop settles at the speed at which the connection drains it.
            while (!session.connection.isConnected() || session.connection.outgoingCount() >= 80) {
                std::this_thread::yield();
            }
            session.connection.enqueue(std::move(message));
            ++sent;
        }
    }
    // Lets the peer take in everything before Session is torn down. This comes after the loop, so
    // it isn't timed.
    waitFor([&] { return session.peer.stats().otherMessages >= sent; }, 20000);
    state.SetItemsProcessed(sent);
    // Counts body bytes only, without header and seal. The raw TCP reference counts the same way,
    // which makes the two rates comparable.
    state.SetBytesProcessed(sent * size);
}
// Wall-clock time is used because part of the work is done outside the calling thread, whose CPU
// time would leave it out.
BENCHMARK(BM_ConnectionSend)->Arg(32)->Arg(64 * 1024)->UseRealTime();

// The other direction: the peer seals and sends, the connection reads, opens, decodes and queues, the
// caller pops.
void BM_ConnectionReceive(benchmark::State& state) {
    Session session;
    if (!session.ok) {
        state.SkipWithError("no session");
        return;
    }
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<char> payload(static_cast<size_t>(size), 'p');
    int64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            auto message = makeMessage<Message24109>();
            // For 32 the snapshot gets 22 bytes; size must not be below 10.
            message->snapshot.assign(payload.data(), size - 10); // a body of about size bytes
            session.peer.sendToClient(std::move(message));
        }
        int got = 0;
        MessagePtr message;
        while (got < 64) {
            // Any message counts toward the 64; its type isn't looked at.
            if (session.connection.popIncoming(message)) {
                ++got;
            } else {
                std::this_thread::yield();
            }
        }
        received += got;
    }
    state.SetItemsProcessed(received);
    state.SetBytesProcessed(received * size);
}
BENCHMARK(BM_ConnectionReceive)->Arg(32)->Arg(64 * 1024)->UseRealTime();

// Reference: the same frames (header + body + seal) through a raw loopback TCP pair, read on another thread.
void BM_RawLoopbackTcp(benchmark::State& state) {
    // Adds 7 header bytes and 16 seal bytes to the body: 32 becomes 55 and 65,536 becomes 65,559.
    const size_t frame = static_cast<size_t>(state.range(0)) + 7 + 16;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname then writes it back
    // into the address that the client connects to.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 1);
    // Connecting before accept on the same thread works because the system completes the handshake
    // for a listening socket and keeps the connection in its backlog.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = ::accept(listener, nullptr, nullptr);
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    // Counts bytes rather than frames, since TCP keeps no message boundaries and one recv may
    // return part of a frame or several. The loop ends on an error or when the other side has shut
    // down.
    std::thread reader([&] {
        std::vector<uint8_t> buffer(64 * 1024);
        while (!stop.load()) {
            const ssize_t n = ::recv(server, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                break;
            }
            received.fetch_add(n);
        }
    });
    const std::vector<uint8_t> bytes(frame, 'r');
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            size_t at = 0;
            while (at < frame) {
                // send may take only part of the frame, so the rest is offered again from the new
                // offset. MSG_NOSIGNAL keeps a broken connection from raising SIGPIPE.
                at += static_cast<size_t>(::send(client, bytes.data() + at, frame - at, MSG_NOSIGNAL));
            }
            ++sent;
        }
    }
    waitFor([&] { return received.load() >= sent * static_cast<int64_t>(frame); }, 20000);
    // The flag alone can't wake a reader blocked in recv; the shutdown does, by making it return
    // 0. Both must come before the join, and the sockets are closed only once the thread no longer
    // uses them.
    stop.store(true);
    ::shutdown(client, SHUT_RDWR);
    reader.join();
    ::close(client);
    ::close(server);
    ::close(listener);
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * state.range(0));
}
BENCHMARK(BM_RawLoopbackTcp)->Arg(32)->Arg(64 * 1024)->UseRealTime();

// Reference: sealing alone.
void BM_SecretboxAlone(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> plain(size, 's');
    // The sealed form is longer than the plain text by the authentication tag, 16 bytes, so 32
    // becomes 48.
    std::vector<uint8_t> sealed(size + crypto_secretbox_MACBYTES);
    uint8_t key[crypto_secretbox_KEYBYTES] = {1};
    uint8_t nonce[crypto_secretbox_NONCEBYTES] = {2};
    for (auto _ : state) {
        // A nonce must not be used twice with the same key, so it moves on before each seal; this
        // small cost is part of the measurement.
        sodium_increment(nonce, sizeof nonce);
        crypto_secretbox_easy(sealed.data(), plain.data(), size, nonce, key);
        benchmark::DoNotOptimize(sealed.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
// Everything runs on the calling thread, so the default CPU time is the right measure here.
BENCHMARK(BM_SecretboxAlone)->Arg(32)->Arg(64 * 1024);

// --- keep-alive round trip ---

void BM_KeepAliveRoundTrip(benchmark::State& state) {
    Session session;
    if (!session.ok) {
        state.SkipWithError("no session");
        return;
    }
    for (auto _ : state) {
        session.connection.enqueue(makeMessage<Message10108>());
        MessagePtr answer;
        // The first message popped ends the pass, whatever its type, which is why Session empties
        // the queue beforehand.
        while (!session.connection.popIncoming(answer)) {
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeepAliveRoundTrip)->UseRealTime();

// Reference: a bare asio echo of 7-byte frames on loopback (server on its own thread, blocking client).
void BM_BareAsioPingPong(benchmark::State& state) {
    asio::io_context io;
    // Port 0 lets the system choose. The acceptor is already listening before the thread starts,
    // so the client can connect even if accept hasn't been reached yet.
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = acceptor.local_endpoint().port();
    std::thread server([&] {
        asio::ip::tcp::socket socket(io);
        acceptor.accept(socket);
        // Set on both ends, so that Nagle's algorithm doesn't hold back small frames and distort
        // the latency.
        socket.set_option(asio::ip::tcp::no_delay(true));
        uint8_t frame[7];
        asio::error_code ec;
        // Reads exactly 7 bytes per frame; when the client closes, the read comes back short with
        // an error set and the thread ends.
        while (asio::read(socket, asio::buffer(frame), ec) == sizeof frame && !ec) {
            asio::write(socket, asio::buffer(frame), ec);
        }
    });
    asio::io_context clientIo;
    asio::ip::tcp::socket client(clientIo);
    client.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    client.set_option(asio::ip::tcp::no_delay(true));
    // The first two bytes, 0x277C, are 10108, the keep-alive's message number. The server doesn't
    // interpret the frame, and the echo puts the same bytes back for the next pass.
    uint8_t frame[7] = {0x27, 0x7C, 0, 0, 16, 0, 0};
    for (auto _ : state) {
        asio::write(client, asio::buffer(frame));
        asio::read(client, asio::buffer(frame));
    }
    // Must precede the join, as closing is what ends the server's blocking read.
    client.close();
    server.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareAsioPingPong)->UseRealTime();

// --- datagrams ---

void BM_DatagramProbe(benchmark::State& state) {
    PeerServer peer(PeerScenario::kSession, 600);
    // Set before start, so that it is in force when the client logs in and the endpoint message
    // can be sent.
    peer.setAnnounceDatagrams(true, true);
    ConnectionSettings settings;
    settings.port = peer.start();
    ServerConnection connection;
    connection.connect(settings, std::make_unique<Message10100>(), std::make_unique<Message10101>(),
                       LoginDetails{LongId(1, 1), String("bench")});
    MessagePtr endpoint;
    // Empties the queue on each check and keeps only the endpoint message. The result of connect
    // isn't tested; a failed connection shows up as no endpoint after 5 seconds.
    waitFor([&] {
        MessagePtr message;
        while (connection.popIncoming(message)) {
            if (message->messageType() == datagram_endpoint::kType) {
                endpoint = std::move(message);
            }
        }
        return endpoint != nullptr;
    });
    if (endpoint == nullptr) {
        state.SkipWithError("no endpoint");
        return;
    }
    // Refers to data inside the endpoint message, which therefore has to stay alive while the
    // fields are in use. The cast relies on the type check made when the message was picked out.
    const FieldRecord& where = static_cast<CatalogueMessage&>(*endpoint).fields();
    const FieldValue& cipherSettings = where.at("extra");
    UdpSocket socket;
    // The "extra" field is optional; without it a null pointer is passed in place of the cipher
    // settings.
    socket.open(where.at("host").text, static_cast<int32_t>(where.number("port")),
                reinterpret_cast<const uint8_t*>(where.at("token").bytes.data()),
                cipherSettings.present ? reinterpret_cast<const uint8_t*>(cipherSettings.bytes.data()) : nullptr);
    // Counts the messages handed over by receive and drops them.
    struct Count final : IMessageReceiver {
        int got = 0;
        void onMessage(MessagePtr) override { ++got; }
    } count;
    for (auto _ : state) {
        auto probe = makeMessage<Message39002>();
        probe->probeId = 1;
        probe->payload.assign("0123456789abcdef0123456789abcdef", 32);
        socket.sendMessage(std::move(probe));
        // The count is taken before receive is first called for this probe, and the loop runs
        // until it changes. Answers aren't matched to probes by id, so any message ends the wait.
        const int before = count.got;
        while (count.got == before) {
            socket.receive(&count, 0.0f);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatagramProbe)->UseRealTime();

// Reference: bare sendto / recvfrom ping-pong of datagrams of the same size.
void BM_BareDatagramPingPong(benchmark::State& state) {
    // Makes a UDP socket on loopback with a port chosen by the system, which getsockname reads
    // back below.
    auto bound = [] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    };
    const int a = bound();
    const int b = bound();
    sockaddr_in addressA{};
    sockaddr_in addressB{};
    socklen_t size = sizeof addressA;
    ::getsockname(a, reinterpret_cast<sockaddr*>(&addressA), &size);
    // getsockname overwrites the size with the length it stored, so it is set again before the
    // second call.
    size = sizeof addressB;
    ::getsockname(b, reinterpret_cast<sockaddr*>(&addressB), &size);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        uint8_t buffer[1500];
        // Limits each wait to 100,000 microseconds, a tenth of a second. Once the pings stop
        // nothing else would wake recvfrom, and the thread would never see the stop flag.
        timeval wait{0, 100000};
        ::setsockopt(b, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        while (!stop.load()) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            // Records the sender, so that the echo goes back to whoever sent the datagram;
            // fromSize is reset in each round because the call changes it.
            const ssize_t n = ::recvfrom(b, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n > 0) {
                ::sendto(b, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
            }
        }
    });
    uint8_t datagram[64] = {};
    for (auto _ : state) {
        ::sendto(a, datagram, 60, 0, reinterpret_cast<sockaddr*>(&addressB), sizeof addressB);
        // Spins without blocking until the echo arrives, so no wake-up delay on this side enters
        // the time.
        while (::recv(a, datagram, sizeof datagram, MSG_DONTWAIT) <= 0) {
        }
    }
    stop.store(true);
    // Can take up to about a tenth of a second, until the receive timeout lets the thread check
    // the flag; this is after the timed loop.
    echo.join();
    ::close(a);
    ::close(b);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDatagramPingPong)->UseRealTime();

} // namespace
} // namespace ql

// Expands to main, which runs the benchmarks registered by the BENCHMARK lines linked into the
// program.
BENCHMARK_MAIN();
