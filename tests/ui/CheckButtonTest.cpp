/*
 * Checks buttons that hold a checked flag, the tab group that keeps one of them selected, and a
 * toggle widget with three looks. Clip files are built in memory, and most expectations read the
 * frame a clip stands on, because a look is a labelled frame. Where real presses matter, a small
 * screen sends touches through the dispatcher to the stage and then draws a frame. The sound hook
 * and the toggle's setting reader are shared by all buttons and toggles, so the tests that set
 * them clear them again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// tabs: three tab clips side by side (0..40, 50..90, 100..140), each with "unchecked" and "checked" frames;
// a marker clip whose inner "toggle" clip has the plain, marked and marked_alt looks with a "plain" part.
std::shared_ptr<ClipFile> tabsFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addShape(2, {{50, 0, 90, 40, 255, 255, 255, 255}});
    w.addShape(3, {{100, 0, 140, 40, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> frames(2);
    // Both frames show the same face and differ only in label, so the frame index alone tells the
    // look: 0 unchecked, 1 checked.
    frames[0] = {{{0, 0xFFFF, 0xFFFF}}, "unchecked"};
    frames[1] = {{{0, 0xFFFF, 0xFFFF}}, "checked"};
    w.addTimelineFrames(11, {{1, "face"}}, frames);
    w.addTimelineFrames(12, {{2, "face"}}, frames);
    w.addTimelineFrames(13, {{3, "face"}}, frames);
    w.addTimeline(30, {{1, "dot"}});
    std::vector<ClipFileFrame> looks(3);
    looks[0] = {{{0, 0xFFFF, 0xFFFF}}, "plain"};
    looks[1] = {{{0, 0xFFFF, 0xFFFF}}, "marked"};
    looks[2] = {{{0, 0xFFFF, 0xFFFF}}, "marked_alt"};
    w.addTimelineFrames(31, {{30, "plain"}}, looks);
    // The marker is nested: the outer clip holds "toggle", which has the three looks, and that
    // holds the "plain" clip whose alpha the fade changes.
    w.addTimeline(32, {{31, "toggle"}});
    // tab_a and the marker's dot use the same shape, so both cover 0..40, with the marker added
    // last.
    w.addTimeline(20, {{11, "tab_a"}, {12, "tab_b"}, {13, "tab_c"}, {32, "marker"}});
    w.addExport("tabs", 20);
    // A lone tab with a label field.
    w.addTextField(4, String("Tab"));
    std::vector<ClipFileFrame> labelled(2);
    labelled[0] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "unchecked"};
    labelled[1] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "checked"};
    w.addTimelineFrames(14, {{1, "face"}, {4, "label"}}, labelled);
    // tab_l has a label field and tab_a has none, which gives the label scale test both cases.
    w.addTimeline(40, {{14, "tab_l"}, {11, "tab_a"}});
    w.addExport("labelled_tab", 40);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("tabs.qc"));
}

// A stage with touch input and a renderer on a null device, so taps and frames run without a GPU.
struct Screen {
    std::shared_ptr<ql3dContext> device = createNullContext();
    // Built from the device, so the device member must stay declared above it: members are
    // initialised in order of declaration.
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    Screen() { touches.addReceiver(&stage); }
    ~Screen() {
        touches.removeReceiver(&stage);
        // Tests add widgets and clips that they own themselves, so they are detached here in case
        // a test has left one on the stage.
        stage.root().removeAllChildren();
    }
    void frame() {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, 0.02f);
        renderer.endFrame();
    }
    // A press and release at one point, then a drawn frame. Coordinates are those of the clips: x
    // 70 lies in tab b (50..90) and x 120 in tab c (100..140).
    void tap(float x, float y) {
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
        frame();
    }
};

// Counts the presses that reach the widget itself, apart from the click callbacks given to single
// tabs.
struct TabsWidget : ScalableWidget {
    int presses = 0;
    void onButtonPressed(Button&) override { ++presses; }
};

TEST(TabGroup, ATapSelectsOneTabAndUnchecksTheOthers) {
    auto file = tabsFile();
    Screen screen;
    TabsWidget widget;
    widget.setClip(file->instantiateExport("tabs"));
    TabGroup group;
    std::vector<int> selected;
    group.setOnSelect([&](int index) { selected.push_back(index); });
    int clicks = 0;
    CallbackCheckButton* a = widget.createTabButton("tab_a", group, [&] { ++clicks; });
    CallbackCheckButton* b = widget.createTabButton("tab_b", group, [&] { ++clicks; });
    // This tab has no click callback, so only the widget's own count could show a press on it.
    CallbackCheckButton* c = widget.createTabButton("tab_c", group);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(group.size(), 3);
    // The first tab added is selected (the checked look), the others not.
    EXPECT_EQ(group.getSelectedIndex(), 0);
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(a->clip()->getCurrentFrame(), 1);
    EXPECT_EQ(b->clip()->getCurrentFrame(), 0);
    group.selectIndex(0); // already selected: nothing changes, nobody is told
    EXPECT_TRUE(selected.empty());

    screen.stage.root().addChild(&widget);
    screen.frame();
    screen.tap(70, 20); // tab b
    EXPECT_EQ(group.getSelectedIndex(), 1);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(a->clip()->getCurrentFrame(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(widget.presses, 1);
    screen.tap(70, 20); // the checked tab again: handlers run, the selection stays
    EXPECT_EQ(group.getSelectedIndex(), 1);
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(clicks, 2);
    // Two taps ran the click handlers twice, but the selection changed once, so the group reported
    // it once.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], 1);

    c->setLocked(true, String("Not yet"));
    screen.tap(120, 20);
    EXPECT_EQ(group.getSelectedIndex(), 1); // a locked tab does nothing
    // The count is still 2 from the two taps on tab b: the press on the locked tab did not reach
    // the widget.
    EXPECT_EQ(widget.presses, 2);
}

TEST(TabGroup, ALoneCheckButtonFlips) {
    CheckButton button;
    EXPECT_FALSE(button.isChecked());
    button.setChecked(true);
    EXPECT_TRUE(button.isChecked());
    button.setChecked(true); // unchanged: nothing
    // Without a group the flag is simply the button's own, and nothing selects or clears it from
    // outside.
    EXPECT_EQ(button.group(), nullptr);
}

TEST(TabGroup, ACheckButtonSetUpOnAChildShowsItsFlag) {
    auto file = tabsFile();
    auto clip = file->instantiateExport("tabs");
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        auto button = std::make_unique<CheckButton>();
        // The flag is set before the button has a clip, so setting up the clip has to apply it:
        // frame 1 for checked, 0 for unchecked.
        button->setChecked(checked);
        // Each round takes a different tab out of the same clip, since a removed child is no
        // longer there for the next round.
        std::unique_ptr<DisplayObject> tab = clip->removeChildInstance(clip->getChildByName(checked ? "tab_a" : "tab_b"));
        ASSERT_NE(tab, nullptr);
        Button& plain = *button; // set up as any button is
        plain.setupOnChild(std::move(tab), false);
        ASSERT_NE(button->getOwnerClip(), nullptr);
        EXPECT_EQ(button->getOwnerClip()->getCurrentFrame(), checked ? 1 : 0);
    }
}

// A button's clip that is playing from frame 2 of 4: the flag's label is shown and held when the clip has it;
// a clip without the label stops on the frame it shows.
TEST(TabGroup, TheFlagStopsTheClipAtItsLabelOrWhereItStands) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> labelled(4);
    std::vector<ClipFileFrame> unlabelled(4);
    // The two flags' labels sit on frames 1 and 3, away from the start frame 2, so a jump to a
    // label can be told from a stop in place.
    const char* labels[] = {"intro", "unchecked", "hover", "checked"};
    for (size_t i = 0; i < 4; ++i) {
        labelled[i] = {{{0, 0xFFFF, 0xFFFF}}, labels[i]};
        unlabelled[i] = {{{0, 0xFFFF, 0xFFFF}}, i == 0 ? "start" : ""};
    }
    w.addTimelineFrames(11, {{1, "face"}}, labelled);
    w.addTimelineFrames(12, {{1, "face"}}, unlabelled);
    w.addTimeline(20, {{11, "labelled"}, {12, "bare"}});
    w.addExport("buttons", 20);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("buttons.qc"));
    ASSERT_NE(file, nullptr);
    const struct {
        const char* child;
        bool checked;
        int frame;
    } cases[] = {{"labelled", true, 3}, {"labelled", false, 1}, {"bare", true, 2}, {"bare", false, 2}};
    // From frame 2 the labelled clip goes to 3 when checked and to 1 when unchecked; the bare clip
    // has neither label and stays on 2 both times.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child << " checked " << c.checked);
        auto clip = file->instantiateExport("buttons");
        ASSERT_NE(clip, nullptr);
        std::unique_ptr<DisplayObject> child = clip->removeChildInstance(clip->getChildByName(c.child));
        ASSERT_NE(child, nullptr);
        CheckButton button;
        if (!c.checked) button.setChecked(true); // so that clearing it changes the flag
        Button& plain = button;
        plain.setupOnChild(std::move(child), false);
        MovieClip* owner = button.getOwnerClip();
        ASSERT_NE(owner, nullptr);
        // The clip must really be playing here, otherwise the stopped state expected at the end
        // would prove nothing.
        owner->playForwardRange(2, -1);
        ASSERT_TRUE(owner->isPlaying());
        button.setChecked(c.checked);
        EXPECT_EQ(owner->getCurrentFrame(), c.frame);
        EXPECT_EQ(owner->getPlayState(), MovieClip::kStopped);
    }
}

TEST(TabGroup, ATabMadeOnAChildCapturesItsLabelScale) {
    auto file = tabsFile();
    TabsWidget widget;
    widget.setClip(file->instantiateExport("labelled_tab"));
    TabGroup group;
    struct Case {
        const char* child;
        float scale; // kNoLabelScale: no label field
    };
    // The label field is placed unscaled, so its captured scale is 1 on both axes. A tab without a
    // label reports kNoLabelScale instead.
    for (const Case& c : {Case{"tab_l", 1.0f}, Case{"tab_a", CheckButton::kNoLabelScale}}) {
        SCOPED_TRACE(c.child);
        CallbackCheckButton* tab = widget.createTabButton(c.child, group);
        ASSERT_NE(tab, nullptr);
        EXPECT_FLOAT_EQ(tab->labelScaleX(), c.scale);
        EXPECT_FLOAT_EQ(tab->labelScaleY(), c.scale);
    }
}

TEST(TabGroup, EveryClickOfACallbackCheckButtonPlaysTheButtonSound) {
    auto file = tabsFile();
    Screen screen;
    TabsWidget widget;
    widget.setClip(file->instantiateExport("tabs"));
    TabGroup group;
    CallbackCheckButton* a = widget.createTabButton("tab_a", group);
    CallbackCheckButton* b = widget.createTabButton("tab_b", group);
    CallbackCheckButton* c = widget.createTabButton("tab_c", group);
    ASSERT_TRUE(a && b && c);
    std::vector<String> sounds;
    // The hook refers to the local list of sounds, so it must be cleared before this test returns.
    GameButton::setSoundHook([&](const String& sound) { sounds.push_back(sound); });
    setGameButtonSound(String("tap"));
    c->setLocked(true, String());
    screen.stage.root().addChild(&widget);
    screen.frame();
    struct Tap {
        float x;
        int selected; // the selection after the tap
    };
    int taps = 0;
    // The locked tab plays the sound too, although it leaves the selection at 1. One sound is
    // expected for each tap, a repeated one included.
    for (const Tap& tap : {Tap{70, 1}, Tap{70, 1}, Tap{120, 1}}) { // b, b again, locked c
        screen.tap(tap.x, 20);
        ++taps;
        EXPECT_EQ(group.getSelectedIndex(), tap.selected);
        ASSERT_EQ(sounds.size(), static_cast<size_t>(taps));
        EXPECT_EQ(sounds.back(), String("tap"));
    }
    // Sound and hook are shared by all game buttons; left set, they would act on later tests.
    setGameButtonSound(String());
    GameButton::setSoundHook(nullptr);
    screen.stage.root().removeAllChildren();
}

TEST(ToggleWidget, ClickingReturnsToThePlainLookWhichFadesIn) {
    auto file = tabsFile();
    Screen screen;
    auto clip = file->instantiateExport("tabs");
    int pressed = 0;
    struct Listener : IButtonListener {
        int* count;
        void onButtonPressed(Button&) override { ++*count; }
    } listener;
    listener.count = &pressed;
    // The widget takes the place of the child under the same name, so looking up "marker" now
    // finds the toggle. It starts in state 1, the marked look.
    ToggleWidget* toggle = ToggleWidget::createOnChild(*clip, String("marker"), &listener);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(clip->getChildByName("marker"), toggle);
    EXPECT_EQ(toggle->getCurrentState(), 1);
    MovieClip* inner = toggle->clip()->findMovieClip("toggle");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getCurrentFrame(), 1);
    // A requested state is taken over by update, and a step of zero seconds is enough for that.
    toggle->requestState(2);
    toggle->update(0.0f);
    EXPECT_EQ(inner->getCurrentFrame(), 2);

    screen.stage.root().addChild(clip.get());
    screen.frame();
    screen.tap(20, 20); // the dot of the marker lies at 0..40
    EXPECT_EQ(pressed, 1);
    // The click drops the marked look for state 0 and restarts the fade at 0, so the plain part
    // must fade in from nothing.
    EXPECT_EQ(toggle->getCurrentState(), 0);
    EXPECT_EQ(inner->getCurrentFrame(), 0);
    EXPECT_EQ(toggle->getFade(), 0.0f);
    toggle->update(0.25f);
    EXPECT_FLOAT_EQ(toggle->getFade(), 0.25f);
    // Alpha is kept in steps of 1/255 and rounded down: 0.25 * 255 = 63.75 becomes 63.
    EXPECT_FLOAT_EQ(inner->findMovieClip("plain")->getAlpha(), 63.0f / 255.0f);
    // The fade stops at 1 however long the step is: 0.25 + 2.0 does not run past it.
    toggle->update(2.0f);
    EXPECT_EQ(toggle->getFade(), 1.0f);
    screen.stage.root().removeAllChildren();

    ToggleWidget bare; // no clip: a state is only remembered as asked
    bare.requestState(2);
    bare.setState(2);
    // Without a clip, both the current and the requested state read -1 after these calls.
    EXPECT_EQ(bare.getCurrentState(), -1);
    EXPECT_EQ(bare.getRequestedState(), -1);
    // A name that is not found gives null and exactly one logged error.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(ToggleWidget::createOnChild(*clip, String("none"), nullptr), nullptr); }), 1);
    // A named child that is not a clip (the tab's face is a shape) is missing too, and stays in place.
    MovieClip* tab = clip->findMovieClip("tab_a");
    ASSERT_NE(tab, nullptr);
    DisplayObject* face = tab->getChildByName("face");
    ASSERT_NE(face, nullptr);
    ASSERT_FALSE(face->isMovieClip());
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(ToggleWidget::createOnChild(*tab, String("face"), nullptr), nullptr); }), 1);
    EXPECT_EQ(tab->getChildByName("face"), face);
}

TEST(ToggleWidget, TheSettingChoosesTheMarkedState) {
    auto file = tabsFile();
    auto clip = file->instantiateExport("tabs");
    ToggleWidget* toggle = ToggleWidget::createOnChild(*clip, String("marker"), nullptr);
    ASSERT_NE(toggle, nullptr);
    MovieClip* inner = toggle->clip()->findMovieClip("toggle");
    ASSERT_NE(inner, nullptr);
    struct Case {
        const char* name;
        std::optional<bool> setting; // nothing: unreadable
        bool installed;
        int state;
        int frame;
    } cases[] = {{"true", true, true, 2, 2},           {"false", false, true, 1, 1},
                 {"unreadable", std::nullopt, true, 1, 1}, {"true_again", true, true, 2, 2},
                 {"no_reader", true, false, 1, 1}};
    // One toggle runs through all cases in order, so each result must replace the one before.
    // "unreadable" and "no_reader" both end in state 1; the latter follows state 2, which shows
    // that the old state is not kept.
    for (const Case& c : cases) {
        if (c.installed) {
            // Copied for the reader to capture by value, so the stored reader does not refer to
            // the loop's case.
            const std::optional<bool> value = c.setting;
            ToggleWidget::setSettingReader([value] { return value; });
        } else {
            ToggleWidget::setSettingReader(nullptr);
        }
        toggle->setStateFromSetting();
        EXPECT_EQ(toggle->getCurrentState(), c.state) << c.name;
        EXPECT_EQ(inner->getCurrentFrame(), c.frame) << c.name;
    }
    // The reader is shared by all toggles and would otherwise still answer in later tests.
    ToggleWidget::setSettingReader(nullptr);
}

} // namespace
} // namespace ql::test
