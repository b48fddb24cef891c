/*
 * Holds a player's state in memory, moves it to and from a byte stream, and tells a listener about
 * changes made through the list and balance operations. List access passes through an index check,
 * and row lookups share one search that scans short lists and keeps a lazily extended hash index
 * for long ones. Code that removes or replaces entries must therefore drop that index in the same
 * step. Encoding fixes the field order that decoding repeats, and the checksum and the copy are
 * both built on it. Levels, grades and purchase checks are thin layers over the numbered lists and
 * balances.
 */
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"

#include "core/BitUtils.h"
#include "core/ByteStream.h"
#include "core/ByteStreamCopy.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/Table05Data.h"
#include "home/HomeWire.h"

namespace ql {

using home_wire::ok;

namespace {

// Shared by all states in the process. The setter swaps null for the default rule, so this pointer
// stays callable.
RowCapLookup gRowCapLookup = &tableFiveRowCap;

// Returned by reference for a bad list index, so it needs static lifetime.
const std::vector<PlayerStateEntry> kNoEntries;

} // namespace

// A listener is installed from the start, so the methods below can notify without a null check.
PlayerState::PlayerState() : listener_(std::make_unique<NullPlayerStateListener>()) {
    for (auto& list : lists_) {
        list.reserve(8);
    }
}

PlayerState::~PlayerState() = default;

// The sum is formed in 64 bits and then clamped, so 2147483647 + 1 stays 2147483647.
int32_t PlayerState::saturatingAdd(int32_t a, int32_t b) {
    return saturateToInt32(static_cast<int64_t>(a) + b);
}

void PlayerState::setRowCapLookup(RowCapLookup lookup) {
    gRowCapLookup = lookup != nullptr ? lookup : &tableFiveRowCap;
}

// The old listener hears onDetach while it is still alive, and is deleted before the new one moves
// in. Giving the current listener again must not reach that path: two unique_ptrs would own one
// object, and it would be deleted while still in use.
void PlayerState::setListener(std::unique_ptr<PlayerStateListener> listener) {
    if (listener != nullptr && listener.get() == listener_.get()) {
        (void)listener.release(); // already ours: the one owner stays listener_
        return;
    }
    if (listener_ != nullptr) {
        listener_->onDetach();
    }
    listener_.reset();
    listener_ = listener != nullptr ? std::move(listener) : std::make_unique<NullPlayerStateListener>();
}

// Resets the player's data without list notifications. The owner and the second base are left as
// they are, so a state can be emptied and decoded again under the same logic.
void PlayerState::release() {
    for (int i = 0; i < kListCount; ++i) {
        lists_[static_cast<size_t>(i)].clear();
        dropIndex(i);
    }
    playerId = accountId = thirdId = LongId();
    name = String();
    flag = false;
    option = -1;
    baseInt = balance = paidBalance = counterC = counterD = grantedTotal = 0;
    countersEtoJ.fill(0);
    counterK = counterL = counterM = counterN = lastGrantValue = counterO = 0;
    extra.reset();
    note.reset();
    listener_ = std::make_unique<NullPlayerStateListener>();
}

// The write order is the format: decode reads the same fields in the same sequence, so a change
// here needs its twin there, and it also changes the checksum. baseInt, the owner and the second
// base are not written, so they have no influence on the checksum.
void PlayerState::encode(ChecksumSink& stream) const {
    home_wire::writeCompactLongId(stream, playerId);
    home_wire::writeCompactLongId(stream, accountId);
    home_wire::writeCompactLongId(stream, thirdId);
    stream.writeString(name);
    stream.writeBoolean(flag);
    stream.writeInt(option);
    stream.writeVarInt(kListCount);
    for (const auto& list : lists_) {
        stream.writeVarInt(static_cast<int32_t>(list.size()));
        for (const PlayerStateEntry& entry : list) {
            stream.writeDataReference(entry.row);
            stream.writeVarInt(entry.position);
            stream.writeVarInt(entry.value);
        }
    }
    for (int32_t value : {balance, paidBalance, counterC, counterD, grantedTotal}) {
        stream.writeVarInt(value);
    }
    for (int32_t value : countersEtoJ) {
        stream.writeVarInt(value);
    }
    stream.writeVarInt(counterK);
    stream.writeVarInt(counterL);
    // The format has no marker for an absent record, so a default one with value 0 is written.
    // After a round trip the state therefore holds a record of 0 where it had none.
    if (extra != nullptr) {
        extra->encode(stream);
    } else {
        PlayerExtraRecord().encode(stream);
    }
    stream.writeVarInt(counterM);
    stream.writeStringReference(note.get());
    stream.writeVarInt(counterN);
    stream.writeVarInt(lastGrantValue);
    stream.writeVarInt(counterO);
}

// Overwrites the fields directly and sends no change notifications.
void PlayerState::decode(ByteStream& stream) {
    playerId = home_wire::readCompactLongId(stream);
    accountId = home_wire::readCompactLongId(stream);
    thirdId = home_wire::readCompactLongId(stream);
    name = stream.readString(kMaxNameLength);
    flag = stream.readBoolean();
    option = stream.readInt();
    const int32_t listCount = stream.readVarInt();
    if (ok(stream) && listCount != kListCount) {
        reportError(String::format("PlayerState: %d lists received, %d expected", listCount, kListCount).c_str(),
                    false);
    }
    // The indexes must go before the lists are refilled. The size test in findInList notices only
    // a list that became shorter; a new list of equal or greater length would be searched with the
    // old positions.
    for (int i = 0; i < kListCount; ++i) {
        dropIndex(i);
    }
    for (auto& list : lists_) {
        list.clear();
        const int32_t count = home_wire::readListCount(stream);
        list.reserve(static_cast<size_t>(count));
        // The loop also ends when the stream fails, so a large count in a truncated message does
        // not append entries made from failed reads.
        for (int32_t i = 0; i < count && ok(stream); ++i) {
            PlayerStateEntry entry;
            entry.row = stream.readDataReference();
            entry.position = stream.readVarInt();
            entry.value = stream.readVarInt();
            list.push_back(entry);
        }
    }
    // The order of these pointers must match the value list in encode.
    for (int32_t* value : {&balance, &paidBalance, &counterC, &counterD, &grantedTotal}) {
        *value = stream.readVarInt();
    }
    for (int32_t& value : countersEtoJ) {
        value = stream.readVarInt();
    }
    counterK = stream.readVarInt();
    counterL = stream.readVarInt();
    extra = PlayerExtraRecord::decode(stream);
    counterM = stream.readVarInt();
    note = stream.readStringPointer(home_wire::kMaxText);
    counterN = stream.readVarInt();
    lastGrantValue = stream.readVarInt();
    counterO = stream.readVarInt();
}

void PlayerExtraRecord::encode(ChecksumSink& stream) const {
    stream.writeVarInt(value);
}

std::unique_ptr<PlayerExtraRecord> PlayerExtraRecord::decode(ByteStream& stream) {
    return std::make_unique<PlayerExtraRecord>(stream.readVarInt());
}

uint32_t PlayerState::checksum() const {
    ChecksumSink sink;
    encode(sink);
    return sink.getChecksum();
}

// The copy carries only what encode writes. It starts with the default listener, no owner and a
// baseInt of 0.
std::unique_ptr<PlayerState> PlayerState::clone() const {
    return copyViaByteStream(*this);
}

bool PlayerState::checkListIndex(int list) {
    if (list >= 0 && list < kListCount) {
        return true;
    }
    reportError(String::format("PlayerState: no list %d", list).c_str(), true);
    return false;
}

std::vector<PlayerStateEntry>* PlayerState::listAt(int list) {
    return checkListIndex(list) ? &lists_[static_cast<size_t>(list)] : nullptr;
}

// A bad index is reported and reads as an empty list, so the readers built on this return their
// "not found" results without checks of their own.
const std::vector<PlayerStateEntry>& PlayerState::getList(int list) const {
    return checkListIndex(list) ? lists_[static_cast<size_t>(list)] : kNoEntries;
}

// Returns the row's first position, or -1. Up to 16 entries are scanned directly. Longer lists use
// the hash index, which catches up on entries appended since the last lookup: if 20 were indexed
// and the list now has 23, only positions 20 to 22 are added. The index is mutable because this
// const lookup extends it.
int PlayerState::findInList(int list, const GameData* row) const {
    const std::vector<PlayerStateEntry>& entries = getList(list);
    if (entries.size() <= kLinearSearch) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].row == row) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    auto& index = rowIndex_[static_cast<size_t>(list)];
    size_t& done = indexedCount_[static_cast<size_t>(list)];
    // More indexed entries than the list holds means it has shrunk, so the index is rebuilt from
    // the start.
    if (done > entries.size()) {
        index.clear();
        done = 0;
    }
    for (; done < entries.size(); ++done) {
        // try_emplace keeps an existing key, so a duplicate row maps to its first position, just
        // as in the linear scan.
        index.try_emplace(entries[done].row, static_cast<int>(done));
    }
    const auto it = index.find(row);
    return it != index.end() ? it->second : -1;
}

