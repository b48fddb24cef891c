/*
 * Drives a 3-D view without a real model: the tests supply part names or a stub content and read
 * back visibility, the changed flag and the animation time. Part operations work by name or prefix
 * and raise the flag only when some part's visibility really changes; the flag stays up until it
 * is cleared. Times are checked against the stub's range of 2 to 30.
 */
#include "ui/Scene3DView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The parts of a 3-D view's model shown and hidden by name and prefix, the changed flag that tells the
// drawing to apply them, and the play operations over the content's animation.

namespace ql::test {
namespace {

// Renders visibility as one digit per part in list order, so "10001" means the first and last of
// five are shown.
std::string shown(const Scene3DView& view) {
    std::string out;
    for (int i = 0; i < view.partCount(); ++i) {
        out += view.isPartVisible(i) ? '1' : '0';
    }
    return out;
}

TEST(Scene3DViewPartsTest, PartsFollowTheirNamesAndOnlyARealChangeMarksTheList) {
    struct Case {
        const char* op; // "only", "show", "prefix"
        const char* argument;
        const char* before;
        const char* after;
        bool changed;
    };
    // Parts: body, body_destroyed, editor_grid, editor_mark, body.
    const Case cases[] = {
        {"only", "body", "11111", "10001", true},
        {"only", "body_destroyed", "11111", "01000", true},
        {"only", "none", "11111", "00000", true},
        {"only", "body", "10001", "10001", false},
        {"show", "editor_mark", "00000", "00010", true},
        {"show", "body", "01000", "11001", true},
        {"show", "body", "10001", "10001", false},
        {"prefix", "editor_", "11111", "11001", true},
        {"prefix", "body", "11111", "00110", true},
        {"prefix", "editor_grid_long", "11111", "11111", false},
        {"prefix", "editor_", "00000", "00000", false},
    };
    // "body" appears twice, so an operation by name must reach both entries, 0 and 4.
    // "body_destroyed" shares its start, which tells exact matching from prefix matching.
    const std::vector<String> names = {String("body"), String("body_destroyed"), String("editor_grid"),
                                       String("editor_mark"), String("body")};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " " << c.argument << " from " << c.before);
        Scene3DView view;
        view.setPartNames(names);
        EXPECT_TRUE(view.partsChanged());
        // Bring the parts to the state before.
        view.showOnlyPart(String("-"));
        // Showing goes by name, so a starting state must give both "body" entries the same digit;
        // a state such as "10000" could not be reached.
        for (int i = 0; i < 5; ++i) {
            if (c.before[i] == '1') {
                view.showPart(names[static_cast<size_t>(i)]);
            }
        }
        ASSERT_EQ(shown(view), c.before);
        // Setting the names and the steps above have already raised the flag. Without this reset
        // the cases that expect no change would fail.
        view.clearPartsChanged();
        const std::string op = c.op;
        if (op == "only") {
            view.showOnlyPart(String(c.argument));
        } else if (op == "show") {
            view.showPart(String(c.argument));
        } else {
            // Every part starting with the text is hidden: "body" hides 0, 1 and 4, leaving
            // "00110". A prefix longer than the name, such as "editor_grid_long", matches nothing.
            view.hidePartsWithPrefix(String(c.argument));
        }
        EXPECT_EQ(shown(view), c.after);
        EXPECT_EQ(view.partsChanged(), c.changed);
    }
}

TEST(Scene3DViewPartsTest, APartNameOutsideTheListIsTheSharedEmptyText) {
    Scene3DView view;
    view.setPartNames({String("a"), String("b")});
    EXPECT_STREQ(view.getPartName(1).c_str(), "b");
    for (const int i : {-1, 2, 100}) {
        EXPECT_TRUE(view.getPartName(i).isEmpty()) << i;
        // Compares addresses, not contents: the getter returns a reference, and all indices out of
        // range must share one empty string.
        EXPECT_EQ(&view.getPartName(i), &view.getPartName(-1)) << i;
        EXPECT_FALSE(view.isPartVisible(i)) << i;
    }
}

// A stub content that draws nothing; its range starts at 2, not 0, so that an offset from the
// start can be told from an absolute time.
class Animated : public IScene3DContent {
public:
    bool drawScene(DrawContext&, const Scene3DFrame&) override { return true; }
    void timeRange(float& start, float& end) const override {
        start = 2.0f;
        end = 30.0f;
    }
};

TEST(Scene3DViewPartsTest, PlayFromStartAndResetStandAtTheStartAndTheLoopRangeBoundsTheAdvance) {
    Scene3DView view(std::make_shared<Animated>());
    // The argument counts from the start of the range: 10 gives 2 + 10 = 12. By the same rule 40
    // would be 42 and is held at the end, 30.
    view.setTime(10.0f);
    ASSERT_FLOAT_EQ(view.getTime(), 12.0f);
    view.resetAnimation();
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FLOAT_EQ(view.getTime(), 2.0f);
    view.advanceAnimation(1.0f);
    EXPECT_FLOAT_EQ(view.getTime(), 2.0f) << "stopped";
    view.setTime(40.0f);
    EXPECT_FLOAT_EQ(view.getTime(), 30.0f) << "never past the end";
    view.playFromStart();
    EXPECT_TRUE(view.isPlaying());
    EXPECT_FLOAT_EQ(view.getTime(), 2.0f);
    // A one-frame loop range at 12: the time wraps back once it passes 13.
    view.setLoopRange(12.0f, 12.0f);
    view.setTime(10.0f);
    view.advanceAnimation(1.5f);
    // Only the bounds are checked, so the test does not fix where inside the one-frame range the
    // wrapped time lands.
    EXPECT_GE(view.getTime(), 12.0f);
    EXPECT_LE(view.getTime(), 13.0f);
    EXPECT_FLOAT_EQ(view.getRangeStart(), 12.0f);
    EXPECT_FLOAT_EQ(view.getRangeEnd(), 12.0f);
}

} // namespace
} // namespace ql::test
