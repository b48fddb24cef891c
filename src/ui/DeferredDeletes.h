#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A screen's deferred-delete list: display objects that may be replaced from inside their own callbacks
// are taken out of the tree and hidden at once, and deleted only when the screen flushes the list in its
// next update. Main thread only.

namespace ql {

class DisplayObject;

class DeferredDeletes {
public:
    static constexpr size_t kFirstCapacity = 5;

    DeferredDeletes() = default;
    ~DeferredDeletes();
    DeferredDeletes(const DeferredDeletes&) = delete;
    DeferredDeletes& operator=(const DeferredDeletes&) = delete;

    // Detaches the object from its parent, hides it and keeps it until the next flush; null is ignored. A
    // full list grows to twice its count (kFirstCapacity when empty).
    void defer(std::unique_ptr<DisplayObject> object);
    // Deletes every kept object, in the order they came.
    void flush();
    size_t size() const { return objects_.size(); }
    size_t capacity() const { return objects_.capacity(); }
    bool holds(const DisplayObject* object) const;

private:
    std::vector<std::unique_ptr<DisplayObject>> objects_;
};

} // namespace ql