void PlayerState::dropIndex(int list) {
    rowIndex_[static_cast<size_t>(list)].clear();
    indexedCount_[static_cast<size_t>(list)] = 0;
}

// The pointer goes into the vector's storage, so it must not be used after an append or erase on
// that list.
PlayerStateEntry* PlayerState::entryFor(int list, const GameData* row) {
    const int i = findInList(list, row);
    return i >= 0 ? &lists_[static_cast<size_t>(list)][static_cast<size_t>(i)] : nullptr;
}

// A missing row and a stored 0 look the same here; findInList tells them apart.
int32_t PlayerState::getListValue(int list, const GameData* row) const {
    const int i = findInList(list, row);
    return i >= 0 ? lists_[static_cast<size_t>(list)][static_cast<size_t>(i)].value : 0;
}

// Stores the value without applying the cap rule. The old value is read before the write, to
// notify only on a difference. A missing row counts as 0, so storing 0 for it appends an entry
// silently.
void PlayerState::setListValue(int list, const GameData* row, int32_t value, int reason) {
    std::vector<PlayerStateEntry>* entries = listAt(list);
    if (entries == nullptr) {
        return;
    }
    const int32_t before = getListValue(list, row);
    if (PlayerStateEntry* entry = entryFor(list, row)) {
        entry->value = value;
    } else {
        entries->push_back({value, row, -1});
    }
    if (before != value) {
        listener_->onListValueChanged(list, row, value, reason, 0, 0, nullptr, -1);
    }
}

