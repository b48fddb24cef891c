/*
 * Collects the parts of a snapshot and joins them once the set is complete. Each message passes
 * through take, which owns it from then on: a whole one goes straight back to the caller, a part
 * is either stored in waiting_ or, if it completes its tick, becomes the carrier of the joined
 * bytes. Either way of finishing a tick also clears the waiting parts up to that tick.
 */
#include "battle_view/state/SnapshotAssembler.h"

#include <cstring>
#include <string>

#include "core/Log.h"
#include "net/BattleMessages.h"

namespace ql {

namespace {

void discardAssembled(std::unique_ptr<Message24109>& message) {
    if (message != nullptr) {
        message->clear();
        message.reset();
    }
}

} // namespace

void SnapshotAssembler::clear() {
    for (auto& message : waiting_) {
        discardAssembled(message);
    }
    waiting_.clear();
}

// Parts wait in order of arrival, not of tick, so the whole list is scanned: dropping up to 10
// from ticks 9, 11, 10 leaves 11.
void SnapshotAssembler::dropUpTo(int32_t tick) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if ((*it)->tick <= tick) {
            discardAssembled(*it);
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<Message24109> SnapshotAssembler::take(std::unique_ptr<Message24109> message) {
    if (message == nullptr) {
        return nullptr;
    }
    if (!message->isPart) {
        dropUpTo(message->tick);
        return message;
    }
    if (!message->hasValidParts()) {
        discardAssembled(message);
        return nullptr;
    }
    const int32_t count = message->partCount();
    // These pointers only borrow from message and waiting_, so waiting_ must not change until the
    // bytes are copied.
    const Message24109* slots[Message24109::kMaxParts] = {};
    slots[message->partIndex() - 1] = message.get();
    for (const auto& waiting : waiting_) {
        // Siblings are parts of the same tick cut into as many parts; anything else cannot fill a slot.
        if (waiting->tick != message->tick || waiting->partCount() != count) {
            continue;
        }
        const int32_t index = waiting->partIndex();
        // The first part found keeps the slot. The arriving part already holds its own, so a
        // waiting duplicate of it is ignored.
        if (index >= 1 && index <= count && slots[index - 1] == nullptr) {
            slots[index - 1] = waiting.get();
        }
    }
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (slots[i] == nullptr) {
            // Erasing here leaves slots with a stale pointer if the oldest part was a sibling,
            // which is harmless only because the function returns without reading slots again.
            if (static_cast<int32_t>(waiting_.size()) >= kMaxWaiting) {
                discardAssembled(waiting_.front());
                waiting_.erase(waiting_.begin());
            }
            waiting_.push_back(std::move(message));
            return nullptr;
        }
        total += slots[i]->snapshot.present() ? slots[i]->snapshot.length : 0;
    }
    // The sum is 64-bit, so seven large lengths cannot overflow it before this test. Exactly
    // 4194304 bytes still pass.
    if (total > kMaxJoinedBytes) {
        reportError(("battle snapshot of tick " + std::to_string(message->tick) + ": its parts join to " +
                     std::to_string(total) + " bytes, dropped")
                        .c_str(),
                    true);
        dropUpTo(message->tick);
        discardAssembled(message);
        return nullptr;
    }
    std::unique_ptr<char[]> joined(new char[total > 0 ? static_cast<size_t>(total) : 1]);
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // With parts of 3 and 5 bytes, the second is copied to offset 3 and the total is 8.
        if (slots[i]->snapshot.present() && slots[i]->snapshot.length > 0) {
            std::memcpy(joined.get() + at, slots[i]->snapshot.bytes.get(), static_cast<size_t>(slots[i]->snapshot.length));
            at += static_cast<size_t>(slots[i]->snapshot.length);
        }
    }
    // This replaces the carrier's own part bytes, so it has to follow the copy loop.
    message->snapshot.bytes = std::move(joined);
    message->snapshot.length = static_cast<int32_t>(total);
    message->isPart = false;
    message->partInfo = 0;
    dropUpTo(message->tick);
    return message;
}

} // namespace ql
