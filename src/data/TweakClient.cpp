/*
 * Runs the game's side of live tuning: values registered by address are described to an external
 * tool over TCP, and updates from the tool are written back to those addresses. The socket work
 * runs on the Connection's own thread, which shares with the main thread only atomic flags, a
 * locked queue of received frames and work posted to its io_context. tick() drives the main-thread
 * side: it notices state changes, applies received frames, reconnects after a pause, sends one
 * batch of outbox_ lines and polls the watched values. Each new connection starts by announcing
 * the registered values again, so an id is described before its changes follow.
 */
#include "data/TweakClient.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <thread>
#include <strings.h>
#include <unistd.h>

#include <asio.hpp>

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/rows/DataTable09.h"

namespace ql {

namespace {

constexpr const char* kTweakHelloFormat = "HELLO %s";
constexpr const char* kTweakMoreFormat = "MORE %d %d";
constexpr const char* kTweakDoneFormat = "DONE %d %d";
// The arguments are id, name, kind, current text and extra; registrationLine() must pass them in
// this order.
constexpr const char* kTweakNamedFormat = "R\t%d\t%s\t%d\t%s\t%s";
// The arguments are id, path, entry index, row index, element index, value name, kind, current
// text and extra. The indexes go out as separate fields, besides being part of the name that the
// id is hashed from.
constexpr const char* kTweakCellFormat = "C\t%d\t%s\t%d\t%d\t%d\t%s\t%d\t%s\t%s";
constexpr const char* kTweakChangeFormat = "V\t%d\t%s";
constexpr int kTweakMaxPort = 65535;

// A decimal int of the whole text (an optional '-'); false for anything else or outside the int range.
bool tweakParseInt(const std::string& text, int32_t& out) {
    // Eleven characters is the longest int32 text, "-2147483648", so longer input is refused
    // before it is converted.
    if (text.empty() || text.size() > 11) {
        return false;
    }
    // strtoll leaves errno alone on success, so a stale value from an earlier call would make good
    // text fail the check below.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < INT32_MIN || value > INT32_MAX ||
        !(std::isdigit(static_cast<unsigned char>(text.back())))) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// Copies up to the first zero byte, because the String is read as a C string.
std::string tweakFormat(const String& text) {
    return std::string(text.c_str());
}

} // namespace

// ---- frames from the tool ----

bool TweakFrameReader::feed(const uint8_t* data, size_t size, std::vector<std::string>& frames) {
    // Input may be cut anywhere: one call can end inside a header or body and the next goes on
    // from there, or one call can yield several frames. Once failed_ is set, nothing more is read
    // until reset(), though frames completed earlier in the same call stay in the caller's vector.
    size_t at = 0;
    while (!failed_ && at < size) {
        if (headerHave_ < 4) {
            header_[headerHave_++] = data[at++];
            if (headerHave_ == 4) {
                // The length is big-endian and counts the body only: header bytes 0, 0, 1, 2 give
                // 1 * 256 + 2 = 258 body bytes.
                length_ = (static_cast<uint32_t>(header_[0]) << 24) | (static_cast<uint32_t>(header_[1]) << 16) |
                          (static_cast<uint32_t>(header_[2]) << 8) | header_[3];
                // Checked before the reserve, so a huge length never turns into an allocation. The
                // stream cannot be picked up again after this, since the start of the next frame
                // is not known.
                if (length_ > kMaxFrameBytes) {
                    failed_ = true;
                    break;
                }
                body_.clear();
                body_.reserve(length_);
            }
        } else {
            const size_t take = std::min<size_t>(length_ - body_.size(), size - at);
            body_.append(reinterpret_cast<const char*>(data + at), take);
            at += take;
        }
        // Tested after the header step as well as after the body step, so a frame of length 0 is
        // delivered as an empty string as soon as its fourth header byte arrives.
        if (headerHave_ == 4 && body_.size() == length_) {
            frames.push_back(std::move(body_));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // frame's size is measured against it.
            body_.clear();
            headerHave_ = 0;
            length_ = 0;
        }
    }
    return !failed_;
}

// Needed before a new connection's bytes are fed in, or they would be appended to a half-read
// frame of the old one.
void TweakFrameReader::reset() {
    headerHave_ = 0;
    length_ = 0;
    body_.clear();
    failed_ = false;
}

bool parseTweakUpdate(const std::string& text, int32_t& id, std::string& value) {
    // The first separator splits the text, so the value may itself contain separators. On failure
    // neither output is written.
    const size_t split = text.find(SocketTweakClient::kSeparator);
    if (split == std::string::npos) {
        return false;
    }
    if (!tweakParseInt(text.substr(0, split), id)) {
        return false;
    }
    value = text.substr(split + std::char_traits<char>::length(SocketTweakClient::kSeparator));
    return true;
}

// Multiplies by 33 and adds each byte, starting from 5381 and wrapping at 32 bits: "a" gives 5381
// * 33 + 97 = 177670. Equal names give equal ids, which is how store() recognises a repeated
// registration. The result may be negative.
int32_t tweakNameId(const String& name) {
    uint32_t hash = 5381;
    const char* bytes = name.c_str();
    for (int i = 0; i < name.length(); ++i) {
        hash = hash * 33u + static_cast<unsigned char>(bytes[i]);
    }
    return static_cast<int32_t>(hash);
}

// ---- values ----

String TweakValue::currentText() const {
    if (address == nullptr) {
        return String(SocketTweakClient::kNoValueText);
    }
    switch (kind) {
    case TweakValueKind::Int:
    case TweakValueKind::Colour:
        return String::format("%d", *static_cast<const int32_t*>(address));
    case TweakValueKind::Float:
        // %g keeps six significant digits, so a float change too small to alter them gives the
        // same text and is not seen as a change by the code that compares texts.
        return String::format("%g", static_cast<double>(*static_cast<const float*>(address)));
    case TweakValueKind::Bool:
    case TweakValueKind::Switch:
        return String(*static_cast<const bool*>(address) ? SocketTweakClient::kTrueText
                                                         : SocketTweakClient::kFalseText);
    case TweakValueKind::Text:
        return *static_cast<const String*>(address);
    }
    return String(SocketTweakClient::kNoValueText);
}

// Number kinds are checked in full before the write, so a refused update leaves the old value in
// place. The address is cast according to kind, so the two must agree from registration on.
bool TweakValue::apply(const std::string& text) {
    if (address == nullptr) {
        return false;
    }
    switch (kind) {
    case TweakValueKind::Int:
    case TweakValueKind::Colour: {
        int32_t number = 0;
        if (!tweakParseInt(text, number)) {
            return false;
        }
        *static_cast<int32_t*>(address) = number;
        return true;
    }
    case TweakValueKind::Float: {
        char* end = nullptr;
        const float number = std::strtof(text.c_str(), &end);
        // The whole text must be consumed and the result finite: "1.5x", "nan" and a number too
        // large for a float are refused.
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(number)) {
            return false;
        }
        *static_cast<float*>(address) = number;
        return true;
    }
    case TweakValueKind::Bool:
    // Bool kinds refuse nothing: the true text in any letter case stores true, and every other
    // text, even an empty one, stores false.
    case TweakValueKind::Switch:
        *static_cast<bool*>(address) = strcasecmp(text.c_str(), SocketTweakClient::kTrueText) == 0;
        return true;
    case TweakValueKind::Text:
        *static_cast<String*>(address) = String(text.c_str());
        return true;
    }
    return false;
}

