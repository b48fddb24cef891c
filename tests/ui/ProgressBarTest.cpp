/*
 * Steps progress bars, a count-up text and a progress line by hand with fixed time slices and
 * checks the frames, texts, sounds and icon hops that come out. The fixture loads a small sound
 * table, builds its clips in memory and routes played sounds into a list of row names. Bars made
 * by its helper work on the fixture's own clips, text and icon, so what one bar leaves behind is
 * seen by the next bar in the same test. An action reports its end through the result of its step,
 * which the longer tests wait for in a loop with an upper limit.
 */
#include "ui/ProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {
namespace {

// Sound rows "tick" and "full"; a bar clip of ten frames holding the five indicators and the has-value
// child on every frame, and a full part of three frames.
class ProgressBarTest : public ::testing::Test {
protected:
    // The tables and row registrations are global, so they are emptied first; otherwise rows from
    // an earlier test could still be there.
    void SetUp() override {
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
        // The first line names the columns and the second gives their types, so the data rows
        // begin with tick.
        const std::string text = "Name,Value\nString,Int\ntick,1\nfull,2\n";
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table.csv")));
        DataTables::createTable(payload->section(), 4, payload);
        DataTables::resolveReferences();
        setActionSoundPlayer([this](const GameData* row, bool) { played.push_back(row->getName().c_str()); });

        ClipFileWriter w;
        w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
        std::vector<ClipFileChild> children;
        for (const char* name : progress_bar::kIndicators) {
            children.push_back({1, String(name)});
        }
        children.push_back({1, String(progress_bar::kHasValue)});
        // One placement for each child, and the same list is given to all ten frames, so the named
        // children can be looked up on whichever frame the bar stops.
        std::vector<ClipFilePlacement> all;
        for (int16_t i = 0; i < static_cast<int16_t>(children.size()); ++i) {
            all.push_back({i, 0xFFFF, 0xFFFF});
        }
        w.addTimelineFrames(2, children, std::vector<ClipFileFrame>(10, ClipFileFrame{all, String()}), 10);
        w.addTimelineFrames(3, {{1, "glow"}}, std::vector<ClipFileFrame>(3, ClipFileFrame{{{0, 0xFFFF, 0xFFFF}}, String()}), 10);
        w.addExport("bar", 2);
        w.addExport("full", 3);
        const std::vector<uint8_t> bytes = w.write();
        file_ = ClipFile::fromBytes(bytes.data(), bytes.size(), String("bar.qc"));
        ASSERT_NE(file_, nullptr);
        bar = file_->instantiateExport("bar");
        full = file_->instantiateExport("full");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(full, nullptr);
        // Starts hidden, so finding it visible later shows that a bar turned it on.
        full->setVisible(false);
    }
    void TearDown() override {
        // The player set in SetUp captures this fixture, so it is replaced before the fixture is
        // destroyed.
        setActionSoundPlayer({});
        DataTables::unloadAll();
    }
    // Looks at the first indicator only and lets it stand for the whole group.
    bool indicatorsShown() const {
        return bar->getChildByName(progress_bar::kIndicators[0])->isVisible();
    }
    bool hasValueShown() const { return bar->getChildByName(progress_bar::kHasValue)->isVisible(); }
    // The seconds are the time the count takes. The bar receives pointers to the fixture's parts,
    // so it must be gone before they are, which holds for bars kept in a test's local variables.
    std::unique_ptr<ProgressBar> make(int start, int target, int maximum, float seconds, int options = 0,
                                      int minimum = 0) {
        return std::make_unique<ProgressBar>(bar.get(), &text, start, target, maximum, String(), String("tick"),
                                             seconds, minimum, &icon, nullptr, options, full.get(), String("full"));
    }

