#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "LogCapture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// A timeline of ten frames at 30 per second: shapes "a" and "b" on every frame, except frame 1 which
// shows only "b" moved by a matrix and frame 2 which shows them swapped and "a" tinted. Frames 4 and 6
// are both labelled "loop", frame 8 "end". An inner clip "Inner" of three frames sits on frame 0 only.
std::unique_ptr<ClipFile> sampleFile(uint8_t rate = 30, std::vector<uint8_t> flags = {}) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
    w.addShape(2, {{0, 0, 5, 5, 0, 255, 0, 255}});
    Matrix2x3 moved;
    moved.tx = 7;
    moved.ty = 9;
    const uint16_t m = w.addMatrix(moved);
    ColorTransform tint;
    tint.multiplyRed = 128;
    const uint16_t c = w.addColorTransform(tint);
    w.addTimeline(3, {{1, ""}}, 3, 30);
    std::vector<ClipFileFrame> frames(10);
    for (int f = 0; f < 10; ++f) {
        frames[static_cast<size_t>(f)].placements = {{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}};
    }
    frames[0].placements.push_back({2, 0xFFFF, 0xFFFF});
    frames[1].placements = {{1, m, 0xFFFF}};
    frames[2].placements = {{1, 0xFFFF, 0xFFFF}, {0, 0xFFFF, c}};
    frames[4].label = "loop";
    frames[6].label = "loop";
    frames[8].label = "end";
    w.addTimelineFrames(10, {{1, "a"}, {2, "b"}, {3, "Inner"}}, frames, rate, std::move(flags));
    w.addExport("clip", 10);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("sample.qc"));
}

void step(MovieClip& clip, float dt) {
    DrawContext context;
    clip.draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
}

TEST(MovieClip, FramesPlaceTransformAndOrderTheInstances) {
    auto file = sampleFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("clip");
    ASSERT_NE(clip, nullptr);
    DisplayObject* a = clip->getChildByName("a");
    DisplayObject* b = clip->getChildByName("b");
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    ASSERT_EQ(clip->getNumChildren(), 3);
    EXPECT_EQ(clip->getChildAt(0), a);
    EXPECT_EQ(clip->findMovieClip("inner"), clip->getChildAt(2)); // names ignore case

    clip->gotoFrame(1);
    ASSERT_EQ(clip->getNumChildren(), 1);
    EXPECT_EQ(clip->getChildAt(0), b);
    EXPECT_FLOAT_EQ(b->getX(), 7);
    EXPECT_EQ(a->getParent(), nullptr); // off the list, still owned

    clip->gotoFrame(2);
    ASSERT_EQ(clip->getNumChildren(), 2);
    EXPECT_EQ(clip->getChildAt(0), b);
    EXPECT_EQ(clip->getChildAt(1), a);
    EXPECT_FLOAT_EQ(b->getX(), 0);
    EXPECT_EQ(a->getColorTransform().multiplyRed, 128);

    // A removed instance is skipped and takes no display index.
    std::unique_ptr<DisplayObject> taken(clip->removeChildAt(0)); // b, now the caller's
    clip->gotoFrame(3);
    ASSERT_EQ(clip->getNumChildren(), 1);
    EXPECT_EQ(clip->getChildAt(0), a);
}

TEST(MovieClip, LabelsTheLaterFrameWinsAndCaseCounts) {
    auto file = sampleFile();
    auto clip = file->instantiateExport("clip");
    EXPECT_EQ(clip->getFrameIndexByLabel("loop"), 6);
    EXPECT_EQ(clip->getFrameIndexByLabel("LOOP"), -1);
    EXPECT_EQ(clip->getFrameIndexByLabel(nullptr), -1);
    clip->playLabelRange("nowhere", "nowhere", false); // both -1: stops where it is
    EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(clip->getCurrentFrame(), 0);
}

struct PlayCase {
    const char* name;
    uint8_t mode;
    int startFrame;
    std::function<void(MovieClip&)> setUp;
    float dt;
    int draws;
    std::vector<int> frames; // frame after each draw
    uint8_t finalState;
};

class PlaybackTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlaybackTest, FramesFollowTheTable) {
    const PlayCase& c = GetParam();
    auto file = sampleFile();
    auto clip = file->instantiateExport("clip");
    clip->playbackMode = c.mode;
    clip->gotoFrame(c.startFrame);
    if (c.setUp) c.setUp(*clip);
    std::vector<int> seen;
    for (int i = 0; i < c.draws; ++i) {
        step(*clip, c.dt);
        seen.push_back(clip->getCurrentFrame());
    }
    EXPECT_EQ(seen, c.frames);
    EXPECT_EQ(clip->getPlayState(), c.finalState);
}

constexpr float kFrame = 1.0f / 30.0f;

INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackTest,
    ::testing::Values(
        // The first draw only accumulates; the timeline loops from 9 to 0.
        PlayCase{"loops_one_per_draw", 0, 7, nullptr, kFrame, 5, {7, 8, 9, 0, 1}, MovieClip::kPlaying},
        // Mode 0 moves one frame however late the draw is.
        PlayCase{"late_draw_mode0", 0, 0, nullptr, 0.11f, 3, {0, 1, 2}, MovieClip::kPlaying},
        // Mode 1 skips the elapsed whole frames: 0.11 s is three frames.
        PlayCase{"late_draw_mode1", 1, 0, nullptr, 0.11f, 3, {0, 3, 6}, MovieClip::kPlaying},
        // Plays backward toward the end frame and stops there.
        PlayCase{"once_backward", 0, 8, [](MovieClip& m) { m.playRangeOnce(8, 2); }, kFrame, 8,
                 {8, 7, 6, 5, 4, 3, 2, 2}, MovieClip::kStopped},
        // A looping range: 4, 5, 6, 4, ...
        PlayCase{"loop_range", 0, 0, [](MovieClip& m) { m.playRange(4, 6, MovieClip::kPlaying, true); }, kFrame, 5,
                 {4, 5, 6, 4, 5}, MovieClip::kPlaying},
        // A range without loop stops on its end frame.
        PlayCase{"range_stops", 0, 0, [](MovieClip& m) { m.playRange(4, 6, MovieClip::kPlaying, false); }, kFrame, 5,
                 {4, 5, 6, 6, 6}, MovieClip::kStopped},
        // Resuming a clip that already plays a range forward changes nothing: it still stops on the end.
        PlayCase{"resume_keeps_the_range", 0, 0,
                 [](MovieClip& m) {
                     m.playRange(4, 6, MovieClip::kPlaying, false);
                     m.resumeForward();
                 },
                 kFrame, 5, {4, 5, 6, 6, 6}, MovieClip::kStopped},
        // Beyond the frame count: the frame stays and the clip stops.
        PlayCase{"goto_and_stop_beyond", 0, 3, [](MovieClip& m) { m.gotoAndStop(40); }, kFrame, 3, {3, 3, 3},
                 MovieClip::kStopped},
        // play() runs every frame once from frame 0 and stops on the last.
        PlayCase{"play_runs_once", 0, 7, [](MovieClip& m) { m.play(); }, kFrame, 12,
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}, MovieClip::kStopped},
        // A forward range with its loop flag: 2, 3, 4, 5, 2, ...
        PlayCase{"forward_range_loops", 0, 0, [](MovieClip& m) { m.playForwardRange(2, 5, true); }, kFrame, 6,
                 {2, 3, 4, 5, 2, 3}, MovieClip::kPlaying},
        // Skipping backward past frame 0 toward no end frame lands on frame -1: nothing is shown anew
        // and the clip stops there.
        PlayCase{"skip_backward_past_zero_stops", 1, 2,
                 [](MovieClip& m) { m.playRange(2, -1, MovieClip::kPlayingToEnd, false); }, 0.11f, 3, {2, 2, 2},
                 MovieClip::kStopped},
        // dt 0 never advances.
        PlayCase{"no_time", 0, 2, nullptr, 0.0f, 3, {2, 2, 2}, MovieClip::kPlaying}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MovieClip, ModeOneKeepsTheFractionOfALateFrame) {
    auto file = sampleFile();
    auto clip = file->instantiateExport("clip");
    clip->playbackMode = 1;
    step(*clip, 0.11f);
    step(*clip, 0.001f);
    EXPECT_EQ(clip->getCurrentFrame(), 3);
    EXPECT_NEAR(clip->getFrameTimer(), 0.11f - 3 * kFrame + 0.001f, 1e-4f);
}

