/*
 * Steps UI actions by hand with chosen frame times and checks what they leave on sprites, text
 * fields and clips. An action returns true from step once it has finished; ActionSequence and
 * ActionSet rely on that to delete it and go on, and pass signal and finish to the actions they
 * hold. LoggedAction writes its calls into a shared log, so whole call orders can be compared,
 * deletions included. The clip tests build a clip in memory and alternate steps with draws,
 * because drawing is what moves the timeline. The duration text and sound hooks are global, so a
 * test that sets one clears it again.
 */
#include "ui/UiActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ActionSequence.h"
#include "ui/ActionSet.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayObject.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// An action that logs its steps and the operations offered to it.
class LoggedAction final : public UiAction {
public:
    LoggedAction(std::string name, std::vector<std::string>& log, int steps, bool instant = false,
                 bool takesSignal = false)
        : name_(std::move(name)), log_(log), steps_(steps), instant_(instant), takesSignal_(takesSignal) {}
    // Writes to the log while it is destroyed, so a log has to be declared before the sequence or
    // set that holds the action.
    ~LoggedAction() override { log_.push_back(name_ + " deleted"); }
    bool step(float) override {
        log_.push_back(name_);
        // Counts down first: 1 finishes on the first step, 2 on the second.
        return --steps_ <= 0;
    }
    bool signal(int32_t code) override {
        // Logged whether or not the signal is taken, so the log shows who was asked.
        log_.push_back(name_ + " signal " + std::to_string(code));
        return takesSignal_;
    }
    void finish() override { log_.push_back(name_ + " finish"); }
    bool isInstant() const override { return instant_; }

private:
    std::string name_;
    std::vector<std::string>& log_;
    int steps_;
    bool instant_;
    bool takesSignal_;
};

using Log = std::vector<std::string>;

TEST(UiActionSequenceTest, InstantActionsChainWithinAFrameAndOthersWaitForTheNext) {
    Sprite target;
    target.setVisible(false);
    TextField field;
    ActionSequence sequence;
    sequence.add(std::make_unique<SetVisibleAction>(&target, true));
    sequence.add(std::make_unique<SetTextAction>(&field, String("ready"), false));
    sequence.add(std::make_unique<DelayAction>(0.05f));
    sequence.add(std::make_unique<DelayAction>(0.0f));
    // Frame 1: both instant actions apply and the first delay takes its first step.
    EXPECT_FALSE(sequence.step(0.03f));
    EXPECT_TRUE(target.isVisible());
    EXPECT_STREQ(field.getText().c_str(), "ready");
    // Finished actions are removed as they end, so only the two delays are counted.
    EXPECT_EQ(sequence.count(), 2);
    // Frame 2: the first delay ends; the second does not start in the same frame.
    EXPECT_FALSE(sequence.step(0.03f));
    EXPECT_EQ(sequence.count(), 1);
    // Frame 3: a 0 s delay ends on its first step with a dt above 0; then nothing is left.
    EXPECT_FALSE(sequence.step(0.03f));
    EXPECT_TRUE(sequence.isEmpty());
    // Emptying the sequence by ending a delay still returned false; only the next step, which
    // finds nothing to do, reports the end.
    EXPECT_TRUE(sequence.step(0.03f));
}

TEST(UiActionSequenceTest, AStoppingSequenceEndsItsCurrentActionAndThenStaysStopped) {
    Log log;
    ActionSequence sequence;
    sequence.add(std::make_unique<LoggedAction>("a", log, 2));
    sequence.add(std::make_unique<LoggedAction>("b", log, 1));
    EXPECT_FALSE(sequence.step(0.1f));
    // Called while "a" still has one step to go: it may finish and is deleted, but "b" is never
    // stepped.
    sequence.stopAfterCurrent();
    EXPECT_EQ(sequence.state(), ActionSequence::kStopAfterCurrent);
    EXPECT_FALSE(sequence.step(0.1f));
    EXPECT_EQ(sequence.state(), ActionSequence::kStopped);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sequence.step(0.1f)) << "a stopped sequence never reports itself finished";
    }
    // Compared while the sequence is alive, so there is no "b deleted" yet; "b" is still held, as
    // the count of 1 below shows.
    EXPECT_EQ(log, (Log{"a", "a", "a deleted"}));
    EXPECT_EQ(sequence.count(), 1);
}

