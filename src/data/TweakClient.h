#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/String.h"
#include "data/NullTweakClient.h"

// The connected live-tuning client. Game code registers variables (ints, floats, booleans, texts, and
// cells of data-table rows) under names; the client keeps a TCP connection to the developer's tuning
// tool, announces every registered variable with its kind and current value once per connection, reports
// values that change on the device and writes the values the tool sends into the registered variables
// (then calls their callback).
//
// Wire format. Device to tool: text lines, each followed by one zero byte, in batches of at most 2000
// lines; after each batch a trailer without a zero byte ("MORE sent queued" while lines remain, "DONE
// sent queued" after the last). At the start of a connection the device sends "HELLO name". Lines:
//   R \t id \t name \t kind \t value \t extra                                   (a named variable)
//   C \t id \t path \t entry \t row \t element \t valueName \t kind \t value \t extra  (a row cell)
//   V \t id \t value                                                            (a changed value)
// Tool to device: frames of a 4-byte big-endian length and that many bytes of text, at most
// TweakFrameReader::kMaxFrameBytes (a longer frame closes the connection). "id|value" sets a value; any
// other text waits in the inbox.
//
// Threads: the connection runs on its own thread (asio); everything else — registration, tick, applying
// received values, callbacks — runs on the main thread, so a variable is only written where the game
// reads it. Registration from another thread waits while the list is being announced.

namespace ql {

// Splits the tool's byte stream into frames. A frame longer than kMaxFrameBytes fails the reader: the
// connection must close, and nothing more is read.
class TweakFrameReader {
public:
    static constexpr uint32_t kMaxFrameBytes = 64 * 1024;

    // Appends the complete frames of the bytes to frames; false (and failed() from then on) when a frame
    // is too long.
    bool feed(const uint8_t* data, size_t size, std::vector<std::string>& frames);
    bool failed() const { return failed_; }
    // Bytes of the frame being read (header included) that have arrived.
    size_t pendingBytes() const { return headerHave_ + body_.size(); }
    void reset();

private:
    uint8_t header_[4] = {0, 0, 0, 0};
    size_t headerHave_ = 0;
    uint32_t length_ = 0;
    std::string body_;
    bool failed_ = false;
};

// An update from the tool: "id|value" with a decimal id in the int range.
bool parseTweakUpdate(const std::string& text, int32_t& id, std::string& value);

// The id of a name: djb2 (h = h x 33 + byte from 5381) as a 32-bit int.
int32_t tweakNameId(const String& name);

// What a failed socket read or write means, by the system's error number: EPIPE, ENOTSOCK, ECONNRESET,
// ENOTCONN, ETIMEDOUT and EBADF lose the connection (it is closed); any other error leaves it, and the
// operation is tried again (at most kTweakRetries times in a row, then the connection counts as lost too,
// so that an error that stays cannot keep the connection's thread busy).
bool tweakErrorLosesConnection(int errorNumber);
inline constexpr int kTweakRetries = 3;

// One registered variable.
struct TweakValue {
    String extra;
    String name;
    String lastText;
    int32_t id = 0;
    TweakValueKind kind = TweakValueKind::Int;
    void* address = nullptr;
    // Row cells: the data file, its entry (the table), the row, the element (-1 for the whole cell).
    String path;
    String valueName;
    int entryIndex = -1;
    int rowIndex = -1;
    int elementIndex = -1;

    bool isCell() const { return path.length() > 0; }
    // The variable's current text.
    String currentText() const;
    // Writes a text from the tool into the variable; false when it is no value of the kind.
    bool apply(const std::string& text);
};

struct TweakSlot {
    std::unique_ptr<TweakValue> value;
    TweakCallback callback = nullptr;
    void* argument = nullptr;
};

class SocketTweakClient final : public TweakClient {
public:
    static constexpr int kBatchLines = 2000;
    static constexpr int64_t kReconnectMilliseconds = 5000;
    static constexpr const char* kSeparator = "|";
    static constexpr const char* kTrueText = "true";
    static constexpr const char* kFalseText = "false";
    static constexpr const char* kNoValueText = "<none>";
    static constexpr const char* kDefaultHost = "127.0.0.1";