// A pace set through the tree reaches the clip and its inner clip, shown or not; a pace not above 0 (or
// not a number) leaves the clip's own.
TEST(MovieClip, APaceSetThroughTheTreeReachesEveryInnerClip) {
    auto file = sampleFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("clip");
    ASSERT_NE(clip, nullptr);
    clip->gotoAndStop(3); // the inner clip is not on this frame
    auto* inner = static_cast<MovieClip*>(clip->getInstance(2));
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->isMovieClip());
    EXPECT_NEAR(clip->getFrameTime(), 1.0f / 30.0f, 1e-6f);
    setFrameTimeRecursive(*clip, 0.25f);
    EXPECT_FLOAT_EQ(clip->getFrameTime(), 0.25f);
    EXPECT_FLOAT_EQ(inner->getFrameTime(), 0.25f);
    for (const float ignored : {0.0f, -1.0f, std::nanf("")}) {
        setFrameTimeRecursive(*clip, ignored);
        EXPECT_FLOAT_EQ(clip->getFrameTime(), 0.25f);
    }
    clip->playbackMode = 1; // whole elapsed frames
    clip->gotoAndStop(0);
    clip->resumeForward();
    for (int i = 0; i < 3; ++i) {
        step(*clip, 0.2f);
    }
    // 0.6 s at a frame per 0.25 s (the first draw may only start the timer); at 30 a second it would be
    // the last frame.
    EXPECT_GE(clip->getCurrentFrame(), 1);
    EXPECT_LE(clip->getCurrentFrame(), 2);
}

TEST(MovieClip, RateZeroAndEmptyTimelinesNeverAdvanceNorDivide) {
    auto still = sampleFile(0);
    auto clip = still->instantiateExport("clip");
    for (int i = 0; i < 4; ++i) step(*clip, 1.0f);
    EXPECT_EQ(clip->getCurrentFrame(), 0);

    ClipFileWriter w;
    w.addShape(1);
    w.addTimelineFrames(2, {{1, "a"}}, {}, 24);
    w.addExport("empty", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("empty.qc"));
    ASSERT_NE(file, nullptr);
    auto empty = file->instantiateExport("empty");
    ASSERT_NE(empty, nullptr);
    step(*empty, 1.0f);
    empty->playbackMode = 2;
    step(*empty, 1.0f);
    EXPECT_EQ(empty->getCurrentFrame(), -1);
}

TEST(MovieClip, StartsHiddenByInstanceFlags) {
    auto file = sampleFile(30, {0, 0x40, 0});
    auto clip = file->instantiateExport("clip");
    EXPECT_TRUE(clip->getChildByName("a")->isVisible());
    EXPECT_FALSE(clip->getChildByName("b")->isVisible());
}

TEST(MovieClip, TweeningInterpolatesAndAZeroScaleKeyTakesTheOtherAngle) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 1, 1, 255, 255, 255, 255}});
    Matrix2x3 zero;
    zero.a = zero.d = 0.0f;
    Matrix2x3 turned; // scale 2, a quarter turn, moved by 10
    turned.a = 0;
    turned.b = 2;
    turned.c = -2;
    turned.d = 0;
    turned.tx = 10;
    const uint16_t z = w.addMatrix(zero);
    const uint16_t t = w.addMatrix(turned);
    w.addTimelineFrames(2, {{1, "a"}}, {{{{0, z, 0xFFFF}}, ""}, {{{0, t, 0xFFFF}}, ""}}, 10);
    w.addExport("grow", 2);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("grow.qc"));
    auto clip = file->instantiateExport("grow");
    clip->playbackMode = 2;
    step(*clip, 0.05f); // accumulates half a frame
    step(*clip, 0.0001f);
    const Matrix2x3& m = clip->getChildByName("a")->getMatrix();
    // Halfway: scale 1 at the quarter turn (not a spin from angle 0), moved by 5.
    EXPECT_NEAR(m.a, 0.0f, 1e-3f);
    EXPECT_NEAR(m.b, 1.0f, 1e-2f);
    EXPECT_NEAR(m.tx, 5.0f, 1e-2f);
}

struct TweenCase {
    const char* name;
    std::function<void(MovieClip&)> setUp;
    float degrees;    // the instance's angle halfway through the frame
    uint8_t red;      // its red multiplier then
};

