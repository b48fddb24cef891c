#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "LogCapture.h"
#include "core/Log.h"
#include "render/device/null/NullContext.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// A view of 100 x 100 over a 1000 x 1000 content, its top-left corner at (left, top).
void longContent(Scroller& s, float left = 100, float top = 100) {
    s.setGeometry(100, 100, 0, 0, 1000, 1000);
    s.setAlignment(8 | 4);
    s.setPosition(left, top);
}

TEST(Scroller, ATouchDragsOnceItPassesTheThresholdInViewUnits) {
    struct Row {
        float zoom;
        float move; // view units, in one step from the touch's start
        bool drags;
    };
    for (const Row& row : {Row{1, 9, false}, Row{1, 11, true}, Row{2, 9, false}, Row{2, 11, true}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << row.zoom << " move " << row.move);
        Scroller s;
        longContent(s);
        s.setZoomLimits(1, 2);
        s.setZoom(row.zoom);
        const float left = s.getVisibleLeft();
        s.beginTouch(1, 50, 50);
        EXPECT_EQ(s.moveTouch(1, 50 - row.move, 50), row.drags); // true only on the step that starts it
        EXPECT_EQ(s.isDragging(), row.drags);
        EXPECT_EQ(s.tracksTouch(1), row.drags);
        // The content follows the finger from where it stood: no jump by the threshold.
        EXPECT_NEAR(s.getVisibleLeft() - left, row.drags ? row.move / row.zoom : 0.0f, 1e-4);
        if (row.drags) {
            EXPECT_FALSE(s.moveTouch(1, 50 - row.move - 20, 50));
            EXPECT_NEAR(s.getVisibleLeft() - left, (row.move + 20) / row.zoom, 1e-4);
        }
    }
}

TEST(Scroller, TouchesBeyondTwoOrWithoutDraggingAreAcceptedButNotTracked) {
    Scroller s;
    longContent(s);
    EXPECT_TRUE(s.beginTouch(1, 10, 10));
    EXPECT_FALSE(s.beginTouch(1, 10, 10)); // already tracked
    EXPECT_TRUE(s.beginTouch(2, 90, 90));
    EXPECT_TRUE(s.beginTouch(3, 50, 50)); // a third finger
    EXPECT_EQ(s.activeTouches(), 2);
    EXPECT_FALSE(s.moveTouch(3, 0, 0));
    s.cancelAllTouches();
    EXPECT_EQ(s.activeTouches(), 0);

    Scroller fixed;
    longContent(fixed);
    fixed.setDragEnabled(false);
    EXPECT_TRUE(fixed.beginTouch(1, 50, 50));
    EXPECT_EQ(fixed.activeTouches(), 0);
    fixed.moveTouch(1, 0, 0);
    EXPECT_FLOAT_EQ(fixed.getVisibleLeft(), 100);
}

TEST(Scroller, DraggingOverAnEdgeAndBackNeverDrifts) {
    // Elastic, wrapping and edge-carrying drags over the left edge of a 400-wide content, then 10 back.
    struct Row {
        const char* name;
        float elastic;
        bool wrap;
        bool carry;
        float beyond; // visible left after the finger went 40 right from the edge
        float back;   // and after it came 10 back
    };
    const Row rows[] = {
        {"elastic", 0.5f, false, false, -20, -15},
        {"hard without carry", 0.0f, false, false, 0, 0},
        {"hard with carry", 0.0f, false, true, 0, 10},
        {"wrapping", 0.5f, true, false, 260, 270},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scroller s;
        s.setGeometry(100, 100, 0, 0, 400, 100);
        s.setAlignment(8 | 4);
        s.setElasticFactor(row.elastic);
        s.setWrapAround(row.wrap);
        s.setEdgeCarry(row.carry);
        s.beginTouch(1, 0, 0);
        s.moveTouch(1, 20, 0);
        s.moveTouch(1, 40, 0);
        EXPECT_NEAR(s.getVisibleLeft(), row.beyond, 1e-3);
        s.moveTouch(1, 30, 0);
        EXPECT_NEAR(s.getVisibleLeft(), row.back, 1e-3);
    }
    // Back to where the drag started: exactly the start again.
    Scroller s;
    s.setGeometry(100, 100, 0, 0, 400, 100);
    s.setAlignment(8 | 4);
    s.beginTouch(1, 50, 0);
    for (float x : {70.0f, 90.0f, 130.0f, 60.0f, 110.0f, 50.0f}) s.moveTouch(1, x, 0);
    EXPECT_FLOAT_EQ(s.getVisibleLeft(), 0);
}

