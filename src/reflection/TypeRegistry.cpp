#include "reflection/TypeRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Hash.h"
#include "core/Log.h"
#include "reflection/ReflectionTexts.h"
#include "reflection/TypeDescriptor.h"

namespace ql {

namespace texts = reflection_texts;

namespace {

uint32_t nameHashOf(std::string_view name) {
    const std::string text(name); // zero-terminated: the hash covers the terminator
    return fnv1a32(text.c_str(), text.size());
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCopy(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = lowerAscii(c);
    }
    return lowered;
}

class NamedValueTypeImpl final : public NamedValueType {
public:
    explicit NamedValueTypeImpl(std::string name) : NamedValueType(std::move(name)) {}

    NamedValueTable values() const override { return table_; }
    const NamedValueTable& table() const override { return table_; }

    void addValue(std::string_view valueName, int32_t value) override {
        table_.add(valueName, value); // a name added again keeps its first value, silently
    }

private:
    NamedValueTable table_;
};

// The process-wide registry: created on first use, deleted only by destroyTypeRegistry. Both objects are
// constant-initialised, so registrations from static initialisers of any unit find them ready.
std::mutex gInstanceMutex;
TypeRegistry* gInstance = nullptr;

} // namespace

// --- NamedValueTable ---

bool NamedValueTable::add(std::string_view name, int32_t value) {
    const int32_t index = nextIndex_++;
    std::string key(name);
    if (byName_.count(key) != 0) {
        return false;
    }
    const size_t position = entries_.size();
    entries_.push_back(Entry{key, value, index});
    byLowerName_.emplace(lowerCopy(key), position);
    auto [slot, added] = byValue_.emplace(value, position);
    if (!added && key < entries_[slot->second].name) {
        slot->second = position; // the value answers with its first name in name order
    }
    byName_.emplace(std::move(key), position);
    return true;
}

const NamedValueTable::Entry* NamedValueTable::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it != byName_.end() ? &entries_[it->second] : nullptr;
}

const NamedValueTable::Entry* NamedValueTable::findValue(int32_t value) const {
    auto it = byValue_.find(value);
    return it != byValue_.end() ? &entries_[it->second] : nullptr;
}

const NamedValueTable::Entry* NamedValueTable::findIgnoringCase(std::string_view name) const {
    auto it = byLowerName_.find(lowerCopy(name));
    return it != byLowerName_.end() ? &entries_[it->second] : nullptr;
}

// --- NamedValueType ---

NamedValueType::~NamedValueType() = default;

int32_t NamedValueType::valueOf(std::string_view valueName) const {
    if (const NamedValueTable::Entry* entry = table().find(valueName)) {
        return entry->value;
    }
    const std::string text(valueName);
    debugLog(String::format(texts::kUnknownValueName, name_.c_str(), text.c_str()));
    return 0;
}

int32_t NamedValueType::valueOfIgnoringCase(std::string_view valueName) const {
    if (const NamedValueTable::Entry* entry = table().findIgnoringCase(valueName)) {
        return entry->value;
    }
    const std::string text(valueName);
    debugLog(String::format(texts::kUnknownValueName, name_.c_str(), text.c_str()));
    return 0;
}

std::string NamedValueType::nameOf(int32_t value) const {
    if (const NamedValueTable::Entry* entry = table().findValue(value)) {
        return entry->name;
    }
    debugLog(String::format(texts::kUnknownValue, name_.c_str(), value));
    return std::string();
}

bool NamedValueType::has(std::string_view valueName) const {
    return table().find(valueName) != nullptr;
}

bool NamedValueType::hasIgnoringCase(std::string_view valueName) const {
    return table().findIgnoringCase(valueName) != nullptr;
}

// --- RegistryListener ---

RegistryListener::~RegistryListener() = default;

// --- TypeRegistry ---

TypeRegistry& TypeRegistry::getInstance() {
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (gInstance == nullptr) {
        gInstance = new TypeRegistry();
    }
    return *gInstance;
}

