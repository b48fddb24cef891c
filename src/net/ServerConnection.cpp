/*
 * Runs one TCP connection to a server at a time, with a key exchange before any sealed traffic.
 * connect() moves the state from kIdle to kConnecting and posts the rest to an I/O thread, which
 * resolves, connects, reads and decodes. onConnected sends the opening message, handleOpeningReply
 * derives the keys and sends the log-in, and the first sealed message that opens makes the state
 * kConnected. Received bytes go through the frame reader, processFrames and handleFrame into the
 * incoming queue for popIncoming. Outgoing messages are framed by sendOne under the send lock,
 * called from enqueue or from the sender thread.
 */
#include "net/ServerConnection.h"

#include "core/GlobalFlagWord.h"

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>

#include <array>
#include <asio.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "net/FrameCodec.h"
#include "net/MessageCipher.h"
#include "net/MessageFactory.h"
#include "net/SessionKeys.h"
#include "net/SessionMessages.h"

namespace ql {

namespace {

using Clock = std::chrono::steady_clock;
using Socket = asio::ip::tcp::socket;
using SocketPtr = std::shared_ptr<Socket>;
using Frame = std::shared_ptr<std::vector<uint8_t>>;

// Upper bound on one wait of the sender loop, after which it looks at the stop flag and the queue
// again even if no signal came.
constexpr int kSenderWaitMs = 100;
constexpr auto kWatchdogPeriod = std::chrono::milliseconds(50);
// How long reading stays paused before the held message is offered to the incoming queue again.
constexpr auto kResumePeriod = std::chrono::milliseconds(2);
constexpr size_t kReadChunk = 64 * 1024;
// The sender's frame buffer is kept between messages up to this size; a larger one is given back after its
// message, so one big message does not hold its memory for the rest of the connection.
constexpr size_t kKeptSendBuffer = 64 * 1024;

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity. The
// limit itself is still kept: a frame of 65536 bytes stays allocated, one of 65537 is freed.
void releaseLargeBuffer(std::vector<uint8_t>& buffer) {
    if (buffer.size() > kKeptSendBuffer) {
        std::vector<uint8_t>().swap(buffer);
    }
}

// Whole milliseconds, rounded down, on the steady clock, so a change of the system time neither
// triggers nor delays a timeout.
int64_t millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

// The asio side of the connection. Apart from the members under a mutex or atomic, and sendBuffer
// under the send lock, its state belongs to the I/O thread and has no lock of its own. Other
// threads must therefore post to io to change it, as connect() and setMessageFactory() do.
struct ServerConnection::Impl {
    // Declared first so that it is destroyed last: the timers and sockets below refer to it.
    asio::io_context io;
    // Without this guard run() would return whenever no operation is pending, for example before
    // the first connect.
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(io)};
    asio::steady_timer watchdog{io};
    asio::steady_timer resumeTimer{io};

    // Guards socket and reason (the connection record).
    mutable std::recursive_mutex lock;
    // Also the identity of the connection: each connect creates a new socket object, and handlers
    // compare the one they captured with this one.
    SocketPtr currentSocket;
    String reason;

    // I/O thread only.
    FrameReader reader;
    std::array<uint8_t, kReadChunk> readBuffer{};
    // The write side: frames wait in writeQueue while a write is running. The sender thread writes a frame
    // itself when nothing is queued, running or posted (so the order on the wire is the queue order).
    std::mutex writeMutex; // never held while lock is taken
    std::deque<Frame> writeQueue;
    // True from startWrite until the queue is drained. Two async_write operations on one socket
    // could mix their bytes, so a second one must not start while this is set.
    bool writing = false;
    // Frames the sender thread has copied and posted whose handler has not yet run on the I/O
    // thread.
    int postedWrites = 0;
    // Under the owner's send lock: the frame of the message being sent, reused from one message to the next.
    // A frame the sender writes whole itself never leaves it; only what goes through the reactor is copied.
    std::vector<uint8_t> sendBuffer;
    MessagePtr pendingIncoming; // a received message waiting for room in the incoming queue
    // Set while a message waits in pendingIncoming. No frame is taken from the reader and no read
    // is started until the resume timer clears it.
    bool readPaused = false;
    // A read is outstanding. All reads share readBuffer, so a second one would overwrite the bytes
    // of the first.
    bool reading = false;
    // When the current state was entered; the handshake timeout counts from here, so each
    // handshake state gets the full time.
    Clock::time_point stateSince;
    // When bytes last arrived or reading last resumed; the stall timeout counts from here.
    Clock::time_point lastProgress;
    ConnectionSettings settings;
    std::unique_ptr<Message10100> opening;
    std::unique_ptr<Message10101> login;
    // Held from the connect step until handleOpeningReply has sealed them into the log-in message.
    LoginDetails credentials;
    SessionKeys keys;

    // The send cipher is used by the I/O thread during the handshake and by the sender thread afterwards.
    std::mutex cipherMutex;
    std::unique_ptr<MessageCipher> sendCipher = std::make_unique<MessageCipher>();
    std::unique_ptr<MessageCipher> receiveCipher = std::make_unique<MessageCipher>(); // I/O thread only
    std::atomic<const void*> cipherContext{nullptr};

    // Never null: setMessageFactory ignores a null factory, so the decode methods use this without
    // a check.
    std::unique_ptr<MessageFactory> factory = std::make_unique<MessageFactory>(0);

