/*
 * Files the entries of a server message into groups, one for each run of neighbouring entries with
 * the same sender, in a list created on first use. An update moves the entries out of the message,
 * splits them into runs, places each run and then trims the total from the back. groups_ stays
 * null until a full update arrives, which is how incremental updates and state changes that come
 * too early are recognised.
 */
#include "app/GroupedMessageList.h"

#include <utility>

#include "core/Time.h"
#include "net/CatalogueMessage.h"

namespace ql {

namespace {

std::unique_ptr<GroupedMessageList>& globalList() {
    static std::unique_ptr<GroupedMessageList> list;
    return list;
}

// The entry's sender record: the key of its links block (two 64-bit halves), or null without the block.
const FieldRecord* senderOf(const FieldRecord& entry) {
    const FieldValue& links = entry.at("links");
    if (!links.present || links.records.empty()) {
        return nullptr;
    }
    const FieldValue& key = links.records.front().at("key");
    return key.records.empty() ? nullptr : &key.records.front();
}

} // namespace

GroupedMessageList& getGroupedMessageList() {
    if (globalList() == nullptr) {
        globalList() = std::make_unique<GroupedMessageList>();
    }
    return *globalList();
}

GroupedMessageList* findGroupedMessageList() { return globalList().get(); }

// References taken from getGroupedMessageList dangle after this; the next call to it builds a new
// list with no groups.
void deleteGroupedMessageList() { globalList().reset(); }

// Two entries without a sender do not match, and such an entry does not even match itself. The run
// splitting relies on this.
bool GroupedMessageList::sameSender(const FieldRecord& a, const FieldRecord& b) {
    const FieldRecord* x = senderOf(a);
    const FieldRecord* y = senderOf(b);
    return x != nullptr && y != nullptr && x->number("first") == y->number("first") &&
           x->number("second") == y->number("second");
}

bool GroupedMessageList::applyEntryState(int64_t first, int64_t second, int32_t state) {
    if (groups_ == nullptr) {
        return false;
    }
    for (const auto& group : *groups_) {
        for (const std::unique_ptr<FieldRecord>& entry : group->entries) {
            if (entry->number("stampA") == first && entry->number("stampB") == second) {
                entry->setNumber("valueH", state);
                // A negative state is stored as well but clears the flag: state 0 gives flagD 1,
                // state -1 gives 0.
                entry->setNumber("flagD", state >= 0 ? 1 : 0);
                ++changeCount;
                return true;
            }
        }
    }
    return false;
}

size_t GroupedMessageList::entryCount() const {
    size_t count = 0;
    if (groups_ != nullptr) {
        for (const auto& group : *groups_) {
            count += group->entries.size();
        }
    }
    return count;
}

void GroupedMessageList::applyUpdate(CatalogueMessage& message) {
    FieldRecord& fields = message.fields();
    const bool fullList = fields.number("replace") != 0;
    if (!fullList && groups_ == nullptr) {
        ++changeCount; // ignored: the entries stay with the message
        return;
    }
    FieldValue& list = fields.at("entries");
    std::vector<FieldRecord> entries = std::move(list.records);
    list.records.clear();
    // Cleared along with the records, so the message does not claim a list it no longer has.
    list.present = false;
    applyUpdate(fullList, entries);
}

void GroupedMessageList::applyUpdate(bool fullList, std::vector<FieldRecord>& entries) {
    ++changeCount;
    if (fullList) {
        // Destroys the old groups, so a reference obtained through group() must not be kept across
        // a full update.
        clear();
        groups_ = std::make_unique<std::vector<std::unique_ptr<MessageGroup>>>();
    } else if (groups_ == nullptr) {
        return;
    }
    // One time serves all groups made by this update. A group that only gains entries keeps its
    // earlier createdAt.
    const int64_t now = getTimeTicks();
    size_t i = 0;
    while (i < entries.size()) {
        // A run: the entry and every following one with the same sender (no sender: a run of one).
        size_t end = i + 1;
        // Only neighbours are joined: in a full list, senders A, A, B, A make three groups of 2, 1
        // and 1 entries.
        if (senderOf(entries[i]) != nullptr) {
            while (end < entries.size() && sameSender(entries[i], entries[end])) {
                ++end;
            }
        }
        MessageGroup* target = nullptr;
        if (!fullList && senderOf(entries[i]) != nullptr) {
            for (auto& group : *groups_) {
                // Comparing the front entry is enough, because a group holds entries of a single
                // sender. A group without a sender is never matched.
                if (!group->entries.empty() && sameSender(*group->entries.front(), entries[i])) {
                    target = group.get();
                    break;
                }
            }
        }
        if (target != nullptr) {
            // Each entry to the front in turn: the run ends up newest first before the older entries.
            for (size_t k = i; k < end; ++k) {
                // Entries a, b put before an existing x end up as b, a, x.
                target->entries.insert(target->entries.begin(), std::make_unique<FieldRecord>(std::move(entries[k])));
            }
        } else {
            auto group = std::make_unique<MessageGroup>();
            group->createdAt = now;
            for (size_t k = i; k < end; ++k) {
                group->entries.push_back(std::make_unique<FieldRecord>(std::move(entries[k])));
            }
            // A full list keeps the message's order. In an incremental one, new senders P then Q
            // end up as Q, P, and a group that gains entries does not change its place.
            if (fullList) {
                groups_->push_back(std::move(group));
            } else {
                groups_->insert(groups_->begin(), std::move(group));
            }
        }
        i = end;
    }
    // The records left here were moved from, so the caller gets an empty vector back instead of
    // hollow entries.
    entries.clear();
    capEntries();
}

void GroupedMessageList::capEntries() {
    size_t count = entryCount();
    // Emptied groups are removed on the way, so trimming can run into the group before: at 20003
    // entries with 2 in the last group, that group goes and the one before it loses 1.
    while (count > kMaxEntries && !groups_->empty()) {
        MessageGroup& last = *groups_->back();
        if (!last.entries.empty()) {
            last.entries.pop_back();
            --count;
        }
        if (last.entries.empty()) {
            groups_->pop_back();
        }
    }
}

} // namespace ql