// Two keyframes of one shape: turned by 350 degrees with full red, then by 10 degrees with no red.
TEST(MovieClip, TweensTurnTheShorterWayTruncateColoursAndHoldAtTheEndOfARange) {
    const auto turned = [](float degrees) {
        Matrix2x3 m;
        const float r = degrees * 3.14159265f / 180.0f;
        m.a = std::cos(r);
        m.b = std::sin(r);
        m.c = -std::sin(r);
        m.d = std::cos(r);
        return m;
    };
    const TweenCase cases[] = {
        {"from the first key", nullptr, 0.0f, 127},
        {"the last frame toward frame 0", [](MovieClip& m) { m.gotoFrame(1); }, 0.0f, 127},
        {"the end of a range holds its key",
         [](MovieClip& m) {
             m.playForwardRange(0, 1, true);
             m.gotoFrame(1);
         },
         10.0f, 0},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 1, 1, 255, 255, 255, 255}});
        const uint16_t m0 = w.addMatrix(turned(350.0f));
        const uint16_t m1 = w.addMatrix(turned(10.0f));
        ColorTransform none;
        none.multiplyRed = 0;
        const uint16_t c1 = w.addColorTransform(none);
        w.addTimelineFrames(2, {{1, "a"}}, {{{{0, m0, 0xFFFF}}, ""}, {{{0, m1, c1}}, ""}}, 10);
        w.addExport("turn", 2);
        const auto bytes = w.write();
        auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("turn.qc"));
        auto clip = file->instantiateExport("turn");
        clip->playbackMode = 2;
        if (c.setUp) c.setUp(*clip);
        step(*clip, 0.05f); // half a frame
        step(*clip, 0.0001f);
        const DisplayObject* a = clip->getChildByName("a");
        const Matrix2x3& m = a->getMatrix();
        float degrees = std::atan2(m.b, m.a) * 180.0f / 3.14159265f;
        if (degrees > 180.0f) degrees -= 360.0f;
        EXPECT_NEAR(degrees, c.degrees, 0.1f);
        EXPECT_NEAR(std::hypot(m.a, m.b), 1.0f, 1e-4f);
        EXPECT_NEAR(m.c, -m.b, 1e-4f);
        EXPECT_NEAR(m.d, m.a, 1e-4f);
        EXPECT_EQ(a->getColorTransform().multiplyRed, c.red);
    }
}

TEST(MovieClip, ReplaceChildTakesThePlaceAndHandsTheOldOneBack) {
    auto file = sampleFile();
    auto clip = file->instantiateExport("clip");
    DisplayObject* a = clip->getChildByName("a");
    a->setX(3);
    auto other = std::make_unique<Shape>();
    Shape* raw = other.get();
    EXPECT_EQ(clip->replaceChild(raw, nullptr), nullptr); // not an instance
    std::unique_ptr<DisplayObject> old = clip->replaceChild(a, std::move(other));
    EXPECT_EQ(old.get(), a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(clip->getChildAt(0), raw);
    EXPECT_FLOAT_EQ(raw->getX(), 3);
    EXPECT_EQ(clip->getChildByName("a"), raw);
}

TEST(ClipFile, PlacementsOutsideTheFileAreRefusedWhenItLoads) {
    struct Bad {
        ClipFilePlacement placement;
    };
    for (const Bad& bad : {Bad{{5, 0xFFFF, 0xFFFF}}, Bad{{-1, 0xFFFF, 0xFFFF}}, Bad{{0, 3, 0xFFFF}},
                           Bad{{0, 0xFFFF, 0}}}) {
        ClipFileWriter w;
        w.addShape(1);
        w.addTimelineFrames(2, {{1, "a"}}, {{{bad.placement}, ""}}, 24);
        const auto bytes = w.write();
        std::unique_ptr<ClipFile> file;
        EXPECT_EQ(errorsDuring([&] { file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("bad.qc")); }), 1);
        EXPECT_EQ(file, nullptr);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(MovieClip, TimeAndDescendantLookups) {
    auto file = sampleFile(); // ten frames at 30 per second
    auto clip = file->instantiateExport("clip");
    EXPECT_NEAR(clip->getDuration(), 10.0f / 30.0f, 1e-6f);
    clip->stop();
    // The time's frame, played forward from there; the inner clip (not shown on that frame) is sent to
    // the same time, wrapped into its three frames.
    clip->gotoTime(5.0f / 30.0f + 1e-4f);
    EXPECT_EQ(clip->getCurrentFrame(), 5);
    EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
    auto* inner = static_cast<MovieClip*>(clip->getChildByName("Inner"));
    EXPECT_EQ(inner->getCurrentFrame(), 2);
    EXPECT_EQ(inner->getPlayState(), MovieClip::kPlaying);
    // Past the end the time wraps: 99 s is frame 2970, frame 0 of the ten.
    clip->gotoTime(99.0f + 1e-3f);
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    clip->gotoTime(std::nanf(""));
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    clip->resumeForward();
    EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
    clip->gotoAndStopAtLabel("end");
    EXPECT_EQ(clip->getCurrentFrame(), 8);
    EXPECT_NE(clip->findDescendantClip(String("Inner")), nullptr);
    EXPECT_EQ(clip->findDescendantClip(String("inner")), nullptr); // exact, unlike getChildByName
    EXPECT_EQ(clip->findDescendantClip(String("a")), nullptr);     // a shape, not a clip
    EXPECT_EQ(clip->findDescendantByName(String("a")), clip->getChildByName("a"));
}

} // namespace
} // namespace ql::test

