/*
 * Stores each distinct list once and returns the stored copy's address, so lists with equal
 * contents can be compared by pointer. The intern functions hash a list, look for an equal one
 * among the entries with that hash, and store a copy only when there is none. InternedListOwner
 * never edits a stored list: each change builds a new list and interns that.
 */
#include "render/device/InternedLists.h"

#include <deque>
#include <map>
#include <memory>

#include "core/Hash.h"

namespace ql {

namespace {

struct InternedTable {
    // The indexes and the owners keep pointers to these elements. A deque leaves existing elements
    // in place on push_back; a vector could move them and break those pointers.
    std::deque<InternedObjectList> objectLists;
    std::deque<InternedStringList> stringLists;
    // Several lists may share a hash; the contents decide which one is meant.
    std::multimap<uint64_t, const InternedObjectList*> objectIndex;
    std::multimap<uint64_t, const InternedStringList*> stringIndex;
};

// The table is created on demand, so the first use after resetInternedLists starts with an empty
// one.
std::unique_ptr<InternedTable>& table() {
    static std::unique_ptr<InternedTable> instance;
    if (!instance) {
        instance = std::make_unique<InternedTable>();
    }
    return instance;
}

template <typename List>
const List* intern(std::deque<List>& storage, std::multimap<uint64_t, const List*>& index, uint64_t hash,
                   const List& list) {
    const auto [first, last] = index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (*it->second == list) {
            return it->second;
        }
    }
    storage.push_back(list);
    const List* stored = &storage.back();
    index.emplace(hash, stored);
    return stored;
}

} // namespace

uint64_t internedStringListHash(const InternedStringList& list) {
    // FNV-1a over every string's bytes in order, nothing between them: {"ab", "c"} and {"a", "bc"} share
    // a hash, and the contents comparison of intern keeps them apart.
    uint64_t h = kFnv1a64OffsetBasis;
    for (const std::string& text : list) {
        h = fnv1a64(text.data(), text.size(), h);
    }
    return h;
}

uint64_t internedObjectListHash(const InternedObjectList& list) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const InternedObject* object : list) {
        // A null object hashes as id 0. Distinct objects with equal ids only share a hash, since
        // the list comparison goes by pointer.
        const uint32_t id = object != nullptr ? object->internId() : 0;
        h = fnv1a64(&id, sizeof id, h);
    }
    return h;
}

const InternedStringList* internStringList(const InternedStringList& list) {
    InternedTable& t = *table();
    return intern(t.stringLists, t.stringIndex, internedStringListHash(list), list);
}

const InternedObjectList* internObjectList(const InternedObjectList& list) {
    InternedTable& t = *table();
    return intern(t.objectLists, t.objectIndex, internedObjectListHash(list), list);
}

void resetInternedLists() {
    table().reset();
}

void InternedListOwner::appendString(const std::string& text) {
    // Works on a copy because other owners may share the stored list: if two hold {"a"} and one
    // appends "b", the other still sees {"a"}.
    InternedStringList list = strings != nullptr ? *strings : InternedStringList();
    list.push_back(text);
    strings = internStringList(list);
}

void InternedListOwner::setSingleString(const std::string& text) {
    strings = internStringList(InternedStringList{text});
}

void InternedListOwner::appendObject(const InternedObject* object) {
    InternedObjectList list = objects != nullptr ? *objects : InternedObjectList();
    list.push_back(object);
    objects = internObjectList(list);
}

void InternedListOwner::setObjectList(const InternedObjectList& list) {
    objects = internObjectList(list);
}

} // namespace ql
