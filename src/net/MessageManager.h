#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"

// The one object through which the game sends messages to the server and receives them: it hands
// outgoing messages to the connection, drains the connection's incoming queue once per frame within a
// budget, answers the keep-alive and measures its round trip.
//
// Main thread only.

namespace ql {

class FieldRecord;
class LatencyProbe;
class LocalStartMessage;
class Message49001;
class Message49003;
class Message24123;
class ServerConnection;

// Receives dispatched messages (ownership passes).
class IMessageReceiver {
public:
    virtual ~IMessageReceiver() = default;
    virtual void onMessage(MessagePtr message) = 0;
};

// One record of the server's ranked list: two keys followed by the record's own data.
// The live-event list keeps one per event: primary is the event's id, secondary its display order, then
// the event's own numbers, stamp and texts.
struct SortableRecord {
    int32_t primary = 0;
    int32_t secondary = 0;
    std::vector<uint8_t> data;
    int32_t c = 0;
    int32_t d = 0;
    bool flag = false;
    int64_t stamp = 0;
    std::unique_ptr<String> textA;
    std::unique_ptr<String> textB;
    std::unique_ptr<String> textC;
    uint64_t arrival = 0; // the order the manager took the record in (set by appendRecords)
};

// An object the message manager owns for the rest of its life: cleared, then deleted, as it goes.
class MessageManagerPart {
public:
    virtual ~MessageManagerPart() = default;
    virtual void clear() {}
};

class MessageManager {
public:
    static constexpr float kKeepAliveInterval = 5.0f; // seconds between keep-alives

    explicit MessageManager(ServerConnection* connection = nullptr);
    ~MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // The program's message manager (null until the network starts); main thread only.
    static MessageManager* global();
    static void setGlobal(MessageManager* manager);

    void setConnection(ServerConnection* connection) { connection_ = connection; }
    ServerConnection* getConnection() const { return connection_; }
    // The TCP maximum segment size of the connection's socket; 0 without a connection or a connected socket.
    int32_t getMaxSegmentSize() const;
    // The game came back from the background at this game time (seconds); 0 before any resume.
    void onResume(float gameTime) { resumeGameTime_ = gameTime; }
    float resumeGameTime() const { return resumeGameTime_; }
    void setReceiver(IMessageReceiver* receiver) { receiver_ = receiver; }
    IMessageReceiver* receiver() const { return receiver_; }

    // Set by the real-time endpoints (24112) that name no host or bring a token; cleared when the battle
    // start drops the real-time channel.
    bool realtimeActive = false;
    // The reward list of the last 24777, waiting for the reward popup (kind 28) to take it; a new list
    // replaces it and a battle start drops it.
    std::unique_ptr<FieldRecord> pendingRewards;

    // The wait before the connection tries again: its state (kReconnectWaitState while it waits to connect
    // again) and the seconds left, which every update counts down to 0. A countdown runs while seconds are
    // left in that state; the screens show it where a press needs the connection.
    static constexpr int32_t kReconnectWaitState = 4;
    void setReconnection(int32_t state, float seconds);
    int32_t connectionState() const { return connectionState_; }
    float reconnectRemaining() const { return reconnectRemaining_; }
    bool hasReconnectCountdown() const { return reconnectRemaining_ > 0.0f && connectionState_ == kReconnectWaitState; }

    // Takes the message in every case. True when it was queued for sending; false when there is no
    // connected connection or its queue is full (the message is then cleared and deleted).
    bool sendMessage(MessagePtr message);

    // A new message of the same type with a copy of the body, decoded; the source stays untouched. An empty
    // source body is logged and the copy is returned undecoded; null for a type without a class.
    static MessagePtr cloneMessage(const Message& message);

