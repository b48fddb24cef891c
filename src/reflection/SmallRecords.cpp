/*
 * Fills small records and edits small lists for their owners. The constructors copy the given
 * arrays element by element, so a record keeps its own elements. The list helpers change their
 * lists in place and report through a listener, a called handler or a printed message. They take
 * no locks, so callers sharing an object between threads must serialise access.
 */
#include "reflection/SmallRecords.h"

#include <cstdio>

#include "core/Log.h"

namespace ql {

EntryRecord::EntryRecord(int64_t p1, int32_t p2, int32_t p3, int64_t p4, int32_t p5)
    : a(0), b(static_cast<int32_t>(static_cast<uint64_t>(p1) & 0xFFFFFFFFu)), c(p2), d(p3), e(p4), f(0), g(p5) {}

EntryRecord::EntryRecord(int64_t p1, int32_t p2, int32_t p3, int64_t p4, int32_t p5, int32_t p6,
                         const Array<int32_t>* given)
    : a(p1), b(-1), c(p2), d(p3), e(p4), f(p5), g(p6) {
    if (given != nullptr) {
        for (int i = 0; i < given->count(); ++i) list.add(given->at(i));
    }
}

SixListRecord::SixListRecord(int32_t recordId, const Array<int32_t>& l1, const Array<int32_t>& l2,
                             const Array<int32_t>& l3, const Array<int32_t>& l4, const Array<int32_t>& l5,
                             const Array<int32_t>& l6)
    : id(recordId) {
    const Array<int32_t>* given[6] = {&l1, &l2, &l3, &l4, &l5, &l6};
    for (size_t k = 0; k < 6; ++k) {
        for (int i = 0; i < given[k]->count(); ++i) lists[k].add(given[k]->at(i));
    }
}

void EntryListSet::setListEntry(int32_t list, int32_t position, int32_t value, int32_t extra) {
    if (list < 0 || list >= kListCount || position < 0) {
        reportError(kBadListMessage, true);
        return;
    }
    std::vector<ListEntry>& entries = lists_[static_cast<size_t>(list)];
    // Position 2 in a list of one entry appends two entries, both storing position 2; a position
    // already present appends nothing and keeps its data.
    while (entries.size() <= static_cast<size_t>(position)) {
        entries.push_back(ListEntry{0, nullptr, position});
    }
    entries[static_cast<size_t>(position)].value = value;
    if (listener != nullptr) listener->onListChanged(list, entries, extra, 0);
}

int32_t countWithValue(const std::vector<ValuedItem>& items, int32_t v) {
    int32_t n = 0;
    for (const ValuedItem& item : items) {
        if (item.value == v) ++n;
    }
    return n;
}

bool CursorList::removeFirstWithValue(int32_t value) {
    for (cursor_ = values_.begin(); cursor_ != values_.end(); ++cursor_) {
        if (*cursor_ == value) {
            std::fputs(kRemovedMessage, stdout);
            values_.erase(cursor_);
            // The erase invalidates the cursor, so it must be set again before anyone compares it.
            // If that was the last node, the cursor is at the first and the end position at once.
            cursor_ = values_.begin();
            return true;
        }
    }
    return false;
}

int32_t printStoredNotice() {
    std::fprintf(stderr, "%s\n", kStoredNotice);
    return 0;
}

void TextMapRecord::setText(int32_t key, const char* text) { texts[key] = text != nullptr ? text : ""; }

void HandlerList::runHandlers(void* arg, int32_t kind) {
    // The number of rounds is fixed before any handler runs, so entries added meanwhile do not
    // extend it. With three entries and no removals, the front entry is called three times.
    const size_t rounds = handlers.size();
    for (size_t i = 0; i < rounds && !handlers.empty(); ++i) {
        HandlerEntry* entry = handlers.front();
        HandlerEntry::Function function = nullptr;
        switch (kind) {
        case 0: function = entry->first; break;
        case 1: function = entry->second; break;
        case 2: function = entry->third; break;
        // This continue moves on to the next round of the for loop, so a bad kind prints once per
        // round and calls nothing.
        default: std::fputs(kBadKindMessage, stdout); continue;
        }
        if (function != nullptr) function(entry, arg);
    }
}

} // namespace ql
