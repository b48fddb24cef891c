#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/String.h"

// Small records and operations the screens share: easing, value holders, item slot state, item lists.

namespace ql {

// from + (to - from) * t^3: a start that eases in.
float cubicApproach(float t, float from, float to);
// 0 when both `value` and `x` lie strictly inside (-limit, limit), else `value`.
float deadZone(float x, float value, float limit);
// One of the three level texts for n = 1 to 3, the fourth text otherwise (localized when keys exist).
String textForLevel(int n);

// A value that the first answer settles: setFromFlag gives 1 (flag set) or 2 (flag clear) only while the
// value is still 0.
class IntValueHolder {
public:
    int32_t getValue() const { return value_; }
    void setValue(int32_t value) { value_ = value; }
    void setFromFlag(bool flag) {
        if (value_ == 0) {
            value_ = flag ? 1 : 2;
        }
    }

private:
    int32_t value_ = 0;
};

// The state of an item slot: counts start at zero, the owned pair at {0, 0}, the index pair at (0, -1).
struct ItemSlotState {
    int32_t count = 0;
    int32_t shown = 0;
    std::pair<int32_t, int32_t> amounts{0, 0};
    std::pair<int32_t, int32_t> indices{0, -1};

    int32_t nextCount() const { return count + 1; }
    void clearCount() { count = 0; }
};

// An item of a screen list: its id, its count and whether it must be drawn again.
struct ScreenItem {
    int32_t id = 0;
    int32_t count = 0;
    uint8_t dirty = 0;
};

void clearItemCounts(std::vector<ScreenItem>& items);
// The `skip`-th item (0: the first) whose id equals `id`; null when there are fewer.
ScreenItem* findItemById(std::vector<ScreenItem>& items, int32_t id, int skip = 0);
// The step of a stepped value: a target of 0 gives `base`; otherwise max(base, target - current + 4)
// clamped to 3 .. 5.
int32_t clampStepValue(int32_t base, int32_t target, int32_t current);

// A transition between two states of a view: three current values (x, y, scale), the values it started
// from, its four parameters and duration, its mode, a frame counter and whether it runs.
struct TransitionRecord {
    std::array<float, 3> current{};
    std::array<float, 3> start{};
    std::array<float, 4> params{};
    float duration = 0.0f;
    int32_t mode = 0;
    int32_t counter = 0;
    bool active = false;
};
// Starts the transition from where the record is now: the current values become the start values, the
// parameters, duration and mode are stored, the counter is cleared and the record is active.
void startTransition(TransitionRecord& record, int32_t mode, float a, float b, float c, float d, float duration);

// The value of the first of the three parts that is present; 0 when none is.
int32_t getOptionalValue(const std::optional<int32_t>& first, const std::optional<int32_t>& second,
                         const std::optional<int32_t>& third);

// Removes the first pair whose key is `object` (the later pairs move down); false when there is none.
template <typename Value>
bool removeWatchedObject(std::vector<std::pair<const void*, Value>>& list, const void* object) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == object) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace ql