    explicit Impl(ServerConnection& owner) : owner(owner) {}
    // The owner holds this object through impl_ and joins both threads in its destructor, so the
    // reference stays valid in every handler that runs.
    ServerConnection& owner;

    // Asynchronous handlers ask this first, because closing a socket does not recall a completion
    // that is already queued. The handler's shared pointer keeps the old socket object alive, so a
    // new connection cannot get the same address and be mistaken for it.
    bool isCurrent(const SocketPtr& socket) const {
        std::lock_guard<std::recursive_mutex> guard(lock);
        return socket != nullptr && socket == currentSocket;
    }

    // Called on the I/O thread only, since stateSince has no lock. Moves to kIdle and kConnecting
    // store state_ directly instead.
    void setState(int32_t value) {
        owner.state_.store(value);
        stateSince = Clock::now();
    }

    // Ends the connection of socket (a stale socket is left alone). The outgoing queue is emptied; the
    // incoming one only when the client closes: what the server sent before it went away (a refusal, a
    // notice) still reaches the dispatcher.
    void disconnect(const SocketPtr& socket, const String& why, bool byClient = false) {
        // Held to the end, so writeFromSender, which writes under the same lock, sees either an
        // open current socket or none. Must run on the I/O thread, because the reader, the timers
        // and the pending message are changed below.
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (socket == nullptr || socket != currentSocket) {
            return; // a stale socket is never closed here
        }
        owner.state_.store(ServerConnection::kIdle);
        reason = why;
        debugLog(String("connection closed: ") + why);
        asio::error_code ignored;
        // Errors are ignored here and on close: the peer may already have gone, and the connection
        // is over either way.
        socket->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket->close(ignored);
        currentSocket.reset();
        reader.reset();
        {
            // postedWrites is left alone: handlers already posted still run, and each takes its
            // own count off even when its socket is stale.
            std::lock_guard<std::mutex> writeGuard(writeMutex);
            writeQueue.clear();
            writing = false;
        }
        pendingIncoming.reset();
        readPaused = false;
        reading = false;
        // Cancelled waits complete with an error, which their handlers take as the signal to stop
        // re-arming.
        watchdog.cancel();
        resumeTimer.cancel();
        login.reset();
        opening.reset();
        if (byClient) {
            owner.clearQueues();
        } else {
            owner.outgoing_.clear();
        }
    }

    // I/O thread only. A frame for a stale socket is dropped silently. If a write is running, the
    // frame just waits: the completion handler in startWrite goes on with the next one.
    void queueWrite(const SocketPtr& socket, Frame frame) {
        if (!isCurrent(socket)) {
            return;
        }
        std::lock_guard<std::mutex> writeGuard(writeMutex);
        writeQueue.push_back(std::move(frame));
        if (!writing) {
            startWrite(socket);
        }
    }

    // Sender thread: a frame handed over for writing, in order. The bytes are the caller's; what is not
    // written here is copied for the reactor.
    void writeFromSender(const SocketPtr& socket, const uint8_t* data, size_t size) {
        Frame frame;
        {
            // The connection lock is held across the direct write, so the descriptor cannot be closed (and
            // reused by a new connection) under it. Lock order: lock, then writeMutex.
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (socket == nullptr || socket != currentSocket) {
                return;
            }
            std::lock_guard<std::mutex> writeGuard(writeMutex);
            if (!writing && writeQueue.empty() && postedWrites == 0) {
                // MSG_DONTWAIT keeps the caller from blocking under two locks when the socket
                // buffer is full. The call then takes part of the frame or fails. Any failure, a
                // real socket error included, leaves data and size unchanged, so the whole frame
                // goes to the reactor, whose write reports the error and disconnects.
                const ssize_t n = ::send(socket->native_handle(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n == static_cast<ssize_t>(size)) {
                    // Counted here only when the whole frame went out at once. A frame finished by
                    // the reactor is counted in startWrite, so none is counted twice.
                    owner.framesSent_.fetch_add(1);
                    return;
                }
                if (n > 0) { // the rest goes through the reactor
                    // For a frame of 1000 bytes of which 600 were taken, data moves on by 600 and
                    // size becomes 400; only those 400 bytes are copied below.
                    data += n;
                    size -= static_cast<size_t>(n);
                }
            }
            frame = std::make_shared<std::vector<uint8_t>>(data, data + size);
            ++postedWrites;
        }
        asio::post(io, [this, socket, frame] {
            {
                std::lock_guard<std::mutex> writeGuard(writeMutex);
                --postedWrites;
            }
            queueWrite(socket, frame);
        });
    }

    // Called with writeMutex held.
    void startWrite(const SocketPtr& socket) {
        writing = true;
        // The queue must not be empty here. The handler captures this pointer too, so the bytes
        // outlive the write even if disconnect clears the queue meanwhile.
        Frame front = writeQueue.front();
        asio::async_write(*socket, asio::buffer(*front), [this, socket, front](const asio::error_code& ec, size_t) {
            // Must come before the queue is touched: for a stale socket, the front of writeQueue
            // may be a frame of the next connection.
            if (!isCurrent(socket)) {
                return;
            }
            if (ec) {
                disconnect(socket, String("write failed: ") + ec.message().c_str());
                return;
            }
            owner.framesSent_.fetch_add(1);
            std::lock_guard<std::mutex> writeGuard(writeMutex);
            // The frame leaves the queue only after it is completely written, so until then the
            // queue is not empty and later frames line up behind it.
            if (!writeQueue.empty()) {
                writeQueue.pop_front();
            }
            if (writeQueue.empty()) {
                writing = false;
            } else {
                startWrite(socket);
            }
        });
    }

    // A clear frame of a handshake message.
    Frame clearFrame(Message& message) {
        // Returns null when the header cannot be written; the callers treat that as the end of the
        // connection.
        message.encode();
        const int32_t n = message.stream().getLength();
        auto frame = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(kFrameHeaderBytes + n));
        if (!writeFrameHeader(frame->data(), message.messageType(), n, message.version)) {
            return nullptr;
        }
        if (n > 0) {
            std::memcpy(frame->data() + kFrameHeaderBytes, message.stream().getData(), static_cast<size_t>(n));
        }
        return frame;
    }