    explicit SocketTweakClient(const String& clientName);
    ~SocketTweakClient() override;

    void tick() override;
    // Stores the tool's address and starts a connection (an empty host is loopback).
    void connect(const String& host, int port) override;
    void start() override { reconnect(); }
    int registerValue(TweakValueKind kind, const String& name, void* address, const String& label,
                      TweakCallback callback, void* argument, bool callNow) override;
    int registerRowValue(TweakValueKind kind, GameData* row, const String& name, void* address, const String& label,
                         TweakCallback callback, void* argument, bool callNow) override;
    int registerRowColumnValue(TweakValueKind kind, GameData* row, int column, const String& name, void* address,
                               const String& label, TweakCallback callback, void* argument, bool callNow) override;
    void addMessage(const String& text) override;
    bool isConnected() const override;
    // The first text of the inbox (empty when there is none).
    String getMessages() override;
    bool hasMessages() const { return !inbox_.empty(); }
    // Queues a change line for every value without a callback whose text changed since it was announced.
    void collectChanges() override;
    // The value of the handle is watched: its device-side changes are reported by tick.
    void markChanged(int handle) override;
    String resolvePath(const String& path) override;
    int getConnectionState() const override { return isConnected() ? 1 : 0; }
    bool isEnabled() const override { return true; }
    void setCallback(int handle, void* argument, TweakCallback callback, bool callNow) override;
    void registerFont(const String& name, const void* font) override;
    const void* registeredFont(const String& name) const override;
    // Queues every registration again (announced once per connection by itself).
    void announceAll();

    // What tests look at.
    const std::vector<std::string>& outbox() const { return outbox_; }
    int sentCount() const { return sentCount_; }
    int connectAttempts() const { return connectAttempts_; }
    // The clock in milliseconds (null: the monotonic clock).
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

private:
    struct Connection;

    int64_t now() const;
    void reconnect();
    void onConnected();
    void onDropped();
    void sendPending();
    void applyReceived(const std::string& text);
    int store(std::unique_ptr<TweakValue> value, TweakCallback callback, void* argument, bool callNow);
    int registerCell(TweakValueKind kind, GameData* row, int element, const String& name, void* address,
                     const String& label, TweakCallback callback, void* argument, bool callNow);
    std::string registrationLine(const TweakValue& value) const;
    void waitWhileAnnouncing() const;

    String clientName_;
    String host_;
    int port_ = 0;
    int sentCount_ = 0;
    bool announced_ = false;
    std::atomic<bool> busy_{false};
    std::vector<std::string> outbox_;
    std::vector<String> inbox_;
    int64_t lastDropTicks_ = 0;
    std::map<int32_t, TweakSlot> slots_; // in increasing id order
    std::vector<TweakValue*> watched_;
    mutable std::mutex mutex_; // registration against announcing
    bool wasConnected_ = false;
    bool attempting_ = false;
    int connectAttempts_ = 0;
    std::function<int64_t()> clock_;
    std::unique_ptr<Connection> connection_;
    std::map<std::string, const void*> fonts_; // under mutex_
};

// The tuning settings: live tuning only when the developer setting is on; the tool's host is loopback
// unless a setting names another.
struct TweakSettings {
    bool liveTuning = false;
    String host;
    int port = 27300;
};

// The settings of the start-up settings file (LiveTuning, LiveTuningHost, LiveTuningPort).
TweakSettings readTweakSettings();
// Installs the process-wide client for the settings: a connected one (connecting to the tool at once)
// only when developer is true and live tuning is on, else the null client.
void installTweakClientFor(bool developer, const TweakSettings& settings, const String& clientName);

} // namespace ql
