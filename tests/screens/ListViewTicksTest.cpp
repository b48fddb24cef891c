// The per-frame list tick of a list hosting a panel set, and the visible range of a selection list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SystemAlerts.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/ListViewTicks.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class CountingHost final : public PanelSetListHost {
public:
    void updateListItems(float) override { ++itemUpdates; }
    bool isItemHighlighted(const DisplayObject&) const override { return highlighted; }
    void onListDragging() override { ++dragNotices; }
    int itemUpdates = 0;
    int dragNotices = 0;
    bool highlighted = false;
};

// Without a target the open set closes in the next tick and the stored y is forgotten; the pointer marks
// a highlighted target; the timer runs out every half second.
TEST(ListViewTicksTest, TheTickClosesASetWithoutTargetAndReArmsItsTimerEveryHalfSecond) {
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(1024, 576);
    Sprite parent;
    stage.root().addChild(&parent);
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8000);
    Sprite item;
    parent.addChild(&item);
    item.setPosition(200.0f, 100.0f);
    CountingHost host;
    DisplayObject* target = &item;
    float targetY = 100.0f;
    float timer = 0.0f;
    ASSERT_TRUE(set.openAt(LongId(1, 1), item, true));
    host.highlighted = true;
    EXPECT_TRUE(updateListWithPanelSet(host, nullptr, set, target, targetY, timer, 0.125f)) << "ran out at once";
    EXPECT_FLOAT_EQ(timer, 0.375f);
    EXPECT_EQ(set.frame(HomePanelSet::kUpperFrame)->arrow()->getCurrentFrame(), 0) << "the target's highlight";
    EXPECT_TRUE(set.isOpen());
    EXPECT_EQ(host.itemUpdates, 1);
    EXPECT_EQ(host.dragNotices, 0) << "no scroll view, no drag";
    const bool ranOut[] = {false, false, true, false};
    for (bool out : ranOut) {
        EXPECT_EQ(updateListWithPanelSet(host, nullptr, set, target, targetY, timer, 0.125f), out) << timer;
    }
    target = nullptr;
    updateListWithPanelSet(host, nullptr, set, target, targetY, timer, 0.1f);
    EXPECT_FALSE(set.isOpen());
    EXPECT_EQ(set.target(), nullptr);
    EXPECT_FLOAT_EQ(targetY, kNoListTargetY);
    EXPECT_FALSE(isListDragging(nullptr));
    parent.removeChild(&item);
    stage.root().removeChild(&parent);
    setMainStage(nullptr);
}

// A selection list shows an item exactly while its y lies within the scroll offset less the margin and
// the offset plus the view's height plus the margin; the scroll view takes the placeholder's place.
TEST(ListViewTicksTest, ASelectionListShowsTheItemsWithinItsViewAndMargin) {
    registerSampleScreenClips();
    std::unique_ptr<MovieClip> clip =
        instantiatePanelPart(String(sample_clips::kHomePanelsFile), String("row_actions_texts"));
    ASSERT_NE(clip, nullptr);
    SelectionList list(nullptr, 1, clip.get(), "missing", 0.0f);
    EXPECT_EQ(list.scroll(), nullptr) << "no placeholder, no scroll view";
    list.update(0.016f);

    TextField* placeholder = clip->findTextField("text_1");
    ASSERT_NE(placeholder, nullptr);
    const QuadRect box = placeholder->getBox(); // 240 x 28 around its origin
    const float fieldY = placeholder->getY();
    const int children = clip->getNumChildren();
    SelectionList shown(nullptr, 0, clip.get(), "text_1", 40.0f);
    ASSERT_NE(shown.scroll(), nullptr);
    EXPECT_EQ(shown.scroll()->getParent(), clip.get());
    EXPECT_EQ(clip->getNumChildren(), children) << "the view stands in the placeholder's place";
    EXPECT_EQ(clip->findTextField("text_1"), nullptr) << "the placeholder is gone";
    EXPECT_FALSE(shown.scroll()->getScrollX());
    EXPECT_TRUE(shown.scroll()->getScrollY());
    EXPECT_FLOAT_EQ(shown.scroll()->getY(), fieldY - 20.0f + box.top) << "moved up by half the 40 added";
    EXPECT_FLOAT_EQ(shown.scroll()->getClipRect().bottom, box.bottom - box.top + 40.0f);
    const float viewHeight = box.bottom - box.top + 40.0f; // 68
    shown.setMargin(10.0f);
    const struct {
        float y;
        bool visible;
    } cases[] = {{-10.0f, true}, {-10.5f, false}, {30.0f, true}, {viewHeight + 10.0f, true},
                 {viewHeight + 10.5f, false}};
    for (const auto& c : cases) {
        auto item = std::make_unique<ScalableWidget>();
        item->setPosition(0.0f, c.y);
        item->setVisible(!c.visible);
        shown.addItem(std::move(item));
    }
    shown.update(0.016f);
    for (int i = 0; i < shown.itemCount(); ++i) {
        EXPECT_EQ(shown.item(i)->isVisible(), cases[i].visible) << cases[i].y;
    }
    shown.scroll()->setVisible(false);
    shown.item(1)->setVisible(true);
    shown.update(0.016f);
    EXPECT_TRUE(shown.item(1)->isVisible()) << "a hidden list leaves its items as they are";
}

// The countdown twin: with the feature off its clip stops at frame 1; on, at frame 0 with the template's
// placeholder replaced by the time left.
TEST(ListViewTicksTest, TheCountdownShowsTheTimeLeftOnlyWhileItsFeatureIsOn) {
    ClipFileWriter w;
    w.addTextField(1, String(), {0, 0, 200, 20});
    std::vector<ClipFileFrame> frames(2);
    for (ClipFileFrame& frame : frames) {
        frame.placements = {{0}};
    }
    w.addTimelineFrames(2, {{1, "time_left"}}, frames);
    w.addExport("countdown", 2);
    const std::vector<uint8_t> bytes = w.write();
    std::shared_ptr<ClipFile> file(ClipFile::fromBytes(bytes.data(), bytes.size(), String("countdown.qc")));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip = file->instantiateExport("countdown");
    ASSERT_NE(clip, nullptr);
    refreshListCountdown(clip.get(), false, "time_left", "list.countdown", "<TIME>", 65.0);
    EXPECT_EQ(clip->getCurrentFrame(), 1);
    // No texts loaded: the template is its placeholder alone.
    refreshListCountdown(clip.get(), true, "time_left", "list.countdown", "<TIME>", 65.9);
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    TextField* field = clip->findTextField("time_left");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), formatTimeSpan(65, 1, 0));
    refreshListCountdown(nullptr, true, "time_left", "list.countdown", "<TIME>", 1.0); // nothing to show
}

} // namespace
} // namespace ql::test