TEST(Scroller, TheGeometryLetsZoomingOutGoUntilTheContentFits) {
    struct Case {
        float viewWidth, viewHeight, contentWidth, contentHeight, minZoom;
    } cases[] = {
        {100, 100, 400, 200, 0.25f}, // the wider axis decides
        {100, 300, 200, 400, 0.5f},
        {100, 100, 50, 50, 1.0f},    // a content smaller than the view: never beyond 1
        {100, 100, 0, -5, 1.0f},     // sizes of 0 or less count as 1
    };
    for (const Case& c : cases) {
        Scroller s;
        s.setGeometry(c.viewWidth, c.viewHeight, 0, 0, c.contentWidth, c.contentHeight);
        EXPECT_FLOAT_EQ(s.getMinScale(), c.minZoom) << c.contentWidth << " x " << c.contentHeight;
        EXPECT_FLOAT_EQ(s.getMaxScale(), 1.0f);
    }
}

TEST(Scroller, ReleaseGlidesWithTheMeanOfTheLastFourStepsSlowingByTheFriction) {
    Scroller s;
    longContent(s);
    s.beginTouch(1, 100, 50);
    for (float x : {90.0f, 70.0f, 40.0f, 0.0f, -50.0f}) s.moveTouch(1, x, 50);
    s.endTouch(1);
    EXPECT_FLOAT_EQ(s.getVelocityX(), (20 + 30 + 40 + 50) / 4.0f);
    EXPECT_TRUE(s.isMoving());
    // A short drag: the slots it did not fill count as still steps.
    s.stop();
    s.beginTouch(2, 100, 50);
    for (float x : {80.0f, 60.0f}) s.moveTouch(2, x, 50);
    s.endTouch(2);
    EXPECT_FLOAT_EQ(s.getVelocityX(), (20 + 20) / 4.0f);

    s.stop();
    s.setVelocity(5, 0);
    float left = s.getVisibleLeft();
    float expected = 5;
    int steps = 0;
    while (s.isMoving() && steps < 1000) {
        s.update(1.0f / 60);
        EXPECT_NEAR(s.getVisibleLeft() - left, expected, 1e-3);
        left = s.getVisibleLeft();
        expected *= 0.9f;
        ++steps;
    }
    // Stops once the squared speed is below 0.01: 5 x 0.9^k < 0.1 first at k = 38.
    EXPECT_EQ(steps, 38);
}

// While a release hold runs, a drag step records a velocity sample only when it has some length; every
// update lowers the hold, not below 0.
TEST(Scroller, AReleaseHoldSkipsTinyStepsUntilItRunsOut) {
    struct Row {
        float hold;
        float step;       // view units, after the drag has started
        bool recorded;
    };
    for (const Row& row : {Row{0, 0.01f, true}, Row{1, 0.01f, false}, Row{1, 0.05f, true}}) {
        SCOPED_TRACE(testing::Message() << "hold " << row.hold << " step " << row.step);
        Scroller s;
        longContent(s);
        s.releaseHold = row.hold;
        s.beginTouch(1, 100, 50);
        ASSERT_TRUE(s.moveTouch(1, 80, 50));
        EXPECT_FLOAT_EQ(s.velocitySamples[0], 20.0f); // long enough either way
        s.moveTouch(1, 80 - row.step, 50);
        EXPECT_NEAR(s.velocitySamples[2], row.recorded ? row.step : 0.0f, 1e-4);
    }
    Scroller s;
    s.releaseHold = 0.5f;
    s.update(0.3f);
    EXPECT_FLOAT_EQ(s.releaseHold, 0.2f);
    s.update(0.3f);
    EXPECT_EQ(s.releaseHold, 0.0f);
}