TEST(UiActionSequenceTest, SignalsGoToTheFirstTakerAndFinishReachesEveryAction) {
    Log log;
    {
        ActionSequence sequence;
        sequence.add(std::make_unique<LoggedAction>("a", log, 1));
        sequence.add(std::make_unique<LoggedAction>("b", log, 1, false, true));
        sequence.add(std::make_unique<LoggedAction>("c", log, 1, false, true));
        // "a" is asked and declines, "b" takes the signal, and "c" is not asked at all.
        EXPECT_TRUE(sequence.signal(7));
        // Reaches all three in order but deletes none. The deletions in the log come from the end
        // of the enclosing block, which is there so that they happen before the comparison.
        sequence.finish();
    }
    EXPECT_EQ(log, (Log{"a signal 7", "b signal 7", "a finish", "b finish", "c finish", "a deleted", "b deleted",
                        "c deleted"}));
    ActionSequence empty;
    EXPECT_FALSE(empty.signal(1));
}

TEST(UiActionSetTest, EveryActionStepsOnceAFrameAndLeavesWhenFinished) {
    Log log;
    ActionSet set;
    set.add(std::make_unique<LoggedAction>("a", log, 2));
    set.add(std::make_unique<LoggedAction>("b", log, 1, false, true));
    set.add(std::make_unique<LoggedAction>("c", log, 3, false, true));
    // In this frame "a" uses one of its two steps, "b" finishes and is deleted at once, and "c"
    // still gets its step after that removal.
    EXPECT_FALSE(set.step(0.1f));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.signal(2)) << "taken by one of them";
    set.finish();
    EXPECT_FALSE(set.step(0.1f));
    // Unlike a sequence emptied by a delay, the set returns true on the very step that ends its
    // last action. The finish call before had not removed anything: "a" and "c" still ran their
    // remaining steps.
    EXPECT_TRUE(set.step(0.1f));
    EXPECT_EQ(log, (Log{"a", "b", "b deleted", "c", "a signal 2", "c signal 2", "a finish", "c finish", "a",
                        "a deleted", "c", "c", "c deleted"}));
}

TEST(UiActionSetTest, AnActionSetRunsInsideASequence) {
    Sprite first;
    Sprite second;
    auto set = std::make_unique<ActionSet>();
    set->add(std::make_unique<FadeOutAction>(0.1f, &first));
    set->add(std::make_unique<FadeOutAction>(0.2f, &second));
    ActionSequence sequence;
    sequence.add(std::move(set));
    int steps = 0;
    // steps counts only the calls that return false, so the seventh call, which finds the sequence
    // empty, is not in it. The limit of 100 guards against a fade that does not end.
    while (!sequence.step(0.05f) && steps < 100) {
        ++steps;
    }
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(steps, 6); // the longer fade: alphas 1, .75, .5, .25, 0, below 0; then the empty sequence
}

TEST(UiActionsTest, DelaysEndOnceTheirTimeIsStrictlyPast) {
    const struct {
        float seconds;
        std::vector<float> dts;
        int finishedAt; // the 1-based step that finishes, 0 for none
    } cases[] = {
        {0.0f, {0.0f, 0.0f, 0.01f}, 3}, {0.1f, {0.05f, 0.05f, 0.01f}, 3}, {0.1f, {0.5f}, 1},
        {-1.0f, {0.0f}, 1}, // already past
        {0.1f, {-1.0f, 0.2f}, 2}, // a negative frame time counts as none
    };
    // Reaching the time is not enough: for 0.1 s the steps 0.05 and 0.05 only reach it, and the
    // third passes it. In the last case a frame time of -1 taken at face value would leave -0.8
    // after the second step and not finish.
    for (const auto& c : cases) {
        DelayAction delay(c.seconds);
        int finished = 0;
        for (size_t i = 0; i < c.dts.size() && finished == 0; ++i) {
            if (delay.step(c.dts[i])) {
                finished = static_cast<int>(i) + 1;
            }
        }
        EXPECT_EQ(finished, c.finishedAt) << c.seconds;
    }
}

