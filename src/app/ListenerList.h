#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Log.h"

// An ordered list of callbacks, each registered under an owner key so that an owner drops all of its
// callbacks at once when it goes away (removeOwner). Screens, popups and the player model publish their
// events through one per event kind. Main thread only; a callback must not add to or remove from the list
// that is notifying it.

namespace ql {

template <typename... Args>
class ListenerList {
public:
    using Callback = std::function<void(Args...)>;

    // Appends the callback under the owner; an empty callback is refused (reported).
    void add(const void* owner, Callback callback) {
        if (!callback) {
            reportError("ListenerList: an empty callback was not added", false);
            return;
        }
        entries_.push_back(Entry{owner, std::move(callback)});
    }

    // Removes every entry of the owner; the others keep their order.
    void removeOwner(const void* owner) {
        for (size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].owner == owner) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    // Calls every callback present when it starts, in registration order; each is called through a copy.
    void notify(Args... args) const {
        const size_t count = entries_.size();
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            Callback copy = entries_[i].callback;
            copy(args...);
        }
    }

    // The same as notify.
    void fire(Args... args) const { notify(args...); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        const void* owner;
        Callback callback;
    };
    std::vector<Entry> entries_;
};

// The four process-wide lists, built at program start and destroyed at exit; their users fire and subscribe.
// One without arguments, two that carry an int and one that carries an object.
ListenerList<>& globalListenerList();
ListenerList<int32_t>& globalIntListenerList(int index); // index 0 or 1 (another index: 0)
ListenerList<const void*>& globalObjectListenerList();

} // namespace ql