TEST(Scroller, PinchZoomsAboutTheFingersAndBouncesAtItsLimits) {
    // Fingers closer than 50 never change the zoom.
    Scroller close;
    longContent(close);
    close.setZoomLimits(0.5f, 4.0f);
    close.beginTouch(1, 40, 50);
    close.beginTouch(2, 60, 50);
    EXPECT_TRUE(close.moveTouch(2, 90, 50)); // the distance changed by 30: a pinch starts
    EXPECT_TRUE(close.isPinching());
    EXPECT_FLOAT_EQ(close.getScale(), 1.0f);

    // The content point under the fingers' centre stays under it: 160 under x = 60 before and after.
    Scroller s;
    longContent(s);
    s.setZoomLimits(0.5f, 4.0f);
    s.beginTouch(1, 20, 50);
    s.beginTouch(2, 100, 50);
    s.moveTouch(2, 140, 50);
    s.moveTouch(1, -20, 50);
    EXPECT_FLOAT_EQ(s.getScale(), 2.0f);
    EXPECT_NEAR(s.getVisibleLeft() + 60 / s.getScale(), 160, 1e-3);

    // At the maximum a pinch outward works at 40 % of the finger rate, up to maximum x 1.3; after release the
    // zoom comes back at a speed proportional to the overshoot and stops exactly at the maximum.
    Scroller m;
    longContent(m);
    m.setZoomLimits(0.5f, 2.0f);
    m.setZoom(2.0f);
    m.beginTouch(1, 0, 50);
    m.beginTouch(2, 100, 50);
    m.moveTouch(2, 110, 50);
    EXPECT_NEAR(m.getScale(), 2.0f * 1.04f, 1e-4);
    m.moveTouch(2, 400, 50);
    EXPECT_FLOAT_EQ(m.getScale(), 2.6f);
    EXPECT_FALSE(m.tracksTouch(3));
    EXPECT_TRUE(m.tracksTouch(2));
    m.endTouch(1);
    m.endTouch(2);
    m.update(0.03f);
    EXPECT_NEAR(m.getScale(), 2.6f - 0.6f / 0.3f * 0.03f, 1e-4);
    float last = m.getScale();
    for (int i = 0; i < 600 && m.getScale() != 2.0f; ++i) {
        m.update(1.0f / 60);
        EXPECT_LE(m.getScale(), last);
        last = m.getScale();
    }
    EXPECT_EQ(m.getScale(), 2.0f);
}

TEST(Scroller, AnimatedMovesEaseOutAndLimits) {
    Scroller s;
    longContent(s, 0, 0);
    s.setZoomLimits(0.5f, 2.0f);
    s.animateOver(250, 50, 2.0f, 1.0f); // centre from (50, 50) at zoom 1
    EXPECT_TRUE(s.isAnimating());
    s.update(0.5f);
    EXPECT_NEAR(s.getX(), 50 + 200 * 0.75f, 1e-3); // 1 - (1 - t)^2 at t = 0.5
    EXPECT_NEAR(s.getScale(), 1.75f, 1e-4);
    s.update(0.5f);
    EXPECT_FALSE(s.isAnimating());
    EXPECT_FLOAT_EQ(s.getX(), 250);
    EXPECT_FLOAT_EQ(s.getScale(), 2.0f);

    // moveTo takes distance / speed seconds; a target beyond the content ends at its edge.
    s.moveTo(1250, 50, 2.0f, 100.0f);
    s.update(9.99f);
    EXPECT_TRUE(s.isAnimating());
    s.update(0.01f);
    EXPECT_FLOAT_EQ(s.getX(), 1000 - 25);
    int x = 0, y = 0;
    s.getPositionInt(x, y);
    EXPECT_EQ(x, 975);

    s.setMinZoom(2.0f);
    EXPECT_FLOAT_EQ(s.getMinScale(), 1.0f);
}

struct Screen {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    Screen() { touches.addReceiver(&stage); }
    ~Screen() {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    void frame(float dt = 0.0f) {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, dt);
        renderer.endFrame();
    }
};