#include <climits>

#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(MovieClip, NamedInstancesAreReplacedFilledAndTakenOut) {
    auto file = sampleFile();
    auto clip = file->instantiateExport("clip");
    ASSERT_NE(clip, nullptr);
    clip->gotoAndStop(1); // only "b", moved to (7, 9)
    DisplayObject* b = clip->getChildByName("b");
    std::unique_ptr<DisplayObject> taken = clip->removeChildInstance(b);
    ASSERT_EQ(taken.get(), b);
    EXPECT_EQ(clip->getChildByName("b"), nullptr);
    EXPECT_EQ(clip->getNumChildren(), 0);
    EXPECT_EQ(clip->removeChildInstance(b), nullptr); // no longer an instance

    // An empty slot shows the new object at once at the frame's place for it.
    auto badge = std::make_unique<Shape>();
    Shape* raw = badge.get();
    EXPECT_TRUE(clip->setNamedInstance("b", std::move(badge)));
    EXPECT_EQ(clip->getChildByName("b"), raw);
    EXPECT_EQ(raw->getParent(), clip.get());
    EXPECT_FLOAT_EQ(raw->getMatrix().tx, 7);
    EXPECT_TRUE(clip->setNamedInstance("b", std::unique_ptr<DisplayObject>(raw))); // the same: kept
    EXPECT_EQ(clip->getChildByName("b"), raw);
    // A held slot is replaced in place; names must match exactly.
    auto other = std::make_unique<Shape>();
    Shape* second = other.get();
    EXPECT_TRUE(clip->setNamedInstance("b", std::move(other)));
    EXPECT_EQ(clip->getChildByName("b"), second);
    EXPECT_FLOAT_EQ(second->getMatrix().tx, 7);
    EXPECT_FALSE(clip->setNamedInstance("B", std::make_unique<Shape>()));
}

