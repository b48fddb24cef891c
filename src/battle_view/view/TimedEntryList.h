#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An owned list of entries that run out with time (floating texts, short marks). Each frame the list
// advances every entry by the frame's whole milliseconds, from the last entry to the first; an entry whose
// `advance` (int32 milliseconds) answers true has finished and is taken out and deleted. Entries added
// while the list advances are not expected (the owner adds them between frames).

namespace ql {

template <typename Entry>
class TimedEntryList {
public:
    TimedEntryList() = default;
    TimedEntryList(const TimedEntryList&) = delete;
    TimedEntryList& operator=(const TimedEntryList&) = delete;

    // A null entry is not added.
    void add(std::unique_ptr<Entry> entry) {
        if (entry != nullptr) {
            entries_.push_back(std::move(entry));
        }
    }
    // Advances by int(seconds x 1000) ms. A negative or non-finite frame time advances by 0 ms, so a bad
    // clock neither winds entries back nor overflows the conversion.
    void update(float seconds) { advanceBy(toMilliseconds(seconds)); }
    void advanceBy(int32_t ms) {
        for (size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i]->advance(ms)) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    void clear() { entries_.clear(); }

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    Entry* at(int32_t i) const {
        return i >= 0 && i < count() ? entries_[static_cast<size_t>(i)].get() : nullptr;
    }
    template <typename Fn>
    void forEach(Fn&& fn) const {
        for (const auto& entry : entries_) {
            fn(*entry);
        }
    }

    static int32_t toMilliseconds(float seconds) {
        const float ms = seconds * 1000.0f;
        if (!(ms > 0.0f)) {
            return 0;
        }
        return ms >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(ms);
    }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace ql