    // Declared before the clips instantiated from it, so it is destroyed after them.
    std::unique_ptr<ClipFile> file_;
    std::unique_ptr<MovieClip> bar;
    std::unique_ptr<MovieClip> full;
    TextField text;
    Sprite icon;
    // Names of the sound rows in the order they were played; repeats are kept, so the tests can
    // count them.
    std::vector<std::string> played;
};

TEST_F(ProgressBarTest, TheLastFrameShowsOnlyWhenTheBarIsFull) {
    // With more than one frame, a fraction below 1 stops short of the last frame: 0.96 of ten
    // frames gives 8, and 0.6 of two gives 0. Fractions outside 0 to 1 are held to the ends, so -2
    // gives 0 and 7 gives 9. A clip without frames gives -1.
    const struct {
        double fraction;
        int frames;
        int frame;
    } cases[] = {
        {0.9, 10, 8}, {1.0, 10, 9}, {0.96, 10, 8}, {0.0, 10, 0}, {0.5, 10, 5}, {-2.0, 10, 0},
        {7.0, 10, 9}, {0.5, 1, 0},  {0.6, 2, 0},   {1.0, 2, 1},  {0.5, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressBar::fillFrame(c.fraction, c.frames), c.frame) << c.fraction << " of " << c.frames;
    }
    // Start and target are both 0, so the values below come from showValue alone: 9 of 10 is 0.9
    // and lands on frame 8, one short of the full bar.
    auto shown = make(0, 0, 10, 1.0f);
    shown->showValue(9);
    EXPECT_EQ(bar->getCurrentFrame(), 8);
    shown->showValue(10);
    EXPECT_EQ(bar->getCurrentFrame(), 9);
    EXPECT_TRUE(hasValueShown());
    // The has-value child follows the value in both directions: it was visible at 10 and has to go
    // again at 0.
    shown->showValue(0);
    EXPECT_EQ(bar->getCurrentFrame(), 0);
    EXPECT_FALSE(hasValueShown());
}

TEST_F(ProgressBarTest, CountingTicksOnEveryNewNumberAndHopsUntilTheTarget) {
    auto counting = make(3, 5, 10, 1.0f, progress_bar::kShowNow);
    // The option writes the start number during construction, while the indicators wait for the
    // first step.
    EXPECT_STREQ(text.getText().c_str(), "3");
    EXPECT_FALSE(indicatorsShown());
    std::vector<std::string> texts;
    std::vector<size_t> hopsStartedAt; // steps whose icon left its base with a fresh hop
    bool finished = false;
    int steps = 0;
    bool hopRunning = false;
    // The limit of 100 steps ends the loop if the bar never finishes; the check after the loop
    // then fails instead of the test hanging.
    while (!finished && steps < 100) {
        const std::string before = text.getText().c_str();
        finished = counting->step(0.1f);
        ++steps;
        // Several steps show the same number, so a text is kept only when it differs from the last
        // one.
        if (texts.empty() || texts.back() != text.getText().c_str()) {
            texts.push_back(text.getText().c_str());
        }
        // A hop counts as fresh when none ran after the previous step, or when the number changed
        // in this step. The second condition catches a hop that restarts before the earlier one
        // has ended, which hopRunning alone would not reveal.
        if (counting->hopRunning() && (!hopRunning || before != text.getText().c_str())) {
            hopsStartedAt.push_back(static_cast<size_t>(counting->lastShown()));
        }
        hopRunning = counting->hopRunning();
        if (!finished) {
            EXPECT_TRUE(indicatorsShown()) << "counting up";
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(indicatorsShown());
    // Three texts but two ticks: the start number 3 appears silently, and 4 and 5 each play the
    // sound.
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(played, (std::vector<std::string>{"tick", "tick"}));
    EXPECT_EQ(hopsStartedAt, (std::vector<size_t>{3, 4})) << "at the first step and at 4, not at 5";
    EXPECT_NEAR(icon.getY(), 0.0f, 1e-4f) << "back on its base";
}

TEST_F(ProgressBarTest, ABarDoesNotFinishWhileItsHopRuns) {
    auto counting = make(0, 1, 10, 0.05f);
    // The first step starts a hop of 0.2 s; the duration passes on the second step.
    EXPECT_FALSE(counting->step(0.01f));
    EXPECT_TRUE(counting->hopRunning());
    EXPECT_FALSE(counting->step(0.1f));
    EXPECT_TRUE(counting->hopRunning()) << "past the duration, the hop still runs";
    // The steps add up to 0.26 s, past both the 0.05 s count and the 0.2 s hop. After the second
    // step it was only 0.11 s, enough for the count but not for the hop.
    EXPECT_TRUE(counting->step(0.15f));
    EXPECT_FALSE(counting->hopRunning());
}

TEST_F(ProgressBarTest, CrossingTheMaximumShowsTheFullPartOnce) {
    // The target lies beyond the maximum, so the number runs on to 14 while the bar stays on its
    // last frame. Several values from 10 upwards would qualify for the full part, which must still
    // appear and sound only once. With option 0x1 the text also carries the maximum; bars made
    // without it show the value alone.
    auto counting = make(8, 14, 10, 0.6f, 0x1);
    bool finished = false;
    for (int i = 0; i < 100 && !finished; ++i) {
        finished = counting->step(0.1f);
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(full->isVisible());
    EXPECT_TRUE(counting->fullShown());
    // Ticks land in the same list, so the entries named full are counted separately.
    int fulls = 0;
    for (const auto& name : played) {
        fulls += name == "full" ? 1 : 0;
    }
    EXPECT_EQ(fulls, 1);
    EXPECT_EQ(bar->getCurrentFrame(), 9);
    EXPECT_STREQ(text.getText().c_str(), "14/10") << "value and maximum";
}

TEST_F(ProgressBarTest, AZeroMaximumHidesTheBarAndAnEqualTargetShowsAtOnce) {
    auto empty = make(0, 5, 0, 1.0f);
    EXPECT_TRUE(empty->step(0.1f));
    EXPECT_FALSE(bar->isVisible());
    // The bar above hid the shared clip, so it is made visible again before the next bar uses it.
    bar->setVisible(true);

    auto same = make(4, 4, 10, 1.0f);
    // A step of no time is enough when start and target are equal: value and frame are shown, and
    // no number changes that could tick or start a hop.
    EXPECT_TRUE(same->step(0.0f));
    EXPECT_STREQ(text.getText().c_str(), "4");
    EXPECT_EQ(bar->getCurrentFrame(), 4);
    EXPECT_FALSE(same->hopRunning());
    EXPECT_TRUE(played.empty());
    EXPECT_FLOAT_EQ(icon.getY(), 0.0f);

    // No parts at all: nothing is touched and the bar still ends.
    ProgressBar bare(nullptr, nullptr, 1, 3, 10, String(), String("unknown"), 0.1f, 0, nullptr, nullptr, 0, nullptr,
                     String());
    bool finished = false;
    for (int i = 0; i < 10 && !finished; ++i) {
        finished = bare.step(0.1f);
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(played.empty()) << "an unknown sound name plays nothing";
}

TEST_F(ProgressBarTest, ACountUpTextFillsItsTemplateAndWritesTheStartAtOnce) {
    TextField field;
    // The marker is replaced by the value and the text around it is kept. With these options the
    // maximum follows the value and the start is written during construction, so 2 of 9 reads
    // "Level 2/9!" before any step.
    CountUpTextAction count(&field, 2, 4, 9, String("Level <N>!"), String("<N>"), String("tick"), 0.2f, nullptr,
                            nullptr, 0x101);
    EXPECT_STREQ(field.getText().c_str(), "Level 2/9!");
    bool finished = false;
    for (int i = 0; i < 20 && !finished; ++i) {
        finished = count.step(0.1f);
    }
    EXPECT_TRUE(finished);
    EXPECT_STREQ(field.getText().c_str(), "Level 4/9!");
    // One tick each for 3 and 4; writing the start value 2 made no sound.
    EXPECT_EQ(played, (std::vector<std::string>{"tick", "tick"}));

    TextField plain;
    CountUpTextAction number(&plain, 0, 0, 0, String(), String(), String(), 0.2f, nullptr, nullptr, 0);
    EXPECT_TRUE(number.step(0.0f)) << "a maximum of 0 ends at once";
}

// A progress line's panel that keeps the objects its lines show, and an item that records where it shows.
class KeepingPanel final : public StagedPanel {
public:
    void showPageBar() override {}
    void setIntroState(int32_t) override {}
    // Takes ownership of the object, and the size of the list tells how many items were shown.
    void addShownItem(std::unique_ptr<DisplayObject> item) override { kept.push_back(std::move(item)); }
    std::vector<std::unique_ptr<DisplayObject>> kept;
};

class ShownItem final : public ProgressSource::Item {
public:
    explicit ShownItem(int32_t n) : n_(n) {}
    // Returns a new empty sprite and notes the clip it was called with. A null shownIn therefore
    // means that the line never asked this item.
    std::unique_ptr<DisplayObject> showIn(MovieClip& clip) override {
        shownIn = &clip;
        return std::make_unique<Sprite>();
    }
    int32_t count() const override { return n_; }
    MovieClip* shownIn = nullptr;

private:
    int32_t n_;
};

// The line shows its values on the bar at once, the first item it holds (the panel keeps the item's
// object) with its count, and hides the waiting and loading children; without an item the count stays.
TEST_F(ProgressBarTest, AProgressLineShowsItsValuesAndItsFirstItemAtOnce) {
    // The bar is built like the fixture's but becomes a child of a whole line. The line's children
    // carry the names the action looks up, with the waiting child one level down, inside the
    // header.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
    std::vector<ClipFileChild> barChildren;
    for (const char* name : progress_bar::kIndicators) {
        barChildren.push_back({1, String(name)});
    }
    barChildren.push_back({1, String(progress_bar::kHasValue)});
    std::vector<ClipFilePlacement> all;
    for (int16_t i = 0; i < static_cast<int16_t>(barChildren.size()); ++i) {
        all.push_back({i, 0xFFFF, 0xFFFF});
    }
    w.addTimelineFrames(2, barChildren, std::vector<ClipFileFrame>(10, ClipFileFrame{all, String()}), 10);
    w.addTimeline(3, {{1, ShowProgressAction::kHeaderWaiting}});
    // The dash is a text the action would not write itself, so it reveals a count that was left
    // alone.
    w.addTextField(4, String("-"));
    w.addTimeline(5, {{3, ShowProgressAction::kHeader},
                      {2, ShowProgressAction::kBar},
                      {4, ShowProgressAction::kValueText},
                      {4, ShowProgressAction::kCountText},
                      {1, ShowProgressAction::kLoading}});
    w.addExport("line", 5);
    const std::vector<uint8_t> bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("line.qc"));
    ASSERT_NE(file, nullptr);

    // With both items present the first one wins, giving x3; the second is used only when the
    // first is null, giving x8.
    const struct {
        bool first, second;
        const char* count;
    } cases[] = {{false, false, "-"}, {true, false, "x3"}, {false, true, "x8"}, {true, true, "x3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " second " << c.second);
        // Each case gets a new instance, because the action changes texts and visibility that the
        // next case has to find untouched.
        std::unique_ptr<MovieClip> line = file->instantiateExport("line");
        ASSERT_NE(line, nullptr);
        ShownItem a(3), b(8);
        ProgressSource source;
        source.current = 4;
        source.maximum = 9;
        source.items[0] = c.first ? &a : nullptr;
        source.items[1] = c.second ? &b : nullptr;
        KeepingPanel panel;
        ShowProgressAction show(&panel, line.get(), &source);
        EXPECT_TRUE(show.step(0.0f));
        EXPECT_STREQ(line->findTextField(ShowProgressAction::kValueText)->getText().c_str(), "4/9");
        const MovieClip* shownBar = line->findMovieClip(ShowProgressAction::kBar);
        // The expected frame comes from fillFrame, whose results have their own test above, so
        // this checks only that the line passes on 4 of 9.
        EXPECT_EQ(shownBar->getCurrentFrame(), ProgressBar::fillFrame(4.0 / 9.0, 10));
        EXPECT_STREQ(line->findTextField(ShowProgressAction::kCountText)->getText().c_str(), c.count);
        EXPECT_EQ(a.shownIn, c.first ? line.get() : nullptr);
        EXPECT_EQ(b.shownIn, !c.first && c.second ? line.get() : nullptr) << "only the first item shows";
        EXPECT_EQ(panel.kept.size(), c.first || c.second ? 1u : 0u);
        EXPECT_FALSE(line->findMovieClip(ShowProgressAction::kHeader)->getChildByName(ShowProgressAction::kHeaderWaiting)->isVisible());
        EXPECT_FALSE(line->getChildByName(ShowProgressAction::kLoading)->isVisible());
    }
    ProgressSource nothing;
    EXPECT_TRUE(ShowProgressAction(nullptr, nullptr, &nothing).step(0.0f)) << "no clip: finished at once";
}

} // namespace
} // namespace ql