TEST(UiActionsTest, FadesFollowTheirTimeAndEndPastIt) {
    const struct {
        bool in;
        float seconds;
        std::vector<float> alphas; // after each 0.25 s step until finished
    } cases[] = {
        {true, 1.0f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        // Finishes on the step whose alpha would be below 0, not on the one at exactly 0.
        {false, 1.0f, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {true, 0.0f, {1.0f}},
        {false, 0.0f, {0.0f}},
    };
    for (const auto& c : cases) {
        Sprite target;
        // Starts with the opposite of the visibility expected at the end, so the fade itself has
        // to change it.
        target.setVisible(!c.in);
        std::unique_ptr<UiAction> fade;
        if (c.in) {
            fade = std::make_unique<FadeInAction>(c.seconds, &target);
        } else {
            fade = std::make_unique<FadeOutAction>(c.seconds, &target);
        }
        std::vector<float> alphas;
        bool finished = false;
        for (int i = 0; i < 20 && !finished; ++i) {
            finished = fade->step(0.25f);
            // The alpha is read back from a multiplier of 0 to 255, so 0.25 cannot be met exactly;
            // the tolerance of 0.01 covers one such step of about 0.004.
            alphas.push_back(target.getColorTransform().multiplyAlpha / 255.0f);
        }
        ASSERT_EQ(alphas.size(), c.alphas.size()) << c.in << " " << c.seconds;
        for (size_t i = 0; i < alphas.size(); ++i) {
            EXPECT_NEAR(alphas[i], c.alphas[i], 0.01f) << i;
        }
        EXPECT_EQ(target.isVisible(), c.in);
    }
    // Without a target the fade is over on its first step, although it was given 1 s and no time
    // has passed.
    FadeOutAction noTarget(1.0f, nullptr);
    EXPECT_TRUE(noTarget.step(0.0f));
}

// A fade of the target's own flag leaves its children's flags: a child hidden before the fade out stays
// hidden after the fade in, one shown stays shown; the whole-target fade out hides them all.
TEST(UiActionsTest, AnOwnFlagFadeKeepsWhatTheTargetHidInside) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        Sprite target;
        Sprite shown, hidden;
        target.addChild(&shown);
        target.addChild(&hidden);
        hidden.setVisible(false);
        // Both variants hide the target itself; they differ only in whether the child that was
        // shown gets hidden too.
        FadeOutAction out(0.1f, &target, own ? FadeOutAction::kOwnFlag : FadeOutAction::kWhole);
        while (!out.step(0.05f)) {
        }
        EXPECT_FALSE(target.isVisible());
        EXPECT_EQ(shown.isVisible(), own);
        FadeInAction in(0.1f, &target, FadeInAction::kOwnFlag);
        while (!in.step(0.05f)) {
        }
        EXPECT_TRUE(target.isVisible());
        // After a whole-target fade out this child stays hidden, since the fade in with the own
        // flag shows only the target.
        EXPECT_EQ(shown.isVisible(), own);
        EXPECT_FALSE(hidden.isVisible());
        // The children are declared after the target and so are destroyed first; they are detached
        // here so that the target does not keep pointers to them.
        target.removeAllChildren();
    }
}

TEST(UiActionsTest, AHopDipsRisesAndDipsAroundItsBase) {
    Sprite target;
    // The base is set before the hop is made. y grows downwards, so 102 lies below the base and 90
    // above it. The dip is a fifth of the height of 10, which gives 2.
    target.setY(100.0f);
    HopAction hop(&target, 1.0f, 10.0f);
    // t <= 0.2 and t > 0.8: a dip of a fifth of the height below the base; between: the hop upward.
    const struct {
        float dt;
        float y;
        bool finished;
    } steps[] = {
        {0.1f, 102.0f, false}, // t 0.1: the bottom of the first dip
        {0.4f, 90.0f, false},  // t 0.5: the top of the hop
        {0.4f, 102.0f, false}, // t 0.9: the bottom of the last dip
        {0.2f, 100.0f, true},  // past the duration: t clamped to 1, back on the base
    };
    for (const auto& s : steps) {
        EXPECT_EQ(hop.step(s.dt), s.finished);
        EXPECT_NEAR(target.getY(), s.y, 1e-3f) << s.dt;
    }
}

