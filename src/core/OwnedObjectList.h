#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A list that owns its objects, with the state a chooser over them keeps: the selected index (-1 for
// none), the last value it reported (-1.0 for none) and a weak reference to its owner (the list never
// keeps its owner alive). reset() deletes every object, last first, and returns the list to its empty
// state, arrays freed. Main thread only.

namespace ql {

template <typename T>
class OwnedObjectList {
public:
    OwnedObjectList() = default;
    ~OwnedObjectList() { reset(); }
    OwnedObjectList(const OwnedObjectList&) = delete;
    OwnedObjectList& operator=(const OwnedObjectList&) = delete;

    // Takes the object over; the stored pointer, or null for null (nothing added).
    T* add(std::unique_ptr<T> object) {
        if (object == nullptr) {
            return nullptr;
        }
        objects_.push_back(std::move(object));
        return objects_.back().get();
    }
    int32_t count() const { return static_cast<int32_t>(objects_.size()); }
    // Object i (0 to count - 1); null outside.
    T* at(int32_t i) const { return i >= 0 && i < count() ? objects_[static_cast<size_t>(i)].get() : nullptr; }

    int32_t selectedIndex() const { return selectedIndex_; }
    // Selects object i; an index outside the list selects none (-1).
    void select(int32_t i) { selectedIndex_ = i >= 0 && i < count() ? i : -1; }
    T* selected() const { return at(selectedIndex_); }
    double lastValue() const { return lastValue_; }
    void setLastValue(double value) { lastValue_ = value; }

    void setOwner(const std::shared_ptr<void>& owner) { owner_ = owner; }
    // The owner while it lives; null once it is gone or after reset.
    std::shared_ptr<void> owner() const { return owner_.lock(); }

    void reset() {
        while (!objects_.empty()) {
            objects_.pop_back(); // the last first: later objects may refer to earlier ones
        }
        std::vector<std::unique_ptr<T>>().swap(objects_);
        selectedIndex_ = -1;
        lastValue_ = -1.0;
        owner_.reset();
    }

private:
    std::vector<std::unique_ptr<T>> objects_;
    int32_t selectedIndex_ = -1;
    double lastValue_ = -1.0;
    std::weak_ptr<void> owner_;
};

} // namespace ql
