/*
 * Checks how clips play ranges, pause, nest, get swapped in a holder and come back from a pool.
 * playbackFile() writes a clip file to bytes and loads it again, so the clips under test went
 * through the file reader. Drawing is what moves a clip's frames: step() draws with a time step,
 * and tests set a range, state or timer first, step, then read the frame back. The recursive
 * helpers run on a ten-frame clip with a three-frame clip inside it, and accept a null root. Clips
 * are destroyed before the file they were made from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/ClipExportPool.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipHolder.h"
#include "ui/ClipPlayback.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test::clip_playback {
namespace {

// "clip": ten frames at 30 a second, a shape "a" on every frame and an inner clip "Inner" (three frames)
// on every frame; frames 4 and 6 are labelled "loop", frame 8 "end". "marked": the same inner clip and a
// text field "label", a last frame labelled with the fixed label. "state" and "icon" hold inner clips too.
std::unique_ptr<ClipFile> playbackFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
    w.addTimeline(3, {{1, ""}}, 3, 30);
    w.addTextField(4, "");
    std::vector<ClipFileFrame> frames(10);
    for (ClipFileFrame& frame : frames) {
        // The first number of a placement is an index into the child list passed to
        // addTimelineFrames, so index 1 puts "Inner" on the frame. The child list in turn names
        // its objects by id: 1 is the shape, 3 the inner timeline, 4 the text field.
        frame.placements = {{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}};
    }
    // Two frames share this label so that LabelsStartRanges can tell which one a lookup picks: it
    // expects 6, the later one.
    frames[4].label = "loop";
    frames[6].label = "loop";
    frames[8].label = "end";
    w.addTimelineFrames(10, {{1, "a"}, {3, "Inner"}}, frames, 30);
    std::vector<ClipFileFrame> marked(4);
    for (ClipFileFrame& frame : marked) {
        frame.placements = {{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}};
    }
    marked[3].label = MovieClip::kFixedLabel;
    // Timeline 3 is placed three times under different names, giving three separate three-frame
    // clips. ClipHolder finds "state" and "icon" by these names, so renaming them here breaks the
    // holder test.
    w.addTimelineFrames(11, {{3, "Inner"}, {4, "label"}, {3, "state"}, {3, "icon"}}, marked, 30);
    w.addExport("clip", 10);
    w.addExport("marked", 11);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("playback.qc"));
}

// The result belongs to the clip and is null when it has no child clip of that name; SetUp rules
// that out for the fixture's clip.
MovieClip* innerOf(MovieClip& clip) {
    return clip.findMovieClip("Inner");
}

// Advances the clip by dt seconds, nested clips included. The first step after a jump to a frame
// still shows that frame, so n steps of one frame's length move it n - 1 frames.
void step(MovieClip& clip, float dt) {
    DrawContext context;
    clip.draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
}

class ClipPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        file = playbackFile();
        ASSERT_NE(file, nullptr);
        clip = file->instantiateExport("clip");
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(innerOf(*clip), nullptr);
    }
    // Declared before clip, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<ClipFile> file;
    std::unique_ptr<MovieClip> clip;
};

// One call of playRange and what must hold after it. In every row the timer falls to 0 exactly
// when the state changes, and otherwise keeps its 0.02. Looping needs both the request and an end
// after the start.
struct RangeCase {
    const char* name;
    uint8_t stateBefore;
    int from;
    int to;
    uint8_t mode;
    bool loop;
    int frame;   // shown afterwards
    uint8_t state;
    float timer; // the frame timer was 0.02 before
    bool looping;
};

class PlayRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PlayRangeTest, StoresTheRangeShowsTheFirstFrameAndSetsTheState) {
    const RangeCase& c = GetParam();
    std::unique_ptr<ClipFile> file = playbackFile();
    std::unique_ptr<MovieClip> clip = file->instantiateExport("clip");
    // Frame 2 is the start of none of the ranges in the table, so finding it afterwards means that
    // playRange did not move the clip.
    clip->gotoFrame(2);
    clip->setPlayState(c.stateBefore);
    clip->setFrameTimer(0.02f);
    clip->playRange(c.from, c.to, c.mode, c.loop);
    // The range is stored as given, even when it lies outside the ten frames, as with 20 to 25 or
    // a start of -3.
    EXPECT_EQ(clip->getRangeStart(), c.from);
    EXPECT_EQ(clip->getRangeEnd(), c.to);
    EXPECT_EQ(clip->getCurrentFrame(), c.frame);
    EXPECT_EQ(clip->getPlayState(), c.state);
    EXPECT_FLOAT_EQ(clip->getFrameTimer(), c.timer);
    EXPECT_EQ(clip->isLoopingRange(), c.looping);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayRangeTest,
    ::testing::Values(
        // One frame: shown and stopped, the timer from 0.
        RangeCase{"same_frame_stops", MovieClip::kPlaying, 5, 5, MovieClip::kPlaying, false, 5, MovieClip::kStopped,
                  0.0f, false},
        // Already stopped: the timer stays.
        RangeCase{"same_frame_already_stopped", MovieClip::kStopped, 5, 5, MovieClip::kPlaying, true, 5,
                  MovieClip::kStopped, 0.02f, false},
        // An open end never loops.
        RangeCase{"open_end_no_loop", MovieClip::kPlaying, 0, -1, MovieClip::kPlaying, true, 0, MovieClip::kPlaying,
                  0.02f, false},
        RangeCase{"forward_range_loops", MovieClip::kPlaying, 3, 7, MovieClip::kPlaying, true, 3, MovieClip::kPlaying,
                  0.02f, true},
        // An end before the start never loops.
        RangeCase{"backward_range_no_loop", MovieClip::kPlaying, 7, 3, MovieClip::kPlayingToEnd, true, 7,
                  MovieClip::kPlayingToEnd, 0.0f, false},
        // Outside the frames: the frame stays, the state still changes.
        RangeCase{"from_outside", MovieClip::kStopped, 20, 25, MovieClip::kPlayingToEnd, false, 2,
                  MovieClip::kPlayingToEnd, 0.0f, false},
        RangeCase{"from_negative", MovieClip::kPlaying, -3, 4, MovieClip::kPlaying, false, 2, MovieClip::kPlaying,
                  0.02f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// At 30 frames a second each step is one frame. The first shows 6, the next three go to 5, 4 and
// 3, and the last two show that the clip stays on its target instead of wrapping.
TEST_F(ClipPlayback, PlaysBackwardToAFrameAndStopsThere) {
    clip->gotoFrame(6);
    clip->playBackwardTo(3);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        step(*clip, 1.0f / 30.0f);
        seen.push_back(clip->getCurrentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 5, 4, 3, 3, 3}));
    EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    EXPECT_FALSE(clip->isLoopingRange());
}

// Labels are turned into frame numbers: "loop" gives 6 and "end" gives 8, so the range is 6 to 8.
// Playing from a label leaves the end open, stored as -1, and drops the looping set by the call
// before.
TEST_F(ClipPlayback, LabelsStartRanges) {
    clip->playBetweenLabels(String("loop"), String("end"), true);
    EXPECT_EQ(clip->getCurrentFrame(), 6);
    EXPECT_EQ(clip->getRangeEnd(), 8);
    EXPECT_TRUE(clip->isLoopingRange());
    clip->playFromLabel(String("end"));
    EXPECT_EQ(clip->getCurrentFrame(), 8);
    EXPECT_EQ(clip->getRangeEnd(), -1);
    EXPECT_FALSE(clip->isLoopingRange());
    EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);

    EXPECT_FALSE(clip->hasFixedLabel());
    std::unique_ptr<MovieClip> marked = file->instantiateExport("marked");
    EXPECT_TRUE(marked->hasFixedLabel());
}

TEST_F(ClipPlayback, NestedClipsAreStartedAndTimedTogether) {
    MovieClip* inner = innerOf(*clip);
    // The inner clip starts stopped and on another frame, so the checks below show that the
    // recursive call restarts stopped clips too.
    inner->gotoAndStop(2);
    playRangeRecursive(clip.get(), 1, 2);
    for (MovieClip* c : {clip.get(), inner}) {
        EXPECT_EQ(c->getCurrentFrame(), 1);
        EXPECT_EQ(c->getRangeEnd(), 2);
        EXPECT_EQ(c->getPlayState(), MovieClip::kPlaying);
    }
    // Stepped together they stay on the same frames.
    for (int i = 0; i < 3; ++i) {
        // Both clips run at 30 frames a second and the range 1 to 2 fits the inner clip's frames 0
        // to 2. The three steps show 1, 2 and 2: the range does not loop.
        step(*clip, 1.0f / 30.0f);
        EXPECT_EQ(inner->getCurrentFrame(), clip->getCurrentFrame());
    }
    EXPECT_EQ(clip->getCurrentFrame(), 2);
    playRangeRecursive(nullptr, 0, 1); // nothing

    setFrameTimerRecursive(clip.get(), 0.015f);
    EXPECT_FLOAT_EQ(clip->getFrameTimer(), 0.015f);
    EXPECT_FLOAT_EQ(inner->getFrameTimer(), 0.015f);

    // The result is the largest count in the tree, not a sum: 10 and 3 give 10. Plain sprites
    // count as 0, but the walk still goes down through them to the clips below.
    EXPECT_EQ(getMaxFrameCountRecursive(clip.get()), 10);
    EXPECT_EQ(getMaxFrameCountRecursive(inner), 3);
    Sprite holder;
    Sprite plain;
    EXPECT_EQ(getMaxFrameCountRecursive(&holder), 0);
    holder.addChild(&plain);
    plain.addChild(clip.get());
    EXPECT_EQ(getMaxFrameCountRecursive(&holder), 10);
    // The fixture still owns the clip, so the local sprite has to let go of it before it is
    // destroyed.
    plain.removeAllChildren();
    EXPECT_EQ(getMaxFrameCountRecursive(nullptr), 0);
}

// States of the outer and inner clip before the pause, then while paused. Either playing state
// turns into kPaused, while kStopped is left alone, which is how resuming can tell the clips it
// may start from those that were stopped before.
struct PauseCase {
    const char* name;
    uint8_t outer;
    uint8_t inner;
    uint8_t outerPaused;
    uint8_t innerPaused;
    bool playingWhilePaused;
};

class PauseTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseTest, PauseHoldsPlayingClipsAndResumeLetsThemGoOn) {
    const PauseCase& c = GetParam();
    std::unique_ptr<ClipFile> file = playbackFile();
    std::unique_ptr<MovieClip> clip = file->instantiateExport("clip");
    MovieClip* inner = innerOf(*clip);
    clip->setPlayState(c.outer);
    inner->setPlayState(c.inner);
    clip->setFrameTimer(0.01f);
    inner->setFrameTimer(0.01f);
    EXPECT_TRUE(isAnyClipPlaying(clip.get()) == (c.outer != MovieClip::kStopped || c.inner != MovieClip::kStopped));

    pauseClipsRecursive(clip.get());
    EXPECT_EQ(clip->getPlayState(), c.outerPaused);
    EXPECT_EQ(inner->getPlayState(), c.innerPaused);
    EXPECT_EQ(isAnyClipPlaying(clip.get()), c.playingWhilePaused);
    // A paused clip holds its frame.
    const int frame = clip->getCurrentFrame();
    // Half a second is 15 frames at this rate, so a clip that was not held would have moved. The
    // second step is needed because a first one may just show the current frame.
    step(*clip, 0.5f);
    step(*clip, 0.5f);
    EXPECT_EQ(clip->getCurrentFrame(), frame);

    resumeClipsRecursive(clip.get());
    // Resuming gives plain kPlaying whatever the state was before the pause: in "toward_end" the
    // outer clip goes from kPlayingToEnd to kPaused to kPlaying. Its frame timer restarts from 0
    // as well.
    EXPECT_EQ(clip->getPlayState(), c.outerPaused == MovieClip::kPaused ? MovieClip::kPlaying : c.outer);
    EXPECT_EQ(inner->getPlayState(), c.innerPaused == MovieClip::kPaused ? MovieClip::kPlaying : c.inner);
    if (c.outerPaused == MovieClip::kPaused) {
        EXPECT_FLOAT_EQ(clip->getFrameTimer(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PauseTest,
    ::testing::Values(PauseCase{"both_forward", MovieClip::kPlaying, MovieClip::kPlaying, MovieClip::kPaused,
                                MovieClip::kPaused, false},
                      PauseCase{"toward_end", MovieClip::kPlayingToEnd, MovieClip::kPlaying, MovieClip::kPaused,
                                MovieClip::kPaused, false},
                      // Stopped clips stay stopped through both.
                      PauseCase{"stopped_stay", MovieClip::kStopped, MovieClip::kStopped, MovieClip::kStopped,
                                MovieClip::kStopped, false},
                      PauseCase{"inner_stopped", MovieClip::kPlaying, MovieClip::kStopped, MovieClip::kPaused,
                                MovieClip::kStopped, false}),
    [](const auto& info) { return std::string(info.param.name); });

// stop() acts on one clip and leaves its children running, so the tree counts as playing until the
// inner clip is stopped by itself.
TEST_F(ClipPlayback, AnInnerPlayingClipCountsAsPlaying) {
    clip->stop();
    EXPECT_TRUE(isAnyClipPlaying(clip.get()));
    innerOf(*clip)->stop();
    EXPECT_FALSE(isAnyClipPlaying(clip.get()));
    EXPECT_FALSE(isAnyClipPlaying(nullptr));
}

TEST_F(ClipPlayback, ModeShallowReachesOnlyTheDirectClipChildren) {
    std::unique_ptr<MovieClip> outer = file->instantiateExport("marked");
    // Both pointers are taken before the move below empties the fixture's clip. The objects stay
    // where they are; "marked" then owns them, with "Inner" two levels down and out of reach of
    // setModeShallow.
    MovieClip* direct = clip.get();
    MovieClip* deep = innerOf(*clip);
    ASSERT_TRUE(outer->setNamedInstance("icon", std::move(clip)));
    ASSERT_EQ(direct->getParent(), outer.get());
    outer->setModeShallow(2);
    EXPECT_EQ(outer->playbackMode, 2);
    EXPECT_EQ(direct->playbackMode, 2);
    EXPECT_EQ(outer->findMovieClip("state")->playbackMode, 2);
    EXPECT_NE(deep->playbackMode, 2);
}

TEST_F(ClipPlayback, InstanceNamesOfChildren) {
    EXPECT_STREQ(clip->getInstanceName(innerOf(*clip)).c_str(), "Inner");
    Sprite stranger;
    EXPECT_TRUE(clip->getInstanceName(&stranger).isEmpty());
    EXPECT_TRUE(clip->getInstanceName(static_cast<const DisplayObject*>(nullptr)).isEmpty());
}

TEST(ClipPlaybackTexts, TheFlagReachesEveryTextFieldBelowTheRoot) {
    Sprite root;
    Sprite middle;
    TextField near;
    TextField far;
    root.addChild(&near);
    root.addChild(&middle);
    middle.addChild(&far);
    setTextFieldFlagRecursive(&root, 0);
    EXPECT_FALSE(near.drawFlag());
    EXPECT_FALSE(far.drawFlag());
    setTextFieldFlagRecursive(&root, 1);
    EXPECT_TRUE(near.drawFlag());
    EXPECT_TRUE(far.drawFlag());
    setTextFieldFlagRecursive(nullptr, 0);
    // The children are locals destroyed before their parents, so both parents drop them first.
    root.removeAllChildren();
    middle.removeAllChildren();
}

TEST_F(ClipPlayback, ASwitchedClipGoesOnWhereTheOldOneWas) {
    ClipHolder holder;
    std::unique_ptr<MovieClip> first = file->instantiateExport("clip");
    // The order matters: starting the range shows its first frame, so the jump to frame 4 has to
    // come after it.
    first->playForwardRange(0, 9, false);
    first->gotoFrame(4);
    first->setFrameTimer(0.01f);
    holder.setClip(std::move(first));

    std::unique_ptr<MovieClip> second = file->instantiateExport("clip");
    // Kept as a plain pointer because the move into the holder leaves the unique_ptr null.
    MovieClip* shown = second.get();
    holder.switchClip(std::move(second), true);
    EXPECT_EQ(holder.getClip(), shown);
    EXPECT_EQ(shown->getCurrentFrame(), 4);
    EXPECT_EQ(shown->getRangeEnd(), 9);
    EXPECT_FALSE(shown->isLoopingRange());
    EXPECT_FLOAT_EQ(shown->getFrameTimer(), 0.01f);

    // Without keeping the place, the new clip starts as it was made.
    std::unique_ptr<MovieClip> third = file->instantiateExport("clip");
    MovieClip* fresh = third.get();
    holder.switchClip(std::move(third), false);
    EXPECT_EQ(holder.getClip(), fresh);
    EXPECT_EQ(fresh->getCurrentFrame(), 0);
    // Into an empty holder: nothing to keep.
    ClipHolder empty;
    empty.switchClip(file->instantiateExport("clip"), true);
    EXPECT_EQ(empty.getClip()->getCurrentFrame(), 0);
}

TEST_F(ClipPlayback, TheHolderReachesItsFixedChildren) {
    ClipHolder holder;
    EXPECT_EQ(holder.getLabelNumber(), 0); // no clip
    holder.setLabelText(String("none")); // nothing to set
    EXPECT_EQ(holder.findFixedClipA(), nullptr);
    holder.setClip(file->instantiateExport("marked"));
    MovieClip* clip = holder.getClip();
    TextField* label = clip->findTextField(ClipHolder::kLabelField);
    ASSERT_NE(label, nullptr);

    holder.setLabelNumber(12345, 1);
    EXPECT_EQ(holder.getLabelNumber(), 12345);
    EXPECT_STREQ(label->getText().c_str(), "12,345");
    holder.setLabelText(String("Go"));
    EXPECT_STREQ(label->getText().c_str(), "Go");
    // Setting text discards the stored number: the label then reports kNoNumber, which differs
    // from the 0 returned when the holder has no clip at all.
    EXPECT_EQ(holder.getLabelNumber(), TextField::kNoNumber);

    holder.showFixedClipFrame(2);
    MovieClip* state = clip->findMovieClip(ClipHolder::kFixedClip);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getCurrentFrame(), 2);
    EXPECT_EQ(state->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(holder.findFixedClipA(), clip->findMovieClip("icon"));
    // The comparison above would also pass with both sides null, so this check is needed to show
    // that the child was found.
    EXPECT_NE(holder.findFixedClipA(), nullptr);
    EXPECT_EQ(holder.findFixedClipB(), nullptr); // the clip has no such child

    holder.setChildVisibleByString(String("icon"), false);
    EXPECT_FALSE(holder.findFixedClipA()->isVisible());
    holder.setChildVisibleByString(String("missing"), false); // nothing
}

TEST_F(ClipPlayback, APooledInstanceComesBackResetAndAnEmptyPoolMakesNewOnes) {
    bool isNew = false;
    std::unique_ptr<MovieClip> a = file->acquireExport("clip", isNew);
    EXPECT_TRUE(isNew);
    std::unique_ptr<MovieClip> b = file->acquireExport("clip", isNew);
    EXPECT_TRUE(isNew); // the pool had nothing to give back
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());

    // Used: moved, tinted, flagged, hidden and stopped on a frame.
    MovieClip* kept = a.get();
    a->gotoAndStop(5);
    a->setPosition(30.0f, 40.0f);
    ColorTransform tint;
    tint.multiplyRed = 10;
    a->setColorTransform(tint);
    a->setFlagBits(RenderFlag::kFlag16);
    a->setVisible(false);
    file->releaseExport("clip", std::move(a));
    // One instance is kept, since b was never released. Taking it out again brings the count back
    // to 0.
    EXPECT_EQ(file->exportPool()->keptCount("clip"), 1);

    std::unique_ptr<MovieClip> again = file->acquireExport("clip", isNew);
    // The flag still held true from the call for b, so false here was written by this call.
    EXPECT_FALSE(isNew);
    ASSERT_EQ(again.get(), kept);
    EXPECT_EQ(again->getCurrentFrame(), 0);
    EXPECT_EQ(again->getRangeEnd(), -1); // its whole timeline
    EXPECT_FALSE(again->isLoopingRange());
    EXPECT_EQ(again->getPlayState(), MovieClip::kPlaying);
    EXPECT_EQ(again->getMatrix(), Matrix2x3::identity());
    EXPECT_EQ(again->getColorTransform().multiplyRed, ColorTransform{}.multiplyRed);
    EXPECT_EQ(again->getFlags() & RenderFlag::kLowBits, 0u);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(file->exportPool()->keptCount("clip"), 0);
    // Played on, it goes round its timeline as a new instance does.
    for (int i = 0; i < 12; ++i) {
        // The first step shows frame 0 and the other eleven advance: 11 frames on a timeline of
        // ten wrap to frame 1.
        step(*again, 1.0f / 30.0f);
    }
    EXPECT_EQ(again->getCurrentFrame(), 1);
    EXPECT_EQ(again->getPlayState(), MovieClip::kPlaying);
}

} // namespace
} // namespace ql::test::clip_playback