    // Runs once the TCP connection stands. The opening message is used up here, so each connect
    // must bring a new one.
    void onConnected(const SocketPtr& socket) {
        asio::error_code ignored;
        // Switches off Nagle's algorithm, so small messages are not held back to be joined with
        // later ones.
        socket->set_option(asio::ip::tcp::no_delay(true), ignored);
        setState(ServerConnection::kOpeningSent);
        Frame frame = opening != nullptr ? clearFrame(*opening) : nullptr;
        opening.reset();
        if (frame == nullptr) {
            disconnect(socket, "no opening message");
            return;
        }
        queueWrite(socket, std::move(frame));
        setState(ServerConnection::kWaitingOpenReply);
        lastProgress = Clock::now();
        armWatchdog(socket);
        startRead(socket);
    }

    // A timer that re-arms itself for as long as its socket is current. Limits are checked only at
    // each tick, so a timeout of 1000 ms is noticed up to about 50 ms late.
    void armWatchdog(const SocketPtr& socket) {
        watchdog.expires_after(kWatchdogPeriod);
        watchdog.async_wait([this, socket](const asio::error_code& ec) {
            if (ec || !isCurrent(socket)) {
                return;
            }
            const int32_t current = owner.state_.load();
            // Covers everything from the name look-up to the first sealed message. Once connected,
            // a quiet server is not timed out here.
            if (current >= ServerConnection::kConnecting && current < ServerConnection::kConnected &&
                millisSince(stateSince) > settings.handshakeTimeoutMs) {
                disconnect(socket, String::format("handshake timed out in state %d", current));
                return;
            }
            // Only a frame that has begun and not ended counts as a stall. A pause of our own is
            // left out, since then nothing is being read and the peer is not to blame.
            if (reader.hasPartialFrame() && !readPaused &&
                millisSince(lastProgress) > settings.stallTimeoutMs) {
                disconnect(socket, "peer stalled mid-frame");
                return;
            }
            armWatchdog(socket);
        });
    }

    // Keeps one read going at a time. The handler ends by calling it again, and the early return
    // makes that call harmless after a pause or a disconnect; after a pause, the resume timer
    // starts the next read.
    void startRead(const SocketPtr& socket) {
        if (readPaused || reading || !isCurrent(socket)) {
            return;
        }
        reading = true;
        socket->async_read_some(asio::buffer(readBuffer), [this, socket](const asio::error_code& ec, size_t n) {
            // Comes before reading is cleared, so the late completion of an old socket cannot
            // unset the flag of a new connection's read.
            if (!isCurrent(socket)) {
                return;
            }
            reading = false;
            if (ec) {
                if (ec == asio::error::eof || ec == asio::error::connection_reset) {
                    disconnect(socket, reader.hasPartialFrame() ? "peer closed the connection mid-frame"
                                                                     : "peer closed the connection");
                } else {
                    disconnect(socket, String("read failed: ") + ec.message().c_str());
                }
                return;
            }
            lastProgress = Clock::now();
            // TCP gives no message boundaries: these n bytes may hold part of a frame or several.
            // The reader collects them and processFrames takes out the complete ones.
            reader.feed(readBuffer.data(), n);
            processFrames(socket);
            startRead(socket);
        });
    }

    // Hands a received message to the main thread; false (and the read side paused) when the queue is full.
    bool deliver(const SocketPtr& socket, MessagePtr message) {
        if (owner.state_.load() == ServerConnection::kIdle) {
            return true; // dropped with the connection
        }
        // On failure push must leave the message with the caller, because it is kept below for
        // another try.
        if (owner.incoming_.push(message)) {
            return true;
        }
        // There is room for one message only, which is enough because the pause set next stops
        // processFrames before it takes another frame.
        pendingIncoming = std::move(message);
        pauseReading(socket);
        return false;
    }

    // Stops reading instead of dropping messages. While the dispatcher is behind, unread bytes
    // stay in the socket and TCP flow control slows the server down.
    void pauseReading(const SocketPtr& socket) {
        readPaused = true;
        resumeTimer.expires_after(kResumePeriod);
        resumeTimer.async_wait([this, socket](const asio::error_code& ec) {
            if (ec || !isCurrent(socket)) {
                return;
            }
            readPaused = false;
            // Restarts the stall clock, or the time spent paused would count against a peer whose
            // frame is half received.
            lastProgress = Clock::now();
            processFrames(socket);
            startRead(socket);
        });
    }

