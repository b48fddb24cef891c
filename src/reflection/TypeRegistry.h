#pragma once

#include <initializer_list>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/String.h"

// The process-wide catalogue of the reflection layer: every described record type (by its 64-bit key and,
// as a second lookup, by the 32-bit hash of its name), shared use-counted entries for live reflected
// objects, listeners told of new entries, and named-value types (enumerations: names mapped to ints in
// declaration order).
//
// Registrations keep the first entry of a key or name: registering the same descriptor again does nothing
// (parents and nested types are registered over and over by the walkers); a different descriptor under a
// key or name hash already taken, a second named-value type of one name and a second value of one name are
// reported and ignored. All lookups are O(1); where several names of a named-value type answer a query
// (nameOf of a shared value, a name in another case), the first in declaration order wins. The registry locks itself: it may be used from static initialisation and from any thread.

namespace ql {

class TypeDescriptor;

// A live reflected object's shared entry. The reflection code fills `properties` and `create`.
struct RegistryEntry {
    int useCount = 1;
    uint64_t key = 0;
    std::string name;
    const TypeDescriptor* type = nullptr;
    std::map<std::string, std::shared_ptr<void>> properties;
    std::function<void*()> create;
};

class RegistryListener {
public:
    virtual ~RegistryListener();
    virtual void onEntryCreated(const std::shared_ptr<RegistryEntry>& entry) = 0;
};

// Events of the registry's callbacks.
enum RegistryEvent : int {
    kRegistryTypeRegistered = 0,
    kRegistryEntryCreated = 1,
    kRegistryEntryReleased = 2,
    kRegistryDuplicate = 3,
};
using RegistryCallback = void (*)(int event, const char* text);

// The names of one named-value type with their values and declaration indices.
class NamedValueTable {
public:
    struct Entry {
        std::string name;
        int32_t value = 0;
        int32_t index = 0; // declaration index, from 1
    };

    // The name receives the next declaration index (the counter advances on every call) and its value,
    // unless it is present already: then the first index and value stay and false is returned.
    bool add(std::string_view name, int32_t value);

    const Entry* find(std::string_view name) const;
    // The first name in name order (byte-wise) whose value equals; null when none.
    const Entry* findValue(int32_t value) const;
    // The first name in declaration order equal to `name` ignoring ASCII case; null when none.
    const Entry* findIgnoringCase(std::string_view name) const;

    // Entries in declaration order.
    const std::vector<Entry>& entries() const { return entries_; }
    int32_t nextIndex() const { return nextIndex_; }
    int count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> byName_;
    std::unordered_map<std::string, size_t> byLowerName_; // first name of each ASCII-lower-cased form
    std::unordered_map<int32_t, size_t> byValue_;         // first name in name order of each value
    int32_t nextIndex_ = 1;
};

// A named enumeration. Queries of names it does not hold give 0 (valueOf) or "" (nameOf) and a debug-log
// line; callers ask has first.
class NamedValueType {
public:
    explicit NamedValueType(std::string name) : name_(std::move(name)) {}
    virtual ~NamedValueType();

    std::string name() const { return name_; }
    // A copy of the table.
    virtual NamedValueTable values() const = 0;
    // The table itself (no copy).
    virtual const NamedValueTable& table() const = 0;
    NamedValueTable entries() const { return values(); }

    int32_t valueOf(std::string_view name) const;
    int32_t valueOf(const String& name) const { return valueOf(name.view()); }
    int32_t valueOf(const char* name) const { return valueOf(std::string_view(name != nullptr ? name : "")); }
    int32_t valueOf(const std::string& name) const { return valueOf(std::string_view(name)); }
    // The first name equal ignoring ASCII case, in declaration order, decides.
    int32_t valueOfIgnoringCase(std::string_view name) const;
    // The first name in declaration order with the value; "" when none.
    std::string nameOf(int32_t value) const;
    bool has(std::string_view name) const;
    bool hasName(std::string_view name) const { return has(name); }
    bool hasIgnoringCase(std::string_view name) const;