// A delta of 0 changes nothing and notifies nobody; any other delta creates a missing entry and
// notifies, even if the cap leaves the value unchanged. The cap applies only to increases without
// noCap. With a maximum of 100, a held 90 and a delta of 30, a hard cap stores 100 and returns 10,
// while a soft cap stores 120 and returns 30. Starting at 100, both return 0.
int32_t PlayerState::addToList(int list, const GameData* row, int32_t delta, int reason, bool noCap,
                               int32_t callerInt, const GameData* callerRow, int64_t callerValue) {
    std::vector<PlayerStateEntry>* entries = listAt(list);
    if (entries == nullptr || delta == 0) {
        return 0;
    }
    PlayerStateEntry* entry = entryFor(list, row);
    if (entry == nullptr) {
        entries->push_back({0, row, -1});
        // Taken after the append, which may have moved the vector's storage.
        entry = &entries->back();
    }
    const int32_t old = entry->value;
    int64_t wanted = static_cast<int64_t>(old) + delta;
    int32_t applied = delta;
    if (delta > 0 && !noCap && gRowCapLookup != nullptr) {
        const RowCap cap = gRowCapLookup(row);
        if (cap.maximum > 0) {
            if (!cap.soft) {
                if (wanted > cap.maximum) {
                    wanted = old > cap.maximum ? old : cap.maximum; // never lowered by an increase
                }
                applied = static_cast<int32_t>(wanted - old);
            } else if (old >= cap.maximum) {
                wanted = old;
                applied = 0;
            }
        }
    }
    const int32_t stored = saturateToInt32(wanted);
    entry->value = stored;
    int32_t unapplied = 0;
    // Tells the listener how much of an increase was lost. In the hard cap case of 90 + 30 with
    // maximum 100, 10 was gained, so 20 is reported. The inner maximum keeps a decrease from
    // counting as a gain, and the outer one makes its loss 0.
    if (stored != static_cast<int64_t>(old) + delta) {
        const int64_t gained = static_cast<int64_t>(stored) - old;
        unapplied = saturateToInt32(maxInt64(0, static_cast<int64_t>(delta) - maxInt64(0, gained)));
    }
    listener_->onListValueChanged(list, row, stored, reason, callerInt, unapplied, callerRow, callerValue);
    return applied;
}

