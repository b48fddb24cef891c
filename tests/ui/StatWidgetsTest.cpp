#include <gtest/gtest.h>
#include <cmath>

#include "UiTestFont.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/StatText.h"
#include "render/device/null/NullContext.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

TEST(StatLabelTest, ItsValueTextsByConstructor) {
    struct Case {
        std::unique_ptr<StatLabel> label;
        const char* value;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<StatLabel>(String("Speed"), String("fast")), "fast"});
    cases.push_back({StatLabel::fromFormat(String("Hits"), 40, 0), "40"});
    cases.push_back({StatLabel::fromFormat(String("Hits"), 40, 3), "40 x3"});
    cases.push_back({StatLabel::fromRange(String("Range"), 1.5f, 0.0f), nullptr});
    cases.push_back({StatLabel::fromRange(String("Range"), 1.5f, 4.0f), nullptr});
    cases.push_back({StatLabel::fromValue(String("Area"), String(), 2.0f), nullptr});
    cases.push_back({StatLabel::fromValue(String("Area"), String("wide"), 2.0f), nullptr});
    for (const Case& c : cases) {
        ASSERT_NE(c.label->getClip(), nullptr);
        if (c.value != nullptr) {
            EXPECT_EQ(std::string(c.label->valueText().c_str()), c.value);
        }
    }
    const std::string a(formatStatValue(2, 1.5f).c_str()), b(formatStatValue(2, 4.0f).c_str()), x(formatStatValue(2, 2.0f).c_str());
    EXPECT_EQ(std::string(cases[3].label->valueText().c_str()), a); // b = 0: only a
    EXPECT_EQ(std::string(cases[4].label->valueText().c_str()), a + " - " + b);
    EXPECT_EQ(std::string(cases[5].label->valueText().c_str()), x); // no text: only the number
    EXPECT_EQ(std::string(cases[6].label->valueText().c_str()), x + " | wide | ");
    EXPECT_EQ(std::string(cases[6].label->nameText().c_str()), "Area");
}

class ValueSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.setViewport(400, 200);
        touches.addReceiver(&stage);
    }
    void TearDown() override { touches.removeReceiver(&stage); }
    void frame() {
        renderer.beginFrame(400, 200);
        stage.drawFrame(renderer, 400, 200, 0.016f);
        renderer.endFrame();
    }
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
};

TEST_F(ValueSliderTest, DraggingTheThumbPicksAValueAlongTheTrack) {
    ValueSlider slider;
    ASSERT_NE(slider.getClip(), nullptr);
    slider.setPosition(200, 100);
    stage.root().addChild(&slider);
    std::vector<int> seen;
    slider.setOnChange([&](int v) { seen.push_back(v); });
    slider.setRange(0, 10);
    EXPECT_EQ(std::string(slider.labelText().c_str()), "-"); // no value yet
    slider.setValue(0);
    slider.setEndTexts(String("none"), String("all"));
    EXPECT_EQ(std::string(slider.labelText().c_str()), "none");
    frame();
    // The track runs from -140 to 140 for the thumb's centre (half a thumb in from each end).
    EXPECT_FLOAT_EQ(slider.thumbX(), -140.0f);
    touches.touchBegan(1, 200 - 140 + 3, 100);
    EXPECT_TRUE(slider.isDragging());
    touches.touchMoved(1, 200 + 3, 100);
    EXPECT_EQ(slider.getValue(), 5);
    EXPECT_EQ(std::string(slider.labelText().c_str()), "5");
    touches.touchMoved(1, 390, 100); // past the end: clamped
    EXPECT_EQ(slider.getValue(), 10);
    EXPECT_EQ(std::string(slider.labelText().c_str()), "all");
    touches.touchEnded(1, 390, 100);
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(seen, (std::vector<int>{0, 5, 10}));
    // In mode 0 a touch on the track but off the thumb does nothing.
    touches.touchBegan(2, 200 - 100, 100);
    EXPECT_FALSE(slider.isDragging());
    touches.touchEnded(2, 200 - 100, 100);
    stage.root().removeAllChildren();
}

