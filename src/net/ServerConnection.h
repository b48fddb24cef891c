#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>
#include <mutex>
#include <thread>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"
#include "net/MessageQueue.h"

// The client's one TCP connection to the game server.
//
// It owns the socket, the outgoing and incoming queues (80 messages each by default), the two ciphers,
// the message factory and two threads: an I/O thread running the socket reactor (asio, epoll) and a sender
// thread that takes outgoing messages, frames and seals them and hands the frames to the I/O thread, which
// writes them one after the other in queue order.
//
// States: 0 idle (also after every disconnect), 1 connecting, 2 opening sent, 3 waiting for the server's
// opening reply, 4 log-in sent, 5 connected. The handshake is net/SessionKeys.h's key exchange.
//
// Faults end in a clean disconnect with a reason (disconnectReason): a frame over the size limit or a
// sealed frame shorter than its seal, a peer that closes or stalls mid-frame, a handshake that does not
// finish in time, a first sealed frame that does not open (wrong key). Once connected, a body that does not
// open is reported to the server (10099) and to the dispatcher (29997) and dropped; the connection stays.
//
// When the server ends the connection, what it sent before stays in the incoming queue for the dispatcher.
// The incoming queue is drained by the main thread (popIncoming, through the message manager); while it is
// full the connection stops reading the socket and resumes once there is room, so nothing received is lost.
//
// Threads: construction, connect, disconnect, popIncoming and destruction on the main thread; enqueue from
// any thread. Credentials are sealed before they leave and never logged.

namespace ql {

class Message10100;
class Message10101;
class MessageCipher;
class MessageFactory;

// Receives 20000 messages on the I/O thread (ownership passes).
class IConnectionMessageListener {
public:
    virtual ~IConnectionMessageListener() = default;
    virtual void onConnectionMessage(MessagePtr message) = 0;
};

struct ConnectionSettings {
    String host = "127.0.0.1"; // an IPv4 or IPv6 address text, or a host name resolved when connecting
    int32_t port = 0;
    int32_t maxBodyLength = 4 << 20;     // longer frames end the connection (at most 0xFFFFFF)
    int32_t handshakeTimeoutMs = 10'000; // states 1 to 4
    int32_t stallTimeoutMs = 10'000;     // an unfinished frame without progress
};

struct LoginDetails {
    LongId accountId;
    String passToken; // a credential: sealed before it leaves, never logged
};

class ServerConnection {
public:
    enum State : int32_t {
        kIdle = 0,
        kConnecting = 1,
        kOpeningSent = 2,
        kWaitingOpenReply = 3,
        kLoginSent = 4,
        kConnected = 5,
    };

    explicit ServerConnection(int32_t queueCapacity = 80);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Starts connecting (asynchronously). opening and login are the two clear handshake messages; the
    // credentials are sealed into login. A host name is resolved on the I/O thread and its addresses are
    // tried in turn; a name that does not resolve ends the attempt (state 0, with a reason). False when a
    // connection is already active, the host text is empty or the port is outside 1..65535.
    bool connect(const ConnectionSettings& settings, std::unique_ptr<Message10100> opening,
                 std::unique_ptr<Message10101> login, const LoginDetails& credentials);

    // The names of the messages the connection's handshake exchanges, registered by startNetwork (a name
    // already known is not added again). Main thread, between connections.
    bool addKnownName(const String& name);
    const std::vector<String>& knownNames() const { return knownNames_; }

    // The host text and port of the last connect that was started (what the settings named; "" and 0
    // before any). Main thread.
    const String& host() const { return host_; }
    int32_t port() const { return port_; }

    int32_t state() const { return state_.load(); }
    bool isConnected() const { return state_.load() == kConnected; }
    bool isActive() const { return state_.load() > kConnecting; }

    // Queues a message for sending. False when not connected, when the message is null or when the queue is
    // full; the message is then cleared and deleted.
    bool enqueue(MessagePtr message);
    // The oldest received message (main thread).
    bool popIncoming(MessagePtr& out);

    // Encodes the message and writes its clear frame (header, then the body unsealed) over buffer, growing
    // it to fit (never shrinking: its size stays the largest frame so far). Answers the frame's length, or
    // 0 when the body cannot be framed (2^24 bytes or more; reported).
    static size_t writeFrame(Message& message, std::vector<uint8_t>& buffer);

    // Closes the current socket (if any): state 0, both queues cleared.
    void disconnectCurrent();
    // Why the last connection ended ("" while none has ended).
    String disconnectReason() const;
    // Empties the incoming queue, then the outgoing one, clearing and deleting every message.
    void clearQueues();

    void setMessageListener(IConnectionMessageListener* listener) { listener_.store(listener); }
    void setMessageFactory(std::unique_ptr<MessageFactory> factory);
    // Replaces the receiving and the sending cipher (ownership passes; null: a fresh cipher without a key)
    // and the context handed with them; the old ones are deleted, their keys wiped. Only between
    // connections: false (reported) while a connection is active. The handshake keys the ciphers in place.
    bool setCipherObjects(std::unique_ptr<MessageCipher> receive, std::unique_ptr<MessageCipher> send,
                          const void* context);
    const void* cipherContext() const;

    // TCP maximum segment size of the current socket; 0 without one.
    int32_t getMaxSegmentSize() const;
    // The port of the local end, 0 without a socket (tests).
    int32_t localPort() const;

    // Counters (any thread).
    int64_t framesSent() const { return framesSent_.load(); }
    int64_t framesReceived() const { return framesReceived_.load(); }
    int64_t openFailures() const { return openFailures_.load(); }
    // Errors that left a handler of the I/O thread: each is dropped and the thread runs on.
    int64_t runErrors() const { return runErrors_.load(); }
    int32_t incomingCount() const { return incoming_.size(); }
    int32_t outgoingCount() const { return outgoing_.size(); }
    // Connections that reached state 5.
    int64_t sessionsOpened() const { return sessionsOpened_.load(); }

private:
    struct Impl;
    void senderLoop();
    void sendOne(MessagePtr message);

    std::atomic<int32_t> state_{kIdle};
    std::atomic<bool> stopRequested_{false};
    std::atomic<IConnectionMessageListener*> listener_{nullptr};
    std::atomic<int64_t> framesSent_{0};
    std::atomic<int64_t> framesReceived_{0};
    std::atomic<int64_t> openFailures_{0};
    std::atomic<int64_t> runErrors_{0};
    std::atomic<int64_t> sessionsOpened_{0};
    WorkSignal workSignal_;
    std::mutex sendLock_; // one message is framed at a time, in queue order
    MessageQueue outgoing_;
    MessageQueue incoming_;
    std::unique_ptr<Impl> impl_;
    std::thread senderThread_;
    std::thread ioThread_;
    std::vector<String> knownNames_;
    String host_;
    int32_t port_ = 0;
};

} // namespace ql