    // Per frame, in this order: keep-alive timing (while enabled); the home's commands; the waiting probe
    // targets start when they may; the real-time channel receives; one received message is handled (a 20108 is counted here; every message goes on to the
    // receiver, a 49001 without one starts or waits as a probe target here, any other is then deleted); the probes
    // tick; the requested device battle (localBattleRequested); the local start. gameTime is the game clock in seconds.
    void update(float dt, double gameTime);
    // The received-message step of the update alone: false when none was waiting.
    bool handleOneIncoming(double gameTime);

    // A message built on the device (the room of a mode played locally) waits here and is handed to the
    // receiver in the next update like a received one (deleted when there is no receiver); a later one
    // replaces and deletes a waiting one.
    void deliverLocalRoom(MessagePtr message);
    bool hasLocalRoom() const { return localRoom_ != nullptr; }
    // The held local start: a battle start built on the device (handed to the receiver in the next update
    // as the battle start it stands for, LocalStartMessage::toBattleStart), or a room built on the device that
    // waits kRoomStartDelay seconds first. Either replaces the one held (which drops its settings and is
    // deleted). Without a receiver either is dropped.
    static constexpr float kRoomStartDelay = 2.0f;
    void setPendingStart(std::unique_ptr<LocalStartMessage> message);
    void setPendingRoomStart(MessagePtr message);
    const LocalStartMessage* pendingStart() const { return pendingStart_.get(); }
    bool hasPendingLocalStart() const { return pendingStart_ != nullptr || localRoom_ != nullptr; }
    float pendingStartDelay() const { return localDelay_; }
    // The seed of the last local start.
    uint32_t localSeed() const { return localSeed_; }
    // Set: the next update, after the probes' step, starts the device battle of the fixed game-mode row
    // with the home logic stopped (the installed request handler) and clears the flag; without a handler
    // the request is dropped.
    bool localBattleRequested = false;
    using LocalBattleRequestHandler = std::function<void()>;
    static void setLocalBattleRequestHandler(LocalBattleRequestHandler handler);

    // The keep-alive runs while the session is established (the loading state's 8 and 11).
    void setKeepAliveEnabled(bool enabled) { keepAliveEnabled_ = enabled; }
    // The next keep-alive goes a whole interval from now (an accepted log-in).
    void resetKeepAliveTimer() { keepAliveTimer_ = 0.0f; }
    // Sends a 10108 now; on success counts it and restarts the timer.
    bool sendKeepAlive(double gameTime);
    // Asked with the round trip in milliseconds when a keep-alive answer completes a measurement; a true
    // answer sends the 10107 report.
    void setRoundTripListener(std::function<bool(int32_t)> listener) { roundTripListener_ = std::move(listener); }