    // Called after each read and after each pause.
    void processFrames(const SocketPtr& socket) {
        // The held message goes in before any further frame, so the dispatcher gets messages in
        // the order they arrived. If there is still no room, another pause begins.
        if (pendingIncoming != nullptr) {
            if (!owner.incoming_.push(pendingIncoming)) {
                pauseReading(socket);
                return;
            }
        }
        FrameHeader header;
        uint8_t* body = nullptr;
        // Both conditions are tested again for each frame, since handling one may close the
        // connection or fill the incoming queue. Frames left in the reader are taken up after the
        // pause.
        while (isCurrent(socket) && !readPaused && reader.next(header, body)) {
            handleFrame(socket, header, body);
        }
        // Checked after the loop, so good frames that came ahead of a malformed one are still
        // handled.
        if (isCurrent(socket) && reader.hasFailed()) {
            disconnect(socket, reader.failureReason());
        }
    }

    // The typed message of a frame whose opened body (length bytes) it takes over.
    MessagePtr decodeOwned(const FrameHeader& header, std::unique_ptr<char[]> body, int32_t length) {
        MessagePtr message = factory->createMessage(header.type);
        if (message == nullptr) {
            debugLog(String::format("received message %d has no class: dropped", header.type));
            return nullptr;
        }
        if (length > 0) {
            // The stream takes over the buffer that decipherReceived filled, so the opened body is
            // not copied.
            message->stream().setBuffer(std::move(body), length);
        }
        // Set before decode() runs, so the decoder already sees the version from the header.
        message->version = header.version;
        if (!message->decode()) {
            debugLog(String::format("received message %d does not decode: dropped", header.type));
            return nullptr;
        }
        message->stream().resetRead();
        return message;
    }

    static constexpr int32_t kEmptyBodyType = 24106; // the one server message that carries nothing
    // Counterpart of decodeOwned for the clear handshake replies, whose bytes were never decrypted
    // into a buffer of their own and are passed on by pointer.
    MessagePtr decodeBody(const FrameHeader& header, const uint8_t* body, int32_t length) {
        MessagePtr message = factory->createMessage(header.type);
        if (message == nullptr) {
            debugLog(String::format("received message %d has no class: dropped", header.type));
            return nullptr;
        }
        if (length == 0 && header.type != kEmptyBodyType) {
            debugLog(String::format("received message %d with an empty body", header.type)); // still decoded
        }
        message->setBody(reinterpret_cast<const char*>(body), length);
        message->version = header.version;
        if (!message->decode()) {
            debugLog(String::format("received message %d does not decode: dropped", header.type));
            return nullptr;
        }
        message->stream().resetRead();
        return message;
    }

    // Opens one received body into a new buffer (plain) of the plain length (length becomes that length). A
    // body that does not open is reported to the server (10099) and to the dispatcher (29997) when
    // connected, and dropped.
    bool decipherReceived(const SocketPtr& socket, const uint8_t* body, int32_t type, int32_t& length, bool connected,
                          std::unique_ptr<char[]>& plain) {
        // header.length counts the sealed body including the cipher's overhead, so the plain text
        // is shorter by that much. A body no longer than the overhead gives zero or less; the next
        // line then allocates one byte, as a negative count cast to size_t would ask for a huge
        // block.
        const int32_t plainLength = length - receiveCipher->overhead();
        plain.reset(new char[static_cast<size_t>(plainLength > 0 ? plainLength : 1)]);
        if (receiveCipher->decrypt(body, reinterpret_cast<uint8_t*>(plain.get()), length) == 0) {
            length = plainLength;
            return true;
        }
        plain.reset();
        owner.openFailures_.fetch_add(1);
        // Before the session is confirmed nothing is reported: handleFrame closes the connection
        // instead.
        if (connected) {
            debugLog(String::format("message %d did not open: reported and dropped", type));
            owner.enqueue(makeMessage<Message10099>(type));
            deliver(socket, makeMessage<Message29997>(type));
        }
        return false;
    }

    // Decides by the state at the moment the frame is taken. The state is read once, so the tests
    // further down still see kLoginSent after it has been changed to kConnected.
    void handleFrame(const SocketPtr& socket, const FrameHeader& header, uint8_t* body) {
        owner.framesReceived_.fetch_add(1);
        const int32_t current = owner.state_.load();
        if (current == ServerConnection::kWaitingOpenReply) {
            handleOpeningReply(socket, header, body);
            return;
        }
        if (current != ServerConnection::kLoginSent && current != ServerConnection::kConnected) {
            debugLog(String::format("message %d in state %d: dropped", header.type, current));
            return;
        }
        // Once the log-in has been sent, bodies are expected to be sealed, so a clear type is
        // never given to the cipher. During the handshake it ends the connection; later only the
        // message is dropped.
        if (isClearFrameType(header.type)) {
            if (current == ServerConnection::kLoginSent) {
                disconnect(socket, String::format("clear message %d after the key exchange", header.type));
            } else {
                debugLog(String::format("clear message %d while connected: dropped", header.type));
            }
            return;
        }
        int32_t length = header.length;
        std::unique_ptr<char[]> plain;
        if (!decipherReceived(socket, body, header.type, length, current == ServerConnection::kConnected, plain)) {
            if (current == ServerConnection::kLoginSent) {
                disconnect(socket, "the server's first sealed message did not open: wrong session key");
            }
            return;
        }
        // A first body that opens shows that both sides derived the same keys, and that alone
        // completes the handshake: the state changes even if the message then has no class or does
        // not decode.
        if (current == ServerConnection::kLoginSent) {
            setState(ServerConnection::kConnected);
            owner.sessionsOpened_.fetch_add(1);
        }
        MessagePtr message = decodeOwned(header, std::move(plain), length);
        if (message == nullptr) {
            return;
        }
        // This type skips the incoming queue and goes to the listener directly on the I/O thread,
        // so a slow listener holds up all reading and writing there. With no listener set, the
        // message is dropped.
        if (message->messageType() == Message20000::kType) {
            if (IConnectionMessageListener* target = owner.listener_.load()) {
                target->onConnectionMessage(std::move(message));
            }
            return;
        }
        deliver(socket, std::move(message));
    }