TEST(ScrollView, AxesPixelsAndConsumedTouches) {
    ScrollView view(100, 100);
    view.updateContentSize(400, 400);
    view.setScrollY(false);
    TouchEvent e;
    e.touchId = 1;
    e.x = 50;
    e.y = 50;
    EXPECT_FALSE(view.onTouchBegin(e)); // the scroller took it, but the view does not consume by default
    e.x = 20;
    e.y = 0;
    EXPECT_FALSE(view.onTouchMove(e));
    EXPECT_FLOAT_EQ(view.content().getMatrix().tx, -30);
    EXPECT_FLOAT_EQ(view.content().getMatrix().ty, 0); // y does not scroll
    view.consumesTouches = true;
    e.x = 10;
    EXPECT_TRUE(view.onTouchMove(e));
    EXPECT_TRUE(view.onTouchEnd(e));

    // Zoom 1 places the content on whole pixels; any other zoom does not.
    view.getScroller().stop();
    view.getScroller().setZoomLimits(1, 2);
    view.scrollTo(0.4f, 0);
    EXPECT_FLOAT_EQ(view.content().getMatrix().tx, 0);
    view.getScroller().setZoom(1.0001f);
    view.scrollTo(0.4f, 0);
    EXPECT_NEAR(view.content().getMatrix().tx, -0.4f * 1.0001f, 1e-4);
}

TEST(ScrollView, ADragInANestedViewMakesTheOuterViewLetGo) {
    Screen screen;
    ScrollView outer(200, 200);
    outer.updateContentSize(200, 800);
    ScrollView inner(200, 100);
    inner.updateContentSize(800, 100);
    outer.addContent(&inner);
    screen.stage.root().addChild(&outer);
    screen.frame();

    screen.touches.touchBegan(1, 100, 50);
    EXPECT_EQ(outer.getScroller().activeTouches(), 1);
    EXPECT_EQ(inner.getScroller().activeTouches(), 1);
    screen.touches.touchMoved(1, 60, 45);
    EXPECT_TRUE(inner.getScroller().isDragging());
    EXPECT_EQ(outer.getScroller().activeTouches(), 0);
    EXPECT_FLOAT_EQ(outer.getScroller().getVisibleTop(), 0);
    screen.touches.touchEnded(1, 60, 45);
    outer.clearContent();
}

TEST(ScrollView, CreatedFromAPlaceholderTakesItsRectangle) {
    Sprite parent;
    Shape placeholder;
    ShapeItem item;
    item.rect = {0, 0, 80, 30};
    placeholder.setItems({item});
    placeholder.setPosition(15, 25);
    parent.addChild(&placeholder);
    auto view = ScrollView::createFromBounds(placeholder);
    Shape first;
    Shape second;
    view->addContent(&second);
    view->insertContentAt(&first, 0);
    EXPECT_EQ(view->content().getChildAt(0), &first);
    view->clearContent();
    EXPECT_FLOAT_EQ(view->getMatrix().tx, 15);
    EXPECT_FLOAT_EQ(view->getMatrix().ty, 25);
    EXPECT_FLOAT_EQ(view->getClipRect().right, 80);
    EXPECT_FLOAT_EQ(view->getClipRect().bottom, 30);
    parent.removeAllChildren();
}

// A box of the given rectangle for content.
void setBox(Shape& shape, const QuadRect& rect) {
    ShapeItem item;
    item.rect = rect;
    shape.setItems({item});
}

