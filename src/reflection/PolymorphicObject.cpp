/*
 * Keeps a table from type id to name and maker, guarded by one mutex, and creates objects from it.
 * Entries are only ever added, never changed or erased. Makers run and errors are reported after
 * the lock is released, so either may call back into the factory without deadlock. create stays
 * silent about an unknown id, while createObjectByTypeId adds the report.
 */
#include "reflection/PolymorphicObject.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Log.h"
#include "core/String.h"
#include "reflection/ReflectionTexts.h"

namespace ql {

namespace texts = reflection_texts;

struct ObjectFactory::Impl {
    struct Maker {
        // An owned copy, so the caller's string need not outlive the registration.
        std::string name;
        PolymorphicObjectMaker make = nullptr;
    };
    // Mutable so that the const lookups can lock it.
    mutable std::mutex mutex;
    std::unordered_map<int32_t, Maker> makers;
};

PolymorphicObject::~PolymorphicObject() = default;

ObjectFactory::ObjectFactory() : impl_(new Impl()) {}

ObjectFactory::~ObjectFactory() {
    delete impl_;
}

ObjectFactory& ObjectFactory::getInstance() {
    static ObjectFactory factory;
    return factory;
}

bool ObjectFactory::registerType(int32_t typeId, const char* typeName, PolymorphicObjectMaker maker) {
    const char* name = typeName != nullptr ? typeName : "";
    if (typeId == 0) {
        reportError(String::format(texts::kObjectTypeIdZero, name));
        return false;
    }
    if (maker == nullptr) {
        reportError(String::format(texts::kObjectMakerMissing, name));
        return false;
    }
    std::string taken;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // try_emplace leaves an existing entry untouched, which is what keeps the first
        // registration.
        auto [it, inserted] = impl_->makers.try_emplace(typeId, Impl::Maker{name, maker});
        if (inserted) {
            return true;
        }
        // Copied under the lock for the report made after it.
        taken = it->second.name;
    }
    reportError(String::format(texts::kObjectTypeIdTaken, typeId, name, taken.c_str()));
    return false;
}

bool ObjectFactory::contains(int32_t typeId) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->makers.count(typeId) != 0;
}

const char* ObjectFactory::nameOf(int32_t typeId) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->makers.find(typeId);
    // The pointer outlives the lock because entries are never removed and a rehash of an
    // unordered_map does not move its elements.
    return it != impl_->makers.end() ? it->second.name.c_str() : "";
}

PolymorphicObject* ObjectFactory::create(int32_t typeId) const {
    PolymorphicObjectMaker make = nullptr;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        auto it = impl_->makers.find(typeId);
        if (it != impl_->makers.end()) {
            make = it->second.make;
        }
    }
    return make != nullptr ? make() : nullptr;
}

PolymorphicObject* createObjectByTypeId(int32_t typeId) {
    if (typeId == 0) {
        return nullptr;
    }
    PolymorphicObject* object = ObjectFactory::getInstance().create(typeId);
    if (object == nullptr) {
        reportError(String::format(texts::kUnknownObjectTypeId, typeId));
    }
    return object;
}

} // namespace ql