    // Second step of the handshake. The state changes only once the log-in is queued. After a
    // refusal it stays as it is, and the connection ends when the server closes it or the watchdog
    // runs out.
    void handleOpeningReply(const SocketPtr& socket, const FrameHeader& header, uint8_t* body) {
        if (header.type == Message20103::kType) {
            // Refused before the key exchange: the refusal still reaches the dispatcher.
            if (MessagePtr message = decodeBody(header, body, header.length)) {
                deliver(socket, std::move(message));
            }
            return;
        }
        if (header.type != Message20100::kType) {
            debugLog(String::format("message %d while waiting for the opening reply: dropped", header.type));
            return;
        }
        MessagePtr message = decodeBody(header, body, header.length);
        // The cast relies on the factory making a Message20100 for this type. The pointer is null
        // if the reply did not decode, which the condition below tests before it reads the block.
        auto* reply = static_cast<Message20100*>(message.get());
        // Each connection gets a new key pair, which must exist before the shared keys can be
        // derived from the server's block.
        keys.generate();
        if (reply == nullptr ||
            !keys.deriveFromHandshake(reinterpret_cast<const uint8_t*>(reply->handshakeBlock.bytes.get()),
                                           reply->handshakeBlock.length)) {
            disconnect(socket, "the opening reply carries no usable handshake block");
            return;
        }
        if (login == nullptr) {
            disconnect(socket, "no log-in message");
            return;
        }
        std::vector<uint8_t> sealed;
        {
            std::lock_guard<std::mutex> guard(cipherMutex);
            // Keys go into both ciphers before the log-in is sent, so the server's sealed answer
            // can be opened as soon as it arrives. The credentials are the first thing sealed with
            // the new send key.
            keys.installClient(*sendCipher, *receiveCipher);
            ByteStream record(64);
            // The sealed record is the account id followed by the pass token; the order is part of
            // the format the server opens.
            record.writeLongId(credentials.accountId);
            record.writeString(credentials.passToken);
            const int32_t n = record.getLength();
            sealed.resize(static_cast<size_t>(n + MessageCipher::kOverhead));
            const int result = sendCipher->encrypt(reinterpret_cast<const uint8_t*>(record.getData()),
                                                       sealed.data(), n);
            // Wipes the serialized plain text, which would otherwise stay in freed memory.
            // sodium_memzero is used because an ordinary memset before a release may be optimized
            // away.
            sodium_memzero(record.getData(), static_cast<size_t>(n));
            credentials.passToken.clearToEmpty(); // held no longer than the handshake needs it
            credentials.accountId = LongId();
            if (result != 0) {
                // An empty vector carries the failure out of this block, so disconnect, which
                // takes other locks, runs after cipherMutex is released.
                sealed.clear();
            }
        }
        if (sealed.empty()) {
            disconnect(socket, "the credentials could not be sealed");
            return;
        }
        // Both fields must be filled before clearFrame encodes the message. The frame itself is
        // clear because the server needs this public key to derive its keys; only the credentials
        // inside are sealed.
        login->clientPublicKey.assign(keys.publicKey(), SessionKeys::kPublicKeyBytes);
        login->sealedCredentials.assign(sealed.data(), static_cast<int32_t>(sealed.size()));
        Frame frame = clearFrame(*login);
        login.reset();
        if (frame == nullptr) {
            disconnect(socket, "the log-in message could not be framed");
            return;
        }
        queueWrite(socket, std::move(frame));
        setState(ServerConnection::kLoginSent);
    }
};

ServerConnection::ServerConnection(int32_t queueCapacity)
    : outgoing_(queueCapacity), incoming_(queueCapacity), impl_(std::make_unique<Impl>(*this)) {
    // libsodium has to be initialized before its other functions are used, so this comes before
    // either thread starts. impl_ already exists by then, as both threads use it at once.
    ensureSodium();
    // Writing to a socket the peer has closed must give an error, not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    senderThread_ = std::thread([this] { senderLoop(); });
    ioThread_ = std::thread([this] {
        // The work guard keeps the context running until the destructor stops it. A handler that throws
        // ends only that run: the error is dropped and the thread goes on serving the context.
        while (!impl_->io.stopped()) {
            try {
                impl_->io.run();
            } catch (...) {
                runErrors_.fetch_add(1);
            }
        }
    });
}

// The sender thread ends first because it posts work to the context; then the context stops and
// its thread is joined. Only after both joins may the members of the I/O thread be touched from
// here.
ServerConnection::~ServerConnection() {
    stopRequested_.store(true);
    // Wakes the sender at once instead of letting it wait out its timeout.
    workSignal_.post();
    if (senderThread_.joinable()) {
        senderThread_.join();
    }
    impl_->work.reset();
    // stop() makes run() return without waiting for pending handlers, and stopped() then ends the
    // loop of the I/O thread.
    impl_->io.stop();
    if (ioThread_.joinable()) {
        ioThread_.join();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(impl_->lock);
        if (impl_->currentSocket != nullptr) {
            asio::error_code ignored;
            impl_->currentSocket->close(ignored);
            impl_->currentSocket.reset();
        }
    }
    clearQueues();
    impl_->pendingIncoming.reset();
    if (impl_->factory != nullptr) {
        impl_->factory->reset();
    }
    impl_->credentials.passToken.clearToEmpty();
}

void ServerConnection::clearQueues() {
    incoming_.clear();
    outgoing_.clear();
}

void ServerConnection::setMessageFactory(std::unique_ptr<MessageFactory> factory) {
    if (factory == nullptr) {
        return;
    }
    // A shared holder lets the posted handler carry a move-only pointer and still be copyable.
    auto holder = std::make_shared<std::unique_ptr<MessageFactory>>(std::move(factory));
    // The swap runs as a handler of its own on the I/O thread, so it never happens in the middle
    // of decoding a frame.
    asio::post(impl_->io, [this, holder] {
        if (impl_->factory != nullptr) {
            impl_->factory->reset();
        }
        impl_->factory = std::move(*holder);
    });
}

// The text outlives the connection it describes and is cleared when the next connect reaches the
// I/O thread.
String ServerConnection::disconnectReason() const {
    std::lock_guard<std::recursive_mutex> lock(impl_->lock);
    return impl_->reason;
}

// Asks the kernel for the segment size of the current socket; 0 means there is no open socket or
// the query failed. The lock keeps the descriptor from being closed during the call.
int32_t ServerConnection::getMaxSegmentSize() const {
    std::lock_guard<std::recursive_mutex> lock(impl_->lock);
    if (impl_->currentSocket == nullptr || !impl_->currentSocket->is_open()) {
        return 0;
    }
    int value = 0;
    socklen_t size = sizeof value;
    if (::getsockopt(impl_->currentSocket->native_handle(), IPPROTO_TCP, TCP_MAXSEG, &value, &size) != 0) {
        return 0;
    }
    return value;
}

// The local port in host byte order, or 0 when there is no open socket or it has no local
// endpoint.
int32_t ServerConnection::localPort() const {
    std::lock_guard<std::recursive_mutex> lock(impl_->lock);
    if (impl_->currentSocket == nullptr || !impl_->currentSocket->is_open()) {
        return 0;
    }
    asio::error_code ec;
    const auto endpoint = impl_->currentSocket->local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

// Keeps names unique and in the order they were first added: adding the same name twice gives
// true, then false.
bool ServerConnection::addKnownName(const String& name) {
    if (std::find(knownNames_.begin(), knownNames_.end(), name) != knownNames_.end()) {
        return false;
    }
    knownNames_.push_back(name);
    return true;
}

bool ServerConnection::enqueue(MessagePtr message) {
    // A message offered while not connected is refused, not kept for the next session.
    if (message == nullptr || !isConnected()) {
        return false;
    }
    // Fast path: with nothing queued and the sender idle, the message is framed and written right here, so
    // a lone message does not wait for the sender thread to wake. The send lock keeps the wire order.
    if (outgoing_.size() == 0 && sendLock_.try_lock()) {
        // The size is checked again under the lock, as another thread may have queued a message
        // since the first check and this one must not overtake it. try_lock is used so that a
        // caller, possibly the I/O thread, never waits for a send in progress.
        if (outgoing_.size() == 0) {
            sendOne(std::move(message));
            sendLock_.unlock();
            // True means the message was accepted, not that it was written: sendOne may still drop
            // it.
            return true;
        }
        sendLock_.unlock();
    }
    if (!outgoing_.push(message)) {
        debugLog(String::format("outgoing queue full: message %d dropped", message->messageType()));
        return false;
    }
    workSignal_.post();
    return true;
}

// Taking a message does not signal the I/O thread. If reading was paused, the free place is
// noticed at the next resume tick, about 2 ms later at most when that thread is idle.
bool ServerConnection::popIncoming(MessagePtr& out) { return incoming_.pop(out); }

// --- public operations that reach the I/O thread ---

bool ServerConnection::setCipherObjects(std::unique_ptr<MessageCipher> receive, std::unique_ptr<MessageCipher> send,
                                        const void* context) {
    if (state_.load() != kIdle) {
        reportError("ServerConnection: the ciphers cannot change during a connection", false);
        return false;
    }
    // An opaque pointer, stored and handed back by cipherContext() and never dereferenced here.
    impl_->cipherContext.store(context);
    // The receiving cipher belongs to the I/O thread: the swap runs there, before any later connect step.
    auto ciphers = std::make_shared<std::pair<std::unique_ptr<MessageCipher>, std::unique_ptr<MessageCipher>>>(
        receive != nullptr ? std::move(receive) : std::make_unique<MessageCipher>(),
        send != nullptr ? std::move(send) : std::make_unique<MessageCipher>());
    asio::post(impl_->io, [this, ciphers] {
        std::lock_guard<std::mutex> guard(impl_->cipherMutex);
        impl_->receiveCipher = std::move(ciphers->first); // the old ones are deleted here, their keys wiped
        impl_->sendCipher = std::move(ciphers->second);
    });
    return true;
}

const void* ServerConnection::cipherContext() const { return impl_->cipherContext.load(); }

namespace {

// A host name as the resolver takes it: dot-separated labels of 1 to 63 letters, digits and hyphens, not
// starting or ending with a hyphen, 253 characters at most (one closing dot allowed). Anything else (a
// server's text that names no host) is refused before any look-up.
bool isHostName(const String& host) {
    const std::string_view text(host.c_str(), static_cast<size_t>(host.length()));
    // 254 characters pass only if the last is the closing dot, which leaves 253 for the name.
    if (text.empty() || text.size() > 254 || (text.size() == 254 && text.back() != '.')) {
        return false;
    }
    // Length of the current label. In "a-b.c" it counts to 3, goes back to 0 at the dot and ends
    // at 1: accepted. "a..b" fails at the second dot because the label is empty, and "a-.b" fails
    // at the dot because a hyphen comes before it.
    size_t label = 0;
    char previous = '.';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (label == 0 || previous == '-') {
                return false;
            }
            label = 0;
        } else {
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if ((!alnum && c != '-') || (c == '-' && label == 0) || ++label > 63) {
                return false;
            }
        }
        previous = c;
    }
    // A closing dot is fine here; a closing hyphen is not.
    return previous != '-';
}

} // namespace