TEST(ScrollView, ContentIsMeasuredUnlessAFixedRectangleIsInstalled) {
    ScrollView view(100, 50);
    EXPECT_FLOAT_EQ(view.getContentWidth(), 0); // empty: the empty box at the content's origin
    Shape a, b;
    setBox(a, {10, 20, 60, 220});
    setBox(b, {0, 0, 300, 40});
    view.addContent(&a);
    EXPECT_FLOAT_EQ(view.getContentWidth(), 50);
    EXPECT_FLOAT_EQ(view.getContentHeight(), 200);
    view.insertContentAt(&b, 0);
    EXPECT_FLOAT_EQ(view.getContentWidth(), 300);
    EXPECT_FLOAT_EQ(view.getContentHeight(), 220);

    // Scrolled and zoomed, the content measures the same (its own units); the visible corner stays.
    view.getScroller().setZoomLimits(1, 2);
    view.scrollTo(0, 100);
    view.updateContentSize();
    EXPECT_FLOAT_EQ(view.getContentHeight(), 220);
    EXPECT_FLOAT_EQ(view.getScroller().getVisibleTop(), 100);

    // The extra margin is added once per set margin byte, and only when positive.
    struct Case {
        uint8_t first;
        bool again;
        float margin;
        float height;
    };
    const Case cases[] = {{0, false, 30, 220}, {1, false, 30, 250}, {1, true, 30, 280},
                          {0, true, 30, 250},  {1, true, -30, 220}};
    for (const Case& c : cases) {
        view.setExtraOption(c.first);
        view.addMarginToHeightAgain = c.again;
        view.extraMargin = c.margin;
        view.updateContentSize();
        EXPECT_FLOAT_EQ(view.getContentHeight(), c.height) << int(c.first) << c.again << c.margin;
    }
    view.setExtraOption(0);
    view.addMarginToHeightAgain = false;

    // A fixed rectangle replaces measuring until null goes back to it.
    const QuadRect fixed{0, 0, 120, 400};
    view.setContentRect(&fixed);
    view.removeContent(&b);
    EXPECT_FLOAT_EQ(view.getContentWidth(), 120);
    EXPECT_FLOAT_EQ(view.getContentRect().bottom, 400);
    // Clearing and refilling a list of a fixed rectangle keeps where it was scrolled to.
    view.scrollTo(0, 150);
    view.clearContent();
    view.addContent(&a);
    EXPECT_FLOAT_EQ(view.getScroller().getVisibleTop(), 150);
    view.setContentRect(nullptr);
    EXPECT_FLOAT_EQ(view.getContentWidth(), 50);
    EXPECT_FLOAT_EQ(view.getContentHeight(), 200);
    view.clearContent();
    EXPECT_FLOAT_EQ(view.getContentHeight(), 0);
}

TEST(ScrollView, MeasuresAsItsViewAreaAndReportsADragAsItsOptionFlag) {
    Sprite parent;
    ScrollView view(100, 50);
    view.setPosition(5, 7);
    Shape big;
    setBox(big, {0, 0, 500, 900});
    view.addContent(&big);
    parent.addChild(&view);
    QuadRect box = view.getBounds();
    EXPECT_FLOAT_EQ(box.left, 5);
    EXPECT_FLOAT_EQ(box.right, 105);
    EXPECT_FLOAT_EQ(box.bottom, 57);
    view.clipEnabled = false; // a plain sprite: its content counts
    box = view.getBounds();
    EXPECT_FLOAT_EQ(box.bottom, 907);

    EXPECT_FALSE(view.getOptionFlag());
    TouchEvent e;
    e.touchId = 3;
    e.x = 50;
    e.y = 40;
    view.onTouchBegin(e);
    e.y = 10;
    view.onTouchMove(e);
    EXPECT_TRUE(view.getOptionFlag());
    view.onTouchEnd(e);
    EXPECT_FALSE(view.getOptionFlag());
    parent.removeAllChildren();
}

// Records the scissor it is drawn under.
class ScrollClipProbe : public DisplayObject {
public:
    bool draw(DrawContext& context, const Matrix2x3&, const ColorTransform&, uint32_t, float) override {
        if (context.renderer == nullptr) {
            return false; // measured
        }
        enabled = context.renderer->clipEnabled();
        seen = context.renderer->clip();
        return true;
    }
    bool enabled = false;
    QuadRect seen{};
};

TEST(ScrollView, AViewInAViewDrawsInsideTheOuterScissorWhichComesBackAfterIt) {
    Screen screen;
    ScrollView outer(100, 100);
    outer.setPosition(10, 10);
    ScrollView inner(200, 40); // wider than the outer view
    inner.setPosition(20, 30.5f);
    outer.setScrollerIntOption(12); // both contents start at the views' top-left corners
    inner.setScrollerIntOption(12);
    ScrollClipProbe inside, after;
    inner.addContent(&inside);
    outer.addContent(&inner);
    outer.addContent(&after); // drawn after the inner view, still in the outer one
    screen.stage.root().addChild(&outer);
    screen.frame();
    EXPECT_TRUE(inside.enabled);
    EXPECT_FLOAT_EQ(inside.seen.left, 30);
    EXPECT_FLOAT_EQ(inside.seen.top, 40); // whole pixels out
    EXPECT_FLOAT_EQ(inside.seen.right, 110); // cut to the outer view
    EXPECT_FLOAT_EQ(inside.seen.bottom, 81);
    EXPECT_TRUE(after.enabled);
    EXPECT_FLOAT_EQ(after.seen.right, 110);
    EXPECT_FLOAT_EQ(after.seen.bottom, 110);
    EXPECT_FALSE(screen.renderer.clipEnabled());
    outer.clearContent();
    inner.clearContent();
}

