#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ActionSequence.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table52Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ColorTransform.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"
#include "ui/WidgetScreens.h"

namespace ql::test {
namespace {

// host: slots part_back, part_main and part_front; orb: four frames at 10 per second, "shown" on frame 2,
// with a three-frame child clip "spin"; orb_back: four frames, no label; no orb_front (part 3 is missing).
class PartsAnimatorPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
        w.addTimeline(10, {});
        w.addTimeline(20, {{10, "part_back"}, {10, "part_main"}, {10, "part_front"}});
        w.addTimelineFrames(40, {{1, "face"}}, std::vector<ClipFileFrame>(3, ClipFileFrame{{{0}}, String()}), 10);
        std::vector<ClipFileFrame> frames(4, ClipFileFrame{{{0}, {1}}, String()});
        frames[2].label = String(PartsAnimator::kShownLabel);
        w.addTimelineFrames(30, {{1, "face"}, {40, "spin"}}, frames, 10);
        w.addTimelineFrames(31, {{1, "face"}}, std::vector<ClipFileFrame>(4, ClipFileFrame{{{0}}, String()}), 10);
        w.addExport("host", 20);
        w.addExport("orb", 30);
        w.addExport("orb_back", 31);
        const auto bytes = w.write();
        file_ = ClipFile::fromBytes(bytes.data(), bytes.size(), String("orb.qc"));
        ASSERT_NE(file_, nullptr);
        host_ = file_->instantiateExport("host");
        ASSERT_NE(host_, nullptr);
        parts_ = std::make_unique<PartsAnimator>(file_.get(), String("orb"), host_.get(), true);
        ASSERT_EQ(parts_->partCount(), 2);
    }
    void TearDown() override { setPartsSoundQueue(nullptr); }

    MovieClip* back() const { return parts_->part(0); }
    MovieClip* main() const { return parts_->part(1); }
    MovieClip* spin() const { return main()->findMovieClip("spin"); }
    // One frame of the owner: the animation is stepped, then the clips play on.
    void frame(float dt) {
        parts_->update(dt);
        DrawContext context;
        host_->draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
    }
    void frames(int count, float dt = 0.1f) {
        for (int i = 0; i < count; ++i) frame(dt);
    }
    // Parts away from the start: scaled down and on frame 1.
    void disturb() {
        for (MovieClip* part : {back(), main()}) {
            part->setScale(0.7f);
            part->gotoAndStop(1);
        }
    }

    std::shared_ptr<ClipFile> file_;
    std::unique_ptr<MovieClip> host_;
    std::unique_ptr<PartsAnimator> parts_;
};

TEST_F(PartsAnimatorPlayTest, EachModeAndDelayBuildsItsAnimationAndEndsInItsState) {
    enum End { kShown, kPlayedThrough, kHidden };
    const struct {
        int mode;
        float delay;
        bool runs;           // a running animation after the call
        int actions;         // its sequence: the delay (when given) and the set
        bool changedAtOnce;  // the parts already show the mode's state when the call returns
        End end;
    } cases[] = {
        {0, 0.0f, false, 0, true, kShown},
        {0, 0.5f, true, 2, true, kShown},
        {1, 0.0f, true, 1, false, kPlayedThrough},
        {1, 0.5f, true, 2, false, kPlayedThrough},
        {2, 0.0f, false, 0, true, kPlayedThrough},
        {2, 0.5f, true, 2, false, kPlayedThrough}, // with a delay, as mode 1
        {3, 0.0f, true, 1, false, kHidden},
        {3, 0.5f, true, 2, false, kHidden},
        {0, -1.0f, false, 0, true, kShown},        // a negative delay is none
        {2, std::nanf(""), false, 0, true, kPlayedThrough},
    };
    for (const auto& c : cases) {
        SetUp();
        const std::string label = "mode " + std::to_string(c.mode) + " delay " + std::to_string(c.delay);
        disturb();
        parts_->play(c.mode, false, c.delay);
        EXPECT_EQ(parts_->mode(), c.mode) << label;
        ASSERT_EQ(parts_->runningAnimation() != nullptr, c.runs) << label;
        if (c.runs) {
            EXPECT_EQ(parts_->runningAnimation()->count(), c.actions) << label;
        }
        for (MovieClip* part : {back(), main()}) {
            EXPECT_FLOAT_EQ(part->getScaleX(), 1.0f) << label;
        }
        if (c.mode == 0) {
            // The labelled frame, or the last one without the label; stopped there at once.
            EXPECT_EQ(main()->getCurrentFrame(), 2) << label;
            EXPECT_EQ(back()->getCurrentFrame(), 3) << label;
            EXPECT_EQ(main()->getPlayState(), MovieClip::kStopped) << label;
        } else {
            EXPECT_EQ(main()->getCurrentFrame(), 0) << label << ": back to the first frame";
        }
        if (c.mode == 2 && c.changedAtOnce) {
            EXPECT_NE(main()->getPlayState(), MovieClip::kStopped) << label;
            EXPECT_NE(spin()->getPlayState(), MovieClip::kStopped) << label << ": the child clips play too";
        }
        if (c.delay > 0.0f) {
            // During the delay the shown state stays and no hide begins.
            frames(4);
            EXPECT_NE(parts_->runningAnimation(), nullptr) << label;
            if (c.mode == 0) {
                EXPECT_EQ(main()->getCurrentFrame(), 2) << label;
            }
            EXPECT_TRUE(main()->isVisible()) << label;
            EXPECT_FLOAT_EQ(main()->getScaleX(), 1.0f) << label;
        }
        frames(20);
        EXPECT_EQ(parts_->runningAnimation(), nullptr) << label << ": finished and deleted";
        for (MovieClip* part : {back(), main()}) {
            switch (c.end) {
            case kShown:
                EXPECT_EQ(part->getCurrentFrame(), part == main() ? 2 : 3) << label;
                EXPECT_TRUE(part->isVisible()) << label;
                break;
            case kPlayedThrough:
                EXPECT_EQ(part->getCurrentFrame(), 3) << label;
                EXPECT_EQ(part->getPlayState(), MovieClip::kStopped) << label;
                EXPECT_TRUE(part->isVisible()) << label;
                EXPECT_FLOAT_EQ(part->getScaleX(), 1.0f) << label;
                break;
            case kHidden:
                EXPECT_FALSE(part->isVisible()) << label;
                EXPECT_FLOAT_EQ(part->getScaleX(), PartsAnimator::kHideScale) << label;
                break;
            }
        }
    }
}

