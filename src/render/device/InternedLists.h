#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shared read-only lists of strings and of object pointers, each distinct list stored once: owners with
// equal lists hold the same pointer. Lists live until resetInternedLists. Not thread-safe: intern from one
// thread at a time.

namespace ql {

// What an object list is hashed by.
class InternedObject {
public:
    virtual ~InternedObject() = default;
    virtual uint32_t internId() const = 0;
};

using InternedStringList = std::vector<std::string>;
using InternedObjectList = std::vector<const InternedObject*>;

const InternedStringList* internStringList(const InternedStringList& list);
const InternedObjectList* internObjectList(const InternedObjectList& list);
// Drops every interned list; pointers held by owners are invalid afterwards.
void resetInternedLists();
// The hashes the lists are indexed by (FNV-1a 64 over each string's u64 length and bytes, or over the
// objects' ids).
uint64_t internedStringListHash(const InternedStringList& list);
uint64_t internedObjectListHash(const InternedObjectList& list);

// An owner of one interned string list and one interned object list.
struct InternedListOwner {
    const InternedStringList* strings = nullptr;
    const InternedObjectList* objects = nullptr;

    void appendString(const std::string& text);
    void setSingleString(const std::string& text);
    void appendObject(const InternedObject* object);
    void setObjectList(const InternedObjectList& list);
};

} // namespace ql
