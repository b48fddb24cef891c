#pragma once

#include <cstdint>
#include <memory>

#include "ui/MovieClip.h"

// The count badge of an animated item effect, and how the effect splits the count into stacks: with
// q(x, y) = 0 when y = 0, -x when y = -1, else x / y truncated, m the minimum and M the maximum number of
// stacks, p the items per stack (100 unless set) and s0 the spread setting: n = q(c, p); d = min(c, m);
// stacks = d, or min(M, n) when n >= d; spread = s0 when s0 >= 0, else q(stacks, d) * 0.5 clamped to
// 0.5 .. 0.8; items per stack = q(c, stacks). The badge clip shows "x" and the grouped count in its
// "count" field, coloured by the effect type (types 1 to 3), and only while the effect's fade value is
// below 0.001.
namespace ql {

class CountBadge {
public:
    static constexpr const char kCountField[] = "count";
    static constexpr const char kPrefix[] = "x";
    static constexpr int kDefaultPerStack = 100;

    CountBadge(int effectType, int minStacks, int maxStacks, float spreadSetting = -1.0f);

    // The badge clip to show the count in (owned by the caller's display tree); null: counts only.
    void setBadgeClip(MovieClip* badge) { badge_ = badge; }
    void setFadeValue(float fade) { fade_ = fade; }
    void setStacking(bool on) { stacking_ = on; }
    // A count of 0 or less is noted in the debug log and changes nothing.
    void setCount(int32_t count);
    // Nothing unless n > 0; else n items per stack and the last count shown again (a badge that never
    // showed one notes it and stops).
    void setPerStack(int32_t n);

    int32_t shownCount() const { return shown_; }
    int32_t stacks() const { return stacks_; }
    float spread() const { return spread_; }
    int32_t itemsPerStack() const { return itemsPerStack_; }
    static int32_t quotient(int32_t x, int32_t y);

private:
    MovieClip* badge_ = nullptr;
    int effectType_ = 0;
    int32_t minStacks_ = 1;
    int32_t maxStacks_ = 1;
    int32_t perStack_ = kDefaultPerStack;
    float spreadSetting_ = -1.0f;
    float fade_ = 0.0f;
    bool stacking_ = true;
    int32_t shown_ = -1;
    int32_t stacks_ = 0;
    float spread_ = 0.0f;
    int32_t itemsPerStack_ = 0;
};

} // namespace ql