    // What the probes need to know of the home mode each frame: whether it is the current mode, whether
    // it can take commands (ready, with its context) and whether it is idle (its data not being changed
    // and more than five of its ready frames counted).
    struct HomeStatus {
        bool current = false;
        bool takesCommands = false;
        bool idle = false;
    };
    // Where the home's status is read (the session installs it). Without one, setProbingAllowed stands
    // for a current home that takes commands and is idle.
    void setHomeStatusSource(std::function<HomeStatus()> source) { homeStatusSource_ = std::move(source); }
    HomeStatus homeStatus() const;
    // Hands the commands the server sent to the home (the session installs it); it runs in each update
    // before the waiting probes start and the frame's received message is handled, when the home takes
    // commands.
    void setHomeCommandStep(std::function<void()> step) { homeCommandStep_ = std::move(step); }
    // The open real-time channel's receive, run by the update after the waiting probe targets start and
    // before the received message is handled, with the frame's dt and the game time (seconds). The battle's
    // link installs it while its channel is open (a later one replaces it); the owner's clear removes it
    // only while it is still that owner's.
    // `drop` closes the channel (its socket with it) when the manager is asked to drop it.
    using RealtimeReceiveStep = std::function<void(float dt, double gameTime)>;
    void setRealtimeReceiveStep(const void* owner, RealtimeReceiveStep step, std::function<void()> drop = {}) {
        realtimeReceiveOwner_ = owner;
        realtimeReceiveStep_ = std::move(step);
        realtimeDrop_ = std::move(drop);
    }
    void clearRealtimeReceiveStep(const void* owner) {
        if (owner == realtimeReceiveOwner_) {
            realtimeReceiveOwner_ = nullptr;
            realtimeReceiveStep_ = nullptr;
            realtimeDrop_ = nullptr;
        }
    }
    // Closes the open real-time channel through its owner (nothing runs without one) and clears
    // realtimeActive.
    void dropRealtimeChannel();
    bool hasRealtimeReceiveStep() const { return static_cast<bool>(realtimeReceiveStep_); }
    // Probe targets (49001) start a latency probe while the home can take commands and the content
    // reloader is not held back; otherwise they wait, one per target id (a later one replaces an earlier one).
    void setProbingAllowed(bool allowed) { probingAllowed_ = allowed; }
    void onProbeTarget(std::unique_ptr<Message49001, MessageDeleter> message);
    // The millisecond clock of the probes (the steady clock unless a test sets one).
    void setProbeClock(std::function<double()> clock) { probeClock_ = std::move(clock); }
    double probeClockMs() const;
    int runningProbeCount() const { return static_cast<int>(probes_.size()); }
    // The running probe of a target id, or null.
    const LatencyProbe* findProbe(int32_t id) const;
    // The slowest latest round trip over the running probes that have one (ms); -1 when none has.
    int32_t slowestProbeLatencyMs() const;
    // Where a new probe reads the player's id (none: an empty id).
    void setPlayerIdSource(std::function<LongId()> source) { playerIdSource_ = std::move(source); }
    int waitingProbeCount() const { return static_cast<int>(pendingProbeRequests.size()); }
    // At most kMaxWaitingProbes targets wait for probing to start: a new id beyond that drops the target
    // that has waited longest, with a log line (each one started would open a socket of its own).
    static constexpr size_t kMaxWaitingProbes = 32;
    // Ends every running probe early (each reports what it measured) and removes it.
    void stopAllProbes();
    // Sends the message now when no probe runs or waits; otherwise holds it until the last one is gone
    // (held messages go out in order). False when it was sent and refused.
    bool sendAfterProbes(MessagePtr message);
    size_t heldOutgoingCount() const { return heldOutgoing.size(); }
    // The game restarts: the messages held back for the probes go to the connection now, in order; the
    // owned object and the kept messages are cleared and deleted.
    void prepareRestart();

    // Game time of the last keep-alive sent and of the last answer (0 before any).
    double lastPingTime() const { return lastPingTime_; }
    double lastAnswerTime() const { return lastAnswerTime_; }
    int32_t pingsSent() const { return pingsSent_; }
    int32_t answersReceived() const { return answersReceived_; }
    float roundTrip() const { return roundTrip_; }
    float keepAliveTimer() const { return keepAliveTimer_; }

    // The ranked list the server sends: each list message's records are appended to the list, which is then
    // sorted. The sort is stable, ascending by primary (or by secondary when that mode is set), so records
    // with equal keys keep their arrival order.
    // At most kMaxRecords are kept: beyond that the records that arrived first are dropped, with an error.
    static constexpr size_t kMaxRecords = 10000;
    void appendRecords(std::vector<std::unique_ptr<SortableRecord>> records);
    void sortRecords();
    void setSortMode(bool bySecondary);
    bool sortBySecondary() const { return sortBySecondary_; }
    const std::vector<std::unique_ptr<SortableRecord>>& records() const { return liveEntries; }
    void clearRecords() { liveEntries.clear(); }
    // The maintenance the server announced (seconds until it starts, as stored, and its kind); 0, 0 when none.
    void setMaintenance(int32_t seconds, int32_t kind) {
        maintenanceSeconds_ = seconds;
        maintenanceKind_ = kind;
    }
    int32_t maintenanceSeconds() const { return maintenanceSeconds_; }
    int32_t maintenanceKind() const { return maintenanceKind_; }