bool ServerConnection::connect(const ConnectionSettings& settings, std::unique_ptr<Message10100> opening,
                               std::unique_ptr<Message10101> login, const LoginDetails& credentials) {
    if (opening == nullptr || login == nullptr) {
        return false;
    }
    setGlobalFlagBits(global_flags::kConnectionStarted);
    // An address text is used as it is; any other host text is a name, resolved on the I/O thread.
    asio::error_code ec;
    const asio::ip::address address = asio::ip::make_address(settings.host.c_str(), ec);
    const bool numeric = !ec;
    // The port is checked before it is narrowed to 16 bits below; 65537 would otherwise turn into
    // 1.
    if ((!numeric && !isHostName(settings.host)) || settings.port <= 0 || settings.port > 65535) {
        reportError(String::format("connect: not a host and port: %s:%d", settings.host.c_str(), settings.port).c_str(),
                    false);
        return false;
    }
    int32_t expected = kIdle;
    // Only one caller can move the state out of kIdle; others get false and change nothing in the
    // running connection. The arguments are checked before this, so a refused call never leaves
    // the state at kConnecting.
    if (!state_.compare_exchange_strong(expected, kConnecting)) {
        return false;
    }
    host_ = settings.host;
    port_ = settings.port;
    // Messages left from the last session, such as a refusal not yet popped, are thrown away here.
    clearQueues();
    auto request = std::make_shared<std::tuple<ConnectionSettings, std::unique_ptr<Message10100>,
                                               std::unique_ptr<Message10101>, LoginDetails>>(
        settings, std::move(opening), std::move(login), credentials);
    const asio::ip::tcp::endpoint endpoint(numeric ? address : asio::ip::address(),
                                           static_cast<uint16_t>(settings.port));
    // From here on the caller has its answer: true means only that the attempt has started. A
    // later failure shows as a return to kIdle with a text in disconnectReason().
    asio::post(impl_->io, [this, request, endpoint, numeric] {
        Impl& impl = *impl_;
        auto socket = std::make_shared<Socket>(impl.io);
        {
            std::lock_guard<std::recursive_mutex> guard(impl.lock);
            // From this point handlers of any earlier socket fail isCurrent and do nothing.
            impl.currentSocket = socket;
            impl.reason.clearToEmpty();
        }
        impl.settings = std::get<0>(*request);
        impl.opening = std::move(std::get<1>(*request));
        impl.login = std::move(std::get<2>(*request));
        impl.credentials = std::get<3>(*request);
        // Leaves impl.credentials as the copy that the handshake uses and then clears.
        std::get<3>(*request).passToken.clearToEmpty();
        // A new reader takes the size limit of these settings and holds no bytes of an earlier
        // connection.
        impl.reader = FrameReader(impl.settings.maxBodyLength);
        impl.stateSince = Clock::now();
        // Started before the look-up and the connect, so the handshake timeout covers both of
        // them.
        impl.armWatchdog(socket);
        const auto connected = [this, socket](const asio::error_code& error) {
            Impl& inner = *impl_;
            if (!inner.isCurrent(socket)) {
                return;
            }
            if (error) {
                inner.disconnect(socket, String("connect failed: ") + error.message().c_str());
                return;
            }
            inner.onConnected(socket);
        };
        if (numeric) {
            socket->async_connect(endpoint, connected);
            return;
        }
        // Each address of the name is tried in turn until one connects.
        auto resolver = std::make_shared<asio::ip::tcp::resolver>(impl.io);
        // The handler captures the resolver to keep it alive until the look-up ends. The stale
        // check is needed again there, since the client may have disconnected in the meantime.
        resolver->async_resolve(
            std::string(impl.settings.host.c_str()), std::to_string(impl.settings.port),
            asio::ip::resolver_base::numeric_service,
            [this, socket, resolver, connected](const asio::error_code& error,
                                                const asio::ip::tcp::resolver::results_type& results) {
                Impl& inner = *impl_;
                if (!inner.isCurrent(socket)) {
                    return;
                }
                if (error || results.empty()) {
                    inner.disconnect(socket, String("host name not resolved: ") +
                                                 (error ? error.message().c_str() : "no address"));
                    return;
                }
                asio::async_connect(*socket, results,
                                    [connected](const asio::error_code& e, const asio::ip::tcp::endpoint&) {
                                        connected(e);
                                    });
            });
    });
    return true;
}