void PlayerState::clearList(int list, int reason) {
    std::vector<PlayerStateEntry>* entries = listAt(list);
    if (entries == nullptr) {
        return;
    }
    entries->clear();
    // Dropped before the listener is called, so a lookup from inside the notification sees the
    // emptied list.
    dropIndex(list);
    listener_->onListCleared(list, *entries, reason, 0);
}

int PlayerState::getListLength(int list) const {
    return static_cast<int>(getList(list).size());
}

int32_t PlayerState::getListValueAt(int list, int position) const {
    const std::vector<PlayerStateEntry>& entries = getList(list);
    return position >= 0 && position < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(position)].value
                                                                         : 0;
}

void PlayerState::pushQueue(int list, int32_t value, int reason) {
    std::vector<PlayerStateEntry>* entries = listAt(list);
    if (entries == nullptr) {
        return;
    }
    // The size is read before the append, so the first entry gets position 0. Queue entries have
    // no row, so they are reached by position and not by row lookup.
    entries->push_back({value, nullptr, static_cast<int32_t>(entries->size())});
    listener_->onListChanged(list, reason);
}

int32_t PlayerState::popQueue(int list, int reason) {
    std::vector<PlayerStateEntry>* entries = listAt(list);
    if (entries == nullptr) {
        return 0;
    }
    if (entries->empty()) {
        reportError(String::format("PlayerState: queue %d is empty", list).c_str(), true);
        return 0;
    }
    const int32_t value = entries->front().value;
    // Erasing the front shifts the remaining entries, so the index is dropped and the stored
    // positions are lowered: 1, 2 become 0, 1. Each pop costs time proportional to the queue's
    // length.
    entries->erase(entries->begin());
    dropIndex(list);
    for (PlayerStateEntry& entry : *entries) {
        --entry.position;
    }
    listener_->onListCleared(list, *entries, reason, 0);
    return value;
}

// List 5 stores the level minus one, so a character without an entry is at level 1 and a stored 8
// means level 9.
int32_t PlayerState::getLevel(const GameData* row) const {
    return saturatingAdd(getListValue(5, row), 1);
}

void PlayerState::setLevel(const GameData* row, int32_t level) {
    setListValue(5, row, saturatingAdd(level, -1), 0);
}

int32_t PlayerState::getGrade(const GameData* row) const {
    return getListValue(7, row) & 0xF;
}

// The whole upper four bits must equal 0x10: 0x13 has the flag, 0x33 does not.
bool PlayerState::hasStateFlag(const GameData* row) const {
    return findInList(7, row) >= 0 && (getListValue(7, row) & 0xF0) == 0x10;
}

// Only the low four bits of n are used. With 0x13 stored, n = 5 gives 0x15, so the flag survives a
// grade change.
void PlayerState::setPackedValue(const GameData* row, int32_t n, int reason) {
    const int32_t v = getListValue(7, row);
    setListValue(7, row, (v & ~0xF) | (n & 0xF), reason);
}

// Needs a positive stored value. It replaces the whole 0xF0 group and keeps the grade: 0x73
// switched on becomes 0x13, and 0x13 switched off becomes 0x03.
void PlayerState::setGradeFlag(const GameData* row, bool on) {
    const int32_t v = getListValue(7, row);
    if (v <= 0) {
        reportError("PlayerState: no grade to flag", true);
        return;
    }
    setListValue(7, row, (on ? 0x10 : 0) | (v & ~0xF0), 0);
}

void PlayerState::addPremiumPurchased(int32_t amount, int32_t a, int32_t b) {
    if (amount == 0) {
        return;
    }
    if (amount < 0) {
        reportError(String::format("PlayerState: negative purchase %d", amount).c_str(), true);
    }
    balance = saturatingAdd(balance, amount);
    paidBalance = saturatingAdd(paidBalance, amount);
    listener_->onPremiumAdded(amount, a, b);
}