    // Adds a name with its value; a name already present keeps its first value and is reported.
    virtual void addValue(std::string_view name, int32_t value) = 0;

private:
    std::string name_;
};

using EnumType = NamedValueType;

class TypeRegistry {
public:
    // The process-wide registry, created on first use with the default log callback.
    static TypeRegistry& getInstance();

    TypeRegistry();
    virtual ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Registers a descriptor under its key (hash) and its name hash, then its parent and the nested types
    // of its fields already described (parents first, then fields in order). The same descriptor again
    // does nothing; another descriptor under a taken key or name hash is reported and not registered.
    virtual void registerType(const TypeDescriptor* type);
    // registerType of the nested type of every field that has one (the descriptor itself is not registered).
    virtual void registerNestedTypes(const TypeDescriptor* type);
    void registerFieldTypes(const TypeDescriptor* type) { registerNestedTypes(type); }

    // The entry of a key: an existing one gets one more use; a new one (use count 1) is told to every
    // listener in order.
    virtual std::shared_ptr<RegistryEntry> acquireEntry(const TypeDescriptor* type, const char* name, uint64_t key);
    std::shared_ptr<RegistryEntry> acquireEntryNamed(const TypeDescriptor* type, const String& name, uint64_t key);
    // One use less; at 0 the entry leaves the registry. A key without entry is reported.
    virtual void releaseEntry(uint64_t key);
    std::shared_ptr<RegistryEntry> findEntry(uint64_t key) const;
    int entryCount() const;

    virtual void addListener(RegistryListener* listener);    // appended, not owned, no duplicate test
    virtual void removeListener(RegistryListener* listener); // the first equal pointer is erased

    // Lookups (null when absent).
    virtual const TypeDescriptor* findType(uint64_t key) const;
    const TypeDescriptor* findTypeByNameHash(uint32_t nameHash) const;
    const TypeDescriptor* findTypeByName(const char* name) const;
    // Every registered type in registration order.
    std::vector<const TypeDescriptor*> types() const;
    int typeCount() const;

    // Event log callbacks (plain functions), called with the registry locked.
    void addCallback(RegistryCallback callback);
    void removeCallback(RegistryCallback callback);
    // The callback every registry starts with: prints the event's line on standard output.
    static void defaultLogCallback(int event, const char* text);

    // Named-value types, keyed by fnv1a32 of the name. registerNamedValues creates an empty type, or
    // returns the one already registered under the name's hash (a second registration is reported).
    NamedValueType* registerNamedValues(std::string_view name);
    NamedValueType* registerEnum(std::string_view name) { return registerNamedValues(name); }
    bool hasNamedValues(std::string_view name) const;
    bool contains(std::string_view name) const { return hasNamedValues(name); }
    NamedValueType* findNamedValues(std::string_view name) const;

private:
    void notify(int event, const char* text) const;
    void registerTypeLocked(const TypeDescriptor* type);

    mutable std::recursive_mutex mutex_;
    std::unordered_map<uint64_t, std::unique_ptr<NamedValueType>> namedValues_;
    std::vector<RegistryListener*> listeners_;
    std::vector<const TypeDescriptor*> types_;
    std::unordered_map<uint64_t, const TypeDescriptor*> typesByKey_;
    std::unordered_map<uint32_t, const TypeDescriptor*> typesByNameHash_;
    std::vector<std::shared_ptr<RegistryEntry>> entries_;
    std::unordered_map<uint64_t, std::shared_ptr<RegistryEntry>> entriesByKey_;
    std::vector<RegistryCallback> callbacks_;
};

// The process-wide registry (TypeRegistry::getInstance).
TypeRegistry& getTypeRegistry();

// One name and value of a named-value type registered at load.
struct NamedValueEntry {
    const char* name;
    int32_t value;
};
// Registers a named-value type in the process-wide registry with its values in declaration order, unless a
// type is already registered under the name's hash: then nothing is added (the earlier type keeps its
// values) and nothing is reported. The type registered under the name afterwards, or null when the hash
// belongs to a type of another name. Meant for static initialisers: the registry is ready before main.
NamedValueType* registerNamedValuesAtLoad(std::string_view name, std::initializer_list<NamedValueEntry> values);
// Deletes the process-wide registry when it exists; the next getInstance creates a new one.
void destroyTypeRegistry();

} // namespace ql