    // A live-event list from the server (49003): its entries become the records (taken out of the message).
    void onEventList(Message49003& message);
    // Among the records whose c is below limit, the one with the earliest stamp (byTime) or the lowest
    // order; scanned from the last record, a later-scanned one wins only when strictly lower. Null when
    // none qualifies.
    const SortableRecord* findLiveEntry(int32_t limit, bool byTime) const;
    // The event list's choice (39003): the event whose c is below 11 with the lowest order, failing that
    // the one whose c is below 15 with the earliest stamp, sent as kind 1 with the seconds from nowSeconds
    // to its d (at least 0) and its id; the defaults 0, 0, -1 when none qualifies or none is asked for.
    MessagePtr makeEventChoice(bool chooseEvent, int64_t nowSeconds) const;
    bool sendEventChoice(bool chooseEvent, int64_t nowSeconds) { return sendMessage(makeEventChoice(chooseEvent, nowSeconds)); }
    // Flips the event list between the id and the order sort and tells the server (39004 with -1).
    bool flipEventSort();

    // The notes kept beside the entries of the list, by entry id: a count, a total, two further numbers
    // and a flag. The entry list popup shows a noted entry's average in place of its own value. At most
    // kMaxRecords notes are kept (a note beyond that is dropped, false).
    struct EntryNote {
        int32_t count = 0;
        int32_t total = 0;
        int32_t first = 0;
        int32_t second = 0;
        bool flag = false;
    };
    bool setEntryNote(int32_t entryId, const EntryNote& note);
    void removeEntryNote(int32_t entryId) { entryNotes_.erase(entryId); }
    // The note of the entry, null when it has none.
    const EntryNote* findEntryNote(int32_t entryId) const;
    size_t entryNoteCount() const { return entryNotes_.size(); }

    // Requests by id: a record waits for the server's reply (24123) of its id and keeps it once it has
    // arrived, until the waiting code takes it.
    struct ReplyWait {
        int32_t requestId = 0;
        std::unique_ptr<Message24123, MessageDeleter> reply;
    };
    static constexpr size_t kMaxPendingRequests = 256;
    // Starts waiting for the reply of requestId (once per id; false when the list is full).
    bool addPendingRequest(int32_t requestId);
    // Stores the reply in the record of its id (true); false when no record waits for it (the caller
    // drops it) or the record already holds a reply.
    bool onRequestReply(std::unique_ptr<Message24123, MessageDeleter>& reply);
    // The reply of requestId once it has arrived (the record is then gone); null before.
    std::unique_ptr<Message24123, MessageDeleter> takeRequestReply(int32_t requestId);
    const std::vector<ReplyWait>& pendingRequests() const { return replyWaits; }
    // The reply that arrived for requestId and is still kept in its record; null before it arrives.
    const Message24123* findReply(int32_t requestId) const;

