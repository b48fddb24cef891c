/*
 * Implements the shared part of an owning collection of objects by id, and a non-owning cache that
 * asks providers when its map has no answer. Derived collections supply objectAtIndex, which clear
 * uses to reach the objects before reset forgets them.
 */
#include "assets/IdObjectCollection.h"

#include "reflection/PolymorphicObject.h"

namespace ql {

IdObjectCollection::IdObjectCollection(int32_t classId, const char* name) {
    objects_.max_load_factor(1.0f);
    // Comes before the assignments below, since reset zeroes the type id and empties both names.
    reset();
    classId_ = classId;
    if (name != nullptr) {
        name_ = String(name);
        suffixedName_ = String(name) + String(kNameSuffix);
    }
}

void IdObjectCollection::reset() {
    classId_ = 0;
    tag_ = 0;
    objects_.clear();
    name_ = String();
    suffixedName_ = String();
}

void IdObjectCollection::clear() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        destroyObject(objectAtIndex(i));
    }
    // Must follow the loop, which needs the map intact for its size and indices. It also zeroes
    // the type id, so createObject returns null after a clear.
    reset();
}

PolymorphicObject* IdObjectCollection::findObject(uint64_t id) const {
    const auto found = objects_.find(id);
    return found != objects_.end() ? found->second : nullptr;
}

void IdObjectCollection::destroyObject(PolymorphicObject* object) {
    if (object == nullptr) {
        return;
    }
    object->release();
    delete object;
}

PolymorphicObject* IdObjectCollection::createObject() {
    if (classId_ == 0) {
        return nullptr;
    }
    return createObjectByTypeId(classId_);
}

ProviderObjectCache::ProviderObjectCache() {
    entries_.max_load_factor(1.0f);
}

void ProviderObjectCache::clear() {
    entries_.clear();
    providers_.clear();
}

PolymorphicObject* ProviderObjectCache::lookup(uint64_t key) {
    const auto found = entries_.find(key);
    // A key stored with a null object counts as missing, so the providers are still asked.
    if (found != entries_.end() && found->second != nullptr) {
        return found->second;
    }
    for (ObjectProvider* provider : providers_) {
        if (PolymorphicObject* object = provider->provide(key)) {
            return object;
        }
    }
    return nullptr;
}

PolymorphicObject* ProviderObjectCache::lookupSecondary(uint64_t key) {
    const auto found = entries_.find(key);
    if (found != entries_.end() && found->second != nullptr) {
        return found->second;
    }
    for (ObjectProvider* provider : providers_) {
        if (PolymorphicObject* object = provider->provideSecondary(key)) {
            return object;
        }
    }
    return nullptr;
}

} // namespace ql
