#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/FieldTable.h"

// The server's message list (23458) kept in groups of consecutive entries from one sender, so that the
// list screens show threads. An entry's sender is the key of its links block (two 64-bit halves), not the
// ids of its sender block. A full list replaces every group; an incremental one puts each run of one
// sender in front of that sender's first group (newest first), or as a new group in front of all. Entries
// without a sender never join a group. Every update, and every entry-state update (23459), counts a change
// the screens compare with what they showed. Main thread only.

namespace ql {

class CatalogueMessage;

struct MessageGroup {
    int64_t createdAt = 0; // monotonic ticks
    std::vector<std::unique_ptr<FieldRecord>> entries; // display order
};

class GroupedMessageList {
public:
    // Beyond this many entries in all groups, the oldest (the last of the last group) are dropped.
    static constexpr size_t kMaxEntries = 20000;

    GroupedMessageList() { clear(); }

    void clear() { groups_.reset(); }
    // Takes the message's entries (the message keeps an empty list), except for an incremental update
    // before the first full list, which is ignored.
    void applyUpdate(CatalogueMessage& message);
    void applyUpdate(bool fullList, std::vector<FieldRecord>& entries);
    // An entry-state update (23459): the first entry, group by group and entry by entry, whose two stamps
    // (stampA, stampB) equal the ids takes the state (valueH) and has a state (flagD) when it is 0 or
    // more; a change is counted. False, nothing changed, when no entry has those ids.
    bool applyEntryState(int64_t first, int64_t second, int32_t state);

    bool hasGroups() const { return groups_ != nullptr; }
    size_t groupCount() const { return groups_ != nullptr ? groups_->size() : 0; }
    const MessageGroup& group(size_t index) const { return *(*groups_)[index]; }
    size_t entryCount() const;

    // Both entries have a links key and both halves of the keys are equal.
    static bool sameSender(const FieldRecord& a, const FieldRecord& b);

    int32_t changeCount = 0;
    bool flag = false;

private:
    void capEntries();
    std::unique_ptr<std::vector<std::unique_ptr<MessageGroup>>> groups_;
};

// The global list, created on first use.
GroupedMessageList& getGroupedMessageList();
// Null when it was not created.
GroupedMessageList* findGroupedMessageList();
void deleteGroupedMessageList();

} // namespace ql
