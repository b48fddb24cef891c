#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/Array.h"

// Small records and list helpers that other subsystems keep as members: an entry record with three ways of
// construction, a record of six int lists, a set of 17 entry lists with a change listener, item lists counted
// by value, a list with a cursor, a chain of keyed nodes looked up in a map, records with an int-to-text map,
// a handler list, and a stored notice printer. None keeps state of its own.

namespace ql {

// {a, b, c, d, e, f, g, an owned list, two 64-bit members that always start at 0}.
struct EntryRecord {
    int64_t a = 0;
    int32_t b = -1;
    int32_t c = 0;
    int32_t d = 0;
    int64_t e = 0;
    int32_t f = 0;
    int32_t g = 0;
    Array<int32_t> list;
    int64_t extra1 = 0;
    int64_t extra2 = 0;

    EntryRecord() = default;
    // a 0, b the low 32 bits of p1, c p2, d p3, e p4, f 0, g p5.
    EntryRecord(int64_t p1, int32_t p2, int32_t p3, int64_t p4, int32_t p5);
    // a p1, b -1, c p2, d p3, e p4, f p5, g p6, the list a copy of `given` when there is one.
    EntryRecord(int64_t p1, int32_t p2, int32_t p3, int64_t p4, int32_t p5, int32_t p6, const Array<int32_t>* given);
};

// An id and six int lists filled from the given ones in order; its other list starts empty.
struct SixListRecord {
    int32_t id = 0;
    std::array<Array<int32_t>, 6> lists;
    Array<int32_t> others;

    SixListRecord(int32_t id, const Array<int32_t>& l1, const Array<int32_t>& l2, const Array<int32_t>& l3,
                  const Array<int32_t>& l4, const Array<int32_t>& l5, const Array<int32_t>& l6);
};

// 17 lists of entries {value, data, position} and a listener told of every change.
struct ListEntry {
    int32_t value = 0;
    void* data = nullptr;
    int32_t position = 0;
};

class IEntryListListener {
public:
    virtual ~IEntryListListener() = default;
    // (list number, the list, extra, 0).
    virtual void onListChanged(int32_t list, const std::vector<ListEntry>& entries, int32_t extra, int32_t zero) = 0;
};

class EntryListSet {
public:
    static constexpr int32_t kListCount = 17;
    static constexpr const char* kBadListMessage = "entry lists: no such list";

    // A list outside 0 to 16 (or a negative position) is reported (error hook on) and nothing changes.
    // Otherwise the list grows up to index position with new entries {0, null, position}; the entry at
    // position takes the value; the listener, when set, gets (list, the list, extra, 0).
    void setListEntry(int32_t list, int32_t position, int32_t value, int32_t extra);

    const std::vector<ListEntry>& entries(int32_t list) const { return lists_[static_cast<size_t>(list)]; }
    IEntryListListener* listener = nullptr;

private:
    std::array<std::vector<ListEntry>, kListCount> lists_;
};

// Items with an int value: how many hold a value.
struct ValuedItem {
    int32_t value = 0;
};
int32_t countWithValue(const std::vector<ValuedItem>& items, int32_t v);

// A doubly linked list of ints with a cursor.
class CursorList {
public:
    static constexpr const char* kRemovedMessage = "list entry removed"; // 18 characters

    void append(int32_t value) { values_.push_back(value); }
    // The cursor walks from the first node; at the first node holding value the message is written to
    // standard output, the node is unlinked and freed and the cursor goes back to the first node; with no
    // match the cursor ends at the list's end and nothing is written. True when a node was removed.
    bool removeFirstWithValue(int32_t value);
    size_t count() const { return values_.size(); }
    bool cursorAtEnd() const { return cursor_ == values_.end(); }
    bool cursorAtFirst() const { return cursor_ == values_.begin(); }
    const std::list<int32_t>& values() const { return values_; }

private:
    std::list<int32_t> values_;
    std::list<int32_t>::iterator cursor_ = values_.end();
};

// The stored 69-character notice and a line end on standard error; 0.
inline constexpr const char kStoredNotice[] = "notice: this build keeps diagnostic output on; it is not for release.";
int32_t printStoredNotice();

// A node with an int key and a parent (null at the top).
struct KeyedNode {
    int32_t key = 0;
    const KeyedNode* parent = nullptr;
};
// The map's value for the node's key, else for its parent's, and so on; null when no node of the chain has
// a key in the map.
template <class V>
V* findAlongChain(const std::map<int32_t, V*>& map, const KeyedNode* node) {
    for (; node != nullptr; node = node->parent) {
        const auto it = map.find(node->key);
        if (it != map.end()) return it->second;
    }
    return nullptr;
}

// Records with an int-to-text map: setText inserts or overwrites the text of a key (a null text as empty).
struct TextMapRecord {
    std::map<int32_t, std::string> texts;
    void setText(int32_t key, const char* text);
};

// A handler entry with three functions, each called with (entry, argument).
struct HandlerEntry {
    using Function = void (*)(HandlerEntry* entry, void* arg);
    Function first = nullptr;
    Function second = nullptr;
    Function third = nullptr;
};

class HandlerList {
public:
    static constexpr const char* kBadKindMessage = "bad handler kind."; // 17 characters

    // As many times as the list has entries, each time on the list's current first entry: kind 0, 1 or 2
    // calls its first, second or third function (when set) with (entry, arg); any other kind writes the
    // message to standard output instead. A handler may take entries out of the list; the rounds stop when
    // the list is empty.
    void runHandlers(void* arg, int32_t kind);

    std::vector<HandlerEntry*> handlers;
};

} // namespace ql
