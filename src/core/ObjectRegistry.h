#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A process-wide table of the live objects of one type, each under a slot index it keeps as its id: a new
// object takes the first free slot (or a new one at the end), its destruction frees the slot again. The
// renderer and the loaders share the tables, so every access takes the table's recursive lock.

namespace ql {

template <class T>
class ObjectRegistry {
public:
    static ObjectRegistry& instance() {
        static ObjectRegistry registry;
        return registry;
    }

    // Puts the object into the first free slot (the free index then moves to the next free slot after it,
    // or to the end) or appends a slot; returns the slot index.
    uint64_t add(T* object, std::weak_ptr<T> weak) {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        const uint64_t index = nextFree_;
        if (index < slots_.size()) {
            slots_[index] = Slot{object, std::move(weak)};
            nextFree_ = index + 1;
            while (nextFree_ < slots_.size() && slots_[nextFree_].object != nullptr) {
                ++nextFree_;
            }
        } else {
            slots_.push_back(Slot{object, std::move(weak)});
            nextFree_ = slots_.size();
        }
        return index;
    }

    // Frees the slot of an object whose last owner let it go (a slot outside the table, free, or holding
    // a live object is left alone); the free index moves back to it when it is lower.
    void release(uint64_t index) {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        if (index >= slots_.size() || slots_[index].object == nullptr || !slots_[index].weak.expired()) {
            return;
        }
        slots_[index] = Slot{};
        if (index < nextFree_) {
            nextFree_ = index;
        }
    }

    // The live object of a slot, or null (a free slot, an index outside, an object being destroyed).
    std::shared_ptr<T> find(uint64_t index) const {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        return index < slots_.size() ? slots_[index].weak.lock() : nullptr;
    }

    uint64_t nextFree() const {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        return nextFree_;
    }
    size_t size() const {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        return slots_.size();
    }
    // How many slots hold an object.
    size_t liveCount() const {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        size_t n = 0;
        for (const Slot& slot : slots_) {
            n += slot.object != nullptr ? 1 : 0;
        }
        return n;
    }

private:
    struct Slot {
        T* object = nullptr;
        std::weak_ptr<T> weak;
    };
    mutable std::recursive_mutex mutex_;
    std::vector<Slot> slots_;
    uint64_t nextFree_ = 0;
};

// The base of a registered type: the slot index it was given, freed when it is destroyed.
template <class T>
class RegisteredObject {
public:
    static constexpr uint64_t kNoSlot = ~uint64_t{0};

    uint64_t registryId() const { return registryId_; }

    // Enters an object already held by `self` into its type's table and keeps the slot index (once).
    static void enter(const std::shared_ptr<T>& self) {
        if (self == nullptr) {
            return;
        }
        RegisteredObject& base = *self;
        if (base.registryId_ == kNoSlot) {
            base.registryId_ = ObjectRegistry<T>::instance().add(self.get(), self);
        }
    }

protected:
    RegisteredObject() = default;
    ~RegisteredObject() {
        if (registryId_ != kNoSlot) {
            ObjectRegistry<T>::instance().release(registryId_);
        }
    }
    RegisteredObject(const RegisteredObject&) = delete;
    RegisteredObject& operator=(const RegisteredObject&) = delete;

private:
    uint64_t registryId_ = kNoSlot;
};

// A new object made from the arguments, held by a shared pointer and entered into its type's table.
template <class T, class... Args>
std::shared_ptr<T> registerObject(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    T::enter(object);
    return object;
}

// A new list holding, at each position, a registered copy of the list's object there (made from it as from a
// source, so every parameter and shared member is copied); null entries stay null.
template <class T>
std::vector<std::shared_ptr<T>> cloneRegistered(const std::vector<std::shared_ptr<T>>& list) {
    std::vector<std::shared_ptr<T>> copies(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != nullptr) {
            copies[i] = registerObject<T>(static_cast<const T&>(*list[i]));
        }
    }
    return copies;
}

} // namespace ql
