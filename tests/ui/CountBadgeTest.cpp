/*
 * Checks how CountBadge divides a count into stacks and how it writes that count into a clip's
 * text field. The first two tests run without a clip and read the results back through the badge's
 * getters. The last builds a one-field clip in memory, attaches it before setting the count, and
 * reads the field's text and colour.
 */
#include <gtest/gtest.h>

#include "ui/CountBadge.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(CountBadge, CountsSplitIntoStacks) {
    const struct {
        int32_t count, minStacks, maxStacks, perStack;
        // At -1 the expected spread is the computed one; 0.6 is expected back unchanged.
        float spreadSetting;
        int32_t stacks;
        float spread;
        // The count divided by the stacks settled on, not by perStack: 50 over 3 stacks gives 16,
        // the remainder dropped.
        int32_t perStackShown;
    } cases[] = {
        {250, 1, 5, 100, -1.0f, 2, 0.8f, 125},  // n = 2 >= d = 1: two stacks; q(2, 1) * 0.5 = 1 -> 0.8
        {50, 3, 5, 100, -1.0f, 3, 0.5f, 16},    // n = 0 < d = 3: the minimum
        {900, 2, 4, 100, -1.0f, 4, 0.8f, 225},  // n = 9 capped at the maximum
        {2, 3, 5, 100, 0.6f, 2, 0.6f, 1},       // d = min(count, minimum) = 2; the spread setting wins
        {300, 3, 5, 100, -1.0f, 3, 0.5f, 100},  // n = d = 3: q(3, 3) * 0.5 = 0.5
    };
    for (const auto& c : cases) {
        CountBadge badge(1, c.minStacks, c.maxStacks, c.spreadSetting);
        // A row equal to the default skips the setter, so it tests the value the constructor
        // leaves.
        if (c.perStack != CountBadge::kDefaultPerStack) {
            badge.setPerStack(c.perStack);
        }
        badge.setCount(c.count);
        EXPECT_EQ(badge.stacks(), c.stacks) << c.count;
        EXPECT_FLOAT_EQ(badge.spread(), c.spread) << c.count;
        EXPECT_EQ(badge.itemsPerStack(), c.perStackShown) << c.count;
        EXPECT_EQ(badge.shownCount(), c.count);
    }
}

TEST(CountBadge, PerStackRecountsTheShownCountAndZeroChangesNothing) {
    CountBadge badge(2, 1, 10);
    badge.setPerStack(50); // nothing shown yet: noted, nothing else
    EXPECT_EQ(badge.shownCount(), -1);
    badge.setCount(400);
    EXPECT_EQ(badge.stacks(), 8);
    // No second setCount is needed: the stored 400 is divided again, 400 / 100 = 4.
    badge.setPerStack(100);
    EXPECT_EQ(badge.stacks(), 4);
    EXPECT_EQ(badge.shownCount(), 400);
    badge.setPerStack(0);
    badge.setCount(0);
    EXPECT_EQ(badge.stacks(), 4);
    const struct {
        int32_t x, y, q;
    } quotients[] = {{7, 0, 0}, {7, -1, -7}, {7, 2, 3}, {INT32_MIN, -1, INT32_MAX}};
    for (const auto& c : quotients) {
        EXPECT_EQ(CountBadge::quotient(c.x, c.y), c.q);
    }
}

// The badge's number is grouped by thousands after its prefix; its colour is the effect type's, white for
// a type without one.
TEST(CountBadge, TheNumberIsGroupedAndColouredByTheEffectType) {
    ClipFileWriter w;
    w.addTextField(1, "");
    w.addTimeline(2, {{1, CountBadge::kCountField}});
    w.addExport("badge", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("badge.qc"));
    ASSERT_NE(file, nullptr);
    const struct {
        int type;
        int32_t count;
        const char* text;
        float red, blue;
    } cases[] = {{1, 1234567, "x1,234,567", 1.0f, 0.3f}, {3, 999, "x999", 0.9f, 1.0f}, {7, 12000, "x12,000", 1.0f, 1.0f}};
    for (const auto& c : cases) {
        // A fresh clip per row keeps text and colour from carrying over. The badge gets a raw
        // pointer and, declared later, is destroyed before the clip.
        std::unique_ptr<MovieClip> clip = file->instantiateExport("badge");
        ASSERT_NE(clip, nullptr);
        CountBadge badge(c.type, 1, 10);
        badge.setBadgeClip(clip.get());
        badge.setCount(c.count);
        TextField* field = clip->findTextField(CountBadge::kCountField);
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->getText().c_str(), c.text) << c.type;
        EXPECT_FLOAT_EQ(field->getTextColour()[0], c.red) << c.type;
        EXPECT_FLOAT_EQ(field->getTextColour()[2], c.blue) << c.type;
    }
}

} // namespace
} // namespace ql::test