TEST(MovieClip, FractionsAndNumbers) {
    auto file = sampleFile();
    auto clip = file->instantiateExport("clip");
    ASSERT_NE(clip, nullptr);
    struct Row {
        float fraction;
        int frame;
    };
    for (const Row& row : {Row{0.0f, 0}, Row{0.5f, 5}, Row{0.44f, 4}, Row{1.0f, 9}, Row{7.0f, 9}, Row{-1.0f, 0},
                           Row{std::nanf(""), 0}}) {
        clip->gotoFraction(row.fraction);
        EXPECT_EQ(clip->getCurrentFrame(), row.frame) << row.fraction;
        EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    }

    ClipFileWriter w;
    w.addTextField(1, String(""));
    w.addTimeline(2, {{1, "count"}});
    w.addExport("counter", 2);
    const auto bytes = w.write();
    auto counterFile = ClipFile::fromBytes(bytes.data(), bytes.size(), String("counter.qc"));
    auto counter = counterFile->instantiateExport("counter");
    struct Number {
        long long value;
        bool grouped;
        const char* text;
    };
    for (const Number& n : {Number{0, true, "0"}, Number{999, true, "999"}, Number{1234567, true, "1,234,567"},
                            Number{-1000, true, "-1,000"}, Number{1234567, false, "1234567"},
                            Number{LLONG_MIN, false, "-9223372036854775808"}}) {
        EXPECT_TRUE(counter->setChildNumber("count", n.value, n.grouped));
        EXPECT_EQ(counter->findTextField("count")->getText(), String(n.text)) << n.value;
    }
    EXPECT_FALSE(counter->setChildNumber("missing", 1));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A notice names a field by the nearest named object up its chain, with a clip's export name as suffix.
TEST(TextField, ANewFieldAndAResetOneHoldTheDefaultStyle) {
    TextField field;
    const auto expectDefaults = [](const TextFieldStyle& style) {
        EXPECT_TRUE(style.firstText.isEmpty());
        EXPECT_TRUE(style.secondText.isEmpty());
        EXPECT_EQ(style.limit, INT32_MAX);
        EXPECT_EQ(style.colour, 0xFF676980u);
        EXPECT_EQ(style.flag, 1);
        EXPECT_EQ(style.value, 256);
        EXPECT_EQ(style.other[3], 0);
    };
    expectDefaults(field.style);
    field.style.firstText = "bold";
    field.style.limit = 3;
    field.style.other[3] = 9;
    field.resetStyle();
    expectDefaults(field.style);
}

TEST(TextField, DescribeNamesTheNearestNamedObject) {
    ClipFileWriter w;
    w.addTextField(1, String("Hé\nyou"));
    w.addTimeline(2, {{1, "title"}, {1, ""}});
    w.addTimeline(3, {{2, "box"}});
    w.addExport("panel", 2);
    w.addExport("hud", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("hud.qc"));
    ASSERT_NE(file, nullptr);
    auto hud = file->instantiateExport("hud");
    ASSERT_NE(hud, nullptr);
    MovieClip* box = hud->findMovieClip("box");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->getInstance(1) != nullptr && box->getInstance(1)->isTextField());
    struct Case {
        const TextField* field;
        const char* description;
    };
    TextField loose;
    const Case cases[] = {
        {box->findTextField("title"), "title: 6 characters \"H\xC3\xA9\\nyou\""},
        {static_cast<TextField*>(box->getInstance(1)), "box [panel]: 6 characters \"H\xC3\xA9\\nyou\""},
        {&loose, "(unnamed): 0 characters \"\""},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.field, nullptr);
        EXPECT_EQ(c.field->describe(), String(c.description));
    }
    EXPECT_EQ(nodeSuffix(*hud), String("hud"));
    EXPECT_EQ(nodeSuffix(loose), String());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(TextField, CreatedFromADefinitionTakesItsLayoutFlags) {
    struct Case {
        uint8_t flags;
        uint8_t alignment;
        bool reportMissing;
        bool multiline, inset, autoFit, latched;
    };
    const Case cases[] = {
        {0x00, 0x00, false, false, false, true, true},
        {0x10, 0x12, false, true, false, true, true},
        {0x20, 0x01, true, false, true, true, false},
        {0x70, 0x20, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        TextField::setReportMissingFonts(c.reportMissing);
        TextFieldDefinition definition(1);
        definition.defaultText = String("Gold");
        definition.colour = 0x80FF0000u;
        definition.box[2] = 100;
        definition.box[3] = 20;
        definition.flags = c.flags;
        definition.alignment = c.alignment;
        auto field = TextField::createFromDefinition(definition);
        EXPECT_EQ(field->getText(), String("Gold"));
        EXPECT_TRUE(field->isMarkup());
        EXPECT_FLOAT_EQ(field->getBoxWidth(), 100);
        EXPECT_FLOAT_EQ(field->getTextColour()[0], 1.0f);
        EXPECT_NEAR(field->getTextColour()[3], 0.5f, 0.01f);
        EXPECT_EQ(field->isMultiline(), c.multiline) << int(c.flags);
        EXPECT_EQ(field->hasInsetMargin(), c.inset) << int(c.flags);
        EXPECT_EQ(field->isAutoFit(), c.autoFit) << int(c.flags);
        EXPECT_EQ(field->getAlignFlags(), c.alignment);
        EXPECT_EQ(field->getNoticeLatch(), c.latched) << int(c.flags);
        // Without a font: measured as 0, and a notice only when not latched.
        EXPECT_EQ(field->measureTextWidth(), 0.0f);
        EXPECT_TRUE(field->getNoticeLatch());
    }
    TextField::setReportMissingFonts(false);
}

} // namespace
} // namespace ql::test