// Waits until the connection is closed, at most two seconds when called from another thread.
void ServerConnection::disconnectCurrent() {
    auto work = [this] {
        SocketPtr socket;
        {
            std::lock_guard<std::recursive_mutex> guard(impl_->lock);
            socket = impl_->currentSocket;
        }
        if (socket != nullptr) {
            impl_->disconnect(socket, "closed by the client", true);
        }
    };
    // On the I/O thread, for example from the listener, waiting for a posted handler would block
    // the only thread able to run it, so the work is done directly.
    if (std::this_thread::get_id() == ioThread_.get_id()) {
        work();
        return;
    }
    // Shared with the handler, so if the wait times out and this method returns, a late set_value
    // still has a live promise.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    asio::post(impl_->io, [work, done] {
        work();
        done->set_value();
    });
    if (finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        reportError("disconnect: the I/O thread did not answer", false);
    }
    state_.store(kIdle);
    clearQueues();
}

// --- the sender thread ---

void ServerConnection::senderLoop() {
    while (!stopRequested_.load()) {
        workSignal_.waitFor(kSenderWaitMs);
        MessagePtr message;
        while (!stopRequested_.load()) {
            // Taken before the pop and held until the message is handed over. Otherwise enqueue
            // could find the queue empty between the two and send a newer message first. It is
            // released after each message, so other threads get a turn.
            std::lock_guard<std::mutex> guard(sendLock_);
            if (!outgoing_.pop(message)) {
                break;
            }
            sendOne(std::move(message));
        }
    }
}

