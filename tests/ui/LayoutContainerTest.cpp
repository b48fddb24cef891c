/*
 * Checks how a container solves the rectangles of its elements from sizes, margins and edge
 * constraints, keeps elements when a document is applied again, and fits display objects to the
 * result. In most tests a document goes in through applyDocument, layout() solves it, and the
 * rectangles are read after that. Later tests cover the root layout on a stage and elements that
 * make their content when measured.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ui/DisplayObject.h"
#include "ui/LayoutContainer.h"

namespace ql::test {
namespace {

// Margins follow the same order as these edges: {5, 30, 0, 10} means 5 at the top, 30 at the
// right, 0 at the bottom and 10 at the left.
constexpr uint8_t kTop = 0, kRight = 1, kBottom = 2, kLeft = 3;

// A 400 x 300 container with one element "a" (id 1) attached to the container's left and right edges
// and its top edge.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() { container.node().setSizeRule(400, 300, LayoutNode::kNoAspect); }

    // The bottom edge is left unattached, so the height has to come from the height given here. A
    // negative aspect such as -2 sets no ratio.
    LayoutDocument document(float width, float height, float aspect, std::vector<float> margins) {
        LayoutDocument d;
        d.elements.push_back({1, 3, width, height, aspect, std::move(margins)});
        // The container's own node answers to the id of the self name, so a constraint can target
        // it like any other node.
        const int32_t self = layoutNameId(layoutSelfName());
        d.constraints.push_back({1, kLeft, self, kLeft, 0});
        d.constraints.push_back({1, kRight, self, kRight, 0});
        d.constraints.push_back({1, kTop, self, kTop, 1});
        return d;
    }
    // Needs a document applied first, since it reads element 1. The reference points into that
    // element and lasts only as long as the container keeps it.
    const LayoutRect& solved() {
        container.layout();
        return container.findElement(1)->rect;
    }

    LayoutContainer container{"screen"};
};

// Solving into a given solver leaves the container's own solver alone and gives the same rects as its own.
TEST_F(LayoutTest, SolvingWithAGivenSolverUsesItAndNotTheContainersOwn) {
    container.applyDocument(document(80, 20, -2, {0}));
    // The solver is called directly here and not through layout(), so the tree is measured by hand
    // first.
    container.node().measure();
    Solver given;
    solveLayout(container.node(), &given);
    EXPECT_GT(given.constraintCount(), 0u);
    EXPECT_EQ(container.node().solver().constraintCount(), 0u);
    // (400 - 80) / 2. The rectangles reach the elements even though the container's own solver did
    // no work.
    EXPECT_FLOAT_EQ(container.findElement(1)->rect.x, 160.0f);
    solveLayout(container.node());
    EXPECT_EQ(container.node().solver().constraintCount(), given.constraintCount());
}

// An anchor that lets go of its target also lets go of the anchors that follow it: none of them keeps a
// pointer to it, so a node that goes leaves no anchor pointing at its own.
TEST(LayoutAnchors, DisconnectingAnAnchorLeavesNoFollowerPointingAtIt) {
    LayoutNode target(1, nullptr);
    LayoutNode follower(2, nullptr);
    LayoutNode base(3, nullptr);
    target.anchor(0).constrainTo(&base.anchor(0));
    follower.anchor(0).constrainTo(&target.anchor(0));
    ASSERT_EQ(follower.anchor(0).target(), &target.anchor(0));
    // This is the middle of a chain from follower to target to base. Letting go of base must clear
    // the follower's link too, though the call was not made on the follower.
    target.anchor(0).disconnect();
    EXPECT_EQ(target.anchor(0).target(), nullptr);
    EXPECT_EQ(follower.anchor(0).target(), nullptr);
    {
        // This node is destroyed at the end of the scope while the follower is still attached to
        // it. Without the cleanup the follower would keep a dangling pointer.
        LayoutNode shortLived(4, nullptr);
        follower.anchor(1).constrainTo(&shortLived.anchor(1));
    }
    EXPECT_EQ(follower.anchor(1).target(), nullptr);
}

TEST_F(LayoutTest, RootStartsAtTheOrigin) {
    container.applyDocument(document(50, 20, -2, {0}));
    container.layout();
    EXPECT_FLOAT_EQ(container.rect.x, 0.0f);
    EXPECT_FLOAT_EQ(container.rect.y, 0.0f);
    EXPECT_FLOAT_EQ(container.rect.width, 400.0f);
}

TEST_F(LayoutTest, FreeWidthWithNegativeAspectSpansBetweenItsTargetsAfterTheMargins) {
    container.applyDocument(document(LayoutNode::kFree, 20, -2, {5, 30, 0, 10}));
    const LayoutRect& r = solved();
    EXPECT_FLOAT_EQ(r.x, 10.0f);
    EXPECT_FLOAT_EQ(r.width, 400.0f - 10.0f - 30.0f);
    // The top margin moves the element down but does not shorten it, because the bottom edge is
    // not attached.
    EXPECT_FLOAT_EQ(r.y, 5.0f);
    EXPECT_FLOAT_EQ(r.height, 20.0f);
}

TEST_F(LayoutTest, FixedWidthIsCentredBetweenItsTargets) {
    // A width of 80 cannot reach both sides, so the 320 left over is split evenly and x becomes
    // 160.
    container.applyDocument(document(80, 20, -2, {0}));
    const LayoutRect& r = solved();
    EXPECT_FLOAT_EQ(r.width, 80.0f);
    EXPECT_FLOAT_EQ(r.x, 160.0f);
}

TEST_F(LayoutTest, ZeroOrNegativeFixedSizeGivesZeroWidth) {
    // A width of 0 is a fixed size, unlike kFree, so the side attachments do not stretch the
    // element to 400.
    container.applyDocument(document(0, 20, -2, {0}));
    EXPECT_FLOAT_EQ(solved().width, 0.0f);
}

TEST_F(LayoutTest, AspectWinsOverTheStrongAttachments) {
    // Free width with aspect 2 and a fixed height of 50: width 100, centred, the side attachments give way.
    container.applyDocument(document(LayoutNode::kFree, 50, 2, {0}));
    const LayoutRect& r = solved();
    // 50 x 2. The remaining 300 is shared by both sides, which puts x at 150; had the attachments
    // won, the width would be 400.
    EXPECT_NEAR(r.width, 100.0f, 1e-3);
    EXPECT_NEAR(r.x, 150.0f, 1e-3);
}

TEST_F(LayoutTest, ThreeMarginsLeaveTheLeftAtZero) {
    // Three values fill top, right and bottom. The missing left becomes 0 and is not copied from
    // the right, as the CSS shorthand would do.
    container.applyDocument(document(LayoutNode::kFree, 20, -2, {1, 2, 3}));
    const std::array<float, 4> expected{1, 2, 3, 0};
    EXPECT_EQ(container.node().findChild(1)->margins(), expected);
}

TEST_F(LayoutTest, ReapplyingKeepsElementsAndOmittingRemovesThem) {
    LayoutDocument d = document(80, 20, -2, {0});
    d.elements.push_back({2, 1, 10, 10, -2, {}});
    container.applyDocument(d);
    LayoutElement* a = container.findElement(1);
    // Attached between the two applications, so it shows whether the second one keeps the element
    // together with what it holds.
    a->setDisplayObject(std::make_unique<Shape>());
    container.applyDocument(d);
    EXPECT_EQ(container.findElement(1), a);
    EXPECT_NE(a->displayObject(), nullptr);
    EXPECT_EQ(container.elementCount(), 2);
    d.elements.pop_back();
    // An id that the new document leaves out goes from the elements and from the node tree alike,
    // so both are checked.
    container.applyDocument(d);
    EXPECT_EQ(container.elementCount(), 1);
    EXPECT_EQ(container.node().findChild(2), nullptr);
    EXPECT_FLOAT_EQ(solved().x, 160.0f); // the constraints were rebuilt
}

TEST_F(LayoutTest, TheSelfNameFindsTheContainersOwnNodeAndDuplicatesAreIgnored) {
    EXPECT_EQ(container.node().findChild(layoutNameId(layoutSelfName())), &container.node());
    LayoutNode extra(7, nullptr);
    container.node().addChild(&extra);
    LayoutNode twin(7, nullptr);
    // A second node with an id already in use is turned away: the first stays the one that is
    // found, and the twin gets no parent.
    container.node().addChild(&twin);
    EXPECT_EQ(container.node().findChild(7), &extra);
    EXPECT_EQ(twin.parent(), nullptr);
}

TEST_F(LayoutTest, TheDisplayObjectIsScaledOntoItsRectangle) {
    container.applyDocument(document(LayoutNode::kFree, 20, -2, {0, 100, 0, 100}));
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    // With margins of 100 on both sides the target is 200 x 20, so the shape is scaled by 10
    // across and by 2 down. Its origin is in its middle, so it is the left edge of its bounds, not
    // the origin, that has to land on 100.
    item.rect = {-10, -5, 10, 5}; // 20 x 10 around its origin
    shape->setItems({item});
    // Ownership moves to the element below; this pointer stays good only while the element keeps
    // the shape.
    Shape* raw = shape.get();
    container.findElement(1)->setDisplayObject(std::move(shape));
    container.layout();
    const QuadRect b = raw->getBounds();
    EXPECT_NEAR(b.left, 100.0f, 1e-3);
    EXPECT_NEAR(b.right, 300.0f, 1e-3);
    EXPECT_NEAR(b.top, 0.0f, 1e-3);
    EXPECT_NEAR(b.bottom, 20.0f, 1e-3);
    // Without a display object nothing happens.
    LayoutElement bare(9);
    bare.applyRect();
    EXPECT_EQ(bare.displayObject(), nullptr);
}

} // namespace
} // namespace ql::test

#include "ui/Stage.h"

namespace ql::test {
namespace {

TEST(RootLayoutTest, ElementsFillTheUsableScreenAndTheRootGoesOnTheStage) {
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(800, 600);
    stage.setScale(2.0f);
    stage.setInsets(40, 0, 40, 0);
    // Comes after the viewport, scale and insets, since the expected size depends on all three.
    // The insets take from the width only, so the height is 600 / 2.
    fitRootLayoutToScreen();
    // The test gives the element no size and no constraints; adding it to the root layout is
    // enough to make it fill the usable screen.
    LayoutElement* element = addToRootLayout(std::make_unique<LayoutElement>(layoutNameId("fill")));
    ASSERT_NE(element, nullptr);
    rootLayout().layout();
    EXPECT_FLOAT_EQ(element->rect.width, 360.0f); // (800 - 80) / 2
    EXPECT_FLOAT_EQ(element->rect.height, 300.0f);
    EXPECT_TRUE(isOnStage(*rootLayout().displayObject()));
    // The root layout outlives this test but the stage is a local, so the element, the root's
    // display object and the stage pointer must all be let go before the stage is destroyed.
    rootLayout().removeElement(element);
    rootLayout().displayObject()->removeFromParent();
    setMainStage(nullptr);
}

} // namespace
} // namespace ql::test

#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"

namespace ql::test {
namespace {

TEST(LayoutKinds, FourDistinctDescriptorsHashedWithFnv1a) {
    // An empty name runs no hashing round and gives the FNV-1a start value; "a" checks exactly one
    // round.
    EXPECT_EQ(LayoutKindInfo::hashName(""), 2166136261u);
    EXPECT_EQ(LayoutKindInfo::hashName("a"), 0xE40C292Cu);
    const LayoutKindInfo* kinds[] = {&LayoutKindInfo::element(), &LayoutKindInfo::containerElement(),
                                     &LayoutKindInfo::node(), &LayoutKindInfo::containerNode()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kinds[i]->hash, LayoutKindInfo::hashName(kinds[i]->name));
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(kinds[i]->hash, kinds[j]->hash);
        }
    }
    LayoutContainer box(String("box"));
    // A container reports two kinds, one as an element and another through its node.
    EXPECT_EQ(box.kindInfo().hash, LayoutKindInfo::containerElement().hash);
    EXPECT_EQ(box.node().kindInfo().hash, LayoutKindInfo::containerNode().hash);
}

TEST(LayoutKinds, ElementsByTypeMakeTheirContentWhenMeasured) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "face"}});
    w.addExport("icon", 10);
    const auto bytes = w.write();
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("icons.qc"));

    // The second argument is the type: 2 makes nothing, 3 makes a plain element and 1 makes one
    // whose content is wrapped in a button.
    EXPECT_EQ(createLayoutElement(7, 2), nullptr);
    std::unique_ptr<LayoutElement> plain = createLayoutElement(7, 3);
    std::unique_ptr<LayoutElement> button = createLayoutElement(8, 1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(button, nullptr);
    int made = 0;
    for (LayoutElement* element : {plain.get(), button.get()}) {
        element->setContentMaker([&] {
            ++made;
            return std::unique_ptr<DisplayObject>(file->instantiateExport("icon"));
        });
        // Setting the maker does not run it, so there is no clip until the element's node is
        // measured.
        EXPECT_EQ(element->asMovieClip(), nullptr);
    }
    LayoutContainer box(String("box"));
    LayoutElement* p = box.addElement(std::move(plain));
    LayoutElement* b = box.addElement(std::move(button));
    box.node().findChild(7)->measure();
    box.node().findChild(8)->measure();
    box.node().findChild(8)->measure(); // made once
    EXPECT_EQ(made, 2);
    ASSERT_NE(p->asMovieClip(), nullptr);
    EXPECT_EQ(p->displayObject(), p->asMovieClip());
    ASSERT_TRUE(b->displayObject()->isButton());
    // For the button element the clip sits inside the button, while the plain element's display
    // object is the clip itself.
    EXPECT_EQ(b->asMovieClip(), static_cast<Button*>(b->displayObject())->clip());
    EXPECT_NE(b->asMovieClip(), nullptr);
    // The content is 40 x 20, and measuring took the ratio of 2 from it.
    EXPECT_FLOAT_EQ(box.node().findChild(8)->aspect(), 2.0f);
}

} // namespace
} // namespace ql::test