// Earned currency raises the spendable balance and the granted total but not the paid balance,
// which is how the two origins stay distinguishable.
void PlayerState::addPremiumEarned(int32_t amount, int32_t a, int32_t b, int32_t source) {
    if (amount == 0) {
        return;
    }
    balance = saturatingAdd(balance, amount);
    grantedTotal = saturatingAdd(grantedTotal, amount);
    listener_->onPremiumEarned(amount, a, b, source);
}

// Paid currency is used up first and stops at 0: with a balance of 100 of which 30 is paid,
// spending 50 leaves 50 and 0. The total balance has no such floor; a negative result is kept and
// reported, so callers check affordability beforehand.
void PlayerState::spendPremium(int32_t amount) {
    if (amount < 0) {
        reportError(String::format("PlayerState: negative spending %d", amount).c_str(), true);
    }
    balance = saturateToInt32(static_cast<int64_t>(balance) - amount);
    paidBalance = saturateToInt32(maxInt64(0, static_cast<int64_t>(paidBalance) - amount));
    if (balance < 0) {
        reportError(String::format("PlayerState: balance %d after spending", balance).c_str(), true);
    }
}

} // namespace ql

namespace ql {

// The listener hears twice, first the general list change from addToList and then this one. The
// new value is read back because a cap may have reduced the amount.
void PlayerState::addValue4(const GameData* row, int32_t amount, int reason) {
    const int32_t before = getValue4(row);
    addToList(4, row, amount, reason);
    listener_->onValue4Added(row, amount, before, getValue4(row), reason);
}

int32_t PlayerState::setIndexedValue(const GameData* row, const GameData* indexRow, int32_t value) {
    const int32_t index = indexRow != nullptr ? indexRow->getRowIndex() : -1;
    // Indexes 0 to 4 map to lists 10 to 14, so index 3 writes list 13. An index of 5 would land on
    // the queue list, 15.
    if (index < 0 || index > 4) {
        return index;
    }
    setListValue(10 + index, row, value, 0);
    return index;
}

// The order decides which code wins: a needed value below the price gives 3 before the mode or the
// balance is looked at. A price of 50, needed 50, mode 0 and amount 20 gives 0 with a balance of
// 20 and 2 with 19.
int PlayerState::checkPurchase(const PlayerState* state, int32_t price, int32_t needed, int mode,
                               int32_t amount, const GameData* currencyRow) {
    if (state == nullptr || price <= 0) {
        return 1;
    }
    if (needed < price) {
        return 3;
    }
    if (amount <= 0) {
        return 1;
    }
    if (mode == 0) {
        return state->getPremiumBalance() < amount ? 2 : 0;
    }
    if (mode == 3) {
        // Without a currency row nothing is held, and since the amount is positive here the answer
        // is 2.
        const int32_t held = currencyRow != nullptr ? state->getCount(currencyRow) : 0;
        return held < amount ? 2 : 0;
    }
    return 1;
}

int PlayerState::checkPurchase(const PlayerState* state, int32_t price, int32_t needed, int mode, int32_t amount) {
    return checkPurchase(state, price, needed, mode, amount, wellKnownRow(WellKnownRow::kC));
}

int32_t PlayerState::getRowACount() const {
    const GameData* row = getCachedTable05RowA();
    // The null test also matters for overload choice: getCount with a row reads list 0, while
    // getCount without arguments returns counter C.
    return row != nullptr ? getCount(row) : 0;
}

int32_t PlayerState::getRowBCount() const {
    const GameData* row = getCachedTable05RowB();
    return row != nullptr ? getCount(row) : 0;
}

int32_t PlayerState::getCachedRowCount() const {
    const GameData* row = wellKnownRow(WellKnownRow::kF);
    return row != nullptr ? getCount(row) : 0;
}

// The result is a code, not a truth value: a missing state gives 1 and an empty queue 2, so both
// are non-zero and only 0 means something is waiting.
int PlayerState::isQueueEmpty(const PlayerState* state) {
    if (state == nullptr) {
        return 1;
    }
    return state->getListLength(kQueueList) == 0 ? 2 : 0;
}

} // namespace ql