TypeRegistry& getTypeRegistry() {
    return TypeRegistry::getInstance();
}

NamedValueType* registerNamedValuesAtLoad(std::string_view name, std::initializer_list<NamedValueEntry> values) {
    TypeRegistry& registry = getTypeRegistry();
    if (!registry.contains(name)) {
        NamedValueType* type = registry.registerEnum(name);
        for (const NamedValueEntry& entry : values) {
            type->addValue(entry.name, entry.value);
        }
    }
    return registry.findNamedValues(name);
}

namespace {

// The forms of a described stream (StreamForm), by name, registered before main.
[[maybe_unused]] NamedValueType* const kTypeRegistryStreamForms =
    registerNamedValuesAtLoad("StreamForm", {{"compact", 0}, {"plain", 1}, {"marked", 2}});

} // namespace

void destroyTypeRegistry() {
    TypeRegistry* registry = nullptr;
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        registry = gInstance;
        gInstance = nullptr;
    }
    delete registry;
}

TypeRegistry::TypeRegistry() {
    callbacks_.push_back(&TypeRegistry::defaultLogCallback);
}

TypeRegistry::~TypeRegistry() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    removeCallback(&TypeRegistry::defaultLogCallback);
    entriesByKey_.clear();
    entries_.clear();
    callbacks_.clear();
    typesByNameHash_.clear();
    typesByKey_.clear();
    types_.clear();
    listeners_.clear();
    namedValues_.clear();
}

void TypeRegistry::defaultLogCallback(int event, const char* text) {
    std::string label(texts::kRegistryLogPrefix);
    if (event >= 0 && event < 4) {
        label += texts::kRegistryEventLabels[event];
    }
    const String line = String::format(texts::kRegistryLineFormat, label.c_str(), text != nullptr ? text : "");
    std::puts(line.c_str());
}

void TypeRegistry::notify(int event, const char* text) const {
    for (RegistryCallback callback : callbacks_) {
        callback(event, text);
    }
}

void TypeRegistry::addCallback(RegistryCallback callback) {
    if (callback == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callbacks_.push_back(callback);
}

void TypeRegistry::removeCallback(RegistryCallback callback) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(callbacks_.begin(), callbacks_.end(), callback);
    if (it != callbacks_.end()) {
        callbacks_.erase(it);
    }
}

void TypeRegistry::registerType(const TypeDescriptor* type) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    registerTypeLocked(type);
}

void TypeRegistry::registerTypeLocked(const TypeDescriptor* type) {
    if (type == nullptr) {
        return;
    }
    const char* name = type->name != nullptr ? type->name : "";
    auto byKey = typesByKey_.find(type->hash);
    if (byKey != typesByKey_.end()) {
        if (byKey->second != type) {
            const String message = String::format(texts::kDuplicateTypeKey, name, static_cast<unsigned long long>(type->hash),
                                                  byKey->second->name != nullptr ? byKey->second->name : "");
            notify(kRegistryDuplicate, message.c_str()); // told to the callbacks only
        }
        return;
    }
    const uint32_t nameHash = fnv1a32(name, std::strlen(name));
    types_.push_back(type);
    const String line = String::format(texts::kRegisteredTypeFormat, static_cast<unsigned long long>(type->hash), name);
    notify(kRegistryTypeRegistered, line.c_str());
    typesByKey_.emplace(type->hash, type);
    typesByNameHash_.emplace(nameHash, type); // a name hash held by another type keeps that one
    if (type->parentHash != 0 && type->parent != nullptr) {
        registerTypeLocked(type->parent);
    }
    if (type->fields != nullptr) {
        for (const FieldDescriptor* field = type->fields; field->name != nullptr; ++field) {
            if (field->nestedType != nullptr) {
                registerTypeLocked(field->nestedType);
            }
        }
    }
}

void TypeRegistry::registerNestedTypes(const TypeDescriptor* type) {
    if (type == nullptr || type->fields == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const FieldDescriptor* field = type->fields; field->name != nullptr; ++field) {
        if (field->nestedType != nullptr) {
            registerTypeLocked(field->nestedType);
        }
    }
}