TEST_F(PartsAnimatorPlayTest, TheHideEndsOnceItHasRunPastAFractionOfASecond) {
    // 0.15 s of shrinking and fading; a step shows the state at the time reached before it: under way
    // at 0.05 s, over once past 0.15 s.
    parts_->play(PartsAnimator::kAnimatedHide, false, 0.0f);
    frames(2, 0.05f);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_GT(main()->getScaleX(), PartsAnimator::kHideScale);
    EXPECT_LT(main()->getScaleX(), 1.0f);
    EXPECT_LT(main()->getAlpha(), 1.0f);
    frames(4, 0.05f);
    EXPECT_FALSE(main()->isVisible());
    EXPECT_FALSE(back()->isVisible());
    EXPECT_FLOAT_EQ(main()->getScaleX(), PartsAnimator::kHideScale);
}

TEST_F(PartsAnimatorPlayTest, AnimatedCallsReplaceTheRunningAnimationAndDirectOnesLeaveIt) {
    // Two shows in a row: the second starts over from the first frame at once.
    parts_->play(PartsAnimator::kAnimatedShow, false, 0.0f);
    frames(3);
    ASSERT_GT(main()->getCurrentFrame(), 0);
    parts_->play(PartsAnimator::kAnimatedShow, false, 0.0f);
    EXPECT_EQ(main()->getCurrentFrame(), 0);
    ASSERT_NE(parts_->runningAnimation(), nullptr);

    // A hide under way is dropped unfinished by a show: the parts stay at full size and visible.
    parts_->play(PartsAnimator::kAnimatedHide, false, 0.0f);
    frame(0.1f);
    parts_->play(PartsAnimator::kAnimatedShow, false, 0.0f);
    frames(20);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_FLOAT_EQ(main()->getScaleX(), 1.0f);
    EXPECT_EQ(parts_->runningAnimation(), nullptr);

    // Modes 0 and 2 without a delay change the parts but keep the animation that runs: here the hide,
    // which goes on to hide the parts the direct call had shown.
    for (int mode : {0, 2}) {
        parts_->play(PartsAnimator::kAnimatedHide, false, 0.0f);
        const ActionSequence* hide = parts_->runningAnimation();
        parts_->play(mode, false, 0.0f);
        EXPECT_EQ(parts_->runningAnimation(), hide) << mode;
        EXPECT_EQ(parts_->mode(), mode);
        frames(6);
        EXPECT_FALSE(main()->isVisible()) << mode;
        EXPECT_EQ(parts_->runningAnimation(), nullptr) << mode;
        main()->setVisible(true);
        back()->setVisible(true);
    }
}

TEST_F(PartsAnimatorPlayTest, TheRowsSoundIsQueuedOnlyWhenAskedForAndTheRowHasOne) {
    struct Queued {
        const GameData* row;
        int32_t value;
    };
    std::vector<Queued> queued;
    setPartsSoundQueue([&](const GameData* row, int32_t value) { queued.push_back({row, value}); });
    Table04Data sound(nullptr);
    Table52Data withSound(nullptr);
    withSound.sound.set(&sound, true);
    Table52Data silent(nullptr);
    const struct {
        const Table52Data* row;
        bool asked;
        bool queued;
    } cases[] = {
        {&withSound, true, true},
        {&withSound, false, false},
        {&silent, true, false},
        {nullptr, true, false},
    };
    for (const auto& c : cases) {
        queued.clear();
        PartsAnimator group(host_.get(), {main(), nullptr, back()}, c.row);
        group.play(PartsAnimator::kAnimatedShow, c.asked, 0.0f);
        ASSERT_EQ(queued.size(), c.queued ? 1u : 0u) << c.asked;
        if (c.queued) {
            EXPECT_EQ(queued[0].row, &sound);
            EXPECT_EQ(queued[0].value, withSound.getInt1());
        }
    }
}

// A table-52 row that names no clip still gives its widget, empty, with a group of no parts.
TEST_F(PartsAnimatorPlayTest, ARowClipWithoutAClipIsAnEmptyGroup) {
    EXPECT_EQ(RowClipSprite::create(nullptr), nullptr);
    Table52Data row(nullptr);
    auto empty = RowClipSprite::create(&row);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->clip(), nullptr);
    EXPECT_EQ(empty->row(), &row);
    ASSERT_NE(empty->parts(), nullptr);
    EXPECT_EQ(empty->parts()->mode(), PartsAnimator::kShownAtOnce);
    empty->parts()->play(PartsAnimator::kAnimatedHide, true, 0.0f);
    empty->update(0.1f);
    empty->update(0.1f);
    EXPECT_EQ(empty->parts()->runningAnimation(), nullptr);
}

} // namespace
} // namespace ql::test
