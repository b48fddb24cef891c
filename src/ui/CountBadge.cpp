/*
 * Shows a count on a badge clip and splits the same count into stacks for an item effect. setCount
 * does both in one pass: it updates the clip when there is one, records the count, then, with
 * stacking on, derives the stacks, the spread and the items per stack in that order, since the
 * later values use the earlier ones. setPerStack goes back through setCount with the recorded
 * count.
 */
#include "ui/CountBadge.h"

#include <algorithm>
#include <array>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "ui/TextField.h"

namespace ql {

CountBadge::CountBadge(int effectType, int minStacks, int maxStacks, float spreadSetting)
    : effectType_(effectType), minStacks_(minStacks), maxStacks_(maxStacks), spreadSetting_(spreadSetting) {}

int32_t CountBadge::quotient(int32_t x, int32_t y) {
    if (y == 0) {
        return 0;
    }
    if (y == -1) {
        // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX instead of
        // overflowing.
        return x == INT32_MIN ? INT32_MAX : -x;
    }
    return x / y;
}

void CountBadge::setCount(int32_t count) {
    if (count <= 0) {
        debugLog(String::format("count badge: no count to show (%d)", count));
        return;
    }
    if (badge_ != nullptr) {
        badge_->setVisible(fade_ < 0.001f);
        if (count != shown_) {
            if (TextField* field = badge_->findTextField(kCountField)) {
                field->setText(String(kPrefix) + formatNumber(count, languageGroupsDigits()));
                // Types 1 to 3 have a colour each; the others show white (colour -1).
                static constexpr std::array<std::array<float, 4>, 4> kColours = {{{1.0f, 1.0f, 1.0f, 1.0f},
                                                                                  {1.0f, 0.85f, 0.3f, 1.0f},
                                                                                  {0.5f, 0.9f, 1.0f, 1.0f},
                                                                                  {0.9f, 0.5f, 1.0f, 1.0f}}};
                field->setTextColour(kColours[effectType_ >= 1 && effectType_ <= 3 ? static_cast<size_t>(effectType_) : 0]);
            }
        }
    }
    shown_ = count;
    if (!stacking_) {
        return;
    }
    // With 100 per stack, a minimum of 3, a maximum of 10 and no spread setting, a count of 250
    // gives n = 2 and d = 3, hence 3 stacks, spread 0.5 and 83 items each.
    const int32_t n = quotient(count, perStack_);
    const int32_t d = std::min(count, minStacks_);
    stacks_ = n >= d ? std::min(maxStacks_, n) : d;
    spread_ = spreadSetting_ >= 0.0f ? spreadSetting_
                                     : std::clamp(static_cast<float>(quotient(stacks_, d)) * 0.5f, 0.5f, 0.8f);
    itemsPerStack_ = quotient(count, stacks_);
}

void CountBadge::setPerStack(int32_t n) {
    if (n <= 0) {
        return;
    }
    perStack_ = n;
    const int32_t previous = shown_;
    // Differs from any count that can be shown, so setCount writes the text again.
    shown_ = -1;
    setCount(previous);
}

} // namespace ql