// The errors listed here mean the socket is of no more use; for other errno values retries() may
// repeat the operation on the same socket.
bool tweakErrorLosesConnection(int errorNumber) {
    switch (errorNumber) {
    case EPIPE:
    case ENOTSOCK:
    case ECONNRESET:
    case ENOTCONN:
    case ETIMEDOUT:
    case EBADF:
        return true;
    default:
        return false;
    }
}

// ---- the connection (its own thread) ----

struct SocketTweakClient::Connection {
    // tick() turns these states into events: reaching kConnected announces the values, and falling
    // back to kIdle starts the wait before the next attempt.
    static constexpr int kIdle = 0;
    static constexpr int kConnecting = 1;
    static constexpr int kConnected = 2;

    asio::io_context io;
    // Keeps io.run() from returning while no operation is pending, so the one thread serves later
    // connection attempts too.
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(io)};
    asio::ip::tcp::resolver resolver{io};
    asio::ip::tcp::socket socket{io};
    std::thread thread;
    std::atomic<int> state{kIdle};
    std::atomic<bool> frameTooLong{false};
    std::atomic<bool> sendFailed{false};
    std::array<uint8_t, 4096> buffer{};
    TweakFrameReader reader;
    std::deque<std::string> writes; // connection thread only
    std::mutex receivedMutex;
    std::deque<std::string> received;

    Connection() {
        // Started in the constructor body, when the members its handlers use have already been
        // initialised.
        thread = std::thread([this] { io.run(); });
    }
    ~Connection() {
        work.reset();
        asio::post(io, [this] { closeNow(); });
        io.stop();
        if (thread.joinable()) {
            // No handler can be running after the join, which must come before the members those
            // handlers use are destroyed.
            thread.join();
        }
    }

    // Runs on the connection thread and leaves state as it is, so that open() can drop an old
    // socket while staying in kConnecting; closeNow() is the variant that also reports kIdle.
    void closeSocket() {
        asio::error_code ignored;
        resolver.cancel();
        if (socket.is_open()) {
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        }
        writes.clear();
    }
    void closeNow() {
        closeSocket();
        state = kIdle;
    }

    void open(const std::string& host, const std::string& port, std::string hello) {
        // Set on the calling thread at once, not in the posted handler: reconnect() has already
        // set attempting_, and a tick() that still saw kIdle would take the new attempt for a
        // dropped one.
        state = kConnecting;
        asio::post(io, [this, host, port, hello = std::move(hello)]() mutable {
            closeSocket();
            reader.reset();
            readFailures = 0;
            writeFailures = 0;
            resolver.async_resolve(
                host, port, [this, hello](const asio::error_code& error, asio::ip::tcp::resolver::results_type found) {
                    if (error) {
                        state = kIdle;
                        return;
                    }
                    asio::async_connect(socket, found, [this, hello](const asio::error_code& failed, const auto&) {
                        if (failed) {
                            closeNow();
                            return;
                        }
                        asio::error_code ignored;
                        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                        // Must come before queueWrite(), which discards bytes in any other state.
                        // Sends from the main thread are posted and can only run after this
                        // handler, so the hello is the first thing written.
                        state = kConnected;
                        queueWrite(hello);
                        readMore();
                    });
                });
        });
    }

    // A failed read or write that leaves the connection (tweakErrorLosesConnection) is tried again, at
    // most kTweakRetries times in a row; the end of the stream, a cancelled operation or any other error
    // closes it.
    bool retries(const asio::error_code& error, int& failures) {
        // The end of the stream is reported in a category of asio's own, not the system one, so it
        // is never retried. The failure count is reset by the next success, which makes the limit
        // one of consecutive failures.
        const bool errnoError = error.category() == asio::system_category() && error != asio::error::operation_aborted;
        if (errnoError && !tweakErrorLosesConnection(error.value()) && failures < kTweakRetries) {
            ++failures;
            return true;
        }
        return false;
    }
    int readFailures = 0;
    int writeFailures = 0;

    void readMore() {
        // One read is outstanding at a time, and each handler starts the next, so buffer and
        // reader are used by one handler at a time.
        socket.async_read_some(asio::buffer(buffer), [this](const asio::error_code& error, size_t n) {
            if (error) {
                if (socket.is_open() && retries(error, readFailures)) {
                    readMore();
                    return;
                }
                closeNow();
                return;
            }
            readFailures = 0;
            std::vector<std::string> frames;
            const bool fine = reader.feed(buffer.data(), n, frames);
            // Queued before the failure check, so complete frames that arrived ahead of an
            // overlong one still reach the main thread. The lock is held only while the strings
            // are moved.
            if (!frames.empty()) {
                std::lock_guard<std::mutex> guard(receivedMutex);
                for (std::string& frame : frames) {
                    received.push_back(std::move(frame));
                }
            }
            if (!fine) {
                frameTooLong = true; // told on the main thread
                closeNow();
                return;
            }
            readMore();
        });
    }

    // From the main thread.
    void send(std::string bytes) {
        // Posting keeps writes and the socket on the connection thread, so they need no lock.
        asio::post(io, [this, bytes = std::move(bytes)]() mutable { queueWrite(std::move(bytes)); });
    }

    void queueWrite(std::string bytes) {
        if (state != kConnected) {
            return;
        }
        writes.push_back(std::move(bytes));
        // A size of 1 means no write was in progress. Otherwise the running write's handler will
        // reach the new entry, because two overlapping async_write calls could mix their bytes.
        // Adding to the back of a deque leaves the front string in place while it is being sent.
        if (writes.size() == 1) {
            writeFront();
        }
    }

    void writeFront() {
        asio::async_write(socket, asio::buffer(writes.front()), [this](const asio::error_code& error, size_t written) {
            if (error && socket.is_open() && !writes.empty() && retries(error, writeFailures)) {
                // What was sent before the failure is not sent again: the rest of the bytes.
                writes.front().erase(0, std::min(written, writes.front().size()));
                writeFront();
                return;
            }
            if (!error) {
                writeFailures = 0;
            }
            if (error) {
                sendFailed = true; // told on the main thread; the lines count as sent
                closeNow();
                return;
            }
            // Removed only when fully written, since the pending operation points into this
            // string.
            writes.pop_front();
            if (!writes.empty()) {
                writeFront();
            }
        });
    }

    std::deque<std::string> takeReceived() {
        std::lock_guard<std::mutex> guard(receivedMutex);
        std::deque<std::string> out;
        // Swapping takes the whole queue under a short lock, so the frames are applied, and
        // callbacks run, without blocking the connection thread.
        out.swap(received);
        return out;
    }
};

