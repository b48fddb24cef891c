#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/Log.h"
#include "core/String.h"

// An ordered registry of owned objects by int id that refuses a second object with a taken id or a taken
// name (T gives `int32_t id() const` and `const String& name() const`). A refused object is reported and
// dropped; the one already registered stays.

namespace ql {

template <class T>
class UniqueRegistry {
public:
    // Inserts the object under its id; false (reported, object dropped) for a missing object, a taken id
    // or a taken name.
    bool add(std::unique_ptr<T> object) {
        if (object == nullptr) {
            return false;
        }
        const int32_t id = object->id();
        if (objects_.count(id) != 0) {
            reportError(String::format("registry: the id %d is already registered", id));
            return false;
        }
        for (const auto& entry : objects_) {
            if (entry.second->name() == object->name()) {
                reportError(String::format("registry: the name %s is already registered", object->name().c_str()));
                return false;
            }
        }
        objects_.emplace(id, std::move(object));
        return true;
    }

    const T* find(int32_t id) const {
        const auto it = objects_.find(id);
        return it != objects_.end() ? it->second.get() : nullptr;
    }
    int count() const { return static_cast<int>(objects_.size()); }
    // The ids in ascending order.
    template <class F>
    void forEach(F&& visit) const {
        for (const auto& entry : objects_) {
            visit(*entry.second);
        }
    }

private:
    std::map<int32_t, std::unique_ptr<T>> objects_;
};

} // namespace ql