std::shared_ptr<RegistryEntry> TypeRegistry::acquireEntry(const TypeDescriptor* type, const char* name, uint64_t key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = entriesByKey_.find(key);
    if (found != entriesByKey_.end()) {
        ++found->second->useCount;
        return found->second;
    }
    auto entry = std::make_shared<RegistryEntry>();
    entry->key = key;
    entry->name = name != nullptr ? name : "";
    entry->type = type;
    entriesByKey_.emplace(key, entry);
    entries_.push_back(entry);
    const std::vector<RegistryListener*> listeners = listeners_; // a listener may add or remove listeners
    for (RegistryListener* listener : listeners) {
        listener->onEntryCreated(entry);
    }
    return entry;
}

std::shared_ptr<RegistryEntry> TypeRegistry::acquireEntryNamed(const TypeDescriptor* type, const String& name, uint64_t key) {
    return acquireEntry(type, name.c_str(), key);
}

void TypeRegistry::releaseEntry(uint64_t key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = entriesByKey_.find(key);
    if (found == entriesByKey_.end()) {
        reportError(String::format(texts::kReleaseUnknownEntry, static_cast<unsigned long long>(key)));
        return;
    }
    std::shared_ptr<RegistryEntry> entry = found->second;
    if (--entry->useCount > 0) {
        return;
    }
    entriesByKey_.erase(found);
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it != entries_.end()) {
        entries_.erase(it);
    }
}

std::shared_ptr<RegistryEntry> TypeRegistry::findEntry(uint64_t key) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = entriesByKey_.find(key);
    return found != entriesByKey_.end() ? found->second : nullptr;
}

int TypeRegistry::entryCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(entries_.size());
}

void TypeRegistry::addListener(RegistryListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    listeners_.push_back(listener);
}

void TypeRegistry::removeListener(RegistryListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) {
        listeners_.erase(it);
    }
}

const TypeDescriptor* TypeRegistry::findType(uint64_t key) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = typesByKey_.find(key);
    return found != typesByKey_.end() ? found->second : nullptr;
}

const TypeDescriptor* TypeRegistry::findTypeByNameHash(uint32_t nameHash) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = typesByNameHash_.find(nameHash);
    return found != typesByNameHash_.end() ? found->second : nullptr;
}

const TypeDescriptor* TypeRegistry::findTypeByName(const char* name) const {
    const char* text = name != nullptr ? name : "";
    const TypeDescriptor* type = findTypeByNameHash(fnv1a32(text, std::strlen(text)));
    return (type != nullptr && type->name != nullptr && std::strcmp(type->name, text) == 0) ? type : nullptr;
}

std::vector<const TypeDescriptor*> TypeRegistry::types() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return types_;
}

int TypeRegistry::typeCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(types_.size());
}

NamedValueType* TypeRegistry::registerNamedValues(std::string_view name) {
    const uint64_t key = nameHashOf(name);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = namedValues_.find(key);
    if (found != namedValues_.end()) {
        const std::string text(name);
        const std::string existing = found->second->name();
        if (existing != text) {
            // Another table holds the name's key: told to the callbacks only, and that table is returned.
            notify(kRegistryDuplicate, String::format(texts::kNamedValuesHashTaken, text.c_str(), existing.c_str()).c_str());
        }
        return found->second.get();
    }
    auto made = std::make_unique<NamedValueTypeImpl>(std::string(name));
    NamedValueType* result = made.get();
    namedValues_.emplace(key, std::move(made));
    return result;
}

bool TypeRegistry::hasNamedValues(std::string_view name) const {
    const uint64_t key = nameHashOf(name);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return namedValues_.count(key) != 0;
}

NamedValueType* TypeRegistry::findNamedValues(std::string_view name) const {
    const uint64_t key = nameHashOf(name);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto found = namedValues_.find(key);
    if (found == namedValues_.end() || found->second->name() != name) {
        return nullptr;
    }
    return found->second.get();
}

} // namespace ql