// ---- the client ----

SocketTweakClient::SocketTweakClient(const String& clientName) : clientName_(clientName) {}

SocketTweakClient::~SocketTweakClient() {
    connection_.reset(); // closes the connection and joins its thread
}

// Milliseconds from clock_ when one is set, otherwise from the steady clock, which changes of the
// system time do not move.
int64_t SocketTweakClient::now() const {
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SocketTweakClient::connect(const String& host, int port) {
    host_ = host.length() > 0 ? host : String(kDefaultHost);
    port_ = port;
    reconnect();
}

void SocketTweakClient::reconnect() {
    if (port_ <= 0 || port_ > kTweakMaxPort) {
        debugLog("live tuning: no port of the tool; not connecting");
        // Restarts the waiting time, so tick() comes back here once per reconnect interval instead
        // of on every call.
        lastDropTicks_ = now();
        return;
    }
    if (!connection_) {
        connection_ = std::make_unique<Connection>();
    }
    ++connectAttempts_;
    // Lets tick() recognise an attempt that failed before it ever connected: kIdle together with
    // this flag counts as a drop and restarts the wait.
    attempting_ = true;
    connection_->open(tweakFormat(host_), std::to_string(port_),
                      tweakFormat(String::format(kTweakHelloFormat, clientName_.c_str())));
}

bool SocketTweakClient::isConnected() const {
    return connection_ && connection_->state == Connection::kConnected;
}

void SocketTweakClient::onConnected() {
    wasConnected_ = true;
    attempting_ = false;
    lastDropTicks_ = 0;
    if (!announced_) {
        announceAll();
    }
}

void SocketTweakClient::onDropped() {
    wasConnected_ = false;
    attempting_ = false;
    // The next connection then describes every value anew; announceAll() also discards whatever
    // was left in outbox_.
    announced_ = false;
    lastDropTicks_ = now();
}

void SocketTweakClient::tick() {
    // The state is read once, so the whole tick works from one view even if the connection thread
    // changes it meanwhile.
    const int state = connection_ ? connection_->state.load() : Connection::kIdle;
    if (state == Connection::kConnected && !wasConnected_) {
        onConnected();
    } else if (state == Connection::kIdle && (wasConnected_ || attempting_)) {
        onDropped();
    }
    if (connection_) {
        // exchange clears the flag as it reads it, so each event is logged once.
        if (connection_->frameTooLong.exchange(false)) {
            warningLog("live tuning: the tool sent a frame longer than allowed; the connection was closed");
        }
        if (connection_->sendFailed.exchange(false)) {
            debugLog("live tuning: a batch could not be sent");
        }
        // Done before the return for an unconnected state, so frames received just before a drop
        // are still applied.
        for (const std::string& text : connection_->takeReceived()) {
            applyReceived(text);
        }
    }
    if (state != Connection::kConnected) {
        if (state == Connection::kIdle && now() - lastDropTicks_ > kReconnectMilliseconds) {
            reconnect();
        }
        return;
    }
    // At most one batch goes out per tick. Change lines found by the loop below wait in outbox_
    // for a later one.
    if (sentCount_ < static_cast<int>(outbox_.size())) {
        sendPending();
    }
    for (TweakValue* value : watched_) {
        auto slot = slots_.find(value->id);
        // A value with a callback is not polled. Ids missing from slots_ are skipped as well.
        if (slot == slots_.end() || slot->second.callback != nullptr) {
            continue;
        }
        const String text = value->currentText();
        if (!(text == value->lastText)) {
            value->lastText = text;
            outbox_.push_back(tweakFormat(String::format(kTweakChangeFormat, value->id, text.c_str())));
        }
    }
}

// Each line is followed by a zero byte, and a closing line gives the position and the total. If
// kBatchLines were 100 with 250 lines waiting, three calls would close with "MORE 100 250", "MORE
// 200 250" and "DONE 250 250". Sent lines stay in outbox_; sentCount_ is the index of the first
// unsent one.
void SocketTweakClient::sendPending() {
    const int total = static_cast<int>(outbox_.size());
    const int end = std::min(sentCount_ + kBatchLines, total);
    std::string batch;
    for (int i = sentCount_; i < end; ++i) {
        batch += outbox_[i];
        batch.push_back('\0');
    }
    batch += tweakFormat(String::format(end < total ? kTweakMoreFormat : kTweakDoneFormat, end, total));
    if (connection_) {
        connection_->send(std::move(batch));
    }
    sentCount_ = end;
    if (!announced_) {
        announceAll();
    }
}

void SocketTweakClient::applyReceived(const std::string& text) {
    int32_t id = 0;
    std::string value;
    // Text that does not start with an int and a separator is a plain message, kept for
    // getMessages().
    if (!parseTweakUpdate(text, id, value)) {
        inbox_.push_back(String(text.c_str()));
        return;
    }
    auto slot = slots_.find(id);
    if (slot == slots_.end() || slot->second.value->id != id) {
        debugLog("live tuning: an update for an unknown value is ignored");
        return;
    }
    if (!slot->second.value->apply(value)) {
        debugLog("live tuning: an update that is no value of its kind is ignored");
        return;
    }
    // Called after the write, so the callback already finds the new value at its address. lastText
    // is not updated here, so a watched value without a callback is also reported back as changed.
    if (slot->second.callback != nullptr) {
        slot->second.callback(slot->second.argument);
    }
}

std::string SocketTweakClient::registrationLine(const TweakValue& value) const {
    const String text = value.currentText();
    if (value.isCell()) {
        return tweakFormat(String::format(kTweakCellFormat, value.id, value.path.c_str(), value.entryIndex,
                                          value.rowIndex, value.elementIndex, value.valueName.c_str(),
                                          static_cast<int>(value.kind), text.c_str(), value.extra.c_str()));
    }
    return tweakFormat(String::format(kTweakNamedFormat, value.id, value.name.c_str(), static_cast<int>(value.kind),
                                      text.c_str(), value.extra.c_str()));
}

// Registration waits here, before taking mutex_, until announceAll() has finished its list and the
// changes after it.
void SocketTweakClient::waitWhileAnnouncing() const {
    while (busy_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int SocketTweakClient::store(std::unique_ptr<TweakValue> value, TweakCallback callback, void* argument,
                             bool callNow) {
    std::lock_guard<std::mutex> guard(mutex_);
    const int32_t id = value->id;
    // The text at registration is the baseline that later changes are measured against.
    value->lastText = value->currentText();
    TweakValue* kept = value.get();
    auto existing = slots_.find(id);
    if (existing != slots_.end()) {
        // watched_ holds plain pointers, so the old value must leave it before the assignment
        // below destroys that value. The replacement is not watched until markChanged() is called
        // for it, and the old callback goes too.
        watched_.erase(std::remove(watched_.begin(), watched_.end(), existing->second.value.get()), watched_.end());
        existing->second.value = std::move(value);
        existing->second.callback = nullptr;
        existing->second.argument = nullptr;
    } else {
        slots_[id].value = std::move(value);
    }
    // Without a connection nothing is queued, because the announcement made on connecting covers
    // the value.
    if (isConnected()) {
        outbox_.push_back(registrationLine(*kept));
    }
    if (callback != nullptr) {
        TweakSlot& slot = slots_[id];
        slot.callback = callback;
        slot.argument = argument;
        if (callNow) {
            // Runs while mutex_ is held, so a callback passed with callNow must not register
            // values or fonts itself.
            callback(argument);
        }
    }
    return id;
}

int SocketTweakClient::registerValue(TweakValueKind kind, const String& name, void* address, const String& label,
                                     TweakCallback callback, void* argument, bool callNow) {
    waitWhileAnnouncing();
    auto value = std::make_unique<TweakValue>();
    value->extra = label;
    value->name = name;
    value->id = tweakNameId(name);
    value->kind = kind;
    value->address = address;
    return store(std::move(value), callback, argument, callNow);
}

// Returns -1 without registering when the row, its table or the kind does not fit; otherwise
// returns the id, which serves as the handle for markChanged() and setCallback().
int SocketTweakClient::registerCell(TweakValueKind kind, GameData* row, int element, const String& name,
                                    void* address, const String& label, TweakCallback callback, void* argument,
                                    bool callNow) {
    if (row == nullptr || row->getTable() == nullptr || kind == TweakValueKind::Switch) {
        debugLog("live tuning: a cell needs its row and a kind of 0 to 4; not registered");
        return -1;
    }
    waitWhileAnnouncing();
    const DataTable* table = row->getTable();
    const String file = table->getFileName();
    auto value = std::make_unique<TweakValue>();
    value->extra = label;
    // A table without a file name gets a path made from its index: index 7 gives "table07".
    value->path = file.length() > 0 ? file : String::format("table%02d", table->getTableIndex());
    value->valueName = name;
    value->entryIndex = table->getTableIndex();
    value->rowIndex = row->getRowIndex();
    value->elementIndex = element;
    // Path, table, row name, value name and element together form the name, so equally named
    // values in different rows or elements are hashed from different texts.
    value->name = String::format("%s%s%s%s%s%s%s%s%d", value->path.c_str(), kSeparator,
                                 String::format("table%02d", table->getTableIndex()).c_str(), kSeparator,
                                 row->getName().c_str(), kSeparator, name.c_str(), kSeparator, element);
    value->id = tweakNameId(value->name);
    value->kind = kind;
    value->address = address;
    return store(std::move(value), callback, argument, callNow);
}

int SocketTweakClient::registerRowValue(TweakValueKind kind, GameData* row, const String& name, void* address,
                                        const String& label, TweakCallback callback, void* argument, bool callNow) {
    // Element -1 stands for a value of the row as a whole.
    return registerCell(kind, row, -1, name, address, label, callback, argument, callNow);
}

int SocketTweakClient::registerRowColumnValue(TweakValueKind kind, GameData* row, int column, const String& name,
                                              void* address, const String& label, TweakCallback callback,
                                              void* argument, bool callNow) {
    return registerCell(kind, row, column, name, address, label, callback, argument, callNow);
}

void SocketTweakClient::addMessage(const String& text) {
    inbox_.push_back(text);
}

// Hands out one message per call, oldest first, and an empty String when none is waiting.
String SocketTweakClient::getMessages() {
    if (inbox_.empty()) {
        return String();
    }
    String first = inbox_.front();
    inbox_.erase(inbox_.begin());
    return first;
}

void SocketTweakClient::announceAll() {
    busy_ = true;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        announced_ = true;
        // Unsent lines can be dropped because the registration lines below carry each value's
        // current text.
        outbox_.clear();
        sentCount_ = 0;
        for (const auto& [id, slot] : slots_) {
            outbox_.push_back(registrationLine(*slot.value));
        }
    }
    // Follows the registration lines, so an id is described before a change line refers to it.
    collectChanges();
    busy_ = false;
}

// Compares with lastText but does not update it, so a watched value found here is still different
// for the next poll in tick().
void SocketTweakClient::collectChanges() {
    for (const auto& [id, slot] : slots_) {
        if (slot.callback != nullptr) {
            continue;
        }
        const String text = slot.value->currentText();
        if (!(text == slot.value->lastText)) {
            outbox_.push_back(tweakFormat(String::format(kTweakChangeFormat, id, text.c_str())));
        }
    }
}

void SocketTweakClient::markChanged(int handle) {
    auto slot = slots_.find(handle);
    if (slot == slots_.end()) {
        debugLog("live tuning: no value to watch for that handle");
        return;
    }
    // The pointer is to the object owned by the slot, so it stays valid when slots_ grows and
    // until store() replaces the value. The search keeps a value from being polled twice.
    TweakValue* value = slot->second.value.get();
    if (std::find(watched_.begin(), watched_.end(), value) == watched_.end()) {
        watched_.push_back(value);
    }
}

// Places the path under the working directory, or under "." when that cannot be read, even if it
// starts with a slash. With "/app" as the directory, "/data//x.txt" becomes "/app/data/x.txt".
// Parts such as ".." are left as written.
String SocketTweakClient::resolvePath(const String& path) {
    char folder[4096];
    const char* cwd = getcwd(folder, sizeof folder);
    std::string relative = tweakFormat(path);
    if (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    std::string joined = std::string(cwd != nullptr ? cwd : ".") + "/" + relative;
    for (size_t at = joined.find("//"); at != std::string::npos; at = joined.find("//")) {
        joined.erase(at, 1);
    }
    return String(joined.c_str());
}

// Setting a callback takes the value out of change polling, and a null callback makes a watched
// value polled again.
void SocketTweakClient::setCallback(int handle, void* argument, TweakCallback callback, bool callNow) {
    auto slot = slots_.find(handle);
    if (slot == slots_.end()) {
        debugLog("live tuning: no value for that handle; its callback is not set");
        return;
    }
    slot->second.callback = callback;
    slot->second.argument = argument;
    if (callNow && callback != nullptr) {
        callback(argument);
    }
}

// ---- settings and installation ----

TweakSettings readTweakSettings() {
    TweakSettings settings;
    settings.liveTuning = readStartupIntSetting(String("LiveTuning"), 0) != 0;
    settings.host = readStartupTextSetting(String("LiveTuningHost"));
    settings.port = readStartupIntSetting(String("LiveTuningPort"), settings.port);
    return settings;
}

void installTweakClientFor(bool developer, const TweakSettings& settings, const String& clientName) {
    if (!developer || !settings.liveTuning) {
        installTweakClient(nullptr); // the null client (nothing happens when one is installed)
        return;
    }
    // A second call changes nothing: the installed client keeps its name, host and port.
    if (getTweakClient() != nullptr) {
        return; // one client per process
    }
    auto* client = new SocketTweakClient(clientName);
    installTweakClient(client);
    client->connect(settings.host, settings.port);
}

// Only the pointer is stored, so the font must outlive its entry. A null font removes the name, a
// known name is overwritten, and an empty name is ignored.
void SocketTweakClient::registerFont(const String& name, const void* font) {
    if (name.isEmpty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (font == nullptr) {
        fonts_.erase(std::string(name.view()));
    } else {
        fonts_[std::string(name.view())] = font;
    }
}

const void* SocketTweakClient::registeredFont(const String& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = fonts_.find(std::string(name.view()));
    return it != fonts_.end() ? it->second : nullptr;
}

} // namespace ql
