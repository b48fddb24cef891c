/*
 * Small calculations, lookups and state changes on values the caller owns; apart from
 * textForLevel, which reads the text tables, they depend on their arguments alone.
 */
#include "ui/ScreenRecords.h"

#include <algorithm>

#include "core/LocalizedText.h"

namespace ql {

// t is not clamped. From 0 to 8, t = 0.5 gives 1 and t = 1 gives 8; a larger t overshoots.
float cubicApproach(float t, float from, float to) {
    return from + (to - from) * t * t * t;
}

float deadZone(float x, float value, float limit) {
    return value > -limit && value < limit && x > -limit && x < limit ? 0.0f : value;
}

String textForLevel(int n) {
    static const char* const kKeys[4] = {"level.low", "level.middle", "level.high", "level.other"};
    const char* key = n >= 1 && n <= 3 ? kKeys[n - 1] : kKeys[3];
    const String name(key);
    // Without a localized text the key itself is returned, so the result is never empty.
    const String* text = localize(name);
    return text != nullptr ? *text : name;
}

void clearItemCounts(std::vector<ScreenItem>& items) {
    for (ScreenItem& item : items) {
        item.count = 0;
    }
}

ScreenItem* findItemById(std::vector<ScreenItem>& items, int32_t id, int skip) {
    for (ScreenItem& item : items) {
        if (item.id == id) {
            if (skip == 0) {
                return &item;
            }
            // Only matching items use up skip; a negative skip never reaches 0 and finds nothing.
            --skip;
        }
    }
    return nullptr;
}

int32_t clampStepValue(int32_t base, int32_t target, int32_t current) {
    if (target == 0) {
        return base;
    }
    // Computed in 64 bits, so distant values cannot overflow. Base 3, target 10 and current 8 give
    // 6, clamped to 5. Only the target of 0 above returns base unclamped.
    const int64_t wanted = std::max<int64_t>(base, static_cast<int64_t>(target) - current + 4);
    return static_cast<int32_t>(std::clamp<int64_t>(wanted, 3, 5));
}

void startTransition(TransitionRecord& record, int32_t mode, float a, float b, float c, float d, float duration) {
    // current is left as it is, so restarting midway continues without a jump.
    record.start = record.current;
    record.params = {a, b, c, d};
    record.duration = duration;
    record.mode = mode;
    record.counter = 0;
    record.active = true;
}

int32_t getOptionalValue(const std::optional<int32_t>& first, const std::optional<int32_t>& second,
                         const std::optional<int32_t>& third) {
    for (const std::optional<int32_t>* part : {&first, &second, &third}) {
        // Presence decides, not the value: a first part holding 0 wins over a later 7.
        if (part->has_value()) {
            return **part;
        }
    }
    return 0;
}

} // namespace ql
