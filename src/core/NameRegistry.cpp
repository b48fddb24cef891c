/*
 * Keeps names and object pointers in two vectors that change together, so one index serves both.
 * Searches are linear from the front, so the earliest entry wins when a name or an object occurs
 * twice. The process-wide instance lives in a function-local slot that is empty until createGlobal
 * and again after destroyGlobal.
 */
#include "core/NameRegistry.h"

#include <cstddef>

namespace ql {

namespace {
std::unique_ptr<NameRegistry>& globalSlot() {
    static std::unique_ptr<NameRegistry> registry;
    return registry;
}
} // namespace

void NameRegistry::add(const std::string& name, const void* object) {
    if (object == nullptr) return;
    names_.push_back(name);
    objects_.push_back(object);
}

// Takes out one entry per call; an object added twice needs two calls.
bool NameRegistry::remove(const void* object) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i] == object) {
            objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

const void* NameRegistry::find(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return objects_[i];
    }
    return nullptr;
}

NameRegistry* NameRegistry::global() { return globalSlot().get(); }

NameRegistry& NameRegistry::createGlobal() {
    if (!globalSlot()) globalSlot() = std::make_unique<NameRegistry>();
    return *globalSlot();
}

void NameRegistry::destroyGlobal() { globalSlot().reset(); }

// Entries go before the objects are released, because the registry holds bare pointers.
RegisteredPair::~RegisteredPair() {
    if (NameRegistry* registry = NameRegistry::global()) {
        registry->remove(first_.get());
        if (second_) registry->remove(second_.get());
    }
    first_.reset();
    if (second_) second_.reset();
}

} // namespace ql
