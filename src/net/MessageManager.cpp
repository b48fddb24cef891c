/*
 * Runs the game's message traffic from one per-frame call, update(), which times keep-alives,
 * starts and ticks latency probes, passes at most one received message to the receiver, and then
 * releases battle starts built on the device. Outgoing messages reach the connection through
 * sendMessage(), and those given to sendAfterProbes() are held while a probe runs or waits.
 * Probes, home state and the content reloader depend on each other: mayStartProbes() reads the
 * pause that updateProbes() sets. The ranked list and the request records are separate stores,
 * changed as messages arrive. There are no locks, so calls must stay on one thread.
 */
#include "net/MessageManager.h"

#include <cmath>

#include "net/FieldTable.h"

#include <algorithm>
#include <chrono>

#include "core/Log.h"
#include "core/String.h"
#include "files/ResourceReloader.h"
#include "net/CommandMessages.h"
#include "net/EventListMessage.h"

#include "net/LatencyMessages.h"
#include "net/LatencyProbe.h"
#include "net/LocalStartMessage.h"
#include "net/MessageFactory.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"

namespace ql {

namespace {
// A plain pointer without ownership: setGlobal() does not delete the manager it replaces, so
// whoever created it must clear this before destroying it.
MessageManager* gMessageManager = nullptr;
} // namespace

MessageManager* MessageManager::global() { return gMessageManager; }
void MessageManager::setGlobal(MessageManager* manager) { gMessageManager = manager; }

MessagePtr MessageManager::cloneMessage(const Message& message) {
    // The factory picks the concrete class from the type number; when it returns null, that null
    // goes straight back to the caller.
    MessagePtr copy = MessageFactory(0).createMessage(message.messageType());
    if (copy != nullptr) {
        message.copyBodyTo(*copy);
    }
    return copy;
}

MessageManager::MessageManager(ServerConnection* connection) : connection_(connection) {}

int32_t MessageManager::getMaxSegmentSize() const {
    return connection_ != nullptr ? connection_->getMaxSegmentSize() : 0;
}

// Defined here because the header only forward-declares types held by owning pointers, and
// deleting them needs their full definitions. The part's clear() is called by hand since
// unique_ptr would only delete it.
MessageManager::~MessageManager() {
    if (auxObject != nullptr) {
        auxObject->clear();
        auxObject.reset();
    }
    heldMessages.clear(); // the deleter clears each message first
}

// The callback is moved into a local before it runs. It may call clearRealtimeReceiveStep(), which
// assigns to realtimeDrop_, and that would otherwise destroy the function while it is still
// executing.
void MessageManager::dropRealtimeChannel() {
    // The owner's close clears its receive step; what it installed goes in any case.
    std::function<void()> drop = std::move(realtimeDrop_);
    realtimeDrop_ = nullptr;
    if (drop) {
        drop();
    }
    realtimeReceiveOwner_ = nullptr;
    realtimeReceiveStep_ = nullptr;
    realtimeActive = false;
}

const LatencyProbe* MessageManager::findProbe(int32_t id) const {
    auto found = probes_.find(id);
    return found != probes_.end() ? found->second.get() : nullptr;
}

int32_t MessageManager::slowestProbeLatencyMs() const {
    int32_t slowest = -1;
    for (const auto& entry : probes_) {
        slowest = std::max(slowest, entry.second->latestMs());
    }
    return slowest;
}

namespace {
// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean anything.
double steadyMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

double MessageManager::probeClockMs() const { return probeClock_ ? probeClock_() : steadyMilliseconds(); }

MessageManager::HomeStatus MessageManager::homeStatus() const {
    if (homeStatusSource_) {
        return homeStatusSource_();
    }
    // Without a source the one flag answers for both "current" and "takes commands", and the home
    // counts as idle.
    return HomeStatus{probingAllowed_, probingAllowed_, true};
}

// updateProbes() pauses the reloader as soon as a target waits, so a paused reloader alone cannot
// mean "no". Example: a target arrives while the home is busy, the reloader is paused, and once
// the home is idle with no probe running this returns true.
bool MessageManager::mayStartProbes() const {
    const HomeStatus home = homeStatus();
    if (!home.takesCommands) {
        return false;
    }
    const ResourceReloader* reloader = ResourceReloader::instance();
    if (reloader == nullptr || !reloader->isPaused()) {
        return true;
    }
    // The reloader is held back while targets wait, and they would then never start: only a running
    // probe or a home that is not idle keeps them waiting.
    return probes_.empty() && home.idle;
}

void MessageManager::startWaitingProbes() {
    if (pendingProbeRequests.empty() || !mayStartProbes()) {
        return;
    }
    // The permission is checked once for the whole batch. Asking again per target would refuse the
    // second one while the reloader is paused, because the first has already made probes_
    // non-empty.
    auto waiting = std::move(pendingProbeRequests);
    pendingProbeRequests.clear();
    for (auto& message : waiting) {
        startProbe(*message);
    }
}

void MessageManager::startProbe(Message49001& message) {
    if (message.target == nullptr) {
        return;
    }
    // The id is read first because the target is moved into the new probe below.
    const int32_t id = message.target->id;
    auto found = probes_.find(id);
    if (found != probes_.end()) {
        debugLog(String::format("latency probe %d replaced", id));
        found->second->stop(); // what it measured so far is reported before it goes
        probes_.erase(found);
    }
    auto probe = std::make_unique<LatencyProbe>(std::move(message.target), *this,
                                                playerIdSource_ ? playerIdSource_() : LongId());
    LatencyProbe& started = *probe;
    // The probe is stored before it starts, so findProbe() already knows it during start(). The
    // reference stays valid because the map holds a pointer and the probe itself does not move.
    probes_[id] = std::move(probe);
    started.start(probeClockMs());
}

void MessageManager::onProbeTarget(std::unique_ptr<Message49001, MessageDeleter> message) {
    // Rejecting a missing target here is what lets the waiting list below read target->id without
    // a check.
    if (message == nullptr || message->target == nullptr) {
        return;
    }
    if (mayStartProbes()) {
        startProbe(*message);
        return;
    }
    for (auto& waiting : pendingProbeRequests) {
        if (waiting->target->id == message->target->id) {
            // A newer target for the same id takes over the old one's place in the queue, so
            // repeating an id neither lengthens the list nor moves it to the back.
            waiting = std::move(message);
            return;
        }
    }
    // With 32 targets waiting, a new id removes the front one and is appended, which leaves 32
    // again.
    if (pendingProbeRequests.size() >= kMaxWaitingProbes) {
        debugLog(String::format("latency probe %d dropped: %zu targets wait already",
                                pendingProbeRequests.front()->target->id, pendingProbeRequests.size()));
        pendingProbeRequests.erase(pendingProbeRequests.begin());
    }
    pendingProbeRequests.push_back(std::move(message));
}

void MessageManager::updateProbes(float dt) {
    // One clock reading serves the whole pass, so the probes ticked in a frame share the same
    // time.
    const double now = probeClockMs();
    for (auto it = probes_.begin(); it != probes_.end();) {
        it->second->tick(dt, now);
        it = it->second->isFinished() ? probes_.erase(it) : std::next(it);
    }
    const HomeStatus home = homeStatus();
    if (home.current) {
        // The content downloads hold while a probe measures or waits, so they do not share the link with
        // the probes, and while the home is busy with its data or has just become ready.
        if (ResourceReloader* reloader = ResourceReloader::instance()) {
            reloader->setPaused(!probes_.empty() || !pendingProbeRequests.empty() || !home.idle);
        }
    }
    // Checked after finished probes are removed, so held messages leave in the same frame as the
    // last probe. The results are ignored: a message the connection refuses here is deleted, not
    // held again.
    if (probes_.empty() && pendingProbeRequests.empty() && !heldOutgoing.empty()) {
        std::vector<MessagePtr> held = std::move(heldOutgoing);
        heldOutgoing.clear();
        for (MessagePtr& message : held) {
            sendMessage(std::move(message));
        }
    }
}

// Waiting targets are left in their list and can still start in a later update; messages held for
// the probes also stay until updateProbes() finds nothing running or waiting.
void MessageManager::stopAllProbes() {
    for (auto it = probes_.begin(); it != probes_.end();) {
        debugLog(String::format("latency probe %d (%s) stopped", it->first, it->second->addressText().c_str()));
        it->second->stop();
        it = probes_.erase(it);
    }
}

// The held messages are sent even if probes still run or wait; the probes themselves are not
// touched.
void MessageManager::prepareRestart() {
    std::vector<MessagePtr> held = std::move(heldOutgoing);
    heldOutgoing.clear();
    for (MessagePtr& message : held) {
        sendMessage(std::move(message));
    }
    if (auxObject != nullptr) {
        auxObject->clear();
        auxObject.reset();
    }
    heldMessages.clear(); // the deleter clears each message first
}

bool MessageManager::sendAfterProbes(MessagePtr message) {
    if (message == nullptr) {
        return false;
    }
    if (probes_.empty() && pendingProbeRequests.empty()) {
        return sendMessage(std::move(message));
    }
    // True here means only that the message was held; the later send may still be refused.
    heldOutgoing.push_back(std::move(message));
    return true;
}

bool MessageManager::sendMessage(MessagePtr message) {
    if (message == nullptr || connection_ == nullptr || !connection_->isConnected()) {
        return false; // MessagePtr clears and deletes it
    }
    return connection_->enqueue(std::move(message));
}

bool MessageManager::sendKeepAlive(double gameTime) {
    if (!sendMessage(makeMessage<Message10108>())) {
        return false; // the timer keeps running: the next frame tries again
    }
    // Counted only after the connection has queued the message, since onKeepAliveAnswer() compares
    // this count with the answers.
    ++pingsSent_;
    lastPingTime_ = gameTime;
    keepAliveTimer_ = 0.0f;
    return true;
}

void MessageManager::onKeepAliveAnswer(double gameTime) {
    ++answersReceived_;
    lastAnswerTime_ = gameTime;
    // Only the latest send time is kept, so an answer to an earlier ping must not be measured
    // against it. Example: pings go out at 10.0 and 15.0 s; the first answer gives 1 < 2 and
    // returns, the second at 15.25 s gives 0.25 s, reported as 250 ms.
    if (answersReceived_ < pingsSent_) {
        return;
    }
    roundTrip_ = static_cast<float>(gameTime - lastPingTime_);
    const auto milliseconds = static_cast<int32_t>(roundTrip_ * 1000.0f);
    if (roundTripListener_ && roundTripListener_(milliseconds)) {
        sendMessage(makeMessage<Message10107>(milliseconds));
    }
}

namespace {

MessageManager::LocalBattleRequestHandler& localBattleRequestHandler() {
    // Created on first use, so it can be set during static initialisation of another source file.
    // It is shared by all managers.
    static MessageManager::LocalBattleRequestHandler handler;
    return handler;
}

} // namespace

void MessageManager::setLocalBattleRequestHandler(LocalBattleRequestHandler handler) {
    localBattleRequestHandler() = std::move(handler);
}

// Clears a pending start before storing the room, as setPendingStart() clears the room, so at most
// one of the two is held. They share localDelay_, and zero means delivery in the next update. A
// null message just empties the slot.
void MessageManager::deliverLocalRoom(MessagePtr message) {
    if (pendingStart_ != nullptr) {
        pendingStart_->dropSettings();
        pendingStart_.reset();
    }
    localRoom_ = std::move(message);
    localDelay_ = 0.0f;
}

void MessageManager::setPendingStart(std::unique_ptr<LocalStartMessage> message) {
    if (pendingStart_ != nullptr) {
        pendingStart_->dropSettings();
    }
    localRoom_.reset();
    pendingStart_ = std::move(message);
    localDelay_ = 0.0f;
    // A null message cancels the held start but leaves the seed of the last real one in place.
    if (pendingStart_ != nullptr) {
        localSeed_ = pendingStart_->seed;
    }
}

void MessageManager::setPendingRoomStart(MessagePtr message) {
    deliverLocalRoom(std::move(message));
    if (localRoom_ != nullptr) {
        // Must come after deliverLocalRoom(), which resets the delay to zero.
        localDelay_ = kRoomStartDelay;
    }
}

void MessageManager::setReconnection(int32_t state, float seconds) {
    connectionState_ = state;
    // NaN, infinite, zero and negative times all become 0, meaning no countdown.
    reconnectRemaining_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

void MessageManager::update(float dt, double gameTime) {
    if (reconnectRemaining_ > 0.0f && std::isfinite(dt) && dt > 0.0f) {
        reconnectRemaining_ = std::max(reconnectRemaining_ - dt, 0.0f);
    }
    if (keepAliveEnabled_) {
        keepAliveTimer_ += dt;
    }
    // The timer restarts only after a successful send, so while the connection refuses, this tries
    // again in each update.
    if (keepAliveTimer_ > kKeepAliveInterval) {
        sendKeepAlive(gameTime);
    }
    if (homeCommandStep_ && homeStatus().takesCommands) {
        homeCommandStep_();
    }
    startWaitingProbes();
    if (realtimeReceiveStep_) {
        realtimeReceiveStep_(dt, gameTime);
    }
    handleOneIncoming(gameTime);
    updateProbes(dt);
    if (localBattleRequested) {
        // Cleared before the handler runs, so a request made from inside the handler survives to
        // the next update.
        localBattleRequested = false;
        if (LocalBattleRequestHandler& handler = localBattleRequestHandler(); handler) {
            handler();
        } else {
            debugLog("local battle request dropped: no handler is installed");
        }
    }
    // The update that brings the delay to zero does not deliver yet. Example: a 2.0 s delay with
    // dt 0.5 takes four updates to count down, and the fifth hands over the room.
    if (localDelay_ > 0.0f) {
        localDelay_ = std::max(0.0f, localDelay_ - dt);
    } else if (localRoom_ != nullptr) {
        // Emptying the slot before the call lets the receiver queue another room or start from
        // within onMessage().
        MessagePtr local = std::move(localRoom_);
        if (receiver_ != nullptr) {
            receiver_->onMessage(std::move(local));
        }
    } else if (pendingStart_ != nullptr) {
        // The start built on the device is dispatched as the battle start it stands for.
        const std::unique_ptr<LocalStartMessage> start = std::move(pendingStart_);
        MessagePtr battleStart = start->toBattleStart();
        if (receiver_ != nullptr && battleStart != nullptr) {
            receiver_->onMessage(std::move(battleStart));
        } else {
            debugLog("local battle start dropped: no receiver takes it");
        }
    }
}

bool MessageManager::handleOneIncoming(double gameTime) {
    MessagePtr message;
    if (connection_ == nullptr || !connection_->popIncoming(message)) {
        return false;
    }
    if (message->messageType() == Message20108::kType) {
        onKeepAliveAnswer(gameTime);
    }
    if (message->messageType() == Message49001::kType && receiver_ == nullptr) {
        // With a receiver the probe target passes its loading gate like any other message.
        onProbeTarget(std::unique_ptr<Message49001, MessageDeleter>(static_cast<Message49001*>(message.release())));
        return true;
    }
    if (receiver_ != nullptr) {
        receiver_->onMessage(std::move(message));
    }
    return true;
}

void MessageManager::appendRecords(std::vector<std::unique_ptr<SortableRecord>> records) {
    for (std::unique_ptr<SortableRecord>& record : records) {
        if (record != nullptr) {
            // Null records are skipped without using up a number, which keeps the arrival numbers
            // consecutive.
            record->arrival = nextArrival_++;
            liveEntries.push_back(std::move(record));
        }
    }
    if (liveEntries.size() > kMaxRecords) {
        // Only the oldest records ever go, so the kept ones hold consecutive arrival numbers up to the
        // newest: the newest kMaxRecords are those from `first` on.
        const size_t dropped = liveEntries.size() - kMaxRecords;
        // The list is sorted by key, so position says nothing about age and the arrival number
        // decides. Example: after 10005 arrivals with none cleared, first is 5 and records 0 to 4
        // go.
        const uint64_t first = nextArrival_ - kMaxRecords;
        std::erase_if(liveEntries, [first](const std::unique_ptr<SortableRecord>& r) { return r->arrival < first; });
        reportError(String("ranked list full, the oldest records dropped: ") + static_cast<int>(dropped));
    }
    sortRecords();
}

void MessageManager::onEventList(Message49003& message) {
    std::vector<std::unique_ptr<SortableRecord>> records;
    records.reserve(message.entries.size());
    for (std::unique_ptr<EventEntry>& entry : message.entries) {
        if (entry == nullptr) {
            continue;
        }
        auto record = std::make_unique<SortableRecord>();
        record->primary = entry->id;
        record->secondary = entry->order;
        record->c = entry->c;
        record->d = entry->d;
        record->flag = entry->flag;
        record->stamp = entry->stamp;
        // The texts are moved out, not copied, leaving the entries hollow; that is why the
        // message's list is emptied afterwards.
        record->textA = std::move(entry->textA);
        record->textB = std::move(entry->textB);
        record->textC = std::move(entry->textC);
        records.push_back(std::move(record));
    }
    message.entries.clear();
    appendRecords(std::move(records));
}

const SortableRecord* MessageManager::findLiveEntry(int32_t limit, bool byTime) const {
    const SortableRecord* best = nullptr;
    for (auto it = liveEntries.rbegin(); it != liveEntries.rend(); ++it) {
        const SortableRecord& record = **it;
        if (record.c >= limit) {
            continue;
        }
        // The strict comparison keeps the record nearest the end of the list on a tie: with orders
        // 3, 1, 1 the last one is returned.
        if (best == nullptr || (byTime ? record.stamp < best->stamp : record.secondary < best->secondary)) {
            best = &record;
        }
    }
    return best;
}

MessagePtr MessageManager::makeEventChoice(bool chooseEvent, int64_t nowSeconds) const {
    const SortableRecord* chosen = nullptr;
    if (chooseEvent) {
        chosen = findLiveEntry(11, false);
        if (chosen == nullptr) {
            // Reached only when no record has c below 11, so in effect it chooses among records
            // whose c is 11 to 14.
            chosen = findLiveEntry(15, true);
        }
    }
    if (chosen == nullptr) {
        return makeMessage<Message39003>();
    }
    // Computed in 64 bits and clamped before narrowing. Example: d 1000 at time 400 gives 600; at
    // time 1200 it gives 0 instead of -200.
    const int64_t left = std::clamp<int64_t>(static_cast<int64_t>(chosen->d) - nowSeconds, 0, INT32_MAX);
    return makeMessage<Message39003>(1, static_cast<int32_t>(left), static_cast<int32_t>(chosen->primary));
}

bool MessageManager::flipEventSort() {
    // The local order changes even if the message to the server is then refused; the result
    // reports only the send.
    setSortMode(!sortBySecondary_);
    return sendMessage(makeMessage<Message39004>(-1));
}

bool MessageManager::setEntryNote(int32_t entryId, const EntryNote& note) {
    auto found = entryNotes_.find(entryId);
    if (found != entryNotes_.end()) {
        found->second = note;
        return true;
    }
    // The limit applies to new ids only; an existing note can still be updated when the map is
    // full.
    if (entryNotes_.size() >= kMaxRecords) {
        return false;
    }
    entryNotes_.emplace(entryId, note);
    return true;
}

const MessageManager::EntryNote* MessageManager::findEntryNote(int32_t entryId) const {
    auto found = entryNotes_.find(entryId);
    return found != entryNotes_.end() ? &found->second : nullptr;
}

void MessageManager::sortRecords() {
    // std::stable_sort uses a buffer as large as the list when it can get one and merges in place when
    // it cannot, so a failed allocation only makes the sort slower.
    const bool bySecondary = sortBySecondary_;
    std::stable_sort(liveEntries.begin(), liveEntries.end(),
                     [bySecondary](const std::unique_ptr<SortableRecord>& a, const std::unique_ptr<SortableRecord>& b) {
                         // Widened to 64 bits so the subtraction cannot overflow: -2000000000
                         // minus 2000000000 does not fit in 32 bits.
                         const int64_t left = bySecondary ? a->secondary : a->primary;
                         const int64_t right = bySecondary ? b->secondary : b->primary;
                         return left - right < 0;
                     });
}

// The sort starts from the current order, so records that tie on the new key stay as the previous
// mode had arranged them.
void MessageManager::setSortMode(bool bySecondary) {
    sortBySecondary_ = bySecondary;
    sortRecords();
}

bool MessageManager::addPendingRequest(int32_t requestId) {
    for (const ReplyWait& record : replyWaits) {
        // An id already recorded counts as success even when the list is full or its reply has
        // already arrived.
        if (record.requestId == requestId) {
            return true;
        }
    }
    if (replyWaits.size() >= kMaxPendingRequests) {
        reportError(String::format("request %d not recorded: too many requests wait", requestId).c_str(), false);
        return false;
    }
    replyWaits.push_back(ReplyWait{requestId, nullptr});
    return true;
}

// The reply is taken by reference and moved from only on success, so after false the caller still
// owns it.
bool MessageManager::onRequestReply(std::unique_ptr<Message24123, MessageDeleter>& reply) {
    if (reply == nullptr) {
        return false;
    }
    for (ReplyWait& record : replyWaits) {
        if (record.requestId == reply->requestId && record.reply == nullptr) {
            record.reply = std::move(reply);
            return true;
        }
    }
    return false;
}

std::unique_ptr<Message24123, MessageDeleter> MessageManager::takeRequestReply(int32_t requestId) {
    for (auto it = replyWaits.begin(); it != replyWaits.end(); ++it) {
        if (it->requestId == requestId && it->reply != nullptr) {
            // Moved out before the erase, which destroys the record and invalidates the iterator.
            // A record still without a reply is left waiting.
            std::unique_ptr<Message24123, MessageDeleter> reply = std::move(it->reply);
            replyWaits.erase(it);
            return reply;
        }
    }
    return nullptr;
}

// The record keeps ownership, so the pointer is good only until the reply is taken or its record
// removed.
const Message24123* MessageManager::findReply(int32_t requestId) const {
    for (const ReplyWait& record : replyWaits) {
        if (record.requestId == requestId) {
            return record.reply.get(); // the first record of the id, as replies are stored
        }
    }
    return nullptr;
}

} // namespace ql