    // What the log-in answer and the home data left for the rest of the game.
    // Bits: 0 Game Center entries wait, 1 a change request waits, 2 accountText1 is not empty, 3 developer
    // notices are queued, 4 the account service has a current account. 0 before a log-in.
    static constexpr int32_t kLoginGameCenterPending = 1 << 0;
    static constexpr int32_t kLoginChangePending = 1 << 1;
    static constexpr int32_t kLoginAccountText = 1 << 2;
    static constexpr int32_t kLoginDeveloperNotices = 1 << 3;
    static constexpr int32_t kLoginServiceAccount = 1 << 4;
    int32_t loginFlags = 0;
    bool newAccount = false; // the log-in answer made a new account (its credential was stored)
    String accountText1; // the log-in answer's account text (the social platform's)
    String accountText2; // and its second one
    int32_t playerValue = 0; // the player's count of the well-known row, from the home data
    int32_t homeValue = 0;   // the player's progress stage, from the home data
    // The kind of the battle that started last (20559's, or the game-mode row's of a device battle).
    int32_t battleKind = 0;
    // Host ticks (core/Time.h) when the home data arrived, one per timer the home keeps; 0 before.
    static constexpr size_t kHomeTimestampCount = 10;
    std::array<int64_t, kHomeTimestampCount> homeTimestamps{};
    void stampHomeTimestamps(int64_t ticks) { homeTimestamps.fill(ticks); }
    // Host ticks of the player's last action in the home (0 before any).
    int64_t lastActivityTicks = 0;
    // Host ticks of the last timed event the home screen followed (0 before any).
    int64_t lastEventTicks = 0;
    // A server error code (24108) that came while no home mode could show it; 0 when none.
    int32_t pendingNoticeCode = 0;
    // The entries of the requests by id (net/RequestsById.cpp) are these records.
    using RequestEntry = ReplyWait;
    // Asks the server for the data of id (14277). An entry for id that already exists keeps its reply and
    // nothing is sent, unless force: then the entry and its reply are dropped and the request goes out
    // again. False when nothing was sent (an existing entry without force, a full list, no message).
    bool requestById(int32_t id, bool force);
    // The reply held by the first entry for id; null without an entry or before the reply has arrived.
    const Message24123* findEntryById(int32_t id) const;
    // Drops the entry for id with its reply (a later requestById asks again); false without an entry.
    bool dropEntryById(int32_t id);
    // Requests by id sent so far (saturating).
    int32_t requestsByIdSent() const { return requestsByIdSent_; }

private:
    void onKeepAliveAnswer(double gameTime);
    void startProbe(Message49001& message);
    // Whether a waiting probe target may start now: the home takes commands and the content reloader is
    // not held back (or there is none).
    bool mayStartProbes() const;
    void startWaitingProbes();
    void updateProbes(float dt);

    std::map<int32_t, std::unique_ptr<LatencyProbe>> probes_;
    std::function<LongId()> playerIdSource_;
    std::function<HomeStatus()> homeStatusSource_;
    std::function<void()> homeCommandStep_;
    RealtimeReceiveStep realtimeReceiveStep_;
    std::function<void()> realtimeDrop_;
    const void* realtimeReceiveOwner_ = nullptr;
    std::function<double()> probeClock_;
    std::vector<std::unique_ptr<Message49001, MessageDeleter>> pendingProbeRequests;
    bool probingAllowed_ = false;
    std::vector<ReplyWait> replyWaits;
    int32_t requestsByIdSent_ = 0;
    std::vector<MessagePtr> heldOutgoing;
    MessagePtr localRoom_;
    std::unique_ptr<LocalStartMessage> pendingStart_;
    float localDelay_ = 0.0f;
    int32_t connectionState_ = 0;
    float reconnectRemaining_ = 0.0f;
    uint32_t localSeed_ = 0;
    std::vector<std::unique_ptr<SortableRecord>> liveEntries;
    uint64_t nextArrival_ = 0;
    bool sortBySecondary_ = false;
    std::map<int32_t, EntryNote> entryNotes_;
    int32_t maintenanceSeconds_ = 0;
    int32_t maintenanceKind_ = 0;

    ServerConnection* connection_;
    float resumeGameTime_ = 0.0f;
    IMessageReceiver* receiver_ = nullptr;
    std::function<bool(int32_t)> roundTripListener_;
    bool keepAliveEnabled_ = false;
    float keepAliveTimer_ = 0.0f;
    double lastPingTime_ = 0.0;
    double lastAnswerTime_ = 0.0;
    float roundTrip_ = 0.0f;
    int32_t pingsSent_ = 0;
    int32_t answersReceived_ = 0;

public:
    // Owned by the manager and released by its destructor: the object (cleared, then deleted) and the
    // messages it holds (each cleared and deleted).
    std::unique_ptr<MessageManagerPart> auxObject;
    std::vector<MessagePtr> heldMessages;
};

} // namespace ql