TEST(UiActionsTest, ACountUpNeverShowsZeroAndEndsOnItsTarget) {
    TextField field;
    Sprite icon;
    // Counts from 0 to 5 over 1 s, but the text must start at "x1".
    CountUpAction count(&field, &icon, 0, 5, 1.0f, String("x%d"), String(), String(), CountUpAction::kNumber);
    std::vector<std::string> shown;
    bool finished = false;
    for (int i = 0; i < 40 && !finished; ++i) {
        finished = count.step(0.1f);
        // Records only changes, so frames that repeat a number add one entry. The first text is
        // recorded whatever it is, so a leading "x0" or an empty text would show up in the
        // comparison.
        if (shown.empty() || shown.back() != field.getText().c_str()) {
            shown.push_back(field.getText().c_str());
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(shown, (std::vector<std::string>{"x1", "x2", "x3", "x4", "x5"}));
    EXPECT_NEAR(icon.getY(), 0.0f, 1e-4f) << "the last hop ran out";

    // With nothing to count it finishes on a step of 0 s, needs no icon, and writes the bare
    // number because the format is empty.
    CountUpAction same(&field, nullptr, 7, 7, 1.0f, String(), String(), String(), CountUpAction::kNumber);
    EXPECT_TRUE(same.step(0.0f));
    EXPECT_STREQ(field.getText().c_str(), "7");
}

// Each display mode writes a counted number its own way (the format, days or hours, nothing); a count with
// nothing to count writes its end value through the format in every mode.
TEST(UiActionsTest, ACountUpWritesByItsDisplayModeAndAnEqualCountThroughTheFormat) {
    // This hook is global and stays set until the end of the test clears it. Here 7200 / 3600
    // gives "2h".
    setCountUpDurationText([](int32_t seconds) { return String::format("%dh", static_cast<int>(seconds / 3600)); });
    const struct {
        int32_t from, to, mode;
        const char* text;
    } cases[] = {
        {3600, 7200, CountUpAction::kNumber, "7200 s"},
        {3600, 7200, CountUpAction::kDuration, "2h"},
        {3600, 7200, 2, "before"},
        {7200, 7200, CountUpAction::kNumber, "7200 s"},
        {7200, 7200, CountUpAction::kDuration, "7200 s"},
        {7200, 7200, 2, "7200 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " mode " << c.mode);
        TextField field;
        // Known text to start from, so a mode that writes nothing can be told from one that
        // writes.
        field.setText(String("before"));
        CountUpAction count(&field, nullptr, c.from, c.to, 1.0f, String("%d s"), String(), String(), c.mode);
        bool finished = false;
        for (int i = 0; i < 40 && !finished; ++i) {
            finished = count.step(0.1f);
        }
        EXPECT_TRUE(finished);
        EXPECT_STREQ(field.getText().c_str(), c.text);
    }
    // The checks in the loop above do not leave the test early, so this reset is reached even when
    // one of them fails.
    setCountUpDurationText(nullptr);
}

TEST(UiActionsTest, CountPatternsOnlyTakeTheNumber) {
    // Only %d and %i take the number, each time they occur, and %% becomes a single percent sign;
    // other sequences and a lone percent sign are copied as they are. This matters for "%s%n%x",
    // which printf would answer by reading arguments that were not passed. An empty pattern gives
    // the bare number.
    const struct {
        const char* pattern;
        int64_t value;
        const char* text;
    } cases[] = {
        {"", 12, "12"},          {"%d pts", -3, "-3 pts"}, {"%s%n%x", 5, "%s%n%x"},
        {"100%% of %i", 9, "100% of 9"}, {"%", 1, "%"},    {"%d/%d", 4, "4/4"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(formatCountPattern(String(c.pattern), c.value).c_str(), c.text) << c.pattern;
    }
}

TEST(UiActionsTest, WaitsPollsAndDeferredActions) {
    // The flag alone decides: a whole second does not end the wait, and a step of 0 s does once it
    // is set.
    FlagWaitAction flag;
    EXPECT_FALSE(flag.step(1.0f));
    flag.set();
    EXPECT_TRUE(flag.step(0.0f));

    SignalWaitAction wait;
    EXPECT_FALSE(wait.step(1.0f));
    EXPECT_TRUE(wait.signal(3));
    EXPECT_FALSE(wait.signal(3)) << "only the first signal is taken";
    EXPECT_TRUE(wait.step(0.0f));

    int polls = 0;
    PollAction poll([&] { return ++polls == 3; });
    EXPECT_FALSE(poll.step(0.0f));
    EXPECT_FALSE(poll.step(0.0f));
    EXPECT_TRUE(poll.step(0.0f));
    // Once the callable has returned true it is not called again, so polls stays at 3 while the
    // action keeps reporting that it is finished.
    EXPECT_TRUE(poll.step(0.0f)) << "the callable is gone";
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(PollAction(nullptr).step(0.0f));

    int made = 0;
    DeferredAction deferred([&]() -> std::unique_ptr<UiAction> {
        ++made;
        return std::make_unique<SignalWaitAction>();
    });
    // The factory does not run on construction. The first signal or step runs it, and the action
    // it made is kept, so made is still 1 after both.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(deferred.signal(1)) << "made on the first signal, which it takes";
    EXPECT_TRUE(deferred.step(0.0f));
    EXPECT_EQ(made, 1);
    // A factory that returns null leaves nothing to wait for: the signal is not taken and the step
    // finishes.
    DeferredAction nothing([]() -> std::unique_ptr<UiAction> { return nullptr; });
    EXPECT_FALSE(nothing.signal(1));
    EXPECT_TRUE(nothing.step(0.0f));

    struct Listener final : ActionListener {
        void onAction(int32_t argument) override { got.push_back(argument); }
        std::vector<int32_t> got;
    } listener;
    // The first step runs the callback and the marker, then stops, because a marker ends the frame
    // even though it is done at once. The second step runs the last callback, and since that is
    // instant, the sequence can report its end in the same step.
    ActionSequence sequence;
    sequence.add(std::make_unique<CallbackAction>(&listener, 4));
    sequence.add(std::make_unique<MarkerAction>(String("after")));
    sequence.add(std::make_unique<CallbackAction>(&listener, 5));
    EXPECT_FALSE(sequence.step(0.0f)) << "a marker is not instant";
    EXPECT_EQ(listener.got, std::vector<int32_t>{4});
    EXPECT_TRUE(sequence.step(0.0f)) << "the instant callback leaves nothing behind it";
    EXPECT_EQ(listener.got, (std::vector<int32_t>{4, 5}));
}

// A clip of `frames` frames (labels "start" at 2 and "end" at 6 when there are enough) at 10 per second.
// A staged panel's sequence: a wait, the page bar refreshed once, then the intro state written once, each
// on its own frame (neither action is instant; the emptied sequence ends on the frame after), against a
// table of frame times.
TEST(UiActionsTest, APanelSequenceRefreshesItsPageBarAndWritesItsStateOnce) {
    struct Panel final : StagedPanel {
        void showPageBar() override { ++refreshes; }
        void setIntroState(int32_t value) override { states.push_back(value); }
        int refreshes = 0;
        std::vector<int32_t> states;
    } panel;
    ActionSequence sequence;
    sequence.add(std::make_unique<DelayAction>(0.5f));
    sequence.add(std::make_unique<PageRefreshAction>(&panel));
    sequence.add(std::make_unique<PanelStateAction>(&panel, 1));
    struct Frame {
        float dt;
        bool done;
        int refreshes;
        // The delay passes 0.5 s on the second frame (0.6 s), the bar is refreshed on the third,
        // the state is written on the fourth, and the fifth finds the sequence empty.
        size_t states;
    } frames[] = {{0.3f, false, 0, 0}, {0.3f, false, 0, 0}, {0.1f, false, 1, 0}, {0.1f, false, 1, 1}, {0.1f, true, 1, 1}};
    for (const Frame& f : frames) {
        EXPECT_EQ(sequence.step(f.dt), f.done);
        EXPECT_EQ(panel.refreshes, f.refreshes);
        EXPECT_EQ(panel.states.size(), f.states);
    }
    EXPECT_EQ(panel.states, std::vector<int32_t>{1});

    // Stepped again (a holder that keeps a finished action), neither acts a second time; no panel: nothing.
    PageRefreshAction refresh(&panel);
    PanelStateAction state(&panel);
    // Each action is stepped twice and returns true both times, but acts only on the first. The
    // refresh count therefore goes from 1 to 2, not 3.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(refresh.step(0.0f));
        EXPECT_TRUE(state.step(0.0f));
    }
    EXPECT_EQ(panel.refreshes, 2);
    EXPECT_EQ(panel.states, (std::vector<int32_t>{1, -1})) << "the default value is -1";
    EXPECT_TRUE(state.applied());
    EXPECT_TRUE(PageRefreshAction(nullptr).step(0.0f));
    EXPECT_TRUE(PanelStateAction(nullptr, 3).step(0.0f));
}

// Builds a small clip file in memory and runs actions against the clip made from it, with draws in
// between to move the timeline.
class ClipActionsTest : public ::testing::Test {
protected:
    std::unique_ptr<MovieClip> clip(int frames) {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
        std::vector<ClipFileFrame> timeline(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            // Labels sit on frame indices counted from 0, so "start" needs at least 3 frames and
            // "end" at least 7.
            timeline[static_cast<size_t>(i)] = {{{0, 0xFFFF, 0xFFFF}},
                                                String(i == 2 ? "start" : i == 6 ? "end" : "")};
        }
        w.addTimelineFrames(2, {{1, "face"}}, timeline, 10);
        w.addExport("ranged", 2);
        const std::vector<uint8_t> bytes = w.write();
        // The fixture keeps the file, so it outlives the clip that the test body holds. A second
        // call in one test would replace the first file. The result is null if the bytes cannot be
        // read, which the tests check first.
        file_ = ClipFile::fromBytes(bytes.data(), bytes.size(), String("ranged.qc"));
        return file_ != nullptr ? file_->instantiateExport("ranged") : nullptr;
    }
    static void play(MovieClip& clip, float dt) {
        DrawContext context;
        // The last argument is the time that passes. At 10 frames per second 0.1 s moves a playing
        // clip by one frame, and 0 draws it without moving on.
        clip.draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
    }
    // Steps the action and plays the clip a frame at a time; the number of steps until it finished (-1:
    // not within `limit`).
    static int run(UiAction& action, MovieClip& clip, int limit) {
        // The action steps before the clip plays, and the loop returns without another draw, so
        // the clip still stands on the frame where the action finished.
        for (int i = 1; i <= limit; ++i) {
            if (action.step(0.1f)) {
                return i;
            }
            play(clip, 0.1f);
        }
        return -1;
    }

private:
    std::unique_ptr<ClipFile> file_;
};

TEST_F(ClipActionsTest, ARangePlaysBetweenItsFramesOrLabels) {
    auto made = clip(10);
    ASSERT_NE(made, nullptr);
    ClipRangeAction range(made.get());
    EXPECT_EQ(range.setStartLabel(String("start")), 2);
    EXPECT_EQ(range.setEndLabel(String("end")), 6);
    EXPECT_EQ(range.setEndLabel(String("missing")), -1);
    // Sets the end again after the lookup that failed, so the run does not depend on what a
    // missing label leaves behind.
    range.setEndFrame(6);
    const int steps = run(range, *made, 50);
    EXPECT_GT(steps, 1);
    EXPECT_GE(made->getCurrentFrame(), 6);

    // An end before the start or past the clip plays to the last frame.
    ClipRangeAction wide(made.get(), true);
    // The clip has frames 0 to 9. After the run the start of 12 has become 0 and the end of 40 has
    // become 9.
    wide.setStartFrame(12);
    wide.setEndFrame(40);
    run(wide, *made, 50);
    EXPECT_EQ(wide.startFrame(), 0);
    EXPECT_EQ(wide.endFrame(), 9);
    EXPECT_EQ(made->getCurrentFrame(), 9);

    ClipRangeAction noClip(nullptr);
    EXPECT_TRUE(noClip.step(0.1f));
}

TEST_F(ClipActionsTest, ALoopEndsOnlyAtItsTimeLimitAndFinishJumpsToTheEnd) {
    auto made = clip(10);
    ASSERT_NE(made, nullptr);
    ClipRangeAction loop(made.get());
    loop.setLoop(true);
    // 60 steps of 0.1 s are 6 s, several times the length of the 10-frame clip, and the loop has
    // still not ended.
    EXPECT_EQ(run(loop, *made, 60), -1);
    ClipRangeAction limited(made.get());
    limited.setLoop(true);
    limited.setTimeLimit(0.35f);
    // The frame to show when the action ends, whatever frame the loop had reached.
    limited.setFinalFrame(4);
    EXPECT_EQ(run(limited, *made, 60), 4) << "0.4 s is the first time past 0.35 s";
    EXPECT_EQ(made->getCurrentFrame(), 4);

    const struct {
        int finalFrame;
        int endFrame;
        int shown;
    } cases[] = {{3, 7, 3}, {-1, 7, 7}, {-1, -1, 9}};
    // The final frame wins over the end frame, -1 means not set, and with neither set the last
    // frame is used. All cases share one clip, which starts on frame 4 and then shows 3, 7 and 9;
    // each differs from the one before, so a finish that did nothing would fail.
    for (const auto& c : cases) {
        ClipRangeAction skip(made.get());
        skip.setFinalFrame(c.finalFrame);
        skip.setEndFrame(c.endFrame);
        skip.finish();
        EXPECT_TRUE(skip.started());
        // Draws with no time passing, so the frame read next is the one that finish chose.
        play(*made, 0.0f);
        EXPECT_EQ(made->getCurrentFrame(), c.shown) << c.finalFrame << " " << c.endFrame;
    }
}

TEST_F(ClipActionsTest, ANoWaitRangeEndsOnItsFirstStepAndAFrameSoundWaitsForItsFrame) {
    auto made = clip(10);
    ASSERT_NE(made, nullptr);
    ClipRangeAction start(made.get());
    start.setWaitForEnd(false);
    EXPECT_TRUE(start.step(0.1f));

    std::vector<const GameData*> played;
    // The player is global and refers to the local vector, so it has to be cleared before the test
    // returns.
    setActionSoundPlayer([&](const GameData* row, bool) { played.push_back(row); });
    const auto* row = reinterpret_cast<const GameData*>(&played); // only compared, never read
    FrameSoundAction atEnd(row, made.get(), String("end"));
    EXPECT_EQ(atEnd.frame(), 6);
    // The range started above may have moved the clip, so it is put back on frame 0 before it
    // plays through to the end.
    made->gotoAndStop(0);
    made->playForwardRange(0, 9);
    int steps = 0;
    // The step comes before the draw, so the loop stops as soon as the clip shows frame 6 and does
    // not move past it.
    while (!atEnd.step(0.1f) && steps < 30) {
        play(*made, 0.1f);
        ++steps;
    }
    EXPECT_EQ(made->getCurrentFrame(), 6);
    EXPECT_EQ(played, std::vector<const GameData*>{row});
    FrameSoundAction noClip(row, nullptr, String("end"));
    EXPECT_FALSE(noClip.step(0.1f)) << "waits while it has no clip";
    // finish gives up the wait: the next step ends the action without a clip and without playing
    // its sound.
    noClip.finish();
    EXPECT_TRUE(noClip.step(0.1f));
    SoundAction skipped(row);
    skipped.finish();
    EXPECT_TRUE(skipped.step(0.0f));
    EXPECT_TRUE(skipped.isInstant());
    // Still the single sound from the frame action; neither of the two finished early has played
    // one.
    EXPECT_EQ(played.size(), 1u);
    setActionSoundPlayer({});
}

} // namespace
} // namespace ql