TEST_F(ValueSliderTest, ItsFrameSettlesALetGoThumbOnItsStepAndDrawsItAtTheFade) {
    ValueSlider slider;
    slider.setPosition(200, 100);
    stage.root().addChild(&slider);
    slider.setRange(0, 10);
    slider.setValue(0);
    frame();
    // Steps of 28 along the track from -140: a finger at 14 lies halfway through the sixth step.
    touches.touchBegan(1, 200 - 140 + 3, 100);
    touches.touchMoved(1, 200 + 14 + 3, 100);
    ASSERT_EQ(slider.getValue(), 5);
    EXPECT_FLOAT_EQ(slider.thumbX(), 14.0f);
    slider.update(0.016f);
    EXPECT_FLOAT_EQ(slider.thumbX(), 14.0f) << "a drag holds the thumb under the finger";
    touches.touchEnded(1, 200 + 14 + 3, 100);
    EXPECT_FLOAT_EQ(slider.thumbX(), 14.0f);
    slider.update(0.016f);
    EXPECT_FLOAT_EQ(slider.thumbX(), 0.0f) << "let go, it stands at the value's place";
    EXPECT_EQ(slider.getValue(), 5);

    const struct {
        float fade, alpha;
    } fades[] = {{0.4f, 0.4f}, {1.7f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 1.0f}, {0.0f, 0.0f}};
    for (const auto& f : fades) {
        slider.updateWithFade(0.016f, f.fade);
        EXPECT_FLOAT_EQ(slider.getAlpha(), f.alpha) << f.fade;
    }
    stage.root().removeAllChildren();
}

// The slider's drag does not consume its touch: the sprite it lies on hears the moves and the end too.
class CountingParent : public Sprite {
public:
    CountingParent() { interactive_ = true; }
    bool onTouchMove(const TouchEvent& e) override {
        ++moves;
        return Sprite::onTouchMove(e);
    }
    bool onTouchEnd(const TouchEvent& e) override {
        ++ends;
        return Sprite::onTouchEnd(e);
    }
    int moves = 0;
    int ends = 0;
};

TEST_F(ValueSliderTest, ItsDragLeavesTheTouchToWhatLiesBelow) {
    CountingParent parent;
    ValueSlider slider;
    slider.setPosition(200, 100);
    parent.addChild(&slider);
    stage.root().addChild(&parent);
    slider.setRange(0, 10);
    slider.setValue(0);
    frame();
    touches.touchBegan(1, 200 - 140 + 3, 100);
    ASSERT_TRUE(slider.isDragging());
    touches.touchMoved(1, 200 + 3, 100);
    EXPECT_EQ(slider.getValue(), 5);
    touches.touchEnded(1, 200 + 3, 100);
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(parent.moves, 1);
    EXPECT_EQ(parent.ends, 1);
    parent.removeAllChildren();
    stage.root().removeAllChildren();
}

TEST_F(ValueSliderTest, AnyTouchOnTheTrackMovesTheThumbInTrackMode) {
    ValueSlider slider(1);
    slider.setPosition(200, 100);
    stage.root().addChild(&slider);
    slider.setRange(0, 100);
    slider.setValue(0);
    frame();
    touches.touchBegan(1, 200 + 70, 100);
    EXPECT_EQ(slider.getValue(), 75);
    touches.touchEnded(1, 200 + 70, 100);
    stage.root().removeAllChildren();
}

TEST_F(ValueSliderTest, DragsTakeTheWholeStepsPassedAndAnUnsetValueStaysUnsetAtTheMinimum) {
    std::vector<String> played;
    GameButton::setSoundHook([&](const String& sound) { played.push_back(sound); });
    struct Case {
        int start;      // the value before the drag (ValueSlider::kNone: unset)
        float touchX;   // where the track-mode touch lands, in the slider's units (track -140 .. 140)
        int value;
        int sounds;
    };
    const Case cases[] = {
        {0, 139.0f, 9, 1},                         // 279/280 of 0..10: nine whole steps, not rounded up to 10
        {0, 140.0f, 10, 1},                        // the track's end
        {5, -139.0f, 0, 1},                        // 1/280: still the minimum
        {ValueSlider::kNone, -139.0f, ValueSlider::kNone, 0}, // unset stays unset at the minimum
        {ValueSlider::kNone, -111.0f, 1, 1},       // past the first step it takes a value
        {3, -55.0f, 3, 0},                         // 85/280 of 10 is 3: unchanged, no sound
    };
    for (const Case& c : cases) {
        ValueSlider slider(1);
        slider.setSound(String("slide"));
        slider.setPosition(200, 100);
        stage.root().addChild(&slider);
        slider.setRange(0, 10);
        if (c.start != ValueSlider::kNone) {
            slider.setValue(c.start);
        }
        frame();
        played.clear();
        touches.touchBegan(1, 200 + c.touchX, 100);
        touches.touchEnded(1, 200 + c.touchX, 100);
        EXPECT_EQ(slider.getValue(), c.value) << c.touchX;
        EXPECT_EQ(static_cast<int>(played.size()), c.sounds) << c.touchX;
        stage.root().removeAllChildren();
    }
    GameButton::setSoundHook(nullptr);
}

