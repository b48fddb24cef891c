#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// What a bound view asks before it redraws: whether an old and a new value differ. Pointers and the
// objects records refer to differ by identity, four ints and lists of (int, int) pairs element by element
// (lists of different sizes always differ), a record by its first int. A view watching a kind of value of
// its own overrides the comparison it needs.

namespace ql {

class GameData;

// A record that refers to an object (compared by the object it names, not by its own address).
struct ReferringRecord {
    const void* object = nullptr;
};

class ValueWatcher {
public:
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;

    virtual ~ValueWatcher() = default;
    virtual bool pointerDiffers(const void* old, const void* now) const { return old != now; }
    virtual bool rowDiffers(const GameData* old, const GameData* now) const { return old != now; }
    virtual bool quadDiffers(const std::array<int32_t, 4>& old, const std::array<int32_t, 4>& now) const {
        return old != now;
    }
    virtual bool pairsDiffer(const Pairs& old, const Pairs& now) const;
    virtual bool firstDiffers(const std::pair<int32_t, int32_t>& old, const std::pair<int32_t, int32_t>& now) const {
        return old.first != now.first;
    }
    virtual bool referredDiffers(const ReferringRecord& old, const ReferringRecord& now) const {
        return old.object != now.object;
    }
};

} // namespace ql