// Turns one message into a frame and hands it to writeFromSender. The socket is only a snapshot:
// writeFromSender checks again that it is current, so a disconnect during encoding just drops the
// frame.
void ServerConnection::sendOne(MessagePtr message) {
    SocketPtr socket;
    {
        std::lock_guard<std::recursive_mutex> guard(impl_->lock);
        socket = impl_->currentSocket;
    }
    if (socket == nullptr) {
        return; // nothing written; the message is deleted
    }
    message->encode();
    const int32_t n = message->stream().getLength();
    const int32_t type = message->messageType();
    const bool clear = isClearFrameType(type);
    // Computed in 64 bits, so a body length close to the 32-bit limit cannot overflow when the
    // overhead is added.
    const int64_t framed = static_cast<int64_t>(n) + (clear ? 0 : MessageCipher::kOverhead);
    if (framed > kMaxFrameBodyLength) {
        reportError(String::format("message %d: a body of %lld bytes cannot be framed: not sent", type,
                                   static_cast<long long>(framed))
                        .c_str(),
                    true);
        return;
    }
    // Both callers hold sendLock_, which guards the frame buffer.
    std::vector<uint8_t>& frame = impl_->sendBuffer;
    const auto total = static_cast<size_t>(kFrameHeaderBytes + framed);
    // The buffer only grows here, so it may be longer than this frame. total, not frame.size(), is
    // what gets written.
    if (frame.size() < total) {
        frame.resize(total);
    }
    const auto* plain = reinterpret_cast<const uint8_t*>(message->stream().getData());
    if (clear) {
        if (n > 0) {
            std::memcpy(frame.data() + kFrameHeaderBytes, plain, static_cast<size_t>(n));
        }
    } else {
        std::lock_guard<std::mutex> guard(impl_->cipherMutex);
        // Seals straight into the frame behind the space for the header, with no buffer in
        // between. A clear body of 100 bytes has a framed length of 100, a sealed one 100 plus the
        // overhead.
        if (impl_->sendCipher->encrypt(plain, frame.data() + kFrameHeaderBytes, n) != 0) {
            debugLog(String::format("message %d could not be sealed: not sent", type));
            releaseLargeBuffer(frame);
            return;
        }
    }
    // The header carries the length of the body as it travels, overhead included; the receiving
    // side takes the overhead off again in decipherReceived.
    writeFrameHeader(frame.data(), type, static_cast<int32_t>(framed), message->version);
    impl_->writeFromSender(socket, frame.data(), total);
    releaseLargeBuffer(frame);
}

// Builds a frame with a clear body for any message type and returns its length, or 0 when the body
// cannot be framed. The buffer is never shrunk: with 500 bytes in it and a frame of 120, the
// result is 120 and the rest is old content, so callers must go by the returned length.
size_t ServerConnection::writeFrame(Message& message, std::vector<uint8_t>& buffer) {
    message.stream().reset();
    message.encode();
    const int32_t n = message.stream().getLength();
    if (n < 0 || n > kMaxFrameBodyLength) {
        writeFrameHeader(nullptr, message.messageType(), n, message.version); // reports the type
        return 0;
    }
    const size_t total = static_cast<size_t>(kFrameHeaderBytes + n);
    if (buffer.size() < total) {
        buffer.resize(total);
    }
    writeFrameHeader(buffer.data(), message.messageType(), n, message.version);
    if (n > 0) {
        std::memcpy(buffer.data() + kFrameHeaderBytes, message.stream().getData(), static_cast<size_t>(n));
    }
    return total;
}

} // namespace ql