TEST_F(ValueSliderTest, ASliderLaidOverAScreenClipsPartsTakesTheTrackPlaceAndOwnsItsParts) {
    std::unique_ptr<MovieClip> screen = instantiatePopupPart(ValueSlider::kExport);
    ASSERT_NE(screen, nullptr);
    DisplayObject* track = screen->getChildByName("track");
    DisplayObject* thumb = screen->getChildByName("thumb");
    DisplayObject* label = screen->getChildByName("value_label");
    ASSERT_TRUE(track != nullptr && thumb != nullptr && label != nullptr && label->isMovieClip());
    const int trackIndex = screen->getChildIndex(track);
    const int childrenBefore = screen->getNumChildren();
    const float thumbY = thumb->getY();

    // Without a track in a clip, or without a thumb, nothing is made and nothing moves.
    EXPECT_EQ(ValueSlider::createOnTrack(track, nullptr, nullptr, 0), nullptr);
    TextField loose;
    EXPECT_EQ(ValueSlider::createOnTrack(&loose, thumb, nullptr, 0), nullptr);
    EXPECT_EQ(screen->getNumChildren(), childrenBefore);

    ValueSlider* slider = ValueSlider::createOnTrack(track, thumb, static_cast<MovieClip*>(label), 0);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(screen->getChildAt(trackIndex), slider);
    EXPECT_EQ(screen->getNumChildren(), childrenBefore - 2); // the thumb and the label moved in with the track
    EXPECT_EQ(slider->parts(), (std::vector<DisplayObject*>{track, thumb, label}));
    EXPECT_EQ(track->getParent(), slider);
    EXPECT_EQ(thumb->getParent(), slider);
    EXPECT_FLOAT_EQ(thumb->getY(), thumbY); // every part stays where it stood
    EXPECT_EQ(slider->soundRow(), nullptr); // no table 4 here: the sound goes by its name

    // It drags as the slider of its own export does.
    screen->setPosition(200, 100);
    stage.root().addChild(screen.get());
    slider->setRange(0, 10);
    slider->setValue(0);
    EXPECT_FLOAT_EQ(slider->thumbX(), -140.0f);
    frame();
    touches.touchBegan(1, 200 - 140 + 3, 100);
    EXPECT_TRUE(slider->isDragging());
    touches.touchMoved(1, 200 + 3, 100);
    EXPECT_EQ(slider->getValue(), 5);
    EXPECT_EQ(std::string(slider->labelText().c_str()), "5");
    touches.touchEnded(1, 200 + 3, 100);
    EXPECT_FALSE(slider->isDragging());
    stage.root().removeAllChildren();
    screen.reset(); // the screen clip deletes the slider, which deletes its parts
}

TEST(ValueSliderLabelTest, TheLabelBackgroundGrowsOnlyForWiderTexts) {
    if (!haveUiTestFont()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ASSERT_TRUE(installUiTestFont());
    {
        ValueSlider slider;
        slider.setRange(0, 100000);
        slider.setValue(7);
        EXPECT_FLOAT_EQ(slider.labelBackWidth(), 40.0f); // "7" is narrower than the 36-unit text box
        slider.setValue(99999);
        EXPECT_GT(slider.labelBackWidth(), 40.0f);
    }
    FontManager::destroy();
    GlyphCache::destroy();
}

} // namespace
} // namespace ql::test
