#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Log.h"

// An ordered list of callbacks, each registered under an owner key so that an owner drops all of its
// callbacks at once when it goes away (removeOwner). Screens, popups and the player model publish their
// events through one per event kind. Main thread only. A callback may add to or remove from the list that
// is notifying it (also its own owner): a removed entry is not called again, an added one waits for the
// next notification.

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
        entries_.push_back(Entry{owner, std::move(callback), true});
    }

    // add, unless the owner has an entry already: that repeat is reported and changes nothing. Whether it
    // was added.
    bool addUnique(const void* owner, Callback callback) {
        for (const Entry& entry : entries_) {
            if (entry.live && entry.owner == owner) {
                reportError("ListenerList: the owner is in the list already", false);
                return false;
            }
        }
        const size_t before = entries_.size();
        add(owner, std::move(callback));
        return entries_.size() > before;
    }
    // Removes every entry of the owner; the others keep their order. During a notification the entries are
    // only marked and leave once it ends.
    void removeOwner(const void* owner) {
        for (size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].live && entries_[i].owner == owner) {
                if (notifying_ > 0) {
                    entries_[i].live = false;
                    ++dead_;
                } else {
                    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }

    // Calls every callback present when it starts and not removed before its turn, in registration order;
    // each is called through a copy, so a callback that removes its own entry runs to its end.
    void notify(Args... args) const {
        const size_t count = entries_.size();
        ++notifying_;
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            if (!entries_[i].live) {
                continue;
            }
            Callback copy = entries_[i].callback;
            copy(args...);
        }
        if (--notifying_ == 0 && dead_ > 0) {
            std::erase_if(entries_, [](const Entry& e) { return !e.live; });
            dead_ = 0;
        }
    }

    // The same as notify.
    void fire(Args... args) const { notify(args...); }

    size_t size() const { return entries_.size() - dead_; }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        const void* owner;
        Callback callback;
        bool live = true;
    };
    // Notifying is const to its callers; the marks of a removal during it are the list's own bookkeeping.
    mutable std::vector<Entry> entries_;
    mutable int notifying_ = 0;
    mutable size_t dead_ = 0;
};

// The four process-wide lists, built at program start and destroyed at exit; their users fire and subscribe.
// One without arguments, two that carry an int and one that carries an object.
ListenerList<>& globalListenerList();
ListenerList<int32_t>& globalIntListenerList(int index); // index 0 or 1 (another index: 0)
ListenerList<const void*>& globalObjectListenerList();

} // namespace ql