TEST(Scroller, EdgeMarginsKeepTheCentreShortOfBothEndsOfAScrollingAxis) {
    struct Row {
        float start, end;
        uint32_t alignment;
        float content;     // content width (the view is 100 wide)
        float lowest, highest;
    };
    const Row rows[] = {
        {0, 0, 8 | 4, 1000, 50, 950},   // no margins: half a view from each end
        {30, 70, 8 | 4, 1000, 80, 880}, // a scrolling axis keeps both margins
        {30, 70, 3, 60, 30, 30},        // a fitting, centred axis sits at the content's middle
        {30, 70, 8 | 4, 60, 80, 80},    // a fitting axis aligned to its start keeps the start margin
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "margins " << row.start << "/" << row.end << " content " << row.content);
        Scroller s;
        s.setGeometry(100, 100, 0, 0, row.content, 1000);
        s.setAlignment(row.alignment);
        s.setEdgeMargins(0, row.start, row.end);
        s.setPositionAndZoom(-5000, 500, 1);
        EXPECT_FLOAT_EQ(s.getX(), row.lowest);
        s.setPositionAndZoom(5000, 500, 1);
        EXPECT_FLOAT_EQ(s.getX(), row.highest);
        EXPECT_FLOAT_EQ(s.startMargin(1), 0.0f); // the other axis keeps none
    }
}

// The listener hears every constrained position with its axis's range: a place past an edge arrives
// clamped, a drag over the edge arrives rubber-banded, a fitting axis at its aligned place.
TEST(Scroller, TheListenerIsToldEachConstrainedPositionAndTheRange) {
    struct Heard : ScrollerListener {
        std::vector<std::array<float, 4>> told;
        void onPositionConstrained(int axis, float position, float min, float max) override {
            told.push_back({static_cast<float>(axis), position, min, max});
        }
    } heard;
    Scroller s;
    s.setGeometry(100, 100, 0, 0, 1000, 60); // x scrolls over [50, 950]; y fits and is centred at 30
    s.setAlignment(2);
    s.setListener(&heard);
    s.setPositionAndZoom(-5000, 500, 1);
    ASSERT_EQ(heard.told.size(), 2u);
    EXPECT_EQ(heard.told[0], (std::array<float, 4>{0, 50, 50, 950}));
    EXPECT_EQ(heard.told[1], (std::array<float, 4>{1, 30, 30, 30}));
    heard.told.clear();
    s.beginTouch(1, 50, 50);
    s.moveTouch(1, 90, 50); // 40 past the low edge: half of it shows
    ASSERT_FALSE(heard.told.empty());
    EXPECT_EQ(heard.told.front()[0], 0.0f);
    EXPECT_FLOAT_EQ(heard.told.front()[1], 50.0f - 40.0f * 0.5f);
    EXPECT_FLOAT_EQ(s.getX(), heard.told.front()[1]);
    s.reset();
    EXPECT_EQ(s.getListener(), nullptr);
}

TEST(Scroller, EndingATouchItDoesNotHoldIsReportedAndTheDragGoesOn) {
    Scroller s;
    longContent(s);
    const LoggedLines log;
    s.beginTouch(1, 50, 50);
    s.beginTouch(2, 60, 50);
    s.endTouch(3); // never began here
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(s.activeTouches(), 2);
    s.endTouch(1); // the first goes: the second takes its place and carries the drag on from where it stands
    EXPECT_EQ(s.activeTouches(), 1);
    EXPECT_TRUE(s.holdsTouch(2));
    EXPECT_FALSE(s.holdsTouch(1));
    const float left = s.getVisibleLeft();
    s.moveTouch(2, 30, 50);
    EXPECT_NEAR(s.getVisibleLeft() - left, 30.0f, 1e-4);
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
} // namespace ql::test
